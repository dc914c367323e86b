"""The game on GNOME's mutter as a Wayland compositor, nested in the session's Xvfb: mutter offers
no server-side decorations, so the game draws its own frame. The prompt, throws, Alt+F4, the
system menu's Close, minimise and restore, and the failure box."""

from desktop_cases import (case_failure_box_over_the_window, case_menu_close, case_minimise_and_restore,
                           case_prompt_throws_and_alt_f4)

SESSION = "wayland+mutter"
SANITIZED_ENVIRONMENT = "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1"


def test_prompt_throws_and_alt_f4(ctx):
    case_prompt_throws_and_alt_f4(ctx)


def test_menu_close(ctx):
    case_menu_close(ctx)


def test_minimise_and_restore(ctx):
    def restore(game):
        # mutter brings a minimised window back when the window switcher picks it.
        ctx.session.key("alt+Tab")
        game.step("Alt+Tab")
    case_minimise_and_restore(ctx, restore)


def test_failure_box(ctx):
    # mutter 43 places a Wayland client's dialog as any new window, where it first fits, whatever
    # its parent: next to the window here.
    case_failure_box_over_the_window(ctx, placed_over=False)
