#include "session.h"

#include "band_grid.h"
#include "throw_outcomes.h"

#include "core/opening.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>

namespace tolmi::odds {
namespace {

constexpr double kLeftOutGoal = 1e-10;

struct StepTotals {
    double playing = 0;
    double won = 0;
    double spent = 0;
    double pastSpreadCap = 0; // chance that left the box over its Spread rows
    double pastCoinsCap = 0;  // over its Coins columns
    std::array<double, kPayTable.size()> rowWins{};
};

// On x86-64 the loops below are built twice, for AVX2 and for the baseline, and the processor's
// own picks one at load time. Both do the same multiplications and additions in the same
// order (no fused multiply-add), so the figures are the same on every machine.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define TOLMI_ODDS_WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TOLMI_ODDS_WIDEST_VECTORS
#endif

// One outcome of one source row, kept inside the box: column at + k of the target row's band
// gets chance * in[k], for k below n.
struct Move {
    const double* in;
    std::int64_t at;
    std::int64_t n;
    double chance;
};

// Four cells side by side; the compiler splits them into pairs where the processor has no
// wider registers. A tile is eight of them, 32 cells.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
constexpr std::int64_t kLanes = 4;
constexpr std::int64_t kGroups = 8;
constexpr std::int64_t kTile = kGroups * kLanes;
static_assert(kTile <= BandGrid::kMargin, "a tile that meets a band runs past its ends into the margins only");

// A tile's worth of +0, read in place of a band that a tile does not meet.
constexpr double kNothing[kTile] = {};

// Four cells anywhere in memory, read and written as Lanes (as the processor's own unaligned
// loads are declared).
using UnalignedLanes = double __attribute__((vector_size(4 * sizeof(double)), aligned(alignof(double)), may_alias));

// A tile's sums, held in registers: eight chains of additions side by side, enough to keep
// the processor's adders busy while each addition waits for the one before it.
struct Tile {
    Lanes sum[kGroups] = {};

