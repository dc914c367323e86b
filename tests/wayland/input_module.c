/* A weston module for the end-to-end tests under weston's headless backend, which has no input
 * devices of its own. It adds a seat with a pointer and a keyboard and listens on the Unix socket
 * named by TOLMI_WESTON_CONTROL for one command a line, answering each when it has been done:
 *
 *   windows             one line a top-level window, then ".": pid, view x and y, the window
 *                       geometry x, y, width and height, 1 if activated, the frame and first
 *                       frame's size (below), then the caption (last, so that it may hold
 *                       spaces); all separated by tabs
 *   move X Y            the pointer to X, Y of the screen
 *   button CODE 1|0     a pointer button (linux/input codes: 272 is the left button) down or up
 *   key CODE 1|0        a key (linux/input codes) down or up
 *   close PID CAPTION   the compositor's close request to that window
 *   grabbed             "1" while the compositor holds the pointer for itself (a window being
 *                       moved), else "0"
 *   first-frame PID     when that process's first top-level window first showed content (its
 *                       first commit with a buffer), in seconds of CLOCK_MONOTONIC, or "none"
 *   decorations WHEN    from now on offers server-side decorations (xdg-decoration, which weston
 *                       itself does not offer) and chooses to draw every window's frame: at
 *                       once when the client asks for the window's decoration object ("unasked",
 *                       as sway), only after the client's set_mode or unset_mode ("asked", as
 *                       KDE's kwin), or never ("never", which the protocol allows: the client
 *                       then draws its own frame). Nothing is drawn for such a frame; the
 *                       windows listing says which windows it was chosen for.
 *
 * The windows listing's line has, before the caption, "server" for a window whose frame the module
 * chose to draw, else "-", then the width and height of the window's first frame where it asked
 * for a decoration object (else 0 and 0). A choice is sent while the client's request is handled, so
 * that it comes before the configure that libweston sends once it has read the client's requests:
 * a client asks with its window's first commit, as the protocol wants.
 *
 * Answers are "ok", or "error: ..." for a command it does not know or a window it cannot find. */

#define _GNU_SOURCE
#include <libweston/libweston.h>
#include <libweston/version.h>
/* libweston 10 (Debian 12) has the desktop API as a library of its own; 14 (Debian 13) has it
 * inside libweston. */
#if WESTON_VERSION_MAJOR >= 12
#include <libweston/desktop.h>
#else
#include <libweston-desktop/libweston-desktop.h>
#endif

#include <wayland-server.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <sys/un.h>
#include <unistd.h>

/* Input entry points that libweston exports for its backends; the plugin headers of this
 * version leave them out. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
void weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void weston_seat_release(struct weston_seat *seat);
#if WESTON_VERSION_MAJOR >= 16
/* libweston 16 takes each input as one event, made by its weston_*_event_init. */
void notify_motion(const struct weston_pointer_motion_event *event);
void notify_button(const struct weston_pointer_button_event *event);
void notify_key(const struct weston_key_event *event);
#else
#if WESTON_VERSION_MAJOR >= 12
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, struct weston_coord_global pos);
#else
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x, double y);
#endif
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
		   enum wl_pointer_button_state state);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
		enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
#endif
void notify_pointer_frame(struct weston_seat *seat);

/* The first frames of the last processes that showed a top-level window, oldest overwritten. */
#define FIRST_FRAMES 256
struct first_frame {
	int pid;
	struct timespec at;
};
/* xdg-decoration-unstable-v1, as its XML describes it: the manager's requests destroy (0) and
 * get_toplevel_decoration (1, new id and the xdg_toplevel); the decoration object's requests
 * destroy (0), set_mode (1, the mode) and unset_mode (2), and its one event, configure (0, the
 * mode: 1 the client's frame, 2 the compositor's). The xdg_toplevel argument's interface is left
 * unchecked here, as the test clients are well-behaved. */
enum decorations { DECORATIONS_OFF, DECORATIONS_UNASKED, DECORATIONS_ASKED, DECORATIONS_NEVER };
enum { DECORATION_SERVER_SIDE = 2 };

