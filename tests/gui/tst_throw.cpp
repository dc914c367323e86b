// The throw on the real window: scripted draws, clicks and keys as a player makes them.

#include "failure_catcher.h"
#include "game_window.h"
#include "support/scripted_source.h"

#include <QTest>

namespace {

// A game opened with `stake` whose draws come from `script`. The fixture owns the source, so
// the test keeps a pointer to read how many steps it took.
struct ScriptedGame {
    explicit ScriptedGame(const QString& stake, ScriptedSource script = {})
        : source(new ScriptedSource(std::move(script))), game(stake, std::unique_ptr<tolmi::RandomSource>(source))
    {}
    Tchis& window() const { return game.window(); }
    void click() const { QTest::mouseClick(window().Button1, Qt::LeftButton); }

    ScriptedSource* source;
    GameWindow game;
};

ScriptedSource throws(std::initializer_list<std::array<std::int32_t, 3>> digitOffsetWidth)
{
    ScriptedSource source;
    for (const auto& [digit, offset, width] : digitOffsetWidth)
        source.thenThrow(digit, offset, width);
    return source;
}

} // namespace

class ThrowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void losingTheLastCoinEndsTheGame();
    void winning111WithTheLastCoinKeepsIt();
    void spreadTwoAlwaysPaysItsOwnTriple();
    void crossingWinsPayByTheRollsRow_data();
    void crossingWinsPayByTheRollsRow();
    void coinsAboveFiftyAndNegativeNetLossReadBackUnchanged();
    void enterAndSpaceThrowWithoutModifiersOnly();
    void aKeyHeldSinceAnotherWindowDoesNotThrow();
    void afterAFailedOpeningEveryThrowFailsAndChangesNothing();
    void unreadableNetLossStopsTheThrowAtOnce();
};

