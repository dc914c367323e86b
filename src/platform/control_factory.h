#pragma once

#include "form_description.h"

#include <QWidget>

// A length of the layout at the screen's scale, rounded to the nearest pixel. Widths and heights
// are taken as the difference of two scaled edges, so that neighbours stay neighbours.
int ScaledLength(int value, double scale);

// Makes one control of a window from its description: the kind with its defaults, then the stored
// name, place and size (scaled), sizing settings, colours (the ink of its own font, or of the
// window's `formFont`), focus, cursor and visibility. Its own font comes later (ApplyControlFont).
QWidget* CreateControl(const ControlDescription& description, QWidget& form, const FontDescription& formFont,
                       double scale);

// Gives a control made by CreateControl its own font, where the description names one, at the
// screen's scale; a control without one keeps the window's.
void ApplyControlFont(QWidget& widget, const ControlDescription& description, double scale);
