#include "bmff.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bmff {
namespace {

// A meta box larger than this is not read (real ones hold a few
// kilobytes; their pictures are in mdat).
constexpr uint64_t MostMeta = uint64_t(16) << 20;

// Bytes of a box's contents, read within their bounds (0 beyond them).
struct Bytes {
    const unsigned char* at = nullptr;
    uint64_t n = 0;

    bool holds(uint64_t from, uint64_t count) const { return from <= n && count <= n - from; }
    uint32_t byte(uint64_t i) const { return holds(i, 1) ? at[i] : 0; }
    uint32_t word(uint64_t i) const { return byte(i) << 8 | byte(i + 1); }
    uint32_t longWord(uint64_t i) const { return word(i) << 16 | word(i + 2); }
    // A big-endian number of size bytes (0 to 8).
    uint64_t number(uint64_t i, uint32_t size) const {
        uint64_t value = 0;
        for (uint32_t k = 0; k < size; ++k) value = value << 8 | byte(i + k);
        return value;
    }
    Bytes from(uint64_t i) const { return holds(i, 0) ? Bytes{at + i, n - i} : Bytes{}; }
    Bytes part(uint64_t i, uint64_t count) const {
        return holds(i, count) ? Bytes{at + i, count} : Bytes{};
    }
};

struct Box {
    char type[4] = {};
    Bytes contents;

