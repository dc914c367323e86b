#include "report.h"

#include "throw_outcomes.h"

#include "core/pay_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace tolmi::odds {
namespace {

// The pattern must take exactly one double. Text beyond 63 characters is cut, not written past the
// buffer.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string fixed(double value, int digits = 9)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string scientific(double value) { return format("%.2e", value); }

// The chance in lowest terms: 6 winning pairs of 45 have the divisor 3 and give "2/15".
std::string fraction(const WinChance& chance)
{
    const std::int64_t divisor = std::gcd(chance.winningPairs, chance.allPairs);
    // With no winning pairs the divisor is allPairs itself, which would print "0/1"; returning
    // here gives a plain "0".
    if (chance.winningPairs == 0)
        return "0";
    return std::to_string(chance.winningPairs / divisor) + "/" + std::to_string(chance.allPairs / divisor);
}

void row(std::ostream& out, const std::string& name, const std::string& value)
{
    // Values line up 46 characters after the indent: a name of 10 gets 36 spaces. A name of 46 or
    // more gets a single space, and the test keeps the unsigned subtraction from wrapping round.
    out << "  " << name << std::string(name.size() < 46 ? 46 - name.size() : 1, ' ') << value << '\n';
}

void printBands(std::ostream& out, std::int32_t step)
{
    const std::string w = step > 0 ? "w" : "|w|";
    for (const WidthBand& band : widthBands(step)) {
        std::string widths = "w = " + std::to_string(band.from);
        if (band.open)
            widths += step > 0 ? " and above" : " and below";
        else if (band.to != band.from)
            widths += " to " + std::to_string(band.to);
        std::string text = "never wins";
        if (band.atFrom.winningPairs > 0) {
            text = std::to_string(band.atFrom.winningPairs) + "/(" +
                   std::to_string(band.atFrom.allPairs / std::abs(band.from)) + w +
                   ") = " + format("%.6g", band.atFrom.value());
            if (!band.open && band.to != band.from)
                text += " .. " + format("%.6g", band.atTo.value());
        }
        row(out, widths, text);
    }
}

// The pay rows of one stake over the listed throw counts and the whole game: the chance that a
// throw made wins each row, the part of the return it pays, and its expected wins in a game.
void printPayRows(std::ostream& out, const ExactFigures& figures)
{
    const Session& s = figures.session;
    struct Column {
        std::string heading;
        std::size_t throws;
    };
    std::vector<Column> columns;
    for (const std::size_t n : figures.returnThrows) {
        if (n <= s.steps.size() || s.canEnd)
            columns.push_back({"first " + std::to_string(n), n});
    }
    if (s.canEnd)
        columns.push_back({"whole game", s.steps.size()});
    else if (std::none_of(columns.begin(), columns.end(), [&](const Column& c) { return c.throws == s.steps.size(); }))
        columns.push_back({"first " + std::to_string(s.steps.size()), s.steps.size()});
    const auto table = [&](const char* title, const auto& cell, bool total) {
        out << title << "    row   pays";
        for (const Column& c : columns)
            out << std::string(c.heading.size() < 13 ? 13 - c.heading.size() : 1, ' ') << c.heading;
        out << '\n';
        std::vector<double> sums(columns.size(), 0.0);
        for (std::size_t r = 0; r < kPayTable.size(); ++r) {
            out << "    " << kPayTable[r].triple << format("%7.0f", kPayTable[r].coinsWon);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const double value = cell(r, columns[c].throws);
                sums[c] += value;
                out << "  " << fixed(value, 9);
            }
            out << '\n';
        }
        if (total) {
            out << "    all        ";
            for (const double sum : sums)
                out << "  " << fixed(sum, 9);
            out << '\n';
        }
    };
    table("  pay rows: the chance that a throw made wins each row (the hit frequency in all):\n",
          [&](std::size_t r, std::size_t n) { return s.rowChanceOverFirst(r, n); }, true);
    table("  the part of the return to player that each row pays (chance times pay):\n",
          [&](std::size_t r, std::size_t n) { return s.rowReturnOverFirst(r, n); }, true);
    if (s.canEnd) {
        out << "  expected wins of each row in a whole game:";
        for (std::size_t r = 0; r < kPayTable.size(); ++r)
            out << (r % 4 == 0 ? "\n   " : "") << "  " << kPayTable[r].triple << ": "
                << fixed(s.rowWinsOverFirst(r, s.steps.size()), 6);
        out << '\n';
    }
}

} // namespace

