// libFuzzer target: one image reader of the package, fed the input as a
// file through its real path: the bytes are written to a file, the REXX
// function is called through its row of the function table as the
// interpreter would call it (one argument, the file name; a result buffer
// of 256 characters), and its answer must be the empty string or a handle.
// A handle must name an image of at most 256 colours, which is then read
// back (width, height, colours) and destroyed through GdImageDestroy; no
// image may be left in the table afterwards.
//
// Built once per reader: KORVID_READER names the REXX function, e.g.
// "GdImageCreateFromPng". With KORVID_READER_PART the reader is
// GdImageCreateFromGd2Part and the first four input bytes give the region
// (x, y, width, height, each 0 to 255). With KORVID_WRITE_BACK every image
// read is also written by the five writers (GdImagePng, GdImageJpeg,
// GdImageGd, GdImageGd2, GdImageWBMP), each of which must accept it.
#include "calder.h"
#include "images.h"
#include "table.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef KORVID_READER
#error "KORVID_READER must name the reader"
#endif

namespace {

std::string FileName, OutName;

const Row& Function(const char* name) {
    if (const Row* row = FindFunction(name)) return *row;
    fprintf(stderr, "no function %s in the list\n", name);
    abort();
}

struct Answer {
    APIRET status;
    std::string text;
};

// Calls a function as the interpreter does, with a 256-character buffer.
Answer Invoke(const char* name, const std::vector<std::string>& words) {
    const Row& row = Function(name);
    std::vector<RXSTRING> args;
    for (const std::string& word : words)
        args.push_back({ULONG(word.size()), const_cast<char*>(word.data())});
    char buffer[DefaultResultSize];
    RXSTRING result{sizeof buffer, buffer};
    APIRET status = Handler(row)(row.external.text, ULONG(args.size()), args.data(), "SESSION",
                                 &result);
    Answer answer{status, {}};
    if (status == 0) {
        if (!result.strptr) {
            fprintf(stderr, "%s gave status 0 and no result\n", name);
            abort();
        }
        answer.text.assign(result.strptr, result.strlength);
        if (result.strptr != buffer) RexxFreeMemory(result.strptr);
    }
    return answer;
}

void Expect(bool condition, const char* what, const std::string& detail) {
    if (condition) return;
    fprintf(stderr, "reader fault: %s (%s)\n", what, detail.c_str());
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ServePackage(KorvidPackage());
    const char* dir = getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/korvid-fuzz-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) {
        perror("mkstemp");
        abort();
    }
    close(fd);
    FileName = name;
    OutName = name + ".out";
    atexit([] {
        unlink(FileName.c_str());
        unlink(OutName.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef KORVID_READER_STRING
    std::vector<std::string> words{std::string(reinterpret_cast<const char*>(data), size)};
#else
    std::vector<std::string> words{FileName};
#endif
#ifdef KORVID_READER_PART
    if (size < 4) return 0;
    for (int i = 0; i < 4; ++i) words.push_back(std::to_string(data[i]));
    data += 4;
    size -= 4;
#endif
    FILE* file = fopen(FileName.c_str(), "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) {
        perror(FileName.c_str());
        abort();
    }

    Answer read = Invoke(KORVID_READER, words);
    Expect(read.status == 0, "the reader rejected the call", KORVID_READER);
    if (read.text.empty()) {
        Expect(images::Count() == 0, "no image given, but one left in the table", KORVID_READER);
        return 0;
    }
    Expect(read.text.find_first_not_of("0123456789") == std::string::npos,
           "the result is no handle", read.text);

    Answer width = Invoke("GdImageGetWidth", {read.text});
    Answer height = Invoke("GdImageGetHeight", {read.text});
    Answer colours = Invoke("GdImageColorsTotal", {read.text});
    Expect(width.status == 0 && height.status == 0 && colours.status == 0,
           "a query of the new image was rejected", read.text);
    Expect(atoi(width.text.c_str()) > 0 && atoi(height.text.c_str()) > 0, "an empty image",
           width.text + "x" + height.text);
    int total = atoi(colours.text.c_str());
    Expect(total >= 0 && total <= 256, "not a palette image of at most 256 colours",
           colours.text);
    // A pixel in each corner reads back as a palette index (or, from a
    // reader that keeps true colour, as a colour).
    int w = atoi(width.text.c_str()), h = atoi(height.text.c_str());
    for (int corner = 0; corner < 4; ++corner) {
        Answer pixel = Invoke("GdImageGetPixel", {read.text, std::to_string(corner & 1 ? w - 1 : 0),
                                                std::to_string(corner & 2 ? h - 1 : 0)});
        long index = atol(pixel.text.c_str());
#ifdef KORVID_READER_KEEPS
        Expect(pixel.status == 0 && index >= 0, "a pixel is no colour", pixel.text);
#else
        Expect(pixel.status == 0 && index >= 0 && index <= 255, "a pixel is no palette index",
               pixel.text);
#endif
    }

#ifdef KORVID_WRITE_BACK
    const std::vector<std::vector<std::string>> writers = {
        {"GdImagePng"}, {"GdImageJpeg", "75"}, {"GdImageGd"}, {"GdImageGd2", "0", "GD2C"},
        {"GdImageGd2", "16", "GD2RAW"}, {"GdImageWBMP", "1"}};
    // Large images take long to write, and the readers are what is fuzzed.
    for (const std::vector<std::string>& writer : writers) {
        if (int64_t(w) * h > 1000000) break;
        std::vector<std::string> args{read.text, OutName};
        args.insert(args.end(), writer.begin() + 1, writer.end());
        Answer written = Invoke(writer[0].c_str(), args);
        Expect(written.status == 0 && written.text.empty(), "a writer failed", writer[0]);
    }
#endif

    Answer destroyed = Invoke("GdImageDestroy", {read.text});
    Expect(destroyed.status == 0 && destroyed.text.empty(), "GdImageDestroy failed", read.text);
    Expect(images::Count() == 0, "an image left in the table", read.text);
    return 0;
}
