/*
 * Keeps the programs a worker has run in a map from file name to source and tokenized image. Find
 * calls stat on the file each time and returns the kept entry while size and modification time
 * agree; otherwise it reads and tokenizes the file again in the same entry. A failure removes the
 * entry, so the next request tries afresh.
 */
#include "programs.h"

#include "calder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool Same(const Program& program, const struct stat& info) {
    return program.size == info.st_size && program.modified.tv_sec == info.st_mtim.tv_sec &&
           program.modified.tv_nsec == info.st_mtim.tv_nsec;
}

// The whole file, read with the system's calls: the C++ streams would
// bring their locale machinery into every worker's memory.
bool ReadFile(const std::string& file, std::string* text) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text->clear();
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, size_t(n));
    close(fd);
    return n == 0;
}

}  // namespace

const Program* Programs::Find(const std::string& file) {
    struct stat info;
    if (stat(file.c_str(), &info) != 0) {
        fprintf(stderr, "korvid-fcgi: %s: %s\n", file.c_str(), strerror(errno));
        return nullptr;
    }
    // A new entry has size -1, which no file has, so it never passes for current.
    Program& program = known_[file];
    if (Same(program, info)) return &program;
    std::string& source = program.source;
    if (!ReadFile(file, &source)) {
        fprintf(stderr, "korvid-fcgi: %s: cannot be read\n", file.c_str());
        known_.erase(file);
        return nullptr;
    }
    if (TokenizeRexxProgram(file.c_str(), source, &program.image) != 0) {
        known_.erase(file);
        return nullptr;
    }
    program.file = file;
    size_t slash = file.find_last_of('/');
    program.directory = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    // These come from the stat made before the read, so a change during the read shows up at the
    // next Find.
    program.size = info.st_size;
    program.modified = info.st_mtim;
    return &program;
}