static const struct wl_interface *no_types[] = {NULL, NULL};
static const struct wl_message decoration_requests[] = {
	{"destroy", "", no_types}, {"set_mode", "u", no_types}, {"unset_mode", "", no_types}};
static const struct wl_message decoration_events[] = {{"configure", "u", no_types}};
static const struct wl_interface decoration_interface = {
	"zxdg_toplevel_decoration_v1", 1, 3, decoration_requests, 1, decoration_events};
static const struct wl_interface *manager_types[] = {&decoration_interface, NULL};
static const struct wl_message manager_requests[] = {
	{"destroy", "", no_types}, {"get_toplevel_decoration", "no", manager_types}};
static const struct wl_interface manager_interface = {
	"zxdg_decoration_manager_v1", 1, 2, manager_requests, 0, NULL};

struct control {
	struct weston_compositor *compositor;
	struct weston_seat seat;
	int listen_fd;
	struct wl_event_source *listen_source;
	struct wl_listener destroy_listener;
	struct wl_listener create_surface_listener;
	struct first_frame first_frames[FIRST_FRAMES];
	size_t first_frames_used;
	char path[108];
	enum decorations decorations;
	struct wl_global *decoration_manager;
	struct wl_list decorations_made; /* decoration::link */
};

struct decoration {
	struct control *control;
	struct wl_resource *resource;
	/* libweston's xdg_toplevel objects carry their desktop surface */
	struct weston_desktop_surface *toplevel;
	int server_side;
	/* the size of the window's first frame, from its first commit with a buffer */
	int first_width, first_height;
	struct wl_listener commit_listener, surface_gone_listener;
	struct wl_list link; /* control::decorations_made */
};

/* A surface watched until its first commit with content, or until it goes. */
struct surface_watch {
	struct control *control;
	struct weston_surface *surface;
	struct wl_listener commit_listener;
	struct wl_listener destroy_listener;
};

struct client {
	struct control *control;
	int fd;
	struct wl_event_source *source;
	char buffer[4096];
	size_t used;
};

static void reply(struct client *client, const char *text)
{
	size_t left = strlen(text);
	while (left > 0) {
		ssize_t written = write(client->fd, text, left);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		text += written;
		left -= (size_t) written;
	}
}

/* Where a view stands on the screen, and the pointer moved to a place on the screen: libweston 12
 * turned coordinates into structures. */
static void view_position(struct weston_view *view, int *x, int *y)
{
#if WESTON_VERSION_MAJOR >= 12
	struct weston_coord_global position;
	if (view->geometry.parent == NULL) {
		position = weston_view_get_pos_offset_global(view);
	} else {
		/* A popup (the system menu) stands relative to its parent, which
		 * weston_view_get_pos_offset_global refuses with an assertion that ends weston: its
		 * surface's corner is mapped to the screen instead. */
		weston_view_update_transform(view);
		position = weston_coord_surface_to_global(view, weston_coord_surface(0, 0, view->surface));
	}
	*x = (int) position.c.x;
	*y = (int) position.c.y;
#else
	*x = (int) view->geometry.x;
	*y = (int) view->geometry.y;
#endif
}

static void move_pointer(struct weston_seat *seat, struct timespec *time, double x, double y)
{
#if WESTON_VERSION_MAJOR >= 16
	struct weston_coord_global position = { .c = { .x = x, .y = y } };
	struct weston_pointer_motion_event event;
	weston_pointer_motion_event_init(&event, time, seat, WESTON_POINTER_MOTION_ABS, &position, NULL, NULL);
	notify_motion(&event);
#elif WESTON_VERSION_MAJOR >= 12
	struct weston_coord_global position = { .c = { .x = x, .y = y } };
	notify_motion_absolute(seat, time, position);
#else
	notify_motion_absolute(seat, time, x, y);
#endif
}

static void press_button(struct weston_seat *seat, struct timespec *time, int code, int down)
{
	enum wl_pointer_button_state state = down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
#if WESTON_VERSION_MAJOR >= 16
	struct weston_pointer_button_event event;
	weston_pointer_button_event_init(&event, time, seat, (uint32_t) code, state);
	notify_button(&event);
#else
	notify_button(seat, time, code, state);
#endif
}

