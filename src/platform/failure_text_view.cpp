#include "failure_text_view.h"

#include <QPainter>
#include <QTextOption>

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
    if (open >= 0 && close > open) {
        shown.insert(close, kPopDirectionalIsolate);
        shown.insert(open + 1, kFirstStrongIsolate);
    }
    // One paragraph whose line breaks stay breaks: the isolate does not end at them.
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    shown.replace(u'\n', QChar::LineSeparator);
    shown.replace(u'\r', QChar::LineSeparator);
    return shown;
}

FailureText::FailureText(const QString& message, QWidget* parent) : QLabel(message, parent)
{
    setObjectName(QStringLiteral("FailureBoxText"));
    setTextFormat(Qt::PlainText);
    layout_.setText(displayText(message));
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
}

QSize FailureText::layOut(int widest)
{
    layout_.setFont(font());
    layout_.beginLayout();
    qreal height = 0;
    qreal width = 0;
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(widest);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout_.endLayout();
    size_ = QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    updateGeometry();
    return size_;
}

void FailureText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout_.draw(&painter, QPointF(0, 0));
}
