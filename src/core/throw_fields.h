#pragma once

#include "game_state.h"

#include <concepts>
#include <cstdint>
#include <string_view>

// Where a throw reads Coins and NetLoss and what it writes on its way. The window reads and
// writes the texts of its fields; a game played on integers alone reads its own counters and
// keeps only the message.
namespace tolmi {

template <class Fields>
concept ThrowFields = requires(Fields& fields, std::int32_t value, std::string_view message) {
    { fields.readNetLoss() } -> std::convertible_to<std::int32_t>;
    { fields.readCoins() } -> std::convertible_to<std::int32_t>;
    fields.writeRoll(value);
    fields.writeMessage(message);
    fields.writeCoins(value);
    fields.writeNetLoss(value);
    fields.disableThrow();
};

// Fields given as one callable each, in the order in which a throw reaches them, so that a
// caller can write them as a table: FieldTable{.readNetLoss = ..., .readCoins = ..., ...}.
template <class ReadNetLoss, class ReadCoins, class WriteRoll, class WriteMessage, class WriteCoins, class WriteNetLoss,
          class DisableThrow>
struct FieldTable {
    ReadNetLoss readNetLoss;
    ReadCoins readCoins;
    WriteRoll writeRoll;
    WriteMessage writeMessage;
    WriteCoins writeCoins;
    WriteNetLoss writeNetLoss;
    DisableThrow disableThrow;
};

// The fields of a game without a window: Coins and NetLoss are the game's own counters, which
// the throw itself writes back, so of all the writes only the message is worth keeping.
struct CounterFields {
    const GameState& game;
    std::string_view message{};

    std::int32_t readNetLoss() const noexcept { return game.NetLoss; }
    std::int32_t readCoins() const noexcept { return game.Coins; }
    void writeRoll(std::int32_t) const noexcept {}
    void writeMessage(std::string_view shown) noexcept { message = shown; }
    void writeCoins(std::int32_t) const noexcept {}
    void writeNetLoss(std::int32_t) const noexcept {}
    void disableThrow() const noexcept {}
};

} // namespace tolmi
