// photos: makes the folder of photos for the thumbnail benchmark.
//
// Usage: photos DIR COUNT
// Writes DIR/photo-01.jpg ... (2400x1600 landscapes: sky, sun, hills, trees,
// sensor noise; the same files on every run) and DIR/photos.txt, one line a
// photo: "NAME ORIENTATION", ORIENTATION the EXIF orientation tag the file
// carries (1 to 8) or 0 for a file without EXIF. Most are upright, as in a
// camera's folder; every turned and flipped tag is among them, and the EXIF
// blocks alternate between the two byte orders that TIFF allows.
#include <gd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 2400, kHeight = 1600;
constexpr int kOrientations[] = {1, 6, 0, 1, 3, 1, 8, 1, 2, 6, 1, 4, 0, 1, 5, 1, 7, 6, 1, 0};

// A small deterministic generator (splitmix64).
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() >> 11) * 0x1.0p-53; }
};

// Smooth value noise on a grid of cell pixels, from -1 to 1.
struct Noise {
    int cell, columns;
    std::vector<float> grid;
    Noise(Random& r, int cellSize) : cell(cellSize), columns(kWidth / cellSize + 2) {
        grid.resize(static_cast<size_t>(columns) * (kHeight / cellSize + 2));
        for (float& g : grid) g = static_cast<float>(r.uniform(-1, 1));
    }
    float at(int x, int y) const {
        int gx = x / cell, gy = y / cell;
        float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        const float* row = &grid[static_cast<size_t>(gy) * columns + gx];
        float top = row[0] + (row[1] - row[0]) * fx;
        float bottom = row[columns] + (row[columns + 1] - row[columns]) * fx;
        return top + (bottom - top) * fy;
    }
};

int Clamp(double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v); }

gdImagePtr Landscape(int index) {
    Random r{static_cast<uint64_t>(index) * 7919 + 17};
    gdImagePtr im = gdImageCreateTrueColor(kWidth, kHeight);
    if (!im) return nullptr;
    Noise coarse(r, 160), fine(r, 12);
    // Sky from a deep colour at the top to a pale one at the horizon.
    double dusk = r.uniform(0, 1);
    double top[3] = {40 + 120 * dusk, 80 + 20 * dusk, 180 - 90 * dusk};
    double low[3] = {200 + 50 * dusk, 220 - 60 * dusk, 240 - 120 * dusk};
    double sunX = r.uniform(0.1, 0.45) * kWidth, sunY = r.uniform(0.08, 0.3) * kHeight;
    double sunR = r.uniform(60, 140);
    // Three ridges of hills, far to near, each a sum of waves.
    struct Ridge { double base, amp[3], freq[3], phase[3], colour[3]; };
    Ridge ridges[3];
    for (int k = 0; k < 3; ++k) {
        Ridge& g = ridges[k];
        g.base = kHeight * (0.45 + 0.13 * k) + r.uniform(-40, 40);
        for (int j = 0; j < 3; ++j) {
            g.amp[j] = r.uniform(20, 90) / (j + 1);
            g.freq[j] = r.uniform(1, 4) * (j + 1) * 2 * M_PI / kWidth;
            g.phase[j] = r.uniform(0, 2 * M_PI);
        }
        double shade = 1.0 - 0.25 * (2 - k);
        g.colour[0] = (60 + r.uniform(0, 60)) * shade + 60 * (2 - k) * 0.4;
        g.colour[1] = (100 + r.uniform(0, 60)) * shade + 60 * (2 - k) * 0.4;
        g.colour[2] = (40 + r.uniform(0, 40)) * shade + 90 * (2 - k) * 0.4;
    }
    std::vector<int> ridgeY(static_cast<size_t>(kWidth) * 3);
    for (int k = 0; k < 3; ++k)
        for (int x = 0; x < kWidth; ++x) {
            double y = ridges[k].base;
            for (int j = 0; j < 3; ++j)
                y -= ridges[k].amp[j] * std::sin(ridges[k].freq[j] * x + ridges[k].phase[j]);
            ridgeY[static_cast<size_t>(k) * kWidth + x] = static_cast<int>(y);
        }
    // Trees on the nearest ridge: dark round crowns.
    struct Tree { double x, y, radius; };
    std::vector<Tree> trees;
    for (int t = 0, n = 6 + static_cast<int>(r.next() % 10); t < n; ++t) {
        double x = r.uniform(0.5, 1.0) * kWidth;  // on the right: the picture is not symmetric
        trees.push_back({x, ridgeY[2 * kWidth + static_cast<int>(x)] - r.uniform(20, 80),
                         r.uniform(30, 90)});
    }
    Random grain{static_cast<uint64_t>(index) + 1};
    for (int y = 0; y < kHeight; ++y) {
        int* row = im->tpixels[y];
        for (int x = 0; x < kWidth; ++x) {
            double c[3];
            int layer = -1;
            for (int k = 2; k >= 0; --k)
                if (y >= ridgeY[static_cast<size_t>(k) * kWidth + x]) { layer = k; break; }
            if (layer < 0) {
                double t = static_cast<double>(y) / kHeight * 1.8;
                if (t > 1) t = 1;
                double cloud = coarse.at(x, y) * 25;
                for (int j = 0; j < 3; ++j) c[j] = top[j] + (low[j] - top[j]) * t + cloud;
                double d = std::hypot(x - sunX, y - sunY);
                double glow = d < sunR ? 1.0 : std::exp(-(d - sunR) / (sunR * 1.5)) * 0.6;
                c[0] += glow * 120; c[1] += glow * 100; c[2] += glow * 40;
            } else {
                const Ridge& g = ridges[layer];
                double depth = (y - ridgeY[static_cast<size_t>(layer) * kWidth + x]) / 400.0;
                double texture = fine.at(x, y) * 18 + coarse.at(x, y) * 20;
                for (int j = 0; j < 3; ++j) c[j] = g.colour[j] * (1 - 0.3 * depth) + texture;
            }
            for (const Tree& t : trees) {
                double dx = x - t.x, dy = y - t.y;
                if (dx * dx + dy * dy < t.radius * t.radius) {
                    double v = fine.at(x, y) * 15;
                    c[0] = 25 + v; c[1] = 55 + v; c[2] = 25 + v;
                }
            }
            double n = static_cast<double>(grain.next() % 13) - 6;  // sensor noise
            row[x] = gdTrueColor(Clamp(c[0] + n), Clamp(c[1] + n), Clamp(c[2] + n));
        }
    }
    return im;
}

