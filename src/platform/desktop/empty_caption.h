#pragma once

class QWidget;

// Keeps an empty caption empty on the window system. Qt's X connection names a window whose
// caption is empty after the program's file instead, so that no window goes nameless; the failure
// box is captioned with the application title, which is empty for a program whose file name
// starts with ".", and then its caption is to be empty too. Whenever the window gets its native
// window or a new caption, an empty one is written over Qt's name for it. Elsewhere than on X
// this does nothing.
void KeepEmptyCaptionEmpty(QWidget& window);
