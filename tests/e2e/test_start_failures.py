"""Window systems that cannot start, and limits the game cannot start under: one line naming
the cause, status 2, never a wait."""

import os
import resource
import signal
import subprocess

from conftest import display_order
from game import PROMPT_CAPTION, check
from play import cases
from xsession import base_env, start_xvfb, stop_child, wait_until

SESSION = "none"


def _start_failure_case(platform, cause, needs_absent=None):
    def case(ctx):
        if needs_absent and os.path.exists(needs_absent):
            return  # this machine has the device, so the window system would start
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["QT_QPA_PLATFORM"] = platform
        # A runtime folder that Qt complains about first, as a console session's may be: the line
        # must still name the window system's own cause.
        runtime = os.path.join(ctx.workdir, "runtime-0755")
        os.makedirs(runtime, exist_ok=True)
        os.chmod(runtime, 0o755)
        env["XDG_RUNTIME_DIR"] = runtime
        result = subprocess.run([ctx.program], env=env, cwd=ctx.workdir, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=30)
        lines = [line for line in result.stderr.splitlines() if line.strip()]
        check(result.returncode == 2, "exit status %d, expected 2 (stderr: %r)" % (result.returncode, lines))
        check(len(lines) == 1, "expected one line on stderr, got %r" % lines)
        check(cause.lower() in lines[0].lower(), "the line does not name the cause (%s): %r" % (cause, lines[0]))
        check(result.stdout == "", "unexpected output: %r" % result.stdout)
        cores = [name for name in os.listdir(ctx.workdir) if name.startswith("core")]
        check(not cores, "core files left: %r" % cores)
    return case


START_FAILURES = [
    ("no frame buffer at the given place", _start_failure_case("linuxfb:fb=/nonexistent/fb0", "framebuffer")),
    ("no frame buffer at all", _start_failure_case("linuxfb", "framebuffer", needs_absent="/dev/fb0")),
    ("no DRM device for eglfs", _start_failure_case("eglfs", "DRM device", needs_absent="/dev/dri")),
]


@cases(START_FAILURES)
def test_start_failure(ctx, case):
    case(ctx)


def _sanitized(program):
    result = subprocess.run(["ldd", program], capture_output=True, text=True, timeout=10)
    return "libasan" in result.stdout


def _under_limit(ctx, limit, value, soft_only=False):
    """The game on an X display of its own, started under `limit` (resource.RLIMIT_...) of `value`,
    both the soft and the hard limit as `ulimit` sets them, or the soft one alone."""
    env = base_env()
    with open(os.path.join(ctx.workdir, "xvfb.log"), "ab") as log:
        # This file's own display numbers first, then any free one (another run on the machine
        # may hold them).
        server, display = start_xvfb(display_order(ctx.first_display), env, log, timeout=15.0)
    env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"})

    def limited():
        hard = resource.getrlimit(limit)[1] if soft_only else value
        resource.setrlimit(limit, (value, hard))

    game = subprocess.Popen([ctx.program], env=env, cwd=ctx.workdir, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limited)
    return server, game, env


def _address_space_to_load(ctx):
    """The smallest address-space limit, in steps of 1,000 KiB, under which the dynamic loader
    maps all of the game's libraries and they start (below it the run ends with the loader's
    status 127, or dies of a signal before the game's own code can speak: on Debian 13 a
    std::bad_alloc thrown while the libraries start, before main): there the game runs, and its
    window system's plugin, loaded later, finds no room. The step moves with the release: 80,000
    KiB is that place on Debian 12 and 13, while Debian unstable's libraries (ICU 78's among them)
    cannot even be loaded below 84,000, where Debian 13 already fails later, on a thread. Each try
    ends at once: no display is named."""
    env = {k: v for k, v in base_env().items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QT_QPA_PLATFORM"] = "xcb"
    for kib in range(60_000, 120_001, 1_000):
        def limited(kib=kib):
            resource.setrlimit(resource.RLIMIT_AS, (kib * 1024, kib * 1024))

        result = subprocess.run([ctx.program], env=env, cwd=ctx.workdir, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=30, preexec_fn=limited)
        if result.returncode != 127 and result.returncode >= 0:
            return kib * 1024
    check(False, "the game's libraries cannot be loaded even under 120,000 KiB")


def _ends_with_one_line(limit, value, cause):
    def case(ctx):
        if limit == resource.RLIMIT_AS and _sanitized(ctx.program):
            return  # the sanitizer's shadow memory alone is far above the limit
        server, game, _ = _under_limit(ctx, limit, value(ctx) if callable(value) else value)
        try:
            try:
                _, err = game.communicate(timeout=10 * ctx.wait_scale)
            except subprocess.TimeoutExpired:
                check(False, "the game still waits 10 s after its start under the limit")
            lines = [line for line in err.decode(errors="replace").splitlines() if line.strip()]
            check(game.returncode == 2, "exit status %d, expected 2 (stderr: %r)" % (game.returncode, lines))
            check(len(lines) == 1 and lines[0].startswith("tolmi: ") and cause in lines[0],
                  "expected one line 'tolmi: ...' naming %r, got %r" % (cause, lines))
        finally:
            stop_child(game)
            stop_child(server)
    return case


def _plays_under_a_soft_limit(ctx):
    """A soft limit of 8 descriptors under a hard one with room: the game raises its soft limit
    and shows its prompt; SIGTERM there ends it with 0."""
    server, game, env = _under_limit(ctx, resource.RLIMIT_NOFILE, 8, soft_only=True)
    try:
        def prompt_shown():
            if game.poll() is not None:
                check(False, "the game ended with status %d: %r" % (game.returncode, game.stderr.read()))
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", PROMPT_CAPTION], env=env,
                                  capture_output=True, timeout=10).returncode == 0

        wait_until("the stake prompt", prompt_shown, 10 * ctx.wait_scale)
        game.send_signal(signal.SIGTERM)
        _, err = game.communicate(timeout=10 * ctx.wait_scale)
        check(game.returncode == 0, "exit status %d after SIGTERM, expected 0 (stderr: %r)" % (game.returncode, err))
    finally:
        stop_child(game)
        stop_child(server)


LIMITS = [
    ("ulimit -n 5", _ends_with_one_line(resource.RLIMIT_NOFILE, 5, "too few file descriptors")),
    ("ulimit -n 7", _ends_with_one_line(resource.RLIMIT_NOFILE, 7, "too few file descriptors")),
    ("ulimit -n 9", _ends_with_one_line(resource.RLIMIT_NOFILE, 9, "too few file descriptors")),
    ("ulimit -v just above the libraries",
     _ends_with_one_line(resource.RLIMIT_AS, _address_space_to_load, "address space is limited")),
    ("ulimit -Sn 8, the hard limit higher", _plays_under_a_soft_limit),
]


@cases(LIMITS)
def test_start_under_a_limit(ctx, case, pytestconfig):
    ctx.first_display = pytestconfig.getoption("display")  # this file's own display numbers
    case(ctx)
