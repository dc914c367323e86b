#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QPalette;

// The lines of the classic three-dimensional look. Each is a whole logical pixel wide and is
// drawn as a filled rectangle, so that at every device scale it keeps its width and meets the
// fill beside it, with no gap for the ground to show through.

// A ring one pixel wide along the inside of `box`: the top and left lines in `topLeft` up to
// the last pixel but one, the bottom and right lines whole in `bottomRight`.
void DrawEdgeRing(QPainter& painter, const QRect& box, const QColor& topLeft, const QColor& bottomRight);

// A sunken edge 2 pixels wide: dark then shadow at the top left, light then `innerLight` at the
// bottom right.
void DrawSunkenEdge(QPainter& painter, const QRect& box, const QPalette& colours, const QColor& innerLight);

// A push button's edge 2 pixels wide, raised or pressed.
void DrawButtonEdge(QPainter& painter, const QRect& box, const QPalette& colours, bool pressed);

// The width of the edges above.
inline constexpr int kEdgeWidth = 2;
