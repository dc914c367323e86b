#pragma once

#include "game_state.h"
#include "pay_table.h"
#include "random_source.h"
#include "throw_fields.h"
#include "wrapping.h"

#include <string_view>

// The rules of one throw, in their order, once for the window and for every tool. The throw
// reads Coins and NetLoss through its fields and writes what it shows back through them. It is
// written for any kind of fields and source, so that a tool or a benchmark playing on integers
// and a MersenneSource gets it inlined, with no virtual call per draw.
namespace tolmi {

// The coin that the throw costs: NetLoss up by one, Coins down by one, from the values read.
constexpr std::int32_t netLossAfterPaying(std::int32_t netLossRead) noexcept { return wrappingAdd(netLossRead, 1); }
constexpr std::int32_t coinsAfterPaying(std::int32_t coinsRead) noexcept { return wrappingSub(coinsRead, 1); }

// Draws the triple, narrows Spread by one and draws the offset over the narrowed width:
// Digit, Triple, Spread and Roll. Exactly two draws, digit first.
template <class Source>
void rollDice(GameState& game, Source& source)
{
    game.Digit = draw(source, 9);
    game.Triple = kTripleForDigit[static_cast<std::size_t>(game.Digit)];
    game.Spread = wrappingSub(game.Spread, 1);
    game.Roll = wrappingAdd(game.Triple, draw(source, game.Spread));
}

// Pays by the row that Roll equals (crossing wins included) and keeps Spread at 1 or more when
// it lands on 0. Returns the outcome's message.
constexpr std::string_view payOut(GameState& game) noexcept
{
    std::string_view message = kNothingWonMessage;
    if (const PayRow* row = payRowFor(game.Roll)) {
        game.Coins = wrappingAdd(game.Coins, row->coinsWon);
        game.NetLoss = wrappingSub(game.NetLoss, row->coinsWon);
        game.Spread = wrappingAdd(game.Spread, row->spreadBonus);
        message = row->message;
    }
    if (game.Spread == 0)
        game.Spread = 1;
    return message;
}

// Whether the throw used up the last coin, which ends the game.
constexpr bool outOfCoins(const GameState& game) noexcept { return game.Coins == 0; }

// A whole throw. A read that fails (throws) stops it where it stands: after a failed NetLoss
// nothing has changed, after a failed Coins only NetLoss has; no draw has been made and no field
// written. The writes come in this order: the roll, the outcome's message, Coins, NetLoss, and
// at the end of the coins the out-of-coins message and the throw disabled.
template <class Source, ThrowFields Fields>
void throwOnce(GameState& game, Source& source, Fields&& fields)
{
    game.NetLoss = netLossAfterPaying(fields.readNetLoss());
    game.Coins = coinsAfterPaying(fields.readCoins());
    rollDice(game, source);
    fields.writeRoll(game.Roll);
    fields.writeMessage(payOut(game));
    fields.writeCoins(game.Coins);
    fields.writeNetLoss(game.NetLoss);
    if (outOfCoins(game)) {
        fields.writeMessage(kNoCoinsMessage);
        fields.disableThrow();
    }
}

// A whole throw on the game's own Coins and NetLoss: for tools and benchmarks that play
// without a window. Returns the message that the window would show.
template <class Source>
std::string_view throwOnce(GameState& game, Source& source)
{
    CounterFields fields{game};
    throwOnce(game, source, fields);
    return fields.message;
}

} // namespace tolmi
