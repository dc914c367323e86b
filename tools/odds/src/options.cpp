#include "options.h"

#include "core/integer_text.h"

#include <map>

namespace tolmi::odds {
namespace {

std::optional<std::int64_t> positiveCount(std::string_view text, std::int64_t most)
{
    const auto value = parseInteger(text);
    if (!value || *value < 1 || *value > most)
        return std::nullopt;
    return *value;
}

} // namespace

ParsedOptions parseOptions(const std::vector<std::string_view>& arguments)
{
    Options options;
    ParsedOptions parsed;
    const auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--simulate") {
            options.simulate = true;
            continue;
        }
        static const std::map<std::string_view, std::int64_t> countsUpTo {{"--throws", 1'000'000},
            {"--games", 1'000'000'000}, {"--seed", 2'147'483'647}, {"--threads", 1024},
            {"--endless-throws", static_cast<std::int64_t>(kMostEndlessThrows)}};
        const bool takesValue = argument == "--stake" || argument == "--svg" || countsUpTo.contains(argument);
        if (!takesValue)
            return fail("unknown option '" + std::string(argument) + "'");
        if (i + 1 >= arguments.size())
            return fail("option " + std::string(argument) + " needs a value");
        const std::string_view value = arguments[++i];

        if (argument == "--stake") {
            const auto stake = parseInteger(value);
            if (!stake)
                return fail("--stake: " + invalidIntegerMessage(value));
            options.stakes.push_back(*stake);
        } else if (argument == "--svg") {
            if (value.empty())
                return fail("--svg needs a file name");
            options.svgPath = std::string(value);
        } else {
            const std::int64_t most = countsUpTo.at(argument);
            const auto count = positiveCount(value, most);
            if (!count)
                return fail(std::string(argument) + ": '" + std::string(value) + "' is not a whole number from 1 to "
                    + std::to_string(most));
            if (argument == "--throws")
                options.returnThrows.push_back(static_cast<std::size_t>(*count));
            else if (argument == "--games")
                options.games = static_cast<std::uint64_t>(*count);
            else if (argument == "--seed")
                options.seed = static_cast<std::uint32_t>(*count);
            else if (argument == "--threads")
                options.threads = static_cast<unsigned>(*count);
            else
                options.endlessThrows = static_cast<std::size_t>(*count);
        }
    }
    if (options.stakes.empty())
        options.stakes.push_back(100);
    if (options.returnThrows.empty())
        options.returnThrows = {10, 100, 1000};
    if (!options.svgPath.empty() && options.stakes.size() > 1)
        return fail("--svg draws one stake; give a single --stake with it");
    parsed.options = std::move(options);
    return parsed;
}

std::string usageText(std::string_view program)
{
    std::string text = "Usage: ";
    text += program;
    text += R"( [options]

The odds of the Tolmi slot game, worked out exactly from its rules (the game's own core
plays every outcome of a throw), and on request checked by simulating the game.

Options:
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

Exit status: 0 when all is well, 1 when a simulated figure disagrees with the exact one
or the truncation leaves out 1e-9 or more, 2 for a wrong command line or an unwritable file.
)";
    return text;
}

} // namespace tolmi::odds
