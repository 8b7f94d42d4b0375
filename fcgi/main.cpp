// korvid-fcgi: a FastCGI server whose warm workers run REXX programs with
// korvid's functions registered, as PHP-FPM runs PHP.
//
// The master opens the listening socket, starts the workers and keeps
// their number: a worker that ends is replaced, SIGHUP replaces them all
// (each after its request in hand), SIGTERM and SIGINT stop them (the same
// way) and then the master.
#include "calder.h"
#include "listener.h"
#include "log.h"
#include "settings.h"
#include "worker.h"

#include <getopt.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// Returns the status it is given, so that --help can print to standard output and exit 0 in one
// expression, while a bad command line gets the same text on standard error.
int Usage(FILE* out, int status) {
    fprintf(out,
            "Usage: korvid-fcgi [OPTION]...\n"
            "A FastCGI server that runs the REXX program each request names (its\n"
            "SCRIPT_FILENAME) in warm worker processes, with korvid's functions.\n"
            "\n"
            "  --listen ADDRESS         listen on HOST:PORT, [IPV6]:PORT, :PORT or a Unix\n"
            "                           socket path (default: the listening socket on\n"
            "                           standard input, as a web server hands it over)\n"
            "  --socket-mode MODE       mode of the Unix socket made (octal; default 0660)\n"
            "  --socket-owner USER[:GROUP]  owner of the Unix socket made\n"
            "  --allow ADDRESS[/BITS]   a peer that may connect over TCP (repeatable, or\n"
            "                           a comma-separated list; default 127.0.0.0/8 and ::1)\n"
            "  --workers N              worker processes (default: the number of processors)\n"
            "  --max-requests N         requests a worker serves before it is replaced\n"
            "                           (default 0: no limit)\n"
            "  --timeout SECONDS        longest a request may take (default 30)\n"
            "  --program FILE           run FILE for every request\n"
            "  --extensions LIST        extensions of the programs that may run\n"
            "                           (default .rexx,.rex,.cgi)\n"
            "  --root DIR               run only programs that lie under DIR\n"
            "  --help, --version\n");
    return status;
}

// A whole number from minimum up, or false.
bool Number(const char* text, long minimum, long* value) {
    // strtol reports overflow only through errno, which has to be zero beforehand. An empty text
    // leaves end at its terminator and would pass as 0, hence the test of *text; "8x" fails
    // because end stops at the x. The INT_MAX bound lets the values pass through int later, as the
    // timeout does on its way to the watchdog.
    char* end = nullptr;
    errno = 0;
    long n = strtol(text, &end, 10);
    if (!*text || *end || errno || n < minimum || n > INT_MAX) return false;
    *value = n;
    return true;
}

// The absolute path with links resolved, or empty on failure with realpath's errno left for the
// caller to report. It has to be absolute because a worker changes its directory for the programs
// it runs.
std::string Resolved(const char* path) {
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path, nullptr), free);
    return resolved ? resolved.get() : "";
}

// Calls each for the parts between commas, empty ones included: "a,,b" gives "a", "" and "b", and
// an empty list gives one empty item. Callers deal with the empty items themselves.
template <typename Each>
void EachItem(const std::string& list, Each each) {
    size_t start = 0;
    for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
        each(list.substr(start, comma - start));
    each(list.substr(start));
}

// These are the values getopt_long returns for the long options. They stay below '?', which it
// returns for an unknown option or a missing argument, so that case reaches the default branch of
// the switch.
enum Option { Listen = 1, SocketMode, SocketOwner, Allow, Workers, MaxRequests, Timeout,
              ProgramFile, Extensions, Root, Help, Version };

// The options that take a whole number: its least value and its setting.
const struct NumberOption {
    Option option;
    const char* name;
    long minimum;
    // A pointer to member, so that one branch in ReadOptions can check and store every row; a new
    // whole-number option needs a row here, an Option and an entry in the getopt_long table.
    long Settings::*setting;
} NumberOptions[] = {
    {Workers, "workers", 1, &Settings::workers},
    {MaxRequests, "max-requests", 0, &Settings::maxRequests},
    {Timeout, "timeout", 1, &Settings::timeout},
};

