// gd's images and buffers, owned: destroyed and freed at the end of scope.
#pragma once

#include <gd.h>

#include <memory>

struct DestroyImage {
    void operator()(gdImagePtr im) const { gdImageDestroy(im); }
};
using Image = std::unique_ptr<gdImage, DestroyImage>;

struct FreeBytes {
    void operator()(void* p) const { gdFree(p); }
};
using Bytes = std::unique_ptr<void, FreeBytes>;
