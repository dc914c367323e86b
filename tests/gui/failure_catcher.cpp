/*
 * Watches for a modal failure box from a timer, waits until it is active, records what it shows
 * and clicks its OK button so that the code waiting behind it can go on. The drawing check works
 * from the outside in, from the box on its screen to the single characters of a quoted text, and
 * returns the first defect as a sentence.
 */
#include "failure_catcher.h"

#include "window/Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QTextLayout>

FailureCatcher::FailureCatcher()
{
    timer_.setInterval(5);
    // A Qt timer also fires inside a nested event loop, so the catcher still runs while a modal
    // box holds up its caller.
    connect(&timer_, &QTimer::timeout, this, &FailureCatcher::answer);
    timer_.start();
}

void FailureCatcher::answer()
{
    auto* box = qobject_cast<FailureBox*>(QApplication::activeModalWidget());
    // The wait below processes events, so this timer ticks again during it; without the flag a
    // nested call would record and click the same box a second time.
    if (box == nullptr || !box->isVisible() || answering_)
        return;
    // Under a window manager the box is placed only once it is managed: look at it then.
    answering_ = true;
    (void)QTest::qWaitForWindowActive(box);
    answering_ = false;
    if (!box->isVisible())
        return;
    // Blocked means that chis is on screen while another widget is the active modal one; a null or
    // hidden chis counts as not blocked.
    const bool blocked = chis != nullptr && chis->isVisible() && QApplication::activeModalWidget() != chis;
    seen_.push_back({box->windowTitle(), box->text(), showsStopIcon(*box),
                     static_cast<int>(box->buttons().buttons().size()), box->message().textFormat(), blocked,
                     drawingProblem(*box)});
    box->okButton().click();
}

bool FailureCatcher::showsStopIcon(const FailureBox& box)
{
    const QPixmap shown = box.icon().pixmap();
    if (shown.isNull() || !box.icon().isVisible())
        return false;
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    // The reference icon is made at the shown pixmap's pixel ratio, because the images are
    // compared pixel by pixel: at a ratio of 2 a 32-wide icon holds 64 pixels across.
    const QPixmap stop = box.style()
                             ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box)
                             .pixmap(QSize(size, size), shown.devicePixelRatio());
    return shown.deviceIndependentSize() == QSizeF(size, size) && shown.toImage() == stop.toImage();
}

QString FailureCatcher::drawingProblem(const FailureBox& box)
{
    const QRect screen = box.screen()->availableGeometry();
    // The client area: a window manager may tell the frame around it only later.
    const QRect area = box.geometry();
    if (!screen.contains(area))
        return QStringLiteral("the box (%1,%2 %3x%4) is not within the screen (%5x%6)")
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height())
            .arg(screen.width())
            .arg(screen.height());
    const QAbstractButton& ok = box.okButton();
    // The button's position is relative to its parent, so it is mapped to global coordinates
    // before it is held against the screen.
    if (!ok.isVisible() || !screen.contains(QRect(ok.mapToGlobal(QPoint(0, 0)), ok.size())))
        return QStringLiteral("the box's button is off the screen");
    const QLabel& label = box.message();
    const QTextLayout& layout = box.lines();
    if (layout.lineCount() == 0)
        return QStringLiteral("the message is drawn on no line");
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    // The last line must end where the text ends; a last line starting at 40 with 12 characters
    // covers a text of 52.
    if (last.textStart() + last.textLength() != layout.text().size())
        return QStringLiteral("the message's end is on no line");
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (layout.lineAt(i).naturalTextWidth() > label.width())
            return QStringLiteral("line %1 is wider than the text").arg(i);
    }
    if (layout.boundingRect().height() > label.height())
        return QStringLiteral("the lines are taller than the text");
    // The text is on the box, or scrolls inside it where the box could not hold it.
    const QRect inside(QPoint(0, 0), box.size());
    if (!inside.contains(QRect(label.mapTo(&box, QPoint(0, 0)), label.size()))) {
        const QScrollArea* scroll = box.scrollArea();
        // A label reaching past the box passes only as the scroll area's own widget, and the
        // scroll area must itself fit inside.
        if (scroll == nullptr || scroll->widget() != &label || !inside.contains(scroll->geometry()))
            return QStringLiteral("the message is cut off");
    }
    // On one line, the quoted text lies between its apostrophes and the rest follows them.
    const QString shown = layout.text();
    const int open = static_cast<int>(shown.indexOf(u'\''));
    const int close = static_cast<int>(shown.lastIndexOf(u'\''));
    // A missing apostrophe gives -1 and a lone one makes both positions equal; either way there is
    // no quote to check.
    if (layout.lineCount() == 1 && open >= 0 && close > open) {
        const QTextLine line = layout.lineAt(0);
        for (int i = open + 1; i < close; ++i) {
            // Positions are compared as drawn, since right-to-left characters can be laid out in
            // another order than they are stored.
            if (!(line.cursorToX(open) < line.cursorToX(i) && line.cursorToX(i) <= line.cursorToX(close)))
                return QStringLiteral("character %1 is drawn outside the quote").arg(i);
        }
        for (int i = close + 1; i < shown.size(); ++i) {
            if (line.cursorToX(i) <= line.cursorToX(close))
                return QStringLiteral("character %1 of the message is drawn before the quote ends").arg(i);
        }
    }
    return {};
}
