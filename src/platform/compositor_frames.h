#pragma once

// Whether the Wayland compositor the game runs on draws windows' frames itself: it offers
// server-side decorations (the xdg-decoration protocol; KDE's kwin, sway and other wlroots
// compositors do, GNOME's mutter and weston do not). Asked of the compositor once, on a
// connection of its own; false off Wayland or where it cannot be asked.
bool CompositorOffersFrames();
