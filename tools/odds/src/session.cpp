#include "session.h"

#include "band_grid.h"
#include "throw_outcomes.h"

#include "core/opening.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tolmi::odds {
namespace {

// Chances below this are dropped from the edges of a row (and counted as left out): they can
// add up to nothing that shows, and they would keep far corners of the grid alive.
constexpr double kNegligible = 1e-30;
constexpr double kLeftOutGoal = 1e-10;

struct StepTotals {
    double playing = 0;
    double won = 0;
    double spent = 0;
    double pastSpreadCap = 0; // chance that left the box over its Spread rows
    double pastCoinsCap = 0;  // over its Coins columns
};

// On x86-64 the loop below is built twice, for AVX2 and for the baseline, and the processor's
// own picks one at load time. Both do the same multiplications and additions in the same
// order (no fused multiply-add), so the figures are the same on every machine.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define TOLMI_ODDS_WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TOLMI_ODDS_WIDEST_VECTORS
#endif

// out[k] += chance * in[k]: the work of a throw, kept in a loop of its own over arrays that do
// not overlap, so that the compiler can do it on several cells at once.
TOLMI_ODDS_WIDEST_VECTORS void addScaled(double* __restrict out, const double* __restrict in, std::int64_t n,
                                         double chance)
{
    for (std::int64_t k = 0; k < n; ++k)
        out[k] += chance * in[k];
}

// The chance in each live row of `grid`, summed from its first column to its last, as a plain
// loop would. The sum is a chain of additions that each wait for the one before, so four rows
// are summed side by side to keep the processor busy; each row's own order stays the same.
void sumRows(const BandGrid& grid, std::vector<double>& sums)
{
    sums.assign(grid.liveEnd() - grid.liveBegin(), 0.0);
    std::vector<std::size_t> live;
    for (std::size_t r = grid.liveBegin(); r < grid.liveEnd(); ++r) {
        if (!grid.empty(r))
            live.push_back(r);
    }
    const auto width = [&](std::size_t r) { return grid.last(r) - grid.first(r) + 1; };
    constexpr std::size_t kSideBySide = 4;
    for (std::size_t i = 0; i < live.size(); i += kSideBySide) {
        const std::size_t count = std::min(kSideBySide, live.size() - i);
        std::array<const double*, kSideBySide> bands{};
        std::array<double, kSideBySide> sum{};
        std::int64_t common = width(live[i]);
        for (std::size_t j = 0; j < count; ++j) {
            bands[j] = grid.band(live[i + j]);
            common = std::min(common, width(live[i + j]));
        }
        if (count == kSideBySide) {
            for (std::int64_t k = 0; k < common; ++k) {
                for (std::size_t j = 0; j < kSideBySide; ++j)
                    sum[j] += bands[j][k];
            }
        } else {
            common = 0;
        }
        for (std::size_t j = 0; j < count; ++j) {
            for (std::int64_t k = common; k < width(live[i + j]); ++k)
                sum[j] += bands[j][k];
            sums[live[i + j] - grid.liveBegin()] = sum[j];
        }
    }
}

// The columns of `from` row r that an outcome moving Coins by `shift` columns keeps inside
// `to`: from first to last, or first > last when none.
struct Kept {
    std::int64_t first;
    std::int64_t last;
};
Kept keptColumns(const BandGrid& from, std::size_t r, std::int64_t shift, const BandGrid& to)
{
    return {std::max<std::int64_t>(from.first(r), -shift),
            std::min<std::int64_t>(from.last(r), static_cast<std::int64_t>(to.columns()) - 1 - shift)};
}

// One throw from every state of `from` into `to` (cleared first). The bands of `to` are laid
// out first, from where each row's outcomes land, then filled.
StepTotals throwAll(const BandGrid& from, BandGrid& to, const OutcomeTable& table)
{
    to.clear();
    const std::int64_t columnShift = std::int64_t{from.coinsLow()} - to.coinsLow();
    for (std::size_t r = from.liveBegin(); r < from.liveEnd(); ++r) {
        if (from.empty(r))
            continue;
        const std::int32_t spread = from.spreadLow() + static_cast<std::int32_t>(r);
        for (const ThrowOutcome& outcome : table.at(spread)) {
            const std::int64_t target = to.rowOf(outcome.spreadAfter);
            if (target < 0 || target >= static_cast<std::int64_t>(to.rows()))
                continue;
            const std::int64_t shift = outcome.coinsChange + columnShift;
            const Kept kept = keptColumns(from, r, shift, to);
            if (kept.first <= kept.last)
                to.reserve(static_cast<std::size_t>(target), kept.first + shift, kept.last + shift);
        }
    }
    to.layOut();

    std::vector<double> rowSums;
    sumRows(from, rowSums);
    StepTotals totals;
    for (std::size_t r = from.liveBegin(); r < from.liveEnd(); ++r) {
        if (from.empty(r))
            continue;
        const double* source = from.band(r);
        const std::int64_t width = from.last(r) - from.first(r) + 1;
        const double rowChance = rowSums[r - from.liveBegin()];
        totals.playing += rowChance;

        const std::int32_t spread = from.spreadLow() + static_cast<std::int32_t>(r);
        for (const ThrowOutcome& outcome : table.at(spread)) {
            const double chance = outcome.chance();
            totals.won += rowChance * chance * outcome.coinsWon;
            totals.spent += rowChance * chance * outcome.coinsSpent;
            const std::int64_t target = to.rowOf(outcome.spreadAfter);
            if (target < 0 || target >= static_cast<std::int64_t>(to.rows())) {
                totals.pastSpreadCap += rowChance * chance;
                continue;
            }
            const std::int64_t shift = outcome.coinsChange + columnShift;
            const Kept kept = keptColumns(from, r, shift, to);
            double inside = 0;
            if (kept.first <= kept.last) {
                const auto t = static_cast<std::size_t>(target);
                const double* in = source + (kept.first - from.first(r));
                double* out = to.band(t) + (kept.first + shift - to.first(t));
                const std::int64_t n = kept.last - kept.first + 1;
                addScaled(out, in, n, chance);
                // A whole row kept sums to rowChance in the same order, so only a clipped one
                // needs its own sum.
                if (n == width) {
                    inside = rowChance;
                } else {
                    for (std::int64_t k = 0; k < n; ++k)
                        inside += in[k];
                }
            }
            totals.pastCoinsCap += (rowChance - inside) * chance;
        }
    }
    return totals;
}

// Coins after a throw over every game: the grid's columns plus `ended` games at 0 coins.
void describeCoins(const BandGrid& grid, double ended, std::int32_t endedCoins, ThrowStep& step)
{
    std::vector<double> byCoins(grid.columns(), 0.0);
    for (std::size_t r = grid.liveBegin(); r < grid.liveEnd(); ++r) {
        if (!grid.empty(r))
            addScaled(byCoins.data() + grid.first(r), grid.band(r), grid.last(r) - grid.first(r) + 1, 1.0);
    }
    const std::int64_t endedColumn = grid.columnOf(endedCoins);
    if (ended > 0 && endedColumn >= 0 && endedColumn < static_cast<std::int64_t>(grid.columns()))
        byCoins[static_cast<std::size_t>(endedColumn)] += ended;
    double total = 0;
    double sum = 0;
    for (std::size_t c = 0; c < byCoins.size(); ++c) {
        total += byCoins[c];
        sum += byCoins[c] * (grid.coinsLow() + static_cast<double>(c));
    }
    step.meanCoins = sum / total;
    double running = 0;
    bool low = false, median = false, high = false;
    for (std::size_t c = 0; c < byCoins.size() && !high; ++c) {
        running += byCoins[c];
        const auto coins = grid.coinsLow() + static_cast<std::int32_t>(c);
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

    BandGrid now(session.spreadLow, session.spreadHigh, session.coinsLow, session.coinsHigh);
    BandGrid next = now;
    now.open(session.startSpread, start, 1.0);

    // Games not yet doubled, stopped at twice the start.
    session.doublingDefined = start > 0;
    const std::int32_t doubled = 2 * std::max(start, 0);
    BandGrid notDoubled(session.spreadLow, session.spreadHigh, 0, std::max(doubled, 1) + table.mostCoinsGained());
    BandGrid notDoubledNext = notDoubled;
    if (session.doublingDefined)
        notDoubled.open(session.startSpread, start, 1.0);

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
        if (zeroColumn >= 0 && zeroColumn < static_cast<std::int64_t>(now.columns()))
            step.endsHere = now.takeColumns(zeroColumn, zeroColumn);
        ended += step.endsHere;
        session.pastSpreadCap += totals.pastSpreadCap;
        session.pastCoinsCap += totals.pastCoinsCap;
        session.leftOut += totals.pastSpreadCap + totals.pastCoinsCap + now.trim(kNegligible);
        describeCoins(now, ended, 0, step);
        session.steps.push_back(step);

        if (session.doublingDefined && notDoubled.total() > limits.stopBelow * 1e-3) {
            const StepTotals more = throwAll(notDoubled, notDoubledNext, table);
            std::swap(notDoubled, notDoubledNext);
            session.doublingChance += notDoubled.takeColumns(doubled, static_cast<std::int64_t>(notDoubled.columns()));
            notDoubled.takeColumns(0, 0); // games that ended without doubling
            session.pastSpreadCap += more.pastSpreadCap;
            session.leftOut += more.pastSpreadCap + more.pastCoinsCap + notDoubled.trim(kNegligible);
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
