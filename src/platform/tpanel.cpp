/*
 * Paints a panel from the outside in: a sunken edge, a raised line inside it, then the ground with
 * the caption centred on it in one line.
 */
#include "tpanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {
constexpr int kSunkenEdge = 2;
} // namespace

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

    qDrawWinPanel(&painter, rect(), colours, /*sunken=*/true);

    const QRect bevel = rect().adjusted(kSunkenEdge, kSunkenEdge, -kSunkenEdge, -kSunkenEdge);
    qDrawShadeRect(&painter, bevel, colours, /*sunken=*/false, /*lineWidth=*/1, /*midLineWidth=*/0);

    // Three pixels are gone from each side here, so a panel of 97 x 201 keeps 91 x 195 for ground
    // and caption.
    const QRect inside = bevel.adjusted(1, 1, -1, -1);
    painter.fillRect(inside, colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}
