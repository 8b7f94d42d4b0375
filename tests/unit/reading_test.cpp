// The format detector and the EXIF orientation reader of
// GdImageCreateFromFile and GdImageCreateFromString, on bytes made here.
#include "detect.h"
#include "exif.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using detect::Format;
using Bytes = std::string;

// The detector gets at most HeadSize bytes to look at, and beside them the length of the whole
// data, so that a length check is not limited to the head.
Format Detect(const Bytes& data) {
    // A copy of exactly the data's size: the sanitizers see any read past it.
    std::vector<unsigned char> copy(data.begin(), data.end());
    size_t n = copy.size() < detect::HeadSize ? copy.size() : detect::HeadSize;
    return detect::Detect(copy.data(), n, copy.size());
}

// The header is 18 bytes with its numbers low byte first; the low bits of byte 17 count the alpha
// bits and 0x20 puts the first row at the top. The filler has the size of uncompressed pixels for
// every type, RLE too: 3 x 2 at 24 bits gives 18 bytes after the header.
Bytes Tga(int width, int height, int bits, int alpha, int type) {
    Bytes head(18, '\0');
    head[2] = char(type);
    head[12] = char(width & 0xff), head[13] = char(width >> 8);
    head[14] = char(height & 0xff), head[15] = char(height >> 8);
    head[16] = char(bits), head[17] = char(alpha | 0x20);
    return head + Bytes(size_t(width * height * bits / 8), '\x11');
}

// An ftyp box: its size, the major brand, minor version 0, the compatible
// brands.
Bytes Ftyp(const char* major, std::initializer_list<const char*> compatible) {
    // Nothing pads the brands, so each must be given as exactly four characters or those after it
    // shift.
    Bytes box = Bytes("ftyp") + major + Bytes(4, '\0');
    for (const char* brand : compatible) box += brand;
    // The size counts its own four bytes, which are put in front only afterwards: a major brand
    // with three compatible ones makes 4 + 4 + 4 + 12 = 24 bytes, and 28 is written, high byte
    // first.
    uint32_t size = uint32_t(box.size() + 4);
    return Bytes{char(size >> 24), char(size >> 16), char(size >> 8), char(size)} + box;
}

// The data is a counted string because many signatures hold NULs. A literal converted without a
// length ends at its first NUL, hence the lengths spelled out in the rows.
struct Case {
    const char* what;
    Bytes data;
    Format format;
};

