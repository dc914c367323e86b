// Abuse that loses nothing: a seeded random player sends thousands of mixed events to the window
// and after each one the game's rules are checked. The run is the same on every machine; a
// broken rule is reported with the seed and the event's number, and TOLMI_ABUSE_SEED=<seed>
// runs the player from another seed.

#include "core/opening.h"
#include "failure_catcher.h"
#include "game_watch.h"
#include "game_window.h"
#include "integer_in.h"
#include "platform/dialogs/input_dialog.h"
#include "prompt_player.h"
#include "random_player.h"
#include "stake_corpus.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <deque>

namespace {

constexpr std::uint32_t kSeed = 20'240'611;
constexpr int kEventsOfTheFirstRun = 6000;
constexpr int kEventsPerCorpusGame = 25;
constexpr int kFuzzedStakes = 60;

std::uint32_t playerSeed()
{
    bool given = false;
    const std::uint32_t seed = qEnvironmentVariable("TOLMI_ABUSE_SEED").toUInt(&given);
    return given ? seed : kSeed;
}

// A text for a report: escaped, and its middle left out when it is long.
QString shown(const QString& text)
{
    const QString all = escaped(text);
    return all.size() <= 80 ? all
                            : all.left(30) + QStringLiteral("...(%1 characters)...").arg(text.size()) + all.right(40);
}

// What the field keeps of a pasted text: what comes before its first CR or LF, and of that 255
// units, less the first half of a pair it would cut.
QString fieldKeeps(const QString& pasted)
{
    qsizetype firstLine = pasted.size();
    for (const QChar lineBreak : {u'\r', u'\n'}) {
        if (const qsizetype at = pasted.indexOf(lineBreak); at >= 0)
            firstLine = std::min(firstLine, at);
    }
    const QString text = pasted.left(firstLine);
    QString kept = text.left(TInputDialog::kMaxLength);
    if (kept.size() < text.size() && kept.back().isHighSurrogate() && text[kept.size()].isLowSurrogate())
        kept.chop(1);
    return kept;
}

QString failureFor(const QString& text)
{
    return QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value.");
}

// What the player did in one run, and the first rule seen broken.
struct Tally {
    int events = 0;
    int games = 0;
    int exits = 0;
    int throws = 0;
    int failedThrows = 0;
    int gamesOutOfCoins = 0;
    QMap<std::int32_t, int> wins; // by triple
    std::deque<QString> recent;   // the last events, for the report
    QString problem;
};

// Plays one game until `lastEvent` or until the player closes the window; records the first
// broken rule with what is needed to replay it.
void play(RandomPlayer& player, Tchis& window, GameWatch& watch, int lastEvent, std::uint32_t seed, Tally& tally)
{
    int inGame = 0;
    int sinceOver = 0;
    while (tally.events < lastEvent && tally.problem.isEmpty()) {
        // Now and then, after a finished game and after a long one, the player leaves.
        const bool leaving = (watch.gameOver() && sinceOver >= 10) || inGame >= 400 || player.below(600) == 0;
        const QString what = leaving ? player.leave(window) : player.act(window);
        ++tally.events;
        ++inGame;
        QCoreApplication::processEvents();
        tally.recent.push_back(QStringLiteral("%1: %2").arg(tally.events).arg(what));
        if (tally.recent.size() > 8)
            tally.recent.pop_front();

        QString problem;
        if (Application->Terminated()) {
            ++tally.exits;
            if (window.isVisible())
                problem = QStringLiteral("the run ended with the window still on screen");
        } else if (leaving) {
            problem = QStringLiteral("the window stayed open");
        } else {
            problem = watch.checkAfterEvent();
        }
        if (!problem.isEmpty()) {
            QStringList lines{QStringLiteral("seed %1, event %2, game %3: %4")
                                  .arg(seed)
                                  .arg(tally.events)
                                  .arg(tally.games)
                                  .arg(problem),
                              QStringLiteral("last events:")};
            lines.append(QStringList(tally.recent.begin(), tally.recent.end()));
            tally.problem = lines.join(QStringLiteral("\n  "));
        }
        if (Application->Terminated())
            break;
        if (watch.gameOver())
            ++sinceOver;
    }
    tally.throws += watch.throws();
    tally.failedThrows += watch.failedThrows();
    tally.gamesOutOfCoins += watch.gameOver() ? 1 : 0;
    for (auto win = watch.wins().begin(); win != watch.wins().end(); ++win)
        tally.wins[win.key()] += win.value();
}

// How the prompt was answered.
struct Answer {
    QString entered; // the field's text when the player left the prompt
    bool accepted = false;
    QString how;
    QString problem;
};

// Schedules the player's answer to the prompt that the next opening shows: `text` typed, pasted
// or both into the field, then the prompt left by OK (four ways) or, where `cancel`, by Cancel,
// Esc, closing or Enter on a focused Cancel.
void answerWithText(Answer& answer, const QString& text, int way, bool cancel)
{
    answerNextPrompt([&answer, text, way, cancel](TInputDialog& dialog) {
        QLineEdit& field = fieldOf(dialog);
        QPushButton& ok = buttonOf(dialog, "InputBoxOk");
        QPushButton& cancelButton = buttonOf(dialog, "InputBoxCancel");

        // Line breaks and tabs are pasted but never typed: typed, they would leave the field.
        QString typed = text;
        typed.remove(u'\n').remove(u'\r').remove(u'\t');
        const auto pasteText = [&field](const QString& clip) {
            QApplication::clipboard()->setText(clip);
            QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        };
        switch (way % 4) {
        case 0:
            answer.how = QStringLiteral("typed");
            typeInto(field, typed);
            break;
        case 1:
            answer.how = QStringLiteral("pasted");
            pasteText(text);
            break;
        case 2:
            answer.how = QStringLiteral("pasted over the selected default");
            field.paste();
            field.selectAll();
            pasteText(text);
            break;
        default:
            answer.how = QStringLiteral("typed half, pasted the rest");
            field.selectAll();
            typeInto(field, typed.left(typed.size() / 2));
            pasteText(text.mid(typed.size() / 2));
            break;
        }
        answer.entered = field.text();
        if (answer.entered.size() > TInputDialog::kMaxLength)
            answer.problem = QStringLiteral("the field holds %1 characters").arg(answer.entered.size());
        else if (way % 4 != 0 && way % 4 != 3 && answer.entered != fieldKeeps(text))
            answer.problem = QStringLiteral("the pasted text became %1 characters").arg(answer.entered.size());

        // Enter with Shift, Ctrl or Alt, from either Enter key, answers nothing.
        static const Qt::KeyboardModifiers modified[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
        const Qt::KeyboardModifiers held = modified[way % 3];
        QTest::keyClick(&field, (way / 3) % 2 == 0 ? Qt::Key_Enter : Qt::Key_Return,
                        (way / 3) % 2 == 0 ? held | Qt::KeypadModifier : held);
        if (!dialog.isVisible()) {
            answer.problem = QStringLiteral("Enter with modifiers %1 answered the prompt").arg(held.toInt(), 0, 16);
            return;
        }

        answer.accepted = !cancel;
        switch ((way / 4) % 4) {
        case 0:
            QTest::mouseClick(cancel ? &cancelButton : &ok, Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(&field, cancel ? Qt::Key_Escape : Qt::Key_Return);
            break;
        case 2:
            if (cancel)
                dialog.close();
            else
                QTest::keyClick(&field, Qt::Key_Enter);
            break;
        default:
            QTest::keyClick(&field, Qt::Key_Tab); // onto OK
            if (cancel)
                QTest::keyClick(&ok, Qt::Key_Tab); // onto Cancel
            QTest::keyClick(QApplication::focusWidget(), cancel ? Qt::Key_Return : Qt::Key_Space);
            break;
        }
        answer.how += cancel ? QStringLiteral(", left without OK") : QStringLiteral(", confirmed");
    }, answer.problem);
}

// What the opening must have made of the answer: the coins, or nothing for a failed opening.
// Checks the failure boxes that came up on the way.
std::optional<std::int32_t> checkOpeningFrom(const Answer& answer, const FailureCatcher& failures, QString& problem)
{
    const QString stake = answer.accepted ? answer.entered : QStringLiteral("100");
    const auto value = integerIn(stake);
    if (value) {
        if (!failures.seen().isEmpty())
            problem = QStringLiteral("a failure box for a valid stake: %1").arg(failures.seen().front().text);
        return tolmi::coinsForStake(*value);
    }
    if (failures.seen().size() != 1) {
        problem = QStringLiteral("%1 failure boxes for an invalid stake").arg(failures.seen().size());
    } else {
        const FailureCatcher::Seen& box = failures.seen().front();
        if (box.text != failureFor(stake))
            problem = QStringLiteral("the failure box shows \"%1\", not \"%2\"")
                          .arg(shown(box.text), shown(failureFor(stake)));
        else if (box.format != Qt::PlainText || box.caption != QStringLiteral("tolmi") || !box.stopIcon)
            problem = QStringLiteral("the failure box is not a plain-text error box captioned tolmi");
        else if (!box.drawingProblem.isEmpty())
            problem = QStringLiteral("the failure box for \"%1\": %2").arg(shown(stake), box.drawingProblem);
    }
    return std::nullopt;
}

void report(const char* run, const Tally& tally)
{
    QStringList wins;
    for (auto win = tally.wins.begin(); win != tally.wins.end(); ++win)
        wins << QStringLiteral("%1 x%2").arg(win.key()).arg(win.value());
    qInfo("%s: %d events in %d games (%d closed by the player), %d throws, %d of them failed, %d games ran out of "
          "coins; wins: %s",
          run, tally.events, tally.games, tally.exits, tally.throws, tally.failedThrows, tally.gamesOutOfCoins,
          qPrintable(wins.join(QStringLiteral(", "))));
}

} // namespace

// Offscreen, every resize request of the fixed-size window warns that size hints are not
// passed on; thousands of them would bury the report.
QtMessageHandler testMessages = nullptr;

void withoutSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message != QStringLiteral("This plugin does not support propagateSizeHints()"))
        testMessages(type, context, message);
}

class AbuseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testMessages = qInstallMessageHandler(withoutSizeHintWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(testMessages); }
    void randomPlayerLosesNothing();
    void stakeCorpusThroughThePrompt();
};

void AbuseTest::randomPlayerLosesNothing()
{
    const std::uint32_t seed = playerSeed();
    RandomPlayer player(seed);
    // Games opened with coins, with none, with fewer than none, and failed openings.
    const QStringList stakes{QStringLiteral("100"), QStringLiteral("5"),   QStringLiteral("250"),
                             QStringLiteral("13"),  QStringLiteral("75"),  QStringLiteral("1000"),
                             QStringLiteral("2"),   QStringLiteral("-13"), QStringLiteral("$FFFFFFFF"),
                             QStringLiteral("abc")};
    Tally tally;
    while (tally.events < kEventsOfTheFirstRun && tally.problem.isEmpty()) {
        const QString stake = stakes[player.below(static_cast<std::uint32_t>(stakes.size()))];
        FailureCatcher failures;
        auto source = std::make_unique<CountingSource>(seed + static_cast<std::uint32_t>(tally.games));
        const CountingSource& counted = *source;
        GameWindow game(stake, std::move(source));
        ++tally.games;
        QVERIFY(game.active);

        const auto value = integerIn(stake);
        const std::optional<std::int32_t> coins = value ? std::optional(tolmi::coinsForStake(*value)) : std::nullopt;
        QCOMPARE(failures.seen().size(), coins ? 0 : 1);
        GameWatch watch(game.window(), coins, failures, counted);
        play(player, game.window(), watch, kEventsOfTheFirstRun, seed, tally);
    }
    report("random player", tally);
    QVERIFY2(tally.problem.isEmpty(), qPrintable(tally.problem));

    // The run reached what it is there to reach.
    QVERIFY(tally.throws > 300);
    QVERIFY(tally.gamesOutOfCoins >= 3);
    QVERIFY(tally.failedThrows >= 1);
    QVERIFY(tally.exits >= 10);
    // With its own seed the run pays by every row of the table at least once. Offscreen the run
    // is the same every time; on a real display the window manager's timing changes its course.
    if (seed == kSeed && QGuiApplication::platformName() == QLatin1String("offscreen"))
        QCOMPARE(tally.wins.size(), 8);
}

