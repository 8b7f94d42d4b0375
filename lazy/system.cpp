// With the system's libgd, which links every image library itself, each
// is there: nothing is forwarded.
#include "lazy.h"

namespace {
bool There() { return true; }
std::string Nothing() { return {}; }
}  // namespace

const lazy::Library lazy::Jpeg = {There, Nothing};
const lazy::Library lazy::Tiff = {There, Nothing};
const lazy::Library lazy::Webp = {There, Nothing};
const lazy::Library lazy::Avif = {There, Nothing};
const lazy::Library lazy::Heif = {There, Nothing};
const lazy::Library lazy::Xpm = {There, Nothing};
const lazy::Library lazy::Freetype = {There, Nothing};
const lazy::Library lazy::Fontconfig = {There, Nothing};
