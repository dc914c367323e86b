#pragma once

// Where the window's icon stands in the game's Qt resources (target tolmi_resources): a 32 x 32
// PNG of the design that a Windows build carries as its icon resource MAINICON (tolmi.ico).
namespace tolmi {
inline constexpr char kWindowIconResource[] = ":/icons/tolmi.png";
}
