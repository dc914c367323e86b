// Whether the game offers to minimise, asked of a small compositor of the test's own: it offers
// xdg-shell at the version in the row and, where that is 5 or later, tells each toplevel the
// capabilities in the row before its first configure. Like wlroots, it sends the configure once
// it is idle, after the answer to the client's round trip.

#include "platform/desktop/compositor_frames.h"

#include <gtest/gtest.h>
#include <wayland-server-core.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The requests and events of the objects the game's probe uses, as the protocols' XML has them.
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};
// A message's place in its array is its opcode, so entries may be left off the end but not from
// the middle: commit must stay seventh to be opcode 6. libwayland looks up one type per argument,
// and damage with its four integers is why noTypes holds four nulls.
const wl_message surfaceRequests[] = {{"destroy", "", noTypes},          {"attach", "?oii", noTypes},
                                      {"damage", "iiii", noTypes},        {"frame", "n", noTypes},
                                      {"set_opaque_region", "?o", noTypes}, {"set_input_region", "?o", noTypes},
                                      {"commit", "", noTypes}};
const wl_message surfaceEvents[] = {{"enter", "o", noTypes}, {"leave", "o", noTypes}};
// The counts, 7 requests and 2 events here, must equal the lengths of the arrays beside them,
// since libwayland uses them to bound opcodes.
const wl_interface surfaceInterface = {"wl_surface", 1, 7, surfaceRequests, 2, surfaceEvents};
const wl_message compositorRequests[] = {{"create_surface", "n", noTypes}};
const wl_interface compositorInterface = {"wl_compositor", 1, 1, compositorRequests, 0, nullptr};
const wl_message toplevelRequests[] = {{"destroy", "", noTypes}};
// A leading digit in a signature is the version that brought the event in: configure_bounds came
// with 4, wm_capabilities with 5. configure() posts by index into this array, so the order
// matters.
const wl_message toplevelEvents[] = {{"configure", "iia", noTypes},
                                     {"close", "", noTypes},
                                     {"configure_bounds", "4ii", noTypes},
                                     {"wm_capabilities", "5a", noTypes}};
const wl_interface toplevelInterface = {"xdg_toplevel", 6, 1, toplevelRequests, 4, toplevelEvents};
const wl_message xdgSurfaceRequests[] = {{"destroy", "", noTypes}, {"get_toplevel", "n", noTypes}};
const wl_message xdgSurfaceEvents[] = {{"configure", "u", noTypes}};
const wl_interface xdgSurfaceInterface = {"xdg_surface", 6, 2, xdgSurfaceRequests, 1, xdgSurfaceEvents};
const wl_message wmBaseRequests[] = {{"destroy", "", noTypes},
                                     {"create_positioner", "n", noTypes},
                                     {"get_xdg_surface", "no", noTypes},
                                     {"pong", "u", noTypes}};
const wl_message wmBaseEvents[] = {{"ping", "u", noTypes}};
// The 6 is the highest version a global of this interface may be offered at, so a row's
// wmBaseVersion must not exceed it.
const wl_interface wmBaseInterface = {"xdg_wm_base", 6, 4, wmBaseRequests, 1, wmBaseEvents};

// State of one test run, on the test's stack. Each resource has it as user data, so it must
// outlive the display's clients. While the serving thread runs, only that thread touches the
// resource pointers and toplevelSeen.
struct Compositor {
    std::optional<std::vector<std::uint32_t>> capabilities; // none: the event is not sent
    wl_display* display = nullptr;
    wl_resource* toplevel = nullptr;
    wl_resource* xdgSurface = nullptr;
    wl_resource* surface = nullptr;
    // Stays true once set, unlike the toplevel pointer, which forget() clears when the client
    // destroys the object.
    bool toplevelSeen = false;
};

Compositor& of(wl_resource* resource) { return *static_cast<Compositor*>(wl_resource_get_user_data(resource)); }

