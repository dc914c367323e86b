/*
 * Checks the reading and writing of times of day, then the transcript of a game replayed from a
 * start millisecond and a stake text. The replay tests build a request, catch the output in a
 * string and split it into lines, which they compare by position: the opening first, then the
 * throws, then the end. Expected lines can be spelled out exactly because the same request gives
 * the same game.
 */
#include "replay.h"
#include "time_of_day.h"

#include "core/opening.h"
#include "core/random_source.h"
#include "core/throw_rules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace tolmi::odds;

namespace {

struct TimeCase {
    const char* text;
    std::uint32_t millisecond;
};

// The parameterised cases run under the name Cases/TimeOfDay, so the plain tests called TimeOfDay
// form a separate suite and the two do not clash.
class TimeOfDay : public ::testing::TestWithParam<TimeCase> {};

// Text with colons is a clock time and bare digits are milliseconds, where leading zeros change
// nothing. A short fraction is filled up on the right: .2 is 200 ms and .25 is 250 ms. The hour
// may have one digit: 9:05:00 is 9 * 3,600,000 + 5 * 60,000 = 32,700,000.
TEST_P(TimeOfDay, ReadsToTheMillisecondOfTheDay)
{
    const ParsedTime parsed = parseTimeOfDay(GetParam().text);
    ASSERT_TRUE(parsed.millisecond) << parsed.error;
    EXPECT_EQ(*parsed.millisecond, GetParam().millisecond);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, TimeOfDay,
    ::testing::Values(TimeCase {"00:00:00.000", 0}, TimeCase {"0", 0}, TimeCase {"23:59:59.999", 86'399'999},
        TimeCase {"86399999", 86'399'999}, TimeCase {"12:20:30.250", 44'430'250}, TimeCase {"12:20:30", 44'430'000},
        TimeCase {"12:20:30.25", 44'430'250}, TimeCase {"12:20:30.2", 44'430'200}, TimeCase {"9:05:00", 32'700'000},
        TimeCase {"000044430250", 44'430'250}));
// clang-format on

TEST(TimeOfDay, WritesWhatItReads)
{
    for (const std::uint32_t ms : {0u, 1u, 44'430'250u, 86'399'999u})
        EXPECT_EQ(parseTimeOfDay(formatTimeOfDay(ms)).millisecond, ms);
    // 3,723,004 = 3,600,000 + 2 * 60,000 + 3 * 1,000 + 4, with every field padded to its full
    // width.
    EXPECT_EQ(formatTimeOfDay(3'723'004), "01:02:03.004");
}

TEST(TimeOfDay, RefusesTextsThatAreNoTime)
{
    // Blanks and signs are refused, minutes and seconds need two digits, and a fraction needs one
    // to three. The last text is too large even for 64 bits, so it must be refused without
    // wrapping round to a valid time.
    for (const char* text :
         {"", " 1", "1 ", "+5", "1e3", "12:20", "12:20:30:40", "12:2:30", "123:20:30", "12:20:3", "12:20:30.",
          "12:20:30.1234", "12:20:30.-1", "-12:20:30", "12-20-30", "99999999999999999999999"}) {
        const ParsedTime parsed = parseTimeOfDay(text);
        EXPECT_FALSE(parsed.millisecond) << "'" << text << "'";
        EXPECT_NE(parsed.error.find(std::string("'") + text + "'"), std::string::npos) << parsed.error;
    }
}

// A newline at the very end adds no empty entry, so the size is the number of lines written; blank
// lines in between do count.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        found.push_back(line);
    return found;
}

// Leaving out throws keeps the request's limit empty, so the game may run until its coins are
// gone.
std::string replay(std::uint32_t ms, std::string stake, std::optional<std::size_t> throws = {}, bool json = false)
{
    ReplayRequest request;
    request.millisecond = ms;
    request.stakeText = std::move(stake);
    request.throws = throws;
    request.json = json;
    std::ostringstream out;
    writeReplay(out, request);
    return out.str();
}

