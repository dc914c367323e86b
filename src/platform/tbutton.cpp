#include "tbutton.h"

#include <QKeyEvent>

namespace {

bool isClickKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Qt clicks on Space and Enter whatever modifiers are held; the game does not.
bool withModifier(const QKeyEvent* event)
{
    return (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}

} // namespace

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] { DispatchEvent(OnClick, this); });
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // A key held down elsewhere (Enter that answered the stake prompt) repeats into whatever has
    // the focus next: only a key that went down on this button acts on it.
    if (!event->isAutoRepeat())
        keyDown_ = event->key();
    else if (event->key() != keyDown_) {
        event->ignore();
        return;
    }
    if (isClickKey(event->key()) && withModifier(event)) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat() && event->key() == keyDown_)
        keyDown_ = 0;
    if (isClickKey(event->key()) && withModifier(event) && !isDown()) {
        event->ignore();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void TButton::focusOutEvent(QFocusEvent* event)
{
    keyDown_ = 0;
    QPushButton::focusOutEvent(event);
}
