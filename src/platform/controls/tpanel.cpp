/*
 * Setting the caption only stores it and schedules a repaint; painting then works inwards, each
 * layer taking the rectangle that the one before it left.
 */
#include "tpanel.h"

#include "edges.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void TPanel::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();

    DrawSunkenEdge(painter, rect(), colours, colours.color(QPalette::Midlight));

    const QRect bevel = rect().adjusted(kEdgeWidth, kEdgeWidth, -kEdgeWidth, -kEdgeWidth);
    DrawEdgeRing(painter, bevel, colours.color(QPalette::Light), colours.color(QPalette::Dark));

    // One more pixel comes off each side, or the fill below would cover the bevel just drawn.
    const QRect inside = bevel.adjusted(1, 1, -1, -1);
    painter.fillRect(inside, colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}
