"""The session's X display as the tests read and ask it: the window manager's list of windows, a
window's place, frame and state, and the requests a pager sends (close, activate, resize, a
state), through python-xlib (Debian's python3-xlib). Properties arrive as X holds them: no tool's
text to parse. Input is not here: keys and clicks go through xdotool's XTEST, as a player's do."""

try:
    from Xlib import X, Xatom, display as xdisplay, error as xerror
    from Xlib.protocol import event as xevent
except ImportError:  # conftest's missing_tools() names the package; nothing here runs without it
    X = None

# _NET_WM_STATE's actions.
REMOVE, ADD = 0, 1


def available():
    return X is not None


class XWindows:
    """One connection to the display, held for the session's life (opened once the server takes
    connections, closed before it stops)."""

    def __init__(self, name):
        self._display = xdisplay.Display(name)
        self._root = self._display.screen().root

    def close(self):
        try:
            self._display.close()
        except (OSError, xerror.ConnectionClosedError):
            pass  # the server went first (the lost-display cases end it themselves)

    # --- reading -----------------------------------------------------------------------------

    def clients(self):
        """[(id, pid, caption)] of the windows the window manager lists (_NET_CLIENT_LIST), in
        its order; a window that went in between is left out."""
        listed = []
        for window in self._values(self._root, "_NET_CLIENT_LIST"):
            try:
                pid = self._values(self._window(window), "_NET_WM_PID")
                listed.append((window, pid[0] if pid else None, self.text(window, "_NET_WM_NAME", "WM_NAME")))
            except xerror.BadWindow:
                continue
        return listed

    def active_window(self):
        active = self._values(self._root, "_NET_ACTIVE_WINDOW")
        return active[0] if active and active[0] else None

    def managed(self):
        """Whether a window manager has announced itself on the screen."""
        return bool(self._values(self._root, "_NET_SUPPORTING_WM_CHECK"))

    def client_geometry(self, window):
        """Absolute x, y and the width and height of the window's client area, or None once it
        has gone."""
        try:
            target = self._window(window)
            geometry = target.get_geometry()
            corner = self._root.translate_coords(target, 0, 0)
        except xerror.XError:
            return None
        return corner.x, corner.y, geometry.width, geometry.height

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame the window manager put around the window, or
        None where it has set none."""
        values = self._values(self._window(window), "_NET_FRAME_EXTENTS")
        return tuple(values) if len(values) == 4 else None

    def states(self, window):
        """The names of the window's _NET_WM_STATE atoms (_NET_WM_STATE_HIDDEN ...)."""
        return {self._display.get_atom_name(atom) for atom in self._values(self._window(window), "_NET_WM_STATE")}

    def text(self, window, *names):
        """The first of the named text properties the window has, decoded; "" when none."""
        for name in names:
            value = self._property(self._window(window), name)
            if value is not None:
                raw = value if isinstance(value, bytes) else str(value).encode()
                return raw.decode("utf-8", errors="replace")
        return ""

    # --- writing and asking ------------------------------------------------------------------

    def set_frame_extents(self, window, extents):
        """What a window manager does when it frames a window, or draws another frame around it."""
        self._window(window).change_property(self._atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32, list(extents))
        self._display.sync()

    def set_root_text(self, name, text):
        self._root.change_property(self._atom(name), Xatom.STRING, 8, text.encode())
        self._display.sync()

    def remove_root_property(self, name):
        self._root.delete_property(self._atom(name))
        self._display.sync()

    def close_window(self, window):
        """The window manager is asked to close the window, as a pager or task bar asks."""
        self._ask(window, "_NET_CLOSE_WINDOW", [0, 0])

    def activate(self, window):
        """The window manager is asked to bring the window forward and give it the focus."""
        self._ask(window, "_NET_ACTIVE_WINDOW", [0, 0, 0])
        self._window(window).map()  # and raised, for a window manager that ignores the request
        self._window(window).raise_window()
        self._display.sync()

    def move_resize(self, window, width, height):
        """The window manager is asked to give the window a client area of width x height, in
        place (the gravity of the window's own hints; x and y not given)."""
        self._ask(window, "_NET_MOVERESIZE_WINDOW", [(1 << 10) | (1 << 11), 0, 0, width, height])

    def change_state(self, window, action, *states):
        """ADD or REMOVE one or two _NET_WM_STATE atoms (_NET_WM_STATE_FULLSCREEN ...)."""
        atoms = [self._atom(state) for state in states] + [0] * (2 - len(states))
        self._ask(window, "_NET_WM_STATE", [action, *atoms, 0])

    # --- below -------------------------------------------------------------------------------

    def _ask(self, window, message, data):
        request = xevent.ClientMessage(window=self._window(window), client_type=self._atom(message),
                                       data=(32, (data + [0] * 5)[:5]))
        self._root.send_event(request, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self._display.sync()

    def _atom(self, name):
        return self._display.intern_atom(name)

    def _window(self, window):
        return self._display.create_resource_object("window", window)

    def _property(self, window, name):
        reply = window.get_full_property(self._atom(name), X.AnyPropertyType)
        return reply.value if reply is not None else None

    def _values(self, window, name):
        """A property's numbers (CARDINAL, WINDOW or ATOM lists); [] where it is not set."""
        try:
            value = self._property(window, name)
        except xerror.BadWindow:
            return []
        return list(value) if value is not None and not isinstance(value, (bytes, str)) else []
