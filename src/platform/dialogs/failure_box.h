#pragma once

#include <QString>

class QWidget;

// A modal box with the error icon and one OK button. The text is shown as plain text: it may
// quote what the player typed, and markup in it must show literally. The box belongs to `owner`
// (its transient parent, so that compositors which place dialogs on their parent put it over
// that window); without one, to the window active when it opens.
void ShowFailureBox(const QString& caption, const QString& text, QWidget* owner = nullptr);
