#include "session.h"

#include "throw_outcomes.h"

#include "core/opening.h"

#include <algorithm>
#include <stdexcept>

namespace tolmi::odds {
namespace {

// Chances below this are dropped from the edges of a row (and counted as left out): they can
// add up to nothing that shows, and they would keep far corners of the grid alive.
constexpr double kNegligible = 1e-30;
constexpr double kLeftOutGoal = 1e-10;

// The chance of every (Spread, Coins) in a box; each row (one Spread) keeps the span of
// columns that holds any chance, so a throw only visits the live part.
struct Grid {
    std::int32_t spreadLow = 0;
    std::int32_t coinsLow = 0;
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::vector<double> cells;
    std::vector<std::int64_t> first; // per row; first > last marks an empty row
    std::vector<std::int64_t> last;

    Grid(std::int32_t spreadLowest, std::int32_t spreadHighest, std::int32_t coinsLowest, std::int32_t coinsHighest) :
        spreadLow(spreadLowest), coinsLow(coinsLowest),
        rows(static_cast<std::size_t>(std::int64_t {spreadHighest} - spreadLowest + 1)),
        columns(static_cast<std::size_t>(std::int64_t {coinsHighest} - coinsLowest + 1)), cells(rows * columns, 0.0),
        first(rows, 0), last(rows, -1)
    {
    }

    double* row(std::size_t r) { return cells.data() + r * columns; }
    const double* row(std::size_t r) const { return cells.data() + r * columns; }
    std::int64_t rowOf(std::int32_t spread) const { return std::int64_t {spread} - spreadLow; }
    std::int64_t columnOf(std::int32_t coins) const { return std::int64_t {coins} - coinsLow; }
    bool empty(std::size_t r) const { return first[r] > last[r]; }

    void widen(std::size_t r, std::int64_t from, std::int64_t to)
    {
        if (empty(r)) {
            first[r] = from;
            last[r] = to;
        } else {
            first[r] = std::min(first[r], from);
            last[r] = std::max(last[r], to);
        }
    }

    void clear()
    {
        for (std::size_t r = 0; r < rows; ++r) {
            if (!empty(r))
                std::fill(row(r) + first[r], row(r) + last[r] + 1, 0.0);
            first[r] = 0;
            last[r] = -1;
        }
    }

    void put(std::int32_t spread, std::int32_t coins, double chance)
    {
        const std::int64_t r = rowOf(spread);
        const std::int64_t c = columnOf(coins);
        if (r < 0 || r >= static_cast<std::int64_t>(rows) || c < 0 || c >= static_cast<std::int64_t>(columns))
            throw std::invalid_argument("the opening lies outside the worked-out box");
        row(static_cast<std::size_t>(r))[c] += chance;
        widen(static_cast<std::size_t>(r), c, c);
    }

    // Takes the chance out of every column from `from` to `to` and returns it.
    double takeColumns(std::int64_t from, std::int64_t to)
    {
        double taken = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            if (empty(r))
                continue;
            const std::int64_t a = std::max(from, first[r]);
            const std::int64_t b = std::min(to, last[r]);
            for (std::int64_t c = a; c <= b; ++c) {
                taken += row(r)[c];
                row(r)[c] = 0;
            }
        }
        return taken;
    }

    // Drops negligible chance from the ends of each row's span and returns how much.
    double trim()
    {
        double dropped = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            double* cells_ = row(r);
            while (!empty(r) && cells_[first[r]] < kNegligible) {
                dropped += cells_[first[r]];
                cells_[first[r]++] = 0;
            }
            while (!empty(r) && cells_[last[r]] < kNegligible) {
                dropped += cells_[last[r]];
                cells_[last[r]--] = 0;
            }
        }
        return dropped;
    }

    double total() const
    {
        double sum = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::int64_t c = first[r]; c <= last[r]; ++c)
                sum += row(r)[c];
        }
        return sum;
    }
};

struct StepTotals {
    double playing = 0;
    double won = 0;
    double spent = 0;
    double pastSpreadCap = 0; // chance that left the box over its Spread rows
    double pastCoinsCap = 0;  // over its Coins columns
};

