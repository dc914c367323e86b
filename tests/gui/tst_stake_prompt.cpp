// The stake prompt as the player meets it: the real dialog, its keys, its limit and its result.

#include "platform/dialogs/input_box.h"
#include "platform/dialogs/input_dialog.h"
#include "platform/tapplication.h"
#include "prompt_player.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

// Runs the real InputBox; `player` acts on the dialog once it is up and active. A prompt that the
// player leaves open (a failed check returned early, or a key did not close it) is cancelled and
// fails the test, so that no test hangs and no answer passes for the default by accident.
QString answerPrompt(const std::function<void(TInputDialog&)>& player)
{
    // The player has to be queued before InputBox is called, because that call returns only once
    // the dialog has closed. Both strings live in this frame, so the queued player can still write
    // to problem while the dialog runs.
    QString problem;
    answerNextPrompt(player, problem);
    const QString answer = InputBox(QStringLiteral("Добро пожаловать!"),
                                    QStringLiteral("Введите вашу сумму в руб.(max 250)"), QStringLiteral("100"));
    // qFail only records the failure and execution goes on. The QFAIL macro would not do here,
    // since its bare return does not compile in a function that returns a QString.
    if (!problem.isEmpty())
        QTest::qFail(qPrintable(problem), __FILE__, __LINE__);
    return answer;
}

// Keys go to whatever has the focus, as a keyboard's would.
void press(TInputDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus is looked up again on each call, so a key pressed after Tab reaches the widget
    // that Tab moved to. With no focused widget the dialog itself gets the key.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
    QTest::keyClick(target, key, modifiers);
}

} // namespace

// The slots share one TApplication and run in the order they are declared, while each prompt is a
// fresh dialog opened through answerPrompt.
class StakePromptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { application_ = std::make_unique<TApplication>("/usr/games/tolmi"); }
    void cleanupTestCase() { application_.reset(); }

    void opensWithTheDefaultSelectedAndFocused();
    void answers_data();
    void answers();
    void enterWithAModifierDoesNothing();
    void keepsItsOrderOnARightToLeftDesktop();
    void takesAtMost255Characters();
    void isCentredAndShowsItsWholeCaption();
    void doesNotStayMinimisedWhileAlone();
    // This slot comes last because it leaves the changed application font in place; a test
    // declared after it would run with that font.
    void speaksInTheWindowFontWhateverTheDesktopFont();

private:
    std::unique_ptr<TApplication> application_;
};

void StakePromptTest::opensWithTheDefaultSelectedAndFocused()
{
    answerPrompt([](TInputDialog& dialog) {
        QLineEdit& field = fieldOf(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Добро пожаловать!"));
        QCOMPARE(field.text(), QStringLiteral("100"));
        // With the whole default selected, the first typed character replaces it. The typing rows
        // of answers() depend on this.
        QCOMPARE(field.selectedText(), QStringLiteral("100"));
        QCOMPARE(QApplication::focusWidget(), &field);
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        // Tab order: field, OK, Cancel, back to the field.
        press(dialog, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &buttonOf(dialog, "InputBoxOk"));
        press(dialog, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &buttonOf(dialog, "InputBoxCancel"));
        press(dialog, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &field);
        dialog.reject();
    });
}

using Player = std::function<void(TInputDialog&)>;
// QTest columns and QFETCH carry their values as meta types, so this must stand at global scope
// and before addColumn<Player>.
Q_DECLARE_METATYPE(Player)

void StakePromptTest::answers_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<QString>("answer");

    // Everything is captured by value because the row runs after answers_data() has returned. The
    // bare char pointer stays valid only because the callers pass string literals.
    const auto typeThen = [](const char* typed, std::function<void(TInputDialog&)> then) {
        return Player([typed, then](TInputDialog& dialog) {
            QTest::keyClicks(&fieldOf(dialog), QString::fromUtf8(typed));
            then(dialog);
        });
    };
    const auto key = [](Qt::Key k) { return [k](TInputDialog& dialog) { press(dialog, k); }; };
    const auto clickButton = [](const char* name) {
        return [name](TInputDialog& dialog) { QTest::mouseClick(&buttonOf(dialog, name), Qt::LeftButton); };
    };

    // clang-format off
    QTest::newRow("OK keeps the default") << Player(clickButton("InputBoxOk")) << "100";
    QTest::newRow("Enter keeps the default") << Player(key(Qt::Key_Return)) << "100";
    QTest::newRow("keypad Enter") << Player(key(Qt::Key_Enter)) << "100";
    QTest::newRow("typing replaces the default") << typeThen("250", key(Qt::Key_Return)) << "250";
    QTest::newRow("text as typed, spaces kept") << typeThen(" 12 ", clickButton("InputBoxOk")) << " 12 ";
    // Typing "" sends no key, so "100" is still selected and Delete removes all of it. Enter must
    // then return the empty text and not fall back to the default.
    QTest::newRow("emptied field") << typeThen("", [](TInputDialog& dialog) {
        // clang-format on
        press(dialog, Qt::Key_Delete);
        press(dialog, Qt::Key_Return);
    }) << "";
    // clang-format off
    QTest::newRow("Cancel gives the default") << typeThen("abc", clickButton("InputBoxCancel")) << "100";
    // "abc" is typed first so that "100" can only come from the default and not from a field left
    // untouched.
    QTest::newRow("Esc gives the default") << typeThen("abc", key(Qt::Key_Escape)) << "100";
    QTest::newRow("closing gives the default") << typeThen("abc", [](TInputDialog& dialog) { dialog.close(); })
                                               << "100";
    // Two Tabs lead from the field past OK to Cancel. Enter has to act on the focused button: if
    // it went to OK, the answer would be "abc".
    QTest::newRow("Enter on a focused Cancel cancels") << typeThen("abc", [](TInputDialog& dialog) {
        // clang-format on
        press(dialog, Qt::Key_Tab);
        press(dialog, Qt::Key_Tab);
        press(dialog, Qt::Key_Return);
    }) << "100";
    // clang-format off
    QTest::newRow("Space on a focused OK") << typeThen("7", [](TInputDialog& dialog) {
        // clang-format on
        press(dialog, Qt::Key_Tab);
        // Space presses OK only while OK has the focus; in the field it would be typed as text and
        // the prompt would stay open.
        press(dialog, Qt::Key_Space);
    }) << "7";
}

