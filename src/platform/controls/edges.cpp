/*
 * Builds two-pixel edges from two nested one-pixel rings, the inner one inset by a pixel on each
 * side. Sunken, raised and pressed looks differ only in the colours given to the rings.
 */
#include "edges.h"

#include <QPainter>
#include <QPalette>

void DrawEdgeRing(QPainter& painter, const QRect& box, const QColor& topLeft, const QColor& bottomRight)
{
    // Also ends the inner ring of a box two pixels wide or high, whose inset leaves nothing.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // In a 10 by 10 box at 0,0 the top covers x 0 to 8, the left y 1 to 8, the bottom x 0 to 9 and
    // the right y 0 to 8, so no pixel is painted twice.
    painter.fillRect(QRect(box.left(), box.top(), box.width() - 1, 1), topLeft);
    painter.fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 2), topLeft);
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), bottomRight);
    painter.fillRect(QRect(box.right(), box.top(), 1, box.height() - 1), bottomRight);
}

void DrawSunkenEdge(QPainter& painter, const QRect& box, const QPalette& colours, const QColor& innerLight)
{
    DrawEdgeRing(painter, box, colours.color(QPalette::Dark), colours.color(QPalette::Light));
    DrawEdgeRing(painter, box.adjusted(1, 1, -1, -1), colours.color(QPalette::Shadow), innerLight);
}

void DrawButtonEdge(QPainter& painter, const QRect& box, const QPalette& colours, bool pressed)
{
    const QColor light = colours.color(QPalette::Light), face = colours.color(QPalette::Button);
    const QColor dark = colours.color(QPalette::Dark), shadow = colours.color(QPalette::Shadow);
    const QRect inner = box.adjusted(1, 1, -1, -1);
    if (pressed) {
        DrawEdgeRing(painter, box, shadow, light);
        DrawEdgeRing(painter, inner, dark, face);
    } else {
        DrawEdgeRing(painter, box, light, shadow);
        DrawEdgeRing(painter, inner, face, dark);
    }
}
