/*
 * Follows one game from outside and holds the window and the game state against rules of its own.
 * Construction takes a snapshot of the fields, the source's steps and the failure boxes, and
 * checks the opening. Each click on Button1 is then judged by the draws and boxes added since that
 * snapshot, checked as a completed or a failed throw, and followed by a new snapshot.
 * checkAfterEvent compares the present window with the latest snapshot, so a change made without a
 * throw shows up there. The first problem found is kept and is what gets reported.
 */
#include "game_watch.h"

#include "integer_in.h"

#include <QApplication>

namespace {

QString quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

const QString kNothingWon = QStringLiteral("Ты ничего не выйграл!");
const QString kNoCoins = QStringLiteral("У вас нет монет!");

// The watch's own pay table and opening tiers, written out from the rules and not taken from the
// game's code: a wrong row there is caught here, where a copy would agree with it.
struct WatchRow {
    std::int32_t triple;
    // Paid on top of the one coin that a throw costs, so a 111 leaves the coin count where it was.
    std::int32_t coinsWon;
    // Added after the throw has lowered the Spread by 1: a 111 raises it by 4 in all.
    std::int32_t spreadBonus;
    const char* message;
};

// clang-format off
constexpr WatchRow kWatchPayTable[] = {
    {111,  1,  5, "Ты выйграл 1 монету!"},
    {222,  2,  5, "Ты выйграл 2 монеты!"},
    {333,  5, 15, "Ты выйграл 5 монет!"},
    {444, 10, 20, "Ты выйграл 10 монет!"},
    {555, 15, 25, "Ты выйграл 15 монет!"},
    {666, 20, 30, "Ты выйграл 20 монет!"},
    {777, 30, 35, "Ты выйграл 30 монет!"},
    {888, 40, 40, "Ты выйграл 40 монет!"},
};
// clang-format on

const WatchRow* watchRowFor(std::int64_t roll)
{
    for (const WatchRow& row : kWatchPayTable) {
        if (row.triple == roll)
            return &row;
    }
    // Null means that the roll pays nothing, as with 474 or 999.
    return nullptr;
}

// The Spread an opening with `coins` coins starts from; 0 coins or fewer leave it at 0.
std::int32_t watchStartingSpread(std::int32_t coins)
{
    // Tested from the highest tier down, so the first match decides: 16 coins start from 25, while
    // 15 coins fall through to 15.
    return coins > 45 ? 50 : coins > 35 ? 40 : coins > 25 ? 30 : coins > 15 ? 25 : coins > 0 ? 15 : 0;
}

} // namespace

// An empty openedCoins stands for an opening that failed. The step and box counts start from their
// present values, so what happened before the watch began is not charged to the first throw.
// current() reads window_, which therefore has to be initialised before last_.
GameWatch::GameWatch(Tchis& window, std::optional<std::int32_t> openedCoins, const FailureCatcher& failures,
                     const CountingSource& source)
    : window_(window),
      openedCoins_(openedCoins),
      failures_(failures),
      source_(source),
      last_(current()),
      stepsSeen_(source.steps()),
      boxesSeen_(failures.seen().size())
{
    // The order must match the controls array in checkAfterEvent, which pairs the two by index.
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             window.Button1, window.Edit1, window.Edit2, window.Label1, window.Edit3, window.Label2, window.Memo2,
             window.Memo1, window.Panel1, window.Button2, window.Label3, window.Label4})
        placesAtStart_.push_back(control->geometry());
    // A problem found here does not stop construction; it waits in problem_ until checkAfterEvent
    // returns it.
    readPrintedPayTable();
    checkOpening();
    // Connected after the button's own handler, so this runs once the throw has ended.
    throwSeen_ = QObject::connect(window.Button1, &QPushButton::clicked, [this] { onThrow(); });
}

// The connection has no receiver object to end it, and its lambda holds this watch's pointer, so a
// click after destruction would call into a dead object.
GameWatch::~GameWatch() { QObject::disconnect(throwSeen_); }