void StakePromptTest::answers()
{
    QFETCH(Player, player);
    QFETCH(QString, answer);
    QCOMPARE(answerPrompt(player), answer);
}

void StakePromptTest::keepsItsOrderOnARightToLeftDesktop()
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The direction is set for the whole application, so the guard puts it back on every way out
    // and later tests lay out left to right again.
    const auto leftToRightAgain = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    answerPrompt([](TInputDialog& dialog) {
        const QRect ok = buttonOf(dialog, "InputBoxOk").geometry();
        const QRect cancel = buttonOf(dialog, "InputBoxCancel").geometry();
        QVERIFY2(ok.right() < cancel.left(), "Cancel is left of OK");
        QCOMPARE(fieldOf(dialog).layoutDirection(), Qt::LeftToRight);
        dialog.reject();
    });
}

void StakePromptTest::enterWithAModifierDoesNothing()
{
    // The flag is kept outside the lambda and joined with &&, so one key that closes the dialog
    // leaves it false to the end.
    bool stillOpen = true;
    const QString answer = answerPrompt([&stillOpen](TInputDialog& dialog) {
        QTest::keyClicks(&fieldOf(dialog), QStringLiteral("42"));
        for (const auto modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
            press(dialog, Qt::Key_Return, modifier);
            // Qt marks keypad keys with KeypadModifier, so it is added to the modifier under test
            // to match a real keypad Enter.
            press(dialog, Qt::Key_Enter, modifier | Qt::KeypadModifier);
            press(dialog, Qt::Key_Escape, modifier);
            stillOpen = stillOpen && dialog.isVisible();
        }
        press(dialog, Qt::Key_Tab); // onto OK
        // A focused button handles Enter and Space by itself, so the modifiers are tried again
        // here, apart from the field.
        press(dialog, Qt::Key_Return, Qt::ShiftModifier);
        press(dialog, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
        press(dialog, Qt::Key_Space, Qt::ControlModifier);
        stillOpen = stillOpen && dialog.isVisible();
        // The prompt is closed by a direct call, so the answer "42" also shows that none of the
        // keys before it changed the text.
        dialog.accept();
    });
    QVERIFY(stillOpen);
    QCOMPARE(answer, QStringLiteral("42"));
}

void StakePromptTest::takesAtMost255Characters()
{
    const QString typed = answerPrompt([](TInputDialog& dialog) {
        QTest::keyClicks(&fieldOf(dialog), QString(300, u'7'));
        press(dialog, Qt::Key_Return);
    });
    QCOMPARE(typed.size(), 255);

    // Pasting inserts all 300 characters in one step, unlike typing, so the limit is checked for
    // it separately.
    QApplication::clipboard()->setText(QString(300, u'9'));
    const QString pasted = answerPrompt([](TInputDialog& dialog) {
        fieldOf(dialog).paste();
        press(dialog, Qt::Key_Return);
    });
    QCOMPARE(pasted, QString(255, u'9'));

    // A character of two units that does not fit whole is left out whole, wherever it is cut.
    const QString emoji = QStringLiteral("\U0001F600");
    // The limit counts UTF-16 units and each emoji takes two: 127 of them fill 254, and the single
    // unit left cannot hold another.
    QApplication::clipboard()->setText(emoji.repeated(150));
    QCOMPARE(answerPrompt([](TInputDialog& dialog) {
        fieldOf(dialog).paste();
        press(dialog, Qt::Key_Return);
    }),
             emoji.repeated(127));
    // "2" and "1" take two units and 126 emoji take 252, which makes 254. At the start of the
    // field "3" then fills the last unit and "4" is refused, giving "321" and the emoji.
    QApplication::clipboard()->setText(QStringLiteral("1") + emoji.repeated(150));
    QCOMPARE(answerPrompt([](TInputDialog& dialog) {
        QTest::keyClicks(&fieldOf(dialog), QStringLiteral("2"));
        fieldOf(dialog).paste();
        QTest::keyClick(&fieldOf(dialog), Qt::Key_Home);
        QTest::keyClicks(&fieldOf(dialog), QStringLiteral("34")); // room for one more
        press(dialog, Qt::Key_Return);
    }),
             QStringLiteral("321") + emoji.repeated(126));
    QCOMPARE(answerPrompt([&emoji](TInputDialog& dialog) {
        QTest::keyClicks(&fieldOf(dialog), QString(254, u'7'));
        // One key event carries both units of the emoji, as an input method may deliver it. Only
        // one unit is free after 254 sevens, so neither half may enter.
        QTest::sendKeyEvent(QTest::Click, &fieldOf(dialog), Qt::Key_unknown, emoji, Qt::NoModifier);
        press(dialog, Qt::Key_Return);
    }),
             QString(254, u'7'));
    // A lone half that the player pasted as it is stays.
    QApplication::clipboard()->setText(QString(253, u'5') + QChar(0xD83D) + QStringLiteral("66"));
    // The clipboard holds 253 + 1 + 2 = 256 units, so the cut falls between the two sixes, and the
    // lone half before it is kept.
    QCOMPARE(answerPrompt([](TInputDialog& dialog) {
        fieldOf(dialog).paste();
        press(dialog, Qt::Key_Return);
    }),
             QString(253, u'5') + QChar(0xD83D) + u'6');
}

void StakePromptTest::doesNotStayMinimisedWhileAlone()
{
    answerPrompt([](TInputDialog& dialog) {
        dialog.setWindowState(dialog.windowState() | Qt::WindowMinimized);
        // Window state changes arrive through the event loop, so these checks retry for a while
        // instead of looking once.
        QTRY_VERIFY(!dialog.isMinimized());
        QVERIFY(dialog.isVisible());
        // Activation has to be back before the key is sent, since press() picks its target from
        // the focus, which follows the active window.
        QTRY_VERIFY(dialog.isActiveWindow());
        press(dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
    });
}

void StakePromptTest::isCentredAndShowsItsWholeCaption()
{
    answerPrompt([](TInputDialog& dialog) {
        const QRect screen = dialog.screen()->availableGeometry();
        const QPoint offset = dialog.frameGeometry().center() - screen.center();
        // The distance is the sum of both offsets, and two pixels are allowed because the centres
        // of the frame and the screen are rounded to whole pixels.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
        const int captionWidth = QFontMetrics(QApplication::font()).horizontalAdvance(dialog.windowTitle());
        QVERIFY(dialog.width() >= captionWidth + 100);
        // Equal minimum and maximum sizes mean that the player cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        dialog.reject();
    });
}

void StakePromptTest::speaksInTheWindowFontWhateverTheDesktopFont()
{
    // A desktop whose default font is another face at another size, set before the game starts.
    application_.reset();
    QFont desktops(QStringLiteral("DejaVu Serif"));
    desktops.setPixelSize(17);
    // The desktop font is set while no TApplication exists, so the new one starts up with it
    // already in force.
    QApplication::setFont(desktops);
    application_ = std::make_unique<TApplication>("/usr/games/tolmi");

    answerPrompt([](TInputDialog& dialog) {
        const QList<QWidget*> parts{dialog.findChild<QLabel*>(), &fieldOf(dialog), &buttonOf(dialog, "InputBoxOk")};
        for (QWidget* part : parts) {
            // QFontInfo reports the font actually in use after matching, while QFont would only
            // repeat the request. The check therefore needs DejaVu Sans to be installed.
            const QFontInfo font(part->font());
            QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
            QCOMPARE(font.pixelSize(), 11);
            QVERIFY(!font.bold());
        }
        dialog.reject();
    });
}

// This creates the QApplication before the test object and runs the slots. The moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(StakePromptTest)
#include "tst_stake_prompt.moc"
