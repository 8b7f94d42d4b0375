// What korvid-fcgi is told on its command line.
#pragma once

#include "access.h"

#include <string>
#include <vector>

struct Settings {
    std::string listen;              // ADDRESS:PORT or a socket path; empty: descriptor 0
    unsigned socketMode = 0660;      // of a Unix socket it makes
    std::string socketOwner;         // USER[:GROUP] of that socket; empty: its maker
    std::vector<Network> allow;      // who may connect over TCP
    long workers = 1;
    long maxRequests = 0;            // a worker's requests before it is replaced; 0: no limit
    long timeout = 30;               // seconds a request may take
    std::string program;             // run for every request; empty: SCRIPT_FILENAME's
    std::vector<std::string> extensions{".rexx", ".rex", ".cgi"};
    std::string root;                // the programs run lie under it; empty: anywhere
};