void printWinChances(std::ostream& out, const ExactFigures& figures)
{
    out << "Chance of a win at each offset width w (the width of the offset draw: Spread after the\n"
           "throw's decrement by one). A throw wins when Triple + Offset equals a triple, so crossing\n"
           "wins (Offset 111, 222, ... landing on a higher triple) count; of the 9 digits times |w|\n"
           "offsets, the pairs that win:\n";
    const WinChance atZero = winChanceAtWidth(0);
    row(out, "w = 0",
        std::to_string(atZero.winningPairs) + "/" + std::to_string(atZero.allPairs) +
            " (the offset is 0: every throw wins by its own triple)");
    printBands(out, 1);
    out << "  negative widths (a game opened with no coins; the offset is one of w .. -1):\n";
    printBands(out, -1);
    out << "  at the widths the cross-check plays:\n";
    for (const auto& [width, chance] : figures.winAtWidth)
        row(out, "w = " + std::to_string(width), fraction(chance) + " = " + fixed(chance.value(), 12));
    const double furthest = builtGameDifference(figures);
    out << "  These are the rules' chances (each digit 1 in 9, each offset 1 in |w|). The game as built\n"
           "  draws (x * n) >> 32 from 32-bit words, so each outcome gets 2^32 / n words give or take\n"
           "  one; at the widths above its chance of a win differs from the rules' by at most "
        << scientific(furthest) << ",\n  far below what a simulation can see.\n\n";
}

void printLongRun(std::ostream& out, const LongRun& run)
{
    out << "Long run of a game that never runs out of coins (Spread alone is a Markov chain; its\n"
           "stationary distribution is solved exactly by balancing the flow across each cut):\n";
    row(out, "hit frequency",
        fixed(run.hitFrequency) + "  (one throw in " + format("%.2f", 1 / run.hitFrequency) + ")");
    row(out, "return to player",
        fixed(run.returnToPlayer) + "  (" + format("%.2f", 100 * run.returnToPlayer) +
            " coins back for every 100 played)");
    row(out, "mean Spread at the start of a throw", fixed(run.meanSpread, 6));
    out << "  distribution of Spread at the start of a throw (share of all throws; every loop of the\n"
           "  chain takes a multiple of 5 throws, so this is a long-run share, not a limit):\n";
    const SpreadBands bands = spreadBands(run);
    for (const SpreadBand& band : bands.bands) {
        const auto bar = static_cast<std::size_t>(band.share * 200 + 0.5);
        out << "    " << format("%4.0f", band.from) << " to " << format("%-4.0f", band.to) << "  "
            << format("%.3e", band.share) << "  " << std::string(bar, '#') << '\n';
    }
    if (bands.restShown)
        out << "    above " << bands.bands.back().to << ": " << scientific(bands.rest) << '\n';
    out << "  pay rows (a throw wins a row when its roll equals the row's triple, crossing wins\n"
           "  included; the return is the chance times the pay, and the rows' returns add up to the\n"
           "  return to player):\n"
           "    row   pays       chance       return\n";
    for (std::size_t r = 0; r < kPayTable.size(); ++r) {
        out << "    " << kPayTable[r].triple << format("%7.0f", kPayTable[r].coinsWon) << "  "
            << fixed(run.rowChance[r]) << "  " << fixed(run.rowChance[r] * kPayTable[r].coinsWon) << '\n';
    }
    out << "  truncation: Spread " << run.lowestSpread << " to " << run.spreadCap
        << " worked out; the distribution above the cap holds at most " << scientific(run.massAboveCap) << "\n\n";
}

