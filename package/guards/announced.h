// What an image file's header announces, read before gd reads the file.
//
// gd allocates the image that a header announces and works through all of
// it, making up what the file does not hold: a few bytes can cost it
// gigabytes and seconds. Each function gives the least number of bytes a
// file of its format must hold for what its header announces (0 when the
// header announces nothing checked here: gd then decides), or
// NeverEnough for a header that would keep gd working far beyond the image.
#pragma once

#include <cstdint>
#include <cstdio>

namespace announced {

constexpr uint64_t NeverEnough = UINT64_MAX;

using Needs = uint64_t (*)(FILE*);

uint64_t PngNeeds(FILE* file);
uint64_t JpegNeeds(FILE* file);
uint64_t GdNeeds(FILE* file);
uint64_t Gd2Needs(FILE* file);
uint64_t XbmNeeds(FILE* file);
uint64_t WbmpNeeds(FILE* file);
uint64_t GifNeeds(FILE* file);
uint64_t BmpNeeds(FILE* file);
uint64_t TgaNeeds(FILE* file);
uint64_t WebpNeeds(FILE* file);
uint64_t TiffNeeds(FILE* file);
uint64_t AvifNeeds(FILE* file);
uint64_t HeifNeeds(FILE* file);
uint64_t XpmNeeds(FILE* file);

}  // namespace announced