// One throw from every state of `from` into `to` (cleared first).
StepTotals throwAll(const Grid& from, Grid& to, const OutcomeTable& table)
{
    to.clear();
    StepTotals totals;
    for (std::size_t r = 0; r < from.rows; ++r) {
        if (from.empty(r))
            continue;
        const double* source = from.row(r);
        const std::int64_t first = from.first[r];
        const std::int64_t last = from.last[r];
        double rowChance = 0;
        for (std::int64_t c = first; c <= last; ++c)
            rowChance += source[c];
        totals.playing += rowChance;

        const std::int32_t spread = from.spreadLow + static_cast<std::int32_t>(r);
        for (const ThrowOutcome& outcome : table.at(spread)) {
            const double chance = outcome.chance();
            totals.won += rowChance * chance * outcome.coinsWon;
            totals.spent += rowChance * chance * outcome.coinsSpent;
            const std::int64_t target = to.rowOf(outcome.spreadAfter);
            if (target < 0 || target >= static_cast<std::int64_t>(to.rows)) {
                totals.pastSpreadCap += rowChance * chance;
                continue;
            }
            const std::int64_t shift = std::int64_t {outcome.coinsChange} + from.coinsLow - to.coinsLow;
            const std::int64_t a = std::max<std::int64_t>(first, -shift);
            const std::int64_t b = std::min<std::int64_t>(last, static_cast<std::int64_t>(to.columns) - 1 - shift);
            double inside = 0;
            if (a <= b) {
                double* destination = to.row(static_cast<std::size_t>(target)) + shift;
                for (std::int64_t c = a; c <= b; ++c) {
                    destination[c] += chance * source[c];
                    inside += source[c];
                }
                to.widen(static_cast<std::size_t>(target), a + shift, b + shift);
            }
            totals.pastCoinsCap += (rowChance - inside) * chance;
        }
    }
    return totals;
}

// Coins after a throw over every game: the grid's columns plus `ended` games at 0 coins.
void describeCoins(const Grid& grid, double ended, std::int32_t endedCoins, ThrowStep& step)
{
    std::vector<double> byCoins(grid.columns, 0.0);
    for (std::size_t r = 0; r < grid.rows; ++r) {
        for (std::int64_t c = grid.first[r]; c <= grid.last[r]; ++c)
            byCoins[static_cast<std::size_t>(c)] += grid.row(r)[c];
    }
    const std::int64_t endedColumn = grid.columnOf(endedCoins);
    if (ended > 0 && endedColumn >= 0 && endedColumn < static_cast<std::int64_t>(grid.columns))
        byCoins[static_cast<std::size_t>(endedColumn)] += ended;
    double total = 0;
    double sum = 0;
    for (std::size_t c = 0; c < byCoins.size(); ++c) {
        total += byCoins[c];
        sum += byCoins[c] * (grid.coinsLow + static_cast<double>(c));
    }
    step.meanCoins = sum / total;
    double running = 0;
    bool low = false, median = false, high = false;
    for (std::size_t c = 0; c < byCoins.size() && !high; ++c) {
        running += byCoins[c];
        const auto coins = grid.coinsLow + static_cast<std::int32_t>(c);
        if (!low && running >= 0.1 * total) {
            step.coinsLow = coins;
            low = true;
        }
        if (!median && running >= 0.5 * total) {
            step.coinsMedian = coins;
            median = true;
        }
        if (!high && running >= 0.9 * total) {
            step.coinsHigh = coins;
            high = true;
        }
    }
}

std::size_t throwsFor(const std::vector<ThrowStep>& steps, double share)
{
    double ended = 0;
    for (std::size_t n = 0; n < steps.size(); ++n) {
        ended += steps[n].endsHere;
        if (ended >= share)
            return n + 1;
    }
    return 0;
}

