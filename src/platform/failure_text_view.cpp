/*
 * Replaces a label's painting with lines laid out here. The constructor converts the label's text
 * once through displayText, so a later change to that text is not drawn. layOut then breaks the
 * lines and sizes the label, and must run again after a font change; eventFilter draws the result.
 */
#include "failure_text_view.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);
} // namespace

QString FailureText::displayText(const QString& message)
{
    QString shown = message;
    const qsizetype open = shown.indexOf(u'\'');
    const qsizetype close = shown.lastIndexOf(u'\'');
    // Without an apostrophe both are -1, and with a single one they are equal: no isolate is
    // added.
    if (open >= 0 && close > open) {
        // The later position goes first, so that close is still right: in a 'b' c the marks go in
        // at 4, then at 3.
        shown.insert(close, kPopDirectionalIsolate);
        shown.insert(open + 1, kFirstStrongIsolate);
    }
    // One paragraph whose line breaks stay breaks: an isolate does not end at them.
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    // Pairs are already replaced, so each break left here becomes one separator, not two.
    shown.replace(u'\n', QChar::LineSeparator);
    shown.replace(u'\r', QChar::LineSeparator);
    return shown;
}

FailureText::FailureText(QLabel& label) : QObject(&label), label_(label)
{
    setObjectName(QStringLiteral("FailureBoxText"));
    layout_.setText(displayText(label.text()));
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
    label.installEventFilter(this);
}

QSize FailureText::layOut(int widest)
{
    layout_.setFont(label_.font());
    layout_.beginLayout();
    qreal height = 0;
    qreal width = 0;
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(widest);
        line.setPosition(QPointF(0, height));
        height += line.height();
        // The label shrinks to its longest line: lines of 180 and 240 within 300 give 240.
        width = std::max(width, line.naturalTextWidth());
    }
    layout_.endLayout();
    const QSize size(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    label_.setFixedSize(size);
    return size;
}

bool FailureText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &label_ && event->type() == QEvent::Paint) {
        QPainter painter(&label_);
        painter.setPen(label_.palette().color(label_.foregroundRole()));
        layout_.draw(&painter, QPointF(0, 0));
        return true;
    }
    return QObject::eventFilter(watched, event);
}
