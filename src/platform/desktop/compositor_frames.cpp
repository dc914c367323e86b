#include "compositor_frames.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#if TOLMI_WAYLAND_CLIENT
#include <wayland-client-core.h>
#if TOLMI_QT_NATIVE_INTERFACE
#include <qpa/qplatformnativeinterface.h>
#endif

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#endif

namespace {

#if TOLMI_WAYLAND_CLIENT
// The name under which a compositor offers server-side decorations.
constexpr const char* kDecorationManager = "zxdg_decoration_manager_v1";
// wl_display.get_registry, the display's request 1; wl_registry.bind, the registry's request 0.
constexpr std::uint32_t kGetRegistry = 1;
constexpr std::uint32_t kBind = 0;

// The Wayland client library, taken from the process (Qt's Wayland plugin has loaded it) when the
// game runs on Wayland: the game does not link it, so that elsewhere it costs nothing at start.
struct WaylandClient {
    decltype(&wl_display_connect) connect = nullptr;
    decltype(&wl_display_roundtrip) roundtrip = nullptr;
    decltype(&wl_display_disconnect) disconnect = nullptr;
    decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
    decltype(&wl_proxy_add_listener) addListener = nullptr;
    decltype(&wl_proxy_destroy) destroy = nullptr;
    decltype(&wl_proxy_get_version) version = nullptr;
    decltype(&wl_proxy_set_queue) setQueue = nullptr;
    decltype(&wl_proxy_create_wrapper) createWrapper = nullptr;
    decltype(&wl_proxy_wrapper_destroy) destroyWrapper = nullptr;
    decltype(&wl_display_create_queue) createQueue = nullptr;
    decltype(&wl_display_roundtrip_queue) roundtripQueue = nullptr;
    decltype(&wl_event_queue_destroy) destroyQueue = nullptr;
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
               symbol(version, "wl_proxy_get_version") && symbol(setQueue, "wl_proxy_set_queue") &&
               symbol(createWrapper, "wl_proxy_create_wrapper") && symbol(destroyWrapper, "wl_proxy_wrapper_destroy") &&
               symbol(createQueue, "wl_display_create_queue") && symbol(roundtripQueue, "wl_display_roundtrip_queue") &&
               symbol(destroyQueue, "wl_event_queue_destroy") && symbol(registryInterface, "wl_registry_interface");
    }
};

// What the game asks the compositor once, on a short connection of these questions' own (Qt's
// connection is its own business, and the answers do not change while the game runs): whether it
// offers server-side decorations, and whether it can minimise a window.
struct CompositorFacts {
    bool offersFrames = false;
    bool canMinimise = true;
};

// The globals the questions need, from the compositor's list.
struct Globals {
    bool decorationManager = false;
    std::uint32_t compositor = 0;
    std::uint32_t wmBase = 0, wmBaseVersion = 0;
};

// wl_registry's events: global (name, interface, version) and global_remove (name).
void global(void* data, wl_proxy*, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto& globals = *static_cast<Globals*>(data);
    if (std::strcmp(interface, kDecorationManager) == 0)
        globals.decorationManager = true;
    else if (std::strcmp(interface, "wl_compositor") == 0)
        globals.compositor = name;
    else if (std::strcmp(interface, "xdg_wm_base") == 0) {
        globals.wmBase = name;
        globals.wmBaseVersion = version;
    }
}

void globalRemoved(void*, wl_proxy*, std::uint32_t) {}

struct RegistryListener {
    void (*global)(void*, wl_proxy*, std::uint32_t, const char*, std::uint32_t);
    void (*globalRemove)(void*, wl_proxy*, std::uint32_t);
};

const RegistryListener registryListener = {global, globalRemoved};