void AbuseTest::stakeCorpusThroughThePrompt()
{
    const std::uint32_t seed = playerSeed();
    RandomPlayer player(seed + 1);
    const QVector<StakeText> corpus = stakeCorpus(seed, kFuzzedStakes);
    Tally tally;
    int valid = 0, invalid = 0, cancelled = 0;
    QStringList problems;
    for (qsizetype row = 0; row < corpus.size() && tally.problem.isEmpty(); ++row) {
        const StakeText& stake = corpus[row];
        const bool cancel = row % 9 == 8;
        // Texts with characters that no key types (control characters, lone surrogates) are
        // pasted, so that they reach the field.
        const bool typable =
            std::all_of(stake.text.begin(), stake.text.end(), [](QChar c) { return c.isPrint() && !c.isSurrogate(); });
        const int way = typable ? static_cast<int>(row) : static_cast<int>(row / 2) * 4 + 1 + static_cast<int>(row % 2);
        Answer answer;
        FailureCatcher failures;
        answerWithText(answer, stake.text, way, cancel);
        auto source = std::make_unique<CountingSource>(seed + static_cast<std::uint32_t>(row));
        const CountingSource& counted = *source;
        GameWindow game(GameWindow::ThroughThePrompt{}, std::move(source));
        ++tally.games;

        QString problem = answer.problem;
        if (!game.active)
            problem = QStringLiteral("the window did not come up");
        const std::optional<std::int32_t> coins = checkOpeningFrom(answer, failures, problem);
        if (!problem.isEmpty()) {
            // Every row is tried; the report lists each one that broke a rule.
            problems << QStringLiteral("%1, \"%2\" %3: %4").arg(stake.name, shown(stake.text), answer.how, problem);
            continue;
        }
        (cancel ? cancelled : coins ? valid : invalid) += 1;
        if (cancel && coins != 20)
            problems << QStringLiteral("%1: leaving the prompt gave %2 coins").arg(stake.name).arg(coins.value_or(-1));

        GameWatch watch(game.window(), coins, failures, counted);
        play(player, game.window(), watch, tally.events + kEventsPerCorpusGame, seed, tally);
    }
    report("stake corpus", tally);
    qInfo("stake corpus: %lld texts, %d valid, %d invalid, %d prompts left without OK",
          static_cast<long long>(corpus.size()), valid, invalid, cancelled);
    for (const QString& problem : problems)
        qWarning("%s", qPrintable(problem));
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("%1 stake texts broke a rule; each is listed above").arg(problems.size())));
    QVERIFY2(tally.problem.isEmpty(), qPrintable(tally.problem));
    QVERIFY(valid >= 20 && invalid >= 40 && cancelled >= 5);
}

QTEST_MAIN(AbuseTest)
#include "tst_abuse.moc"
