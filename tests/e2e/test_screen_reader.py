"""What a screen reader on the desktop learns of the game, read through AT-SPI in a real X session
whose accessibility bus says that a screen reader runs (that alone turns Qt's bridge on).

Accepts the stake prompt with Enter (100 roubles, 20 coins), then finds each control by its
accessible name and role, reads the roll, the coins, the message and the pay table, throws twice
(once through the button's AT-SPI action, once with the Enter key), and checks that each throw was
announced for the roll, the coins and the message and that reading them again gives the new,
consistent values. Ends the game through its exit button; it must exit with status 0.

A second case asks what a screen reader may ask and do: every field (the prompt's, with its
default and with words and sentences; the roll, the coins and the memos) answers the text at,
before and after each offset by every boundary within a second, and its attribute runs cover
each offset; the read-only fields refuse writes, the hidden net-loss field is not in the tree;
with the failure box up the buttons are unavailable and their actions do nothing (no second
box, no exit), and once it is dismissed the focus is back on the throw button.
"""

import os
import re
import subprocess

from accessibility import LABEL, PUSH_BUTTON, TEXT, Reader, children, descendants, role_of, text_of
from game import (COINS_NAME as COINS, EXIT_NAME as EXIT, FAILURE_CAPTION, FIRST_MESSAGE, MAIN_CAPTION, PAY_TABLE, PROMPT_CAPTION,
                  ROLL_NAME as ROLL, THROW_NAME as THROW, CaseFailure, check, winnings)
from xsession import wait_until

SESSION = "x+screen reader"
# Qt leaks the key events that its AT-SPI bridge holds for the screen reader (tests/lsan.supp);
# Qt is built without frame pointers, so only the full unwinder finds the frame that is suppressed.
SANITIZED_ENVIRONMENT = "LSAN_OPTIONS=string_append::fast_unwind_on_malloc=0"

STARTING_COINS = 20  # a stake of 100 roubles at 5 roubles a coin

# name, role, description, text (None: the control has no text to read)
CONTROLS = [
    (THROW, PUSH_BUTTON, "Бросок стоит одну монету", None),
    (ROLL, TEXT, "Выигрыш, когда число равно одной из комбинаций таблицы", "777"),
    (COINS, TEXT, "Монеты по 5 руб.", str(STARTING_COINS)),
    (FIRST_MESSAGE, LABEL, "Сообщение о броске", None),
    ("Таблица выплат: комбинации", TEXT, "", "\n".join(str(triple) for triple in PAY_TABLE)),
    ("Таблица выплат: выигрыш в монетах", TEXT, "", "\n".join("x %d" % won for won, _ in PAY_TABLE.values())),
    (EXIT, PUSH_BUTTON, "Закрыть игру", None),
]

# What Qt's bridge sends (6.4 and 6.8 alike): QLineEdit::setText as a text deletion then an
# insertion, and QLabel::setText (on a label with no accessible name of its own) as a change of
# its name.
TEXT_INSERTED = "object:text-changed:insert"
NAME_CHANGED = "object:property-change:accessible-name"
HEARD_EVENTS = ("object:text-changed", NAME_CHANGED)


def wait_for_top_level(reader, caption, seconds):
    return wait_until("a showing window %r of the game in the accessibility tree" % caption,
                      lambda: reader.pump(0.05) or reader.showing(caption), seconds)


def find_controls(window):
    """The controls of the table, each the one object of the window with its name and role."""
    found = {}
    for name, role, description, text in CONTROLS:
        matches = [node for node in descendants(window) if node.get_name() == name and role_of(node) == role]
        check(len(matches) == 1, "%d objects named %r with the role %r in the window (want 1); the window has %s"
              % (len(matches), name, role, describe(window)))
        control = matches[0]
        check(control.get_description() == description, "%r describes itself as %r, want %r"
              % (name, control.get_description(), description))
        if text is not None:
            check(text_of(control) == text, "%r reads %r, want %r" % (name, text_of(control), text))
        found[name] = control
    return found