static void press_key(struct weston_seat *seat, struct timespec *time, int code, int down)
{
	enum wl_keyboard_key_state state = down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
#if WESTON_VERSION_MAJOR >= 16
	struct weston_key_event event;
	weston_key_event_init(&event, time, seat, (uint32_t) code, state, STATE_UPDATE_AUTOMATIC);
	notify_key(&event);
#else
	notify_key(seat, time, (uint32_t) code, state, STATE_UPDATE_AUTOMATIC);
#endif
}

static void choose_server_side(struct decoration *decoration)
{
	decoration->server_side = 1;
	wl_resource_post_event(decoration->resource, 0, (uint32_t) DECORATION_SERVER_SIDE);
}

static void decoration_destroy(struct wl_client *client, struct wl_resource *resource)
{
	(void) client;
	wl_resource_destroy(resource);
}

static void decoration_asked(struct decoration *decoration)
{
	if (decoration->control->decorations == DECORATIONS_ASKED)
		choose_server_side(decoration);
}

static void decoration_set_mode(struct wl_client *client, struct wl_resource *resource, uint32_t mode)
{
	(void) client;
	(void) mode;
	decoration_asked(wl_resource_get_user_data(resource));
}

static void decoration_unset_mode(struct wl_client *client, struct wl_resource *resource)
{
	(void) client;
	decoration_asked(wl_resource_get_user_data(resource));
}

static const struct {
	void (*destroy)(struct wl_client *, struct wl_resource *);
	void (*set_mode)(struct wl_client *, struct wl_resource *, uint32_t);
	void (*unset_mode)(struct wl_client *, struct wl_resource *);
} decoration_implementation = {decoration_destroy, decoration_set_mode, decoration_unset_mode};

static void stop_watching_surface(struct decoration *decoration)
{
	wl_list_remove(&decoration->commit_listener.link);
	wl_list_init(&decoration->commit_listener.link);
	wl_list_remove(&decoration->surface_gone_listener.link);
	wl_list_init(&decoration->surface_gone_listener.link);
}

static void surface_committed(struct wl_listener *listener, void *data)
{
	struct decoration *decoration = wl_container_of(listener, decoration, commit_listener);
	struct weston_surface *surface = data;
	if (surface->width <= 0 || surface->height <= 0)
		return;
	decoration->first_width = surface->width;
	decoration->first_height = surface->height;
	stop_watching_surface(decoration);
}

static void surface_gone(struct wl_listener *listener, void *data)
{
	struct decoration *decoration = wl_container_of(listener, decoration, surface_gone_listener);
	(void) data;
	stop_watching_surface(decoration);
	decoration->toplevel = NULL;
}

static void decoration_gone(struct wl_resource *resource)
{
	struct decoration *decoration = wl_resource_get_user_data(resource);
	stop_watching_surface(decoration);
	wl_list_remove(&decoration->link);
	free(decoration);
}

static void manager_destroy(struct wl_client *client, struct wl_resource *resource)
{
	(void) client;
	wl_resource_destroy(resource);
}

static void manager_get_toplevel_decoration(struct wl_client *client, struct wl_resource *resource, uint32_t id,
					    struct wl_resource *toplevel)
{
	struct control *control = wl_resource_get_user_data(resource);
	struct decoration *decoration = calloc(1, sizeof *decoration);
	if (decoration == NULL) {
		wl_client_post_no_memory(client);
		return;
	}
	decoration->resource = wl_resource_create(client, &decoration_interface, wl_resource_get_version(resource), id);
	if (decoration->resource == NULL) {
		free(decoration);
		wl_client_post_no_memory(client);
		return;
	}
	decoration->control = control;
	decoration->toplevel = wl_resource_get_user_data(toplevel);
	wl_list_insert(&control->decorations_made, &decoration->link);
	struct weston_surface *surface = weston_desktop_surface_get_surface(decoration->toplevel);
	decoration->commit_listener.notify = surface_committed;
	wl_signal_add(&surface->commit_signal, &decoration->commit_listener);
	decoration->surface_gone_listener.notify = surface_gone;
	wl_signal_add(&surface->destroy_signal, &decoration->surface_gone_listener);
	wl_resource_set_implementation(decoration->resource, &decoration_implementation, decoration, decoration_gone);
	if (control->decorations == DECORATIONS_UNASKED)
		choose_server_side(decoration);
}

