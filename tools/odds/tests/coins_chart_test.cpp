/*
 * Checks the SVG text drawn for a session and the file written from it. The session is filled in
 * by hand with two throws, so the number of shapes and points can be told in advance. The tests
 * search for pieces of the text and leave exact positions and styling open.
 */
#include "coins_chart.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tolmi::odds;

namespace {

// A hand-made game: 2 coins, ends after 1 or 2 throws.
Session tinyGame()
{
    Session s;
    s.stake = 10;
    s.startCoins = 2;
    s.startSpread = 15;
    s.canEnd = true;
    ThrowStep first;
    first.playing = 1;
    first.meanCoins = 1;
    first.coinsLow = 1;
    first.coinsMedian = 1;
    first.coinsHigh = 1;
    // The coin fields stay at their default 0, which is what a game that has ended counts as
    // holding.
    ThrowStep second;
    second.playing = 1;
    second.endsHere = 1;
    s.steps = {first, second};
    return s;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(CoinsChart, DrawsBandMeanMedianAndShareStillPlaying)
{
    const std::string svg = coinsChartSvg(tinyGame());
    // A reverse search limited to position 0 can match only at the very start.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("stake 10 roubles, 2 coins, Spread 15"), std::string::npos);
    EXPECT_EQ(occurrences(svg, "<path"), 1u);     // the band
    EXPECT_EQ(occurrences(svg, "<polyline"), 3u); // median, mean, games still playing
    EXPECT_NE(svg.find("games still playing"), std::string::npos);
    // Three points (start and two throws): the band goes out along 3 and back along 3.
    const auto bandStart = svg.find("<path d=\"M");
    // The 9 steps over `<path d="`, whose own quote would otherwise be found as the closing one.
    const auto bandEnd = svg.find('"', bandStart + 9);
    // Six points make one "M" and five " L".
    EXPECT_EQ(occurrences(svg.substr(bandStart, bandEnd - bandStart), " L"), 5u);
}

TEST(CoinsChart, SaysWhenTheGameCannotEnd)
{
    Session s = tinyGame();
    s.canEnd = false;
    // The chance of ending is cleared along with `canEnd`, so that the session does not contradict
    // itself.
    s.steps[1].endsHere = 0;
    s.steps[1].meanCoins = -2;
    s.steps[1].coinsLow = -2;
    const std::string svg = coinsChartSvg(s);
    EXPECT_NE(svg.find("never ends"), std::string::npos);
    EXPECT_EQ(svg.find("games still playing"), std::string::npos);
    EXPECT_NE(svg.find(">-2</text>"), std::string::npos); // the coin axis reaches below 0
}

TEST(CoinsChart, WritesTheFileAndReportsOneItCannotWrite)
{
    const auto path = std::filesystem::temp_directory_path() / "tolmi_odds_chart_test.svg";
    writeCoinsChart(tinyGame(), path.string());
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // Drawing the session a second time for the comparison also requires equal sessions to give
    // equal text.
    EXPECT_EQ(text.str(), coinsChartSvg(tinyGame()));
    std::filesystem::remove(path);
    // The folder does not exist, so the writer has to report the failure by throwing.
    EXPECT_THROW(writeCoinsChart(tinyGame(), "/nonexistent-folder/chart.svg"), std::runtime_error);
}

} // namespace
