"""Window systems that cannot start: one line naming the cause, status 2."""

import os
import subprocess

from game import check
from play import cases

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
