/*
 * Plays a throw on the counters in one shared GameState: the coin is paid, the dice are rolled,
 * and the pay row that Roll matches is credited. The roll must precede the payout, which looks up
 * Roll.
 */
#include "throw_rules.h"

#include "pay_table.h"
#include "wrapping.h"

namespace tolmi {

std::int32_t netLossAfterPaying(std::int32_t netLossRead) noexcept { return wrappingAdd(netLossRead, 1); }

std::int32_t coinsAfterPaying(std::int32_t coinsRead) noexcept { return wrappingSub(coinsRead, 1); }

void rollDice(GameState& game, RandomSource& source)
{
    game.Digit = draw(source, 9);
    game.Triple = kTripleForDigit[static_cast<std::size_t>(game.Digit)];
    game.Spread = wrappingSub(game.Spread, 1);
    // The offset uses the narrowed Spread: 5 becomes 4 and gives 0 to 3, while 1 becomes 0 and
    // gives 0.
    game.Roll = wrappingAdd(game.Triple, draw(source, game.Spread));
}

std::string_view payOut(GameState& game) noexcept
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

std::string_view throwOnce(GameState& game, RandomSource& source)
{
    game.NetLoss = netLossAfterPaying(game.NetLoss);
    game.Coins = coinsAfterPaying(game.Coins);
    rollDice(game, source);
    const std::string_view message = payOut(game);
    // Tested after the payout, so a win on the last coin keeps the game going.
    return outOfCoins(game) ? kNoCoinsMessage : message;
}

} // namespace tolmi
