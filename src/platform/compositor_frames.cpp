#include "compositor_frames.h"

#include <QGuiApplication>

#if TOLMI_WAYLAND_CLIENT
#include <wayland-client-core.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#endif

namespace {

#if TOLMI_WAYLAND_CLIENT
// The name under which a compositor offers server-side decorations.
constexpr const char* kDecorationManager = "zxdg_decoration_manager_v1";
// wl_display.get_registry, the display's request 1.
constexpr std::uint32_t kGetRegistry = 1;

// The Wayland client library, taken from the process (Qt's Wayland plugin has loaded it) when the
// game runs on Wayland: the game does not link it, so that elsewhere it costs nothing at start.
struct WaylandClient {
    decltype(&wl_display_connect) connect = nullptr;
    decltype(&wl_display_roundtrip) roundtrip = nullptr;
    decltype(&wl_display_disconnect) disconnect = nullptr;
    decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
    decltype(&wl_proxy_add_listener) addListener = nullptr;
    decltype(&wl_proxy_destroy) destroy = nullptr;
    const wl_interface* registryInterface = nullptr;

    bool load()
    {
        void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr)
            library = dlopen("libwayland-client.so.0", RTLD_NOW);
        if (library == nullptr)
            return false;
        const auto symbol = [library](auto& target, const char* name) {
            target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(dlsym(library, name));
            return target != nullptr;
        };
        return symbol(connect, "wl_display_connect") && symbol(roundtrip, "wl_display_roundtrip") &&
               symbol(disconnect, "wl_display_disconnect") && symbol(marshalFlags, "wl_proxy_marshal_flags") &&
               symbol(addListener, "wl_proxy_add_listener") && symbol(destroy, "wl_proxy_destroy") &&
               symbol(registryInterface, "wl_registry_interface");
    }
};

// wl_registry's events: global (name, interface, version) and global_remove (name).
void global(void* data, wl_proxy*, std::uint32_t, const char* interface, std::uint32_t)
{
    if (std::strcmp(interface, kDecorationManager) == 0)
        *static_cast<bool*>(data) = true;
}

void globalRemoved(void*, wl_proxy*, std::uint32_t) {}

struct RegistryListener {
    void (*global)(void*, wl_proxy*, std::uint32_t, const char*, std::uint32_t);
    void (*globalRemove)(void*, wl_proxy*, std::uint32_t);
};

const RegistryListener registryListener = {global, globalRemoved};

// The compositor's list of globals, read on a short connection of this one question's own:
// Qt's connection is its own business, and what the list says does not change while it runs.
bool offersDecorationManager()
{
    WaylandClient client;
    if (!client.load())
        return false;
    wl_display* display = client.connect(nullptr);
    if (display == nullptr)
        return false;
    bool offered = false;
    wl_proxy* registry = client.marshalFlags(reinterpret_cast<wl_proxy*>(display), kGetRegistry,
                                             client.registryInterface, 1, 0, nullptr);
    if (registry != nullptr) {
        client.addListener(
            registry, reinterpret_cast<void (**)(void)>(const_cast<RegistryListener*>(&registryListener)), &offered);
        if (client.roundtrip(display) < 0)
            offered = false;
        client.destroy(registry);
    }
    client.disconnect(display);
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