def describe(window):
    return ", ".join("%s %r" % (role_of(node), node.get_name()) for node in descendants(window)
                     if role_of(node) in (PUSH_BUTTON, TEXT, LABEL))


def press(reader, button):
    names = reader.action_names(button)
    check("Press" in names, "the button %r offers no Press action (it offers %s)" % (button.get_name(), names))
    check(reader.act(button, "Press"), "the Press action of %r failed" % button.get_name())


def exit_by_press(reader, exit_button, game, ctx):
    """Presses the exit button through its AT-SPI action; the game must end with status 0."""
    press(reader, exit_button)
    try:
        status = game.process.wait(timeout=10 * ctx.wait_scale)
    except subprocess.TimeoutExpired:
        raise CaseFailure("the game was still running 10 s after its exit button was pressed") from None
    check(status == 0, "the game ended with exit status %d, want 0" % status)


def throw(reader, controls, trigger, how, coins_before):
    """Throws once and checks what a screen reader heard and then reads; returns the coins.

    Qt announces a text or a name only when it changes (a repeated message is not announced
    again), so an event is required for each of the three values that changed.
    """
    # what: (object, the event that announces it, how to read it)
    watched = {
        "the roll": (controls[ROLL], TEXT_INSERTED, lambda: text_of(controls[ROLL])),
        "the coins": (controls[COINS], TEXT_INSERTED, lambda: text_of(controls[COINS])),
        "the message": (controls[FIRST_MESSAGE], NAME_CHANGED, lambda: controls[FIRST_MESSAGE].get_name()),
    }
    before = {what: read() for what, (_, _, read) in watched.items()}
    reader.heard.clear()

    def heard(what):
        source, kind, _ = watched[what]
        return [data for event, heard_source, data in reader.heard if heard_source == source and event == kind]

    def unannounced():
        """The values that changed but were not announced yet, or None while nothing changed."""
        changed = [what for what, (_, _, read) in watched.items() if read() != before[what]]
        return [what for what in changed if not heard(what)] if changed else None

    trigger()
    reader.pump(5, lambda: unannounced() == [])
    reader.pump(0.1)  # the rest of the throw's events: the last insertion carries the final text
    silent = unannounced()
    now = {what: read() for what, (_, _, read) in watched.items()}
    roll_text, coin_text, message_text = now["the roll"], now["the coins"], now["the message"]
    check(re.fullmatch(r"[0-9]+", roll_text) is not None, "the roll reads %r: no whole number" % roll_text)
    won, want_message = winnings(int(roll_text))
    want_coins = coins_before - 1 + won
    # Only the same winning roll twice in a row changes nothing at all.
    check(silent is not None or int(roll_text) in PAY_TABLE,
          "the throw %s changed neither the roll, the coins nor the message within 5 s" % how)
    check(not silent, "the throw %s was not announced for %s (%s) within 5 s; heard: %s"
          % (how, ", ".join(silent or []), ", ".join("%s %s" % (what, watched[what][1]) for what in silent or []),
             [(event, source.get_name()) for event, source, _ in reader.heard]))
    for what in ("the roll", "the coins"):
        if heard(what):
            check(heard(what)[-1] == now[what], "%s was announced as %r but reads %r" % (what, heard(what)[-1], now[what]))
    check(message_text == want_message, "after the roll %s the message reads %r, want %r"
          % (roll_text, message_text, want_message))
    check(coin_text == str(want_coins), "after the roll %s from %d coins the coins read %r, want %d"
          % (roll_text, coins_before, coin_text, want_coins))
    return want_coins


