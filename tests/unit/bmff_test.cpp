// What the boxes of HEIF and AVIF files announce (bmff.h), on files made
// here box by box: the sizes that bound what gd and its libraries
// allocate, and the primary image's turns and mirrors.
#include "bmff.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::string;

Bytes U8(uint32_t v) { return Bytes(1, char(v)); }
Bytes U16(uint32_t v) { return U8(v >> 8) + U8(v); }
Bytes U32(uint32_t v) { return U16(v >> 16) + U16(v); }
Bytes Box(const char* type, const Bytes& contents) {
    return U32(uint32_t(8 + contents.size())) + type + contents;
}
Bytes FullBox(const char* type, uint32_t version, uint32_t flags, const Bytes& contents) {
    return Box(type, U8(version) + U8(flags >> 16) + U16(flags & 0xffff) + contents);
}
Bytes Ispe(uint32_t w, uint32_t h) { return FullBox("ispe", 0, 0, U32(w) + U32(h)); }
Bytes Irot(uint32_t quarters) { return Box("irot", U8(quarters)); }
Bytes Imir(uint32_t mode) { return Box("imir", U8(mode)); }

// ipma of version 0 (16-bit item numbers) with the property indexes of
// each item, 7 bits each, or 15 with wide.
using Indexes = std::vector<std::pair<uint32_t, std::vector<uint32_t>>>;
Bytes Ipma(const Indexes& items, bool wide = false) {
    Bytes entries = U32(uint32_t(items.size()));
    for (const auto& [id, indexes] : items) {
        entries += U16(id) + U8(uint32_t(indexes.size()));
        for (uint32_t index : indexes) entries += wide ? U16(0x8000 | index) : U8(0x80 | index);
    }
    return FullBox("ipma", 0, wide ? 1 : 0, entries);
}

Bytes Ftyp() { return Box("ftyp", Bytes("heic") + U32(0) + "mif1heic"); }

// A file of the boxes given inside meta, after an ftyp, with primary item 1
// unless meta holds its own pitm.
Bytes File(const Bytes& inMeta, const Bytes& after = "") {
    Bytes hdlr = FullBox("hdlr", 0, 0, U32(0) + "pict" + Bytes(13, '\0'));
    return Ftyp() + FullBox("meta", 0, 0, hdlr + inMeta) + after;
}

Bytes Pitm(uint32_t id) { return FullBox("pitm", 0, 0, U16(id)); }
Bytes Iprp(const Bytes& properties, const Bytes& ipma) {
    return Box("iprp", Box("ipco", properties) + ipma);
}

bmff::Items Read(const Bytes& data) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(
        fmemopen(const_cast<char*>(data.data()), data.size(), "rb"), fclose);
    EXPECT_NE(file, nullptr);
    bmff::Items items = bmff::Read(file.get());
    EXPECT_EQ(ftell(file.get()), 0) << "the file is rewound";
    return items;
}

// ---------------------------------------------------------------------------
// Orientations, by where each stored pixel of a picture shows (exif.h)

using Picture = std::vector<std::vector<int>>;

Picture Shown(const Picture& stored, int orientation) {
    int h = int(stored.size()), w = int(stored[0].size());
    bool across = orientation >= 5;
    Picture out(across ? w : h, std::vector<int>(across ? h : w));
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            int x = sx, y = sy;
            switch (orientation) {
                case 2: x = w - 1 - sx; break;
                case 3: x = w - 1 - sx, y = h - 1 - sy; break;
                case 4: y = h - 1 - sy; break;
                case 5: x = sy, y = sx; break;
                case 6: x = h - 1 - sy, y = sx; break;
                case 7: x = h - 1 - sy, y = w - 1 - sx; break;
                case 8: x = sy, y = w - 1 - sx; break;
            }
            out[y][x] = stored[sy][sx];
        }
    return out;
}

TEST(Bmff, OneOrientationAfterAnotherShowsAsTheirSum) {
    const Picture stored = {{1, 2, 3}, {4, 5, 6}};
    for (int first = 1; first <= 8; ++first)
        for (int next = 1; next <= 8; ++next)
            EXPECT_EQ(Shown(stored, bmff::Then(first, next)), Shown(Shown(stored, first), next))
                << first << " then " << next;
}

