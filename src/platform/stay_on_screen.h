#pragma once

class QWidget;

// Keeps `window` from staying minimised while it is the program's only window on screen: with
// no main window shown there would be nothing left to bring it back from. Window managers draw a
// minimise button on dialogs whatever the window asks for.
void KeepOnScreenWhileAlone(QWidget& window);
