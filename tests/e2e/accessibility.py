"""Reads what a program shows through the accessibility bus (AT-SPI), as a screen reader would,
with the AT-SPI library's own bindings (gi's Atspi).

objects() answers what no keystroke can copy: the text of the failure box, the message line and
whether a button is enabled. Each such query runs in a fresh interpreter, so that no cached view
of an earlier state is read. Run as a script it prints one JSON object a line for every accessible
object of the process with the given pid. Reader is the screen reader's live side: the tree of one
process and the events it sends, in this interpreter (its environment must name the session's
buses before the first use).
"""

import json
import subprocess
import sys
import time

_HELPER_TIMEOUT = 15

# The roles the tests look for, by their member of AT-SPI's role enum. Only the enum's values are
# stable: at-spi2-core 2.56 calls a push button "button" where 2.46 said "push button", and its
# enum's first name for that value is BUTTON, PUSH_BUTTON being kept as an alias.
ROLES = (PUSH_BUTTON, TEXT, LABEL, ALERT, DIALOG, FRAME, IMAGE) = (
    "PUSH_BUTTON", "TEXT", "LABEL", "ALERT", "DIALOG", "FRAME", "IMAGE")


def role_of(node):
    """The role of an accessible object: the name in ROLES with its enum value, or else the enum's
    own name of the value (without ATSPI_ROLE_)."""
    Atspi = _load()
    role = node.get_role()
    return next((name for name in ROLES if getattr(Atspi.Role, name) == role),
                role.value_name.removeprefix("ATSPI_ROLE_"))


def available():
    """Whether the Python bindings of the accessibility library can be loaded."""
    result = subprocess.run([sys.executable, __file__, "--check"], capture_output=True, timeout=_HELPER_TIMEOUT)
    return result.returncode == 0


def objects(env, pid):
    """Every accessible object of process pid: dicts with role (role_of), name, states, the roles of its
    ancestors, its extents on the screen ([x, y, width, height] or None) and its text (None for
    an object without one)."""
    result = subprocess.run([sys.executable, __file__, str(pid)], env=env, capture_output=True, text=True,
                            timeout=_HELPER_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError("accessibility query failed: " + result.stderr.strip())
    # One object a line, split at line feeds alone: a name may hold other line breaks (U+2028).
    return [json.loads(line) for line in result.stdout.split("\n") if line]


def _load():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


def _extents(node, Atspi):
    try:
        box = node.get_extents(Atspi.CoordType.SCREEN)
        return [box.x, box.y, box.width, box.height]
    except Exception:  # an object without a place on the screen
        return None


def _text(node):
    Atspi = _load()
    if "Text" not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def _walk(node, ancestors, out, Atspi):
    out.append({
        "role": role_of(node),
        "name": node.get_name(),
        "states": sorted(state.value_nick for state in node.get_state_set().get_states()),
        "ancestors": ancestors,
        "extents": _extents(node, Atspi),
        "text": _text(node),
    })
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            _walk(child, ancestors + [role_of(node)], out, Atspi)


def children(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield child


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def text_of(node):
    return _text(node)


class Reader:
    """The screen reader's side: the accessibility tree of one process and the events it sends."""

    def __init__(self, pid, events):
        from gi.repository import GLib
        self.Atspi = _load()
        self._context = GLib.MainContext.default()
        self._pid = pid
        self.heard = []
        self._listener = self.Atspi.EventListener.new(self._hear)
        for event in events:
            self._listener.register(event)

    def _hear(self, event):
        self.heard.append((event.type, event.source, event.any_data))

    def pump(self, seconds, until=lambda: False):
        """Lets the events that arrive within `seconds` in; stops early once until() is true."""
        end = time.monotonic() + seconds
        while not until() and time.monotonic() < end:
            if not self._context.iteration(False):
                time.sleep(0.01)
        return until()

    def application(self):
        for application in children(self.Atspi.get_desktop(0)):
            if application.get_process_id() == self._pid:
                return application
        return None

    def top_level(self, caption):
        application = self.application()
        if application is None:
            return None
        return next((child for child in children(application) if child.get_name() == caption), None)

    def showing(self, caption):
        found = self.top_level(caption)
        return found if found is not None and found.get_state_set().contains(self.Atspi.StateType.SHOWING) else None

    def is_active(self, node):
        return node.get_state_set().contains(self.Atspi.StateType.ACTIVE)

    def action_names(self, node):
        if "Action" not in node.get_interfaces():
            return []
        return [self.Atspi.Action.get_action_name(node, index) for index in range(self.Atspi.Action.get_n_actions(node))]

    def act(self, node, name):
        return self.Atspi.Action.do_action(node, self.action_names(node).index(name))


def _main(argument):
    Atspi = _load()
    if argument == "--check":
        return 0
    desktop = Atspi.get_desktop(0)
    out = []
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_process_id() == int(argument):
            _walk(application, [], out, Atspi)
    for entry in out:
        print(json.dumps(entry, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(_main(sys.argv[1]))
