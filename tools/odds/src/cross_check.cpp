#include "cross_check.h"

#include <cmath>
#include <string>

namespace tolmi::odds {
namespace {

Comparison aroundMean(std::string figure, double exact, double simulated, double standardError, double z)
{
    return {std::move(figure), exact, simulated, simulated - z * standardError, simulated + z * standardError};
}

Comparison chance(std::string figure, double exact, const Tally& hits, double z)
{
    const double error = std::sqrt(exact * (1 - exact) / hits.count);
    return aroundMean(std::move(figure), exact, hits.mean(), error, z);
}

// The game length at rank `rank` (1-based, clamped) of the sorted simulated lengths.
double lengthAtRank(const std::map<std::uint64_t, std::uint64_t>& lengths, double rank)
{
    double seen = 0;
    for (const auto& [length, games] : lengths) {
        seen += static_cast<double>(games);
        if (seen >= rank)
            return static_cast<double>(length);
    }
    return lengths.empty() ? 0 : static_cast<double>(lengths.rbegin()->first);
}

Comparison quantile(std::string figure, double exact, double share,
    const std::map<std::uint64_t, std::uint64_t>& lengths, double games, double z)
{
    const double spread = z * std::sqrt(games * share * (1 - share));
    return {std::move(figure), exact, lengthAtRank(lengths, std::ceil(games * share)),
        lengthAtRank(lengths, std::max(1.0, std::floor(games * share - spread))),
        lengthAtRank(lengths, std::ceil(games * share + spread))};
}

} // namespace

std::vector<Comparison> compare(const ExactFigures& exact, const SimulationResult& simulated, double z)
{
    std::vector<Comparison> rows;
    for (const auto& [width, winChance] : exact.winAtWidth) {
        if (const auto found = simulated.winAtWidth.find(width); found != simulated.winAtWidth.end())
            rows.push_back(chance("win chance at width " + std::to_string(width), winChance.value(), found->second, z));
    }
    const LongRun& run = exact.longRun;
    if (simulated.longRunHits.count > 0) {
        rows.push_back(aroundMean("long-run hit frequency", run.hitFrequency, simulated.longRunHits.mean(),
            simulated.longRunHits.standardError(), z));
        rows.push_back(aroundMean("long-run return to player", run.returnToPlayer, simulated.longRunReturn.mean(),
            simulated.longRunReturn.standardError(), z));
        rows.push_back(aroundMean("long-run mean Spread", run.meanSpread, simulated.longRunSpread.mean(),
            simulated.longRunSpread.standardError(), z));
    }

    const Session& session = exact.session;
    const double games = simulated.throws.count;
    Tally ended;
    ended.count = games;
    ended.sum = static_cast<double>(simulated.gamesEnded);
    if (session.canEnd) {
        rows.push_back(aroundMean("expected throws until no coins", session.expectedThrows, simulated.throws.mean(),
            simulated.throws.standardError(), z));
        rows.push_back(quantile("median throws until no coins", static_cast<double>(session.medianThrows), 0.5,
            simulated.throwsUntilEnd, games, z));
        rows.push_back(quantile("90th percentile of throws", static_cast<double>(session.throws90), 0.9,
            simulated.throwsUntilEnd, games, z));
        rows.push_back(chance("chance of ever doubling the coins", session.doublingChance, simulated.doubled, z));
    } else {
        const std::string within = std::to_string(session.steps.size());
        rows.push_back(chance("chance the game ends within " + within + " throws", session.endedWithin, ended, z));
        rows.push_back(aroundMean("mean coins after " + within + " throws", session.steps.back().meanCoins,
            simulated.coinsAtEnd.mean(), simulated.coinsAtEnd.standardError(), z));
    }
    for (const std::size_t n : exact.returnThrows) {
        if (const auto found = simulated.returnOverFirst.find(n); found != simulated.returnOverFirst.end())
            rows.push_back(aroundMean("return over the first " + std::to_string(n) + " throws",
                session.returnOverFirst(n), found->second.ratio(), found->second.standardError(), z));
    }
    return rows;
}

} // namespace tolmi::odds