TEST(Detect, FindsEachFormatFromItsFirstBytes) {
    // Zeros after a signature stand for the rest of a file; they also supply the zero byte that
    // follows the two bytes of the JPEG row without a marker.
    const Bytes pixels(64, '\0');
    // Several rows sit right at a limit. The multi-byte WBMP width 0x81 0x00 is 1 * 128 + 0 = 128
    // pixels, 16 bytes a row, so its two rows need exactly the 32 bytes given. The box with miaf
    // and mif1 is 20 bytes long, and the avif after it lies outside. The ftyp cut to 11 bytes
    // lacks the last letter of its major brand, which takes bytes 8 to 11.
    const Case cases[] = {
        {"PNG", Bytes("\x89PNG\r\n\x1a\n", 8) + pixels, Format::Png},
        {"PNG cut in its signature", Bytes("\x89PNG\r\n\x1a", 7), Format::None},
        {"JPEG", "\xff\xd8\xff\xe0" + pixels, Format::Jpeg},
        {"JPEG without a marker after SOI", "\xff\xd8\x00" + pixels, Format::None},
        {"GIF87a", "GIF87a" + pixels, Format::Gif},
        {"GIF89a", "GIF89a" + pixels, Format::Gif},
        {"GIF of another version", "GIF90a" + pixels, Format::None},
        {"BMP", "BM" + pixels, Format::Bmp},
        {"WebP", Bytes("RIFF\x10\0\0\0WEBPVP8L", 16) + pixels, Format::Webp},
        {"RIFF of another kind", Bytes("RIFF\x10\0\0\0WAVEfmt ", 16) + pixels, Format::None},
        {"TIFF, little-endian", Bytes("II*\0", 4) + pixels, Format::Tiff},
        {"TIFF, big-endian", Bytes("MM\0*", 4) + pixels, Format::Tiff},
        {"BigTIFF, little-endian", Bytes("II+\0", 4) + pixels, Format::Tiff},
        {"BigTIFF, big-endian", Bytes("MM\0+", 4) + pixels, Format::Tiff},
        {"TIFF of the wrong number", Bytes("II,\0", 4) + pixels, Format::None},
        {"GD2", Bytes("gd2\0", 4) + pixels, Format::Gd2},
        {"GD, true colour", "\xff\xfe" + pixels, Format::Gd},
        {"GD, palette", "\xff\xff" + pixels, Format::Gd},
        {"GD of gd 1 (no signature)", Bytes("\0\x05\0\x05", 4) + pixels, Format::None},
        {"XBM", "#define a_width 8\n#define a_height 1\n", Format::Xbm},
        {"XBM after blanks and a comment",
         "\n  /* made by hand */\t\n#define a_width 8\n", Format::Xbm},
        {"XBM after an unclosed comment", "/* #define a_width 8\n", Format::None},
        {"C text that is no XBM", "#include <stdio.h>\n", Format::None},
        {"XPM", "/* XPM */\nstatic char *a[] = {\n\"1 1 1 1\",\n", Format::Xpm},
        {"XPM 2", "! XPM2\n1 1 1 1\n", Format::Xpm},
        {"XPM of another comment", "/* xpm */\nstatic char *a[] = {\n", Format::None},
        {"XPM cut in its comment", "/* XPM *", Format::None},
        {"XPM after a blank (libXpm wants the comment first)", " /* XPM */\n", Format::None},
        // WBMP: type 0, fixed header 0, width 10, height 3, two bytes a row.
        {"WBMP", Bytes("\0\0\x0a\x03", 4) + Bytes(6, '\xff'), Format::Wbmp},
        {"WBMP with a multi-byte width", Bytes("\0\0\x81\x00\x02", 5) + Bytes(32, '\0'),
         Format::Wbmp},
        {"WBMP short of its last row", Bytes("\0\0\x0a\x03", 4) + Bytes(5, '\xff'), Format::None},
        {"WBMP with a fixed header of 1 (every byte from 0 up)", Bytes("\0\x01\x02\x03", 4) + Bytes(6, '\x04'),
         Format::None},
        {"WBMP of width 0", Bytes("\0\0\x00\x03", 4) + Bytes(6, '\xff'), Format::None},
        {"TGA, 24 bits, uncompressed", Tga(3, 2, 24, 0, 2), Format::Tga},
        {"TGA, 32 bits with alpha, RLE", Tga(3, 2, 32, 8, 10), Format::Tga},
        {"TGA of a kind gd does not read", Tga(3, 2, 8, 0, 3), Format::None},
        {"TGA, 32 bits without alpha", Tga(3, 2, 32, 0, 2), Format::None},
        {"AVIF", Ftyp("avif", {"avif", "mif1", "miaf"}) + pixels, Format::Avif},
        {"an AVIF sequence", Ftyp("avis", {"avis", "msf1"}) + pixels, Format::Avif},
        {"AVIF of a general brand", Ftyp("mif1", {"mif1", "avif"}) + pixels, Format::Avif},
        {"HEIC", Ftyp("heic", {"mif1", "heic"}) + pixels, Format::Heif},
        {"HEIC of a phone", Ftyp("heic", {"mif1", "MiHE", "miaf", "heic", "tmap"}) + pixels,
         Format::Heif},
        {"HEIF of a general brand", Ftyp("mif1", {"mif1", "heic"}) + pixels, Format::Heif},
        {"HEIF with AVIF and HEVC brands", Ftyp("mif1", {"avif", "heic"}) + pixels, Format::Heif},
        {"HEIF of extended ranges", Ftyp("heix", {"mif1"}) + pixels, Format::Heif},
        {"a HEIF sequence (gd reads none)", Ftyp("msf1", {"hevc"}) + pixels, Format::None},
        {"an MP4 video", Ftyp("isom", {"isom", "avc1"}) + pixels, Format::None},
        {"AVIF beyond the box's compatible brands",
         Ftyp("miaf", {"mif1"}) + Bytes("avif", 4) + pixels, Format::None},
        {"ftyp cut short", Ftyp("avif", {}).substr(0, 11), Format::None},
        {"nothing", "", Format::None},
        {"one byte", Bytes(1, '\0'), Format::None},
        {"text", "hello, world", Format::None},
    };
    for (const Case& c : cases) EXPECT_EQ(Detect(c.data), c.format) << c.what;
}

// A TGA whose colour map starts at entry 5 reads as a WBMP of 2 x 5 pixels
// too: WBMP is tried first, as its header with the data for its rows is
// the stronger test.
TEST(Detect, TriesWbmpBeforeTga) {
    // The header begins 0, 0, 2, 0, which as a WBMP would be a picture of width 2 and height 0, so
    // it falls through to TGA.
    Bytes tga = Tga(4, 4, 24, 0, 2);
    EXPECT_EQ(Detect(tga), Format::Tga);
    // Byte 3 is the low byte of the colour map's first entry and, to WBMP, the height. Five rows
    // of one byte each are easily covered by the 62 bytes that follow.
    tga[3] = 5;
    EXPECT_EQ(Detect(tga), Format::Wbmp);
}

