#include "options.h"

#include "core/prompt_limit.h"

#include "start_search.h"
#include "text_escapes.h"
#include "time_of_day.h"

#include "core/integer_text.h"

#include <CLI/CLI.hpp>

namespace tolmi::odds {
namespace {

constexpr std::int64_t kMostThreads = 1024;
constexpr std::int64_t kMostMinutesAround = 720; // either side: the whole day

// Counts are read by the game's integer text conversion too, and must lie from 1 to `most`.
std::optional<std::int64_t> positiveCount(std::string_view text, std::int64_t most)
{
    // An empty result covers text that is no integer as well as a number out of range; callers
    // report both with countError.
    const auto value = parseInteger(text);
    if (!value || *value < 1 || *value > most)
        return std::nullopt;
    return *value;
}

std::string countError(std::string_view option, std::string_view text, std::int64_t most)
{
    return std::string(option) + ": '" + std::string(text) + "' is not a whole number from 1 to " +
           std::to_string(most);
}

struct RawOptions {
    std::vector<std::string> stakes, throws;
    std::optional<std::string> games, seed, threads, endlessThrows, svg, replay, findStart, around,
        within; // set when given
    bool simulate = false, json = false, help = false, version = false;
};

// The command line as texts; the values are read afterwards, by the game's own rules.
std::optional<std::string> readCommandLine(const std::vector<std::string_view>& arguments, RawOptions& raw)
{
    CLI::App app("tolmi-odds", "tolmi-odds");
    app.set_help_flag(); // the usage text is our own
    app.add_flag("-h,--help", raw.help);
    app.add_flag("--version", raw.version);
    app.add_option("--stake", raw.stakes)->allow_extra_args(false);
    app.add_option("--throws", raw.throws)->allow_extra_args(false);
    CLI::Option* simulate = app.add_flag("--simulate", raw.simulate);
    app.add_flag("--json", raw.json);
    const std::vector<std::pair<const char*, std::optional<std::string>*>> single{
        {"--svg", &raw.svg},
        {"--games", &raw.games},
        {"--seed", &raw.seed},
        {"--threads", &raw.threads},
        {"--endless-throws", &raw.endlessThrows},
        {"--replay", &raw.replay},
        {"--find-start", &raw.findStart},
        {"--around", &raw.around},
        {"--within", &raw.within}};
    std::vector<std::string> values(single.size());
    std::vector<CLI::Option*> options;
    for (std::size_t k = 0; k < single.size(); ++k)
        options.push_back(app.add_option(single[k].first, values[k]));
    const auto option = [&](std::string_view name) {
        for (std::size_t k = 0; k < single.size(); ++k) {
            if (single[k].first == name)
                return options[k];
        }
        throw std::logic_error("no such option");
    };
    // A replay and a search play one game each: none of the sheet's options go with them.
    for (const char* game : {"--replay", "--find-start"}) {
        option(game)->excludes(simulate);
        for (const char* sheet : {"--svg", "--games", "--seed", "--endless-throws"})
            option(game)->excludes(option(sheet));
    }
    option("--replay")->excludes(option("--threads"));
    option("--replay")->excludes(option("--find-start"));
    option("--around")->needs(option("--find-start"));
    option("--within")->needs(option("--around"));
    option("--around")->needs(option("--within"));

    // CLI11 reads a vector of arguments from its back.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(std::move(reversed));
    } catch (const CLI::ParseError& error) {
        return std::string(error.what());
    }
    for (std::size_t k = 0; k < single.size(); ++k) {
        if (options[k]->count() > 0)
            *single[k].second = values[k];
    }
    return std::nullopt;
}

// The stake text of one game, as the stake prompt would hold it.
std::optional<std::string> readStakeText(const RawOptions& raw, std::string_view mode, std::string& stakeText)
{
    if (raw.stakes.size() > 1)
        return std::string(mode) + " plays one game: give at most one --stake";
    if (raw.throws.size() > 1)
        return std::string(mode) + " takes at most one --throws";
    if (!raw.stakes.empty())
        stakeText = raw.stakes.front();
    if (!isUtf8(stakeText))
        return std::string("--stake: the text is not UTF-8, so the stake prompt could not hold it");
    // A longer text never reaches the game: its prompt holds no more.
    stakeText = withinPromptLimit(stakeText);
    return std::nullopt;
}

// The rolls of --find-start: whole numbers as the roll field shows them, separated by commas.
std::optional<std::string> readRolls(std::string_view text, std::vector<std::int32_t>& rolls)
{
    if (text.empty())
        return std::string("--find-start needs the rolls seen, in order, separated by commas (333,225,124,343)");
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        const std::string_view item = text.substr(from, comma == std::string_view::npos ? comma : comma - from);
        const auto roll = parseInteger(item);
        if (!roll)
            return "--find-start: '" + std::string(item) + "' is not a roll: give whole numbers separated by commas";
        rolls.push_back(*roll);
        if (comma == std::string_view::npos)
            return std::nullopt;
        from = comma + 1;
    }
}

