#include "options.h"
#include "replay.h"
#include "start_search.h"
#include "text_escapes.h"
#include "time_of_day.h"

#include "core/pay_table.h"
#include "core/random_source.h"
#include "core/throw_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tolmi::odds;

namespace {

// The rolls the window shows over its first `count` throws, played as the game plays them.
std::vector<std::int32_t> rollsOf(std::uint32_t seed, const std::string& stakeText, std::size_t count)
{
    tolmi::GameState game = openedGame(stakeText).value();
    tolmi::MersenneSource source(seed);
    std::vector<std::int32_t> rolls;
    for (std::size_t n = 0; n < count; ++n) {
        tolmi::throwOnce(game, source);
        rolls.push_back(game.Roll);
    }
    return rolls;
}

TEST(StartSearch, TheFirstOutputsAreTheGeneratorsOwn)
{
    for (const std::uint32_t seed : {0u, 1u, 5489u, 45'296'316u, 86'399'999u, 0xFFFF'FFFFu}) {
        std::vector<std::uint32_t> outputs(kMostPartialOutputs);
        firstOutputs(seed, outputs);
        std::mt19937 engine(seed);
        for (std::size_t j = 0; j < outputs.size(); ++j)
            ASSERT_EQ(outputs[j], engine()) << "seed " << seed << ", output " << j;
    }
}

// Three moments and stakes drawn at random (the draw fixed, so that a failure can be run again),
// a stake of each kind: one that opens with coins, the capped 50 coins, and no coins.
TEST(StartSearch, FourRollsNameTheMomentTheGameStarted)
{
    std::mt19937 pick(20'270'103);
    std::uniform_int_distribution<std::uint32_t> moment(0, kMillisecondsPerDay - 1);
    for (const std::string stake : {"100", "$1F4", "0"}) {
        const std::uint32_t seed = moment(pick);
        const std::size_t count = stake == "0" ? 7 : 4; // no coins: the first rolls tell less
        const std::vector<std::int32_t> rolls = rollsOf(seed, stake, count);
        const std::vector<std::uint32_t> found = findStarts(openedGame(stake).value(), rolls, {0, kMillisecondsPerDay});
        EXPECT_EQ(found, std::vector<std::uint32_t>{seed}) << "stake " << stake << ", " << formatTimeOfDay(seed);
    }
}

TEST(StartSearch, EveryMomentFoundShowsTheRollsAndNoneIsMissed)
{
    // With no coins the first throws draw over widths -1, -2, ...: three rolls fit a few dozen
    // moments of two minutes. Each found plays them, and a plain search over the same minutes,
    // one seed at a time on the game's own generator, finds the same ones.
    const std::string stake = "2";
    const tolmi::GameState opening = openedGame(stake).value();
    const std::vector<std::int32_t> rolls = rollsOf(40'000'000, stake, 3);
    const SearchSpan minutes{39'940'000, 120'000};
    const std::vector<std::uint32_t> found = findStarts(opening, rolls, minutes);
    std::vector<std::uint32_t> plain;
    for (std::uint32_t seed = minutes.first; seed < minutes.first + minutes.count; ++seed) {
        if (showsRolls(opening, seed, rolls))
            plain.push_back(seed);
    }
    EXPECT_GT(found.size(), 1u);
    EXPECT_EQ(found, plain);
}

TEST(StartSearch, SearchesAcrossMidnight)
{
    EXPECT_EQ(spanAround(30'000, 1).first, kMillisecondsPerDay - 30'000);
    EXPECT_EQ(spanAround(30'000, 1).count, 120'001u);
    EXPECT_EQ(spanAround(43'200'000, 720).count, kMillisecondsPerDay); // the whole day
    const tolmi::GameState opening = openedGame("100").value();
    for (const std::uint32_t seed : {kMillisecondsPerDay - 1, 0u}) {
        const std::vector<std::uint32_t> found = findStarts(opening, rollsOf(seed, "100", 4), spanAround(0, 1));
        EXPECT_EQ(found, std::vector<std::uint32_t>{seed});
    }
}

TEST(StartSearch, NoRollFollowsTheThrowThatLeftNoCoins)
{
    // Five roubles give one coin: a first throw that wins nothing ends the game, and the
    // generator's next roll is never shown.
    const tolmi::GameState opening = openedGame("5").value();
    std::uint32_t seed = 0;
    while (tolmi::payRowFor(rollsOf(seed, "5", 1).front()) != nullptr)
        ++seed;
    const std::vector<std::int32_t> beyond = rollsOf(seed, "5", 2);
    EXPECT_TRUE(showsRolls(opening, seed, std::vector<std::int32_t>{beyond.front()}));
    EXPECT_FALSE(showsRolls(opening, seed, beyond));
    EXPECT_EQ(findStarts(opening, beyond, {seed, 1}), std::vector<std::uint32_t>{});
}

TEST(StartSearch, PrintsTheMomentsThenTheGameOfASingleFit)
{
    FindStartRequest request;
    request.stakeText = "$32";
    request.rolls = {333, 225, 124, 343};
    const SearchSpan span = spanAround(45'296'316, 10);
    request.first = span.first;
    request.count = span.count;
    request.throws = 2;
    std::ostringstream out, err;
    EXPECT_EQ(writeFindStart(out, err, request), 0);
    EXPECT_EQ(out.str(), "12:34:56.316  45296316\n"
                         "One start moment fits. The game from there:\n"
                         "Game started at 12:34:56.316 UTC (seed 45296316), stake text '$32'\n"
                         "Opening: 50 roubles give 10 coins, Spread 15\n"
                         "throw   roll      coins  message               Spread\n"
                         "    1    333         14  Ты выйграл 5 монет!       29\n"
                         "    2    225         13  Ты ничего не выйграл!     28\n"
                         "Stopped after 2 throw(s); the game goes on.\n");
    EXPECT_EQ(err.str(), "");

    request.rolls.back() = 344;
    request.json = true;
    std::ostringstream none, said;
    EXPECT_EQ(writeFindStart(none, said, request), 1);
    EXPECT_EQ(none.str(), "");
    EXPECT_EQ(said.str(), "tolmi-odds: no start moment searched shows the rolls 333,225,124,344 with the stake text "
                          "'$32'\n");
}

TEST(TerminalText, ShowsControlCharactersEscaped)
{
    struct Case {
        std::string text, shown;
    };
    for (const Case& c : std::vector<Case>{{"\x1b]0;x\a", "\\x1b]0;x\\x07"},
                                           {"100\r\n", "100\\x0d\\x0a"},
                                           {std::string("a\0b", 3), "a\\x00b"},
                                           {"\x7f", "\\x7f"},
                                           {"\xc2\x9b"
                                            "2J",
                                            "\\u009b2J"},
                                           {"\xff$", "\\xff$"},
                                           {"\xd0", "\\xd0"},
                                           {"Ёлка $32 \\", "Ёлка $32 \\"}})
        EXPECT_EQ(terminalText(c.text), c.shown) << c.shown;
}

} // namespace