void ThrowTest::losingTheLastCoinEndsTheGame()
{
    // 5 roubles: one coin, Spread 15. The throw draws 333 + 5 over width 14: a loss.
    ScriptedGame game(QStringLiteral("5"), throws({{digit::k333, 5, 14}}));
    Tchis& window = game.window();
    game.click();

    QCOMPARE(window.Edit1->Text(), QStringLiteral("338"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("0"));
    QCOMPARE(window.Edit2->Text(), QStringLiteral("1"));
    QCOMPARE(window.Label1->Caption(), QStringLiteral("У вас нет монет!"));
    QVERIFY(!window.Button1->isEnabled());

    // Nothing throws any more: the source has no words left and would fail the test if asked.
    game.click();
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(window.Edit3->Text(), QStringLiteral("0"));
    QCOMPARE(game.source->steps(), 2u);

    // The exit button still ends the run.
    QTest::mouseClick(window.Button2, Qt::LeftButton);
    QVERIFY(Application->Terminated());
    QVERIFY(!window.isVisible());
}

void ThrowTest::winning111WithTheLastCoinKeepsIt()
{
    ScriptedGame game(QStringLiteral("5"), throws({{digit::k111, 0, 14}}));
    Tchis& window = game.window();
    game.click();

    QCOMPARE(window.Edit1->Text(), QStringLiteral("111"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("1"));
    QCOMPARE(window.Edit2->Text(), QStringLiteral("0"));
    QCOMPARE(window.Label1->Caption(), QStringLiteral("Ты выйграл 1 монету!"));
    QCOMPARE(Game().Spread, 15 + 4);
    QVERIFY(window.Button1->isEnabled());
}

void ThrowTest::spreadTwoAlwaysPaysItsOwnTriple()
{
    // From Spread 15, thirteen losses narrow the width to 2; the fourteenth throw draws over
    // width 1, where the offset can only be 0.
    ScriptedSource script;
    for (std::int32_t width = 14; width >= 2; --width)
        script.thenThrow(digit::k444, 1, width);
    // The offset word is the largest there is: over width 1 it still gives 0.
    script.thenWord(tolmi::wordForDraw(digit::k666, 9)).thenWord(0xFFFFFFFFu);
    // 75 roubles: 15 coins, Spread 15.
    ScriptedGame game(QStringLiteral("75"), std::move(script));
    Tchis& window = game.window();

    for (int i = 0; i < 13; ++i)
        game.click();
    QCOMPARE(window.Label1->Caption(), QStringLiteral("Ты ничего не выйграл!"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("2"));
    QCOMPARE(Game().Spread, 2);

    game.click();
    QCOMPARE(window.Edit1->Text(), QStringLiteral("666"));
    QCOMPARE(window.Label1->Caption(), QStringLiteral("Ты выйграл 20 монет!"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("21"));
    QCOMPARE(window.Edit2->Text(), QStringLiteral("-6"));
    QCOMPARE(Game().Spread, 1 + 30);
}

void ThrowTest::crossingWinsPayByTheRollsRow_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<QString>("roll");
    QTest::addColumn<QString>("coins");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("111 + 111 pays 222") << digit::k111 << "222" << "21" << "Ты выйграл 2 монеты!";
    QTest::newRow("777 + 111 pays 888") << digit::k777 << "888" << "59" << "Ты выйграл 40 монет!";
    QTest::newRow("888 + 111 is 999") << digit::k888 << "999" << "19" << "Ты ничего не выйграл!";
    // clang-format on
}

void ThrowTest::crossingWinsPayByTheRollsRow()
{
    QFETCH(int, digit);
    QFETCH(QString, roll);
    QFETCH(QString, coins);
    QFETCH(QString, message);

    ScriptedGame game(QStringLiteral("100"), throws({{digit, 111, 150}}));
    // Widths of 112 and more come only after wins; set the odds there directly.
    Game().Spread = 151;
    game.click();

    QCOMPARE(game.window().Edit1->Text(), roll);
    QCOMPARE(game.window().Edit3->Text(), coins);
    QCOMPARE(game.window().Label1->Caption(), message);
}

void ThrowTest::coinsAboveFiftyAndNegativeNetLossReadBackUnchanged()
{
    // 250 roubles: 50 coins. A 888 win lifts them to 89 and puts the player 39 ahead; the next
    // throw, a loss, starts from those texts.
    ScriptedGame game(QStringLiteral("250"), throws({{digit::k888, 0, 49}, {digit::k222, 7, 88}}));
    Tchis& window = game.window();
    game.click();
    QCOMPARE(window.Edit3->Text(), QStringLiteral("89"));
    QCOMPARE(window.Edit2->Text(), QStringLiteral("-39"));

    game.click();
    QCOMPARE(window.Edit1->Text(), QStringLiteral("229"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("88"));
    QCOMPARE(window.Edit2->Text(), QStringLiteral("-38"));
}

void ThrowTest::enterAndSpaceThrowWithoutModifiersOnly()
{
    ScriptedGame game(QStringLiteral("100"), throws({{digit::k333, 1, 24}, {digit::k333, 2, 23}}));
    Tchis& window = game.window();
    QCOMPARE(QApplication::focusWidget(), window.Button1);

    for (const auto modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        QTest::keyClick(window.Button1, Qt::Key_Return, modifier);
        QTest::keyClick(window.Button1, Qt::Key_Space, modifier);
    }
    QCOMPARE(window.Edit1->Text(), QStringLiteral("777"));

    QTest::keyClick(window.Button1, Qt::Key_Return);
    QCOMPARE(window.Edit1->Text(), QStringLiteral("334"));
    QTest::keyClick(window.Button1, Qt::Key_Space);
    QCOMPARE(window.Edit1->Text(), QStringLiteral("335"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("18"));
}

void ThrowTest::aKeyHeldSinceAnotherWindowDoesNotThrow()
{
    FailureCatcher failures; // a throw too many runs out of scripted draws and fails
    ScriptedGame game(QStringLiteral("100"),
                      throws({{digit::k333, 1, 24}, {digit::k333, 2, 23}, {digit::k333, 3, 22}, {digit::k333, 4, 21}}));
    Tchis& window = game.window();
    QCOMPARE(QApplication::focusWidget(), window.Button1);
    // A key event as the window system gives it: a held key repeats as a release and a press at
    // the same moment, flagged as a repeat or, when Qt did not see both in time, not.
    const auto send = [](QWidget* to, QEvent::Type type, Qt::Key key, bool flagged, ulong time) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), flagged);
        event.setTimestamp(time);
        QApplication::sendEvent(to, &event);
    };

    // Enter went down in the stake prompt: the window sees only its repeats, then its release.
    ulong time = 1000;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        for (const bool flagged : {true, false, true}) {
            time += 33;
            send(window.Edit1, QEvent::KeyRelease, key, flagged, time); // the release reached elsewhere
            send(window.Button1, QEvent::KeyPress, key, flagged, time);
            send(window.Button1, QEvent::KeyRelease, key, flagged, time + 33);
            send(window.Button1, QEvent::KeyPress, key, flagged, time + 33);
            time += 33;
        }
        send(window.Button1, QEvent::KeyRelease, key, false, time + 20);
    }
    QCOMPARE(window.Edit1->Text(), QStringLiteral("777"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("20"));

    // Enter held down on the button throws on its press and on each of its repeats, however
    // they are flagged.
    send(window.Button1, QEvent::KeyPress, Qt::Key_Return, false, 5000);
    send(window.Button1, QEvent::KeyRelease, Qt::Key_Return, true, 5500);
    send(window.Button1, QEvent::KeyPress, Qt::Key_Return, true, 5500);
    send(window.Button1, QEvent::KeyRelease, Qt::Key_Return, false, 5533);
    send(window.Button1, QEvent::KeyPress, Qt::Key_Return, false, 5533);
    send(window.Button1, QEvent::KeyRelease, Qt::Key_Return, false, 5600);
    QCOMPARE(window.Edit1->Text(), QStringLiteral("336"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("17"));
    // A new press after the release throws again.
    send(window.Button1, QEvent::KeyPress, Qt::Key_Return, false, 6000);
    send(window.Button1, QEvent::KeyRelease, Qt::Key_Return, false, 6100);
    QCOMPARE(window.Edit1->Text(), QStringLiteral("337"));
    QVERIFY(failures.seen().isEmpty());
}

void ThrowTest::afterAFailedOpeningEveryThrowFailsAndChangesNothing()
{
    FailureCatcher failures;
    ScriptedGame game(QStringLiteral("abc"));
    Tchis& window = game.window();
    QCOMPARE(failures.seen().size(), 1);

    for (int i = 0; i < 3; ++i) {
        game.click();
        QCOMPARE(failures.seen().size(), 2 + i);
        QCOMPARE(failures.seen().back().text, QStringLiteral("'Edit3' is not a valid integer value."));
        QVERIFY(failures.seen().back().mainWindowBlocked);
        // Once the box is gone the window has the activation back, with the focus where it was.
        QTRY_VERIFY(window.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), window.Button1);
    }
    QCOMPARE(window.Edit1->Text(), QStringLiteral("777"));
    QCOMPARE(window.Edit2->Text(), QStringLiteral("0"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("Edit3"));
    QCOMPARE(window.Label1->Caption(), QStringLiteral("Кидайте монету"));
    QVERIFY(window.Button1->isEnabled());
    QCOMPARE(game.source->steps(), 0u);
    // The net loss read from Edit2 had been taken in before the coin field failed.
    QCOMPARE(Game().NetLoss, 1);
    QCOMPARE(Game().Spread, 0);
}

void ThrowTest::unreadableNetLossStopsTheThrowAtOnce()
{
    FailureCatcher failures;
    ScriptedGame game(QStringLiteral("100"));
    Tchis& window = game.window();
    window.Edit2->SetText(QStringLiteral("1e3"));
    const tolmi::GameState before = Game();

    game.click();
    QCOMPARE(failures.seen().size(), 1);
    QCOMPARE(failures.seen().front().text, QStringLiteral("'1e3' is not a valid integer value."));
    QCOMPARE(Game(), before);
    QCOMPARE(window.Edit3->Text(), QStringLiteral("20"));
    QCOMPARE(game.source->steps(), 0u);
}

QTEST_MAIN(ThrowTest)
#include "tst_throw.moc"
