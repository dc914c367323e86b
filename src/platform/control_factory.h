#pragma once

#include "form_description.h"

#include <QWidget>

// A length of the layout at the screen's scale, rounded to the nearest pixel. Widths and heights
// are taken as the difference of two scaled edges, so that neighbours stay neighbours.
int ScaledLength(int value, double scale);

// Makes one control of a window from its description: the kind with its defaults, then the stored
// name, place and size (scaled), sizing settings, font (its own, or the window's `formFont`),
// colours, focus, cursor and visibility.
QWidget* CreateControl(const ControlDescription& description, QWidget& form, const FontDescription& formFont,
                       double scale);
