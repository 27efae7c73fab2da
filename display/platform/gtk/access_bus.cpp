// The accessibility bus, looked at before GTK starts. GTK's bridge to screen readers finds the
// bus and connects to it while GTK starts, and waits for the answers without a time limit: a bus
// that accepts the connection but never answers (a hung bus, a socket held by a process that
// stopped) would keep the window from ever coming up. So the bus is found here the way the
// bridge finds it, every wait limited: the variable AT_SPI_BUS_ADDRESS, else the X root window's
// AT_SPI_BUS property (not on Wayland), else the session bus's org.a11y.Bus, asked for its
// GetAddress (which starts the desktop's bus launcher when it is not running yet). The bus found
// is greeted as a D-Bus client greets it (authentication, then Hello), with nothing of GLib's
// threads. A bus that answers is handed to the bridge by its address (AT_SPI_BUS_ADDRESS), so
// that the bridge asks nobody else; without an answer in time, from the session bus or from the
// bus itself, the bridge stays off (NO_AT_BRIDGE) and the game runs without a screen reader
// rather than not at all.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {
namespace {

constexpr int kAnswerMs = 3000;  // a running bus answers at once
// Larger messages than this are not what the two calls here are answered with.
constexpr size_t kLargestMessage = 1 << 20;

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

// The session bus as libdbus finds it: the variable, else the bus socket in the runtime directory.
std::string SessionBusAddress() {
    const char* named = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (named && *named) return named;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    std::string path = std::string(runtime) + "/bus";
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return {};
    return "unix:path=" + path;
}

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

// ---- D-Bus messages: a method call without arguments, and the answers to it ----

void Pad(std::string& message, size_t boundary) {
    while (message.size() % boundary) message += '\0';
}

void PutU32(std::string& message, uint32_t value) {
    Pad(message, 4);
    for (int shift = 0; shift < 32; shift += 8) message += static_cast<char>((value >> shift) & 0xFF);
}

void PutField(std::string& message, char code, char type, const std::string& value) {
    Pad(message, 8);
    message += code;
    message += '\1';
    message += type;
    message += '\0';
    PutU32(message, static_cast<uint32_t>(value.size()));
    message += value;
    message += '\0';
}

// A method call, little-endian, with the serial number that its answer names.
std::string MethodCall(uint32_t serial, const std::string& destination, const std::string& path,
                       const std::string& interface, const std::string& member) {
    std::string message{'l', '\1', '\0', '\1'};  // a method call, no flags, protocol version 1
    PutU32(message, 0);                          // no body
    PutU32(message, serial);
    PutU32(message, 0);  // the length of the header fields, set below
    const size_t fields = message.size();
    PutField(message, 1, 'o', path);
    PutField(message, 2, 's', interface);
    PutField(message, 3, 's', member);
    PutField(message, 6, 's', destination);
    const uint32_t length = static_cast<uint32_t>(message.size() - fields);
    for (int i = 0; i < 4; ++i) message[fields - 4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    Pad(message, 8);
    return message;
}

// One message from a bus, as far as an answer to a call is concerned.
struct Answer {
    uint8_t type = 0;  // 2 a method's return, 3 an error
    uint32_t replySerial = 0;
    std::string signature;
    std::string text;  // the first argument when it is a string
};

enum class Parse { Whole, Partial, Bad };

// Reads the message at the start of the buffer and removes it from there.
Parse TakeMessage(std::string& buffer, Answer& answer) {
    if (buffer.size() < 16) return Parse::Partial;
    const bool little = buffer[0] == 'l';
    if ((!little && buffer[0] != 'B') || buffer[3] != 1) return Parse::Bad;
    auto u32 = [&](size_t at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint32_t byte = static_cast<unsigned char>(buffer[at + i]);
            value |= byte << (little ? 8 * i : 24 - 8 * i);
        }
        return value;
    };
    const size_t bodyLength = u32(4);
    const size_t fieldsLength = u32(12);
    if (bodyLength > kLargestMessage || fieldsLength > kLargestMessage) return Parse::Bad;
    const size_t fieldsEnd = 16 + fieldsLength;
    const size_t bodyStart = (fieldsEnd + 7) / 8 * 8;
    const size_t total = bodyStart + bodyLength;
    if (buffer.size() < total) return Parse::Partial;

    answer = Answer{};
    answer.type = static_cast<uint8_t>(buffer[1]);
    // A string at the place: its length (4-aligned), bytes and a NUL.
    auto string = [&](size_t& at, size_t end, std::string& value) {
        at = (at + 3) / 4 * 4;
        if (at + 4 > end) return false;
        const size_t length = u32(at);
        if (length >= end - at - 4) return false;
        value.assign(buffer, at + 4, length);
        at += 4 + length + 1;
        return true;
    };
    size_t at = 16;
    while (at < fieldsEnd) {
        at = (at + 7) / 8 * 8;
        if (at + 4 > fieldsEnd || buffer[at + 1] != 1 || buffer[at + 3] != 0) return Parse::Bad;
        const char code = buffer[at];
        const char type = buffer[at + 2];
        at += 4;
        std::string text;
        if (type == 'u') {
            at = (at + 3) / 4 * 4;
            if (at + 4 > fieldsEnd) return Parse::Bad;
            if (code == 5) answer.replySerial = u32(at);
            at += 4;
        } else if (type == 's' || type == 'o') {
            if (!string(at, fieldsEnd, text)) return Parse::Bad;
        } else if (type == 'g') {
            if (at >= fieldsEnd) return Parse::Bad;
            const size_t length = static_cast<unsigned char>(buffer[at]);
            if (at + 1 + length >= fieldsEnd) return Parse::Bad;
            if (code == 8) answer.signature.assign(buffer, at + 1, length);
            at += 1 + length + 1;
        } else {
            return Parse::Bad;
        }
    }
    if (answer.signature.compare(0, 1, "s") == 0) {
        size_t place = bodyStart;
        if (!string(place, total, answer.text)) return Parse::Bad;
    }
    buffer.erase(0, total);
    return Parse::Whole;
}

// ---- a connection to a bus on a Unix socket, every wait of which ends at one deadline ----

class BusConnection {
public:
    explicit BusConnection(int limitMs) : deadline_(NowMs() + limitMs) {}
    ~BusConnection() {
        if (fd_ >= 0) close(fd_);
    }
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // Connects and authenticates (EXTERNAL: who we are, from the socket), then says Hello, as
    // every client of a bus does first. Answered once the bus has welcomed us by a name.
    Greeting Open(const std::string& address) {
        Greeting connected = Connect(address);
        if (connected != Greeting::Answered) return connected;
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
        if (!Send(hello)) return Greeting::Silent;
        size_t line = std::string::npos;
        while ((line = buffer_.find("\r\n")) == std::string::npos)
            if (buffer_.size() > 4096 || !Receive()) return Greeting::Silent;
        if (buffer_.compare(0, 3, "OK ") != 0) return Greeting::Silent;
        buffer_.erase(0, line + 2);
        std::string begin = "BEGIN\r\n" + MethodCall(kHello, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "Hello");
        Answer welcome;
        if (!Send(begin) || !AnswerTo(kHello, welcome) || welcome.type != 2) return Greeting::Silent;
        return Greeting::Answered;
    }

