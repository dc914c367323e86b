/*
 * Turns exact figures and simulated tallies into rows that each hold an exact value, a simulated
 * one and the interval around the latter. compare() walks the figures in a fixed order and appends
 * a row wherever the simulation has data to set beside them. The helpers differ in how they reach
 * the interval: aroundMean() steps z standard errors to each side, chance() asks for exact
 * binomial bounds, and quantile() picks order statistics from the sorted game lengths. Each also
 * decides whether its row may be judged. Nothing is kept between calls.
 */
#include "cross_check.h"

#include "intervals.h"

#include "core/pay_table.h"

#include <cmath>
#include <limits>
#include <string>

namespace tolmi::odds {
namespace {

// The interval is filled in even with too few samples; agrees() then passes the row without
// looking at it.
Comparison aroundMean(std::string figure, double exact, double simulated, double standardError, double z,
                      bool enoughSamples)
{
    Comparison row{std::move(figure), exact, simulated, simulated - z * standardError, simulated + z * standardError};
    row.judged = enoughSamples;
    return row;
}

Comparison aroundMean(std::string figure, double exact, const Tally& tally, double z)
{
    return aroundMean(std::move(figure), exact, tally.mean(), tally.standardError(), z, tally.count >= kFewestForMean);
}

Comparison chance(std::string figure, double exact, const Tally& hits, double z)
{
    // A hit tally holds its wins as a sum of doubles, so rounding gets back the whole number that
    // the binomial bounds need. upperTail(z) is the chance left out on each side, about 0.023 for
    // z = 2. Without trials the mean is not asked for and the row goes unjudged.
    const auto trials = static_cast<std::int64_t>(hits.count);
    const auto won = static_cast<std::int64_t>(std::llround(hits.sum));
    const ChanceInterval interval = exactChanceInterval(won, trials, upperTail(z));
    Comparison row{std::move(figure), exact, trials > 0 ? hits.mean() : 0.0, interval.low, interval.high};
    row.judged = trials > 0;
    return row;
}

// The game length at rank `rank` (1-based) of the sorted simulated lengths.
double lengthAtRank(const std::map<std::uint64_t, std::uint64_t>& lengths, std::int64_t rank)
{
    // The map runs from the shortest length up, so the first length at which the running count
    // reaches the rank is the answer. With two games of 3 throws and one of 5, rank 2 gives 3 and
    // rank 3 gives 5.
    double seen = 0;
    for (const auto& [length, games] : lengths) {
        seen += static_cast<double>(games);
        if (seen >= static_cast<double>(rank))
            return static_cast<double>(length);
    }
    // Reached only by a rank beyond the games counted; quantile() rules that out before it calls.
    return lengths.empty() ? 0 : static_cast<double>(lengths.rbegin()->first);
}

// Games that did not end count as longer than any that did.
Comparison quantile(std::string figure, double exact, double share,
                    const std::map<std::uint64_t, std::uint64_t>& lengths, double games, double z)
{
    const auto n = static_cast<std::int64_t>(games);
    const RankInterval ranks = quantileRanks(n, share, upperTail(z));
    constexpr double kOpen = std::numeric_limits<double>::infinity();
    // Games still running have no entry in `lengths`, so a rank above the number that ended lands
    // among them and becomes infinity. With 10 games of which 7 ended, the median takes rank 5, a
    // real length, while the 90th percentile takes rank 9 and is open.
    const auto rank = [&](std::int64_t r) {
        double ended = 0;
        for (const auto& entry : lengths)
            ended += static_cast<double>(entry.second);
        return static_cast<double>(r) <= ended ? lengthAtRank(lengths, r) : kOpen;
    };
    // A rank that quantileRanks() could not give leaves its side infinite, so that side can never
    // make the row disagree.
    Comparison row{std::move(figure), exact, n > 0 ? rank(static_cast<std::int64_t>(std::ceil(games * share))) : 0.0,
                   ranks.low ? rank(*ranks.low) : -kOpen, ranks.high ? rank(*ranks.high) : kOpen};
    row.judged = n > 0;
    return row;
}

} // namespace

std::vector<Comparison> compare(const ExactFigures& exact, const SimulationResult& simulated, double z)
{
    std::vector<Comparison> rows;
    // Widths that the simulation did not play get no row.
    for (const auto& [width, winChance] : exact.winAtWidth) {
        if (const auto found = simulated.winAtWidth.find(width); found != simulated.winAtWidth.end())
            rows.push_back(chance("win chance at width " + std::to_string(width), winChance.value(), found->second, z));
    }
    const LongRun& run = exact.longRun;
    if (simulated.longRunHits.count > 0) {
        // One sample a chain: their spread says something only when every chain is long.
        const bool longEnough = simulated.fewestLongRunThrows >= kFewestLongRunThrows;
        rows.push_back(aroundMean("long-run hit frequency", run.hitFrequency, simulated.longRunHits.mean(),
                                  simulated.longRunHits.standardError(), z, longEnough));
        rows.push_back(aroundMean("long-run return to player", run.returnToPlayer, simulated.longRunReturn.mean(),
                                  simulated.longRunReturn.standardError(), z, longEnough));
        rows.push_back(aroundMean("long-run mean Spread", run.meanSpread, simulated.longRunSpread.mean(),
                                  simulated.longRunSpread.standardError(), z, longEnough));
    }

    const Session& session = exact.session;
    const double games = simulated.throws.count;
    Tally ended;
    // A tally made up by hand so that chance() can treat every game as a trial and every ended
    // game as a hit: 40 ended out of 1000 reads as 40 wins in 1000 trials.
    ended.count = games;
    ended.sum = static_cast<double>(simulated.gamesEnded);
    if (session.canEnd) {
        rows.push_back(aroundMean("expected throws until no coins", session.expectedThrows, simulated.throws, z));
        rows.push_back(quantile("median throws until no coins", static_cast<double>(session.medianThrows), 0.5,
                                simulated.throwsUntilEnd, games, z));
        rows.push_back(quantile("90th percentile of throws", static_cast<double>(session.throws90), 0.9,
                                simulated.throwsUntilEnd, games, z));
        rows.push_back(chance("chance of ever doubling the coins", session.doublingChance, simulated.doubled, z));
    } else {
        const std::string within = std::to_string(session.steps.size());
        rows.push_back(chance("chance the game ends within " + within + " throws", session.endedWithin, ended, z));
        // Needs at least one step in the session, as back() on an empty vector is undefined.
        rows.push_back(aroundMean("mean coins after " + within + " throws", session.steps.back().meanCoins,
                                  simulated.coinsAtEnd, z));
    }
    for (const std::size_t n : exact.returnThrows) {
        if (const auto found = simulated.returnOverFirst.find(n); found != simulated.returnOverFirst.end())
            rows.push_back(aroundMean("return over the first " + std::to_string(n) + " throws",
                                      session.returnOverFirst(n), found->second.ratio(), found->second.standardError(),
                                      z, found->second.count >= kFewestForMean));
    }

    // The pay rows: how often a throw wins by each, in the long run, over the first throws and
    // over whole games.
    const auto ratio = [&](std::string figure, double exactValue, const RatioTally& tally) {
        return aroundMean(std::move(figure), exactValue, tally.ratio(), tally.standardError(), z,
                          tally.count >= kFewestForMean);
    };
    // The same r indexes the pay table, the exact row chances and the simulated tallies, so all of
    // them must keep the pay table's order and length.
    for (std::size_t r = 0; r < kPayTable.size(); ++r) {
        const std::string row = "row " + std::to_string(kPayTable[r].triple);
        if (simulated.longRunHits.count > 0) {
            const Tally& hits = simulated.longRunRowHits[r];
            rows.push_back(aroundMean(row + " per throw, long run", run.rowChance[r], hits.mean(), hits.standardError(),
                                      z, simulated.fewestLongRunThrows >= kFewestLongRunThrows));
        }
        for (const std::size_t n : exact.returnThrows) {
            if (const auto found = simulated.rowChanceOverFirst.find(n); found != simulated.rowChanceOverFirst.end())
                rows.push_back(ratio(row + " per throw, first " + std::to_string(n), session.rowChanceOverFirst(r, n),
                                     found->second[r]));
        }
        // The whole game is taken as all the steps the session worked out, which stands for a
        // finished game only where games can end.
        if (session.canEnd)
            rows.push_back(ratio(row + " per throw, whole game", session.rowChanceOverFirst(r, session.steps.size()),
                                 simulated.rowChanceOverGame[r]));
    }
    return rows;
}

} // namespace tolmi::odds
