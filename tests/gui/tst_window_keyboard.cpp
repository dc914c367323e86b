// The window under the keyboard: the tab order and where the focus goes, keys that must do
// nothing, the focus once the game has ended, and memos that the player edits freely.

#include "game_window.h"
#include "support/scripted_source.h"

#include <QTest>

class WindowKeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gameEndMovesTheFocusToTheRoll();
    void memosCanBeEditedWithoutTouchingTheGame();
    void tabOrderAndFocus();
    void escAndEnterOutsideButtonsDoNothing();
};

void WindowKeyboardTest::gameEndMovesTheFocusToTheRoll()
{
    for (const bool byKeyboard : {true, false}) {
        ScriptedSource script;
        script.thenThrow(digit::k333, 1, 14);
        GameWindow game(QStringLiteral("5"), std::make_unique<ScriptedSource>(script));
        Tchis& window = game.window();
        QCOMPARE(QApplication::focusWidget(), window.Button1);
        if (byKeyboard)
            QTest::keyClick(window.Button1, Qt::Key_Return);
        else
            QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(!window.Button1->isEnabled());
        // The focus is on the number display, the next control in tab order, with nothing
        // selected there.
        QCOMPARE(QApplication::focusWidget(), window.Edit1);
        QVERIFY(!window.Edit1->hasSelectedText());
        // Enter and space there do nothing; Tab goes on to the coins.
        const QString roll = window.Edit1->Text();
        QTest::keyClick(window.Edit1, Qt::Key_Return);
        QTest::keyClick(window.Edit1, Qt::Key_Space);
        QCOMPARE(window.Edit1->Text(), roll);
        QCOMPARE(window.Edit3->Text(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), window.Edit1);
        QTest::keyClick(window.Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.Edit3);
    }
}

void WindowKeyboardTest::memosCanBeEditedWithoutTouchingTheGame()
{
    ScriptedSource script;
    script.thenThrow(digit::k777, 0, 24);
    GameWindow game(QStringLiteral("100"), std::make_unique<ScriptedSource>(script));
    Tchis& window = game.window();

    window.Memo2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.Memo2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.Memo2, Qt::Key_Delete);
    QCOMPARE(window.Memo2->toPlainText(), QString());
    QTest::keyClicks(window.Memo1, QStringLiteral("x 1000"));
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    QVERIFY(window.Memo1->toPlainText().contains(u'\n'));
    // Twelve steps are more than the memo has lines, so the cursor runs up against the end of the
    // text.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(window.Memo1, Qt::Key_Down);

    QTest::mouseClick(window.Button1, Qt::LeftButton);
    // The prize must not depend on the memo texts, one of which is now empty and the other
    // altered.
    QCOMPARE(window.Label1->Caption(), QStringLiteral("Ты выйграл 30 монет!"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("49"));
    QCOMPARE(window.size(), QSize(305, 345));
    QCOMPARE(window.Memo1->size(), QSize(41, 185));
}

void WindowKeyboardTest::tabOrderAndFocus()
{
    ScriptedSource script;
    script.thenThrow(digit::k333, 1, 14);
    GameWindow game(QStringLiteral("5"), std::make_unique<ScriptedSource>(script));
    Tchis& window = game.window();
    QCOMPARE(QApplication::focusWidget(), window.Button1);

    // The list starts after Button1, which has the focus, and ends with it, so the loop also
    // proves that the chain wraps round.
    const QList<QWidget*> chain{window.Edit1, window.Edit3, window.Memo2, window.Memo1, window.Button2, window.Button1};
    for (QWidget* next : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), window.Button2);
    // Back to Button1, so that the next Tab enters Edit1 from the end of the chain.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Entering a field by the keyboard selects its text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(window.Edit1->selectedText(), QStringLiteral("777"));

    // The last coin lost: the disabled throw button drops out of the chain.
    window.Button1->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    QVERIFY(!window.Button1->isEnabled());
    // The end of the game leaves no control focused, so the focus is placed by hand on the control
    // before the disabled button; Tab must then skip to Edit1.
    window.Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.Button2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.Edit1);
}

void WindowKeyboardTest::escAndEnterOutsideButtonsDoNothing()
{
    GameWindow game(QStringLiteral("100"), std::make_unique<ScriptedSource>());
    Tchis& window = game.window();
    // The casts give both entries one type, without which the braced list could not be deduced.
    for (QWidget* field : {static_cast<QWidget*>(window.Edit1), static_cast<QWidget*>(window.Edit3)}) {
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
    }
    // Sent to the window directly, Escape must not close it either, as it would a plain QDialog.
    QTest::keyClick(&window, Qt::Key_Escape);
    // The scripted source has no words: a throw would have failed the test.
    QCOMPARE(window.Edit1->Text(), QStringLiteral("777"));
    QVERIFY(window.isVisible());
    QVERIFY(!Application->Terminated());
}

QTEST_MAIN(WindowKeyboardTest)
#include "tst_window_keyboard.moc"