def activate(reader, game, top_level):
    """Makes sure a window has the keyboard before keys are sent to it. openbox does not always
    give a new window the focus (a window with no user time yet may be mapped unfocused), so it
    is asked to, as a click on the window would."""
    if reader.pump(1, lambda: reader.is_active(top_level)):
        return
    caption = top_level.get_name()
    window = game.wait("the X window %r of the game to be mapped" % caption,
                       lambda: next((w for w, title in game.windows() if title == caption), None))
    game.xdotool("windowactivate", window)
    check(reader.pump(5 * game.scale, lambda: reader.is_active(top_level)),
          "the window %r did not become active within 5 s" % caption)


def test_screen_reader_reads_and_plays(ctx):
    # The reader here, in this interpreter, must talk to the session's buses and display.
    os.environ.update({name: ctx.session.env[name] for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                                "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND")})
    game = ctx.launch()
    reader = Reader(game.pid, HEARD_EVENTS)
    prompt = wait_for_top_level(reader, PROMPT_CAPTION, 10 * ctx.wait_scale)
    activate(reader, game, prompt)
    game.key("Return")
    window = wait_for_top_level(reader, MAIN_CAPTION, 10 * ctx.wait_scale)
    activate(reader, game, window)

    controls = find_controls(window)
    coins = STARTING_COINS
    coins = throw(reader, controls, lambda: press(reader, controls[THROW]), "through the AT-SPI action", coins)
    throw(reader, controls, lambda: game.key("Return"), "with the Enter key", coins)

    exit_by_press(reader, controls[EXIT], game, ctx)


# --- What a screen reader may do with the fields and the buttons ------------------------------

PAY_TABLE_TRIPLES, PAY_TABLE_COINS = CONTROLS[4][0], CONTROLS[5][0]
# Every boundary a reader asks for the text at, before and after an offset by (Orca 43 asks so).
BOUNDARIES = ("CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END", "LINE_START", "LINE_END")
# A text of words and sentences for the prompt's field (Qt 6.4 never returned at its end).
WORDY_STAKE = "12 34. Ёж 5"


def answers_everywhere(reader, field, what):
    """field x text x boundary x offset: every question about the text at, before and after each
    offset (the end included) is answered within the second the bus waits, with a piece of the
    text; and the attribute runs cover each offset, the last character included."""
    Atspi = reader.Atspi
    text = text_of(field)
    length = len(text)
    problems = []
    for offset in range(length + 1):
        for boundary in BOUNDARIES:
            for ask in (Atspi.Text.get_text_at_offset, Atspi.Text.get_text_before_offset,
                        Atspi.Text.get_text_after_offset):
                try:
                    piece = ask(field, offset, getattr(Atspi.TextBoundaryType, boundary))
                except Exception as failure:
                    problems.append("%s %s %d by %s: %s" % (text, ask.__name__, offset, boundary, failure))
                    continue
                if piece.content and piece.content not in text:
                    problems.append("%r %s %d by %s gave %r" % (text, ask.__name__, offset, boundary, piece.content))
        if offset < length:
            try:
                _, start, end = attribute_run(Atspi, field, offset)
            except Exception as failure:
                problems.append("the attributes of %r at %d: %s" % (text, offset, failure))
                continue
            if not start <= offset < end:
                problems.append("the attribute run of %r at %d is %d..%d, which leaves the offset out"
                                % (text, offset, start, end))
    check(not problems, "%s (%r): %s" % (what, text, "; ".join(problems[:8])))


def attribute_run(Atspi, field, offset):
    run = Atspi.Text.get_attribute_run(field, offset, False)
    return run.attributes if hasattr(run, "attributes") else None, run.start_offset, run.end_offset


def writes_refused(reader, field, what):
    """Every AT-SPI write into a field the player cannot type into changes nothing."""
    Atspi = reader.Atspi
    before = text_of(field)
    Atspi.EditableText.set_text_contents(field, "999")
    Atspi.EditableText.insert_text(field, 0, "9", 1)
    Atspi.EditableText.delete_text(field, 0, 1)
    reader.pump(0.2)
    check(text_of(field) == before, "%s took an AT-SPI write: %r became %r" % (what, before, text_of(field)))


