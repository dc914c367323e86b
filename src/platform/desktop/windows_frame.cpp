#include "windows_frame.h"

#include "stay_on_screen.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

#include <vector>

#include <windows.h>

#include <commctrl.h>

namespace {

HWND handleOf(const QWidget& window) { return reinterpret_cast<HWND>(window.winId()); }

// MAINICON at one of the system's sizes (Windows makes the small one from the 32 x 32 image),
// loaded once and shared.
HICON mainIcon(int metric)
{
    const int size = ::GetSystemMetrics(metric);
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

void giveMainIcon(HWND window)
{
    if (HICON big = mainIcon(SM_CXICON))
        ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON small = mainIcon(SM_CXSMICON))
        ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// Sees the main window's messages before Qt's window procedure: Qt hands the system commands
// (minimise, maximise) to no event filter.
class WindowsFrame : public QObject {
public:
    WindowsFrame(QWidget& window, QPoint corner) : QObject(&window), window_(window), corner_(corner)
    {
        window_.installEventFilter(this);
    }

    ~WindowsFrame() override
    {
        if (handle_ != nullptr)
            ::RemoveWindowSubclass(handle_, procedure, 0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt makes the native window before it shows it, and leaves the maximise box out of a
        // window of fixed size, but not the sizing border: the frame gets the one and loses the
        // other, which only tells the cursor and the window manager of a size that cannot change
        // (Wine gives an X window manager fixed size limits only for a window without a sizing
        // border). Qt clears the icon as it makes the window: the icon is given as the window is
        // first shown.
        if (event->type() == QEvent::WinIdChange && window_.internalWinId() != 0) {
            if (handle_ != nullptr)
                ::RemoveWindowSubclass(handle_, procedure, 0);
            handle_ = handleOf(window_);
            placed_ = false;
            ::SetWindowSubclass(handle_, procedure, 0, reinterpret_cast<DWORD_PTR>(this));
            const LONG_PTR style = ::GetWindowLongPtrW(handle_, GWL_STYLE);
            const LONG_PTR fixed = (style | WS_MAXIMIZEBOX) & ~static_cast<LONG_PTR>(WS_THICKFRAME);
            if (fixed != style) {
                ::SetWindowLongPtrW(handle_, GWL_STYLE, fixed);
                ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
    {
        auto* frame = reinterpret_cast<WindowsFrame*>(data);
        switch (message) {
        case WM_WINDOWPOSCHANGING: {
            auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!frame->placed_ && (position->flags & SWP_SHOWWINDOW) != 0) {
                frame->placed_ = true;
                giveMainIcon(handle);
                const QPoint corner = frame->placeFor(frame->outerRect());
                position->x = corner.x();
                position->y = corner.y();
                position->flags &= ~static_cast<UINT>(SWP_NOMOVE);
            }
            break; // Qt keeps the size within the window's limits
        }
        case WM_GETMINMAXINFO:
            if (frame->window_.minimumSize() == frame->window_.maximumSize()) {
                ::DefSubclassProc(handle, message, wParam, lParam);
                frame->fixSize(*reinterpret_cast<MINMAXINFO*>(lParam));
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
            // A window with an owner would go down to a bar of its own on the desktop: the
            // task-bar entry that owns it goes down instead, taking its windows along.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                if (HWND owner = ::GetWindow(handle, GW_OWNER)) {
                    ::SendMessageW(owner, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                    return 0;
                }
            }
            // Maximised to its own size where it stands, the window is restored at once: an X
            // window manager under Wine that maximises it all the same would otherwise keep it
            // maximised to the screen around it.
            if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
                const LRESULT result = ::DefSubclassProc(handle, message, wParam, lParam);
                ::PostMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
                return result;
            }
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(handle, procedure, 0);
            frame->handle_ = nullptr;
            break;
        default:
            break;
        }
        return ::DefSubclassProc(handle, message, wParam, lParam);
    }

    // Qt has given the fixed outer size as the smallest and the largest one to drag the frame to;
    // it is the maximised size too, maximised where the window stands (relative to its monitor).
    void fixSize(MINMAXINFO& limits) const
    {
        limits.ptMaxSize = limits.ptMaxTrackSize;
        const QRect outer = outerRect();
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor);
        limits.ptMaxPosition = {outer.left() - monitor.rcMonitor.left, outer.top() - monitor.rcMonitor.top};
    }

    QRect outerRect() const
    {
        RECT outer{};
        ::GetWindowRect(handle_, &outer);
        return QRect(QPoint(outer.left, outer.top), QPoint(outer.right - 1, outer.bottom - 1));
    }

    // The designed corner, or the nearest place from which the frame stands in the work area of
    // the monitor there.
    QPoint placeFor(const QRect& outer) const
    {
        const POINT corner{corner_.x(), corner_.y()};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        return InsideArea(QRect(corner_, outer.size()),
                          QRect(QPoint(work.left, work.top), QPoint(work.right - 1, work.bottom - 1)));
    }

    QWidget& window_;
    QPoint corner_;
    HWND handle_ = nullptr;
    bool placed_ = false;
};

// Whether `window` is owned by `entry`, directly or through its owners.
bool ownedBy(HWND window, HWND entry)
{
    for (HWND owner = ::GetWindow(window, GW_OWNER); owner != nullptr; owner = ::GetWindow(owner, GW_OWNER)) {
        if (owner == entry)
            return true;
    }
    return false;
}

// The program's windows that `entry` owns, visible ones only where `visibleOnly`, topmost first.
std::vector<HWND> windowsOf(HWND entry, bool visibleOnly)
{
    struct Search {
        HWND entry;
        bool visibleOnly;
        std::vector<HWND> found;
    } search{entry, visibleOnly, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        if (ownedBy(window, search->entry) && (!search->visibleOnly || ::IsWindowVisible(window)))
            search->found.push_back(window);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The window that the player means by the entry: the topmost one it owns, the prompt or a box
// over the main window while one is up.
HWND frontWindowOf(HWND entry)
{
    const std::vector<HWND> shown = windowsOf(entry, true);
    return shown.empty() ? nullptr : shown.front();
}

constexpr UINT kActivateFront = WM_APP + 1;

// The windows hidden while the entry is minimised, topmost first.
std::vector<HWND> hiddenWithEntry;

LRESULT CALLBACK taskBarEntryProcedure(HWND entry, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        // The task bar's button activates the entry: the player means the window.
        if (LOWORD(wParam) != WA_INACTIVE)
            ::PostMessageW(entry, kActivateFront, 0, 0);
        return 0;
    case kActivateFront:
        if (HWND front = frontWindowOf(entry); front != nullptr && !::IsIconic(entry))
            ::SetActiveWindow(front);
        return 0;
    case WM_SIZE:
        // Minimised, the entry takes its windows down with it; restored, it brings them back.
        if (wParam == SIZE_MINIMIZED && hiddenWithEntry.empty()) {
            hiddenWithEntry = windowsOf(entry, true);
            for (HWND window : hiddenWithEntry)
                ::ShowWindow(window, SW_HIDE);
        } else if (wParam == SIZE_RESTORED && !hiddenWithEntry.empty()) {
            const std::vector<HWND> windows = std::move(hiddenWithEntry);
            hiddenWithEntry.clear();
            for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
                if (::IsWindow(*window))
                    ::ShowWindow(*window, SW_SHOWNA);
            }
            ::PostMessageW(entry, kActivateFront, 0, 0);
        }
        break;
    case WM_CLOSE:
        // Close on the task bar closes the window as its own close box does.
        if (HWND front = frontWindowOf(entry))
            ::PostMessageW(front, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (HWND front = frontWindowOf(entry))
                ::PostMessageW(front, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return ::DefWindowProcW(entry, message, wParam, lParam);
}

class TaskBarEntry : private QAbstractNativeEventFilter {
public:
    explicit TaskBarEntry(const QString& title)
    {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = taskBarEntryProcedure;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = L"TolmiTaskBarEntry";
        ::RegisterClassExW(&type);
        // A visible window of no size in the middle of the screen: Windows gives a visible
        // window without an owner a task-bar button, and draws nothing of it.
        entry_ =
            ::CreateWindowExW(0, type.lpszClassName, reinterpret_cast<LPCWSTR>(title.utf16()),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, ::GetSystemMetrics(SM_CXSCREEN) / 2,
                              ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, type.hInstance, nullptr);
        if (entry_ == nullptr)
            return;
        giveMainIcon(entry_);
        ::ShowWindow(entry_, SW_SHOWNOACTIVATE);
    }

    // Watches the windows of the application object there is now (a test makes one after another).
    void watch()
    {
        if (entry_ != nullptr)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // Each captioned top-level window without an owner is given the entry as its owner as
        // Windows shows it (Qt takes a window's owner away just before: it knows no owner that is
        // not a window of its own): an owned window has no task-bar button of its own.
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_SHOWWINDOW || msg->wParam == FALSE || msg->hwnd == entry_)
            return false;
        const LONG_PTR style = ::GetWindowLongPtrW(msg->hwnd, GWL_STYLE);
        if ((style & WS_CHILD) != 0 || (style & WS_CAPTION) != WS_CAPTION)
            return false;
        if (::GetWindow(msg->hwnd, GW_OWNER) == nullptr)
            ::SetWindowLongPtrW(msg->hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(entry_));
        // The prompt and the boxes bear the program's icon too, where Windows would draw its
        // blank one.
        if (::SendMessageW(msg->hwnd, WM_GETICON, ICON_SMALL, 0) == 0)
            giveMainIcon(msg->hwnd);
        return false;
    }

    HWND entry_ = nullptr;
};

} // namespace

void UseTaskBarEntry(const QString& title)
{
    // Lives as long as the process: Windows takes the window away at its end.
    static TaskBarEntry* const entry = new TaskBarEntry(title);
    entry->watch();
}

void UseWindowsFrame(QWidget& window, QPoint corner) { new WindowsFrame(window, corner); }