void GameWatch::readPrintedPayTable()
{
    // What the player reads on the window before touching the memos: the table every throw of
    // this game must pay by, whatever is typed into the memos later.
    const QStringList triples = window_.Memo1->Lines();
    const QStringList coins = window_.Memo2->Lines();
    if (triples.size() != 8 || coins.size() != 8)
        return fail(QStringLiteral("the printed pay table has %1 and %2 lines").arg(triples.size()).arg(coins.size()));
    for (qsizetype row = 0; row < 8; ++row) {
        const auto triple = integerIn(triples[row]);
        // Skips the "x " in front of the number, so "x 15" is read as 15; the prefix itself is
        // checked on the next line.
        const auto won = integerIn(coins[row].mid(2));
        if (!coins[row].startsWith(QStringLiteral("x ")) || !triple || !won)
            return fail(QStringLiteral("unreadable pay table row %1 / %2").arg(triples[row], coins[row]));
        printedPay_.insert(triple.value(), won.value());
        // Rows are compared by position, so the right pairs printed in another order fail as well.
        const WatchRow& expected = kWatchPayTable[row];
        if (triple.value() != expected.triple || won.value() != expected.coinsWon)
            return fail(
                QStringLiteral("the printed pay table's row %1 reads %2 / %3").arg(row).arg(triples[row], coins[row]));
    }
}

void GameWatch::checkOpening()
{
    const tolmi::GameState& game = Game();
    if (window_.Edit1->Text() != QStringLiteral("777") || window_.Edit2->Text() != QStringLiteral("0"))
        return fail(
            QStringLiteral("the opening left Edit1 %1 and Edit2 %2").arg(window_.Edit1->Text(), window_.Edit2->Text()));
    // After a failed opening Edit3 must still hold its own name as text.
    const QString coinField = openedCoins_ ? QString::number(*openedCoins_) : QStringLiteral("Edit3");
    if (window_.Edit3->Text() != coinField)
        return fail(QStringLiteral("the opening left Edit3 %1, not %2").arg(window_.Edit3->Text(), coinField));
    const std::int32_t coins = openedCoins_.value_or(0);
    if (game.Coins != coins || game.NetLoss != 0 || game.Spread != watchStartingSpread(coins))
        return fail(QStringLiteral("the opening left Coins %1, NetLoss %2, Spread %3")
                        .arg(game.Coins)
                        .arg(game.NetLoss)
                        .arg(game.Spread));
    if (!window_.Button1->isEnabled())
        return fail(QStringLiteral("the opening disabled Button1"));
}

GameWatch::Texts GameWatch::current() const
{
    return {window_.Edit1->Text(), window_.Edit2->Text(), window_.Edit3->Text(), window_.Label1->Caption(),
            Game().Spread};
}

void GameWatch::fail(const QString& what)
{
    // Later problems are dropped, so the report names the one that came first.
    if (problem_.isEmpty())
        problem_ = what;
}

void GameWatch::onThrow()
{
    // The throw has already changed the window by now, so the last snapshot is the only record of
    // what it started from.
    const Texts before = last_;
    const qsizetype boxesBefore = boxesSeen_;
    const std::uint64_t draws = source_.steps() - stepsSeen_;
    ++throws_;
    // A completed throw takes two draws, one for the triple and one for the offset, and shows no
    // box. No draws means that reading a field failed first. Any other mix, such as two draws with
    // a box, is a problem in itself.
    if (draws == 2 && failures_.seen().size() == boxesBefore) {
        if (!openedCoins_)
            fail(QStringLiteral("a throw completed after a failed opening"));
        checkCompletedThrow(before);
    } else if (draws == 0) {
        ++failedThrows_;
        if (openedCoins_)
            fail(QStringLiteral("a throw failed after a successful opening, from Edit2 %1 and Edit3 %2")
                     .arg(before.edit2, before.edit3));
        checkFailedThrow(before, boxesBefore);
    } else {
        fail(QStringLiteral("a throw made %1 draws and showed %2 boxes")
                 .arg(draws)
                 .arg(failures_.seen().size() - boxesBefore));
    }
    // Renewed whatever the outcome; otherwise checkAfterEvent would take the throw's own changes
    // for changes made without one.
    last_ = current();
    stepsSeen_ = source_.steps();
    boxesSeen_ = failures_.seen().size();
}