void destroyed(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

// The first configure, sent once the compositor is idle: the capabilities first where the row
// has them and the toplevel's version knows them.
void configure(void* data)
{
    auto& compositor = *static_cast<Compositor*>(data);
    // This runs later than the commit that scheduled it, so the client may have destroyed either
    // object by then; a commit on a surface without a toplevel ends here too.
    if (compositor.toplevel == nullptr || compositor.xdgSurface == nullptr)
        return;
    // An empty list still sends the event, with a zero-length array, which tells the client that
    // nothing is supported; only nullopt leaves the event out.
    if (compositor.capabilities && wl_resource_get_version(compositor.toplevel) >= 5) {
        wl_array capabilities;
        wl_array_init(&capabilities);
        for (const std::uint32_t capability : *compositor.capabilities)
            *static_cast<std::uint32_t*>(wl_array_add(&capabilities, sizeof capability)) = capability;
        // Opcode 3 is wm_capabilities in toplevelEvents. Posting copies the array's bytes into the
        // message, so the array can be released straight after.
        wl_resource_post_event(compositor.toplevel, 3, &capabilities);
        wl_array_release(&capabilities);
    }
    wl_array states;
    wl_array_init(&states);
    // A size of 0 by 0 leaves the choice to the client. The array of states stays empty and so
    // never allocates, which is why it has no release.
    wl_resource_post_event(compositor.toplevel, 0, 0, 0, &states);
    // The xdg_surface configure closes the sequence and makes the events before it take effect, so
    // it has to come last.
    wl_resource_post_event(compositor.xdgSurface, 0, wl_display_next_serial(compositor.display));
}

void forget(wl_resource* resource, wl_resource* Compositor::*member)
{
    Compositor& compositor = of(resource);
    // Only clears the pointer if it still names this resource: if a second toplevel was made
    // before the first went, the first one's end must not wipe out the second.
    if (compositor.*member == resource)
        compositor.*member = nullptr;
}

void commit(wl_client*, wl_resource* resource)
{
    // The idle callback gets the Compositor and not the surface, so it stays valid even if the
    // client drops the surface before it runs.
    wl_event_loop_add_idle(wl_display_get_event_loop(of(resource).display), configure, &of(resource));
}
// Slots follow the opcodes of surfaceRequests: 0 is destroy, 6 is commit. libwayland aborts when a
// request arrives for a null slot, so a probe that starts to send another request needs a handler
// here.
const void* surfaceImplementation[] = {reinterpret_cast<const void*>(destroyed), nullptr, nullptr, nullptr,
                                       nullptr, nullptr, reinterpret_cast<const void*>(commit)};

void createSurface(wl_client* client, wl_resource* resource, std::uint32_t id)
{
    Compositor& compositor = of(resource);
    compositor.surface = wl_resource_create(client, &surfaceInterface, 1, id);
    wl_resource_set_implementation(compositor.surface, surfaceImplementation, &compositor,
                                   [](wl_resource* r) { forget(r, &Compositor::surface); });
}
const void* compositorImplementation[] = {reinterpret_cast<const void*>(createSurface)};

const void* toplevelImplementation[] = {reinterpret_cast<const void*>(destroyed)};

void getToplevel(wl_client* client, wl_resource* resource, std::uint32_t id)
{
    Compositor& compositor = of(resource);
    // The toplevel inherits the version the client bound xdg_wm_base at, by way of the
    // xdg_surface; configure() checks that version before it sends capabilities.
    compositor.toplevel = wl_resource_create(client, &toplevelInterface, wl_resource_get_version(resource), id);
    compositor.toplevelSeen = true;
    wl_resource_set_implementation(compositor.toplevel, toplevelImplementation, &compositor,
                                   [](wl_resource* r) { forget(r, &Compositor::toplevel); });
}
const void* xdgSurfaceImplementation[] = {reinterpret_cast<const void*>(destroyed),
                                          reinterpret_cast<const void*>(getToplevel)};

void getXdgSurface(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource*)
{
    Compositor& compositor = of(resource);
    compositor.xdgSurface = wl_resource_create(client, &xdgSurfaceInterface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(compositor.xdgSurface, xdgSurfaceImplementation, &compositor,
                                   [](wl_resource* r) { forget(r, &Compositor::xdgSurface); });
}
void pong(wl_client*, wl_resource*, std::uint32_t) {}
const void* wmBaseImplementation[] = {reinterpret_cast<const void*>(destroyed), nullptr,
                                      reinterpret_cast<const void*>(getXdgSurface), reinterpret_cast<const void*>(pong)};

// One bind function is made for each global, with its interface and handler table fixed at compile
// time, which leaves the data pointer free to carry the Compositor on to the resource.
template <const wl_interface* Interface, const void** Implementation>
void bind(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, Interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, Implementation, data, nullptr);
}

struct Row {
    const char* name;
    int wmBaseVersion;
    std::optional<std::vector<std::uint32_t>> capabilities;
    bool canMinimise;
};

// xdg_toplevel's capabilities: 1 the window menu, 2 maximise, 3 full screen, 4 minimise.
const Row rows[] = {
    {"all four, minimise among them", 5, std::vector<std::uint32_t>{1, 2, 3, 4}, true},
    {"full screen alone, as sway", 5, std::vector<std::uint32_t>{3}, false},
    {"none at all", 5, std::vector<std::uint32_t>{}, false},
    {"minimise alone", 6, std::vector<std::uint32_t>{4}, true},
    {"xdg-shell 4, which has no capabilities to tell", 4, std::nullopt, true},
};

// The compositor's socket goes into the runtime folder; where there is none, one of the test's own.
class MinimiseCapability : public testing::TestWithParam<Row> {
public:
    static void SetUpTestSuite()
    {
        if (std::getenv("XDG_RUNTIME_DIR") != nullptr)
            return;
        // mkdtemp overwrites the X's in place, so the string then holds the real path. A non-empty
        // ownRuntime_ also tells TearDownTestSuite that the variable and folder are the suite's to
        // undo.
        ownRuntime_ = "/tmp/tolmi-wayland-XXXXXX";
        if (mkdtemp(ownRuntime_.data()) == nullptr)
            ownRuntime_.clear();
        else
            setenv("XDG_RUNTIME_DIR", ownRuntime_.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        if (ownRuntime_.empty())
            return;
        unsetenv("XDG_RUNTIME_DIR");
        // rmdir removes only an empty folder, so this relies on each test having destroyed its
        // display, which unlinks the socket and its lock file.
        rmdir(ownRuntime_.c_str());
        ownRuntime_.clear();
    }

private:
    static inline std::string ownRuntime_;
};

TEST_P(MinimiseCapability, followsWhatTheCompositorSays)
{
    const Row& row = GetParam();
    Compositor compositor;
    compositor.capabilities = row.capabilities;
    compositor.display = wl_display_create();
    ASSERT_NE(compositor.display, nullptr);
    // The name belongs to the display and is valid until that is destroyed. Both fatal assertions
    // come before the thread starts, as returning with an unjoined std::thread would terminate the
    // program.
    const char* socket = wl_display_add_socket_auto(compositor.display);
    ASSERT_NE(socket, nullptr) << "no Wayland socket (is XDG_RUNTIME_DIR set?)";
    wl_global_create(compositor.display, &compositorInterface, 1, &compositor,
                     bind<&compositorInterface, compositorImplementation>);
    wl_global_create(compositor.display, &wmBaseInterface, row.wmBaseVersion, &compositor,
                     bind<&wmBaseInterface, wmBaseImplementation>);
    std::atomic<bool> done{false};
    // The probe blocks the test's own thread while it waits for answers, so the compositor has to
    // be served from another.
    std::thread serving([&] {
        wl_event_loop* loop = wl_display_get_event_loop(compositor.display);
        while (!done) {
            // The 10 ms limit lets the loop notice done even when no client sends anything.
            wl_event_loop_dispatch(loop, 10);
            // Posted events wait in each client's buffer; without the flush the probe might never
            // see them.
            wl_display_flush_clients(compositor.display);
        }
    });
    const bool canMinimise = WaylandCompositorCanMinimise(socket);
    done = true;
    // toplevelSeen is a plain bool, so it is read only after the join, which also leaves the
    // display to this thread for its teardown.
    serving.join();
    const bool toplevelSeen = compositor.toplevelSeen;
    // Destroying the clients runs the resources' destroy handlers, which call forget() on
    // compositor, so this must happen while it is still in scope.
    wl_display_destroy_clients(compositor.display);
    wl_display_destroy(compositor.display);

    EXPECT_EQ(canMinimise, row.canMinimise);
    // A toplevel of the probe's own is only made where the compositor can tell.
    EXPECT_EQ(toplevelSeen, row.wmBaseVersion >= 5);
}

INSTANTIATE_TEST_SUITE_P(Rows, MinimiseCapability, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) {
                             // googletest allows only letters, digits and underscores in a
                             // parameter's name: "none at all" becomes "none_at_all". Row names
                             // must therefore still differ after the replacement.
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
