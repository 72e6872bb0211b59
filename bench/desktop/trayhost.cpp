// A minimal notification area for the desktop benchmark: it owns the tray
// selection of the X display, starts one program and reports how long after
// the start that program's tray icon was docked and mapped.
//
//     trayhost PROGRAM [ARGUMENTS...]
//
// Prints "mapped <milliseconds> <pid>" on standard output as soon as the
// icon shows, then keeps serving the tray until the program ends, and exits
// with the program's status. Prints "failed <reason>" and exits 2 when the
// selection cannot be owned or the program ends without an icon.
//
// A line "click" on standard input clicks the icon with the left button;
// "window <milliseconds>" follows once a window of the program is mapped.

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t SYSTEM_TRAY_REQUEST_DOCK = 0;
constexpr uint16_t ICON_SIZE = 22;

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

[[noreturn]] void fail(const char* reason)
{
    std::printf("failed %s\n", reason);
    std::fflush(stdout);
    std::exit(2);
}

// The exit status of the program once it has ended, or -1 while it runs.
int reap(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A left click on the window, as the X server would send it.
void click(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    for (const uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
        xcb_button_press_event_t button{};
        button.response_type = type;
        button.detail = 1;
        button.time = XCB_CURRENT_TIME;
        button.root = root;
        button.event = window;
        button.event_x = button.event_y = ICON_SIZE / 2;
        button.same_screen = 1;
        button.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        xcb_send_event(c, 0, window,
                       type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS
                                                : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char*>(&button));
    }
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: trayhost PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        fail("no-display");
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;
    // Top-level windows of the program are seen being mapped.
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootEvents);

    // The area itself: a small mapped window at the top of the screen.
    const xcb_window_t area = xcb_generate_id(c);
    const uint32_t areaValues[] = {screen->white_pixel, 1,
                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                       XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, area, screen->root, 0, 0, 200, ICON_SIZE, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, areaValues);
    xcb_map_window(c, area);

    const std::string selectionName = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    const xcb_atom_t selection = atom(c, selectionName.c_str());
    const xcb_atom_t opcode = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    const xcb_atom_t manager = atom(c, "MANAGER");
    const xcb_atom_t orientation = atom(c, "_NET_SYSTEM_TRAY_ORIENTATION");
    const xcb_atom_t visual = atom(c, "_NET_SYSTEM_TRAY_VISUAL");
    const uint32_t horizontal = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, area, orientation, XCB_ATOM_CARDINAL, 32, 1,
                        &horizontal);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, area, visual, XCB_ATOM_VISUALID, 32, 1,
                        &screen->root_visual);
    xcb_set_selection_owner(c, area, selection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    if (!owner || owner->owner != area)
        fail("selection-taken");
    std::free(owner);

    // Clients that started before the area learn of it from this message.
    xcb_client_message_event_t announce{};
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = screen->root;
    announce.type = manager;
    announce.data.data32[0] = XCB_CURRENT_TIME;
    announce.data.data32[1] = selection;
    announce.data.data32[2] = area;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&announce));
    xcb_flush(c);

    std::fflush(stdout);
    const double started = nowMs();
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        close(xcb_get_file_descriptor(c));
        execvp(argv[1], argv + 1);
        std::_Exit(127);
    }

    xcb_window_t icon = XCB_WINDOW_NONE;
    bool reported = false;
    double clicked = -1;
    pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    std::string input;
    for (;;) {
        if (const int status = reap(pid); status >= 0) {
            if (!reported)
                fail("no-icon");
            return status;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == opcode &&
                    message->data.data32[1] == SYSTEM_TRAY_REQUEST_DOCK &&
                    icon == XCB_WINDOW_NONE) {
                    icon = message->data.data32[2];
                    const uint32_t iconEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(c, icon, XCB_CW_EVENT_MASK, &iconEvents);
                    xcb_reparent_window(c, icon, area, 0, 0);
                    const uint32_t size[] = {ICON_SIZE, ICON_SIZE};
                    xcb_configure_window(c, icon,
                                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                    xcb_map_window(c, icon);
                    xcb_flush(c);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!reported && map->window == icon && icon != XCB_WINDOW_NONE) {
                    std::printf("mapped %.2f %d\n", nowMs() - started, pid);
                    std::fflush(stdout);
                    reported = true;
                } else if (clicked >= 0 && map->event == screen->root && map->window != area &&
                           !map->override_redirect) {
                    std::printf("window %.2f\n", nowMs() - clicked);
                    std::fflush(stdout);
                    clicked = -1;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            fail("display-lost");
        if (poll(fds, fds[1].fd >= 0 ? 2 : 1, 20) < 0 && errno != EINTR)
            fail("poll");
        if (fds[1].fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            char chunk[64];
            const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
            if (got <= 0)
                fds[1].fd = -1;
            else
                input.append(chunk, size_t(got));
        }
        for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
            if (input.compare(0, end, "click") == 0 && icon != XCB_WINDOW_NONE) {
                clicked = nowMs();
                click(c, screen->root, icon);
            }
        }
    }
}