Session carry(std::int32_t stake, const SessionLimits& limits)
{
    Session session;
    session.stake = stake;
    session.startCoins = coinsForStake(stake);
    session.startSpread = startingSpread(session.startCoins, 0);
    session.canEnd = session.startCoins > 0;
    const std::int32_t start = session.startCoins;

    // The box: Spread and Coins a game of this kind can reach over the throws carried.
    const auto endless = static_cast<std::int32_t>(std::min<std::size_t>(limits.endlessThrows, 1'000'000));
    if (session.canEnd) {
        session.spreadLow = 1;
        session.spreadHigh = std::max(limits.spreadCap, session.startSpread);
    } else {
        session.spreadLow = session.startSpread - endless - 1;
        session.spreadHigh = session.startSpread + 64;
    }
    const OutcomeTable table(session.spreadLow, session.spreadHigh);
    if (session.canEnd) {
        session.coinsLow = 0;
        session.coinsHigh = limits.coinsCap > 0 ? limits.coinsCap : std::max(400, 8 * start);
    } else {
        session.coinsLow = start - endless - 1;
        session.coinsHigh = start + table.mostCoinsGained() + 1;
    }

    Grid now(session.spreadLow, session.spreadHigh, session.coinsLow, session.coinsHigh);
    Grid next = now;
    now.put(session.startSpread, start, 1.0);

    // Games not yet doubled, stopped at twice the start.
    session.doublingDefined = start > 0;
    const std::int32_t doubled = 2 * std::max(start, 0);
    Grid notDoubled(session.spreadLow, session.spreadHigh, 0, std::max(doubled, 1) + table.mostCoinsGained());
    Grid notDoubledNext = notDoubled;
    if (session.doublingDefined)
        notDoubled.put(session.startSpread, start, 1.0);

    const std::int64_t zeroColumn = now.columnOf(0);
    double ended = 0;
    const std::size_t throwLimit = session.canEnd ? limits.throwLimit : static_cast<std::size_t>(endless);
    while (session.steps.size() < throwLimit) {
        const StepTotals totals = throwAll(now, next, table);
        if (session.canEnd && totals.playing < limits.stopBelow) {
            session.stillPlaying = totals.playing;
            break;
        }
        std::swap(now, next);
        ThrowStep step;
        step.playing = totals.playing;
        step.coinsWon = totals.won;
        step.coinsSpent = totals.spent;
        if (zeroColumn >= 0 && zeroColumn < static_cast<std::int64_t>(now.columns))
            step.endsHere = now.takeColumns(zeroColumn, zeroColumn);
        ended += step.endsHere;
        session.pastSpreadCap += totals.pastSpreadCap;
        session.pastCoinsCap += totals.pastCoinsCap;
        session.leftOut += totals.pastSpreadCap + totals.pastCoinsCap + now.trim();
        describeCoins(now, ended, 0, step);
        session.steps.push_back(step);

        if (session.doublingDefined && notDoubled.total() > limits.stopBelow * 1e-3) {
            const StepTotals more = throwAll(notDoubled, notDoubledNext, table);
            std::swap(notDoubled, notDoubledNext);
            session.doublingChance += notDoubled.takeColumns(doubled, static_cast<std::int64_t>(notDoubled.columns));
            notDoubled.takeColumns(0, 0); // games that ended without doubling
            session.pastSpreadCap += more.pastSpreadCap;
            session.leftOut += more.pastSpreadCap + more.pastCoinsCap + notDoubled.trim();
        }
    }
    if (!session.canEnd || session.steps.size() >= throwLimit)
        session.stillPlaying = now.total();
    session.endedWithin = ended;
    if (session.canEnd) {
        for (std::size_t n = 0; n < session.steps.size(); ++n)
            session.expectedThrows += static_cast<double>(n + 1) * session.steps[n].endsHere;
        session.medianThrows = throwsFor(session.steps, 0.5);
        session.throws90 = throwsFor(session.steps, 0.9);
    }
    return session;
}

} // namespace

double Session::returnOverFirst(std::size_t throws) const
{
    double won = 0;
    double spent = 0;
    for (std::size_t n = 0; n < throws && n < steps.size(); ++n) {
        won += steps[n].coinsWon;
        spent += steps[n].coinsSpent;
    }
    return spent > 0 ? won / spent : 0.0;
}

Session analyseSession(std::int32_t stake, const SessionLimits& limits)
{
    SessionLimits tried = limits;
    Session session = carry(stake, tried);
    for (int widening = 0; widening < 6 && session.leftOut > kLeftOutGoal; ++widening) {
        if (session.pastSpreadCap > kLeftOutGoal / 2)
            tried.spreadCap *= 2;
        if (session.pastCoinsCap > kLeftOutGoal / 2 || session.pastSpreadCap <= kLeftOutGoal / 2)
            tried.coinsCap = 2 * session.coinsHigh;
        session = carry(stake, tried);
    }
    return session;
}

} // namespace tolmi::odds
