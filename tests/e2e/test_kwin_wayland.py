"""The game on KDE's kwin as a Wayland compositor, nested in the session's Xvfb: kwin offers
server-side decorations but chooses a window's frame only once the window has said what it
prefers, and then draws its Breeze frame round the game's windows, the game's own frame staying
hidden. The prompt, throws, Alt+F4 (kwin's own) and the failure box over the window."""

from desktop_cases import case_failure_box_over_the_window, case_prompt_throws_and_alt_f4

SESSION = "wayland+kwin"
SANITIZED_ENVIRONMENT = "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1"


def test_prompt_throws_and_alt_f4(ctx):
    case_prompt_throws_and_alt_f4(ctx)


def test_failure_box_over_the_window(ctx):
    case_failure_box_over_the_window(ctx)