void printSession(std::ostream& out, const ExactFigures& figures)
{
    const Session& s = figures.session;
    out << "Stake " << s.stake << " roubles: " << s.startCoins << " coins, starting Spread " << s.startSpread << ".\n";
    if (s.canEnd) {
        row(out, "expected throws until the coins run out", fixed(s.expectedThrows, 6));
        row(out, "median throws until the coins run out", std::to_string(s.medianThrows));
        row(out, "90% of games are over within", std::to_string(s.throws90) + " throws");
        row(out, "chance of ever doubling (" + std::to_string(2 * s.startCoins) + " coins or more)",
            fixed(s.doublingChance));
    } else {
        const std::size_t n = s.steps.size();
        out << "  This stake opens a game of its own kind. It gives " << s.startCoins
            << " coins, so the opening sets no Spread,\n"
               "  yet the throw button stays enabled. Each throw lowers Spread by one, so offsets are\n"
               "  drawn over negative widths (w .. -1) and a throw can win only by an offset of -111,\n"
               "  -222, ... once |w| reaches 111. Each throw costs a coin, so the count falls below 0\n"
               "  at once. The button is disabled only by a throw that leaves exactly 0 coins, and none\n"
               "  ever does: Coins never exceeds Spread (no win pays more coins than it adds to Spread)\n"
               "  and Spread stays below 0. The exact chance of the game ending within "
            << n << " throws is " << (s.endedWithin == 0 ? std::string("exactly 0") : fixed(s.endedWithin))
            << ".\n  So the coins ran out before the first throw and the game never stops: the throws\n"
               "  until the coins run out, their median and 90th percentile are infinite, and doubling\n"
               "  a start of "
            << s.startCoins
            << " coins has no meaning (the count never again reaches the start).\n"
               "  Figures per throw for a player who keeps pressing:\n";
        row(out, "mean coins after " + std::to_string(n) + " throws", fixed(s.steps.back().meanCoins, 6));
        row(out, "10% / 50% / 90% of games hold at most",
            std::to_string(s.steps.back().coinsLow) + " / " + std::to_string(s.steps.back().coinsMedian) + " / " +
                std::to_string(s.steps.back().coinsHigh) + " coins");
        out << "  The long run above is that of games opened with coins. This one has none: Spread\n"
               "  falls without bound, the chance of a win falls like 1/|w|, and the hit frequency and\n"
               "  the return to player per throw tend to 0.\n";
    }
    for (const std::size_t n : figures.returnThrows) {
        const bool beyond = n > s.steps.size();
        row(out, "return to player over the first " + std::to_string(n) + " throws",
            beyond && !s.canEnd ? "not worked out (past --endless-throws)" : fixed(s.returnOverFirst(n)));
    }
    if (s.canEnd) {
        row(out, "return to player over the whole game",
            fixed(s.returnOverGame()) + "  (= 1 - " + std::to_string(s.startCoins) + " / expected throws)");
    }
    printPayRows(out, figures);
    out << "  truncation: Spread " << s.spreadLow << " to " << s.spreadHigh << ", Coins " << s.coinsLow << " to "
        << s.coinsHigh << " carried over " << s.steps.size() << " throws;\n"
        << "  left out by the caps " << scientific(s.leftOut);
    if (s.canEnd)
        out << ", still playing after the last throw carried " << scientific(s.stillPlaying);
    out << "; in all " << scientific(leftOutMass(figures))
        << (leftOutMass(figures) < kLeftOutLimit ? " (under 1e-9)" : " (NOT under 1e-9)") << '\n';
    out << "  exact analysis: " << format("%.3f", figures.seconds) << " s\n\n";
}

std::vector<WidthBand> widthBands(std::int32_t step)
{
    // Past the widest winning offset (the highest triple less the lowest) nothing changes any more.
    const auto [lowest, highest] = std::minmax_element(kTripleForDigit.begin(), kTripleForDigit.end());
    const std::int32_t last = step * (*highest - *lowest + 1);
    std::vector<WidthBand> bands;
    const auto add = [&](std::int32_t from, std::int32_t to, bool open) {
        bands.push_back({from, to, open, winChanceAtWidth(from), winChanceAtWidth(to)});
    };
    std::int32_t bandStart = step;
    std::int64_t bandPairs = winChanceAtWidth(step).winningPairs;
    for (std::int32_t width = step + step; width != last + step; width += step) {
        const std::int64_t pairs = winChanceAtWidth(width).winningPairs;
        if (pairs != bandPairs) {
            add(bandStart, width - step, false);
            bandStart = width;
            bandPairs = pairs;
        }
    }
    add(bandStart, last, true);
    return bands;
}

double builtGameDifference(const ExactFigures& figures)
{
    double furthest = 0;
    for (const auto& [width, chance] : figures.winAtWidth)
        furthest = std::max(furthest, std::abs(builtWinChanceAtWidth(width) - chance.value()));
    return furthest;
}

