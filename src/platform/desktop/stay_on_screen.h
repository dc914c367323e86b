#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a window whose frame stands at `outer` goes to stand inside `area`: moved just enough.
// A window larger than the area keeps its top left in it, so its title bar stays on the screen,
// and in the direction where it does fit it stays inside: Qt rounds a scaled screen and frame to
// whole pixels of the layout, each by up to half of one, so on a scaled screen (a
// `devicePixelRatio` other than 1) it keeps one pixel clear of the far edge, or its edge could
// stand past the screen by a device pixel or two. Where the window fits, only the move counts.
QPoint InsideArea(const QRect& outer, const QRect& area, qreal devicePixelRatio = 1.0);

// Keeps `window` from staying minimised while it is the program's only window on screen: with
// no main window shown there would be nothing left to bring it back from. Window managers draw a
// minimise button on dialogs whatever the window asks for.
void KeepOnScreenWhileAlone(QWidget& window);
