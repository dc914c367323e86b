#include "sheet_json.h"

#include "report.h"
#include "text_escapes.h"

#include "core/pay_table.h"

#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace tolmi::odds {
namespace {

// Writes JSON as it goes, with the commas between members and elements.
class JsonOut {
public:
    explicit JsonOut(std::ostream& out) : out_(out) {}

    JsonOut& key(const char* name)
    {
        separate();
        out_ << '"' << name << "\":";
        keyed_ = true;
        return *this;
    }
    void open(char bracket)
    {
        separate();
        out_ << bracket;
        first_.push_back(true);
    }
    void close(char bracket)
    {
        first_.pop_back();
        out_ << bracket;
    }
    void value(double number)
    {
        separate();
        if (!std::isfinite(number)) {
            out_ << "null"; // JSON has no infinity: an open end of an interval
            return;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", number);
        out_ << text;
    }
    void value(std::int64_t number)
    {
        separate();
        out_ << number;
    }
    void value(std::int32_t number) { value(std::int64_t{number}); }
    void value(std::size_t number)
    {
        separate();
        out_ << number;
    }
    void value(std::uint64_t number, int) // a count that may not fit int64 in theory
    {
        separate();
        out_ << number;
    }
    void value(bool flag)
    {
        separate();
        out_ << (flag ? "true" : "false");
    }
    void value(const std::string& text)
    {
        separate();
        out_ << jsonString(text);
    }
    void null()
    {
        separate();
        out_ << "null";
    }

private:
    void separate()
    {
        if (keyed_) {
            keyed_ = false;
            return;
        }
        if (!first_.empty()) {
            if (!first_.back())
                out_ << ',';
            first_.back() = false;
        }
    }

    std::ostream& out_;
    std::vector<bool> first_;
    bool keyed_ = false;
};

std::string reduced(const WinChance& chance)
{
    if (chance.winningPairs == 0)
        return "0";
    const std::int64_t divisor = std::gcd(chance.winningPairs, chance.allPairs);
    return std::to_string(chance.winningPairs / divisor) + "/" + std::to_string(chance.allPairs / divisor);
}

void writeChance(JsonOut& json, const WinChance& chance)
{
    json.key("winning_pairs").value(chance.winningPairs);
    json.key("all_pairs").value(chance.allPairs);
    json.key("fraction").value(reduced(chance));
    json.key("chance").value(chance.value());
}

void writeWinChances(JsonOut& json, const ExactFigures& figures)
{
    json.key("win_chances").open('{');
    json.key("at_width_0").open('{');
    writeChance(json, winChanceAtWidth(0));
    json.close('}');
    json.key("bands").open('[');
    for (const std::int32_t step : {1, -1}) {
        for (const WidthBand& band : widthBands(step)) {
            json.open('{');
            json.key("from").value(band.from);
            if (band.open)
                json.key("to").null();
            else
                json.key("to").value(band.to);
            json.key("winning_pairs").value(band.atFrom.winningPairs);
            json.key("pairs_per_unit_of_width").value(band.atFrom.allPairs / std::abs(std::int64_t{band.from}));
            json.key("chance_at_from").value(band.atFrom.value());
            json.key("chance_at_to").value(band.atTo.value());
            json.close('}');
        }
    }
    json.close(']');
    json.key("checked_widths").open('[');
    for (const auto& [width, chance] : figures.winAtWidth) {
        json.open('{');
        json.key("width").value(width);
        writeChance(json, chance);
        json.close('}');
    }
    json.close(']');
    json.key("built_game_differs_by_at_most").value(builtGameDifference(figures));
    json.close('}');
}

void writeLongRun(JsonOut& json, const LongRun& run)
{
    json.key("long_run").open('{');
    json.key("hit_frequency").value(run.hitFrequency);
    json.key("throws_per_hit").value(1 / run.hitFrequency);
    json.key("return_to_player").value(run.returnToPlayer);
    json.key("mean_spread").value(run.meanSpread);
    const SpreadBands bands = spreadBands(run);
    json.key("spread_distribution").open('[');
    for (const SpreadBand& band : bands.bands) {
        json.open('{');
        json.key("from").value(band.from);
        json.key("to").value(band.to);
        json.key("share").value(band.share);
        json.close('}');
    }
    json.close(']');
    if (bands.restShown)
        json.key("share_above_distribution").value(bands.rest);
    json.key("pay_rows").open('[');
    for (std::size_t r = 0; r < kPayTable.size(); ++r) {
        json.open('{');
        json.key("triple").value(kPayTable[r].triple);
        json.key("pays").value(kPayTable[r].coinsWon);
        json.key("chance").value(run.rowChance[r]);
        json.key("return").value(run.rowChance[r] * kPayTable[r].coinsWon);
        json.close('}');
    }
    json.close(']');
    json.key("truncation").open('{');
    json.key("spread_low").value(run.lowestSpread);
    json.key("spread_cap").value(run.spreadCap);
    json.key("mass_above_cap").value(run.massAboveCap);
    json.close('}');
    json.close('}');
}

void writeSession(JsonOut& json, const ExactFigures& figures)
{
    const Session& s = figures.session;
    json.key("stake").value(s.stake);
    json.key("coins").value(s.startCoins);
    json.key("starting_spread").value(s.startSpread);
    json.key("can_end").value(s.canEnd);
    if (s.canEnd) {
        json.key("expected_throws").value(s.expectedThrows);
        json.key("median_throws").value(s.medianThrows);
        json.key("throws_90_percent").value(s.throws90);
        json.key("doubling_coins").value(2 * s.startCoins);
        json.key("doubling_chance").value(s.doublingChance);
        json.key("return_over_game").value(s.returnOverGame());
    } else {
        json.key("throws_carried").value(s.steps.size());
        json.key("chance_ended_within_throws_carried").value(s.endedWithin);
        json.key("mean_coins_after_throws_carried").value(s.steps.back().meanCoins);
        json.key("coins_10_percent").value(s.steps.back().coinsLow);
        json.key("coins_50_percent").value(s.steps.back().coinsMedian);
        json.key("coins_90_percent").value(s.steps.back().coinsHigh);
    }
    // The hit frequency over some throws: the chances of the pay rows added up.
    const auto hits = [&](std::size_t n) {
        double sum = 0;
        for (std::size_t r = 0; r < kPayTable.size(); ++r)
            sum += s.rowChanceOverFirst(r, n);
        return sum;
    };
    json.key("return_over_first").open('[');
    for (const std::size_t n : figures.returnThrows) {
        json.open('{');
        json.key("throws").value(n);
        if (n > s.steps.size() && !s.canEnd) {
            json.key("return").null(); // past the throws carried
        } else {
            json.key("return").value(s.returnOverFirst(n));
            json.key("hit_frequency").value(hits(n));
        }
        json.close('}');
    }
    json.close(']');
    json.key(s.canEnd ? "hit_frequency_over_game" : "hit_frequency_over_throws_carried").value(hits(s.steps.size()));

    json.key("pay_rows").open('[');
    for (std::size_t r = 0; r < kPayTable.size(); ++r) {
        json.open('{');
        json.key("triple").value(kPayTable[r].triple);
        json.key("pays").value(kPayTable[r].coinsWon);
        json.key("over_first").open('[');
        for (const std::size_t n : figures.returnThrows) {
            if (n > s.steps.size() && !s.canEnd)
                continue;
            json.open('{');
            json.key("throws").value(n);
            json.key("chance").value(s.rowChanceOverFirst(r, n));
            json.key("return").value(s.rowReturnOverFirst(r, n));
            json.key("wins").value(s.rowWinsOverFirst(r, n));
            json.close('}');
        }
        json.close(']');
        const char* whole = s.canEnd ? "whole_game" : "throws_carried";
        json.key(whole).open('{');
        json.key("chance").value(s.rowChanceOverFirst(r, s.steps.size()));
        json.key("return").value(s.rowReturnOverFirst(r, s.steps.size()));
        json.key("wins").value(s.rowWinsOverFirst(r, s.steps.size()));
        json.close('}');
        json.close('}');
    }
    json.close(']');

    json.key("truncation").open('{');
    json.key("spread_low").value(s.spreadLow);
    json.key("spread_high").value(s.spreadHigh);
    json.key("coins_low").value(s.coinsLow);
    json.key("coins_high").value(s.coinsHigh);
    json.key("throws_carried").value(s.steps.size());
    json.key("left_out_by_caps").value(s.leftOut);
    if (s.canEnd)
        json.key("still_playing_after_last_throw").value(s.stillPlaying);
    json.key("left_out_in_all").value(leftOutMass(figures));
    json.key("under_limit").value(leftOutMass(figures) < kLeftOutLimit);
    json.close('}');
    json.key("exact_analysis_seconds").value(figures.seconds);
}

void writeSimulation(JsonOut& json, const SimulatedSheet& sim)
{
    json.key("simulation").open('{');
    json.key("games").value(sim.plan.games, 0);
    json.key("long_run_throws").value(sim.plan.longRunThrows, 0);
    json.key("throws_per_width").value(sim.plan.throwsPerWidth, 0);
    json.key("seed").value(std::int64_t{sim.plan.seed});
    json.key("threads").value(std::int64_t{sim.result.threadsUsed});
    json.key("seconds").value(sim.seconds);
    json.key("throws_played").value(sim.result.throwsPlayed, 0);
    json.key("figures").open('[');
    bool allAgree = true;
    for (const Comparison& c : sim.rows) {
        json.open('{');
        json.key("figure").value(c.figure);
        json.key("exact").value(c.exact);
        json.key("simulated").value(c.simulated);
        json.key("judged").value(c.judged);
        if (c.judged) {
            json.key("low").value(c.low); // null where the interval is open
            json.key("high").value(c.high);
        }
        json.key("agrees").value(c.agrees());
        json.close('}');
        allAgree = allAgree && c.agrees();
    }
    json.close(']');
    json.key("all_agree").value(allAgree);
    json.close('}');
}

} // namespace

void writeSheetJson(std::ostream& out, const std::vector<StakeSheet>& stakes, bool allWell)
{
    JsonOut json(out);
    json.open('{');
    json.key("tool").value(std::string("tolmi-odds"));
    json.key("version").value(std::string(TOLMI_ODDS_VERSION));
    if (!stakes.empty()) {
        writeWinChances(json, stakes.front().figures);
        writeLongRun(json, stakes.front().figures.longRun);
    }
    json.key("stakes").open('[');
    for (const StakeSheet& stake : stakes) {
        json.open('{');
        writeSession(json, stake.figures);
        if (!stake.chartPath.empty())
            json.key("chart").value(stake.chartPath);
        if (stake.simulated)
            writeSimulation(json, *stake.simulated);
        json.close('}');
    }
    json.close(']');
    json.key("all_well").value(allWell);
    json.close('}');
    out << '\n';
}

} // namespace tolmi::odds
