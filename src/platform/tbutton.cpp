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
    if (isClickKey(event->key()) && withModifier(event) && !isDown()) {
        event->ignore();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

bool TButton::focusNextPrevChild(bool next)
{
    // Qt asks this when the focused button is disabled, to move the focus on as Tab would (and
    // an edit entered so selects its text); refusing leaves the window with no focused control.
    if (!isEnabled())
        return false;
    return QPushButton::focusNextPrevChild(next);
}