// What the probe needs of xdg-shell and the core protocol, as their XML describes it. Since
// version 5 a compositor tells each toplevel, before its first configure, what it can do with it
// (wm_capabilities: 1 the window menu, 2 maximise, 3 full screen, 4 minimise). The game's own
// toplevels are Qt's, whose events only Qt hears, so a toplevel of the probe's own, never shown,
// hears it: made, committed once without contents, and destroyed once configured.
constexpr std::uint32_t kWmCapabilitiesVersion = 5;
constexpr std::uint32_t kMinimiseCapability = 4;
constexpr std::uint32_t kCreateSurface = 0, kDestroySurface = 0, kCommit = 6;
constexpr std::uint32_t kDestroyWmBase = 0, kGetXdgSurface = 2, kPong = 3;
constexpr std::uint32_t kDestroyXdgSurface = 0, kGetToplevel = 1, kDestroyToplevel = 0;
constexpr int kMostProbeRoundTrips = 4;

const wl_interface* probeNoTypes[] = {nullptr, nullptr, nullptr};
const wl_message surfaceRequests[] = {
    {"destroy", "", probeNoTypes}, {"attach", "?oii", probeNoTypes},          {"damage", "iiii", probeNoTypes},
    {"frame", "n", probeNoTypes},  {"set_opaque_region", "?o", probeNoTypes}, {"set_input_region", "?o", probeNoTypes},
    {"commit", "", probeNoTypes}};
const wl_message surfaceEvents[] = {{"enter", "o", probeNoTypes}, {"leave", "o", probeNoTypes}};
const wl_interface surfaceInterface = {"wl_surface", 1, 7, surfaceRequests, 2, surfaceEvents};
const wl_interface* createSurfaceTypes[] = {&surfaceInterface};
const wl_message compositorRequests[] = {{"create_surface", "n", createSurfaceTypes}};
const wl_interface compositorInterface = {"wl_compositor", 1, 1, compositorRequests, 0, nullptr};
const wl_message toplevelEvents[] = {{"configure", "iia", probeNoTypes},
                                     {"close", "", probeNoTypes},
                                     {"configure_bounds", "4ii", probeNoTypes},
                                     {"wm_capabilities", "5a", probeNoTypes}};
const wl_message toplevelRequests[] = {{"destroy", "", probeNoTypes}};
const wl_interface toplevelInterface = {"xdg_toplevel", 5, 1, toplevelRequests, 4, toplevelEvents};
const wl_interface* getToplevelTypes[] = {&toplevelInterface};
const wl_message xdgSurfaceRequests[] = {{"destroy", "", probeNoTypes}, {"get_toplevel", "n", getToplevelTypes}};
const wl_message xdgSurfaceEvents[] = {{"configure", "u", probeNoTypes}};
const wl_interface xdgSurfaceInterface = {"xdg_surface", 5, 2, xdgSurfaceRequests, 1, xdgSurfaceEvents};
const wl_interface* getXdgSurfaceTypes[] = {&xdgSurfaceInterface, &surfaceInterface};
const wl_message wmBaseRequests[] = {{"destroy", "", probeNoTypes},
                                     {"create_positioner", "n", probeNoTypes},
                                     {"get_xdg_surface", "no", getXdgSurfaceTypes},
                                     {"pong", "u", probeNoTypes}};
const wl_message wmBaseEvents[] = {{"ping", "u", probeNoTypes}};
const wl_interface wmBaseInterface = {"xdg_wm_base", 5, 4, wmBaseRequests, 1, wmBaseEvents};

struct ProbeToplevel {
    const WaylandClient* client = nullptr;
    bool configured = false;
    bool canMinimise = true;
};

void toplevelConfigured(void*, wl_proxy*, std::int32_t, std::int32_t, wl_array*) {}
void toplevelClosed(void*, wl_proxy*) {}
void toplevelBounds(void*, wl_proxy*, std::int32_t, std::int32_t) {}

void toplevelCapabilities(void* data, wl_proxy*, wl_array* capabilities)
{
    auto& probe = *static_cast<ProbeToplevel*>(data);
    probe.canMinimise = false;
    const auto* capability = static_cast<const std::uint32_t*>(capabilities->data);
    for (std::size_t i = 0; i < capabilities->size / sizeof(std::uint32_t); ++i) {
        if (capability[i] == kMinimiseCapability)
            probe.canMinimise = true;
    }
}

