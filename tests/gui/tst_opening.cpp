// The game opening, driven through the real window with the stake prompt answered by the test.

#include "failure_catcher.h"
#include "game_window.h"

#include <QTest>

class OpeningTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void asksForTheStakeBeforeTheWindowIsShown();
    void opensFromTheStake_data();
    void opensFromTheStake();
    void badStakeShowsTheFailureAndTheWindowStillComesUp_data();
    void badStakeShowsTheFailureAndTheWindowStillComesUp();
};

void OpeningTest::asksForTheStakeBeforeTheWindowIsShown()
{
    GameWindow game(QStringLiteral("100"));
    QCOMPARE(game.promptCaption, QStringLiteral("Добро пожаловать!"));
    QCOMPARE(game.promptText, QStringLiteral("Введите вашу сумму в руб.(max 250)"));
    QCOMPARE(game.promptDefault, QStringLiteral("100"));
    QVERIFY(!game.shownDuringPrompt);
    QVERIFY(game.window().isVisible());
    QCOMPARE(Application->MainForm(), &game.window());
}

void OpeningTest::opensFromTheStake_data()
{
    QTest::addColumn<QString>("stake");
    QTest::addColumn<QString>("coinField");
    QTest::addColumn<int>("coins");
    QTest::addColumn<int>("spread");

    // The stakes' rules are the core's tables (opening_test, integer_text_test); these rows prove
    // that the window reads the answer, converts it through the core and writes what comes back:
    // a plain stake, a hexadecimal text, the cap, no coin, and a negative count in the field.
    // clang-format off
    QTest::newRow("default 100") << "100" << "20" << 20 << 25;
    QTest::newRow("$FFFFFFFF is -1") << "$FFFFFFFF" << "0" << 0 << 0;
    QTest::newRow("1000 is capped") << "1000" << "50" << 50 << 50;
    QTest::newRow("2 gives no coin") << "2" << "0" << 0 << 0;
    QTest::newRow("smallest integer") << "-2147483648" << "-429496730" << -429496730 << 0;
    // clang-format on
}

void OpeningTest::opensFromTheStake()
{
    QFETCH(QString, stake);
    QFETCH(QString, coinField);
    QFETCH(int, coins);
    QFETCH(int, spread);

    FailureCatcher failures;
    GameWindow game(stake);
    Tchis& window = game.window();

    QVERIFY(failures.seen().isEmpty());
    QCOMPARE(window.Edit1->Text(), QStringLiteral("777"));
    QCOMPARE(window.Edit2->Text(), QStringLiteral("0"));
    QCOMPARE(window.Edit3->Text(), coinField);
    QCOMPARE(Game().Coins, coins);
    QCOMPARE(Game().Spread, spread);
    QCOMPARE(Game().NetLoss, 0);
    // The opening leaves the message line and the buttons alone, whatever the coin count.
    QCOMPARE(window.Label1->Caption(), QStringLiteral("Кидайте монету"));
    QVERIFY(window.Button1->isEnabled());
}

void OpeningTest::badStakeShowsTheFailureAndTheWindowStillComesUp_data()
{
    QTest::addColumn<QString>("stake");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("letters") << "abc" << "'abc' is not a valid integer value.";
    QTest::newRow("emptied field") << "" << "'' is not a valid integer value.";
    QTest::newRow("trailing space") << "100 " << "'100 ' is not a valid integer value.";
    QTest::newRow("sign before prefix") << "-$64" << "'-$64' is not a valid integer value.";
    QTest::newRow("above 32 bits") << "2147483648" << "'2147483648' is not a valid integer value.";
    // Markup in the answer is shown as the player typed it, never interpreted.
    QTest::newRow("markup") << "<b>5</b>" << "'<b>5</b>' is not a valid integer value.";
    QTest::newRow("image tag") << "<img src=x>" << "'<img src=x>' is not a valid integer value.";
    // clang-format on
}

void OpeningTest::badStakeShowsTheFailureAndTheWindowStillComesUp()
{
    QFETCH(QString, stake);
    QFETCH(QString, message);

    FailureCatcher failures;
    GameWindow game(stake);
    Tchis& window = game.window();

    QCOMPARE(failures.seen().size(), 1);
    const FailureCatcher::Seen& box = failures.seen().front();
    QCOMPARE(box.caption, QStringLiteral("tolmi"));
    QCOMPARE(box.text, message);
    QVERIFY(box.stopIcon);
    QCOMPARE(box.buttons, 1);
    QCOMPARE(box.format, Qt::PlainText);

    // The opening stopped at the conversion: what it wrote before stands, nothing after it ran.
    QVERIFY(window.isVisible());
    QCOMPARE(window.Edit1->Text(), QStringLiteral("777"));
    QCOMPARE(window.Edit2->Text(), QStringLiteral("0"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("Edit3"));
    QCOMPARE(Game().Coins, 0);
    QCOMPARE(Game().Spread, 0);
    QCOMPARE(Game().NetLoss, 0);
    QCOMPARE(Application->MainForm(), &window);
}

QTEST_MAIN(OpeningTest)
#include "tst_opening.moc"
