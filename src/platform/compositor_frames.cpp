#include "compositor_frames.h"

#include <QGuiApplication>

#if TOLMI_WAYLAND_CLIENT
#include <wayland-client.h>

#include <cstring>
#endif

namespace {

#if TOLMI_WAYLAND_CLIENT
// The name under which a compositor offers server-side decorations.
constexpr const char* kDecorationManager = "zxdg_decoration_manager_v1";

void global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t)
{
    if (std::strcmp(interface, kDecorationManager) == 0)
        *static_cast<bool*>(data) = true;
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {global, globalRemoved};

// The compositor's list of globals, read on a short connection of this one question's own:
// Qt's connection is its own business, and what the list says does not change while it runs.
bool offersDecorationManager()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return false;
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &offered);
    if (wl_display_roundtrip(display) < 0)
        offered = false;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}
#endif

} // namespace

bool CompositorOffersFrames()
{
#if TOLMI_WAYLAND_CLIENT
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    static const bool offered = offersDecorationManager();
    return offered;
#else
    return false;
#endif
}
