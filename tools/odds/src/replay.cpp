/*
 * Replays one game from its starting millisecond and writes it as a table or as JSON lines. The
 * millisecond seeds the generator and the stake text sets the opening, after which throwOnce moves
 * the same GameState and source forward, so the throws must be played in order. If the stake text
 * is no integer, the opening fails and each throw reports the same failure without touching the
 * generator. Writing ends when the coins run out, at the throw limit or when the stream fails.
 */
#include "replay.h"

#include "time_of_day.h"

#include "core/failure_text.h"
#include "core/game_state.h"
#include "core/integer_text.h"
#include "core/opening.h"
#include "core/random_source.h"
#include "core/throw_rules.h"

#include <cstdio>
#include <optional>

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

std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Holds the backslash, the u, four digits and the closing zero: 7 characters.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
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

ReplaySummary writeReplay(std::ostream& out, const ReplayRequest& request)
{
    const std::string time = formatTimeOfDay(request.millisecond);
    // The fallback also ends a replay whose opening failed, as such a game has no coins to run out
    // of.
    const std::size_t limit = request.throws.value_or(kMostReplayedThrows);
    const std::optional<std::int32_t> stake = parseInteger(request.stakeText);
    const bool json = request.json;

    // The game as it opens: the seed first, then the stake prompt's answer.
    MersenneSource source(request.millisecond);
    GameState game;
    std::string failure;
    if (stake) {
        game.Coins = coinsForStake(*stake);
        game.Spread = startingSpread(game.Coins, game.Spread);
    } else {
        failure = failureBoxText(request.stakeText);
    }

    if (json) {
        // The object stays open here; the branches for a good and a failed opening add their own
        // fields and close it.
        out << "{\"event\":\"opening\",\"time\":\"" << time << "\",\"seed\":" << request.millisecond
            << ",\"stake_text\":" << jsonString(request.stakeText);
        if (stake)
            out << ",\"stake\":" << *stake << ",\"coins\":" << game.Coins << ",\"spread\":" << game.Spread << "}\n";
        else
            out << ",\"failure\":" << jsonString(failure) << ",\"coins_text\":" << jsonString(kUnopenedCoinField)
                << "}\n";
    } else {
        out << "Game started at " << time << " UTC (seed " << request.millisecond << "), stake text '"
            << request.stakeText << "'\n";
        if (stake) {
            out << "Opening: " << *stake << " roubles give " << game.Coins << " coins, Spread " << game.Spread << "\n"
                << "throw   roll      coins  message               Spread\n";
        } else {
            out << "Opening fails: the failure box says \"" << failure << "\"\n"
                << "The coin field keeps its text '" << kUnopenedCoinField << "', so every throw fails on it:\n"
                << "throw  failure\n";
        }
    }

    ReplaySummary summary;
    // The same for each failing throw, so it is built once.
    const std::string throwFailure = failureBoxText(kUnopenedCoinField);
    // The opening is not tested for coins, so with a limit of 1 or more a game that starts with
    // none still throws. Testing out stops the replay soon after a write fails.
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
            // The widths 5, 7, 11, 2 + 22 and 6 match the heading written at the opening; change
            // both together.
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
        // The added words appear when the default limit stopped the replay, not one the user gave.
        out << "Stopped after " << summary.throws << " throw(s)"
            << (request.throws ? "" : ", the most a replay plays unless --throws says otherwise")
            << "; the game goes on.\n";
    }
    return summary;
}

} // namespace tolmi::odds
