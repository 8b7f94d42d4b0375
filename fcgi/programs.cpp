#include "programs.h"

#include "calder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

bool Same(const Program& program, const struct stat& info) {
    return program.size == info.st_size && program.modified.tv_sec == info.st_mtim.tv_sec &&
           program.modified.tv_nsec == info.st_mtim.tv_nsec;
}

bool ReadFile(const std::string& file, std::string* text) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    *text = contents.str();
    return !in.bad() && in.is_open();
}

}  // namespace

const Program* Programs::Find(const std::string& file) {
    struct stat info;
    if (stat(file.c_str(), &info) != 0) {
        fprintf(stderr, "korvid-fcgi: %s: %s\n", file.c_str(), strerror(errno));
        return nullptr;
    }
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
    program.size = info.st_size;
    program.modified = info.st_mtim;
    return &program;
}
