#include "failure_catcher.h"

#include "window/Unit1.h"

#include "platform/dialogs/failure_text_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

FailureCatcher::FailureCatcher()
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &FailureCatcher::answer);
    timer_.start();
}

void FailureCatcher::answer()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || answering_)
        return;
    // Under a window manager the box is placed only once it is managed: look at it then.
    answering_ = true;
    (void)QTest::qWaitForWindowActive(box);
    answering_ = false;
    if (!box->isVisible())
        return;
    const bool blocked = chis != nullptr && chis->isVisible() && QApplication::activeModalWidget() != chis;
    seen_.push_back({box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()),
                     box->textFormat(), blocked, drawingProblem(*box)});
    box->button(QMessageBox::Ok)->click();
}

QString FailureCatcher::drawingProblem(const QMessageBox& box)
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
    const QAbstractButton* ok = box.buttons().isEmpty() ? nullptr : box.buttons().front();
    if (ok == nullptr || !screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())))
        return QStringLiteral("the box's button is off the screen");
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const auto* drawn = label != nullptr ? label->findChild<FailureText*>() : nullptr;
    if (drawn == nullptr)
        return QStringLiteral("the message is drawn by Qt's own label");
    const QTextLayout& layout = drawn->layout();
    if (layout.lineCount() == 0)
        return QStringLiteral("the message is drawn on no line");
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    if (last.textStart() + last.textLength() != layout.text().size())
        return QStringLiteral("the message's end is on no line");
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (layout.lineAt(i).naturalTextWidth() > label->width())
            return QStringLiteral("line %1 is wider than the text").arg(i);
    }
    // On one line, the quoted text lies between its apostrophes and the rest follows them.
    const QString shown = layout.text();
    const int open = static_cast<int>(shown.indexOf(u'\''));
    const int close = static_cast<int>(shown.lastIndexOf(u'\''));
    if (layout.lineCount() == 1 && open >= 0 && close > open) {
        const QTextLine line = layout.lineAt(0);
        for (int i = open + 1; i < close; ++i) {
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