    // Calls the method (no arguments) and waits for its answer.
    bool Call(const std::string& destination, const std::string& path, const std::string& interface,
              const std::string& member, Answer& answer) {
        const uint32_t serial = ++serial_;
        return Send(MethodCall(serial, destination, path, interface, member)) && AnswerTo(serial, answer);
    }

private:
    static constexpr uint32_t kHello = 1;

    Greeting Connect(const std::string& address) {
        if (address.compare(0, 5, "unix:") != 0) return Greeting::NotTried;
        sockaddr_un place{};
        place.sun_family = AF_UNIX;
        socklen_t length = 0;
        std::string path;
        bool byPath = AddressValue(address, "path", path);
        if (!byPath && AddressValue(address, "runtime", path) && path == "yes") {
            const char* runtime = g_getenv("XDG_RUNTIME_DIR");
            path = runtime && *runtime ? std::string(runtime) + "/bus" : std::string();
            byPath = true;
        }
        if (byPath) {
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
        // Not blocking: a bus that takes no more connections (its queue full) says so at once.
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0) return Greeting::NotTried;
        if (connect(fd_, reinterpret_cast<sockaddr*>(&place), length) == 0) return Greeting::Answered;
        if (errno != EINPROGRESS || !Wait(POLLOUT)) return Greeting::Silent;
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return Greeting::Silent;
        return Greeting::Answered;
    }

