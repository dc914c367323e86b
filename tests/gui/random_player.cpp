/*
 * Plays the game window one random step at a time through synthetic Qt events and returns a
 * sentence saying what each step did. Draws from below() decide the kind of step and its details,
 * so adding, dropping or reordering a draw shifts the steps that follow. Mouse steps go to the
 * native window, where Qt finds the control under the point; keyboard steps go to the control that
 * has the focus. The native window must therefore exist, since windowHandle() is null before that.
 * The steps of act() are kept from pressing the exit button, and leave() is the one that presses
 * it or asks the window to close.
 */
#include "random_player.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMimeData>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <array>

namespace {

// The letters matter mostly together with the Control entries of kModifiers, where they become
// editing shortcuts such as Ctrl+A, Ctrl+V or Ctrl+Z.
const std::array kKeys{Qt::Key_Tab,       Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,    Qt::Key_Space,
                       Qt::Key_Escape,    Qt::Key_Left,    Qt::Key_Right,  Qt::Key_Up,       Qt::Key_Down,
                       Qt::Key_Home,      Qt::Key_End,     Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Delete,
                       Qt::Key_Backspace, Qt::Key_Insert,  Qt::Key_F4,     Qt::Key_A,        Qt::Key_C,
                       Qt::Key_V,         Qt::Key_X,       Qt::Key_Z,      Qt::Key_Y,        Qt::Key_K,
                       Qt::Key_0,         Qt::Key_1,       Qt::Key_5,      Qt::Key_8,        Qt::Key_9};

// Repeated entries are weights: of the 12, three are no modifier at all and two are plain Control.
// Mouse clicks draw from this table too.
const std::array kModifiers{
    Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::NoModifier),
    Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
    Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier),
    Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier),
    // The keypad's keys, alone and with each modifier.
    Qt::KeyboardModifiers(Qt::KeypadModifier), Qt::KeyboardModifiers(Qt::KeypadModifier | Qt::ShiftModifier),
    Qt::KeyboardModifiers(Qt::KeypadModifier | Qt::ControlModifier),
    Qt::KeyboardModifiers(Qt::KeypadModifier | Qt::AltModifier)};

bool clicksAButton(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is left out of the mask, so Enter on the keypad counts as a clicking key,
    // while Shift+Space does not.
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0 &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

// Keys go where a keyboard's would: to the focused control, or to the window.
QWidget& keyTarget(Tchis& window)
{
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? *focus : window;
}

// Under X the clipboard is let go, so that no program owns it; elsewhere the clipboard is given
// what X hands over in that case: data with no format at all.
void clipboardNobodyOwns()
{
    // setMimeData() takes ownership of the object, so nothing here deletes it.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setMimeData(new QMimeData);
}

QString nameOf(const QWidget& widget)
{
    return widget.objectName().isEmpty() ? QStringLiteral("?") : widget.objectName();
}

} // namespace

QString escaped(const QString& text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() >= 0x20 && c.unicode() < 0x7f
                     ? QString(c)
                     : QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    return shown;
}

// Sends one key click per character. A newline goes as the Return key, because a control reacts to
// the key and not just to its text.
void typeInto(QWidget& widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            QTest::keyClick(&widget, Qt::Key_Return);
        } else if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(&widget, static_cast<char>(c.unicode()));
        } else {
            // A surrogate pair must arrive in one event, or the control would get two broken
            // halves. For a pair at i = 0 the event carries units 0 and 1, i becomes 1 here and
            // the loop moves it to 2. A lone surrogate is sent as it is.
            const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, text.mid(i, pair ? 2 : 1), Qt::NoModifier);
            i += pair ? 1 : 0;
        }
    }
}

