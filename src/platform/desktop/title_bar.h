#pragma once

#include <QMargins>
#include <QString>

class QWidget;

// On Wayland a compositor may draw no frame, and Qt's own title bar then offers to minimise and
// to maximise a fixed-size window: on Qt 6.4 maximising it breaks the protocol, on Qt 6.8 it
// stretches the window (to 1024 x 768 under weston). Where the compositor offers to draw frames
// (server-side decorations) the game's windows take its frame while it chooses to draw it, and
// draw their own whenever it leaves the frame to them; where it does not offer, on both Qt
// versions, they draw their own frame for good. The own frame and title bar have the classic
// look: the whole caption, dark while the window is active, and the close box; the main window
// also has its icon with the system menu, a minimise box and a greyed maximise box. Pressing on
// the bar moves the window; nothing on it maximises. Under X the window manager's frame stays.

// The boxes of a window's own title bar: the close box alone (the prompt, the failure box), or
// the classic frame's icon, minimise, maximise and close boxes (the main window).
enum class FrameBoxes { CloseOnly, Classic };

// Whether the game draws its windows' frame itself, from the start and for good.
bool DrawsOwnFrame();

// Whether the game's windows may wear their own frame: they do for good, or the compositor, which
// draws frames, may at any time leave a window's frame to the game (sway's `border csd`). The game
// then follows each choice, showing its frame or hiding it; the client area keeps its size.
bool MayDrawOwnFrame();

// The own frame around the client area: its edges and, above, the title bar.
QMargins OwnFrameMargins();

// Makes every window drawn from now on draw its own frame, on any window system: tests see the
// frame where a window manager would draw its own.
void ForceOwnFrame(bool on);

// Where MayDrawOwnFrame(), makes `window` (a top-level widget, not yet shown) frameless and gives
// it the frame and title bar with `boxes`, for good or while the compositor leaves it the frame.
// While the frame shows, the contents margins are the frame's, so that a layout stands inside it;
// a window that places its children itself places them inside contentsRect() and follows its
// changes (the form does so on the resize event that comes with them).
// The close box, the system menu's Close and, anywhere on Wayland, Alt+F4 close the window as the
// compositor's close request does (a dialog takes it as its Cancel); Alt+Space, a click on the
// icon and a right click on the bar open the system menu, whose Move has the window's next press
// start the compositor's move. Under X it leaves the window alone.
void UseOwnFrame(QWidget& window, FrameBoxes boxes = FrameBoxes::CloseOnly);

// Shows or hides the own frame of a window that UseOwnFrame() gave one, as the window does when
// the compositor leaves the frame to it or takes it back. The client area keeps its size, so the
// window grows or shrinks by the frame. A window without an own frame is left alone.
void ShowOwnFrame(QWidget& window, bool shown);

// The narrowest window whose own title bar with the close box alone shows `caption` whole.
int OwnFrameWidthFor(const QString& caption);
