// Running gd on a stack of a chosen size, and measuring how much of it
// gd's fill to a border takes for each level of its recursion.
#include "gdtool.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>

namespace {

struct Job {
    void (*run)(void*);
    void* argument;
};

void* Start(void* job) {
    static_cast<Job*>(job)->run(static_cast<Job*>(job)->argument);
    return nullptr;
}

// Runs job on a thread whose stack is the given memory (or a stack of that
// size, when memory is null).
bool RunThread(Job job, void* memory, size_t bytes) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int set = memory ? pthread_attr_setstack(&attributes, memory, bytes)
                     : pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    bool started = set == 0 && pthread_create(&thread, &attributes, Start, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

struct Fill {
    gdImagePtr im;
    int border, colour;
};

void FillToBorder(void* fill) {
    Fill* f = static_cast<Fill*>(fill);
    gdImageFillToBorder(f->im, 0, 0, f->border, f->colour);
}

}  // namespace

bool OnStack(size_t bytes, void (*run)(void*), void* argument) {
    return RunThread(Job{run, argument}, nullptr, bytes);
}

// A 1 x levels image without borders: gd's fill from its top row recurses
// once for every row. The stack is marked beforehand; the part of it that
// the fill changed, divided by the levels, is the stack of one level.
int MeasureFillStack(int levels) {
    gdImagePtr im = gdImageCreate(1, levels);
    if (!im) return 2;
    int white = gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    size_t bytes = size_t(levels) * 1024 + (1 << 20);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return 2;
    memset(memory, 0xA5, bytes);
    Fill fill{im, black, red};
    bool ran = RunThread(Job{FillToBorder, &fill}, memory, bytes);
    const unsigned char* stack = static_cast<const unsigned char*>(memory);
    size_t untouched = 0;
    while (untouched < bytes && stack[untouched] == 0xA5) ++untouched;
    bool filled = gdImageGetPixel(im, 0, 0) == red && gdImageGetPixel(im, 0, levels - 1) == red;
    printf("%d levels: %zu bytes of stack, %.1f a level%s\n", levels, bytes - untouched,
           double(bytes - untouched) / levels, ran && filled ? "" : " (the fill did not finish)");
    munmap(memory, bytes);
    gdImageDestroy(im);
    (void)white;
    return ran && filled ? 0 : 1;
}