static const struct {
	void (*destroy)(struct wl_client *, struct wl_resource *);
	void (*get_toplevel_decoration)(struct wl_client *, struct wl_resource *, uint32_t, struct wl_resource *);
} manager_implementation = {manager_destroy, manager_get_toplevel_decoration};

static void bind_manager(struct wl_client *client, void *data, uint32_t version, uint32_t id)
{
	struct wl_resource *resource = wl_resource_create(client, &manager_interface, (int) version, id);
	if (resource == NULL) {
		wl_client_post_no_memory(client);
		return;
	}
	wl_resource_set_implementation(resource, &manager_implementation, data, NULL);
}

static int offer_decorations(struct control *control, const char *when)
{
	enum decorations chosen;
	if (strcmp(when, "unasked") == 0)
		chosen = DECORATIONS_UNASKED;
	else if (strcmp(when, "asked") == 0)
		chosen = DECORATIONS_ASKED;
	else if (strcmp(when, "never") == 0)
		chosen = DECORATIONS_NEVER;
	else
		return 0;
	if (control->decoration_manager == NULL) {
		control->decoration_manager =
			wl_global_create(control->compositor->wl_display, &manager_interface, 1, control, bind_manager);
		if (control->decoration_manager == NULL)
			return 0;
	}
	control->decorations = chosen;
	return 1;
}

static struct decoration *decoration_of(struct control *control, struct weston_desktop_surface *toplevel)
{
	struct decoration *decoration;

	wl_list_for_each(decoration, &control->decorations_made, link) {
		if (decoration->toplevel == toplevel)
			return decoration;
	}
	return NULL;
}

static struct weston_desktop_surface *toplevel_of(struct weston_view *view)
{
	if (!weston_surface_is_desktop_surface(view->surface))
		return NULL;
	return weston_surface_get_desktop_surface(view->surface);
}

static void list_windows(struct client *client)
{
	struct weston_view *view;
	char line[1024];

	wl_list_for_each(view, &client->control->compositor->view_list, link) {
		struct weston_desktop_surface *desktop = toplevel_of(view);
		if (desktop == NULL)
			continue;
		struct weston_geometry geometry = weston_desktop_surface_get_geometry(desktop);
		const char *title = weston_desktop_surface_get_title(desktop);
		const struct decoration *decoration = decoration_of(client->control, desktop);
		int x, y;
		view_position(view, &x, &y);
		snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%d\t%d\t%s\n",
			 (int) weston_desktop_surface_get_pid(desktop), x, y, geometry.x, geometry.y,
			 geometry.width, geometry.height, weston_desktop_surface_get_activated(desktop) ? 1 : 0,
			 decoration != NULL && decoration->server_side ? "server" : "-",
			 decoration != NULL ? decoration->first_width : 0, decoration != NULL ? decoration->first_height : 0,
			 title ? title : "");
		reply(client, line);
	}
	reply(client, ".\n");
}

static int close_window(struct control *control, int pid, const char *caption)
{
	struct weston_view *view;

	wl_list_for_each(view, &control->compositor->view_list, link) {
		struct weston_desktop_surface *desktop = toplevel_of(view);
		const char *title = desktop ? weston_desktop_surface_get_title(desktop) : NULL;
		if (desktop && title && weston_desktop_surface_get_pid(desktop) == pid && strcmp(title, caption) == 0) {
			weston_desktop_surface_close(desktop);
			return 1;
		}
	}
	return 0;
}

/* A view that the shell has just moved (a window dragged by its title bar) is hit-tested where it
 * stood at the last repaint until the next one brings its transform up to date. Input from this
 * module comes faster than a repaint, more so on a busy machine, and a click right after a move
 * would then land on whatever stood there before. So each pointer event first sees the views
 * where they stand now, as a repaint would place them. */
