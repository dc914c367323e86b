"""What a screen reader on the desktop learns of the game, read through AT-SPI in a real X session.

Starts a private desktop (see desktop_session.py) and the game, accepts the stake prompt with
Enter (100 roubles, 20 coins), then through the accessibility bus: finds each control by its
accessible name and role, reads the roll, the coins, the message and the pay table, throws twice
(once through the button's AT-SPI action, once with the Enter key), and checks that each throw
was announced for the roll, the coins and the message and that reading them again gives the new,
consistent values. Ends the game through its exit button; it must exit with status 0.

Usage: atspi_check.py PROGRAM [--time-limit SECONDS]. Exit status 0 pass, 1 fail, 77 a tool is
missing (never on CI, where a missing tool fails).
"""

import argparse
import importlib.util
import os
import re
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True  # leaves the source folder as it is
from desktop_session import Deadline, DesktopSession, SessionError, missing_tools, wait_until  # noqa: E402

SKIPPED = 77
DISPLAYS = range(161, 166)

PROMPT_CAPTION = "Добро пожаловать!"
WINDOW_CAPTION = "Tolmi v1.0"
THROW = "Кинуть монету"
ROLL = "Число броска"
COINS = "Ваши монеты"
EXIT = "Выход"
FIRST_MESSAGE = "Кидайте монету"
NOTHING_WON = "Ты ничего не выйграл!"
STARTING_COINS = 20  # a stake of 100 roubles at 5 roubles a coin

# triple: (coins won, message)
PAY_TABLE = {
    111: (1, "Ты выйграл 1 монету!"),
    222: (2, "Ты выйграл 2 монеты!"),
    333: (5, "Ты выйграл 5 монет!"),
    444: (10, "Ты выйграл 10 монет!"),
    555: (15, "Ты выйграл 15 монет!"),
    666: (20, "Ты выйграл 20 монет!"),
    777: (30, "Ты выйграл 30 монет!"),
    888: (40, "Ты выйграл 40 монет!"),
}

# name, role, description, text (None: the control has no text to read)
CONTROLS = [
    (THROW, "push button", "Бросок стоит одну монету", None),
    (ROLL, "text", "Выигрыш, когда число равно одной из комбинаций таблицы", "777"),
    (COINS, "text", "Монеты по 5 руб.", str(STARTING_COINS)),
    (FIRST_MESSAGE, "label", "Сообщение о броске", None),
    ("Таблица выплат: комбинации", "text", "", "\n".join(str(triple) for triple in PAY_TABLE)),
    ("Таблица выплат: выигрыш в монетах", "text", "", "\n".join("x %d" % won for won, _ in PAY_TABLE.values())),
    (EXIT, "push button", "Закрыть игру", None),
]

# What Qt 6.4's bridge sends: QLineEdit::setText as a text deletion then an insertion, and
# QLabel::setText (on a label with no accessible name of its own) as a change of its name.
TEXT_INSERTED = "object:text-changed:insert"
NAME_CHANGED = "object:property-change:accessible-name"
HEARD_EVENTS = ("object:text-changed", NAME_CHANGED)


class CheckFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailure(message)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


class Reader:
    """The screen reader's side: the accessibility tree of one process and the events it sends."""

    def __init__(self, pid, deadline):
        import pyatspi
        from gi.repository import GLib
        self._pyatspi = pyatspi
        self._context = GLib.MainContext.default()
        self._pid = pid
        self._deadline = deadline
        self.heard = []
        pyatspi.Registry.registerEventListener(self._hear, *HEARD_EVENTS)

    def _hear(self, event):
        self.heard.append((event.type, event.source, event.any_data))

    def pump(self, seconds, until=lambda: False):
        """Lets the events that arrive within `seconds` in; stops early once until() is true."""
        end = time.monotonic() + self._deadline.limit(seconds)
        while not until() and time.monotonic() < end:
            if not self._context.iteration(False):
                time.sleep(0.01)
        return until()

    def application(self):
        for application in self._pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self._pid:
                return application
        return None

    def top_level(self, caption):
        application = self.application()
        for child in application or []:
            if child is not None and child.name == caption:
                return child
        return None

    def wait_for_top_level(self, caption, seconds=10):
        def showing():
            found = self.top_level(caption)
            states = found.getState() if found is not None else None
            return found if states is not None and states.contains(self._pyatspi.STATE_SHOWING) else None
        found = None
        end = time.monotonic() + self._deadline.limit(seconds)
        while found is None and time.monotonic() < end:
            self.pump(0.05)
            found = showing()
        check(found is not None, "no showing window %r of the game in the accessibility tree within %.0f s"
              % (caption, seconds))
        return found

    @staticmethod
    def descendants(node):
        for child in node:
            if child is not None:
                yield child
                yield from Reader.descendants(child)

    def is_active(self, node):
        return node.getState().contains(self._pyatspi.STATE_ACTIVE)

    def press(self, button):
        actions = button.queryAction()
        names = [actions.getName(index) for index in range(actions.nActions)]
        check("Press" in names, "the button %r offers no Press action (it offers %s)" % (button.name, names))
        check(actions.doAction(names.index("Press")), "the Press action of %r failed" % button.name)