struct ToplevelListener {
    void (*configure)(void*, wl_proxy*, std::int32_t, std::int32_t, wl_array*);
    void (*close)(void*, wl_proxy*);
    void (*configureBounds)(void*, wl_proxy*, std::int32_t, std::int32_t);
    void (*wmCapabilities)(void*, wl_proxy*, wl_array*);
};
const ToplevelListener toplevelListener = {toplevelConfigured, toplevelClosed, toplevelBounds, toplevelCapabilities};

void xdgSurfaceConfigured(void* data, wl_proxy*, std::uint32_t)
{
    static_cast<ProbeToplevel*>(data)->configured = true;
}
struct XdgSurfaceListener {
    void (*configure)(void*, wl_proxy*, std::uint32_t);
};
const XdgSurfaceListener xdgSurfaceListener = {xdgSurfaceConfigured};

void pinged(void* data, wl_proxy* wmBase, std::uint32_t serial)
{
    const WaylandClient& client = *static_cast<ProbeToplevel*>(data)->client;
    client.marshalFlags(wmBase, kPong, nullptr, client.version(wmBase), 0, serial);
}
struct WmBaseListener {
    void (*ping)(void*, wl_proxy*, std::uint32_t);
};
const WmBaseListener wmBaseListener = {pinged};

template <typename Listener>
void listen(const WaylandClient& client, wl_proxy* proxy, const Listener& listener, void* data)
{
    client.addListener(proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)), data);
}