void GameWatch::checkCompletedThrow(const Texts& before)
{
    const tolmi::GameState& game = Game();
    const auto coinsBefore = integerIn(before.edit3);
    const auto netLossBefore = integerIn(before.edit2);
    const auto roll = integerIn(window_.Edit1->Text());
    if (!coinsBefore || !netLossBefore)
        return fail(QStringLiteral("a throw completed from Edit2 %1 and Edit3 %2").arg(before.edit2, before.edit3));
    if (!roll || *roll != game.Roll)
        return fail(QStringLiteral("Edit1 shows %1 for the Roll %2").arg(window_.Edit1->Text()).arg(game.Roll));

    // The triple from the draw of nine, and the offset within the width that the throw drew over
    // (a negative width, in a game opened without coins, draws from the width up to -1).
    const std::int32_t tripleForDigit = game.Digit == 8 ? 222 : (game.Digit + 1) * 111;
    // Digits 0 to 7 give 111 to 888, and 8 gives 222 a second time instead of 999.
    if (game.Digit < 0 || game.Digit > 8 || game.Triple != tripleForDigit)
        return fail(QStringLiteral("Digit %1 gave the Triple %2").arg(game.Digit).arg(game.Triple));
    // The throw lowers the Spread before it draws the offset: a Spread of 15 gives a width of 14
    // and offsets 0 to 13, while a Spread of 0 gives a width of -1 and the single offset -1.
    const std::int64_t width = std::int64_t{before.spread} - 1;
    const std::int64_t offset = std::int64_t{*roll} - game.Triple;
    const bool offsetFits = width > 0    ? (offset >= 0 && offset < width)
                            : width == 0 ? offset == 0
                                         : (offset >= width && offset < 0);
    if (!offsetFits)
        return fail(QStringLiteral("the offset %1 lies outside the width %2").arg(offset).arg(width));

    // Pays by the table printed at the start, not by whatever the memos hold now.
    const std::int64_t won = printedPay_.value(*roll, 0);
    // The two counters move against each other: 10 coins and a roll of 555 give 10 - 1 + 15 = 24,
    // and a net loss of 0 becomes -14.
    const std::int64_t coins = std::int64_t{*coinsBefore} - 1 + won;
    const std::int64_t netLoss = std::int64_t{*netLossBefore} + 1 - won;
    if (window_.Edit3->Text() != QString::number(coins) || game.Coins != coins)
        return fail(QStringLiteral("the roll %1 from %2 coins left Edit3 %3 and Coins %4, not %5")
                        .arg(*roll)
                        .arg(*coinsBefore)
                        .arg(window_.Edit3->Text())
                        .arg(game.Coins)
                        .arg(coins));
    if (window_.Edit2->Text() != QString::number(netLoss) || game.NetLoss != netLoss)
        return fail(QStringLiteral("the roll %1 from net loss %2 left Edit2 %3, not %4")
                        .arg(*roll)
                        .arg(*netLossBefore)
                        .arg(window_.Edit2->Text())
                        .arg(netLoss));
    const WatchRow* row = watchRowFor(*roll);
    std::int64_t spread = width + (row ? row->spreadBonus : 0);
    // Only a negative width can meet its bonus at 0, as -5 and the 5 of a 111 would; a width of 0
    // always rolls its triple and so gains a bonus.
    if (spread == 0)
        spread = 1;
    if (game.Spread != spread)
        return fail(QStringLiteral("the roll %1 left Spread %2, not %3").arg(*roll).arg(game.Spread).arg(spread));

    // Running out of coins outranks a win: -1 coin and a roll of 222 make -1 - 1 + 2 = 0, and the
    // message is the one for no coins.
    const QString message = coins == 0 ? kNoCoins : row ? QString::fromUtf8(row->message) : kNothingWon;
    if (window_.Label1->Caption() != message)
        return fail(QStringLiteral("the roll %1 left the message %2").arg(*roll).arg(window_.Label1->Caption()));
    // Exactly 0 coins disables the button; a negative count leaves it enabled.
    if (window_.Button1->isEnabled() != (coins != 0))
        return fail(QStringLiteral("Button1 is %1 with %2 coins")
                        .arg(window_.Button1->isEnabled() ? "enabled" : "disabled")
                        .arg(coins));
    // Kept for checkAfterEvent. An earlier return leaves the old value here, but problem_ is then
    // set and checkAfterEvent stops before using it.
    outOfCoins_ = coins == 0;
    if (won != 0)
        ++wins_[*roll];

    // A Spread of 2 leaves a width of 1, whose only offset is 0, so that throw wins and raises the
    // Spread again. A game opened with coins therefore stays at 2 or more.
    if (openedCoins_.value_or(0) >= 1 && (coins < 0 || game.Spread < 2))
        return fail(QStringLiteral("a game opened with coins has %1 coins and Spread %2").arg(coins).arg(game.Spread));
}