// irot turns anticlockwise, imir mode 0 exchanges top and bottom, mode 1
// left and right; they apply in the order of the primary item's ipma entry,
// and those of other items are no concern of its picture.
TEST(Bmff, ThePrimaryImageTurnsAsItsPropertiesSayInTheirOrder) {
    struct Case {
        const char* what;
        Bytes properties;
        std::vector<uint32_t> primary;
        int orientation;
    } cases[] = {
        {"none", Ispe(4, 3), {1}, 1},
        {"a quarter anticlockwise", Ispe(4, 3) + Irot(1), {1, 2}, 8},
        {"half round", Ispe(4, 3) + Irot(2), {1, 2}, 3},
        {"three quarters anticlockwise", Ispe(4, 3) + Irot(3), {1, 2}, 6},
        {"only the angle's two bits", Ispe(4, 3) + Irot(0xfd), {1, 2}, 8},
        {"top and bottom exchanged", Ispe(4, 3) + Imir(0), {1, 2}, 4},
        {"left and right exchanged", Ispe(4, 3) + Imir(1), {1, 2}, 2},
        {"turned, then mirrored", Ispe(4, 3) + Irot(1) + Imir(0), {1, 2, 3}, bmff::Then(8, 4)},
        {"mirrored, then turned", Ispe(4, 3) + Irot(1) + Imir(0), {1, 3, 2}, bmff::Then(4, 8)},
        {"an index beyond the properties", Ispe(4, 3) + Irot(1), {1, 9, 2}, 8},
    };
    for (const Case& c : cases) {
        Bytes ipma = Ipma({{2, {2}}, {1, c.primary}});  // item 2 is turned too: no matter
        EXPECT_EQ(Read(File(Pitm(1) + Iprp(c.properties, ipma))).orientation, c.orientation)
            << c.what;
        Bytes wide = Ipma({{1, c.primary}}, true);
        EXPECT_EQ(Read(File(Pitm(1) + Iprp(c.properties, wide))).orientation, c.orientation)
            << c.what << ", 15-bit indexes";
    }
    // pitm of version 1 names the primary item in 32 bits.
    Bytes ipma = Ipma({{7, {1, 2}}});
    Bytes turned = Iprp(Ispe(4, 3) + Irot(1), ipma);
    EXPECT_EQ(Read(File(FullBox("pitm", 1, 0, U32(7)) + turned)).orientation, 8);
    EXPECT_EQ(Read(File(Pitm(6) + turned)).orientation, 1) << "another primary";
}

// ---------------------------------------------------------------------------
// Sizes

// Bits written most significant first, for an HEVC parameter set.
class BitWriter {
public:
    void bits(uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i) bit(uint32_t(value >> i) & 1);
    }
    void golomb(uint64_t value) {
        int n = 0;
        while ((value + 1) >> (n + 1)) ++n;
        bits(0, n);
        bits(value + 1, n + 1);
    }
    // The bytes, with an emulation prevention byte (3) after every two
    // zeros that a byte of 0 to 3 follows.
    Bytes nal() {
        while (at_ % 8) bit(1);
        Bytes out;
        int zeros = 0;
        for (unsigned char b : bytes_) {
            if (zeros >= 2 && b <= 3) {
                out += '\x03';
                zeros = 0;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            out += char(b);
        }
        return out;
    }

private:
    void bit(uint32_t b) {
        if (at_ % 8 == 0) bytes_.push_back(0);
        if (b) bytes_.back() |= uint8_t(0x80 >> at_ % 8);
        ++at_;
    }
    std::vector<uint8_t> bytes_;
    uint64_t at_ = 0;
};

// A sequence parameter set NAL unit (type 33) of pictures of w x h, with
// sub-layers whose profiles and levels are present, and a chroma format.
Bytes Sps(uint64_t w, uint64_t h, uint32_t subLayers, uint32_t chroma) {
    BitWriter b;
    b.bits(0, 4);
    b.bits(subLayers, 3);
    b.bits(1, 1);
    b.bits(0, 64), b.bits(0, 24), b.bits(93, 8);  // general profile (zeros), level
    for (uint32_t i = 0; i < subLayers; ++i) b.bits(i % 2 ? 3 : 1, 2);
    if (subLayers > 0) b.bits(0, 2 * (8 - subLayers));
    for (uint32_t i = 0; i < subLayers; ++i) {
        if (i % 2) b.bits(0, 64), b.bits(0, 24);
        b.bits(90, 8);
    }
    b.golomb(0);
    b.golomb(chroma);
    if (chroma == 3) b.bits(0, 1);
    b.golomb(w);
    b.golomb(h);
    b.bits(0, 19);  // the rest, cut short
    return U16(33 << 9 | 1) + b.nal();
}

// An hvcC property with the NAL units given, each an array of its own.
Bytes Hvcc(const std::vector<Bytes>& units) {
    Bytes body = U8(1) + Bytes(21, '\0') + U8(uint32_t(units.size()));
    for (const Bytes& unit : units) {
        body += U8(0x80 | ((uint8_t(unit[0]) >> 1) & 0x3f)) + U16(1);  // the unit's type, one unit
        body += U16(uint32_t(unit.size())) + unit;
    }
    return Box("hvcC", body);
}

