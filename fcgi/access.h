// Who may connect to korvid-fcgi, and which files it may run.
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

// An address and the number of its leading bits that must match: one
// host (all bits) or a network ("10.0.0.0/8", "fd00::/8").
struct Network {
    int family = 0;  // AF_INET or AF_INET6
    unsigned char address[16] = {};
    int bits = 0;
};

// Reads "ADDRESS" or "ADDRESS/BITS"; false when it is neither.
bool ParseNetwork(const std::string& text, Network* network);

// The loopback networks: 127.0.0.0/8 and ::1.
std::vector<Network> LoopbackNetworks();

// Whether a peer's address lies in one of the networks. An IPv4 address
// that reaches an IPv6 socket (::ffff:a.b.c.d) is taken as the IPv4 one.
bool Allowed(const std::vector<Network>& networks, const sockaddr_storage& peer);

// The peer's address as text, for the log.
std::string PeerText(const sockaddr_storage& peer);

// Whether a file may be run: named with one of the extensions, a regular
// file, and with a root (a resolved directory, or empty for any), lying
// under it once symbolic links are resolved. On refusal, why.
bool MayRun(const std::string& file, const std::vector<std::string>& extensions,
            const std::string& root, std::string* why);
