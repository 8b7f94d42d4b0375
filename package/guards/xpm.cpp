#include "xpm.h"

#include "copies.h"

#include <X11/xpm.h>
#include <gd_color_map.h>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace xpm {
namespace {

// An XPM colour "#" with 1 to 4 hexadecimal digits a component, each
// brought to 0 to 255 (rounded, as ImageMagick reads them).
bool HexColour(const char* text, int rgb[3]) {
    size_t digits = strlen(text);
    if (digits == 0 || digits > 12 || digits % 3 || strspn(text, "0123456789abcdefABCDEF") != digits)
        return false;
    size_t n = digits / 3;
    unsigned long most = (1ul << (4 * n)) - 1;
    for (size_t i = 0; i < 3; ++i) {
        unsigned long value = std::stoul(std::string(text + i * n, n), nullptr, 16);
        rgb[i] = int((value * 255 + most / 2) / most);
    }
    return true;
}

// The palette image of libXpm's image: each colour of its table an entry
// (the same colours one entry; beyond 256 the nearest), "None" the
// transparent entry. Colours are those of the colour visual (the "c"
// key): "#" forms and the X11 names that gd knows; a colour that is none
// of them gives no image. gd's own reader lets such a colour's pixels
// take whatever index its memory held, reads 12-bit components as 10-bit
// ones, and names its transparent entry with gdImageColorTransparent on
// a new image, which writes its thickness away.
gdImagePtr FromXpm(const XpmImage& xpm) {
    if (xpm.width > INT_MAX || xpm.height > INT_MAX) return nullptr;
    Image im(gdImageCreate(int(xpm.width), int(xpm.height)));
    if (!im) return nullptr;
    std::vector<int> entries(xpm.ncolors);
    for (unsigned i = 0; i < xpm.ncolors; ++i) {
        const char* name = xpm.colorTable[i].c_color;
        int rgb[3] = {};
        if (name && strcasecmp(name, "None") == 0) {
            entries[i] = im->transparent;
            if (entries[i] >= 0) continue;  // gd's lookups never give the transparent entry
            entries[i] = gdImageColorResolveAlpha(im.get(), 0, 0, 0, gdAlphaTransparent);
            if (im->alpha[entries[i]] == gdAlphaTransparent) im->transparent = entries[i];
            continue;
        }
        bool known = name && (name[0] == '#' ? HexColour(name + 1, rgb)
                                             : gdColorMapLookup(GD_COLOR_MAP_X11, name, &rgb[0],
                                                                &rgb[1], &rgb[2]));
        if (!known) return nullptr;
        entries[i] = gdImageColorResolve(im.get(), rgb[0], rgb[1], rgb[2]);
    }
    const unsigned* pixel = xpm.data;
    for (int y = 0; y < im->sy; ++y)
        for (int x = 0; x < im->sx; ++x, ++pixel) {
            if (*pixel >= xpm.ncolors) return nullptr;
            im->pixels[y][x] = static_cast<unsigned char>(entries[*pixel]);
        }
    return im.release();
}

struct FreeXpm {
    void operator()(XpmImage* xpm) const { XpmFreeXpmImage(xpm); }
};

struct CloseFd {
    void operator()(int* fd) const {
        close(*fd);
        delete fd;
    }
};
using Fd = std::unique_ptr<int, CloseFd>;

// A file of memory that holds what is left of file, or none.
Fd MemoryCopy(FILE* file) {
    int fd = memfd_create("korvid-xpm", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    Fd copy(new int(fd));
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
        for (size_t at = 0; at < n;) {
            ssize_t written = write(fd, buffer + at, n - at);
            if (written <= 0) return nullptr;
            at += size_t(written);
        }
    return copy;
}

}  // namespace

// libXpm reads the copy by a name of its own, /proc/self/fd/N: its reader
// of text in memory reads past the end of some damaged texts, and its
// reader of files reads the bytes as they are (NULs too).
gdImagePtr Read(FILE* file) {
    Fd copy = MemoryCopy(file);
    if (!copy) return nullptr;
    std::string name = "/proc/self/fd/" + std::to_string(*copy);
    XpmImage xpm{};
    if (XpmReadFileToXpmImage(name.c_str(), &xpm, nullptr) != XpmSuccess) return nullptr;
    std::unique_ptr<XpmImage, FreeXpm> owned(&xpm);
    return FromXpm(xpm);
}

}  // namespace xpm
