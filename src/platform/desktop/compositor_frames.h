#pragma once

#include <functional>

class QWidget;

// Whether the Wayland compositor the game runs on draws windows' frames itself: it offers
// server-side decorations (the xdg-decoration protocol; KDE's kwin, sway and other wlroots
// compositors do, GNOME's mutter and weston do not). Asked of the compositor once, on a
// connection of its own; false off Wayland or where it cannot be asked.
bool CompositorOffersFrames();

// Whether the Wayland compositor can minimise a window: false where it says it cannot (xdg-shell's
// wm_capabilities, which compositors of its version 5 or later send; sway offers no minimising),
// true where it says it can, says nothing, or the game is not on Wayland.
bool CompositorCanMinimise();

// The same question asked of the compositor at the Wayland socket `displayName` (as
// wl_display_connect takes it: null for WAYLAND_DISPLAY), whatever the game runs on.
bool WaylandCompositorCanMinimise(const char* displayName);

// Whether the game can hear, window by window, which frame such a compositor chooses, and follow
// it when the compositor changes its mind (sway's `border` and tiling commands): on Wayland, where
// CompositorOffersFrames(), in a build with Qt's platform headers.
bool CanFollowCompositorFrames();

// Where CanFollowCompositorFrames(), asks the compositor each time `window` (a top-level widget,
// frameless to Qt, so that Qt asks nothing of its own) is shown to choose its frame, and calls
// `drawOwn` just before the window's first frame with the choice made by then (true, the game's
// own frame, where the compositor has left it to the game or not chosen yet; false where it
// draws the frame itself), then with every later choice. The question is withdrawn before Qt
// gives up the window's surface, as the protocol asks. Elsewhere it does nothing.
void FollowCompositorFrame(QWidget& window, std::function<void(bool drawOwn)> drawOwn);
