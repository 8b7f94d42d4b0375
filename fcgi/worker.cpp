#include "worker.h"

#include "calder.h"
#include "images.h"
#include "log.h"
#include "programs.h"
#include "streams.h"
#include "table.h"
#include "watchdog.h"

#include <fcgiapp.h>

#include <malloc.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
    return signals;
}

namespace {

volatile sig_atomic_t Stopping = 0;
void Stop(int) { Stopping = 1; }

// The worker's handler for the stop signals. The interpreter puts its own
// in place when it starts (one that would halt the running program), so
// this is set again after every start.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = Stop;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

// The environment of a run: the worker's own, with the request's
// parameters in place of variables of the same names.
class RunEnvironment {
public:
    RunEnvironment() {
        for (char** variable = environ; *variable; ++variable) own_.push_back(*variable);
        own_.push_back(nullptr);
    }

    void Set(char** parameters) {
        run_.clear();
        for (char** p = parameters; *p; ++p) run_.push_back(*p);
        for (char* variable : own_)
            if (variable && !Named(parameters, variable)) run_.push_back(variable);
        run_.push_back(nullptr);
        environ = run_.data();
    }

    void Restore() {
        // A variable the program set made the C library copy the array:
        // the copy is freed with it.
        if (environ != run_.data()) clearenv();
        environ = own_.data();
    }

private:
    static bool Named(char** parameters, const char* variable) {
        size_t length = strcspn(variable, "=");
        for (char** p = parameters; *p; ++p)
            if (strncmp(*p, variable, length) == 0 && (*p)[length] == '=') return true;
        return false;
    }

    std::vector<char*> own_, run_;
};

// Reads the rest of a request's input and drops it: a connection that the
// web server keeps open carries the next request after it.
void Drain(FCGX_Stream* in) {
    char buffer[4096];
    while (FCGX_GetStr(buffer, int(sizeof buffer), in) > 0) {
    }
}

void Answer(FCGX_Stream* out, int status, const char* reason) {
    FCGX_FPrintF(out, "Status: %d %s\r\nContent-Type: text/plain\r\n\r\n%d %s\n", status, reason,
                 status, reason);
}

class Worker {
public:
    Worker(const Settings& settings, int listener)
        : settings_(settings), listener_(listener), watchdog_(int(settings.timeout)) {}
    int Run();

private:
    bool NextRequest();
    int AcceptConnection();
    void GiveBack();
    bool Choose(std::string* file);
    void Serve();
    long RunProgram(const Program& program, short* returnCode);

    const Settings& settings_;
    int listener_;
    FCGX_Request request_{};
    RunStreams streams_;
    RunEnvironment environment_;
    Programs programs_;
    Watchdog watchdog_;
    PackageState start_{};  // the runtime's settings at every program's start
    sigset_t open_{};       // the signal mask while waiting and while a program runs
    int waiting_ = -1;      // an epoll set of the listening socket
    bool interpreted_ = false;
    bool trimmed_ = true;  // nothing freed since the heap was last given back
};

// How long a worker waits for its next request before it gives back the
// memory its last requests freed.
constexpr timespec IdleTime{1, 0};
constexpr int IdleMilliseconds = 1000;

int Worker::Run() {
    if (!streams_.Prepare()) {
        Log("cannot set up the files of the runs: %s", strerror(errno));
        return 1;
    }
    LogTo(streams_.WorkerErrors());
    // What a request frees stays for the next, up to a mebibyte: given back
    // to the system after every request, it would come back as page faults
    // (a tenth of a chart's time). A worker that idles gives it back
    // (GiveBack).
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    pthread_sigmask(SIG_BLOCK, nullptr, &open_);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigdelset(&open_, s);
    if (FCGX_Init() != 0) {
        Log("the FastCGI library does not start");
        return 1;
    }
    ServePackage(KorvidPackage());
    strcpy(start_.TraceFileName, "stderr");
    if (RestartRexxInterpreter() != 0) {
        Log("the package's functions cannot be registered");
        return 1;
    }
    // Of the idle workers, a new connection wakes one, not all.
    epoll_event listening{};
    listening.events = EPOLLIN | EPOLLEXCLUSIVE;
    waiting_ = epoll_create1(EPOLL_CLOEXEC);
    if (waiting_ < 0 || epoll_ctl(waiting_, EPOLL_CTL_ADD, listener_, &listening) != 0) {
        Log("cannot wait for connections: %s", strerror(errno));
        return 1;
    }
    CatchStopSignals();
    watchdog_.Start();
    FCGX_InitRequest(&request_, -1, 0);
    for (long served = 0; settings_.maxRequests == 0 || served < settings_.maxRequests;) {
        if (!NextRequest()) break;
        watchdog_.Arm(&request_);
        if (FCGX_Accept_r(&request_) == 0) {
            Serve();
            // The request's input is read to its end, so the connection
            // closes at once: the library would otherwise wait, the worker
            // idle, for the web server to close its side first.
            FCGX_Detach(&request_);
            FCGX_Finish_r(&request_);
            ++served;
            trimmed_ = false;
        }
        watchdog_.Disarm();
        if (interpreted_) {
            // Everything a program left in the interpreter goes with it.
            if (RestartRexxInterpreter() != 0) {
                Log("the package's functions cannot be registered again; the worker ends");
                return 1;
            }
            CatchStopSignals();
            interpreted_ = false;
        }
    }
    FCGX_Free(&request_, 1);
    return 0;
}

// Waits until a request's first bytes arrive: on the connection that the
// web server kept open after the last request, or on a new one, which has
// the time limit to send them. The stop signals are let through while no
// connection is in hand or the kept one idles, not once a new one is
// accepted: its request is served first. False when the worker is to stop.
bool Worker::NextRequest() {
    bool fresh = false;
    while (!Stopping) {
        if (request_.ipcFd < 0) {
            int fd = AcceptConnection();
            if (fd < 0) continue;
            // The library reads a connection that it finds in the request
            // as one kept open from the last request: so it gets the ones
            // accepted here (its own accepting can neither refuse a peer
            // with a line in the log nor check an IPv6 one).
            request_.ipcFd = fd;
            request_.keepConnection = 1;
            fresh = true;
        }
        pollfd waiting{request_.ipcFd, POLLIN, 0};
        timespec limit{settings_.timeout, 0};
        int ready = fresh ? ppoll(&waiting, 1, &limit, nullptr)
                          : ppoll(&waiting, 1, trimmed_ ? nullptr : &IdleTime, &open_);
        if (ready > 0) return true;
        if (ready == 0 && !fresh) {
            GiveBack();
        } else if (ready == 0) {
            Log("closed a connection that sent no request in %ld seconds", settings_.timeout);
            close(request_.ipcFd);
            request_.ipcFd = -1;
        }
    }
    return false;
}

// The heap that the requests served since the last idle time freed, given
// back to the system while no request comes.
void Worker::GiveBack() {
    malloc_trim(0);
    trimmed_ = true;
}

// A connection from a peer that may connect, or -1.
int Worker::AcceptConnection() {
    epoll_event ready;
    int waited = epoll_pwait(waiting_, &ready, 1, trimmed_ ? -1 : IdleMilliseconds, &open_);
    if (waited == 0) GiveBack();
    if (waited <= 0) return -1;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        // Another worker took it, or it went away; anything else is worth a pause.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR) {
            Log("cannot accept a connection: %s", strerror(errno));
            sleep(1);
        }
        return -1;
    }
    if (peer.ss_family == AF_UNIX || Allowed(settings_.allow, peer)) return fd;
    Log("refused a connection from %s", PeerText(peer).c_str());
    close(fd);
    return -1;
}

