#include "log.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {
int Descriptor = 2;
}

void LogTo(int fd) { Descriptor = fd; }

void Log(const char* format, ...) {
    char line[1024] = "korvid-fcgi: ";
    size_t start = strlen(line);
    va_list values;
    va_start(values, format);
    int n = vsnprintf(line + start, sizeof line - start - 1, format, values);
    va_end(values);
    size_t length = n < 0 ? start : std::min(start + size_t(n), sizeof line - 2);
    line[length++] = '\n';
    // One write for the line, so that the workers' lines do not mix.
    if (write(Descriptor, line, length) < 0) return;
}
