#pragma once

#include <cstdint>
#include <optional>

// Confidence intervals that hold at any sample size, down to one game.
namespace tolmi::odds {

// The chance that a standard normal lies above z: what an interval of +-z standard errors
// leaves out on each side.
double upperTail(double z);

// P(B <= k) for B binomial over n trials with chance p.
double binomialAtMost(std::int64_t k, std::int64_t n, double p);

struct ChanceInterval {
    double low = 0;
    double high = 1;
};

// Clopper-Pearson: the chances p under which `hits` of `trials` or more (or fewer) has at least
// `tail` chance. Exact, so it never claims more than the sample shows.
ChanceInterval exactChanceInterval(std::int64_t hits, std::int64_t trials, double tail);

// Ranks (1-based) of the order statistics that bound the `share` quantile of a sample of n
// with at least 1 - 2 * tail confidence; empty where no rank does (too few samples): the
// interval is then open on that side.
struct RankInterval {
    std::optional<std::int64_t> low;
    std::optional<std::int64_t> high;
};
RankInterval quantileRanks(std::int64_t n, double share, double tail);

} // namespace tolmi::odds
