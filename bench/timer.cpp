// timer: runs commands in turn and prints what each run cost.
//
// Usage: timer RUNS -- [NAME=VALUE ...] COMMAND [ARG ...] [-- ...] ...
// Runs every command once unmeasured (to warm the page cache), then RUNS
// rounds of all of them in turn (A B C A B C ...), so that a drift in the
// machine's speed touches every command alike. One line per measured run:
//   command round wall_us user_us sys_us maxrss_kib status
// (command counts from 0). NAME=VALUE words before a command are set in
// that command's environment only, as env(1) would. Standard input is /dev/null and both outputs go
// to /dev/null. Wall time is the monotonic clock from just before the spawn
// to just after the child is reaped; CPU time and peak resident memory are
// the kernel's accounting of the child (wait4). The child is started with
// posix_spawn, so timer's own small image is all that it adds, unlike a
// shell or /usr/bin/time between them. Exit status 1 when a run failed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

struct Run {
    long wallUs, userUs, sysUs, maxrssKib;
    int status;
};

long Micros(const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; }

long Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

// A command: its environment and its words.
struct Command {
    std::vector<char*> environment;
    char** argv;
};

Command Parse(char** words) {
    Command c;
    std::vector<char*> settings;
    while (*words && strchr(*words, '=') && **words != '=') settings.push_back(*words++);
    c.argv = words;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (char* s : settings) {
            size_t name = static_cast<size_t>(strchr(s, '=') - s) + 1;
            replaced = replaced || strncmp(*e, s, name) == 0;
        }
        if (!replaced) c.environment.push_back(*e);
    }
    c.environment.insert(c.environment.end(), settings.begin(), settings.end());
    c.environment.push_back(nullptr);
    return c;
}

bool Spawn(Command& command, Run* run) {
    char** argv = command.argv;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    long start = Now();
    pid_t pid;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, command.environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fprintf(stderr, "timer: %s: %s\n", argv[0], strerror(error));
        return false;
    }
    int status = 0;
    rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    run->wallUs = Now() - start;
    run->userUs = Micros(usage.ru_utime);
    run->sysUs = Micros(usage.ru_stime);
    run->maxrssKib = usage.ru_maxrss;
    run->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || strcmp(argv[2], "--") != 0 || atoi(argv[1]) < 1) {
        fprintf(stderr, "Usage: timer RUNS -- [NAME=VALUE ...] COMMAND [ARG ...] [-- ...] ...\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    std::vector<char**> starts;
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr;  // ends the previous command's arguments
            if (i + 1 < argc) starts.push_back(argv + i + 1);
        }
    }
    std::vector<Command> commands;
    for (char** words : starts) {
        commands.push_back(Parse(words));
        if (!commands.back().argv[0]) {
            fprintf(stderr, "timer: a command without a program\n");
            return 2;
        }
    }
    bool ok = true;
    Run run;
    for (Command& command : commands) {
        if (!Spawn(command, &run)) return 1;
    }
    for (int round = 0; round < runs; ++round) {
        for (size_t k = 0; k < commands.size(); ++k) {
            if (!Spawn(commands[k], &run)) return 1;
            printf("%zu %d %ld %ld %ld %ld %d\n", k, round, run.wallUs, run.userUs, run.sysUs,
                   run.maxrssKib, run.status);
            ok = ok && run.status == 0;
        }
    }
    return ok ? 0 : 1;
}
