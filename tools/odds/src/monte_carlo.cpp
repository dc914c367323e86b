/*
 * Plays the slot game at random from a seed and gathers tallies of wins, returns and game lengths,
 * each with what its standard error needs. simulate() cuts the work into numbered jobs: single
 * throws at a fixed width, long chains with endless coins, and whole games from the stake. Workers
 * draw job numbers from one atomic counter, and each job fills its own JobResult without locks.
 * Once the workers have joined, the results are merged in job order. A job's random stream depends
 * only on the seed and its number, so the thread count changes the running time but not the
 * tallies.
 */
#include "monte_carlo.h"

#include "throw_outcomes.h"

#include "core/opening.h"
#include "core/pay_table.h"
#include "core/throw_rules.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>

namespace tolmi::odds {
namespace {

// Fixed rather than tied to the thread count, because the job number feeds the seed: another value
// here changes the figures that a given seed yields. It is also the number of long-run chains, and
// so the most samples behind the long-run standard errors.
constexpr std::uint64_t kJobsPerPart = 64;
// Leaves about 1.1 billion of headroom below the int32 maximum for wins to add to.
constexpr std::int32_t kBottomlessCoins = 1'000'000'000;
constexpr std::uint64_t kLongRunWarmUp = 5000;

// The seed of one job: the run's seed and the job's number through a seed sequence, so jobs
// draw unrelated streams.
std::uint32_t jobSeed(std::uint32_t seed, std::uint64_t job)
{
    // seed_seq takes 32-bit words, so the 64-bit job number goes in as its low and high halves.
    std::seed_seq sequence{seed, static_cast<std::uint32_t>(job), static_cast<std::uint32_t>(job >> 32)};
    std::uint32_t word = 0;
    sequence.generate(&word, &word + 1);
    return word;
}

// What one throw costs, from the rules: every outcome of a throw spends the same.
std::int32_t costOfThrow()
{
    const std::vector<ThrowOutcome> outcomes = outcomesAtSpread(startingSpread(1, 0));
    const std::int32_t cost = outcomes.front().coinsSpent;
    for (const ThrowOutcome& o : outcomes) {
        if (o.coinsSpent != cost)
            throw std::logic_error("throws of different cost");
    }
    return cost;
}

// Splits a total over the jobs of one part without losing the remainder; `job` counts from 0
// within the part. For a total of 130, 130 / 64 is 2 with 2 left over, so jobs 0 and 1 get 3 and
// the other 62 get 2.
std::uint64_t share(std::uint64_t total, std::uint64_t job)
{
    return total / kJobsPerPart + (job < total % kJobsPerPart ? 1 : 0);
}

// The tallies of one job, written by the one worker that drew it and read only after the pool has
// joined. A job fills just the fields of its own kind; the rest stay empty or zero and add nothing
// to the merge.
struct JobResult {
    std::map<std::int32_t, Tally> winAtWidth;
    double hits = 0, won = 0, spread = 0, throwsCounted = 0;
    std::array<double, kPayTable.size()> rowHits{};
    bool longRun = false;
    std::map<std::uint64_t, std::uint64_t> throwsUntilEnd;
    std::uint64_t gamesNotEnded = 0, gamesEnded = 0, throwsPlayed = 0;
    Tally throws, doubled, coinsAtEnd;
    std::map<std::size_t, RatioTally> returnOverFirst;
    std::map<std::size_t, std::array<RatioTally, kPayTable.size()>> rowChanceOverFirst;
    std::array<RatioTally, kPayTable.size()> rowChanceOverGame;
};

// The pay row that a throw won by, or kPayTable.size() for none.
std::size_t wonRow(std::int32_t roll)
{
    const PayRow* row = payRowFor(roll);
    return row != nullptr ? static_cast<std::size_t>(row - kPayTable.data()) : kPayTable.size();
}

// What the jobs share, read-only while they run. It refers to the plan rather than copying it, so
// the plan must outlive the workers.
struct Context {
    const SimulationPlan& plan;
    std::int32_t cost;
    std::int32_t startCoins;
    std::int32_t startSpread;
    std::vector<std::size_t> checkpoints;
};

// Estimates the chance of a win at one width from independent throws. Each throw starts from a new
// GameState, since throwOnce changes the Spread and a second throw on the same state would be made
// at another width.
void runWidthJob(const Context& context, std::int32_t width, std::uint64_t job, JobResult& result)
{
    MersenneSource source(jobSeed(context.plan.seed, job));
    const std::int32_t spread = spreadForWidth(width);
    Tally& wins = result.winAtWidth[width];
    for (std::uint64_t i = 0; i < context.plan.throwsPerWidth; ++i) {
        GameState game;
        game.Coins = kBottomlessCoins;
        game.Spread = spread;
        throwOnce(game, source);
        // Coins change by the win less the cost, so adding the cost back leaves the win alone: 0
        // on a loss.
        wins.add(game.Coins - kBottomlessCoins + context.cost > 0 ? 1.0 : 0.0);
    }
    result.throwsPlayed += context.plan.throwsPerWidth;
}

// One long game that never runs out of coins, from the opening Spread of a full stake, after
// a warm-up that forgets the start.
void runLongRunJob(const Context& context, std::uint64_t job, std::uint64_t throws, JobResult& result)
{
    MersenneSource source(jobSeed(context.plan.seed, job));
    GameState game;
    game.Coins = kBottomlessCoins;
    game.Spread = startingSpread(kMostCoinsAtOpening, 0);
    for (std::uint64_t i = 0; i < kLongRunWarmUp; ++i)
        throwOnce(game, source);
    for (std::uint64_t i = 0; i < throws; ++i) {
        // Taken before the throw, so the mean is over the Spreads at which throws are made, as in
        // the exact long run.
        result.spread += game.Spread;
        const std::int32_t before = game.Coins;
        throwOnce(game, source);
        const std::int32_t won = game.Coins - before + context.cost;
        result.hits += won > 0 ? 1 : 0;
        result.won += won;
        // wonRow must find a row for a win: its value for none is out of range for at(), which
        // then throws.
        if (won > 0)
            result.rowHits.at(wonRow(game.Roll)) += 1;
        // Tops the coins up long before they could run out. The win is already measured and
        // `before` is read afresh for the next throw, so the refill never counts as a win.
        if (game.Coins < kBottomlessCoins / 2)
            game.Coins = kBottomlessCoins;
    }
    result.throwsCounted = static_cast<double>(throws);
    result.longRun = true;
    result.throwsPlayed += throws + kLongRunWarmUp;
}

// Plays whole games one after another from a single random stream. With coins at the start, a game
// runs until it is out of them; with 0 at the start it is cut off after endlessThrows, and the
// doubling mark is put at the int32 maximum.
void runGamesJob(const Context& context, std::uint64_t job, std::uint64_t games, JobResult& result)
{
    MersenneSource source(jobSeed(context.plan.seed, job));
    const bool canEnd = context.startCoins > 0;
    const std::uint64_t limit = canEnd ? std::numeric_limits<std::uint64_t>::max() : context.plan.endlessThrows;
    const std::int32_t doubleAt = canEnd ? 2 * context.startCoins : std::numeric_limits<std::int32_t>::max();
    // Reused from game to game: playGame writes a value for each checkpoint, even when the game
    // ends early.
    std::vector<std::int32_t> coinsAt(context.checkpoints.size());
    std::vector<RowWins> rowWinsAt(context.checkpoints.size());
    GameState start;
    start.Coins = context.startCoins;
    start.Spread = context.startSpread;
    for (std::uint64_t i = 0; i < games; ++i) {
        const PlayedGame game = playGame(start, source, limit, doubleAt, context.checkpoints, coinsAt, rowWinsAt);
        result.throwsPlayed += game.throws;
        if (game.ended) {
            ++result.gamesEnded;
            ++result.throwsUntilEnd[game.throws];
        } else {
            ++result.gamesNotEnded;
        }
        result.throws.add(static_cast<double>(game.throws));
        result.doubled.add(game.doubled ? 1.0 : 0.0);
        result.coinsAtEnd.add(game.coinsAtEnd);
        for (std::size_t k = 0; k < context.checkpoints.size(); ++k) {
            // A game that ended before the checkpoint counts only the throws it made: with the
            // checkpoint at 100 and an end after 30, it adds 30.
            const auto made = static_cast<double>(std::min<std::uint64_t>(context.checkpoints[k], game.throws));
            const double spent = made * context.cost;
            // Coins now, less the start, plus what was spent, is what was won. If a throw cost 1,
            // going from 100 coins to 90 in 20 throws would mean 10 won for 20 spent.
            result.returnOverFirst[context.checkpoints[k]].add(coinsAt[k] - context.startCoins + spent, spent);
            auto& rows = result.rowChanceOverFirst[context.checkpoints[k]];
            for (std::size_t r = 0; r < rows.size(); ++r)
                rows[r].add(rowWinsAt[k][r], made);
        }
        // Games cut off at endlessThrows are left out, since their length comes from the plan and
        // not from play.
        if (canEnd) {
            for (std::size_t r = 0; r < kPayTable.size(); ++r)
                result.rowChanceOverGame[r].add(game.rowWins[r], static_cast<double>(game.throws));
        }
    }
}

} // namespace

void Tally::merge(const Tally& other)
{
    count += other.count;
    sum += other.sum;
    sumOfSquares += other.sumOfSquares;
}

// Standard error of the mean, from the sample variance. For the samples 1, 0, 0, 1 the mean is
// 0.5, the variance (2 - 4 * 0.25) / 3 = 1/3 and the result sqrt(1/12), about 0.29. With fewer
// than two samples the 0 means no estimate, not certainty.
double Tally::standardError() const
{
    if (count < 2)
        return 0;
    const double m = mean();
    // Rounding can take the difference slightly below zero when the samples are nearly equal, and
    // sqrt would then give NaN.
    const double variance = std::max(0.0, (sumOfSquares - count * m * m) / (count - 1));
    return std::sqrt(variance / count);
}

void RatioTally::add(double x, double y)
{
    count += 1;
    top += x;
    bottom += y;
    topSquares += x * x;
    bottomSquares += y * y;
    cross += x * y;
}

void RatioTally::merge(const RatioTally& other)
{
    count += other.count;
    top += other.top;
    bottom += other.bottom;
    topSquares += other.topSquares;
    bottomSquares += other.bottomSquares;
    cross += other.cross;
}

double RatioTally::standardError() const
{
    // Delta method: the spread of x - R y around 0, over the mean of y.
    if (count < 2 || bottom <= 0)
        return 0;
    const double r = ratio();
    // The sum of (x - r y) squared, expanded into the stored sums so that no sample is kept. These
    // residuals add up to 0 by the choice of r, so no mean is subtracted. For (1, 2) and (3, 2), r
    // is 1, the residual 10 - 16 + 8 = 2 and the standard error sqrt(2 / 2) / 2 = 0.5.
    const double residual = std::max(0.0, (topSquares - 2 * r * cross + r * r * bottomSquares) / (count - 1));
    const double meanBottom = bottom / count;
    return std::sqrt(residual / count) / meanBottom;
}

// Takes the game by value, so the caller's start state can serve again, while the source moves on.
// Both output vectors must already be at least as long as `checkpoints`, as they are written by
// index and never grown.
PlayedGame playGame(GameState game, MersenneSource& source, std::uint64_t limit, std::int32_t doubleAt,
                    const std::vector<std::size_t>& checkpoints, std::vector<std::int32_t>& coinsAtCheckpoint,
                    std::vector<RowWins>& rowWinsAtCheckpoint)
{
    // The hot path: per throw one call into the core, a compare for the doubling watch, one for
    // a win (which only then looks up its row) and one for the next checkpoint.
    PlayedGame played;
    RowWins wins{};
    std::size_t next = 0;
    std::uint64_t nextCheckpoint = checkpoints.empty() ? 0 : checkpoints.front();
    bool doubled = false;
    std::uint64_t throws = 0;
    while (throws < limit) {
        // The coins a losing throw would leave; any other amount after the throw means a win.
        const std::int32_t paid = coinsAfterPaying(game.Coins);
        throwOnce(game, source);
        ++throws;
        // Latches: a later fall below the mark does not undo it.
        doubled |= game.Coins >= doubleAt;
        if (game.Coins != paid) {
            if (const std::size_t row = wonRow(game.Roll); row < wins.size())
                ++wins[row];
        }
        if (throws == nextCheckpoint) {
            // A loop, so that equal checkpoints are all filled by the same throw.
            while (next < checkpoints.size() && checkpoints[next] == throws) {
                rowWinsAtCheckpoint[next] = wins;
                coinsAtCheckpoint[next++] = game.Coins;
            }
            nextCheckpoint = next < checkpoints.size() ? checkpoints[next] : 0;
        }
        if (outOfCoins(game)) {
            played.ended = true;
            break;
        }
    }
    played.throws = throws;
    played.doubled = doubled;
    // Checkpoints the game did not reach get its final state: after an end at throw 30, those at
    // 50 and 100 both hold the coins and wins of throw 30.
    for (; next < checkpoints.size(); ++next) {
        coinsAtCheckpoint[next] = game.Coins;
        rowWinsAtCheckpoint[next] = wins;
    }
    played.coinsAtEnd = game.Coins;
    played.rowWins = wins;
    return played;
}

SimulationResult simulate(const SimulationPlan& plan)
{
    Context context{plan, costOfThrow(), coinsForStake(plan.stake), 0, plan.returnThrows};
    context.startSpread = startingSpread(context.startCoins, 0);
    // playGame walks the checkpoints once in ascending order. Duplicates must go too, because
    // runGamesJob would add each game twice under the same key and make the standard error too
    // small.
    std::sort(context.checkpoints.begin(), context.checkpoints.end());
    context.checkpoints.erase(std::unique(context.checkpoints.begin(), context.checkpoints.end()),
                              context.checkpoints.end());

    // Jobs: one per width, then kJobsPerPart long-run chains, then kJobsPerPart shares of games.
    const std::uint64_t widthJobs = plan.widths.size();
    // With 3 widths, jobs 0 to 2 are widths, 3 to 66 chains and 67 to 130 games. Adding a width
    // shifts the later job numbers, and with them their random streams.
    const std::uint64_t allJobs = widthJobs + 2 * kJobsPerPart;
    // Sized before the workers start and never resized, so each can write to its own element by
    // reference.
    std::vector<JobResult> results(allJobs);
    std::atomic<std::uint64_t> nextJob{0};
    const auto worker = [&] {
        // The atomic increment hands each number to exactly one worker, and a worker that finishes
        // early simply draws the next.
        for (std::uint64_t job = nextJob++; job < allJobs; job = nextJob++) {
            if (job < widthJobs)
                runWidthJob(context, plan.widths[job], job, results[job]);
            else if (job < widthJobs + kJobsPerPart)
                runLongRunJob(context, job, share(plan.longRunThrows, job - widthJobs), results[job]);
            else
                runGamesJob(context, job, share(plan.games, job - widthJobs - kJobsPerPart), results[job]);
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; at least one worker must run.
    unsigned threads = plan.threads != 0 ? plan.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, allJobs));
    {
        // The jthread destructors join at the end of this block, so no result is read before the
        // jobs are done.
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back(worker);
    }

    SimulationResult merged;
    merged.threadsUsed = threads;
    merged.fewestLongRunThrows = share(plan.longRunThrows, kJobsPerPart - 1); // the last job's share is the least
    // Going in job order, not in order of completion, keeps the rounding of the floating-point
    // sums the same for any number of threads.
    for (const JobResult& r : results) {
        for (const auto& [width, tally] : r.winAtWidth)
            merged.winAtWidth[width].merge(tally);
        // A chain may have been given no throws, when the total is below 64, and its averages
        // would be 0 / 0.
        if (r.longRun && r.throwsCounted > 0) {
            // A whole chain is one sample: its throws depend on each other through the Spread, so
            // counting them singly would misstate the standard error.
            merged.longRunHits.add(r.hits / r.throwsCounted);
            merged.longRunReturn.add(r.won / (r.throwsCounted * context.cost));
            merged.longRunSpread.add(r.spread / r.throwsCounted);
            for (std::size_t row = 0; row < kPayTable.size(); ++row)
                merged.longRunRowHits[row].add(r.rowHits[row] / r.throwsCounted);
        }
        for (const auto& [length, games] : r.throwsUntilEnd)
            merged.throwsUntilEnd[length] += games;
        merged.gamesNotEnded += r.gamesNotEnded;
        merged.gamesEnded += r.gamesEnded;
        merged.throws.merge(r.throws);
        merged.doubled.merge(r.doubled);
        merged.coinsAtEnd.merge(r.coinsAtEnd);
        for (const auto& [n, tally] : r.returnOverFirst)
            merged.returnOverFirst[n].merge(tally);
        for (const auto& [n, rows] : r.rowChanceOverFirst) {
            for (std::size_t row = 0; row < rows.size(); ++row)
                merged.rowChanceOverFirst[n][row].merge(rows[row]);
        }
        for (std::size_t row = 0; row < kPayTable.size(); ++row)
            merged.rowChanceOverGame[row].merge(r.rowChanceOverGame[row]);
        merged.throwsPlayed += r.throwsPlayed;
    }
    return merged;
}

} // namespace tolmi::odds
