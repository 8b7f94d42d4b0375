// Where a TIFF file's first directory names its alpha (ExtraSamples), on
// directories made here: both byte orders, classic TIFF and BigTIFF, the
// value in the entry and behind an offset, and data cut short or lying.
#include "tiffalpha.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct CloseFile {
    void operator()(FILE* f) const { fclose(f); }
};

// n bytes of value in the byte order.
void Put(Bytes* data, uint64_t value, size_t n, bool little) {
    for (size_t i = 0; i < n; ++i)
        data->push_back(uint8_t(value >> (8 * (little ? i : n - 1 - i))));
}

struct Entry {
    uint16_t tag, type;
    uint64_t count, value;
};

// A header and one directory right after it, of the entries given; values
// that do not fit in their entry follow the directory, where the entry
// points (each extra sample a SHORT).
Bytes Tiff(bool little, bool big, std::vector<Entry> entries, std::vector<uint16_t> behind = {}) {
    Bytes data(little ? Bytes{'I', 'I'} : Bytes{'M', 'M'});
    size_t word = big ? 8 : 4, countSize = big ? 8 : 2, entrySize = big ? 20 : 12;
    Put(&data, big ? 43 : 42, 2, little);
    if (big) Put(&data, 8, 2, little), Put(&data, 0, 2, little);
    uint64_t directory = big ? 16 : 8;
    Put(&data, directory, word, little);
    uint64_t after = directory + countSize + entries.size() * entrySize + word;
    Put(&data, entries.size(), countSize, little);
    for (const Entry& e : entries) {
        Put(&data, e.tag, 2, little);
        Put(&data, e.type, 2, little);
        Put(&data, e.count, word, little);
        if (e.type == 3 && e.count * 2 <= word) {  // SHORTs from the start of the field
            Put(&data, e.value, 2, little);
            Put(&data, 0, word - 2, little);
        } else {
            Put(&data, e.type == 3 && e.count * 2 > word ? after : e.value, word, little);
        }
    }
    Put(&data, 0, word, little);  // no next directory
    for (uint16_t v : behind) Put(&data, v, 2, little);
    return data;
}

tiffalpha::ExtraSample Find(Bytes data) {
    std::unique_ptr<FILE, CloseFile> file(fmemopen(data.data(), data.size(), "rb"));
    if (!file) return {};  // empty data
    tiffalpha::ExtraSample found = tiffalpha::Find(file.get());
    EXPECT_EQ(ftell(file.get()), 0) << "the file is not rewound";
    return found;
}

const std::vector<Entry> kRgba = {{256, 3, 1, 4}, {257, 3, 1, 2}, {277, 3, 1, 4}};

TEST(TiffAlpha, FindsTheMeaningInEitherByteOrderAndEitherKind) {
    for (bool little : {true, false})
        for (bool big : {false, true})
            for (uint16_t meaning : {0, 1, 2}) {
                std::vector<Entry> entries = kRgba;
                entries.push_back({338, 3, 1, meaning});
                Bytes data = Tiff(little, big, entries);
                tiffalpha::ExtraSample found = Find(data);
                EXPECT_EQ(found.meaning, meaning) << little << big;
                EXPECT_EQ(found.little, little);
                ASSERT_GT(found.at, 0u);
                // The offset is that of the value itself.
                size_t at = size_t(found.at);
                EXPECT_EQ(little ? data[at] : data[at + 1], meaning) << little << big;
            }
}

TEST(TiffAlpha, FindsTheFirstOfValuesBehindAnOffset) {
    for (bool big : {false, true}) {
        std::vector<Entry> entries = kRgba;
        size_t count = big ? 5 : 3;  // more than the entry's field holds
        entries.push_back({338, 3, count, 0});
        std::vector<uint16_t> values(count, 0);
        values[0] = 2;
        Bytes data = Tiff(true, big, entries, values);
        tiffalpha::ExtraSample found = Find(data);
        EXPECT_EQ(found.meaning, 2) << big;
        EXPECT_EQ(found.at, data.size() - 2 * count) << big;
    }
}

TEST(TiffAlpha, GivesNoneForWhatNamesNoAlpha) {
    std::vector<Entry> wrongType = kRgba, noCount = kRgba;
    wrongType.push_back({338, 4, 1, 2});
    noCount.push_back({338, 3, 0, 2});
    const Bytes cases[] = {
        {},
        Tiff(true, false, kRgba),
        Tiff(true, false, wrongType),
        Tiff(true, false, noCount),
        Bytes{'I', 'I', 41, 0, 8, 0, 0, 0},  // neither 42 nor 43
        Bytes{'I', 'M', 42, 0, 8, 0, 0, 0},
    };
    for (const Bytes& data : cases) {
        tiffalpha::ExtraSample found = Find(data);
        EXPECT_EQ(found.at, 0u);
        EXPECT_EQ(found.meaning, tiffalpha::Unspecified);
    }
}

TEST(TiffAlpha, ADirectoryOrValueBeyondTheDataIsNone) {
    std::vector<Entry> far = kRgba;
    far.push_back({338, 3, 3, 0});
    Bytes pointing = Tiff(true, false, far);  // its values are not there
    EXPECT_EQ(Find(pointing).at, 0u);
    Bytes lying = Tiff(true, false, kRgba);
    lying[4] = 0xff, lying[5] = 0xff, lying[6] = 0xff, lying[7] = 0x7f;  // directory far away
    EXPECT_EQ(Find(lying).at, 0u);
    Bytes many = Tiff(false, true, kRgba);
    for (size_t i = 16; i < 24; ++i) many[i] = 0xff;  // 2^64 - 1 entries
    EXPECT_EQ(Find(many).at, 0u);
}

TEST(TiffAlpha, CutShortGivesNoneOrTheMeaning) {
    for (bool big : {false, true}) {
        std::vector<Entry> entries = kRgba;
        entries.push_back({338, 3, 1, 2});
        Bytes whole = Tiff(false, big, entries);
        for (size_t n = 0; n < whole.size(); ++n) {
            tiffalpha::ExtraSample found = Find(Bytes(whole.begin(), whole.begin() + long(n)));
            if (found.at) {
                EXPECT_EQ(found.meaning, 2) << n;
                EXPECT_LE(found.at + 2, n) << n;
            }
        }
    }
}

TEST(TiffAlpha, NamingUnassociatedChangesOnlyAnAssociatedValue) {
    for (uint16_t meaning : {0, 1, 2, 3}) {
        std::vector<Entry> entries = kRgba;
        entries.push_back({338, 3, 1, meaning});
        Bytes data = Tiff(false, false, entries), renamed = data;
        tiffalpha::NameUnassociated(renamed.data(), renamed.size());
        tiffalpha::ExtraSample found = Find(renamed);
        EXPECT_EQ(found.meaning, meaning == 1 ? 2 : meaning);
        for (size_t i = 0; i < data.size(); ++i) {
            if (i != found.at + 1) {
                EXPECT_EQ(renamed[i], data[i]) << meaning << " at " << i;
            }
        }
    }
    Bytes none;
    tiffalpha::NameUnassociated(none.data(), 0);  // nothing to rename, nothing read
}

}  // namespace
