/*
 * Draws a label's message from a separate QTextLayout. The constructor fills the layout and
 * installs the event filter, layOut breaks it into lines and fixes the label's size, and the
 * filter paints those lines. layOut must run before the first paint, as a layout without lines has
 * nothing to draw.
 */
#include "failure_text_view.h"

#include "failure_display_text.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

FailureText::FailureText(QLabel& label) : QObject(&label), label_(label)
{
    setObjectName(QStringLiteral("FailureBoxText"));
    layout_.setText(FailureDisplayText(label.text()));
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
        width = std::max(width, line.naturalTextWidth());
    }
    layout_.endLayout();
    // Rounded up so that no part of a pixel is cut off: 120.2 by 31.5 gives 121 by 32.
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
        // True ends the event here, so the label does not paint its own text as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
