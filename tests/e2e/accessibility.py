"""Reads what a program shows through the accessibility bus (AT-SPI), as a screen reader would.

Used for what no keystroke can copy: the text of the failure box, the message line and whether a
button is enabled. Each query runs in a fresh interpreter, so that no cached view of an earlier
program is read. Run as a script it prints one JSON object a line for every accessible object of
the process with the given pid.
"""

import json
import subprocess
import sys

_HELPER_TIMEOUT = 15


def available():
    """Whether the Python bindings of the accessibility library can be loaded."""
    result = subprocess.run([sys.executable, __file__, "--check"], capture_output=True, timeout=_HELPER_TIMEOUT)
    return result.returncode == 0


def ping(env):
    """Starts the accessibility bus and its registry by asking them once."""
    subprocess.run([sys.executable, __file__, "--ping"], env=env, capture_output=True, timeout=_HELPER_TIMEOUT,
                   check=True)


def objects(env, pid):
    """Every accessible object of process pid: dicts with role, name, states, the roles of its
    ancestors, its extents on the screen ([x, y, width, height] or None) and its text (None for
    an object without one)."""
    result = subprocess.run([sys.executable, __file__, str(pid)], env=env, capture_output=True, text=True,
                            timeout=_HELPER_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError("accessibility query failed: " + result.stderr.strip())
    return [json.loads(line) for line in result.stdout.splitlines()]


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
    text = node.get_text_iface()
    return text.get_text(0, text.get_character_count()) if text is not None else None


def _walk(node, ancestors, out, Atspi):
    out.append({
        "role": node.get_role_name(),
        "name": node.get_name(),
        "states": sorted(state.value_nick for state in node.get_state_set().get_states()),
        "ancestors": ancestors,
        "extents": _extents(node, Atspi),
        "text": _text(node),
    })
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            _walk(child, ancestors + [node.get_role_name()], out, Atspi)


def _main(argument):
    Atspi = _load()
    if argument == "--check":
        return 0
    desktop = Atspi.get_desktop(0)
    if argument == "--ping":
        desktop.get_child_count()
        return 0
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
