#include "replay.h"

#include "start_search.h"
#include "text_escapes.h"
#include "time_of_day.h"

#include "core/failure_text.h"
#include "core/game_state.h"
#include "core/integer_text.h"
#include "core/opening.h"
#include "core/random_source.h"
#include "core/throw_rules.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tolmi::odds {
namespace {

// After a failed opening the coin field keeps the text it was designed with, its own name, and
// every throw fails on it.
constexpr std::string_view kUnopenedCoinField = "Edit3";

// What the failure box shows for a failed conversion: the message, with a full stop after a
// last character that asks for one.
std::string failureBoxText(std::string_view text)
{
    std::string message = invalidIntegerMessage(text);
    if (!message.empty() && wantsFullStop(static_cast<unsigned char>(message.back())))
        message += '.';
    return message;
}

// Characters, not bytes, so that Cyrillic messages line up.
std::string padded(std::string_view text, std::size_t width)
{
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. Five Cyrillic letters
    // take 10 bytes but count as 5, so width 22 adds 17 spaces.
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    // A text as wide as the column or wider still gets one space, to keep it apart from the next
    // field.
    return std::string(text) + std::string(characters < width ? width - characters : 1, ' ');
}

// Right-aligns the value. The width is a minimum: a longer number is written in full and pushes
// the rest of its row to the right.
std::string number(long long value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return text;
}

} // namespace

std::optional<GameState> openedGame(std::string_view stakeText)
{
    const std::optional<std::int32_t> stake = parseInteger(stakeText);
    if (!stake)
        return std::nullopt;
    GameState game;
    game.Coins = coinsForStake(*stake);
    game.Spread = startingSpread(game.Coins, game.Spread);
    return game;
}

ReplaySummary writeReplay(std::ostream& out, const ReplayRequest& request)
{
    const std::string time = formatTimeOfDay(request.millisecond);
    const std::size_t limit = request.throws.value_or(kMostReplayedThrows);
    const std::optional<std::int32_t> stake = parseInteger(request.stakeText);
    const bool json = request.json;

    // The game as it opens: the seed first, then the stake prompt's answer.
    MersenneSource source(request.millisecond);
    GameState game = openedGame(request.stakeText).value_or(GameState{});
    const std::string failure = stake ? std::string() : failureBoxText(request.stakeText);

    if (json) {
        out << "{\"event\":\"opening\",\"time\":\"" << time << "\",\"seed\":" << request.millisecond
            << ",\"stake_text\":" << jsonString(request.stakeText);
        if (stake)
            out << ",\"stake\":" << *stake << ",\"coins\":" << game.Coins << ",\"spread\":" << game.Spread << "}\n";
        else
            out << ",\"failure\":" << jsonString(failure) << ",\"coins_text\":" << jsonString(kUnopenedCoinField)
                << "}\n";
    } else {
        out << "Game started at " << time << " UTC (seed " << request.millisecond << "), stake text '"
            << terminalText(request.stakeText) << "'\n";
        if (stake) {
            out << "Opening: " << *stake << " roubles give " << game.Coins << " coins, Spread " << game.Spread << "\n"
                << "throw   roll      coins  message               Spread\n";
        } else {
            out << "Opening fails: the failure box says \"" << terminalText(failure) << "\"\n"
                << "The coin field keeps its text '" << kUnopenedCoinField << "', so every throw fails on it:\n"
                << "throw  failure\n";
        }
    }

    ReplaySummary summary;
    const std::string throwFailure = failureBoxText(kUnopenedCoinField);
    while (summary.throws < limit && !summary.outOfCoins && out) {
        const std::size_t n = ++summary.throws;
        if (!stake) {
            // The throw stops at reading the coin field: no draw, nothing written.
            if (json)
                out << "{\"event\":\"throw\",\"throw\":" << n << ",\"failure\":" << jsonString(throwFailure) << "}\n";
            else
                out << number(static_cast<long long>(n), 5) << "  " << throwFailure << '\n';
            continue;
        }
        const std::string_view message = throwOnce(game, source);
        summary.outOfCoins = outOfCoins(game);
        if (json) {
            out << "{\"event\":\"throw\",\"throw\":" << n << ",\"roll\":" << game.Roll << ",\"coins\":" << game.Coins
                << ",\"message\":" << jsonString(message) << ",\"spread\":" << game.Spread << "}\n";
        } else {
            out << number(static_cast<long long>(n), 5) << number(game.Roll, 7) << number(game.Coins, 11) << "  "
                << padded(message, 22) << number(game.Spread, 6) << '\n';
        }
    }

    if (json) {
        out << "{\"event\":\"end\",\"throws\":" << summary.throws << ",\"reason\":\""
            << (summary.outOfCoins ? "out of coins" : "throw limit") << "\"}\n";
    } else if (summary.outOfCoins) {
        out << "The coins ran out after " << summary.throws << " throw(s): the throw button is disabled.\n";
    } else {
        out << "Stopped after " << summary.throws << " throw(s)"
            << (request.throws ? "" : ", the most a replay plays unless --throws says otherwise")
            << "; the game goes on.\n";
    }
    return summary;
}

int writeFindStart(std::ostream& out, std::ostream& err, const FindStartRequest& request)
{
    const std::optional<GameState> opening = openedGame(request.stakeText);
    if (!opening)
        throw std::invalid_argument("a stake text that is no integer opens no game to search");
    const std::vector<std::uint32_t> starts =
        findStarts(*opening, request.rolls, {request.first, request.count}, request.threads);

    for (const std::uint32_t seed : starts) {
        if (request.json)
            out << "{\"event\":\"start\",\"time\":\"" << formatTimeOfDay(seed) << "\",\"seed\":" << seed << "}\n";
        else
            out << formatTimeOfDay(seed) << "  " << seed << '\n';
    }
    if (starts.empty()) {
        std::string rolls;
        for (const std::int32_t roll : request.rolls)
            rolls += (rolls.empty() ? "" : ",") + std::to_string(roll);
        err << "tolmi-odds: no start moment " << (request.count < kMillisecondsPerDay ? "searched" : "of the UTC day")
            << " shows the rolls " << rolls << " with the stake text '" << terminalText(request.stakeText) << "'\n";
        return 1;
    }
    if (starts.size() == 1) {
        if (!request.json)
            out << "One start moment fits. The game from there:\n";
        ReplayRequest replay;
        replay.millisecond = starts.front();
        replay.stakeText = request.stakeText;
        replay.throws = request.throws;
        replay.json = request.json;
        writeReplay(out, replay);
    } else if (!request.json) {
        out << starts.size() << " start moments fit: these rolls do not yet tell their games apart; "
            << "give the rolls that followed as well.\n";
    }
    return 0;
}

} // namespace tolmi::odds
