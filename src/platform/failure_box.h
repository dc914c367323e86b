#pragma once

#include <QString>

// A modal box with the error icon and one OK button. The text is shown as plain text: it may
// quote what the player typed, and markup in it must show literally.
void ShowFailureBox(const QString& caption, const QString& text);
