#include "windows_frame.h"

#include "stay_on_screen.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

#include <windows.h>

namespace {

HWND handleOf(const QWidget& window) { return reinterpret_cast<HWND>(window.winId()); }

// MAINICON at one of its sizes (Windows makes the small one from the 32 x 32 image).
HICON mainIcon(int metric)
{
    const int size = ::GetSystemMetrics(metric);
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

void giveMainIcon(HWND window)
{
    if (HICON big = mainIcon(SM_CXICON))
        ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON small = mainIcon(SM_CXSMICON))
        ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

class WindowsFrame : public QObject, private QAbstractNativeEventFilter {
public:
    WindowsFrame(QWidget& window, QPoint corner) : QObject(&window), window_(window), corner_(corner)
    {
        window_.installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~WindowsFrame() override
    {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt makes the native window before it shows it, and leaves the maximise box out of a
        // window of fixed size. It clears the icon as it makes the window: the icon is given as
        // the window is first shown.
        if (event->type() == QEvent::WinIdChange && window_.internalWinId() != 0) {
            handle_ = handleOf(window_);
            const LONG_PTR style = ::GetWindowLongPtrW(handle_, GWL_STYLE);
            if ((style & WS_MAXIMIZEBOX) == 0) {
                ::SetWindowLongPtrW(handle_, GWL_STYLE, style | WS_MAXIMIZEBOX);
                ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (handle_ == nullptr || msg->hwnd != handle_)
            return false;
        if (msg->message == WM_WINDOWPOSCHANGING) {
            auto* position = reinterpret_cast<WINDOWPOS*>(msg->lParam);
            if (!placed_ && (position->flags & SWP_SHOWWINDOW) != 0) {
                placed_ = true;
                giveMainIcon(handle_);
                const QPoint corner = placeFor(outerRect());
                position->x = corner.x();
                position->y = corner.y();
                position->flags &= ~static_cast<UINT>(SWP_NOMOVE);
            }
            return false; // Qt keeps the size within the window's limits
        }
        if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_MINIMIZE) {
            // A window with an owner would go down to a bar of its own on the desktop: the
            // task-bar entry that owns it goes down instead, taking its windows along.
            if (HWND owner = ::GetWindow(handle_, GW_OWNER)) {
                ::ShowWindow(owner, SW_MINIMIZE);
                *result = 0;
                return true;
            }
            return false;
        }
        if (msg->message == WM_GETMINMAXINFO && window_.minimumSize() == window_.maximumSize()) {
            const QRect outer = outerRect();
            auto* limits = reinterpret_cast<MINMAXINFO*>(msg->lParam);
            const POINT size{outer.width(), outer.height()};
            limits->ptMinTrackSize = size;
            limits->ptMaxTrackSize = size;
            limits->ptMaxSize = size;
            // Maximised where it stands, relative to its monitor.
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            ::GetMonitorInfoW(::MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor);
            limits->ptMaxPosition = {outer.left() - monitor.rcMonitor.left, outer.top() - monitor.rcMonitor.top};
            *result = 0;
            return true;
        }
        return false;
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

// The last window of the program that was active, or the one now to be made active.
HWND lastActiveOf(HWND entry)
{
    HWND last = ::GetLastActivePopup(entry);
    return last != entry && ::IsWindowVisible(last) ? last : nullptr;
}

constexpr UINT kActivateLast = WM_APP + 1;

LRESULT CALLBACK taskBarEntryProcedure(HWND entry, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        // The task bar's button activates the entry: the player means the window.
        if (LOWORD(wParam) != WA_INACTIVE)
            ::PostMessageW(entry, kActivateLast, 0, 0);
        return 0;
    case kActivateLast:
        if (HWND last = lastActiveOf(entry); last != nullptr && !::IsIconic(entry))
            ::SetActiveWindow(last);
        return 0;
    case WM_CLOSE:
        // Close on the task bar closes the window as its own close box does.
        if (HWND last = lastActiveOf(entry))
            ::PostMessageW(last, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (HWND last = lastActiveOf(entry))
                ::PostMessageW(last, WM_SYSCOMMAND, SC_CLOSE, 0);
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
        entry_ = ::CreateWindowExW(0, type.lpszClassName, reinterpret_cast<LPCWSTR>(title.utf16()),
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                   ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                   nullptr, nullptr, type.hInstance, nullptr);
        if (entry_ == nullptr)
            return;
        giveMainIcon(entry_);
        ::ShowWindow(entry_, SW_SHOWNOACTIVATE);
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
        if ((style & WS_CHILD) == 0 && (style & WS_CAPTION) == WS_CAPTION && ::GetWindow(msg->hwnd, GW_OWNER) == nullptr)
            ::SetWindowLongPtrW(msg->hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(entry_));
        return false;
    }

    HWND entry_ = nullptr;
};

} // namespace

void UseTaskBarEntry(const QString& title)
{
    // Lives as long as the process: Windows takes the window away at its end.
    static TaskBarEntry* const entry = new TaskBarEntry(title);
    (void)entry;
}

void UseWindowsFrame(QWidget& window, QPoint corner) { new WindowsFrame(window, corner); }