    bool is(const char* name) const { return memcmp(type, name, 4) == 0; }
};

// The boxes one after another in data (a container's contents).
std::vector<Box> Boxes(Bytes data) {
    std::vector<Box> boxes;
    for (uint64_t at = 0; data.holds(at, 8);) {
        uint64_t size = data.longWord(at), header = 8;
        if (size == 1) {
            if (!data.holds(at, 16)) break;
            size = data.number(at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = data.n - at;
        }
        if (size < header || !data.holds(at, size)) break;
        Box box;
        memcpy(box.type, data.at + at + 4, 4);
        box.contents = Bytes{data.at + at + header, size - header};
        boxes.push_back(box);
        at += size;
    }
    return boxes;
}

const Box* Find(const std::vector<Box>& boxes, const char* type) {
    for (const Box& box : boxes)
        if (box.is(type)) return &box;
    return nullptr;
}

// Reads the contents of the top-level box meta into meta; false when the
// file has none (or too large a one).
bool ReadMeta(FILE* file, std::vector<unsigned char>* meta) {
    for (;;) {
        unsigned char head[16];
        if (fread(head, 1, 8, file) != 8) return false;
        Bytes h{head, sizeof head};
        uint64_t size = h.longWord(0), header = 8;
        if (size == 1) {
            if (fread(head + 8, 1, 8, file) != 8) return false;
            size = h.number(8, 8);
            header = 16;
        }
        if (memcmp(head + 4, "meta", 4) == 0) {  // of size 0: up to the end, what the file holds
            uint64_t want = size == 0 ? MostMeta : size < header ? 0 : size - header;
            if (want == 0 || want > MostMeta) return false;
            unsigned char buffer[65536];
            while (meta->size() < want) {
                uint64_t rest = want - meta->size();
                size_t n = fread(buffer, 1, size_t(std::min<uint64_t>(sizeof buffer, rest)), file);
                if (n == 0) break;
                meta->insert(meta->end(), buffer, buffer + n);
            }
            return true;
        }
        if (size < header || size - header > uint64_t(INT64_MAX) ||
            fseeko(file, off_t(size - header), SEEK_CUR) != 0)
            return false;
    }
}

// a + b, or the most a uint64_t holds.
uint64_t Sum(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// ---------------------------------------------------------------------------
// Sizes: what the images announce of themselves (ispe), the coded size of
// their HEVC pictures, and the canvas of the images made of others (grid,
// iovl), which libheif allocates whole.

// The bits of an HEVC NAL unit's payload, its emulation prevention bytes
// (the 3 of 00 00 03) taken out; past the end, none is read and ok() is
// false.
class Bits {
public:
    explicit Bits(Bytes nal) {
        for (uint64_t i = 0, zeros = 0; i < nal.n; ++i) {
            if (zeros >= 2 && nal.at[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = nal.at[i] == 0 ? zeros + 1 : 0;
            bytes_.push_back(nal.at[i]);
        }
    }
    bool ok() const { return ok_; }
    uint32_t bits(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) value = value << 1 | bit();
        return value;
    }
    void skip(uint64_t n) {
        at_ += n;
        if (at_ > bytes_.size() * 8) ok_ = false;
    }
    // An unsigned Exp-Golomb number (ue(v)); one of more than 32 bits fails.
    uint64_t golomb() {
        int zeros = 0;
        while (ok_ && bit() == 0)
            if (++zeros > 32) ok_ = false;
        return ok_ ? (uint64_t(1) << zeros) - 1 + bits(zeros) : 0;
    }

private:
    uint32_t bit() {
        if (at_ >= bytes_.size() * 8) {
            ok_ = false;
            return 0;
        }
        uint32_t value = bytes_[at_ / 8] >> (7 - at_ % 8) & 1;
        ++at_;
        return value;
    }

    std::vector<unsigned char> bytes_;
    uint64_t at_ = 0;
    bool ok_ = true;
};

// The size of the pictures that an HEVC sequence parameter set gives
// (H.265 7.3.2.2), after the NAL unit's header; 0 x 0 when it cannot be
// read.
Size SpsSize(Bytes sps) {
    Bits b(sps.from(2));
    b.skip(4);  // sps_video_parameter_set_id
    uint32_t subLayers = b.bits(3);
    b.skip(1);
    b.skip(96);  // profile_tier_level: the general profile and level
    std::vector<uint32_t> present(subLayers);
    for (uint32_t& flags : present) flags = b.bits(2);
    if (subLayers > 0) b.skip(2 * (8 - subLayers));
    for (uint32_t flags : present) b.skip((flags & 2 ? 88 : 0) + (flags & 1 ? 8 : 0));
    b.golomb();  // sps_seq_parameter_set_id
    if (b.golomb() == 3) b.skip(1);  // chroma_format_idc, separate_colour_plane_flag
    uint64_t width = b.golomb(), height = b.golomb();
    if (!b.ok()) return {};
    return {std::min<uint64_t>(width, UINT32_MAX), std::min<uint64_t>(height, UINT32_MAX)};
}

// The larger of two sizes, by their pixels.
Size Larger(Size a, Size b) { return b.pixels() > a.pixels() ? b : a; }

// The largest picture of the sequence parameter sets (NAL unit type 33)
// that an hvcC property holds.
Size HevcSize(Bytes hvcc) {
    Size largest;
    uint64_t at = 23;
    for (uint32_t array = hvcc.byte(22); array > 0 && hvcc.holds(at, 3); --array) {
        bool sps = (hvcc.byte(at) & 0x3f) == 33;
        uint32_t units = hvcc.word(at + 1);
        at += 3;
        for (; units > 0 && hvcc.holds(at, 2); --units) {
            uint32_t length = hvcc.word(at);
            if (sps) largest = Larger(largest, SpsSize(hvcc.part(at + 2, length)));
            at += 2 + length;
        }
    }
    return largest;
}

// Where an item's data starts (iloc): in the file (construction method
// 0) or in idat (1); its first extent is all that is read of it.
struct Location {
    uint32_t method = 0;
    uint64_t offset = 0;
};

// The items' locations; what their extents reach of the file (the end of
// the furthest, and the longest item's length) goes to items.
std::map<uint32_t, Location> Locations(Bytes iloc, Items* items) {
    std::map<uint32_t, Location> locations;
    uint32_t version = iloc.byte(0);
    uint32_t offsetSize = iloc.byte(4) >> 4, lengthSize = iloc.byte(4) & 15;
    uint32_t baseSize = iloc.byte(5) >> 4, indexSize = version ? iloc.byte(5) & 15 : 0;
    uint32_t idSize = version < 2 ? 2 : 4;
    uint64_t at = 6 + idSize;
    for (uint64_t count = iloc.number(6, idSize); count > 0 && iloc.holds(at, idSize); --count) {
        uint32_t id = uint32_t(iloc.number(at, idSize));
        at += idSize;
        Location location;
        if (version) location.method = iloc.word(at) & 15, at += 2;
        at += 2;  // data_reference_index
        uint64_t base = iloc.number(at, baseSize);
        at += baseSize;
        uint32_t extents = iloc.word(at);
        at += 2;
        uint64_t extentSize = uint64_t(indexSize) + offsetSize + lengthSize;
        if (!iloc.holds(at, extents * extentSize)) break;
        location.offset = Sum(base, iloc.number(at + indexSize, offsetSize));
        if (extents > 0) locations.emplace(id, location);
        uint64_t length = 0;
        for (uint32_t e = 0; e < extents; ++e, at += extentSize) {
            uint64_t offset = Sum(base, iloc.number(at + indexSize, offsetSize));
            uint64_t extent = iloc.number(at + indexSize + offsetSize, lengthSize);
            length = Sum(length, extent);
            // An extent of length 0 is the rest of the file.
            if (location.method == 0 && extent)
                items->dataEnd = std::max(items->dataEnd, Sum(offset, extent));
        }
        items->longestItem = std::max(items->longestItem, length);
    }
    return locations;
}

// The type of each item (iinf's infe boxes of version 2 or 3).
std::map<uint32_t, std::string> Types(Bytes iinf) {
    std::map<uint32_t, std::string> types;
    uint64_t start = iinf.byte(0) == 0 ? 6 : 8;
    for (const Box& infe : Boxes(iinf.from(start))) {
        uint32_t version = infe.contents.byte(0);
        if (!infe.is("infe") || version < 2) continue;
        uint32_t id = version == 2 ? infe.contents.word(4) : infe.contents.longWord(4);
        Bytes type = infe.contents.part(version == 2 ? 8 : 10, 4);
        if (type.n == 4) types[id] = std::string(reinterpret_cast<const char*>(type.at), 4);
    }
    return types;
}

// The canvas of a derived image (ISO/IEC 23008-12 6.6.2): a grid's is
// after version, flags and the counts of rows and columns, an overlay's
// after version, flags and four fill values; 16-bit sizes, or 32-bit ones
// with flag 1.
Size CanvasSize(const std::string& type, Bytes data) {
    uint64_t at = type == "grid" ? 4 : 10, size = data.byte(1) & 1 ? 4 : 2;
    return {data.number(at, uint32_t(size)), data.number(at + size, uint32_t(size))};
}

// The first bytes of an item's data, from the file or from idat.
std::vector<unsigned char> ItemData(FILE* file, Bytes idat, const Location& location) {
    constexpr size_t Head = 32;
    std::vector<unsigned char> data(Head);
    if (location.method == 1) {
        Bytes held = idat.from(location.offset);
        data.assign(held.at, held.at + std::min<uint64_t>(held.n, Head));
    } else if (location.method != 0 || location.offset > uint64_t(INT64_MAX) ||
               fseeko(file, off_t(location.offset), SEEK_SET) != 0) {
        data.clear();
    } else {
        data.resize(fread(data.data(), 1, Head, file));
    }
    return data;
}

// ---------------------------------------------------------------------------
// Transformations

// An orientation as where it takes a point (x, y) of the stored picture,
// its centre at 0: x' = m[0] x + m[1] y, y' = m[2] x + m[3] y.
constexpr int Turns[9][4] = {
    {},                               // none
    {1, 0, 0, 1},    {-1, 0, 0, 1},   // as stored, mirrored left to right
    {-1, 0, 0, -1},  {1, 0, 0, -1},   // half round, mirrored top to bottom
    {0, 1, 1, 0},    {0, -1, 1, 0},   // along the diagonal, a quarter clockwise
    {0, -1, -1, 0},  {0, 1, -1, 0},   // along the other diagonal, a quarter anticlockwise
};

// irot: quarter turns anticlockwise. imir: mode 0 exchanges the top and
// bottom, 1 the left and right (as libheif, libavif and the 2022 edition
// of the HEIF standard have it).
constexpr int Rotations[4] = {1, 8, 3, 6};
constexpr int Mirrors[2] = {4, 2};

// Each item's properties, as ipma lists them: indexes into ipco, from 1,
// in the order they apply.
using Associations = std::map<uint32_t, std::vector<uint32_t>>;

void ReadAssociations(Bytes ipma, Associations* items) {
    uint32_t version = ipma.byte(0), flags = ipma.longWord(0) & 0xffffff;
    uint64_t at = 8, idSize = version < 1 ? 2 : 4, indexSize = flags & 1 ? 2 : 1;
    for (uint32_t entry = ipma.longWord(4); entry > 0 && ipma.holds(at, idSize + 1); --entry) {
        uint32_t id = uint32_t(ipma.number(at, uint32_t(idSize)));
        uint32_t count = ipma.byte(at + idSize);
        at += idSize + 1;
        if (!ipma.holds(at, count * indexSize)) return;
        std::vector<uint32_t>& properties = (*items)[id];
        for (uint32_t i = 0; i < count; ++i, at += indexSize)
            properties.push_back(indexSize == 2 ? ipma.word(at) & 0x7fff : ipma.byte(at) & 0x7f);
    }
}

Size IspeSize(const Box& ispe) { return {ispe.contents.longWord(4), ispe.contents.longWord(8)}; }

}  // namespace

int Then(int first, int next) {
    const int* a = Turns[first];
    const int* b = Turns[next];
    int both[4] = {b[0] * a[0] + b[1] * a[2], b[0] * a[1] + b[1] * a[3],
                   b[2] * a[0] + b[3] * a[2], b[2] * a[1] + b[3] * a[3]};
    for (int n = 1; n <= 8; ++n)
        if (std::equal(both, both + 4, Turns[n])) return n;
    return 1;
}

Items Read(FILE* file) {
    Items items;
    std::vector<unsigned char> data;
    if (!ReadMeta(file, &data)) {
        rewind(file);
        return items;
    }
    std::vector<Box> meta = Boxes(Bytes{data.data(), data.size()}.from(4));
    const Box* iprp = Find(meta, "iprp");
    std::vector<Box> container = iprp ? Boxes(iprp->contents) : std::vector<Box>();
    const Box* ipco = Find(container, "ipco");
    std::vector<Box> properties = ipco ? Boxes(ipco->contents) : std::vector<Box>();

    for (const Box& property : properties) {
        if (property.is("ispe")) items.largest = Larger(items.largest, IspeSize(property));
        if (property.is("hvcC")) items.largest = Larger(items.largest, HevcSize(property.contents));
    }
    const Box* iinf = Find(meta, "iinf");
    const Box* iloc = Find(meta, "iloc");
    const Box* idat = Find(meta, "idat");
    std::map<uint32_t, Location> locations;
    std::map<uint32_t, std::string> types;
    if (iloc) locations = Locations(iloc->contents, &items);
    if (iinf) types = Types(iinf->contents);
    for (const auto& [id, type] : types) {
        auto location = locations.find(id);
        if ((type != "grid" && type != "iovl") || location == locations.end()) continue;
        Bytes held = idat ? idat->contents : Bytes();
        std::vector<unsigned char> head = ItemData(file, held, location->second);
        items.largest = Larger(items.largest, CanvasSize(type, Bytes{head.data(), head.size()}));
    }
    rewind(file);

    Associations associations;
    for (const Box& box : container)
        if (box.is("ipma")) ReadAssociations(box.contents, &associations);
    const Box* pitm = Find(meta, "pitm");
    uint32_t primary = !pitm ? 0 : pitm->contents.byte(0) == 0 ? pitm->contents.word(4)
                                                                : pitm->contents.longWord(4);
    for (const auto& [id, indexes] : associations) {
        for (uint32_t index : indexes) {
            if (index < 1 || index > properties.size()) continue;
            const Box& property = properties[index - 1];
            if (property.is("ispe")) items.pixels = Sum(items.pixels, IspeSize(property).pixels());
            if (id != primary) continue;
            if (property.is("ispe")) items.primary = IspeSize(property);
            uint32_t value = property.contents.byte(0);
            if (property.is("irot")) items.orientation = Then(items.orientation, Rotations[value & 3]);
            if (property.is("imir")) items.orientation = Then(items.orientation, Mirrors[value & 1]);
        }
    }
    return items;
}

}  // namespace bmff