// The program the request is to run, or false (with the reason in the
// error log) when it may not run.
bool Worker::Choose(std::string* file) {
    if (!settings_.program.empty()) {
        *file = settings_.program;
        return true;
    }
    const char* script = FCGX_GetParam("SCRIPT_FILENAME", request_.envp);
    if (!script || !*script) {
        FCGX_FPrintF(request_.err, "korvid-fcgi: the request names no program (SCRIPT_FILENAME)\n");
        return false;
    }
    *file = script;
    std::string why;
    if (MayRun(*file, settings_.extensions, settings_.root, &why)) return true;
    FCGX_FPrintF(request_.err, "korvid-fcgi: %s: %s\n", script, why.c_str());
    return false;
}

void Worker::Serve() {
    std::string file;
    if (!Choose(&file)) {
        Drain(request_.in);
        return Answer(request_.out, 403, "Forbidden");
    }
    if (!streams_.Open(request_.in)) {
        Log("cannot store a request's body: %s", strerror(errno));
        Drain(request_.in);
        return Answer(request_.out, 500, "Internal Server Error");
    }
    interpreted_ = true;
    long rc = -1;
    short returnCode = 0;
    if (const Program* program = programs_.Find(file)) rc = RunProgram(*program, &returnCode);
    streams_.Close();
    streams_.SendErrors(request_.err);
    // A program that failed before it wrote anything: nothing for the client but the status.
    if (rc != 0 && streams_.OutputSize() == 0) Answer(request_.out, 500, "Internal Server Error");
    else streams_.SendOutput(request_.out);
    FCGX_SetExitStatus(returnCode, request_.out);
    streams_.Shrink();
}

// Runs the program in its directory, with the request's environment and a
// fresh runtime; RexxStart's value.
long Worker::RunProgram(const Program& program, short* returnCode) {
    if (chdir(program.directory.c_str()) != 0) {
        fprintf(stderr, "korvid-fcgi: %s: %s\n", program.directory.c_str(), strerror(errno));
        return -1;
    }
    environment_.Set(request_.envp);
    long rc = -1;
    if (StartCalder(&start_) == 0) {
        watchdog_.Started(program.file);
        pthread_sigmask(SIG_SETMASK, &open_, nullptr);
        rc = program.image.empty() ? RunRexxProgram(program.file.c_str(), nullptr, returnCode)
                                   : RunRexxImage(program.file.c_str(), program.source, program.image,
                                                  returnCode);
        sigset_t stop = StopSignals();
        pthread_sigmask(SIG_BLOCK, &stop, nullptr);
        watchdog_.Stopped();
        TermCalder();
        // What the request created and did not destroy goes with it: no
        // handle of one request reaches an image in the next.
        images::DestroyAll();
    }
    environment_.Restore();
    return rc;
}

}  // namespace

int RunWorker(const Settings& settings, int listener) {
    Worker worker(settings, listener);
    return worker.Run();
}
