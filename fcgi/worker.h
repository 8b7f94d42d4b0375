// A worker of korvid-fcgi: serves one request after another on the
// listening socket, each with the program it names, in one warm process.
#pragma once

#include "settings.h"

#include <csignal>

// The signals by which the master stops its workers (each after the
// request in hand): SIGTERM, SIGINT and SIGHUP.
sigset_t StopSignals();

// Serves requests until a stop signal, the number of requests of
// settings.maxRequests, or a request past the time limit; the worker's
// exit status. Called in a new process with the stop signals blocked.
int RunWorker(const Settings& settings, int listener);