// Reads the command line into settings; false after a message.
bool ReadOptions(int argc, char** argv, Settings* settings) {
    static const option options[] = {
        {"listen", required_argument, nullptr, Listen},
        {"socket-mode", required_argument, nullptr, SocketMode},
        {"socket-owner", required_argument, nullptr, SocketOwner},
        {"allow", required_argument, nullptr, Allow},
        {"workers", required_argument, nullptr, Workers},
        {"max-requests", required_argument, nullptr, MaxRequests},
        {"timeout", required_argument, nullptr, Timeout},
        {"program", required_argument, nullptr, ProgramFile},
        {"extensions", required_argument, nullptr, Extensions},
        {"root", required_argument, nullptr, Root},
        {"help", no_argument, nullptr, Help},
        {"version", no_argument, nullptr, Version},
        {nullptr, 0, nullptr, 0},
    };
    // sysconf gives -1 when it cannot tell the number, and the least number of workers is 1.
    settings->workers = sysconf(_SC_NPROCESSORS_ONLN);
    if (settings->workers < 1) settings->workers = 1;
    // Whether --allow and --extensions have been seen: the first use drops the defaults, and later
    // ones add to the list.
    bool allowed = false, listed = false;
    // Returns false so that a failing option can report and leave ReadOptions in one statement.
    auto bad = [](const char* name, const char* value, const char* why) {
        fprintf(stderr, "korvid-fcgi: --%s \"%s\": %s\n", name, value, why);
        return false;
    };
    for (int index = 0, o; (o = getopt_long(argc, argv, "", options, &index)) != -1;) {
        const NumberOption* number = nullptr;
        for (const NumberOption& row : NumberOptions) number = row.option == o ? &row : number;
        if (number) {
            if (!Number(optarg, number->minimum, &(settings->*number->setting)))
                return bad(number->name, optarg,
                           ("not a whole number from " + std::to_string(number->minimum)).c_str());
            continue;
        }
        switch (o) {
        case Listen: settings->listen = optarg; break;
        case SocketMode: {
            char* end = nullptr;
            unsigned long mode = strtoul(optarg, &end, 8);
            // strtoul stops at the first character that is not an octal digit, so "0660" is taken
            // whole while "0680" leaves end at the 8 and is refused. The upper bound keeps out the
            // set-user-ID, set-group-ID and sticky bits.
            if (!*optarg || *end || mode > 0777) return bad("socket-mode", optarg, "not an octal mode");
            settings->socketMode = unsigned(mode);
            break;
        }
        case SocketOwner: settings->socketOwner = optarg; break;
        case Allow: {
            if (!allowed) settings->allow.clear();
            allowed = true;
            bool good = true;
            EachItem(optarg, [&](const std::string& item) {
                Network network;
                // Once an item has failed, good stays false and the later ones are not parsed. The
                // list then holds unusable entries, which does not matter because the whole
                // command line is refused below.
                good = good && ParseNetwork(item, &network);
                settings->allow.push_back(network);
            });
            if (!good) return bad("allow", optarg, "not an address or ADDRESS/BITS");
            break;
        }
        case ProgramFile:
            settings->program = Resolved(optarg);
            // errno is still the one realpath set; a call placed between the two lines could
            // change the reason reported.
            if (settings->program.empty()) return bad("program", optarg, strerror(errno));
            break;
        case Extensions:
            if (!listed) settings->extensions.clear();
            listed = true;
            EachItem(optarg, [&](const std::string& item) {
                // Empty items are dropped, so ".rexx,,.cgi" gives two extensions.
                if (!item.empty()) settings->extensions.push_back(item);
            });
            break;
        case Root:
            settings->root = Resolved(optarg);
            if (settings->root.empty()) return bad("root", optarg, strerror(errno));
            // An empty root means no restriction, which is what "/" amounts to. This has to follow
            // the test for failure, which is also shown by an empty string.
            if (settings->root == "/") settings->root.clear();
            break;
        case Help: exit(Usage(stdout, 0));
        case Version: printf("korvid-fcgi %s\n", PackageVersion); exit(0);
        // getopt_long has already printed what was wrong with the option.
        default: Usage(stderr, 1); return false;
        }
    }
    if (optind < argc) {
        fprintf(stderr, "korvid-fcgi: unexpected \"%s\"\n", argv[optind]);
        Usage(stderr, 1);
        return false;
    }
    // Filled in only after all options are read, so that any --allow replaces the loopback
    // networks instead of adding to them.
    if (!allowed) settings->allow = LoopbackNetworks();
    return true;
}