std::optional<std::string> readFindStart(const RawOptions& raw, Options& options)
{
    FindStartRequest request;
    if (auto error = readRolls(*raw.findStart, request.rolls))
        return error;
    if (auto error = readStakeText(raw, "--find-start", request.stakeText))
        return error;
    if (!parseInteger(request.stakeText))
        return "--find-start: with the stake text '" + request.stakeText +
               "' the game opens with a failure and shows no roll";
    if (!raw.throws.empty()) {
        const auto count = positiveCount(raw.throws.front(), kMostThrows);
        if (!count)
            return countError("--throws", raw.throws.front(), kMostThrows);
        request.throws = static_cast<std::size_t>(*count);
    }
    if (raw.threads) {
        const auto count = positiveCount(*raw.threads, kMostThreads);
        if (!count)
            return countError("--threads", *raw.threads, kMostThreads);
        request.threads = static_cast<unsigned>(*count);
    }
    if (raw.around) {
        const ParsedTime time = parseTimeOfDay(*raw.around);
        if (!time.millisecond)
            return "--around: " + time.error;
        const auto minutes = positiveCount(*raw.within, kMostMinutesAround);
        if (!minutes)
            return countError("--within", *raw.within, kMostMinutesAround);
        const SearchSpan span = spanAround(*time.millisecond, static_cast<std::uint32_t>(*minutes));
        request.first = span.first;
        request.count = span.count;
    }
    request.json = raw.json;
    options.findStart = std::move(request);
    return std::nullopt;
}

std::optional<std::string> readReplay(const RawOptions& raw, Options& options)
{
    ReplayRequest request;
    const ParsedTime time = parseTimeOfDay(*raw.replay);
    if (!time.millisecond)
        return "--replay: " + time.error;
    request.millisecond = *time.millisecond;
    if (auto error = readStakeText(raw, "--replay", request.stakeText))
        return error;
    if (!raw.throws.empty()) {
        const auto count = positiveCount(raw.throws.front(), kMostThrows);
        if (!count)
            return countError("--throws", raw.throws.front(), kMostThrows);
        request.throws = static_cast<std::size_t>(*count);
    }
    request.json = raw.json;
    options.replay = std::move(request);
    return std::nullopt;
}