def find_controls(window):
    """The controls of the table, each the one object of the window with its name and role."""
    found = {}
    for name, role, description, text in CONTROLS:
        matches = [node for node in Reader.descendants(window) if node.name == name and node.getRoleName() == role]
        check(len(matches) == 1, "%d objects named %r with the role %r in the window (want 1); the window has %s"
              % (len(matches), name, role, describe(window)))
        control = matches[0]
        check(control.description == description, "%r describes itself as %r, want %r"
              % (name, control.description, description))
        if text is not None:
            check(text_of(control) == text, "%r reads %r, want %r" % (name, text_of(control), text))
        found[name] = control
    print("PASS: names, roles, descriptions and texts of %d controls" % len(found))
    return found


def describe(window):
    return ", ".join("%s %r" % (node.getRoleName(), node.name) for node in Reader.descendants(window)
                     if node.getRoleName() in ("push button", "text", "label"))


def expected_outcome(roll, coins_before):
    """The message and the coins that must follow a roll."""
    won, message = PAY_TABLE.get(roll, (0, NOTHING_WON))
    return message, coins_before - 1 + won


def throw(reader, controls, trigger, how, coins_before):
    """Throws once and checks what a screen reader heard and then reads; returns the coins.

    Qt announces a text or a name only when it changes (a repeated message is not announced
    again), so an event is required for each of the three values that changed.
    """
    # what: (object, the event that announces it, how to read it)
    watched = {
        "the roll": (controls[ROLL], TEXT_INSERTED, lambda: text_of(controls[ROLL])),
        "the coins": (controls[COINS], TEXT_INSERTED, lambda: text_of(controls[COINS])),
        "the message": (controls[FIRST_MESSAGE], NAME_CHANGED, lambda: controls[FIRST_MESSAGE].name),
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
    want_message, want_coins = expected_outcome(int(roll_text), coins_before)
    # Only the same winning roll twice in a row changes nothing at all.
    check(silent is not None or int(roll_text) in PAY_TABLE,
          "the throw %s changed neither the roll, the coins nor the message within 5 s" % how)
    check(not silent, "the throw %s was not announced for %s (%s) within 5 s; heard: %s"
          % (how, ", ".join(silent or []), ", ".join("%s %s" % (what, watched[what][1]) for what in silent or []),
             [(event, source.name) for event, source, _ in reader.heard]))
    for what in ("the roll", "the coins"):
        if heard(what):
            check(heard(what)[-1] == now[what], "%s was announced as %r but reads %r" % (what, heard(what)[-1], now[what]))
    check(message_text == want_message, "after the roll %s the message reads %r, want %r"
          % (roll_text, message_text, want_message))
    check(coin_text == str(want_coins), "after the roll %s from %d coins the coins read %r, want %d"
          % (roll_text, coins_before, coin_text, want_coins))
    print("PASS: the throw %s: the roll %s, the coins %s and the message %r; announced: %s"
          % (how, roll_text, coin_text, message_text,
             ", ".join(what for what in watched if heard(what)) or "nothing (nothing changed)"))
    return want_coins


def run(program, deadline):
    session = DesktopSession(DISPLAYS, deadline)
    try:
        print("desktop: display %s, accessibility bus with a screen reader on" % session.env["DISPLAY"])
        os.environ.update({name: session.env[name] for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                                "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND")})
        game_env = dict(session.env, QT_QPA_PLATFORM="xcb")
        game = session.start([program], "game", env=game_env)
        try:
            play(Reader(game.pid, deadline), session, game, deadline)
        except BaseException:
            if game.poll() is None:
                game.kill()
                game.wait()
            print("the game's exit status: %s" % game.returncode)
            raise
    except BaseException:
        session.print_logs()
        raise
    finally:
        session.close()