// An EXIF APP1 segment with a camera's usual first IFD and the orientation.
std::string Exif(int orientation, bool bigEndian) {
    std::string tiff;
    auto u16 = [&](std::string& s, unsigned v) {
        if (bigEndian) { s += char(v >> 8); s += char(v & 255); }
        else { s += char(v & 255); s += char(v >> 8); }
    };
    auto u32 = [&](std::string& s, uint32_t v) {
        if (bigEndian) { u16(s, v >> 16); u16(s, v & 0xffff); }
        else { u16(s, v & 0xffff); u16(s, v >> 16); }
    };
    const std::string make = std::string("korvid bench") + '\0';
    const std::string model = std::string("landscape generator") + '\0';
    const std::string date = std::string("2024:05:01 12:00:00") + '\0';
    const int entries = 7;
    uint32_t data = 8 + 2 + 12 * entries + 4;  // the values that do not fit an entry
    std::string values;
    tiff += bigEndian ? "MM" : "II";
    u16(tiff, 42);
    u32(tiff, 8);
    u16(tiff, entries);
    auto entry = [&](unsigned tag, unsigned type, uint32_t count, const std::string& bytes) {
        u16(tiff, tag);
        u16(tiff, type);
        u32(tiff, count);
        if (bytes.size() <= 4) {
            tiff += bytes + std::string(4 - bytes.size(), '\0');
        } else {
            u32(tiff, data + static_cast<uint32_t>(values.size()));
            values += bytes;
        }
    };
    std::string shortValue, rational, unit;
    u16(shortValue, static_cast<unsigned>(orientation));
    u32(rational, 72);
    u32(rational, 1);
    u16(unit, 2);
    entry(0x010f, 2, static_cast<uint32_t>(make.size()), make);
    entry(0x0110, 2, static_cast<uint32_t>(model.size()), model);
    entry(0x0112, 3, 1, shortValue);
    entry(0x011a, 5, 1, rational);
    entry(0x011b, 5, 1, rational);
    entry(0x0128, 3, 1, unit);
    entry(0x0132, 2, static_cast<uint32_t>(date.size()), date);
    u32(tiff, 0);  // no next IFD
    tiff += values;
    std::string body = std::string("Exif\0\0", 6) + tiff;
    size_t length = body.size() + 2;
    return std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 255) + body;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || atoi(argv[2]) < 1) {
        fprintf(stderr, "Usage: photos DIR COUNT\n");
        return 2;
    }
    std::string dir = argv[1];
    int count = atoi(argv[2]);
    FILE* list = fopen((dir + "/photos.txt").c_str(), "w");
    if (!list) {
        fprintf(stderr, "photos: cannot write %s/photos.txt\n", argv[1]);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        int orientation = kOrientations[i % (sizeof kOrientations / sizeof *kOrientations)];
        gdImagePtr im = Landscape(i);
        int size = 0;
        unsigned char* jpeg = im ? static_cast<unsigned char*>(gdImageJpegPtr(im, &size, 90)) : nullptr;
        if (im) gdImageDestroy(im);
        if (!jpeg || size < 4 || jpeg[2] != 0xff || jpeg[3] != 0xe0) {
            fprintf(stderr, "photos: gd made no JFIF JPEG\n");
            return 1;
        }
        // After SOI and the JFIF segment, as a camera's file written by an editor.
        size_t jfifEnd = 4 + (static_cast<size_t>(jpeg[4]) << 8 | jpeg[5]);
        std::string file(reinterpret_cast<char*>(jpeg), jfifEnd);
        if (orientation != 0) file += Exif(orientation, i % 2 == 1);
        file.append(reinterpret_cast<char*>(jpeg) + jfifEnd, static_cast<size_t>(size) - jfifEnd);
        gdFree(jpeg);
        char name[32];
        snprintf(name, sizeof name, "photo-%02d.jpg", i + 1);
        FILE* out = fopen((dir + "/" + name).c_str(), "wb");
        if (!out || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
            fprintf(stderr, "photos: cannot write %s/%s\n", argv[1], name);
            return 1;
        }
        fprintf(list, "%s %d\n", name, orientation);
    }
    return fclose(list) == 0 ? 0 : 1;
}
