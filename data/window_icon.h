#pragma once

// Where the window's icon stands in the game's Qt resources (target tolmi_resources): the same
// 32 x 32 picture that a Windows build carries as its icon resource MAINICON.
namespace tolmi {
inline constexpr char kWindowIconResource[] = ":/icons/tolmi.ico";
}