SpreadBands spreadBands(const LongRun& run)
{
    SpreadBands bands;
    double shown = 0;
    for (std::int32_t from = run.lowestSpread; from <= run.spreadCap; from = (from / 10 + 1) * 10) {
        const std::int32_t to = std::min(run.spreadCap, (from / 10 + 1) * 10 - 1);
        double chance = 0;
        for (std::int32_t s = from; s <= to; ++s)
            chance += run.chanceAt(s);
        shown += chance;
        bands.bands.push_back({from, to, chance});
        if (1 - shown < 1e-7) {
            bands.restShown = true;
            bands.rest = std::max(0.0, 1 - shown);
            break;
        }
    }
    return bands;
}

// Adds the long run's bound above its cap to what the session lost at its caps and by trimming.
// Games still playing count only where the game can end, since there they are an unfinished tail;
// in an endless game they are nearly all the games and no error.
double leftOutMass(const ExactFigures& figures)
{
    const Session& s = figures.session;
    return figures.longRun.massAboveCap + s.leftOut + (s.canEnd ? s.stillPlaying : 0.0);
}

void printComparisons(std::ostream& out, const std::vector<Comparison>& rows, const SimulationPlan& plan,
                      const SimulationResult& result, double seconds)
{
    out << "Monte Carlo cross-check, stake " << plan.stake << ": " << plan.games << " games";
    // The long run and the widths are optional parts of a plan and are named only when it includes
    // them.
    if (plan.longRunThrows > 0)
        out << ", " << plan.longRunThrows << " long-run throws";
    if (!plan.widths.empty())
        out << ", " << plan.throwsPerWidth << " throws per width";
    out << "; seed " << plan.seed << ", " << result.threadsUsed << " threads, " << format("%.2f", seconds) << " s ("
        << format("%.3g", static_cast<double>(result.throwsPlayed) / seconds) << " throws/s).\n"
        << "  Intervals hold the exact figure with at least the confidence of +-4 standard errors, at any\n"
           "  number of games: exact (Clopper-Pearson) bounds for chances, order statistics for quantiles\n"
           "  (open where the games are too few), +-4 standard errors for means from "
        << kFewestForMean << " games on (the long run:\n  each of its chains " << kFewestLongRunThrows
        << " throws or longer); below that a mean is not judged.\n";
    // Column widths are minimums, so a long figure name pushes its row out of line; a row past 255
    // characters would lose its end, newline included.
    char line[256];
    std::snprintf(line, sizeof line, "  %-40s %16s %16s  %-35s %s\n", "figure", "exact", "simulated", "interval",
                  "agrees");
    out << line;
    for (const Comparison& c : rows) {
        std::string interval = "too few samples";
        if (c.judged) {
            // An infinite bound means the interval is open on that side and is written with a
            // round bracket, as in "(-inf, 12]".
            interval = (std::isinf(c.low) ? std::string("(-inf") : "[" + format("%.9g", c.low)) + ", " +
                       (std::isinf(c.high) ? std::string("+inf)") : format("%.9g", c.high) + "]");
        }
        std::snprintf(line, sizeof line, "  %-40s %16.9g %16.9g  %-35s %s\n", c.figure.c_str(), c.exact, c.simulated,
                      interval.c_str(),
                      !c.judged    ? "-"
                      : c.agrees() ? "yes"
                                   : "NO");
        out << line;
    }
    // Counts by agrees() alone, so a row that was not judged has to answer true, or it would be
    // reported as disagreeing while its own line shows "-".
    const auto disagreeing = std::count_if(rows.begin(), rows.end(), [](const Comparison& c) { return !c.agrees(); });
    const auto unjudged = std::count_if(rows.begin(), rows.end(), [](const Comparison& c) { return !c.judged; });
    out << "  ";
    // A disagreement outranks the rest and hides the count of unjudged rows. Without one, 20 rows
    // of which 3 are unjudged read "the 17 figure(s) judged agree; 3 not judged".
    if (disagreeing > 0)
        out << disagreeing << " figure(s) DISAGREE";
    else if (unjudged == 0)
        out << "all figures agree";
    else
        out << "the " << rows.size() - static_cast<std::size_t>(unjudged) << " figure(s) judged agree; " << unjudged
            << " not judged (too few games for an honest interval)";
    out << "\n\n";
}

} // namespace tolmi::odds
