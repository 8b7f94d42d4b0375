// The listening socket of korvid-fcgi: the one a web server hands it on
// descriptor 0 (lighttpd's bin-path, spawn-fcgi), or one it makes itself
// for --listen, on TCP or as a Unix socket.
#pragma once

#include "settings.h"

#include <string>

struct Listener {
    int fd = -1;             // non-blocking, closed on exec; no longer descriptor 0
    std::string madeSocket;  // the Unix socket file made for --listen, removed at the end
};

// Opens it, or gives the reason why it cannot be opened.
bool OpenListener(const Settings& settings, Listener* listener, std::string* error);