void GameWatch::checkFailedThrow(const Texts& before, qsizetype boxesBefore)
{
    if (failures_.seen().size() != boxesBefore + 1)
        return fail(QStringLiteral("a failed throw showed %1 boxes").arg(failures_.seen().size() - boxesBefore));
    // Edit2 is read before Edit3, so when neither holds an integer the box must quote Edit2.
    const QString unreadable = integerIn(before.edit2) ? before.edit3 : before.edit2;
    const QString expected = quoted(unreadable) + QStringLiteral(" is not a valid integer value.");
    if (failures_.seen().back().text != expected)
        return fail(QStringLiteral("a failed throw showed %1, not %2").arg(failures_.seen().back().text, expected));
    if (!failures_.seen().back().drawingProblem.isEmpty())
        return fail(QStringLiteral("a failed throw's box: %1").arg(failures_.seen().back().drawingProblem));
    const Texts after = current();
    // The game's NetLoss is not compared, because a throw that fails on the coins has by then
    // already stored the net loss it read, raised by 1.
    if (after.edit1 != before.edit1 || after.edit2 != before.edit2 || after.edit3 != before.edit3 ||
        after.label1 != before.label1 || after.spread != before.spread || !window_.Button1->isEnabled())
        return fail(QStringLiteral("a failed throw changed the window"));
}

QString GameWatch::checkAfterEvent()
{
    // A problem from the opening or a throw is returned as it is, without looking at the window
    // again.
    if (!problem_.isEmpty())
        return problem_;
    const Texts now = current();
    if (now.edit1 != last_.edit1 || now.edit2 != last_.edit2 || now.edit3 != last_.edit3 || now.label1 != last_.label1)
        fail(
            QStringLiteral("without a throw Edit1/Edit2/Edit3/Label1 went from %1/%2/%3/%4 to %5/%6/%7/%8")
                .arg(last_.edit1, last_.edit2, last_.edit3, last_.label1, now.edit1, now.edit2, now.edit3, now.label1));
    if (now.spread != last_.spread)
        fail(QStringLiteral("without a throw Spread went from %1 to %2").arg(last_.spread).arg(now.spread));
    if (source_.steps() != stepsSeen_)
        fail(QStringLiteral("%1 draws were made outside a throw").arg(source_.steps() - stepsSeen_));
    if (failures_.seen().size() != boxesSeen_)
        fail(QStringLiteral("a failure box came up outside a throw: %1").arg(failures_.seen().back().text));

    if (openedCoins_) {
        const auto coins = integerIn(now.edit3);
        // Edit2 only has to read as an integer here; its value is checked against NetLoss at each
        // completed throw.
        if (!integerIn(now.edit2) || !coins || *coins != Game().Coins)
            fail(QStringLiteral("Edit2 %1 and Edit3 %2 do not read back as the game's integers")
                     .arg(now.edit2, now.edit3));
        else if (*openedCoins_ >= 1 && *coins < 0)
            fail(QStringLiteral("a game opened with coins went down to %1").arg(*coins));
    }
    // The two must be opposites, so equal values mean a button enabled with no coins left or
    // disabled while throws are still allowed.
    if (window_.Button1->isEnabled() == outOfCoins_)
        fail(QStringLiteral("Button1 is %1 after %2 throws, the last leaving %3 coins")
                 .arg(window_.Button1->isEnabled() ? "enabled" : "disabled")
                 .arg(throws_)
                 .arg(now.edit3));

    if (window_.size() != QSize(305, 345))
        fail(QStringLiteral("the client area is %1 x %2").arg(window_.size().width()).arg(window_.size().height()));
    const QWidget* controls[] = {window_.Button1, window_.Edit1,   window_.Edit2,  window_.Label1,
                                 window_.Edit3,   window_.Label2,  window_.Memo2,  window_.Memo1,
                                 window_.Panel1,  window_.Button2, window_.Label3, window_.Label4};
    for (qsizetype i = 0; i < placesAtStart_.size(); ++i) {
        // The message line fits its caption: only its place is fixed.
        const QRect place = controls[i]->geometry();
        const bool moved =
            controls[i] == window_.Label1 ? place.topLeft() != placesAtStart_[i].topLeft() : place != placesAtStart_[i];
        if (moved)
            fail(QStringLiteral("%1 moved to %2,%3 %4 x %5")
                     .arg(controls[i]->objectName())
                     .arg(place.x())
                     .arg(place.y())
                     .arg(place.width())
                     .arg(place.height()));
    }

    const QWidget* focus = QApplication::focusWidget();
    // Edit2 and Panel1 may not hold the focus, and Button1 has to give it up once disabled. With
    // no focused widget the pointer is null and matches none of them.
    if (focus == window_.Edit2 || focus == window_.Panel1 ||
        (focus == window_.Button1 && !window_.Button1->isEnabled()))
        fail(QStringLiteral("the focus is on %1").arg(focus->objectName()));
    return problem_;
}
