// Who may connect to korvid-fcgi: addresses and networks of --allow
// against the peers' addresses, IPv4 reaching an IPv6 socket included.
#include "access.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

sockaddr_storage Peer(const char* text) {
    // Zeroed, so a text that is neither kind of address leaves the family at 0, which is neither
    // AF_INET nor AF_INET6.
    sockaddr_storage peer{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&peer);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&peer);
    if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) v4->sin_family = AF_INET;
    else if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) v6->sin6_family = AF_INET6;
    return peer;
}

std::vector<Network> Networks(std::initializer_list<const char*> texts) {
    std::vector<Network> networks;
    for (const char* text : texts) {
        Network network;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. A text
        // that fails is reported and its network is still added.
        EXPECT_TRUE(ParseNetwork(text, &network)) << text;
        networks.push_back(network);
    }
    return networks;
}

TEST(Access, PeersAgainstNetworks) {
    struct {
        std::vector<Network> allow;
        const char* peer;
        bool allowed;
    } const cases[] = {
        {LoopbackNetworks(), "127.0.0.1", true},
        {LoopbackNetworks(), "127.255.3.4", true},
        {LoopbackNetworks(), "128.0.0.1", false},
        {LoopbackNetworks(), "::1", true},
        {LoopbackNetworks(), "::2", false},
        {LoopbackNetworks(), "::ffff:127.0.0.1", true},    // IPv4 at an IPv6 socket
        {LoopbackNetworks(), "::ffff:10.0.0.1", false},
        {Networks({"10.1.2.3"}), "10.1.2.3", true},
        {Networks({"10.1.2.3"}), "10.1.2.4", false},
        {Networks({"192.168.0.0/23"}), "192.168.1.255", true},  // bits within a byte
        {Networks({"192.168.0.0/23"}), "192.168.2.0", false},
        {Networks({"0.0.0.0/0"}), "203.0.113.9", true},
        {Networks({"0.0.0.0/0"}), "2001:db8::1", false},    // IPv4 networks hold no IPv6 peer
        {Networks({"2001:db8::/33"}), "2001:db8:7fff::1", true},
        {Networks({"2001:db8::/33"}), "2001:db8:8000::1", false},
        {Networks({"10.0.0.0/8", "::1"}), "::1", true},
        {{}, "127.0.0.1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Allowed(c.allow, Peer(c.peer)), c.allowed) << c.peer;
}

// Covers host names, incomplete addresses, and prefixes that are empty, not numeric, negative,
// given twice, or longer than the address (33 of 32 bits, 129 of 128).
TEST(Access, WhatIsNotAnAddressOrNetwork) {
    for (const char* text : {"", "localhost", "10.0.0", "10.0.0.1/33", "10.0.0.1/", "10.0.0.1/x",
                             "::1/129", "::1/-1", "10.0.0.1/8/8"}) {
        Network network;
        EXPECT_FALSE(ParseNetwork(text, &network)) << text;
    }
}

// An IPv4 peer at an IPv6 socket is written in plain dotted form, without the ::ffff: prefix.
TEST(Access, PeersAsText) {
    EXPECT_EQ(PeerText(Peer("::ffff:192.0.2.7")), "192.0.2.7");
    EXPECT_EQ(PeerText(Peer("2001:db8::5")), "2001:db8::5");
}

}  // namespace