Bytes Infe(uint32_t id, const char* type) {
    return FullBox("infe", 2, 0, U16(id) + U16(0) + type + Bytes(1, '\0'));
}

// iloc of version 1 (construction methods) for one item, whose data are
// the first length bytes of idat (method 1).
Bytes IdatIloc(uint32_t id, uint32_t length) {
    Bytes sizes = U8(0x44) + U8(0);  // 4-byte offsets and lengths, no base
    Bytes item = U16(id) + U16(1) + U16(0) + U16(1) + U32(0) + U32(length);
    return FullBox("iloc", 1, 0, sizes + U16(1) + item);
}

// A grid's descriptor: version, flags (1: 32-bit sizes), one row and
// column, the canvas.
Bytes Grid(uint32_t w, uint32_t h, bool wide) {
    return U8(0) + U8(wide) + U8(0) + U8(0) + (wide ? U32(w) + U32(h) : U16(w) + U16(h));
}

TEST(Bmff, TheLargestImageOfEveryKindOfSize) {
    Bytes pps = U16(34 << 9 | 1) + Bytes(6, '\x55');
    struct Case {
        const char* what;
        Bytes file;
        uint64_t largest;
    } cases[] = {
        {"no meta", Ftyp() + Box("mdat", "x"), 0},
        {"ispe, the largest of several, associated or not",
         File(Iprp(Ispe(64, 48) + Ispe(300, 200) + Ispe(10, 10), Ipma({{1, {1}}}))), 300 * 200},
        {"ispe's 32-bit sizes", File(Iprp(Ispe(65536, 65536), Ipma({{1, {1}}}))),
         uint64_t(1) << 32},
        {"an SPS larger than its ispe",
         File(Iprp(Ispe(64, 48) + Hvcc({pps, Sps(12000, 12000, 0, 1)}), Ipma({{1, {1, 2}}}))),
         uint64_t(12000) * 12000},
        {"an SPS with sub-layers of profiles and levels, 4:4:4 in planes",
         File(Iprp(Hvcc({Sps(5000, 3000, 6, 3)}), Ipma({{1, {1}}}))), uint64_t(5000) * 3000},
        {"an SPS of one sub-layer", File(Iprp(Hvcc({Sps(640, 480, 1, 1)}), Ipma({{1, {1}}}))),
         uint64_t(640) * 480},
        {"an SPS cut in its profile",
         File(Iprp(Hvcc({Sps(640, 480, 0, 1).substr(0, 9)}), Ipma({{1, {1}}}))), 0},
        {"a grid in idat, 16-bit sizes",
         File(FullBox("iinf", 0, 0, U16(2) + Infe(1, "hvc1") + Infe(2, "grid")) + IdatIloc(2, 8) +
              Box("idat", Grid(20000, 30000, false)) + Iprp(Ispe(64, 48), Ipma({{2, {1}}}))),
         uint64_t(20000) * 30000},
        {"a grid in idat, 32-bit sizes",
         File(FullBox("iinf", 0, 0, U16(1) + Infe(5, "grid")) + IdatIloc(5, 12) +
              Box("idat", Grid(70000, 2, true))),
         uint64_t(70000) * 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.file).largest.pixels(), c.largest) << c.what;

    // An overlay's canvas in mdat, where iloc points (with a base offset).
    Bytes iovl = U8(0) + U8(0) + Bytes(8, '\0') + U16(4000) + U16(5000);
    Bytes head = Ftyp();
    auto withOffset = [&](uint32_t offset) {
        // iinf of version 1 (32-bit count), infe of version 3 (32-bit item
        // numbers); iloc of version 0: lengths and a base offset of 4 bytes.
        Bytes infe = FullBox("infe", 3, 0, U32(9) + U16(0) + "iovl" + Bytes(1, '\0'));
        Bytes item = U16(9) + U16(0) + U32(offset) + U16(1) + U32(16);
        return File(FullBox("iinf", 1, 0, U32(1) + infe) +
                        FullBox("iloc", 0, 0, U8(0x04) + U8(0x40) + U16(1) + item),
                    Box("mdat", iovl));
    };
    Bytes probe = withOffset(0);
    uint32_t offset = uint32_t(probe.size() - iovl.size());
    EXPECT_EQ(Read(withOffset(offset)).largest.pixels(), uint64_t(4000) * 5000) << "an overlay in mdat";
    EXPECT_EQ(Read(withOffset(uint32_t(probe.size() + 100))).largest.pixels(), 0u)
        << "an overlay beyond the file";
}

