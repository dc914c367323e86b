"""Desktops nested in the session's Xvfb, so that real keys and clicks (xdotool) reach them: GNOME's
mutter (`mutter --wayland --nested`), sway (`WLR_BACKENDS=x11`) and KDE's kwin (`kwin_wayland
--x11-display`), each a Wayland compositor whose output is a window on the X screen at its top
left. The game runs on Qt's Wayland plugin inside. A NestedSession answers what the Wayland cases
ask of weston's session (windows(), click(), key(), screenshot()), from the compositor's own
account where it gives one (sway's tree, a script run in kwin) and from the screen where it does
not (mutter: the game's own frame, found by its navy bar).

sway refuses to run as root: under root it runs as the unprivileged user `nobody` (setpriv), in a
runtime folder of its own that it owns; the game (root) reaches its socket by path. Debian's
kwin_wayland carries a file capability (to raise its resource limits), which a container may
refuse to exec with EPERM: a copy without it runs, named kwin_wayland as KWin wants to be.
"""

import json
import os
import shutil
import subprocess
import tempfile

from xsession import CaseFailure, XSession, start_buses, start_child, wait_until
from xwd_png import rgba_rows

SCREEN = (1024, 768)
NAVY, GREY = (0, 0, 128), (128, 128, 128)
_UNPRIVILEGED = "nobody"