def states_of(node):
    return {state.value_nick for state in node.get_state_set().get_states()}


def test_fields_answer_every_offset_and_the_box_closes_the_window(ctx):
    os.environ.update({name: ctx.session.env[name] for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                                "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND")})
    game = ctx.launch()
    reader = Reader(game.pid, HEARD_EVENTS)
    reader.Atspi.set_timeout(1000, 15000)  # a question unanswered within a second fails
    prompt = wait_for_top_level(reader, PROMPT_CAPTION, 10 * ctx.wait_scale)
    activate(reader, game, prompt)
    field = next((node for node in descendants(prompt) if role_of(node) == TEXT), None)
    check(field is not None, "the prompt has no text field in the accessibility tree")
    answers_everywhere(reader, field, "the prompt's field with its default")
    # The prompt's field is the player's to type into: a reader writes there as typing does.
    check(reader.Atspi.EditableText.set_text_contents(field, WORDY_STAKE), "the prompt's field refused a write")
    check(reader.pump(2, lambda: text_of(field) == WORDY_STAKE),
          "the prompt's field reads %r after the write of %r" % (text_of(field), WORDY_STAKE))
    answers_everywhere(reader, field, "the prompt's field with words and sentences")
    game.key("Return")  # no integer: the failure box, then the window with the designed texts

    box = wait_for_top_level(reader, FAILURE_CAPTION, 10 * ctx.wait_scale)
    activate(reader, game, box)
    game.key("Return")
    window = wait_for_top_level(reader, MAIN_CAPTION, 10 * ctx.wait_scale)
    activate(reader, game, window)
    texts = [node for node in descendants(window) if role_of(node) == TEXT]
    hidden = [text_of(node) for node in texts if node.get_name() not in [row[0] for row in CONTROLS]]
    check(not hidden, "the window shows a reader text objects that are no control of it: %r" % hidden)
    controls = {node.get_name(): node for node in descendants(window) if role_of(node) in (TEXT, PUSH_BUTTON)}
    for name in (ROLL, COINS):
        answers_everywhere(reader, controls[name], "the field %r" % name)
        writes_refused(reader, controls[name], "the read-only field %r" % name)
    for name in (PAY_TABLE_TRIPLES, PAY_TABLE_COINS):
        answers_everywhere(reader, controls[name], "the memo %r" % name)

    # A throw now fails on the coin field's text: a box over the window, which then takes nothing.
    press(reader, controls[THROW])
    box = wait_for_top_level(reader, FAILURE_CAPTION, 10 * ctx.wait_scale)
    for name in (THROW, EXIT):
        states = states_of(controls[name])
        check("enabled" not in states and "sensitive" not in states,
              "with the box up %r is still enabled for a reader (%s)" % (name, ", ".join(sorted(states))))
        names = reader.action_names(controls[name])
        for index in range(len(names)):
            reader.Atspi.Action.do_action(controls[name], index)
    writes_refused(reader, controls[COINS], "the coin field with the box up")
    reader.pump(1)
    boxes = [child for child in children(reader.application()) if child.get_name() == FAILURE_CAPTION
             and child.get_state_set().contains(reader.Atspi.StateType.SHOWING)]
    check(len(boxes) == 1, "with the box up, the buttons' actions showed %d boxes (want the one)" % len(boxes))
    check(game.process.poll() is None, "with the box up, the exit button's action ended the game")

    # Dismissed, the box gives the window its focus back, on the throw button, enabled again.
    activate(reader, game, box)
    game.key("Return")
    check(reader.pump(5 * ctx.wait_scale, lambda: "focused" in states_of(controls[THROW])),
          "after the box the focus is not back on the throw button (%s)" % ", ".join(sorted(states_of(controls[THROW]))))
    check("enabled" in states_of(controls[EXIT]), "after the box the exit button is not enabled for a reader")
    exit_by_press(reader, controls[EXIT], game, ctx)