// The primary image's size is its own ispe's, as stored (before turning),
// whatever the largest; its width and height come in order.
TEST(Bmff, ThePrimaryImagesSize) {
    Bytes tiles = Iprp(Ispe(64, 64) + Ispe(64, 48) + Irot(1), Ipma({{1, {1}}, {2, {2, 3}}}));
    bmff::Items items = Read(File(Pitm(2) + tiles));
    EXPECT_EQ(items.primary.width, 64u);
    EXPECT_EQ(items.primary.height, 48u);
    EXPECT_EQ(items.largest.width, 64u);
    EXPECT_EQ(items.largest.height, 64u);
    bmff::Items other = Read(File(Pitm(1) + tiles));
    EXPECT_EQ(other.primary.height, 64u) << "item 1 primary";
    EXPECT_EQ(Read(File(Pitm(3) + tiles)).primary.pixels(), 0u) << "a primary item without ispe";
    Bytes wide = Iprp(Ispe(3000, 2) + Hvcc({Sps(100, 7000, 0, 1)}), Ipma({{1, {1, 2}}}));
    bmff::Items coded = Read(File(Pitm(1) + wide));
    EXPECT_EQ(coded.largest.width, 100u) << "the largest by its pixels";
    EXPECT_EQ(coded.largest.height, 7000u);
}

// How far the items' extents reach: in the file (construction method 0),
// where an extent of length 0 is the rest of the file; an item's extents
// count together; what lies in idat (method 1) is no part of the file's.
TEST(Bmff, TheItemsReachAsTheirExtentsSay) {
    // iloc of version 1 with 4-byte offsets and lengths and a 4-byte base.
    auto iloc = [](const Bytes& items, uint32_t count) {
        return FullBox("iloc", 1, 0, U8(0x44) + U8(0x40) + U16(count) + items);
    };
    auto item = [](uint32_t id, uint32_t method, uint32_t base,
                   std::vector<std::pair<uint32_t, uint32_t>> extents) {
        Bytes out = U16(id) + U16(method) + U16(0) + U32(base) + U16(uint32_t(extents.size()));
        for (auto [offset, length] : extents) out += U32(offset) + U32(length);
        return out;
    };
    bmff::Items items = Read(File(iloc(item(1, 0, 1000, {{0, 300}, {500, 200}}) +
                                           item(2, 0, 0, {{4000, 0}}) +
                                           item(3, 1, 0, {{0, 90000}}),
                                       3)));
    EXPECT_EQ(items.dataEnd, 1700u) << "the end of the furthest extent, past its base";
    EXPECT_EQ(items.longestItem, 90000u) << "an item's extents together, in idat too";
    bmff::Items huge = Read(File(iloc(item(1, 0, 0xffffff00, {{0xffffff00, 0xffffffff}}), 1)));
    EXPECT_EQ(huge.dataEnd, uint64_t(0xffffff00) * 2 + 0xffffffff);
}

// Every item's ispe counts in the pixels of all images; one shared by two
// items counts twice.
TEST(Bmff, ThePixelsOfEveryItem) {
    Bytes file = File(Iprp(Ispe(512, 512) + Ispe(1024, 512), Ipma({{1, {1}}, {2, {1}}, {3, {2}}})));
    EXPECT_EQ(Read(file).pixels, uint64_t(512) * 512 * 2 + 1024 * 512);
}

// Cut anywhere, or with any byte changed, a file reads as far as it holds
// (the sanitizers watch every read).
TEST(Bmff, DamagedFilesReadWithinTheirBytes) {
    Bytes properties = Ispe(64, 48) + Irot(1) + Imir(0) + Hvcc({Sps(64, 48, 2, 1)});
    Bytes file = File(Pitm(1) + FullBox("iinf", 0, 0, U16(1) + Infe(1, "grid")) + IdatIloc(1, 8) +
                          Box("idat", Grid(20, 30, false)) +
                          Iprp(properties, Ipma({{1, {1, 2, 3, 4}}})),
                      Box("mdat", "pictures"));
    for (size_t n = 0; n <= file.size(); ++n) {
        bmff::Items items = Read(file.substr(0, n));
        EXPECT_GE(items.orientation, 1);
        EXPECT_LE(items.orientation, 8);
    }
    for (size_t at = 0; at < file.size(); ++at)
        for (unsigned char v : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
            Bytes damaged = file;
            damaged[at] = char(v);
            bmff::Items items = Read(damaged);
            EXPECT_GE(items.orientation, 1);
            EXPECT_LE(items.orientation, 8);
        }
}

}  // namespace
