#pragma once

#include <QString>

class QWidget;

// On Wayland a compositor may draw no frame, and Qt's own title bar then offers to minimise and
// to maximise a fixed-size window: on Qt 6.4 maximising it breaks the protocol, on Qt 6.8 it
// stretches the window (to 1024 x 768 under weston). So on both, there the game's windows are
// frameless and draw their own frame and title bar in the classic look: the whole caption, one
// close button, dark while the window is active. Pressing on the bar moves the window; nothing
// on it maximises. Under X the window manager's frame stays.

// Whether the game draws its windows' frame itself.
bool DrawsOwnFrame();

// Makes every window drawn from now on draw its own frame, on any window system: tests see the
// frame where a window manager would draw its own.
void ForceOwnFrame(bool on);

// Where DrawsOwnFrame(), makes `window` (a top-level widget, not yet shown) frameless and gives it
// the frame and title bar. Its contents margins become the frame's, so that a layout stands
// inside it; a window that places its children itself places them inside contentsRect(). The
// bar's close button closes the window as the compositor's close request does. Elsewhere it
// leaves the window alone.
void UseOwnFrame(QWidget& window);

// The narrowest window whose own title bar shows `caption` whole.
int OwnFrameWidthFor(const QString& caption);