def activate(reader, session, game, top_level, deadline):
    """Makes sure a window has the keyboard before keys are sent to it. openbox does not always
    give a new window the focus (a window with no user time yet may be mapped unfocused), so it
    is asked to, as a click on the window would."""
    if reader.pump(1, lambda: reader.is_active(top_level)):
        return

    def x_tool(*argv):
        return subprocess.run(["xdotool", *argv], env=session.env, capture_output=True, text=True,
                              timeout=deadline.limit(5)).stdout

    def mapped():
        return [window for window in x_tool("search", "--onlyvisible", "--pid", str(game.pid)).split()
                if x_tool("getwindowname", window).rstrip("\n") == top_level.name]
    try:
        windows = wait_until("the X window %r of the game to be mapped" % top_level.name, mapped, deadline.limit(5),
                             interval=0.05)
    except SessionError as failure:
        raise CheckFailure(str(failure))
    check(len(windows) == 1, "%d X windows of the game named %r (want 1)" % (len(windows), top_level.name))
    subprocess.run(["xdotool", "windowactivate", windows[0]], env=session.env, check=True,
                   timeout=deadline.limit(5))
    check(reader.pump(5, lambda: reader.is_active(top_level)), "the window %r did not become active within 5 s"
          % top_level.name)


def play(reader, session, game, deadline):
    prompt = reader.wait_for_top_level(PROMPT_CAPTION)
    activate(reader, session, game, prompt, deadline)
    subprocess.run(["xdotool", "key", "Return"], env=session.env, check=True, timeout=deadline.limit(5))
    window = reader.wait_for_top_level(WINDOW_CAPTION)
    activate(reader, session, game, window, deadline)
    print("PASS: the window %r (role %s) came up after the stake prompt" % (window.name, window.getRoleName()))

    controls = find_controls(window)
    coins = STARTING_COINS
    coins = throw(reader, controls, lambda: reader.press(controls[THROW]), "through the AT-SPI action", coins)
    coins = throw(reader, controls,
                  lambda: subprocess.run(["xdotool", "key", "Return"], env=session.env, check=True,
                                         timeout=deadline.limit(5)),
                  "with the Enter key", coins)

    reader.press(controls[EXIT])
    try:
        status = game.wait(timeout=deadline.limit(10))
    except subprocess.TimeoutExpired:
        raise CheckFailure("the game was still running 10 s after its exit button was pressed")
    check(status == 0, "the game ended with exit status %d, want 0" % status)
    print("PASS: the exit button ended the game with status 0")


def main():
    sys.stdout.reconfigure(line_buffering=True)  # every line reaches ctest, even on its timeout
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the game's executable")
    parser.add_argument("--time-limit", type=float, default=30, help="seconds for the whole check")
    args = parser.parse_args()

    missing = missing_tools()
    # Only looked for here: the bindings must not reach for a bus before the session has its own.
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("python3-pyatspi for %s" % sys.executable)
    if missing:
        if os.environ.get("CI"):
            print("FAIL: missing on CI: %s (scripts/install-deps.sh installs them)" % ", ".join(missing))
            return 1
        print("SKIP: missing %s" % ", ".join(missing))
        return SKIPPED

    started = time.monotonic()
    try:
        run(os.path.abspath(args.program), Deadline(args.time_limit))
    except (CheckFailure, SessionError, subprocess.SubprocessError) as failure:
        print("FAIL: %s" % failure)
        return 1
    except Exception:  # the game went away mid-call, for one: its report is above
        traceback.print_exc(file=sys.stdout)
        print("FAIL: the check stopped on an unexpected error (above)")
        return 1
    print("all checks passed in %.1f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
