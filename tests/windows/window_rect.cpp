// Prints what Windows has of a top-level window, for the Wine leg, which cannot read it from X (an
// X window manager's frame is not the frame Windows reckons with), one fact a line:
//   window LEFT TOP RIGHT BOTTOM work LEFT TOP RIGHT BOTTOM   where it stands and its monitor's
//                                                             work area, in device pixels (right
//                                                             and bottom exclusive)
//   maximise-box 0|1                                          whether its frame has one
//   task-bar TITLE                                            one line for each window of its
//                                                             process that has a task-bar button
// Usage: window_rect CAPTION [--close-by-system-menu | --close-task-bar-entry] (UTF-8); exit status
// 1 if no window has that caption. The options then close the window as Close in its system menu
// does, or the window that has the process's one task-bar button as Close on the task bar does:
// both send the window the system command SC_CLOSE.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text)
{
    std::string out(
        static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)),
        '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::wstring captionOf(HWND window)
{
    std::wstring caption(512, L'\0');
    caption.resize(static_cast<std::size_t>(::GetWindowTextW(window, caption.data(), 512)));
    return caption;
}

// As the task bar decides: a visible window without an owner, not a tool window, or one that
// asks for a button.
bool hasTaskBarButton(HWND window)
{
    const LONG_PTR extended = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (!::IsWindowVisible(window))
        return false;
    if ((extended & WS_EX_APPWINDOW) != 0)
        return true;
    return ::GetWindow(window, GW_OWNER) == nullptr && (extended & WS_EX_TOOLWINDOW) == 0;
}

struct Process {
    DWORD id;
    std::vector<HWND> withButtons;
};

BOOL CALLBACK collect(HWND window, LPARAM data)
{
    auto* process = reinterpret_cast<Process*>(data);
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    if (id == process->id && hasTaskBarButton(window))
        process->withButtons.push_back(window);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string option = argc == 3 ? argv[2] : "";
    const bool closeEntry = option == "--close-task-bar-entry";
    const bool closeWindow = option == "--close-by-system-menu";
    if (argc < 2 || argc > 3 || (argc == 3 && !closeEntry && !closeWindow)) {
        std::fprintf(stderr, "usage: window_rect CAPTION [--close-by-system-menu | --close-task-bar-entry]\n");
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
    std::printf("maximise-box %d\n", (::GetWindowLongPtrW(window, GWL_STYLE) & WS_MAXIMIZEBOX) != 0 ? 1 : 0);
    Process process{0, {}};
    ::GetWindowThreadProcessId(window, &process.id);
    ::EnumWindows(collect, reinterpret_cast<LPARAM>(&process));
    for (HWND withButton : process.withButtons)
        std::printf("task-bar %s\n", utf8(captionOf(withButton)).c_str());
    if (closeWindow)
        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (closeEntry) {
        if (process.withButtons.size() != 1)
            return 1;
        ::PostMessageW(process.withButtons.front(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return 0;
}
