"""What a screen reader on the desktop learns of the game, read through AT-SPI in a real X session
whose accessibility bus says that a screen reader runs (that alone turns Qt's bridge on).

Accepts the stake prompt with Enter (100 roubles, 20 coins), then finds each control by its
accessible name and role, reads the roll, the coins, the message and the pay table, throws twice
(once through the button's AT-SPI action, once with the Enter key), and checks that each throw was
announced for the roll, the coins and the message and that reading them again gives the new,
consistent values. Ends the game through its exit button; it must exit with status 0.
"""

import os
import re
import subprocess

from accessibility import LABEL, PUSH_BUTTON, TEXT, Reader, descendants, role_of, text_of
from game import (COINS_NAME as COINS, EXIT_NAME as EXIT, FIRST_MESSAGE, MAIN_CAPTION, PAY_TABLE, PROMPT_CAPTION,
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

    press(reader, controls[EXIT])
    try:
        status = game.process.wait(timeout=10 * ctx.wait_scale)
    except subprocess.TimeoutExpired:
        raise CaseFailure("the game was still running 10 s after its exit button was pressed") from None
    check(status == 0, "the game ended with exit status %d, want 0" % status)
