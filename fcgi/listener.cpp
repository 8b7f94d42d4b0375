/*
 * Produces one non-blocking listening descriptor from the settings. OpenListener picks the source
 * from the listen text: empty takes over descriptor 0, text with a slash makes a Unix socket, and
 * anything else is read as a TCP host and port. The chosen helper fills in the Listener or the
 * error text, and OpenListener then does the steps they share.
 */
#include "listener.h"

#include <fcntl.h>
#include <grp.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads errno, so it must run before another call can change it.
std::string Failed(const std::string& what) { return what + ": " + strerror(errno); }

// The socket a web server handed over on descriptor 0, moved off it: a
// program reads its request's body there.
bool HandedOver(Listener* listener, std::string* error) {
    int listening = 0;
    socklen_t length = sizeof listening;
    if (getsockopt(0, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening) {
        *error = "standard input is not a listening socket: give --listen, or have the web "
                 "server start korvid-fcgi (lighttpd's bin-path, spawn-fcgi)";
        return false;
    }
    // The duplicate is made first, since dup2 below closes the socket on descriptor 0. Starting at
    // 3 keeps it off the standard streams.
    listener->fd = fcntl(0, F_DUPFD_CLOEXEC, 3);
    int nothing = open("/dev/null", O_RDONLY);
    if (listener->fd < 0 || nothing < 0 || dup2(nothing, 0) != 0) {
        *error = Failed("standard input");
        return false;
    }
    close(nothing);
    return true;
}

// USER, USER:GROUP or :GROUP as ids (-1: unchanged).
bool Owner(const std::string& text, uid_t* user, gid_t* group, std::string* error) {
    // "www" gives the user and that user's primary group, "www:" the user alone, and ":web" the
    // group alone.
    size_t colon = text.find(':');
    std::string userName = text.substr(0, colon);
    std::string groupName = colon == std::string::npos ? "" : text.substr(colon + 1);
    *user = uid_t(-1), *group = gid_t(-1);
    if (!userName.empty()) {
        const passwd* entry = getpwnam(userName.c_str());
        if (!entry) return *error = "no user " + userName, false;
        *user = entry->pw_uid;
        if (colon == std::string::npos) *group = entry->pw_gid;
    }
    if (!groupName.empty()) {
        const struct group* entry = getgrnam(groupName.c_str());
        if (!entry) return *error = "no group " + groupName, false;
        *group = entry->gr_gid;
    }
    return true;
}

bool UnixSocket(const Settings& settings, Listener* listener, std::string* error) {
    const std::string& path = settings.listen;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating NUL, which the zeroed address supplies.
    if (path.size() >= sizeof address.sun_path) return *error = path + ": too long", false;
    memcpy(address.sun_path, path.data(), path.size());
    uid_t user;
    gid_t group;
    // Names are looked up before anything is created or removed, so an unknown user or group
    // leaves an existing socket file alone.
    if (!Owner(settings.socketOwner, &user, &group, error)) return false;
    listener->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener->fd < 0) return *error = Failed(path), false;
    // A socket left by a server that has gone is replaced; one in use is not.
    struct stat info;
    // lstat looks at the path itself, so a symbolic link counts as something other than a socket.
    // The old file has to go because bind fails on a path that exists.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) return *error = path + ": exists and is not a socket", false;
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool inUse = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (inUse) return *error = path + ": a server is listening there", false;
        unlink(path.c_str());
    }
    // The mask keeps the file from being more open than asked between bind and chmod: for mode
    // 0660 it is 0117. It applies to the whole process, so it is put back right after bind.
    mode_t mask = umask(~mode_t(settings.socketMode) & 0777);
    int bound = bind(listener->fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(mask);
    if (bound != 0) return *error = Failed(path), false;
    // Noted as soon as the file exists, because the steps below can still fail.
    listener->madeSocket = path;
    if (chmod(path.c_str(), mode_t(settings.socketMode)) != 0 ||
        ((user != uid_t(-1) || group != gid_t(-1)) && chown(path.c_str(), user, group) != 0))
        return *error = Failed(path), false;
    return true;
}

// HOST:PORT, [IPV6]:PORT or :PORT (every address).
bool TcpSocket(const Settings& settings, Listener* listener, std::string* error) {
    const std::string& text = settings.listen;
    // The last colon is the one before the port, so "[::1]:9000" splits into "[::1]" and "9000";
    // the brackets are then dropped for getaddrinfo.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) return *error = text + ": not HOST:PORT or a socket path", false;
    std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A null host together with AI_PASSIVE yields the wildcard address.
    if (int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found))
        return *error = text + ": " + gai_strerror(rc), false;
    *error = text + ": no address to listen on";
    // Stops at the first address that can be bound. The error text may be set even on success, so
    // callers go by the return value.
    for (addrinfo* a = found; a && listener->fd < 0; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        int on = 1;
        // SO_REUSEADDR lets a restarted server bind while old connections on the port are still in
        // TIME_WAIT.
        if (fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
            bind(fd, a->ai_addr, a->ai_addrlen) == 0) {
            listener->fd = fd;
        } else {
            *error = Failed(text);
            if (fd >= 0) close(fd);
        }
    }
    freeaddrinfo(found);
    return listener->fd >= 0;
}

}  // namespace

bool OpenListener(const Settings& settings, Listener* listener, std::string* error) {
    bool opened = settings.listen.empty() ? HandedOver(listener, error)
                  : settings.listen.find('/') != std::string::npos
                      ? UnixSocket(settings, listener, error)
                      : TcpSocket(settings, listener, error);
    // Only a socket made here needs listen; one handed over was already found to be listening.
    if (!opened) return false;
    // The workers accept on it side by side: one that finds no connection
    // left goes back to waiting.
    if ((!settings.listen.empty() && listen(listener->fd, SOMAXCONN) != 0) ||
        fcntl(listener->fd, F_SETFL, fcntl(listener->fd, F_GETFL) | O_NONBLOCK) != 0)
        return *error = Failed("the listening socket"), false;
    return true;
}
