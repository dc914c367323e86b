#pragma once

#include <QKeyEvent>

// The keys that click a focused button: space, Enter and the keypad's Enter.
inline bool IsClickKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

// Qt's buttons click on those keys whatever modifiers are held; the game's click only on the key
// alone, so one held with Shift, Ctrl or Alt is refused.
inline bool WithModifier(const QKeyEvent* event)
{
    return (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}
