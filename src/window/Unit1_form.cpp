/*
 * Holds the window as constant data: fonts, controls, accessible texts and the form record that
 * ties them together. The Tchis constructor hands the record to TForm, which builds the controls
 * from it; BindDescription then uses the member and handler entries to fill the window's pointers
 * and connect its methods. The tab numbers, not the order of the rows, give the tab order: Memo2
 * has 4 and Memo1 has 5, though Memo1 is listed first. Label3 covers 305 x 345 and no visible
 * control reaches beyond it, so it alone sets the client area under AutoSize.
 */
#include "Unit1_form.h"

#include "Unit1.h"
#include "platform/form_binding.h"
#include "window_icon.h"

namespace {

// clang-format off
//                                      face                 px  bold   colour
constexpr FontDescription kWindowFont  {"MS Sans Serif",     11, false, clBlack};
// For Label2 alone: white stands out on the teal ground, where the window font is black.
constexpr FontDescription kCaptionFont {"MS Sans Serif",     13, false, clWhite};
// Differs from the window font only in being bold, which sets Button1 apart from Button2, a button
// that names no font.
constexpr FontDescription kButtonFont  {"MS Sans Serif",     11, true,  clBlack};
// For Edit1, whose box of 54 x 52 has to hold a three-digit number such as the 777 shown at the
// start.
constexpr FontDescription kRollFont    {"Palatino Linotype", 32, true,  clRed};
// For the coin count in Edit3, which has no border and so gives the digits its whole box of 33 x
// 41.
constexpr FontDescription kCoinFont    {"Palatino Linotype", 24, true,  clPurple};
// Shared by Memo1 and Memo2, whose lines are read in pairs: 111 beside x 1, down to 888 beside x
// 40. Both start at top 16 and are 185 high, so eight lines fit while each is at most 23 pixels
// high (8 x 23 = 184). A different font or top in just one of them would put the pairs out of
// line.
constexpr FontDescription kPayTableFont{"Palatino Linotype", 19, true,  clNavy};
// clang-format on

using enum ControlKind;

// Labels first, then the child windows; a later control lies above an earlier one.
// clang-format off
constexpr ControlDescription kControls[] = {
//   kind    name       left  top width height ground     font            text                      tab         member                  click
    {Label,  "Label3",     0,   0,  305,  345, clTeal,    nullptr,        "",                       kNoTabStop, Member<&Tchis::Label3>, nullptr,
     {.autoSize = false}},
    {Label,  "Label1",    48, 192,   81,   13, clTeal,    nullptr,        "Кидайте монету",         kNoTabStop, Member<&Tchis::Label1>, nullptr},
    {Label,  "Label2",    32, 136,  145,   16, clTeal,    &kCaptionFont,  "Ваши монеты по 5 руб.",  kNoTabStop, Member<&Tchis::Label2>, nullptr},
    {Label,  "Label4",   264, 216,   30,   13, clTeal,    nullptr,        "®Drel",                  kNoTabStop, Member<&Tchis::Label4>, nullptr},
    {Panel,  "Panel1",   200,   8,   97,  201, clOlive,   nullptr,        "Panel1",                 kNoTabStop, Member<&Tchis::Panel1>, nullptr},
    {Memo,   "Memo1",    208,  16,   41,  185, clOlive,   &kPayTableFont, "111\n222\n333\n444\n555\n666\n777\n888", 5, Member<&Tchis::Memo1>, nullptr,
     {.border = BorderStyle::None}},
    {Button, "Button1",   64,  80,   81,   25, clBtnFace, &kButtonFont,   "Кинуть",                 0, Member<&Tchis::Button1>, Handler<&Tchis::Button1Click>},
    {Edit,   "Edit1",     78,  16,   54,   52, clWindow,  &kRollFont,     "Edit1",                  1, Member<&Tchis::Edit1>, nullptr,
     {.readOnly = true}},
    {Edit,   "Edit2",    232, 240,   33,   21, clWindow,  nullptr,        "Edit2",                  2, Member<&Tchis::Edit2>, nullptr,
     {.visible = false}},
    {Edit,   "Edit3",     88, 152,   33,   41, clTeal,    &kCoinFont,     "Edit3",                  3, Member<&Tchis::Edit3>, nullptr,
     {.readOnly = true, .border = BorderStyle::None, .cursor = Qt::ForbiddenCursor,
      .anchors = akLeft | akTop | akRight | akBottom}},
    {Memo,   "Memo2",    243,  16,   49,  185, clOlive,   &kPayTableFont, "x 1\nx 2\nx 5\nx 10\nx 15\nx 20\nx 30\nx 40", 4, Member<&Tchis::Memo2>, nullptr,
     {.border = BorderStyle::None}},
    {Button, "Button2",  216, 312,   75,   25, clBtnFace, nullptr,        "Выход",                  7, Member<&Tchis::Button2>, Handler<&Tchis::Button2Click>},
};
// clang-format on

// clang-format off
constexpr AccessibleDescription kAccessibility[] = {
//   control                  name                                   description
    {Member<&Tchis::Button1>, "Кинуть монету",                       "Бросок стоит одну монету"},
    {Member<&Tchis::Edit1>,   "Число броска",                        "Выигрыш, когда число равно одной из комбинаций таблицы"},
    {Member<&Tchis::Edit3>,   "Ваши монеты",                         "Монеты по 5 руб."},
    {Member<&Tchis::Label1>,  "",                                    "Сообщение о броске"},
    {Member<&Tchis::Panel1>,  "Таблица выплат",                      ""},
    {Member<&Tchis::Memo1>,   "Таблица выплат: комбинации",          ""},
    {Member<&Tchis::Memo2>,   "Таблица выплат: выигрыш в монетах",   ""},
    {Member<&Tchis::Button2>, "Выход",                               "Закрыть игру"},
};
// clang-format on

constexpr FormDescription kChis{
    .name = "chis",
    .caption = "Tolmi v1.0",
    .left = 369,
    .top = 286,
    .width = 313,
    .height = 379,
    .designWidth = 305,
    .designHeight = 345,
    .autoSize = true,
    .color = clBtnFace,
    .font = &kWindowFont,
    .pixelsPerInch = 96,
    .textHeight = 13,
    .onCreate = Handler<&Tchis::FormCreate>,
    .icon = tolmi::kWindowIconResource,
    .controls = kControls,
    .accessibility = kAccessibility,
};

} // namespace

// TForm keeps a reference to the description, not a copy, so this has to be an object that
// outlives the window; a constant at namespace scope does.
const FormDescription& chisDescription() { return kChis; }
