#include "Unit1.h"

#include "Unit1_form.h"
#include "core/opening.h"
#include "core/throw_rules.h"
#include "platform/dialogs/input_box.h"
#include "platform/system_random.h"
#include "platform/sysutils.h"

Tchis* chis = nullptr;

namespace {
tolmi::GameState state;
} // namespace

tolmi::GameState& Game() { return state; }

void InitializeUnit1() { Randomize(); }

void ResetGameState() { state = {}; }

Tchis::Tchis() : TForm(chisDescription()) { BindDescription(); }

// The game opening: the first texts, the stake, the coins and the starting odds.
void Tchis::FormCreate(TObject*)
{
    Edit1->SetText(QStringLiteral("777"));
    Edit2->SetText(QStringLiteral("0"));
    state.NetLoss = 0;
    const QString answer = InputBox(QStringLiteral("Добро пожаловать!"),
                                    QStringLiteral("Введите вашу сумму в руб.(max 250)"), QStringLiteral("100"));
    const std::int32_t Stake = StrToInt(answer); // a text that is no integer ends the opening here
    state.Coins = tolmi::coinsForStake(Stake);
    Edit3->SetText(IntToStr(state.Coins));
    state.Spread = tolmi::startingSpread(state.Coins, state.Spread);
}

// The throw: one coin for a triple and an offset; pays when their sum is a triple of the table.
// The rules run in their order in the core; here each step meets its field. Coins and NetLoss
// come from the texts of Edit3 and Edit2, and a text that is no integer stops the throw there.
void Tchis::Button1Click(TObject*)
{
    tolmi::throwOnce(state, ProgramRandom(),
                     tolmi::FieldTable{
                         .readNetLoss = [this] { return StrToInt(Edit2->Text()); },
                         .readCoins = [this] { return StrToInt(Edit3->Text()); },
                         .writeRoll = [this](std::int32_t Roll) { Edit1->SetText(IntToStr(Roll)); },
                         .writeMessage = [this](std::string_view message) { Label1->SetCaption(Utf8Text(message)); },
                         .writeCoins = [this](std::int32_t Coins) { Edit3->SetText(IntToStr(Coins)); },
                         .writeNetLoss = [this](std::int32_t NetLoss) { Edit2->SetText(IntToStr(NetLoss)); },
                         .disableThrow = [this] { Button1->SetEnabled(false); },
                     });
}

void Tchis::Button2Click(TObject*) { Close(); }
