#pragma once

#include "core/game_state.h"
#include "platform/controls/tbutton.h"
#include "platform/controls/tedit.h"
#include "platform/controls/tlabel.h"
#include "platform/controls/tmemo.h"
#include "platform/controls/tpanel.h"
#include "platform/tform.h"

// The game's one window. Its layout is the description in Unit1_form.cpp; its behaviour is the
// three handlers below. The coin count and the net loss live in the texts of Edit3 and Edit2.
class Tchis : public TForm {
public:
    Tchis();

    TButton* Button1; // throw
    TEdit* Edit1;     // the number of the last throw
    TEdit* Edit2;     // hidden: the net loss as text
    TLabel* Label1;   // the message line
    TEdit* Edit3;     // the coin count
    TLabel* Label2;   // caption over the coin count
    TMemo* Memo2;     // pay table: coins won
    TMemo* Memo1;     // pay table: triples
    TPanel* Panel1;   // the box behind the pay table
    TButton* Button2; // exit
    TLabel* Label3;   // the teal ground
    TLabel* Label4;   // the maker's mark

    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
};

// The one main window of the run, once the application has created it.
extern Tchis* chis;

// The game state, beside the window and not in it, for the whole run.
tolmi::GameState& Game();

// Runs once before the main block: seeds the random source from the time of day.
void InitializeUnit1();

// Puts the game state back to its values at program start (all 0), for tests.
void ResetGameState();
