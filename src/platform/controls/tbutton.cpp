#include "tbutton.h"

#include "accessible_controls.h"
#include "click_keys.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

namespace {

// When each key last went up anywhere in the program, by the window system's clock. A key held
// down repeats as a release and a press at the same moment; X delivers them as two events, and
// Qt flags the pair as a repeat only when both have arrived by the time it looks, so a loaded
// machine can make a repeat look like a new press. The same moment tells them apart.
class KeyReleaseTimes : public QObject {
public:
    using QObject::QObject;
    static ulong lastRelease(int key) { return instance() ? instance()->times_.value(key, 0) : 0; }
    static void install()
    {
        if (!instance() && QCoreApplication::instance() != nullptr) {
            instance() = new KeyReleaseTimes(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(instance());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->timestamp() != 0)
                times_.insert(key->key(), key->timestamp());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QPointer<KeyReleaseTimes>& instance()
    {
        static QPointer<KeyReleaseTimes> times;
        return times;
    }
    QHash<int, ulong> times_;
};

// The focus chain of a window passes every widget once; this bounds the walk all the same.
constexpr int kMaxFocusSteps = 1000;

bool isRepeat(const QKeyEvent* event)
{
    return event->isAutoRepeat() ||
           (event->timestamp() != 0 && event->timestamp() == KeyReleaseTimes::lastRelease(event->key()));
}

} // namespace

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    KeyReleaseTimes::install();
    // No road reaches a button of a window that a box blocks (a screen reader's Press included).
    connect(this, &QPushButton::clicked, this, [this] {
        if (!BlockedByModalBox(*this))
            DispatchEvent(OnClick, this);
    });
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // A key held down elsewhere (Enter that answered the stake prompt) repeats into whatever has
    // the focus next: only a key that went down on this button acts on it.
    if (!isRepeat(event)) {
        keyDown_ = event->key();
    } else if (event->key() == releasedKey_ && event->timestamp() == releasedAt_ && event->timestamp() != 0) {
        keyDown_ = event->key(); // a repeat of a key held here, whose release came first
    } else if (event->key() != keyDown_) {
        event->ignore();
        return;
    }
    if (IsClickKey(event->key()) && WithModifier(event)) {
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
    if (!event->isAutoRepeat() && event->key() == keyDown_) {
        releasedKey_ = keyDown_;
        releasedAt_ = event->timestamp();
        keyDown_ = 0;
    }
    if (IsClickKey(event->key()) && WithModifier(event) && !isDown()) {
        event->ignore();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

bool TButton::focusNextPrevChild(bool next)
{
    // Qt asks this when the focused button is disabled. The focus goes on to the next control in
    // tab order, as a screen reader's user expects (a focus on no control leaves the reader on a
    // button that is gone, and where-am-I still calls it a button), but not as Tab would: an
    // edit entered so selects nothing, and the player sees no change.
    if (!isEnabled()) {
        QWidget* candidate = next ? nextInFocusChain() : previousInFocusChain();
        for (int steps = 0; candidate != nullptr && candidate != this && steps < kMaxFocusSteps; ++steps) {
            if (candidate->window() == window() && candidate->isEnabled() && candidate->isVisibleTo(window()) &&
                (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                candidate->setFocus(Qt::OtherFocusReason);
                return true;
            }
            candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        }
        return false;
    }
    return QPushButton::focusNextPrevChild(next);
}

void TButton::focusOutEvent(QFocusEvent* event)
{
    keyDown_ = 0;
    QPushButton::focusOutEvent(event);
}