    bool Wait(short what) {
        for (;;) {
            const long long left = deadline_ - NowMs();
            if (left <= 0) return false;
            pollfd wait{fd_, what, 0};
            const int ready = poll(&wait, 1, static_cast<int>(left));
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    }

    bool Send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t done = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (done > 0) {
                sent += static_cast<size_t>(done);
            } else if (done < 0 && errno == EINTR) {
                continue;
            } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!Wait(POLLOUT)) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    // Appends what arrives next to the buffer.
    bool Receive() {
        for (;;) {
            if (!Wait(POLLIN)) return false;
            char chunk[4096];
            const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
            if (got > 0) {
                buffer_.append(chunk, static_cast<size_t>(got));
                return true;
            }
            if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        }
    }

    // Waits for the answer to the call with the serial number, passing over other messages (the
    // bus's signals to us).
    bool AnswerTo(uint32_t serial, Answer& answer) {
        for (;;) {
            switch (TakeMessage(buffer_, answer)) {
                case Parse::Whole:
                    if ((answer.type == 2 || answer.type == 3) && answer.replySerial == serial) return true;
                    continue;
                case Parse::Partial:
                    if (!Receive()) return false;
                    continue;
                case Parse::Bad:
                    return false;
            }
        }
    }

    int fd_ = -1;
    long long deadline_;
    std::string buffer_;
    uint32_t serial_ = kHello;
};

// What the session bus says of the accessibility bus.
enum class Asked { Found, NoBus, Silent, NotTried };

Asked AskSessionBus(std::string& address) {
    const std::string session = SessionBusAddress();
    // Without a session bus no screen reader can have found us either.
    if (session.empty()) return Asked::NoBus;
    BusConnection bus(kAnswerMs);
    switch (bus.Open(session)) {
        case Greeting::Answered:
            break;
        case Greeting::Silent:
            return Asked::Silent;
        case Greeting::NotTried:
            return Asked::NotTried;
    }
    Answer answer;
    if (!bus.Call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", answer))
        return Asked::Silent;
    if (answer.type != 2 || answer.signature != "s" || answer.text.empty()) return Asked::NoBus;
    address = answer.text;
    return Asked::Found;
}

}  // namespace

void CheckAccessibilityBus() {
    KeepStatesOfWidgetsGone();
    const char* off = g_getenv("NO_AT_BRIDGE");
    if (off && *off && std::strcmp(off, "0") != 0) return;
    std::string address;
    if (const char* named = g_getenv("AT_SPI_BUS_ADDRESS")) address = named;
#ifdef GDK_WINDOWING_X11
    // On Wayland the bridge passes over the root window (of XWayland, if there is one).
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    if (address.empty() && !(wayland && *wayland)) address = RootWindowAddress();
#endif
    if (address.empty()) {
        switch (AskSessionBus(address)) {
            case Asked::Found:
                break;
            case Asked::NoBus:
            case Asked::Silent:
                g_setenv("NO_AT_BRIDGE", "1", TRUE);
                return;
            case Asked::NotTried:
                return;  // a session bus not on a Unix socket: the bridge asks it itself
        }
    }
    switch (BusConnection(kAnswerMs).Open(address)) {
        case Greeting::Answered:
            g_setenv("AT_SPI_BUS_ADDRESS", address.c_str(), TRUE);
            break;
        case Greeting::Silent:
            g_setenv("NO_AT_BRIDGE", "1", TRUE);
            break;
        case Greeting::NotTried:
            // A bus not on a Unix socket: the bridge connects to it by the address found.
            g_setenv("AT_SPI_BUS_ADDRESS", address.c_str(), TRUE);
            break;
    }
}

}  // namespace gtk_window
