#include "long_run.h"

#include "throw_outcomes.h"

#include "core/opening.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace tolmi::odds {
namespace {

bool canFall(const std::vector<ThrowOutcome>& outcomes, std::int32_t spread)
{
    return std::any_of(outcomes.begin(), outcomes.end(),
                       [&](const ThrowOutcome& o) { return o.spreadAfter < spread && o.pairs > 0; });
}

// The lowest Spread of every game opened with coins: go down from the smallest opening Spread
// for as long as a throw can lower it.
std::int32_t lowestReachableSpread()
{
    std::int32_t spread = startingSpread(1, 0);
    while (canFall(outcomesAtSpread(spread), spread))
        --spread;
    return spread;
}

} // namespace

double LongRun::chanceAt(std::int32_t spread) const
{
    const std::int64_t index = std::int64_t{spread} - lowestSpread;
    if (index < 0 || index >= static_cast<std::int64_t>(chanceOfSpread.size()))
        return 0;
    return chanceOfSpread[static_cast<std::size_t>(index)];
}

LongRun longRunOfSpread(std::int32_t spreadCap)
{
    LongRun run;
    run.lowestSpread = lowestReachableSpread();
    run.spreadCap = spreadCap;
    if (spreadCap <= run.lowestSpread)
        throw std::invalid_argument("the Spread cap must lie above the lowest Spread");
    const OutcomeTable table(run.lowestSpread, spreadCap);
    const std::int32_t rise = table.mostSpreadGained();

    // landing[x - lowest]: flow into Spread x by wins from the states worked out so far.
    const auto states = static_cast<std::size_t>(spreadCap - run.lowestSpread + 1);
    std::vector<double> weight(states, 0.0);
    std::vector<double> landing(states + static_cast<std::size_t>(rise) + 1, 0.0);
    weight[0] = 1;
    double flowUpAtCap = 0;
    for (std::size_t i = 0; i < states; ++i) {
        const std::int32_t spread = run.lowestSpread + static_cast<std::int32_t>(i);
        for (const ThrowOutcome& o : table.at(spread)) {
            if (o.spreadAfter > spread)
                landing[static_cast<std::size_t>(o.spreadAfter - run.lowestSpread)] += weight[i] * o.chance();
            else if (o.spreadAfter < spread - 1)
                throw std::logic_error("a throw lowered Spread by more than one");
        }
        // Flow up across the cut between this Spread and the next: a sum of positive terms only.
        double flowUp = 0;
        for (std::size_t x = i + 1; x < landing.size() && x <= i + static_cast<std::size_t>(rise); ++x)
            flowUp += landing[x];
        if (i + 1 == states) {
            flowUpAtCap = flowUp;
            break;
        }
        double down = 0;
        for (const ThrowOutcome& o : table.at(spread + 1)) {
            if (o.spreadAfter == spread)
                down += o.chance();
        }
        if (down <= 0)
            throw std::logic_error("a Spread above the lowest cannot fall");
        weight[i + 1] = flowUp / down;
    }

    // Above the cap a win has a chance of at most all winning pairs over (digits times width)
    // and lifts Spread by at most `rise`, while a loss lowers it by one, so Spread drifts down
    // by at least 1 - upPerThrow a throw. A climb over the cap starts at most `rise` above it,
    // so it stays up rise / (1 - upPerThrow) throws on average; climbs start at flowUpAtCap.
    constexpr std::int32_t kWide = 100'000;
    const WinChance widest = winChanceAtWidth(kWide);
    const double digits = static_cast<double>(widest.allPairs) / kWide;
    const double widthAtCap = widthAtSpread(spreadCap);
    const double upPerThrow = static_cast<double>(widest.winningPairs) / (digits * widthAtCap) * (1.0 + rise);
    if (upPerThrow >= 1)
        throw std::invalid_argument("the Spread cap is too low to bound the mass above it");
    const double total = std::accumulate(weight.begin(), weight.end(), 0.0);
    run.massAboveCap = flowUpAtCap * rise / (1 - upPerThrow) / total;

    run.chanceOfSpread.resize(states);
    double won = 0;
    double spent = 0;
    for (std::size_t i = 0; i < states; ++i) {
        const std::int32_t spread = run.lowestSpread + static_cast<std::int32_t>(i);
        const double chance = weight[i] / total;
        run.chanceOfSpread[i] = chance;
        run.meanSpread += chance * spread;
        for (const ThrowOutcome& o : table.at(spread)) {
            if (o.coinsWon > 0)
                run.hitFrequency += chance * o.chance();
            if (o.payRow >= 0)
                run.rowChance[static_cast<std::size_t>(o.payRow)] += chance * o.chance();
            won += chance * o.chance() * o.coinsWon;
            spent += chance * o.chance() * o.coinsSpent;
        }
    }
    run.returnToPlayer = won / spent;
    return run;
}

} // namespace tolmi::odds
