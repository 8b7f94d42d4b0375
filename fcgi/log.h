// korvid-fcgi's own messages: one line each, after its name, on its
// standard error as it was started (a run puts other files there).
#pragma once

// Where the lines go from now on (at first descriptor 2).
void LogTo(int fd);
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