// Joins random pieces up to a drawn length between 0 and `longest`, so the text may be empty. No
// piece is empty, so the loop ends. The last piece is cut to fit: with length 5, "111" and "x 40"
// give "111x ". The cut can also split a surrogate pair.
QString RandomPlayer::anyText(int longest)
{
    static const QString pieces[] = {
        QStringLiteral("0"),       QStringLiteral("7"),    QStringLiteral("42"),         QStringLiteral("111"),
        QStringLiteral("999"),     QStringLiteral("x 40"), QStringLiteral("x 1000"),     QStringLiteral("-"),
        QStringLiteral("+"),       QStringLiteral("$FF"),  QStringLiteral("0x7FFFFFFF"), QStringLiteral("abc"),
        QStringLiteral("Кидайте"), QStringLiteral(" "),    QStringLiteral("  "),         QStringLiteral("\n"),
        QStringLiteral("\t"),      QStringLiteral("\r"),   QString(QChar(0x0000)),       QString(QChar(0x0001)),
        QString(QChar(0x001b)),    QString(QChar(0x007f)), QString(QChar(0x200e)),       QString(QChar(0x200f)),
        QString(QChar(0x202e)),    QString(QChar(0xfeff)), QStringLiteral("<b>5</b>"),   QStringLiteral("<img src=x>"),
        QStringLiteral("&amp;"),   QStringLiteral("%1"),   QStringLiteral("😀"),         QString(QChar(0xd83d)),
        QString(QChar(0xde00)),    QStringLiteral("'"),
    };
    const int length = static_cast<int>(below(static_cast<std::uint32_t>(longest) + 1));
    QString text;
    while (text.size() < length)
        text += pieces[below(std::size(pieces))];
    return text.left(length);
}

QString RandomPlayer::act(Tchis& window)
{
    // The bounds are cumulative shares of 100: 30 for a click anywhere, 15 for Button1, 28 for a
    // key, 12 for typing, 10 for pasting and 5 for reshaping. A pick of 44 still clicks Button1,
    // 45 presses a key.
    const std::uint32_t pick = below(100);
    if (pick < 30)
        return click(window);
    if (pick < 45)
        return clickInside(window, *window.Button1); // so that games run down to their last coin
    if (pick < 73)
        return key(window);
    if (pick < 85)
        return type(window);
    if (pick < 95)
        return paste(window);
    return reshape(window);
}

QString RandomPlayer::click(Tchis& window)
{
    // Anywhere on the client area but the exit button.
    QPoint at;
    // Draws again until the point misses Button2, since a hit would end the game in the middle of
    // play.
    do {
        at = QPoint(static_cast<int>(below(305)), static_cast<int>(below(345)));
    } while (window.Button2->geometry().contains(at));
    const Qt::KeyboardModifiers modifiers = kModifiers[below(kModifiers.size())];
    // Now and then the middle button, which pastes the selection into a text field.
    const Qt::MouseButton button = below(6) == 0 ? Qt::MiddleButton : Qt::LeftButton;
    const bool twice = below(8) == 0;
    if (twice)
        QTest::mouseDClick(window.windowHandle(), button, modifiers, at);
    else
        QTest::mouseClick(window.windowHandle(), button, modifiers, at);
    return QStringLiteral("%1%2 at %3,%4 with modifiers %5")
        .arg(button == Qt::MiddleButton ? QStringLiteral("middle ") : QString())
        .arg(twice ? QStringLiteral("double click") : QStringLiteral("click"))
        .arg(at.x())
        .arg(at.y())
        .arg(modifiers.toInt(), 0, 16);
}

QString RandomPlayer::key(Tchis& window)
{
    QWidget& target = keyTarget(window);
    Qt::Key key = kKeys[below(kKeys.size())];
    const Qt::KeyboardModifiers modifiers = kModifiers[below(kModifiers.size())];
    // Swapped after both draws, so the number of draws stays the same. The modifiers are kept:
    // keypad Enter on Button2 becomes Right with the keypad flag.
    if (&target == window.Button2 && clicksAButton(key, modifiers))
        key = Qt::Key_Right;
    QTest::keyClick(&target, key, modifiers);
    // `target` is the control that had the focus before the key, so a Tab is reported under the
    // control it left.
    return QStringLiteral("key %1 with modifiers %2 on %3")
        .arg(key, 0, 16)
        .arg(modifiers.toInt(), 0, 16)
        .arg(nameOf(target));
}

QString RandomPlayer::type(Tchis& window)
{
    QWidget& target = keyTarget(window);
    QString text = anyText(30);
    // Tab would move on mid-text; the keys cover it. The exit button takes no clicking key.
    text.remove(u'\t');
    // typeInto() sends a blank as Space and a newline as Return, both of which clicksAButton()
    // counts as pressing.
    if (&target == window.Button2) {
        text.remove(u' ');
        text.remove(u'\n');
    }
    typeInto(target, text);
    // Both values go into one arg() call, so a "%1" inside the typed text is not taken for a place
    // marker.
    return QStringLiteral("typed \"%1\" into %2").arg(escaped(text), nameOf(target));
}

