// Prints where Windows has a top-level window, in device pixels, and the work area of its monitor:
// "window LEFT TOP RIGHT BOTTOM work LEFT TOP RIGHT BOTTOM" (right and bottom exclusive). The
// Wine leg reads it, since an X window manager's frame is not the frame Windows reckons with.
// Usage: window_rect CAPTION (UTF-8); exit status 1 if no window has that caption.

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_rect CAPTION\n");
        return 2;
    }
    ::SetProcessDPIAware();
    std::wstring caption(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, caption.data(), static_cast<int>(caption.size()));
    const HWND window = ::FindWindowW(nullptr, caption.c_str());
    if (window == nullptr) {
        std::fprintf(stderr, "window_rect: no window captioned %s\n", argv[1]);
        return 1;
    }
    RECT rect{};
    ::GetWindowRect(window, &rect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    std::printf("window %ld %ld %ld %ld work %ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom,
                work.left, work.top, work.right, work.bottom);
    return 0;
}