// Only the first HeadSize bytes are looked at, however long the data.
TEST(Detect, LooksAtNoMoreThanItsHead) {
    // The blanks leave room for six characters, so the head ends in "#defin". With one blank fewer
    // it ends in "#define", which is enough for XBM although the name after it is out of sight.
    Bytes xbm = Bytes(detect::HeadSize - 6, ' ') + "#define a_width 8\n";
    EXPECT_EQ(Detect(xbm), Format::None);
    EXPECT_EQ(Detect(xbm.substr(1)), Format::Xbm);
}

// ---------------------------------------------------------------------------
// EXIF

// An APP1 payload: "Exif\0\0", a TIFF header in the byte order given, IFD0
// at offset 8 with the entries given (tag, type, count, value).
struct Entry {
    // Written out, an entry takes 12 bytes: two for the tag, two for the type, four for the count
    // and four for the value. The offsets in the tests below rest on that.
    uint16_t tag, type;
    uint32_t count, value;
};

// The IFD offset counts from the byte order mark, not from the name, so the entry count lies at
// byte 6 + 8 = 14 of the payload and the first entry at 16. Another value for ifd changes only the
// offset written; the directory itself stays where it is.
Bytes Exif(bool little, const std::vector<Entry>& entries, uint32_t ifd = 8) {
    Bytes out("Exif\0\0", 6);
    auto word = [&](uint32_t v) {
        char b[2] = {char(little ? v : v >> 8), char(little ? v >> 8 : v)};
        out.append(b, 2);
    };
    // The halves must swap along with the bytes inside them: 8 becomes 08 00 00 00 in
    // little-endian order and 00 00 00 08 in big-endian.
    auto longWord = [&](uint32_t v) {
        if (little) word(v & 0xffff), word(v >> 16);
        else word(v >> 16), word(v & 0xffff);
    };
    out += little ? "II" : "MM";
    word(42);
    longWord(ifd);
    word(uint32_t(entries.size()));
    for (const Entry& e : entries) {
        word(e.tag), word(e.type), longWord(e.count);
        // This matters in big-endian order: orientation 6 must be 00 06 00 00, as a long word
        // would put zeros where the SHORT is read. In little-endian order both ways give the same
        // bytes.
        if (e.type == 3) word(e.value), word(0);  // a SHORT, left-justified
        else longWord(e.value);
    }
    longWord(0);  // no next IFD
    return out;
}

// The copy has exactly the payload's size, as in Detect, and a result of 0 means no orientation.
int Orientation(const Bytes& payload) {
    std::vector<unsigned char> copy(payload.begin(), payload.end());
    return exif::Orientation(copy.data(), copy.size());
}

// Neighbours for the reader to step over. The six characters of Make do not fit in an entry, so
// its value is an offset, 200, which lies beyond these short payloads and must not matter.
const Entry Width{0x0100, 4, 1, 640}, Make{0x010f, 2, 6, 200};

TEST(Exif, ReadsEachOrientationInEitherByteOrder) {
    for (bool little : {true, false})
        for (uint32_t o = 1; o <= 8; ++o)
            EXPECT_EQ(Orientation(Exif(little, {Width, {0x0112, 3, 1, o}, Make})), int(o))
                << (little ? "II " : "MM ") << o;
}

