// The accessibility bus, looked at before GTK starts. GTK's bridge to screen readers connects to
// it while GTK starts and waits for its answers without a time limit: a bus that accepts the
// connection but never answers (a hung bus, a socket held by a process that stopped) would keep
// the window from ever coming up. A bus named by the variable AT_SPI_BUS_ADDRESS or by the X
// root window's AT_SPI_BUS property (where the bridge looks first) is greeted as a D-Bus client
// greets it, with a time limit and nothing of GLib's threads; without an answer the bridge stays
// off (NO_AT_BRIDGE) and the game runs without a screen reader rather than not at all. A bus
// that answers is handed to the bridge by its address.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {
namespace {

constexpr int kAnswerMs = 3000;  // a running bus answers at once

#ifdef GDK_WINDOWING_X11
std::string RootWindowAddress() {
    const char* name = g_getenv("DISPLAY");
    if (!name || !*name) return {};
    Display* display = XOpenDisplay(name);
    if (!display) return {};
    std::string address;
    Atom property = XInternAtom(display, "AT_SPI_BUS", True);
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
            if (type == XA_STRING && format == 8) address.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
    }
    XCloseDisplay(display);
    return address;
}
#endif

// The value of key= in a D-Bus address's first entry ("unix:path=/run/bus,guid=..."), with the
// address's %xx escapes undone.
bool AddressValue(const std::string& address, const std::string& key, std::string& value) {
    std::string entry = address.substr(0, address.find(';'));
    size_t colon = entry.find(':');
    if (colon == std::string::npos) return false;
    size_t at = colon + 1;
    while (at < entry.size()) {
        size_t end = entry.find(',', at);
        if (end == std::string::npos) end = entry.size();
        std::string pair = entry.substr(at, end - at);
        if (pair.compare(0, key.size() + 1, key + "=") == 0) {
            value.clear();
            for (size_t i = key.size() + 1; i < pair.size(); ++i) {
                unsigned int byte = 0;
                if (pair[i] == '%' && i + 2 < pair.size() &&
                    std::sscanf(pair.c_str() + i + 1, "%2x", &byte) == 1) {
                    value += static_cast<char>(byte);
                    i += 2;
                } else {
                    value += pair[i];
                }
            }
            return true;
        }
        at = end + 1;
    }
    return false;
}

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

enum class Greeting { Answered, Silent, NotTried };

// Connects to a Unix-socket bus and offers the EXTERNAL authentication: a bus answers with a
// line (OK or REJECTED) at once.
Greeting Greet(const std::string& address) {
    if (address.compare(0, 5, "unix:") != 0) return Greeting::NotTried;
    sockaddr_un place{};
    place.sun_family = AF_UNIX;
    socklen_t length = 0;
    std::string path;
    if (AddressValue(address, "path", path)) {
        if (path.empty() || path.size() >= sizeof place.sun_path) return Greeting::Silent;
        std::memcpy(place.sun_path, path.data(), path.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    } else if (AddressValue(address, "abstract", path)) {
        if (path.size() + 1 >= sizeof place.sun_path) return Greeting::Silent;
        std::memcpy(place.sun_path + 1, path.data(), path.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    } else {
        return Greeting::NotTried;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Greeting::NotTried;
    Greeting result = Greeting::Silent;
    if (connect(fd, reinterpret_cast<sockaddr*>(&place), length) == 0) {
        char uid[16];
        std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(getuid()));
        std::string hello(1, '\0');
        hello += "AUTH EXTERNAL ";
        for (const char* c = uid; *c; ++c) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
            hello += hex;
        }
        hello += "\r\n";
        if (send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size())) {
            long long deadline = NowMs() + kAnswerMs;
            std::string answer;
            while (answer.find("\r\n") == std::string::npos) {
                long long left = deadline - NowMs();
                pollfd wait{fd, POLLIN, 0};
                if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
                char buffer[256];
                ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                answer.append(buffer, static_cast<size_t>(got));
            }
            if (answer.compare(0, 3, "OK ") == 0) result = Greeting::Answered;
        }
    }
    close(fd);
    return result;
}

}  // namespace

void CheckAccessibilityBus() {
    const char* off = g_getenv("NO_AT_BRIDGE");
    if (off && *off && std::strcmp(off, "0") != 0) return;
    std::string address;
    if (const char* named = g_getenv("AT_SPI_BUS_ADDRESS")) address = named;
#ifdef GDK_WINDOWING_X11
    if (address.empty()) address = RootWindowAddress();
#endif
    // Otherwise the bridge asks the session bus, and gives up on its own time limit.
    if (address.empty()) return;
    switch (Greet(address)) {
        case Greeting::Answered:
            g_setenv("AT_SPI_BUS_ADDRESS", address.c_str(), TRUE);
            break;
        case Greeting::Silent:
            g_setenv("NO_AT_BRIDGE", "1", TRUE);
            break;
        case Greeting::NotTried:
            break;
    }
}

}  // namespace gtk_window