    void add(const double* in, double chance)
    {
        const auto* cells = reinterpret_cast<const UnalignedLanes*>(in);
        for (std::int64_t v = 0; v < kGroups; ++v)
            sum[v] += chance * cells[v];
    }
    // The first `count` cells (all kTile when count is more) to `out`.
    void store(double* out, std::int64_t count) const
    {
        if (count >= kTile) {
            auto* cells = reinterpret_cast<UnalignedLanes*>(out);
            for (std::int64_t v = 0; v < kGroups; ++v)
                cells[v] = sum[v];
            return;
        }
        double cells[kTile];
        auto* lanes = reinterpret_cast<UnalignedLanes*>(cells);
        for (std::int64_t v = 0; v < kGroups; ++v)
            lanes[v] = sum[v];
        for (std::int64_t k = 0; k < count; ++k)
            out[k] = cells[k];
    }
};

// Writes the `width` cells of a target row from its moves, taken in their order: the work of a
// throw. A tile of cells is summed in registers over all the moves and stored once, so that a
// cell costs one load a move and one store. A move that covers only part of a tile is read
// whole: the cells past its ends are the margins of its band, +0, and a move that misses the
// tile reads +0 as well. The chances are never negative, so adding +0 leaves a sum as it was:
// each cell gets its additions in the order of the moves, from +0, as adding every move into
// the row in turn would give it.
TOLMI_ODDS_WIDEST_VECTORS void fillRow(double* out, std::int64_t width, const Move* moves, std::size_t count)
{
    for (std::int64_t tile = 0; tile < width; tile += kTile) {
        Tile sum;
        for (std::size_t j = 0; j < count; ++j) {
            // Where the move's cells for this tile start, or the tile of +0 when it misses the
            // tile: picked by a mask rather than a branch, which would be mispredicted at the
            // ends of every band.
            const Move& move = moves[j];
            const bool meets = move.at < tile + kTile && move.at + move.n > tile;
            const auto mask = std::uintptr_t{0} - static_cast<std::uintptr_t>(meets);
            const auto cells = reinterpret_cast<std::uintptr_t>(move.in) +
                               static_cast<std::uintptr_t>(tile - move.at) * sizeof(double);
            const auto nothing = reinterpret_cast<std::uintptr_t>(kNothing);
            sum.add(reinterpret_cast<const double*>((cells & mask) | (nothing & ~mask)), move.chance);
        }
        sum.store(out + tile, width - tile);
    }
}

// Adds a band, from column `first` to `last`, into the tiles of `byCoins` that it meets (whole
// tiles: the cells past the band's ends are its margins, +0).
TOLMI_ODDS_WIDEST_VECTORS void addToTiles(double* byCoins, const double* band, std::int64_t first, std::int64_t last)
{
    for (std::int64_t column = first / kTile * kTile; column <= last; column += kTile) {
        auto* out = reinterpret_cast<UnalignedLanes*>(byCoins + column);
        const auto* in = reinterpret_cast<const UnalignedLanes*>(band + (column - first));
        for (std::int64_t v = 0; v < kGroups; ++v)
            out[v] += in[v];
    }
}

// The chance in each live row of `grid`, summed from its first column to its last, as a plain
// loop would. The sum is a chain of additions that each wait for the one before, so eight rows
// are summed side by side to keep the processor busy; each row's own order stays the same.
void sumRows(const BandGrid& grid, std::vector<double>& sums, std::vector<std::size_t>& live)
{
    sums.assign(grid.liveEnd() - grid.liveBegin(), 0.0);
    live.clear();
    for (const std::size_t r : grid.liveRows()) {
        if (!grid.empty(r))
            live.push_back(r);
    }
    const auto width = [&](std::size_t r) { return grid.last(r) - grid.first(r) + 1; };
    constexpr std::size_t kSideBySide = 8;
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

// The outcomes of every Spread of a table as a throw reads them: the chance worked out once,
// and the counts as doubles. Each outcome is listed twice: under the Spread it starts from, and
// under the Spread it leads to, where the outcomes are in the order of the Spreads they start
// from and, for one Spread, in the order of its own list.
struct PlannedOutcome {
    double chance;
    double coinsWon;
    double coinsSpent;
    std::int32_t spreadAfter;
    std::int32_t coinsChange;
    std::int32_t payRow;
};
struct IncomingOutcome {
    double chance;
    std::int32_t spreadBefore;
    std::int32_t coinsChange;
};

class ThrowPlan {
public:
    explicit ThrowPlan(const OutcomeTable& table) : lowest_(table.lowest())
    {
        const auto spreads = static_cast<std::size_t>(std::int64_t{table.highest()} - table.lowest() + 1);
        std::vector<std::vector<IncomingOutcome>> into(spreads);
        for (std::int32_t spread = table.lowest(); spread <= table.highest(); ++spread) {
            starts_.push_back(outcomes_.size());
            for (const ThrowOutcome& outcome : table.at(spread)) {
                outcomes_.push_back({outcome.chance(), static_cast<double>(outcome.coinsWon),
                                     static_cast<double>(outcome.coinsSpent), outcome.spreadAfter, outcome.coinsChange,
                                     outcome.payRow});
                const std::int64_t after = std::int64_t{outcome.spreadAfter} - lowest_;
                if (after >= 0 && after < static_cast<std::int64_t>(spreads))
                    into[static_cast<std::size_t>(after)].push_back({outcome.chance(), spread, outcome.coinsChange});
            }
        }
        starts_.push_back(outcomes_.size());
        for (const auto& list : into) {
            incomingStarts_.push_back(incoming_.size());
            incoming_.insert(incoming_.end(), list.begin(), list.end());
        }
        incomingStarts_.push_back(incoming_.size());
    }
    // The outcomes of a throw from `spread`, and the outcomes of throws that lead to it.
    std::span<const PlannedOutcome> from(std::int32_t spread) const
    {
        const auto i = index(spread);
        return {outcomes_.data() + starts_[i], outcomes_.data() + starts_[i + 1]};
    }
    std::span<const IncomingOutcome> into(std::int32_t spread) const
    {
        const auto i = index(spread);
        return {incoming_.data() + incomingStarts_[i], incoming_.data() + incomingStarts_[i + 1]};
    }

private:
    std::size_t index(std::int32_t spread) const
    {
        const std::int64_t i = std::int64_t{spread} - lowest_;
        if (i < 0 || i + 1 >= static_cast<std::int64_t>(starts_.size()))
            throw std::out_of_range("Spread outside the throw plan");
        return static_cast<std::size_t>(i);
    }

    std::int32_t lowest_;
    std::vector<std::size_t> starts_;
    std::vector<PlannedOutcome> outcomes_;
    std::vector<std::size_t> incomingStarts_;
    std::vector<IncomingOutcome> incoming_;
};

// What throwAll keeps from one throw to the next, so that a step allocates nothing.
struct ThrowScratch {
    std::vector<double> rowSums;
    std::vector<std::size_t> rowsSummed;
    std::vector<Move> moves; // into one target row
};

// One throw from every state of `from` into `to` (cleared first). A pass over the source rows
// and their outcomes sums the step's totals and marks where each outcome lands in `to`; then
// the bands of `to` are laid out and filled, one target row at a time.
//
// A cell of `to` gets its additions in the order of the source rows and, within a row, of its
// outcomes: the order of the outcomes that lead to its row. The row being filled stays in the
// nearest cache while its few sources are read, where a pass over the source rows would
// scatter additions over some forty target rows at once. Each cell sees the same additions in
// the same order as in that pass, so the result is the same to the last bit.
StepTotals throwAll(const BandGrid& from, BandGrid& to, const ThrowPlan& plan, ThrowScratch& scratch)
{
    to.clear();
    sumRows(from, scratch.rowSums, scratch.rowsSummed);
    StepTotals totals;
    const std::int64_t columnShift = std::int64_t{from.coinsLow()} - to.coinsLow();
    const auto columns = static_cast<std::int64_t>(to.columns());
    const auto rows = static_cast<std::int64_t>(to.rows());
    // The columns of a source row that an outcome moving Coins by `shift` columns keeps inside
    // the box: from keptFirst to keptLast, none when keptFirst > keptLast.
    const auto keptFirst = [](std::int64_t first, std::int64_t shift) { return std::max(first, -shift); };
    const auto keptLast = [&](std::int64_t last, std::int64_t shift) { return std::min(last, columns - 1 - shift); };
    for (const std::size_t r : from.liveRows()) {
        if (from.empty(r))
            continue;
        const double* source = from.band(r);
        const std::int64_t first = from.first(r);
        const std::int64_t last = from.last(r);
        const double rowChance = scratch.rowSums[r - from.liveBegin()];
        totals.playing += rowChance;

        const std::int32_t spread = from.spreadLow() + static_cast<std::int32_t>(r);
        for (const PlannedOutcome& outcome : plan.from(spread)) {
            totals.won += rowChance * outcome.chance * outcome.coinsWon;
            totals.spent += rowChance * outcome.chance * outcome.coinsSpent;
            if (outcome.payRow >= 0)
                totals.rowWins[static_cast<std::size_t>(outcome.payRow)] += rowChance * outcome.chance;
            const std::int64_t target = to.rowOf(outcome.spreadAfter);
            if (target < 0 || target >= rows) {
                totals.pastSpreadCap += rowChance * outcome.chance;
                continue;
            }
            const std::int64_t shift = outcome.coinsChange + columnShift;
            const std::int64_t kept = keptFirst(first, shift);
            const std::int64_t keptEnd = keptLast(last, shift);
            double inside = 0;
            if (kept <= keptEnd) {
                to.reserve(static_cast<std::size_t>(target), kept + shift, keptEnd + shift);
                // A whole row kept sums to rowChance in the same order, so only a clipped one
                // needs its own sum.
                if (kept == first && keptEnd == last) {
                    inside = rowChance;
                } else {
                    for (std::int64_t c = kept; c <= keptEnd; ++c)
                        inside += source[c - first];
                }
            }
            totals.pastCoinsCap += (rowChance - inside) * outcome.chance;
        }
    }
    to.layOut();

    const auto sources = static_cast<std::int64_t>(from.rows());
    for (const std::size_t t : to.liveRows()) {
        scratch.moves.clear();
        const std::int32_t spread = to.spreadLow() + static_cast<std::int32_t>(t);
        for (const IncomingOutcome& outcome : plan.into(spread)) {
            const std::int64_t r = from.rowOf(outcome.spreadBefore);
            if (r < 0 || r >= sources || from.empty(static_cast<std::size_t>(r)))
                continue;
            const auto row = static_cast<std::size_t>(r);
            const std::int64_t shift = outcome.coinsChange + columnShift;
            const std::int64_t kept = keptFirst(from.first(row), shift);
            const std::int64_t keptEnd = keptLast(from.last(row), shift);
            if (kept <= keptEnd)
                scratch.moves.push_back({from.band(row) + (kept - from.first(row)), kept + shift - to.first(t),
                                         keptEnd - kept + 1, outcome.chance});
        }
        fillRow(to.band(t), to.last(t) - to.first(t) + 1, scratch.moves.data(), scratch.moves.size());
    }
    return totals;
}

// Coins after a throw over every game: the grid's columns plus `ended` games at 0 coins. A
// column is the sum of its rows in their order. Columns that no row reaches hold +0, and adding
// +0 (or -0, +0 times a negative number of coins) changes no sum, so only the columns from the
// lowest band to the highest are summed. (The grid comes trimmed: each band ends in chance, so
// the running share passes 10% no sooner than at the lowest band.)
void describeCoins(const BandGrid& grid, double ended, std::int32_t endedCoins, ThrowStep& step,
                   std::vector<double>& columns)
{
    const std::int64_t endedColumn = grid.columnOf(endedCoins);
    const bool endedInside = ended > 0 && endedColumn >= 0 && endedColumn < static_cast<std::int64_t>(grid.columns());
    std::int64_t lowest = endedInside ? endedColumn : static_cast<std::int64_t>(grid.columns());
    std::int64_t highest = endedInside ? endedColumn : -1;
    for (const std::size_t r : grid.liveRows()) {
        if (!grid.empty(r)) {
            lowest = std::min(lowest, grid.first(r));
            highest = std::max(highest, grid.last(r));
        }
    }
    if (highest < lowest) { // nothing left at all: every column +0
        lowest = 0;
        highest = static_cast<std::int64_t>(grid.columns()) - 1;
    }
    // Whole tiles of columns, from the one holding `lowest` to the one holding `highest`.
    columns.resize((grid.columns() + kTile - 1) / kTile * kTile);
    double* byCoins = columns.data();
    std::fill(byCoins + lowest / kTile * kTile, byCoins + (highest / kTile + 1) * kTile, 0.0);
    for (const std::size_t r : grid.liveRows()) {
        if (!grid.empty(r))
            addToTiles(byCoins, grid.band(r), grid.first(r), grid.last(r));
    }
    if (endedInside)
        byCoins[endedColumn] += ended;

    double total = 0;
    double sum = 0;
    for (std::int64_t c = lowest; c <= highest; ++c) {
        total += byCoins[c];
        sum += byCoins[c] * (grid.coinsLow() + static_cast<double>(c));
    }
    step.meanCoins = sum / total;
    double running = 0;
    bool low = false, median = false, high = false;
    for (std::int64_t c = lowest; c <= highest && !high; ++c) {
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
    const ThrowPlan plan(table);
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

    ThrowScratch scratch;
    std::vector<double> byCoins;
    const double negligible = negligibleChance(session.canEnd);
    const std::int64_t zeroColumn = now.columnOf(0);
    double ended = 0;
    const std::size_t throwLimit = session.canEnd ? limits.throwLimit : static_cast<std::size_t>(endless);
    while (session.steps.size() < throwLimit) {
        const StepTotals totals = throwAll(now, next, plan, scratch);
        if (session.canEnd && totals.playing < limits.stopBelow) {
            session.stillPlaying = totals.playing;
            break;
        }
        std::swap(now, next);
        ThrowStep step;
        step.playing = totals.playing;
        step.coinsWon = totals.won;
        step.coinsSpent = totals.spent;
        step.rowWins = totals.rowWins;
        if (zeroColumn >= 0 && zeroColumn < static_cast<std::int64_t>(now.columns()))
            step.endsHere = now.takeColumns(zeroColumn, zeroColumn);
        ended += step.endsHere;
        session.pastSpreadCap += totals.pastSpreadCap;
        session.pastCoinsCap += totals.pastCoinsCap;
        session.leftOut += totals.pastSpreadCap + totals.pastCoinsCap + now.trim(negligible);
        describeCoins(now, ended, 0, step, byCoins);
        session.steps.push_back(step);

        if (session.doublingDefined && notDoubled.total() > limits.stopBelow * 1e-3) {
            const StepTotals more = throwAll(notDoubled, notDoubledNext, plan, scratch);
            std::swap(notDoubled, notDoubledNext);
            session.doublingChance += notDoubled.takeColumns(doubled, static_cast<std::int64_t>(notDoubled.columns()));
            notDoubled.takeColumns(0, 0); // games that ended without doubling
            session.pastSpreadCap += more.pastSpreadCap;
            session.leftOut += more.pastSpreadCap + more.pastCoinsCap + notDoubled.trim(negligibleChance(true));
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

double Session::rowWinsOverFirst(std::size_t row, std::size_t throws) const
{
    double wins = 0;
    for (std::size_t n = 0; n < throws && n < steps.size(); ++n)
        wins += steps[n].rowWins.at(row);
    return wins;
}

double Session::rowChanceOverFirst(std::size_t row, std::size_t throws) const
{
    double made = 0;
    for (std::size_t n = 0; n < throws && n < steps.size(); ++n)
        made += steps[n].playing;
    return made > 0 ? rowWinsOverFirst(row, throws) / made : 0.0;
}

double Session::rowReturnOverFirst(std::size_t row, std::size_t throws) const
{
    double spent = 0;
    for (std::size_t n = 0; n < throws && n < steps.size(); ++n)
        spent += steps[n].coinsSpent;
    return spent > 0 ? rowWinsOverFirst(row, throws) * kPayTable.at(row).coinsWon / spent : 0.0;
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
