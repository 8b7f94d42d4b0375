// Stops a request that runs past the time limit.
//
// A thread of its own looks once a second at the request in hand. Past
// its deadline it ends the worker, which the master replaces. If the
// program was running then, nothing else touches the request's streams,
// and the watchdog first answers on them itself: status 504, and a line
// in the error log.
#pragma once

#include <fcgiapp.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

class Watchdog {
public:
    explicit Watchdog(int seconds) : limit_(seconds) {}
    // Ends the thread.
    ~Watchdog();
    // Starts the thread; the signals the caller blocks stay blocked in it.
    void Start();
    // A request has arrived: its time starts now.
    void Arm(FCGX_Request* request);
    // Its program starts and ends. Past the deadline, Stopped does not
    // return: the watchdog has answered and is ending the worker.
    void Started(const std::string& program);
    void Stopped();
    // The request has been answered.
    void Disarm();

private:
    enum class Phase { Idle, Serving, Running, TimedOut };
    using Clock = std::chrono::steady_clock;
    void Watch();
    [[noreturn]] void Expire();

    int limit_;
    std::mutex mutex_;
    std::condition_variable wake_;  // the thread's second, cut short at the end
    bool ending_ = false;
    Phase phase_ = Phase::Idle;
    Clock::time_point deadline_;
    FCGX_Request* request_ = nullptr;
    std::string program_;
    // A thread of the system's own: it may end the process while it runs,
    // and nothing of it is then left on the heap.
    pthread_t thread_{};
    bool started_ = false;
};