// Whether the compositor can minimise a window: false only where it says it cannot, which a
// compositor of xdg-shell 5 or later says to every toplevel.
bool probeCanMinimise(const WaylandClient& client, wl_display* display, wl_proxy* registry, const Globals& globals)
{
    if (globals.compositor == 0 || globals.wmBase == 0 || globals.wmBaseVersion < kWmCapabilitiesVersion)
        return true;
    ProbeToplevel probe;
    probe.client = &client;
    wl_proxy* compositor = client.marshalFlags(registry, kBind, &compositorInterface, 1, 0, globals.compositor,
                                               compositorInterface.name, 1U, nullptr);
    wl_proxy* wmBase = client.marshalFlags(registry, kBind, &wmBaseInterface, kWmCapabilitiesVersion, 0, globals.wmBase,
                                           wmBaseInterface.name, kWmCapabilitiesVersion, nullptr);
    if (compositor == nullptr || wmBase == nullptr) {
        if (compositor != nullptr)
            client.destroy(compositor);
        if (wmBase != nullptr)
            client.destroy(wmBase);
        return true;
    }
    listen(client, wmBase, wmBaseListener, &probe);
    wl_proxy* surface = client.marshalFlags(compositor, kCreateSurface, &surfaceInterface, 1, 0, nullptr);
    wl_proxy* xdgSurface = surface == nullptr ? nullptr
                                              : client.marshalFlags(wmBase, kGetXdgSurface, &xdgSurfaceInterface,
                                                                    kWmCapabilitiesVersion, 0, nullptr, surface);
    wl_proxy* toplevel = xdgSurface == nullptr ? nullptr
                                               : client.marshalFlags(xdgSurface, kGetToplevel, &toplevelInterface,
                                                                     kWmCapabilitiesVersion, 0, nullptr);
    if (toplevel != nullptr) {
        listen(client, xdgSurface, xdgSurfaceListener, &probe);
        listen(client, toplevel, toplevelListener, &probe);
        client.marshalFlags(surface, kCommit, nullptr, 1, 0);
        // The first configure may come after the answer to the first round trip (wlroots sends
        // it once it is idle): it is waited for, a few round trips at most.
        for (int trip = 0; trip < kMostProbeRoundTrips && !probe.configured; ++trip) {
            if (client.roundtrip(display) < 0)
                break;
        }
        client.marshalFlags(toplevel, kDestroyToplevel, nullptr, kWmCapabilitiesVersion, WL_MARSHAL_FLAG_DESTROY);
    }
    if (xdgSurface != nullptr)
        client.marshalFlags(xdgSurface, kDestroyXdgSurface, nullptr, kWmCapabilitiesVersion, WL_MARSHAL_FLAG_DESTROY);
    if (surface != nullptr)
        client.marshalFlags(surface, kDestroySurface, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    client.marshalFlags(wmBase, kDestroyWmBase, nullptr, kWmCapabilitiesVersion, WL_MARSHAL_FLAG_DESTROY);
    client.destroy(compositor);
    return probe.canMinimise;
}

CompositorFacts probeCompositor(const char* displayName)
{
    CompositorFacts facts;
    WaylandClient client;
    if (!client.load())
        return facts;
    wl_display* display = client.connect(displayName);
    if (display == nullptr)
        return facts;
    wl_proxy* registry = client.marshalFlags(reinterpret_cast<wl_proxy*>(display), kGetRegistry,
                                             client.registryInterface, 1, 0, nullptr);
    if (registry != nullptr) {
        Globals globals;
        listen(client, registry, registryListener, &globals);
        if (client.roundtrip(display) >= 0) {
            facts.offersFrames = globals.decorationManager;
            facts.canMinimise = probeCanMinimise(client, display, registry, globals);
        }
        client.destroy(registry);
    }
    client.disconnect(display);
    return facts;
}

const CompositorFacts& compositorFacts()
{
    static const CompositorFacts facts = probeCompositor(nullptr);
    return facts;
}

#if TOLMI_QT_NATIVE_INTERFACE
// The decoration protocol's two interfaces, as its XML describes them: the manager makes a
// toplevel's decoration object (get_toplevel_decoration, request 1; destroy, 0), and the object
// is told the compositor's choice in its one event, configure (mode: 1 the client's frame, 2 the
// compositor's). Object arguments need no interface of their own here: only the compositor
// checks them.
constexpr std::uint32_t kGetToplevelDecoration = 1;
constexpr std::uint32_t kDestroyDecoration = 0;
constexpr std::uint32_t kUnsetMode = 2;
constexpr std::uint32_t kServerSide = 2;

const wl_interface* noTypes[] = {nullptr, nullptr};
const wl_message decorationRequests[] = {
    {"destroy", "", noTypes}, {"set_mode", "u", noTypes}, {"unset_mode", "", noTypes}};
const wl_message decorationEvents[] = {{"configure", "u", noTypes}};
const wl_interface decorationInterface = {"zxdg_toplevel_decoration_v1", 1, 3, decorationRequests, 1, decorationEvents};
const wl_interface* managerTypes[] = {&decorationInterface, nullptr};
const wl_message managerRequests[] = {{"destroy", "", noTypes}, {"get_toplevel_decoration", "no", managerTypes}};
const wl_interface managerInterface = {kDecorationManager, 1, 2, managerRequests, 0, nullptr};

const WaylandClient* loadedClient()
{
    static WaylandClient client;
    static const bool loaded = client.load();
    return loaded ? &client : nullptr;
}

QPlatformNativeInterface* nativeInterface() { return QGuiApplication::platformNativeInterface(); }

// Qt's own connection to the compositor.
wl_display* qtDisplay()
{
    QPlatformNativeInterface* native = nativeInterface();
    return native != nullptr ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

struct GlobalName {
    std::uint32_t name = 0;
};

void recordManager(void* data, wl_proxy*, std::uint32_t name, const char* interface, std::uint32_t)
{
    if (std::strcmp(interface, kDecorationManager) == 0)
        static_cast<GlobalName*>(data)->name = name;
}

const RegistryListener managerListener = {recordManager, globalRemoved};

// The decoration manager on Qt's connection, bound once and kept while the game runs. The list
// of globals is read on a queue of this question's own, so that none of Qt's events is handled
// here; the manager then joins the default queue, whose events Qt dispatches on the main thread,
// and with it every decoration object it makes.
wl_proxy* bindManager(const WaylandClient& client, wl_display* display)
{
    wl_event_queue* queue = client.createQueue(display);
    if (queue == nullptr)
        return nullptr;
    wl_proxy* manager = nullptr;
    auto* wrapper = static_cast<wl_proxy*>(client.createWrapper(display));
    if (wrapper != nullptr) {
        client.setQueue(wrapper, queue);
        wl_proxy* registry = client.marshalFlags(wrapper, kGetRegistry, client.registryInterface, 1, 0, nullptr);
        client.destroyWrapper(wrapper);
        if (registry != nullptr) {
            GlobalName found;
            client.addListener(
                registry, reinterpret_cast<void (**)(void)>(const_cast<RegistryListener*>(&managerListener)), &found);
            if (client.roundtripQueue(display, queue) >= 0 && found.name != 0) {
                manager = client.marshalFlags(registry, kBind, &managerInterface, 1, 0, found.name,
                                              managerInterface.name, 1U, nullptr);
                if (manager != nullptr)
                    client.setQueue(manager, nullptr);
            }
            client.destroy(registry);
        }
    }
    client.destroyQueue(queue);
    return manager;
}

wl_proxy* decorationManager()
{
    static wl_proxy* const manager = [] {
        const WaylandClient* client = loadedClient();
        wl_display* display = qtDisplay();
        return client != nullptr && display != nullptr ? bindManager(*client, display) : nullptr;
    }();
    return manager;
}

// One window's question to the compositor: a decoration object for its toplevel, made each time
// the window is shown (Qt makes a new toplevel then) and destroyed before Qt destroys the
// toplevel on hiding the window, which it does just after QWindow::visibleChanged(false).
//
// Compositors answer in their own time: sway chooses as soon as the object is made, KDE's kwin
// only once the client has said what it prefers (set_mode or unset_mode), and the protocol lets
// a compositor never choose at all, the client then drawing its frame as it would without the
// protocol. So the question comes with unset_mode (no preference: the compositor's choice), and
// the window's first frame follows whatever has been chosen by then: the compositor's frame where
// it chose to draw it, the game's own where it chose not to or has not chosen. A later choice is
// followed as it comes.
class FrameChoice : public QObject {
public:
    FrameChoice(QWidget& window, std::function<void(bool)> drawOwn)
        : QObject(&window), window_(window), drawOwn_(std::move(drawOwn))
    {
        window.installEventFilter(this);
        // The manager is bound now, before the window is shown: binding it takes a round trip,
        // which on show would send the window's first commit ahead of its question, and a
        // compositor may then configure the window before it has seen the question.
        decorationManager();
    }

    ~FrameChoice() override { withdraw(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A widget is told ShowToParent once its window has been shown, which gave it its toplevel.
        if (watched == &window_ && event->type() == QEvent::ShowToParent)
            ask();
        else if (watched == handle_ && event->type() == QEvent::Expose && decoration_ != nullptr && !framed_ &&
                 handle_->isExposed())
            frameFirst();
        else if (watched == handle_ && event->type() == QEvent::Expose && chosen_ != kNoChoice)
            QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
        else if (watched == handle_ && event->type() == QEvent::PlatformSurface &&
                 static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                     QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            withdraw();
        return QObject::eventFilter(watched, event);
    }

private:
    void ask()
    {
        QWindow* handle = window_.windowHandle();
        if (handle == nullptr || decoration_ != nullptr)
            return;
        if (handle != handle_) {
            handle_ = handle;
            handle->installEventFilter(this);
            connect(handle, &QWindow::visibleChanged, this, [this](bool visible) {
                if (!visible)
                    withdraw();
            });
        }
        const WaylandClient* client = loadedClient();
        wl_proxy* manager = decorationManager();
        auto* toplevel = static_cast<wl_proxy*>(nativeInterface()->nativeResourceForWindow("xdg_toplevel", handle));
        if (client == nullptr || manager == nullptr || toplevel == nullptr)
            return;
        decoration_ = client->marshalFlags(manager, kGetToplevelDecoration, &decorationInterface,
                                           client->version(manager), 0, nullptr, toplevel);
        if (decoration_ == nullptr)
            return;
        client->addListener(decoration_, reinterpret_cast<void (**)(void)>(const_cast<DecorationListener*>(&listener)),
                            this);
        client->marshalFlags(decoration_, kUnsetMode, nullptr, client->version(decoration_), 0);
        framed_ = false;
    }

    // The window's first expose, before Qt draws its first frame for it: the frame is the one
    // chosen so far, the game's own unless the compositor has chosen to draw it. Done at once, so
    // that the first frame already wears it.
    void frameFirst()
    {
        framed_ = true;
        const bool own = chosen_ != kServerSide;
        chosen_ = kNoChoice;
        drawOwn_(own);
    }

    void withdraw()
    {
        if (decoration_ == nullptr)
            return;
        const WaylandClient* client = loadedClient();
        client->marshalFlags(decoration_, kDestroyDecoration, nullptr, client->version(decoration_),
                             WL_MARSHAL_FLAG_DESTROY);
        decoration_ = nullptr;
        chosen_ = kNoChoice;
    }

    // Called while Qt dispatches the compositor's events. The choice belongs to the configure
    // that follows it, which also carries the window's size as the compositor last saw it, with
    // the old frame. Qt applies that configure later, on a queued call, and Qt 6.8 then gives the
    // window that size even where it is outside the window's fixed size (6.4 kept the fixed
    // size): a frame changed at once would be undone there. So the choice waits for the expose event
    // with which Qt ends applying a configure, and the frame changes just after it.
    static void configured(void* data, wl_proxy*, std::uint32_t mode)
    {
        static_cast<FrameChoice*>(data)->chosen_ = mode;
    }

    void follow()
    {
        if (chosen_ == kNoChoice)
            return;
        const bool own = chosen_ != kServerSide;
        chosen_ = kNoChoice;
        drawOwn_(own);
    }

    struct DecorationListener {
        void (*configure)(void*, wl_proxy*, std::uint32_t);
    };
    static const DecorationListener listener;

    QWidget& window_;
    std::function<void(bool)> drawOwn_;
    QPointer<QWindow> handle_;
    wl_proxy* decoration_ = nullptr;
    static constexpr std::uint32_t kNoChoice = 0;
    std::uint32_t chosen_ = kNoChoice; // the compositor's latest choice, not yet followed
    bool framed_ = false;              // the toplevel's first frame has been chosen
};

const FrameChoice::DecorationListener FrameChoice::listener = {FrameChoice::configured};
#endif
#endif

} // namespace

bool CompositorOffersFrames()
{
#if TOLMI_WAYLAND_CLIENT
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    return compositorFacts().offersFrames;
#else
    return false;
#endif
}

bool CompositorCanMinimise()
{
#if TOLMI_WAYLAND_CLIENT
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    return compositorFacts().canMinimise;
#else
    return true;
#endif
}

bool WaylandCompositorCanMinimise(const char* displayName)
{
#if TOLMI_WAYLAND_CLIENT
    return probeCompositor(displayName).canMinimise;
#else
    (void)displayName;
    return true;
#endif
}

bool CanFollowCompositorFrames()
{
#if TOLMI_WAYLAND_CLIENT && TOLMI_QT_NATIVE_INTERFACE
    return CompositorOffersFrames() && loadedClient() != nullptr && qtDisplay() != nullptr;
#else
    return false;
#endif
}

void FollowCompositorFrame(QWidget& window, std::function<void(bool drawOwn)> drawOwn)
{
#if TOLMI_WAYLAND_CLIENT && TOLMI_QT_NATIVE_INTERFACE
    if (CanFollowCompositorFrames())
        new FrameChoice(window, std::move(drawOwn));
#else
    (void)window;
    (void)drawOwn;
#endif
}