static void update_view_transforms(struct weston_compositor *compositor)
{
	struct weston_view *view;

	wl_list_for_each(view, &compositor->view_list, link)
		weston_view_update_transform(view);
}

static const struct first_frame *first_frame_of(const struct control *control, int pid)
{
	size_t count = control->first_frames_used < FIRST_FRAMES ? control->first_frames_used : FIRST_FRAMES;
	for (size_t i = 0; i < count; ++i)
		if (control->first_frames[i].pid == pid)
			return &control->first_frames[i];
	return NULL;
}

static void end_watch(struct surface_watch *watch)
{
	wl_list_remove(&watch->commit_listener.link);
	wl_list_remove(&watch->destroy_listener.link);
	free(watch);
}

static void on_surface_commit(struct wl_listener *listener, void *data)
{
	struct surface_watch *watch = wl_container_of(listener, watch, commit_listener);
	struct weston_surface *surface = watch->surface;
	(void) data;

	if (surface->width <= 0 || !weston_surface_is_desktop_surface(surface))
		return;
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	struct control *control = watch->control;
	int pid = (int) weston_desktop_surface_get_pid(weston_surface_get_desktop_surface(surface));
	if (first_frame_of(control, pid) == NULL) {
		control->first_frames[control->first_frames_used % FIRST_FRAMES] = (struct first_frame){pid, now};
		control->first_frames_used++;
	}
	end_watch(watch);
}

static void on_surface_destroy(struct wl_listener *listener, void *data)
{
	struct surface_watch *watch = wl_container_of(listener, watch, destroy_listener);
	(void) data;
	end_watch(watch);
}

static void on_create_surface(struct wl_listener *listener, void *data)
{
	struct control *control = wl_container_of(listener, control, create_surface_listener);
	struct weston_surface *surface = data;
	struct surface_watch *watch = calloc(1, sizeof *watch);
	if (watch == NULL)
		return;
	watch->control = control;
	watch->surface = surface;
	watch->commit_listener.notify = on_surface_commit;
	wl_signal_add(&surface->commit_signal, &watch->commit_listener);
	watch->destroy_listener.notify = on_surface_destroy;
	wl_signal_add(&surface->destroy_signal, &watch->destroy_listener);
}

static void run_command(struct client *client, char *line)
{
	struct control *control = client->control;
	struct timespec now;
	double x, y;
	int code, down, pid, offset = 0;

	weston_compositor_get_time(&now);
	if (strcmp(line, "windows") == 0) {
		list_windows(client);
	} else if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
		update_view_transforms(control->compositor);
		move_pointer(&control->seat, &now, x, y);
		notify_pointer_frame(&control->seat);
		reply(client, "ok\n");
	} else if (sscanf(line, "button %d %d", &code, &down) == 2) {
		update_view_transforms(control->compositor);
		press_button(&control->seat, &now, code, down);
		notify_pointer_frame(&control->seat);
		reply(client, "ok\n");
	} else if (sscanf(line, "key %d %d", &code, &down) == 2) {
		press_key(&control->seat, &now, code, down);
		reply(client, "ok\n");
	} else if (strcmp(line, "grabbed") == 0) {
		struct weston_pointer *pointer = weston_seat_get_pointer(&control->seat);
		reply(client, pointer != NULL && pointer->grab != &pointer->default_grab ? "1\n" : "0\n");
	} else if (sscanf(line, "first-frame %d", &pid) == 1) {
		const struct first_frame *frame = first_frame_of(control, pid);
		char answer[64];
		if (frame == NULL)
			snprintf(answer, sizeof answer, "none\n");
		else
			snprintf(answer, sizeof answer, "%lld.%09ld\n", (long long) frame->at.tv_sec, frame->at.tv_nsec);
		reply(client, answer);
	} else if (strncmp(line, "decorations ", 12) == 0) {
		reply(client, offer_decorations(control, line + 12) ? "ok\n" : "error: unknown decorations\n");
	} else if (sscanf(line, "close %d %n", &pid, &offset) == 1 && offset > 0) {
		reply(client, close_window(control, pid, line + offset) ? "ok\n" : "error: no such window\n");
	} else {
		reply(client, "error: unknown command\n");
	}
}

