/*
 * A thread wakes about once a second and compares the clock with the deadline, while the worker's
 * thread reports its progress by moving phase_: Arm, Started, Stopped, Disarm for each request.
 * mutex_ guards all they share. The deadline counts from Arm, so reading the body uses up time
 * too.
 */
#include "watchdog.h"

#include "log.h"

#include <unistd.h>

Watchdog::~Watchdog() {
    if (!started_) return;
    {
        // The lock is released before the join, since Watch needs it to see ending_ and return.
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    pthread_join(thread_, nullptr);
}

void Watchdog::Start() {
    auto watch = [](void* watchdog) -> void* {
        static_cast<Watchdog*>(watchdog)->Watch();
        return nullptr;
    };
    started_ = pthread_create(&thread_, nullptr, watch, this) == 0;
}

void Watchdog::Arm(FCGX_Request* request) {
    std::lock_guard<std::mutex> lock(mutex_);
    request_ = request;
    deadline_ = Clock::now() + std::chrono::seconds(limit_);
    phase_ = Phase::Serving;
}

void Watchdog::Started(const std::string& program) {
    std::lock_guard<std::mutex> lock(mutex_);
    program_ = program;
    phase_ = Phase::Running;
}

void Watchdog::Stopped() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (phase_ == Phase::TimedOut) {
        // The request is the watchdog's now, and the worker about to end.
        lock.unlock();
        for (;;) pause();
    }
    phase_ = Phase::Serving;
}

void Watchdog::Disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    phase_ = Phase::Idle;
    request_ = nullptr;
}

void Watchdog::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return ending_; }))
        if (phase_ != Phase::Idle && Clock::now() >= deadline_) Expire();
}

// Called with mutex_ held and never releases it, so a Stopped that comes meanwhile waits at the
// lock until the process is gone.
void Watchdog::Expire() {
    bool running = phase_ == Phase::Running;
    phase_ = Phase::TimedOut;
    if (running) {
        FCGX_FPrintF(request_->err, "korvid-fcgi: %s: stopped after %d seconds\n", program_.c_str(),
                     limit_);
        FCGX_FPrintF(request_->out,
                     "Status: 504 Gateway Timeout\r\nContent-Type: text/plain\r\n\r\n"
                     "504 Gateway Timeout\n");
        FCGX_Finish_r(request_);
        Log("%s: stopped after %d seconds; the worker ends", program_.c_str(), limit_);
    } else {
        Log("a request took more than %d seconds; the worker ends", limit_);
    }
    // _exit runs no destructors or exit handlers, which the other thread's running program could
    // be using.
    _exit(3);
}