QString RandomPlayer::paste(Tchis& window)
{
    QWidget& target = keyTarget(window);
    // Now and then nothing owns the clipboard, as in a fresh session or after the program that
    // copied has exited.
    const bool unowned = below(4) == 0;
    // One text in ten may run to 300 characters, the others to 40. With an unowned clipboard
    // anyText() is not called and takes no draws.
    const QString text = unowned ? QString() : anyText(below(10) == 0 ? 300 : 40);
    if (unowned)
        clipboardNobodyOwns();
    else
        QApplication::clipboard()->setText(text);
    const std::uint32_t how = below(4);
    // Way 3 needs a memo; on another control it falls back to Ctrl+V, the same keys as way 0, but
    // is still reported as way 3.
    if (how == 0)
        QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    else if (how == 1)
        QTest::keyClick(&target, Qt::Key_Insert, Qt::ShiftModifier);
    else if (how == 2)
        QTest::keyClick(&target, Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier);
    else if (auto* memo = dynamic_cast<TMemo*>(&target))
        memo->paste(); // the Paste of the memo's context menu
    else
        QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    return QStringLiteral("pasted %1 into %2 (way %3)")
        .arg(unowned ? QStringLiteral("from a clipboard nobody owns")
                     : QLatin1Char('"') + escaped(text) + QLatin1Char('"'),
             nameOf(target))
        .arg(how);
}

QString RandomPlayer::reshape(Tchis& window)
{
    QString what;
    switch (below(6)) {
    case 0:
        what = QStringLiteral("resize");
        window.resize(static_cast<int>(below(1200)), static_cast<int>(below(1000)));
        break;
    case 1:
        what = QStringLiteral("geometry");
        // The + 1 keeps both sizes at 1 or more, while the plain resize above can ask for 0.
        window.setGeometry(static_cast<int>(below(800)), static_cast<int>(below(600)),
                           static_cast<int>(below(1200)) + 1, static_cast<int>(below(1000)) + 1);
        break;
    case 2:
        what = QStringLiteral("maximise");
        window.showMaximized();
        break;
    case 3:
        what = QStringLiteral("full screen");
        window.showFullScreen();
        break;
    case 4:
        what = QStringLiteral("maximised state");
        // Adds the flag to the states the window already has, so full screen stays set, whereas
        // showMaximized() clears it.
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        break;
    default:
        what = QStringLiteral("normal");
        window.showNormal();
        break;
    }
    // Handles the events that the request has queued, so that the caller's next look at the window
    // sees their effect.
    QCoreApplication::processEvents();
    return what + QStringLiteral(" request");
}

// Left plus a draw below the width stays inside the control: left 10 and width 4 give 10 to 13.
// geometry() is relative to the parent, so `control` has to be a direct child of the window for
// the point to hit it.
QString RandomPlayer::clickInside(Tchis& window, const QWidget& control)
{
    const QRect box = control.geometry();
    const QPoint at(box.left() + static_cast<int>(below(static_cast<std::uint32_t>(box.width()))),
                    box.top() + static_cast<int>(below(static_cast<std::uint32_t>(box.height()))));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    return QStringLiteral("click on %1 at %2,%3").arg(control.objectName()).arg(at.x()).arg(at.y());
}

QString RandomPlayer::leaveByMouse(Tchis& window) { return clickInside(window, *window.Button2); }

QString RandomPlayer::leave(Tchis& window)
{
    switch (below(3)) {
    case 0:
        return leaveByMouse(window);
    case 1: {
        // Tab round to the exit button, then press it by the keyboard. Offscreen, no window is
        // active after a failure box until the next show; then the keyboard reaches nothing.
        if (QApplication::focusWidget() == nullptr)
            return QStringLiteral("no focus, so ") + leaveByMouse(window);
        // The target is looked up again for each Tab because the focus has moved. The walk relies
        // on memos passing Tab on instead of typing it, and the limit of 8 ends it if Button2 does
        // not get the focus.
        for (int i = 0; i < 8 && QApplication::focusWidget() != window.Button2; ++i)
            QTest::keyClick(&keyTarget(window), Qt::Key_Tab);
        const Qt::Key press = below(2) == 0 ? Qt::Key_Space : Qt::Key_Return;
        QTest::keyClick(&keyTarget(window), press);
        return QStringLiteral("Tab to Button2 and key %1").arg(press, 0, 16);
    }
    default: {
        // The close box, the system menu's Close and Alt+F4 all reach the window's native
        // window as this.
        QCloseEvent event;
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack and the window has dealt with the request when the call returns.
        QApplication::sendEvent(window.windowHandle(), &event);
        return QStringLiteral("close request");
    }
    }
}