TEST(Replay, PlaysToTheThrowThatLeavesNoCoins)
{
    const std::vector<std::string> json = lines(replay(44'430'250, "$64", {}, true));
    // An opening, at least one throw and an end. This also keeps the subtraction of 2 below from
    // wrapping round.
    ASSERT_GE(json.size(), 3u);
    EXPECT_EQ(json.front(), "{\"event\":\"opening\",\"time\":\"12:20:30.250\",\"seed\":44430250,\"stake_text\":\"$64\","
                            "\"stake\":100,\"coins\":20,\"spread\":25}");
    // One line a throw between the opening and the end; only the last leaves 0 coins.
    const std::size_t throws = json.size() - 2;
    EXPECT_EQ(json.back(), "{\"event\":\"end\",\"throws\":" + std::to_string(throws) + ",\"reason\":\"out of coins\"}");
    // The opening is entry 0, so throw n is entry n.
    for (std::size_t n = 1; n <= throws; ++n) {
        const std::string& line = json[n];
        EXPECT_TRUE(line.starts_with("{\"event\":\"throw\",\"throw\":" + std::to_string(n) + ",")) << line;
        // Comparing the two truth values checks both directions: the last throw must show 0 coins
        // and no earlier one may.
        EXPECT_EQ(line.find(",\"coins\":0,") != std::string::npos, n == throws) << line;
        EXPECT_EQ(line.find("У вас нет монет!") != std::string::npos, n == throws) << line;
    }
    // The text form has the same throws.
    const std::vector<std::string> text = lines(replay(44'430'250, "$64"));
    // The text form puts four more lines around the throws.
    EXPECT_EQ(text.size(), throws + 4);
    EXPECT_EQ(text.back(),
              "The coins ran out after " + std::to_string(throws) + " throw(s): the throw button is disabled.");
}

TEST(Replay, TheSameMillisecondGivesTheSameGameAndAnotherDoesNot)
{
    // The millisecond serves as the seed, so the two transcripts must match character for
    // character.
    EXPECT_EQ(replay(5, "250", 30), replay(5, "250", 30));
    EXPECT_NE(replay(5, "250", 30), replay(6, "250", 30));
}

TEST(Replay, StopsAtTheThrowLimitOfAGameThatGoesOn)
{
    // Two roubles give no coins: the game never ends, and the replay stops at the limit.
    const std::vector<std::string> json = lines(replay(0, "2", 40, true));
    // The opening, 40 throws and the end.
    ASSERT_EQ(json.size(), 42u);
    EXPECT_NE(json.front().find("\"coins\":0,\"spread\":0"), std::string::npos);
    // Each throw costs a coin and none wins, so the 40th leaves 0 - 40 = -40.
    EXPECT_NE(json[40].find("\"coins\":-40,"), std::string::npos); // no win below width -110
    EXPECT_EQ(json.back(), "{\"event\":\"end\",\"throws\":40,\"reason\":\"throw limit\"}");
    EXPECT_EQ(lines(replay(0, "2", 40)).back(), "Stopped after 40 throw(s); the game goes on.");
}

TEST(Replay, AStakeThatIsNoIntegerFailsLikeTheGame)
{
    const std::vector<std::string> text = lines(replay(1, "abc", 2));
    // Two throws and five other lines. The throws are still made after the failed opening, and
    // each fails in turn because the coins field holds the text Edit3, not a number.
    ASSERT_EQ(text.size(), 7u);
    EXPECT_EQ(text[1], "Opening fails: the failure box says \"'abc' is not a valid integer value.\"");
    EXPECT_EQ(text[4], "    1  'Edit3' is not a valid integer value.");
    EXPECT_EQ(text[5], "    2  'Edit3' is not a valid integer value.");

    // JSON carries any text the prompt can hold, quotes and control characters included.
    const std::vector<std::string> json = lines(replay(1, "a\"\\\tb", 1, true));
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(json[0], R"({"event":"opening","time":"00:00:00.001","seed":1,"stake_text":"a\"\\\u0009b",)"
                       R"("failure":"'a\"\\\u0009b' is not a valid integer value.","coins_text":"Edit3"})");
    EXPECT_EQ(json[1], R"({"event":"throw","throw":1,"failure":"'Edit3' is not a valid integer value."})");
    // The empty text the emptied field gives.
    EXPECT_NE(replay(1, "", 1).find("\"'' is not a valid integer value.\""), std::string::npos);
}

TEST(Replay, StopsWritingOnceTheOutputFails)
{
    ReplayRequest request;
    request.stakeText = "2"; // a game that would go on for the whole default limit
    std::ostringstream out;
    // The stream is bad before the first write, so the replay must notice it before counting a
    // throw.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(writeReplay(out, request).throws, 0u);
}

} // namespace
