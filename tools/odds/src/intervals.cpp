#include "intervals.h"

#include <cmath>
#include <limits>

namespace tolmi::odds {
namespace {

// The continued fraction of the incomplete beta function, by the modified Lentz method.
double betaFraction(double a, double b, double x)
{
    constexpr double kTiny = 1e-300;
    constexpr double kPrecision = 1e-15;
    constexpr int kMostSteps = 10'000'000;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1;
    double d = 1 - qab * x / qap;
    if (std::fabs(d) < kTiny)
        d = kTiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= kMostSteps; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        d = std::fabs(d) < kTiny ? kTiny : d;
        c = 1 + aa / c;
        c = std::fabs(c) < kTiny ? kTiny : c;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        d = std::fabs(d) < kTiny ? kTiny : d;
        c = 1 + aa / c;
        c = std::fabs(c) < kTiny ? kTiny : c;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < kPrecision)
            break;
    }
    return h;
}

// I_x(a, b), the regularized incomplete beta function.
double regularizedBeta(double x, double a, double b)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double logFront = std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
    const double front = std::exp(logFront);
    if (x < (a + 1) / (a + b + 2))
        return front * betaFraction(a, b, x) / a;
    return 1 - front * betaFraction(b, a, 1 - x) / b;
}

// The p in [0, 1] where an increasing `f` crosses `target`.
template <typename F>
double crossing(F f, double target)
{
    double low = 0, high = 1;
    for (int step = 0; step < 200 && high - low > 1e-17; ++step) {
        const double middle = (low + high) / 2;
        (f(middle) < target ? low : high) = middle;
    }
    return (low + high) / 2;
}

} // namespace

double upperTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

double binomialAtMost(std::int64_t k, std::int64_t n, double p)
{
    if (k < 0)
        return 0;
    if (k >= n)
        return 1;
    return regularizedBeta(1 - p, static_cast<double>(n - k), static_cast<double>(k + 1));
}

ChanceInterval exactChanceInterval(std::int64_t hits, std::int64_t trials, double tail)
{
    ChanceInterval interval;
    if (trials <= 0)
        return interval;
    // P(B >= hits) rises with p; the low end is where it reaches the tail.
    if (hits > 0)
        interval.low = crossing([&](double p) { return 1 - binomialAtMost(hits - 1, trials, p); }, tail);
    // P(B <= hits) falls with p; the high end is where it comes down to the tail.
    if (hits < trials)
        interval.high = crossing([&](double p) { return -binomialAtMost(hits, trials, p); }, -tail);
    return interval;
}

RankInterval quantileRanks(std::int64_t n, double share, double tail)
{
    RankInterval ranks;
    if (n <= 0)
        return ranks;
    // The sample's order statistic X(l) lies at or below the quantile unless fewer than l
    // samples do, which has a chance of at most P(B <= l - 1), B binomial over n with `share`.
    // The highest l that keeps that within the tail; none when even l = 1 does not.
    if (binomialAtMost(0, n, share) <= tail) {
        std::int64_t good = 1, bad = n + 1; // P(B <= good - 1) <= tail < P(B <= bad - 1)
        while (bad - good > 1) {
            const std::int64_t middle = good + (bad - good) / 2;
            (binomialAtMost(middle - 1, n, share) <= tail ? good : bad) = middle;
        }
        ranks.low = good;
    }
    // X(u) lies at or above it unless u or more samples lie below it, with a chance of at most
    // 1 - P(B <= u - 1): the lowest u that keeps that within the tail.
    if (binomialAtMost(n - 1, n, share) >= 1 - tail) {
        std::int64_t bad = 0, good = n; // P(B <= bad - 1) < 1 - tail <= P(B <= good - 1)
        while (good - bad > 1) {
            const std::int64_t middle = bad + (good - bad) / 2;
            (binomialAtMost(middle - 1, n, share) >= 1 - tail ? good : bad) = middle;
        }
        ranks.high = good;
    }
    return ranks;
}

} // namespace tolmi::odds