using Clock = std::chrono::steady_clock;

// Starts the workers, keeps their number, and stops them on SIGTERM or SIGINT.
int Serve(const Settings& settings, const Listener& listener) {
    sigset_t signals = StopSignals();
    sigaddset(&signals, SIGCHLD);
    // sigwaitinfo needs the signals blocked, and blocking them before the first fork means that a
    // worker ending at once leaves SIGCHLD pending instead of lost. Workers inherit this mask.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    pid_t master = getpid();
    // The living workers with their start times. Entries are added by start and removed only when
    // waitpid reports the end, so an empty map means that none is left to wait for.
    std::map<pid_t, Clock::time_point> workers;
    auto start = [&] {
        pid_t pid = fork();
        if (pid == 0) {
            // A worker ends with its master; the stop signals stay blocked
            // until it waits for a request.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The master may have ended before prctl took effect, and then no signal would come; a
            // changed parent shows it.
            if (getppid() != master) _exit(0);
            sigset_t child;
            sigemptyset(&child);
            sigaddset(&child, SIGCHLD);
            sigprocmask(SIG_UNBLOCK, &child, nullptr);
            // _exit keeps the worker from returning into the master's loop and from running the
            // exit handlers and flushing the stream buffers it copied from the master.
            _exit(RunWorker(settings, listener.fd));
        }
        if (pid < 0) Log("cannot start a worker: %s", strerror(errno));
        else workers[pid] = Clock::now();
    };
    for (int i = 0; i < settings.workers; ++i) start();
    bool stopping = false;
    // After a stop signal the loop goes on until the last worker has been reaped, so requests in
    // hand are finished before the socket file is removed.
    while (!stopping || !workers.empty()) {
        int s = sigwaitinfo(&signals, nullptr);
        if (s == SIGCHLD) {
            int status = 0;
            // Several workers ending close together can leave a single pending SIGCHLD, so
            // everything that has ended is collected, not just one process.
            for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
                auto worker = workers.find(pid);
                if (worker == workers.end()) continue;
                // A worker that lasted under a second and failed delays its replacement. One that
                // ended with status 0 does not, however short its life: with --max-requests 1 that
                // is normal.
                bool young = Clock::now() - worker->second < std::chrono::seconds(1);
                workers.erase(worker);
                bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                // The watchdog ends a worker with status 3, so a request past its time limit
                // appears here as "ended with status 3".
                if (WIFSIGNALED(status))
                    Log("worker %d was killed by signal %d", int(pid), WTERMSIG(status));
                else if (!clean)
                    Log("worker %d ended with status %d", int(pid), WEXITSTATUS(status));
                if (stopping) continue;
                // One that cannot even start is not started again and again.
                if (young && !clean) sleep(1);
                start();
            }
        } else if (s == SIGHUP) {
            Log("replacing the workers");
            // Only asks the workers to end; each replacement is started in the SIGCHLD branch when
            // the old one is reaped. The settings are those read at the start, as the command line
            // is not read again.
            for (const auto& worker : workers) kill(worker.first, SIGTERM);
        } else if (s == SIGTERM || s == SIGINT) {
            stopping = true;
            for (const auto& worker : workers) kill(worker.first, SIGTERM);
        }
    }
    if (!listener.madeSocket.empty()) unlink(listener.madeSocket.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ReadOptions(argc, argv, &settings)) return 1;
    Listener listener;
    std::string error;
    if (!OpenListener(settings, &listener, &error)) {
        Log("%s", error.c_str());
        // madeSocket may be set although opening failed, and the socket file would then stay
        // behind.
        if (!listener.madeSocket.empty()) unlink(listener.madeSocket.c_str());
        return 1;
    }
    return Serve(settings, listener);
}