class NestedSession(XSession):
    """kind: "mutter", "sway" or "kwin". own_frame says whether the game draws its windows' frames
    here (mutter offers no server-side decorations; sway and kwin do)."""

    def __init__(self, kind, displays, workdir, timeout=20.0):
        self.kind = kind
        self.own_frame = kind == "mutter"
        # mutter gives a new window no activation once the player has been busy elsewhere (it
        # asks for a token the game's Qt does not give): the player clicks its title bar.
        self.click_to_activate = kind == "mutter"
        self._own_runtime = None
        super().__init__(displays, workdir, window_manager=None, screen="%dx%dx24" % SCREEN)
        try:
            start_buses(self.env, self._processes, self._log("buses.log"))
            self.tool_env = dict(self.env)
            if kind == "mutter":
                self._start_mutter(timeout)
            elif kind == "kwin":
                self._start_kwin(timeout)
            else:
                self._start_sway(timeout)
        except BaseException:
            self.close()
            raise

    # --- the compositors -----------------------------------------------------------------

    def _start_mutter(self, timeout):
        name = "wayland-tolmi-%d" % os.getpid()
        env = dict(self.env, MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % SCREEN, HOME=self.env["XDG_RUNTIME_DIR"])
        log = self._log("compositor.log")
        # --no-x11: no XWayland, which would take X display numbers of its own choosing.
        self._compositor = start_child(["mutter", "--wayland", "--nested", "--no-x11", "--sm-disable",
                                        "--wayland-display=" + name], env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=log)
        self._processes.append(self._compositor)
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], name)
        self._wait_for_socket(socket, timeout)
        self.env["WAYLAND_DISPLAY"] = name

    def _start_sway(self, timeout):
        runtime = tempfile.mkdtemp(prefix="tolmi-sway-")
        self._own_runtime = runtime
        config = os.path.join(runtime, "config")
        with open(config, "w", encoding="utf-8") as out:
            out.write("xwayland disable\n")
        env = dict(self.env, WLR_BACKENDS="x11", WLR_RENDERER="pixman", WLR_X11_OUTPUTS="1",
                   XDG_RUNTIME_DIR=runtime, HOME=runtime)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # the session's bus is not the unprivileged user's
        self._as_user = []
        if os.geteuid() == 0:
            import pwd
            user = pwd.getpwnam(_UNPRIVILEGED)
            os.chown(runtime, user.pw_uid, user.pw_gid)
            os.chmod(config, 0o644)
            self._as_user = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups"]
        self._sway_env = env
        log = self._log("compositor.log")
        self._compositor = start_child(self._as_user + ["sway", "--config", config], env,
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        self._processes.append(self._compositor)
        socket = os.path.join(runtime, "wayland-1")
        self._wait_for_socket(socket, timeout)
        self._sway_env["SWAYSOCK"] = wait_until(
            "sway's command socket",
            lambda: next((os.path.join(runtime, f) for f in os.listdir(runtime) if f.startswith("sway-ipc")), None),
            timeout)
        self.env["WAYLAND_DISPLAY"] = socket  # by path: the folder is sway's, not the game's

    def _start_kwin(self, timeout):
        name = "wayland-tolmi-%d" % os.getpid()
        home = tempfile.mkdtemp(prefix="kwin-home-", dir=self.workdir)
        program = os.path.join(home, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), program)  # the bytes alone: no file capability
        os.chmod(program, 0o755)
        # kwin's settings and caches go into a folder of the session's own; its scripts' print()
        # comes out in its log, where windows() reads the listing.
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"),
                   QT_LOGGING_RULES="kwin_scripting=true", QT_QPA_PLATFORM="xcb")
        self._kwin_home = home
        self._kwin_log = os.path.join(self.workdir, "compositor.log")
        log = self._log("compositor.log")
        # Plasma 6's kwin has no activities to leave out.
        known = subprocess.run([program, "--help"], env=env, capture_output=True, text=True, timeout=10).stdout
        options = [option for option in ("--no-lockscreen", "--no-kactivities") if option in known]
        self._compositor = start_child([program, "--x11-display", self.env["DISPLAY"], "--socket", name,
                                        "--width", str(SCREEN[0]), "--height", str(SCREEN[1])] + options,
                                       env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        self._processes.append(self._compositor)
        self._wait_for_socket(os.path.join(self.env["XDG_RUNTIME_DIR"], name), timeout)
        self.env["WAYLAND_DISPLAY"] = name
        self._listings = 0
        wait_until("kwin's scripting on the session bus", lambda: self._kwin_call("isScriptLoaded", "(s)", ("none",)),
                   timeout)

    def _kwin_call(self, method, signature=None, args=None):
        from gi.repository import Gio, GLib
        from xsession import _bus
        connection = _bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
        try:
            return connection.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method,
                                        GLib.Variant(signature, args) if signature else None, None,
                                        Gio.DBusCallFlags.NONE, 5000, None).unpack()
        except GLib.Error:
            return None
        finally:
            connection.close_sync(None)

    _KWIN_LISTING = """
var found = [];
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; ++i) {
    var c = list[i];
    if (!c.pid || c.minimized)
        continue;
    var frame = c.frameGeometry, surface = c.bufferGeometry;
    found.push({pid: c.pid, caption: c.caption, active: c.active, noBorder: c.noBorder,
                frame: [frame.x, frame.y, frame.width, frame.height],
                surface: [surface.x, surface.y, surface.width, surface.height]});
}
print("TOLMI-WINDOWS %d " + JSON.stringify(found));
"""

    def _kwin_windows(self):
        """kwin's own account of its windows, from a script it runs: each window's surface (what
        the game draws), and its frame, which is the surface and kwin's decoration around it."""
        self._listings += 1
        number = self._listings
        script = os.path.join(self._kwin_home, "listing-%d.js" % number)
        with open(script, "w", encoding="utf-8") as out:
            out.write(self._KWIN_LISTING % number)
        plugin = "tolmi-listing-%d" % number
        marker = "TOLMI-WINDOWS %d " % number
        try:
            if self._kwin_call("loadScript", "(ss)", (script, plugin)) is None:
                raise CaseFailure("kwin took no script (see compositor.log)")
            self._kwin_call("start")

            def listed():
                with open(self._kwin_log, "r", encoding="utf-8", errors="replace") as log:
                    for line in log:
                        if marker in line:
                            return [json.loads(line.split(marker, 1)[1])]
                return None
            windows = wait_until("kwin's listing of its windows", listed, 10.0)[0]
        finally:
            self._kwin_call("unloadScript", "(s)", (plugin,))
            os.remove(script)
        found = []
        for window in windows:
            frame, surface = window["frame"], window["surface"]
            found.append({"pid": window["pid"], "caption": window["caption"], "active": window["active"],
                          "x": round(surface[0]), "y": round(surface[1]), "width": round(surface[2]),
                          "height": round(surface[3]),
                          "title_bar": 0 if window["noBorder"] else round(surface[1] - frame[1])})
        return found

    def _wait_for_socket(self, socket, timeout):
        def up():
            if self._compositor.poll() is not None:
                raise CaseFailure("%s ended with status %d (see compositor.log)" % (self.kind, self._compositor.returncode))
            return os.path.exists(socket)
        wait_until("%s's Wayland socket" % self.kind, up, timeout)

    def swaymsg(self, *command):
        result = subprocess.run(self._as_user + ["swaymsg", *command], env=self._sway_env, capture_output=True,
                                text=True, timeout=10)
        if result.returncode != 0:
            raise CaseFailure("swaymsg %s failed: %s" % (" ".join(command), (result.stderr or result.stdout).strip()))
        return result.stdout

    # --- what the cases ask ----------------------------------------------------------------

    def windows(self):
        """Top-level windows: dicts with pid, x, y, width, height (the surface the game draws, its
        own frame included where it draws one), active, caption and, under sway and kwin, title_bar
        (the height of the compositor's own title bar over it); under sway also floating and
        border (sway's: "normal", "none", "pixel" or "csd"). Tiled, width and height are the tile's."""
        if self.kind == "kwin":
            return self._kwin_windows()
        return self._sway_windows() if self.kind == "sway" else self._mutter_windows()

    def _sway_windows(self):
        found = []

        def walk(node):
            if node.get("pid"):
                rect, inner, deco = node["rect"], node["window_rect"], node["deco_rect"]
                found.append({"pid": node["pid"], "x": rect["x"] + inner["x"], "y": rect["y"] + inner["y"],
                              "width": inner["width"], "height": inner["height"], "active": node["focused"],
                              "caption": node.get("name") or "",
                              # tiled, the title bar is the decoration's; floating, it stands
                              # inside the container above the window
                              "title_bar": deco["height"] or inner["y"],
                              "floating": node["type"] == "floating_con", "id": node["id"],
                              "border": node.get("border")})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        tree = json.loads(self.swaymsg("-t", "get_tree", "-r"))
        walk(tree)
        return found

    def _mutter_windows(self):
        """mutter tells no client where its windows stand: a window of the game's is found on the
        screen by its own frame (the bar 3 px inside it, navy while active, dark grey while not),
        its caption and pid from the accessibility bus, matched by width and activation. The
        first bar from the top is listed."""
        import accessibility
        # Nested, mutter repaints its output when something moves: a window that went can stay
        # on the X screen until then. The pointer, moved in the screen's far corner, is that.
        self._wiggle = not getattr(self, "_wiggle", False)
        self._xdotool("mousemove", SCREEN[0] - 1 - self._wiggle, SCREEN[1] - 1)
        width, height, rows = self.screenshot()
        for colour, active in ((NAVY, True), (GREY, False)):
            bar = self._bar(rows, width, height, colour)
            if bar is None:
                continue
            left, top, bar_width = bar
            x, y = left - 3, top - 3
            face = tuple(rows[top + 20][4 * (x + 2):4 * (x + 2) + 3])
            bottom = top + 20
            while bottom < height - 1 and tuple(rows[bottom + 1][4 * (x + 2):4 * (x + 2) + 3]) == face:
                bottom += 1
            window = {"x": x, "y": y, "width": bar_width + 6, "height": bottom + 3 - y, "active": active}
            for process in self._game_pids:
                for found in accessibility.objects(self.env, process):
                    # The screen may still show the window before: only a bar as wide as the
                    # window is its own.
                    if (found["role"] in (accessibility.FRAME, accessibility.DIALOG, accessibility.ALERT) and ("active" in found["states"]) == active
                            and found["extents"] and found["extents"][2] == window["width"]):
                        window.update(pid=process, caption=found["name"])
                        return [window]
        return []

    @staticmethod
    def _bar(rows, width, height, colour, shortest=60):
        pixel = bytes(colour) + b"\xff"
        run = pixel * shortest
        for y in range(1, height):
            start = rows[y].find(run)
            while start >= 0 and start % 4:
                start = rows[y].find(run, start + 1)
            if start < 0:
                continue
            x = start // 4
            if rows[y - 1][start:start + 4] == pixel:
                continue
            end = x
            while end + 1 < width and rows[y][4 * (end + 1):4 * (end + 2)] == pixel:
                end += 1
            return x, y, end - x + 1
        return None

    _game_pids = []

    def watch_game(self, pid):
        """The game whose windows mutter's listing names (by the accessibility bus)."""
        self._game_pids = [pid]

    def click(self, x, y, button=1):
        self._xdotool("mousemove", x, y, "click", button)

    def command(self, line):
        """The one command of weston's input module the cases use here: "move X Y"."""
        words = line.split()
        if words[0] != "move":
            raise CaseFailure("no such command in a nested session: %s" % line)
        self._xdotool("mousemove", words[1], words[2])

    def key(self, combination):
        self._xdotool("key", "--clearmodifiers", combination)

    def _xdotool(self, *args):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.tool_env, capture_output=True, text=True,
                                timeout=10)
        if result.returncode != 0:
            raise CaseFailure("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))

    def screenshot(self):
        """The nested screen as (width, height, rows of RGBA bytes)."""
        image = self.screen()
        return image.width, image.height, rgba_rows(image.image)

    def close(self):
        super().close()
        if self._own_runtime:
            shutil.rmtree(self._own_runtime, ignore_errors=True)
            self._own_runtime = None
