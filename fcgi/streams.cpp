/*
 * Swaps descriptors 0, 1 and 2 around each run between the worker's own and files in memory.
 * Prepare comes once, first; then for each request Open stores the body and redirects, Close
 * restores and notes how much was written, the Send calls copy that much to the request, and
 * Shrink comes last because it may empty the files. One static buffer serves all copying, so only
 * one thread may use it.
 */
#include "streams.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t Chunk = 65536;
char Buffer[Chunk];

// What a file keeps of a run's memory for the next run.
constexpr off_t Kept = 1 << 20;

bool WriteAll(int fd, const char* data, size_t length, off_t at) {
    while (length > 0) {
        ssize_t n = pwrite(fd, data, length, at);
        if (n < 0) return false;
        data += n, length -= size_t(n), at += n;
    }
    return true;
}

int MemoryFile(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

// Where a file of the run has been written up to.
off_t End(int fd) {
    // Descriptors made by dup2 share their file offset, so the offset of output_ tells how far the
    // writes on descriptor 1 went. Older bytes beyond it belong to earlier runs.
    off_t end = lseek(fd, 0, SEEK_CUR);
    return end < 0 ? 0 : end;
}

}  // namespace

bool RunStreams::Prepare() {
    savedOutput_ = fcntl(1, F_DUPFD_CLOEXEC, 3);
    savedErrors_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
    nothing_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    body_ = MemoryFile("body");
    output_ = MemoryFile("output");
    errors_ = MemoryFile("errors");
    return savedOutput_ >= 0 && savedErrors_ >= 0 && nothing_ >= 0 && body_ >= 0 && output_ >= 0 &&
           errors_ >= 0 && dup2(nothing_, 0) == 0;
}

bool RunStreams::Open(FCGX_Stream* body) {
    int first = FCGX_GetStr(Buffer, int(sizeof Buffer), body);
    bodySize_ = 0;
    if (first > 0 && !StoreBody(body, first)) return false;
    // Whatever the C library still holds of the last body is not this one's.
    __fpurge(stdin);
    clearerr(stdin);
    // Without a body, 0 stays on /dev/null, where Prepare or the last Close put it.
    if (first > 0) dup2(body_, 0);
    lseek(output_, 0, SEEK_SET);
    lseek(errors_, 0, SEEK_SET);
    dup2(output_, 1);
    dup2(errors_, 2);
    return true;
}

bool RunStreams::StoreBody(FCGX_Stream* body, int first) {
    for (int n = first; n > 0; n = FCGX_GetStr(Buffer, int(sizeof Buffer), body)) {
        if (!WriteAll(body_, Buffer, size_t(n), bodySize_)) return false;
        bodySize_ += n;
    }
    // The last body's bytes beyond this one's are not read.
    return ftruncate(body_, bodySize_) == 0 && lseek(body_, 0, SEEK_SET) == 0;
}

void RunStreams::Close() {
    // Buffered output has to reach the files before their ends are measured and before 1 and 2
    // change back, or it would land in the worker's own streams.
    fflush(stdout);
    fflush(stderr);
    clearerr(stdout);
    clearerr(stderr);
    outputSize_ = End(output_);
    errorsSize_ = End(errors_);
    __fpurge(stdin);
    clearerr(stdin);
    dup2(nothing_, 0);
    dup2(savedOutput_, 1);
    dup2(savedErrors_, 2);
}

bool RunStreams::Send(int from, off_t size, FCGX_Stream* to) {
    for (off_t at = 0; at < size;) {
        ssize_t n = pread(from, Buffer, size_t(std::min<off_t>(size - at, off_t(sizeof Buffer))), at);
        if (n <= 0 || FCGX_PutStr(Buffer, int(n), to) != int(n)) return false;
        at += n;
    }
    return true;
}

void RunStreams::Shrink() {
    if (bodySize_ > Kept) ftruncate(body_, 0);
    if (outputSize_ > Kept) ftruncate(output_, 0);
    if (errorsSize_ > Kept) ftruncate(errors_, 0);
}