static void drop_client(struct client *client)
{
	wl_event_source_remove(client->source);
	close(client->fd);
	free(client);
}

static int on_client_data(int fd, uint32_t mask, void *data)
{
	struct client *client = data;
	(void) mask;

	ssize_t got = read(fd, client->buffer + client->used, sizeof client->buffer - 1 - client->used);
	if (got <= 0) {
		drop_client(client);
		return 0;
	}
	client->used += (size_t) got;
	client->buffer[client->used] = '\0';
	char *start = client->buffer;
	char *end;
	while ((end = strchr(start, '\n')) != NULL) {
		*end = '\0';
		run_command(client, start);
		start = end + 1;
	}
	client->used = strlen(start);
	memmove(client->buffer, start, client->used);
	if (client->used == sizeof client->buffer - 1)
		drop_client(client); /* a line longer than any command */
	return 0;
}

static int on_connection(int fd, uint32_t mask, void *data)
{
	struct control *control = data;
	(void) mask;

	int client_fd = accept4(fd, NULL, NULL, SOCK_CLOEXEC);
	if (client_fd < 0)
		return 0;
	struct client *client = calloc(1, sizeof *client);
	if (client == NULL) {
		close(client_fd);
		return 0;
	}
	client->control = control;
	client->fd = client_fd;
	client->source = wl_event_loop_add_fd(wl_display_get_event_loop(control->compositor->wl_display), client_fd,
					      WL_EVENT_READABLE, on_client_data, client);
	return 0;
}

static void on_compositor_destroy(struct wl_listener *listener, void *data)
{
	struct control *control = wl_container_of(listener, control, destroy_listener);
	(void) data;

	wl_list_remove(&control->create_surface_listener.link);
	struct decoration *decoration, *next;
	wl_list_for_each_safe(decoration, next, &control->decorations_made, link) {
		wl_list_remove(&decoration->link);
		wl_list_init(&decoration->link);
	}
	if (control->decoration_manager != NULL)
		wl_global_destroy(control->decoration_manager);
	wl_event_source_remove(control->listen_source);
	close(control->listen_fd);
	unlink(control->path);
	weston_seat_release(&control->seat);
	free(control);
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[])
{
	(void) argc;
	(void) argv;
	const char *path = getenv("TOLMI_WESTON_CONTROL");
	struct sockaddr_un address = {.sun_family = AF_UNIX};

	if (path == NULL || strlen(path) >= sizeof address.sun_path) {
		weston_log("tolmi input module: TOLMI_WESTON_CONTROL must name a socket path\n");
		return -1;
	}
	struct control *control = calloc(1, sizeof *control);
	if (control == NULL)
		return -1;
	control->compositor = compositor;
	wl_list_init(&control->decorations_made);
	strcpy(control->path, path);
	strcpy(address.sun_path, path);

	control->listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (control->listen_fd < 0 || bind(control->listen_fd, (struct sockaddr *) &address, sizeof address) < 0 ||
	    listen(control->listen_fd, 4) < 0) {
		weston_log("tolmi input module: cannot listen on %s: %s\n", path, strerror(errno));
		if (control->listen_fd >= 0)
			close(control->listen_fd);
		free(control);
		return -1;
	}

	weston_seat_init(&control->seat, compositor, "tolmi-test");
	weston_seat_init_pointer(&control->seat);
	if (weston_seat_init_keyboard(&control->seat, NULL) < 0) {
		weston_log("tolmi input module: no keyboard (is xkb-data installed?)\n");
		weston_seat_release(&control->seat);
		close(control->listen_fd);
		unlink(path);
		free(control);
		return -1;
	}
	control->listen_source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display),
						      control->listen_fd, WL_EVENT_READABLE, on_connection, control);
	control->destroy_listener.notify = on_compositor_destroy;
	wl_signal_add(&compositor->destroy_signal, &control->destroy_listener);
	control->create_surface_listener.notify = on_create_surface;
	wl_signal_add(&compositor->create_surface_signal, &control->create_surface_listener);
	return 0;
}