// With one entry the payload is 32 bytes, 26 of them from the byte order mark on, so offset 25 is
// the last byte and cannot hold a two-byte entry count. The replacements hit the name at 0, the
// byte order at 6 and the low byte of 42 at 8, which comes first only in little-endian order.
TEST(Exif, GivesNoneForWhatIsNoOrientation) {
    const struct {
        const char* what;
        Bytes payload;
    } cases[] = {
        {"no orientation tag", Exif(true, {Width, Make})},
        {"orientation 0", Exif(true, {{0x0112, 3, 1, 0}})},
        {"orientation 9", Exif(false, {{0x0112, 3, 1, 9}})},
        {"orientation 65535", Exif(true, {{0x0112, 3, 1, 65535}})},
        {"orientation as a LONG", Exif(true, {{0x0112, 4, 1, 6}})},
        {"orientation of count 0", Exif(true, {{0x0112, 3, 0, 6}})},
        {"no Exif name", Exif(true, {{0x0112, 3, 1, 6}}).replace(0, 4, "Exig")},
        {"byte order IM", Exif(true, {{0x0112, 3, 1, 6}}).replace(6, 2, "IM")},
        {"TIFF number 43", Exif(true, {{0x0112, 3, 1, 6}}).replace(8, 1, "\x2b")},
        {"IFD0 beyond the data", Exif(true, {{0x0112, 3, 1, 6}}, 4000)},
        {"IFD0 at the last byte", Exif(true, {{0x0112, 3, 1, 6}}, 25)},
        {"IFD0 at 2^32 - 1", Exif(true, {{0x0112, 3, 1, 6}}, 0xffffffffu)},
        {"only the name", Bytes("Exif\0\0", 6)},
        {"nothing", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Orientation(c.payload), 0) << c.what;
}

// An entry count far beyond the data: only the entries that the data
// holds are read (the sanitizers see any read past them).
TEST(Exif, ReadsNoEntryBeyondTheData) {
    // After the two entries just the four bytes of the next-IFD offset remain, too few for a
    // third. The second payload shows that an excessive count does not spoil the entries that are
    // there.
    Bytes payload = Exif(true, {Width, Make});
    payload[6 + 8] = '\xff', payload[6 + 9] = '\xff';  // 65535 entries
    EXPECT_EQ(Orientation(payload), 0);
    payload = Exif(false, {Width, {0x0112, 3, 1, 8}});
    payload[6 + 8] = '\xff', payload[6 + 9] = '\xff';
    EXPECT_EQ(Orientation(payload), 8);
}

// Cut short anywhere, the payload gives the orientation only when it still
// holds the whole entry.
TEST(Exif, CutShortGivesNoneOrTheOrientation) {
    Bytes payload = Exif(true, {Width, Make, {0x0112, 3, 1, 3}});
    // That is byte 52 of 56, so the next-IFD offset may be missing. The orientation's own two
    // bytes end at 50, yet lengths 50 and 51 must still give 0, because the entry is incomplete.
    size_t entryEnd = 6 + 8 + 2 + 3 * 12;
    for (size_t n = 0; n <= payload.size(); ++n)
        EXPECT_EQ(Orientation(payload.substr(0, n)), n >= entryEnd ? 3 : 0) << n;
}

// The JPEG's segments are walked up to the first scan.
int JpegOrientation(const Bytes& jpeg) {
    std::vector<char> copy(jpeg.begin(), jpeg.end());
    // Declared after the copy, the stream is closed before the buffer it reads from is freed.
    std::unique_ptr<FILE, int (*)(FILE*)> file(fmemopen(copy.data(), copy.size(), "rb"), fclose);
    int orientation = exif::JpegOrientation(file.get());
    // The position must be back at the start whatever was found, so that the same stream can then
    // be read as a picture.
    EXPECT_EQ(ftell(file.get()), 0) << "not rewound";
    return orientation;
}

// The length covers its own two bytes but not the marker: the 14 bytes of JFIF give 16. Being two
// bytes wide, it allows a payload of at most 65533 bytes.
Bytes Segment(unsigned char marker, const Bytes& payload) {
    size_t length = payload.size() + 2;
    return Bytes{'\xff', char(marker), char(length >> 8), char(length & 0xff)} + payload;
}

TEST(Exif, FindsTheFirstExifSegmentBeforeTheScan) {
    const Bytes soi("\xff\xd8", 2), scan = Segment(0xda, Bytes(10, '\0')) + "\xff\xd9";
    const Bytes jfif = Segment(0xe0, Bytes("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    // XMP shares the marker 0xe1 with EXIF, so the reader has to tell them apart by the name that
    // opens the payload.
    const Bytes xmp = Segment(0xe1, "http://ns.adobe.com/xap/1.0/");
    const Bytes six = Segment(0xe1, Exif(true, {{0x0112, 3, 1, 6}}));
    // A different orientation in the other byte order, so the result tells which of two segments
    // was read.
    const Bytes five = Segment(0xe1, Exif(false, {{0x0112, 3, 1, 5}}));
    // The cut to 20 bytes keeps the SOI, the marker and length, the name and the TIFF header, and
    // stops just before the entry count, while the segment's length still promises 34.
    const struct {
        const char* what;
        Bytes jpeg;
        int orientation;
    } cases[] = {
        {"EXIF first", soi + six + scan, 6},
        {"after JFIF and XMP", soi + jfif + xmp + six + scan, 6},
        {"the first of two", soi + five + six + scan, 5},
        {"after fill bytes", soi + "\xff\xff" + six + scan, 6},
        {"after the scan", soi + jfif + scan + six, 0},
        {"none", soi + jfif + scan, 0},
        {"cut in the EXIF segment", (soi + six).substr(0, 20), 0},
        {"a segment length of 1", soi + "\xff\xe0\x00\x01" + six, 0},
        {"no SOI", six + scan, 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(JpegOrientation(c.jpeg), c.orientation) << c.what;
}

}  // namespace
