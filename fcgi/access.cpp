/*
 * Decides which peers may connect, by comparing address bits with a list of networks, and which
 * files may be run, by name, file type and place. ParseNetwork turns text into the Network values
 * that Allowed goes through until one matches. Allowed and PeerText both take the peer through
 * PeerAddress, so the log shows an IPv4-mapped address in the form in which it was matched.
 */
#include "access.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

bool ParseNetwork(const std::string& text, Network* network) {
    size_t slash = text.find('/');
    std::string address = text.substr(0, slash);
    Network parsed;
    if (inet_pton(AF_INET, address.c_str(), parsed.address) == 1) {
        parsed.family = AF_INET;
        parsed.bits = 32;
    } else if (inet_pton(AF_INET6, address.c_str(), parsed.address) == 1) {
        parsed.family = AF_INET6;
        parsed.bits = 128;
    } else {
        return false;
    }
    // Without a slash the full width stays, so a bare address means one host. Empty text after a
    // slash needs its own check: strtol would read it as 0, which matches every address of the
    // family.
    if (slash != std::string::npos) {
        std::string bits = text.substr(slash + 1);
        char* end = nullptr;
        long value = strtol(bits.c_str(), &end, 10);
        if (bits.empty() || *end || value < 0 || value > parsed.bits) return false;
        parsed.bits = int(value);
    }
    *network = parsed;
    return true;
}

std::vector<Network> LoopbackNetworks() {
    std::vector<Network> loopback(2);
    ParseNetwork("127.0.0.0/8", &loopback[0]);
    ParseNetwork("::1", &loopback[1]);
    return loopback;
}

namespace {

// The peer's family and address bytes, an IPv4-mapped IPv6 address as IPv4.
int PeerAddress(const sockaddr_storage& peer, const unsigned char** bytes) {
    if (peer.ss_family == AF_INET) {
        *bytes = reinterpret_cast<const unsigned char*>(
            &reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
        return AF_INET;
    }
    // For any other family *bytes is left as it was, so callers look at the family first.
    if (peer.ss_family != AF_INET6) return 0;
    const in6_addr& address = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    *bytes = address.s6_addr;
    if (!IN6_IS_ADDR_V4MAPPED(&address)) return AF_INET6;
    *bytes += 12;
    return AF_INET;
}

bool Matches(const Network& network, int family, const unsigned char* address) {
    if (network.family != family) return false;
    int whole = network.bits / 8, rest = network.bits % 8;
    if (memcmp(network.address, address, size_t(whole)) != 0) return false;
    unsigned mask = (0xff00u >> rest) & 0xff;
    return rest == 0 || ((network.address[whole] ^ address[whole]) & mask) == 0;
}

}  // namespace

bool Allowed(const std::vector<Network>& networks, const sockaddr_storage& peer) {
    const unsigned char* address = nullptr;
    int family = PeerAddress(peer, &address);
    for (const Network& network : networks)
        if (Matches(network, family, address)) return true;
    return false;
}

std::string PeerText(const sockaddr_storage& peer) {
    const unsigned char* address = nullptr;
    int family = PeerAddress(peer, &address);
    char text[INET6_ADDRSTRLEN] = "?";
    if (family) inet_ntop(family, address, text, sizeof text);
    return text;
}

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool MayRun(const std::string& file, const std::vector<std::string>& extensions,
            const std::string& root, std::string* why) {
    bool listed = false;
    for (const std::string& extension : extensions) listed = listed || EndsWith(file, extension);
    if (!listed) {
        *why = "not named with an extension of the programs served";
        return false;
    }
    std::unique_ptr<char, decltype(&free)> resolved(realpath(file.c_str(), nullptr), free);
    struct stat info;
    if (!resolved || stat(resolved.get(), &info) != 0) {
        *why = std::string("cannot be found: ") + strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = "not a regular file";
        return false;
    }
    // The added slash keeps siblings out: with root /srv/app, the path /srv/app2/x is refused.
    if (!root.empty() && std::string(resolved.get()).compare(0, root.size() + 1, root + "/") != 0) {
        *why = "outside " + root;
        return false;
    }
    return true;
}
