#include "options.h"

#include "core/prompt_limit.h"

#include "time_of_day.h"

#include "core/integer_text.h"

#include <CLI/CLI.hpp>

namespace tolmi::odds {
namespace {

// Counts are read by the game's integer text conversion too, and must lie from 1 to `most`.
std::optional<std::int64_t> positiveCount(std::string_view text, std::int64_t most)
{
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

// Only what the stake prompt can hold: UTF-8 text.
bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

struct RawOptions {
    std::vector<std::string> stakes, throws;
    std::optional<std::string> games, seed, threads, endlessThrows, svg, replay; // set when given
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
    const std::vector<std::pair<const char*, std::optional<std::string>*>> single{
        {"--svg", &raw.svg},
        {"--games", &raw.games},
        {"--seed", &raw.seed},
        {"--threads", &raw.threads},
        {"--endless-throws", &raw.endlessThrows},
        {"--replay", &raw.replay}};
    std::vector<std::string> values(single.size());
    std::vector<CLI::Option*> options;
    for (std::size_t k = 0; k < single.size(); ++k)
        options.push_back(app.add_option(single[k].first, values[k]));
    CLI::Option* replay = options.back();
    app.add_flag("--json", raw.json)->needs(replay);
    replay->excludes(simulate);
    for (std::size_t k = 0; k + 1 < options.size(); ++k)
        replay->excludes(options[k]);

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

std::optional<std::string> readReplay(const RawOptions& raw, Options& options)
{
    ReplayRequest request;
    const ParsedTime time = parseTimeOfDay(*raw.replay);
    if (!time.millisecond)
        return "--replay: " + time.error;
    request.millisecond = *time.millisecond;
    if (raw.stakes.size() > 1)
        return std::string("--replay plays one game: give at most one --stake");
    if (raw.throws.size() > 1)
        return std::string("--replay takes at most one --throws");
    if (!raw.stakes.empty())
        request.stakeText = raw.stakes.front();
    if (!isUtf8(request.stakeText))
        return std::string("--stake: the text is not UTF-8, so the stake prompt could not hold it");
    // A longer text never reaches the game: its prompt holds no more.
    request.stakeText = withinPromptLimit(request.stakeText);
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
                             {"--threads", raw.threads, 1024},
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
    if (auto error = raw.replay ? readReplay(raw, options) : readOdds(raw, options)) {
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

The odds of the Tolmi slot game, worked out exactly from its rules (the game's own core
plays every outcome of a throw), and on request checked by simulating the game; or one
game replayed throw by throw from the moment it started.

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

Exit status: 0 when all is well, 1 when a simulated figure disagrees with the exact one
or the truncation leaves out 1e-9 or more, 2 for a wrong command line or output that
cannot be written.
)";
    return text;
}

std::string versionText() { return std::string("tolmi-odds ") + TOLMI_ODDS_VERSION + "\n"; }

} // namespace tolmi::odds