std::optional<std::string> readOdds(const RawOptions& raw, Options& options)
{
    for (const std::string& text : raw.stakes) {
        const auto stake = parseInteger(text);
        if (!stake)
            return "--stake: " + invalidIntegerMessage(text);
        options.stakes.push_back(*stake);
    }
    for (const std::string& text : raw.throws) {
        const auto count = positiveCount(text, kMostThrows);
        if (!count)
            return countError("--throws", text, kMostThrows);
        options.returnThrows.push_back(static_cast<std::size_t>(*count));
    }
    struct Count {
        const char* option;
        const std::optional<std::string>& text;
        std::int64_t most;
    };
    std::int64_t read[4] = {0, 0, 0, 0};
    const Count counts[4] = {{"--games", raw.games, 1'000'000'000},
                             {"--seed", raw.seed, 2'147'483'647},
                             {"--threads", raw.threads, kMostThreads},
                             {"--endless-throws", raw.endlessThrows, static_cast<std::int64_t>(kMostEndlessThrows)}};
    for (std::size_t k = 0; k < 4; ++k) {
        if (!counts[k].text)
            continue;
        const auto value = positiveCount(*counts[k].text, counts[k].most);
        if (!value)
            return countError(counts[k].option, *counts[k].text, counts[k].most);
        read[k] = *value;
    }
    if (raw.games)
        options.games = static_cast<std::uint64_t>(read[0]);
    if (raw.seed)
        options.seed = static_cast<std::uint32_t>(read[1]);
    if (raw.threads)
        options.threads = static_cast<unsigned>(read[2]);
    if (raw.endlessThrows)
        options.endlessThrows = static_cast<std::size_t>(read[3]);
    if (raw.svg) {
        if (raw.svg->empty())
            return std::string("--svg needs a file name");
        options.svgPath = *raw.svg;
    }
    options.simulate = raw.simulate;
    options.json = raw.json;
    if (options.stakes.empty())
        options.stakes.push_back(100);
    if (options.returnThrows.empty())
        options.returnThrows = {10, 100, 1000};
    if (!options.svgPath.empty() && options.stakes.size() > 1)
        return std::string("--svg draws one stake; give a single --stake with it");
    return std::nullopt;
}

} // namespace

ParsedOptions parseOptions(const std::vector<std::string_view>& arguments)
{
    ParsedOptions parsed;
    RawOptions raw;
    if (auto error = readCommandLine(arguments, raw)) {
        parsed.error = std::move(*error);
        return parsed;
    }
    Options options;
    options.help = raw.help;
    options.version = raw.version;
    std::optional<std::string> error;
    if (raw.replay)
        error = readReplay(raw, options);
    else if (raw.findStart)
        error = readFindStart(raw, options);
    else
        error = readOdds(raw, options);
    if (error) {
        parsed.error = std::move(*error);
        return parsed;
    }
    parsed.options = std::move(options);
    return parsed;
}

std::string usageText(std::string_view program)
{
    std::string text = "Usage: ";
    text += program;
    text += " [options]\n       ";
    text += program;
    text += R"( --replay TIME [--stake TEXT] [--throws N] [--json]
       )";
    text += program;
    text += R"( --find-start R1,R2,... [--stake TEXT] [--around TIME --within MINUTES]
                  [--throws N] [--json] [--threads N]

The odds of the Tolmi slot game, worked out exactly from its rules (the game's own core
plays every outcome of a throw), and on request checked by simulating the game; or one
game replayed throw by throw from the moment it started, or found from the rolls it showed.

Options (a value follows as the next argument or after "=", as in --stake=250):
  --stake TEXT        a stake in roubles, read like the game's stake prompt reads it
                      (decimal, or hexadecimal after $ or 0x); may be given more than once;
                      default 100
  --throws N          report the return to player over the first N throws; may be given
                      more than once; default 10, 100 and 1000
  --svg FILE          write an SVG chart of the coins over the throws for the stake
  --simulate          also play the game (Monte Carlo on every core) and set each simulated
                      figure with its interval beside the exact one; exit status 1 when any
                      disagrees
  --games N           games simulated per stake (default 1000000); the long run plays 20
                      throws and each listed width 1 throw per game
  --seed N            seed of the simulation (default 1); a seed gives the same result on
                      any number of threads
  --threads N         simulation threads (default: one per core)
  --endless-throws N  throws worked out for a stake that opens with no coins, a game
                      that never ends (default 1000, at most 3000)
  --json              print the sheet as one JSON document instead: every figure of the
                      text, each number with all its digits (the simulation's too)
  -h, --help          show this text
  --version           show the version

Replay: the game seeds its draws with the millisecond of the UTC day at which it starts,
so that moment, the stake text and the clicks decide every throw.
  --replay TIME       the UTC time of day the game started: 12:20:30.250, 12:20:30, or the
                      millisecond of the day (0 to 86399999); prints the opening and then
                      one line a throw: its number, the roll, the coins after it, the
                      message the window shows and Spread, until the coins run out
  --stake TEXT        the text answered to the stake prompt (default 100); a text that is
                      no integer replays the failure the game shows and the throws that
                      fail after it
  --throws N          stop after N throws (default: at the end of the game, at most 100000)
  --json              print JSON lines instead: one object for the opening, one a throw and
                      one for the end

Finding the start: the game never shows the moment it started, but its first rolls follow
from it. Every millisecond of the UTC day (86,400,000 of them) is tried on every core, in a
few seconds.
  --find-start R1,R2,...
                      the rolls seen, in the order of the throws, separated by commas; prints
                      every start moment whose game shows them, one a line (HH:MM:SS.mmm and
                      the millisecond of the day, as --replay takes them), then, when exactly
                      one fits, that game as --replay prints it
  --stake TEXT        the text answered to the stake prompt (default 100); it must be an
                      integer, or the game shows no roll
  --around TIME       search only the moments within --within MINUTES (1 to 720) of TIME,
  --within MINUTES    across midnight where the span reaches it
  --throws N          the replay of a single fit stops after N throws
  --json              print JSON lines instead: one object a moment, then the replay's lines
  --threads N         search threads (default: one per core the process may use)
How many rolls: each roll fits about one moment in a hundred, or fewer, so four rolls
usually leave the true moment alone (three leave some twenty of the day); a stake of 2
roubles or less, whose first throws draw over widths -1, -2, ..., needs seven. When several
moments fit, the rolls given do not yet tell those games apart: add the rolls that came
next. A game shows no roll after the throw that leaves it no coins.

Exit status: 0 when all is well, 1 when a simulated figure disagrees with the exact one
or the truncation leaves out 1e-9 or more, or when no start moment fits the rolls; 2 for
a wrong command line or output that cannot be written.
)";
    return text;
}

std::string versionText() { return std::string("tolmi-odds ") + TOLMI_ODDS_VERSION + "\n"; }

} // namespace tolmi::odds
