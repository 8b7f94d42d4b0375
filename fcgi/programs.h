// The programs a worker has run, each read and tokenized once, and again
// when its file changes (its size or its modification time).
#pragma once

#include <sys/stat.h>

#include <string>
#include <unordered_map>

struct Program {
    std::string file;       // as the request names it
    std::string directory;  // where it runs
    off_t size = -1;
    timespec modified{};
    std::string source;
    std::string image;      // tokenized; empty: run from its file
};

class Programs {
public:
    // The program in file, or null when it cannot be read or does not
    // tokenize (the interpreter's report is then on standard error).
    const Program* Find(const std::string& file);

private:
    std::unordered_map<std::string, Program> known_;
};
