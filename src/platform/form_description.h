#pragma once

#include "platform/controls/border_style.h"
#include "platform/controls/colors.h"
#include "platform/controls/events.h"

#include <Qt>

#include <optional>
#include <span>
#include <string_view>

// A window as data: its properties and its controls in the order of the description. The order
// decides the drawing (later controls lie above earlier ones; labels are listed first). The
// builder in TForm turns a description into widgets.

enum class ControlKind { Label, Edit, Memo, Panel, Button };

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

struct FontDescription {
    std::string_view face;
    int pixels; // height of the characters, without internal leading
    bool bold;
    TColor color;
};

inline constexpr int kNoTabStop = -1;

class QWidget;
class TForm;

// A description's ties to the window class it describes, made from member pointers by Member<>
// and Handler<> (form_binding.h), so that a name the class does not have fails to compile. Each
// is called with the window built from the description.
using MemberBinding = void (*)(TForm& form, QWidget& control); // stores the control in its member
using HandlerBinding = void (*)(TForm& form, TObject* sender); // calls the handler method

// Settings that differ from a control kind's defaults.
struct ControlOptions {
    bool autoSize = true; // labels fit their caption; bordered edits follow their font's height
    bool visible = true;
    bool readOnly = false;
    BorderStyle border = BorderStyle::Single;
    std::optional<Qt::CursorShape> cursor = {}; // none: the kind's own (an I-beam over text fields)
    unsigned anchors = akLeft | akTop;
};

struct ControlDescription {
    ControlKind kind;
    std::string_view name;
    int left, top, width, height;
    TColor color;
    const FontDescription* font; // nullptr: the window's font
    std::string_view text;       // caption or text; a memo's lines are separated by '\n'
    int tabOrder;                // position in the tab order, or kNoTabStop
    MemberBinding member;        // the window's member that holds the control, or nullptr
    HandlerBinding onClick;      // the window's method that handles a click, or nullptr
    ControlOptions options = {};
};

// What a screen reader says of a control beyond its kind and text. A label's caption is already
// its name; a field is named for what its number means. The control is the one whose row binds
// the same member.
struct AccessibleDescription {
    MemberBinding control;
    std::string_view name; // empty: the control's own text
    std::string_view description;
};

struct FormDescription {
    std::string_view name;
    std::string_view caption;
    int left, top;                 // outer top-left corner on the screen
    int width, height;             // outer size as designed
    int designWidth, designHeight; // client size as designed
    bool autoSize;                 // the client area fits the controls exactly
    TColor color;
    const FontDescription* font;
    int pixelsPerInch; // the resolution the layout was made for
    int textHeight;    // the height of "0" in the window font at that resolution
    HandlerBinding onCreate;
    std::string_view icon = {}; // a Qt resource path, or empty
    std::span<const ControlDescription> controls;
    std::span<const AccessibleDescription> accessibility = {};
};
