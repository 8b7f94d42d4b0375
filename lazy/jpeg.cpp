// The libjpeg functions that gd's gd_jpeg.c calls, forwarded to libjpeg
// loaded on first use (lazy.h): a program that only writes PNG needs none
// of it.
//
// Without libjpeg, jpeg_std_error gives an error manager whose message is
// why, and jpeg_CreateCompress and jpeg_CreateDecompress fail through the
// error_exit that gd puts in it (gd's reports the message as libjpeg's
// unrecoverable error and jumps out: its reader gives no image). gd calls
// nothing else of libjpeg after that, and the rest do nothing all the same.
#include "lazy.h"
#include "loader.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#ifndef KORVID_LIBJPEG
#define KORVID_LIBJPEG "libjpeg.so.62"
#endif

namespace {

struct Functions {
    decltype(&jpeg_std_error) stdError = nullptr;
    decltype(&jpeg_CreateCompress) createCompress = nullptr;
    decltype(&jpeg_CreateDecompress) createDecompress = nullptr;
    decltype(&jpeg_destroy) destroy = nullptr;
    decltype(&jpeg_destroy_compress) destroyCompress = nullptr;
    decltype(&jpeg_destroy_decompress) destroyDecompress = nullptr;
    decltype(&jpeg_set_defaults) setDefaults = nullptr;
    decltype(&jpeg_set_quality) setQuality = nullptr;
    decltype(&jpeg_simple_progression) simpleProgression = nullptr;
    decltype(&jpeg_start_compress) startCompress = nullptr;
    decltype(&jpeg_write_marker) writeMarker = nullptr;
    decltype(&jpeg_write_scanlines) writeScanlines = nullptr;
    decltype(&jpeg_finish_compress) finishCompress = nullptr;
    decltype(&jpeg_save_markers) saveMarkers = nullptr;
    decltype(&jpeg_read_header) readHeader = nullptr;
    decltype(&jpeg_start_decompress) startDecompress = nullptr;
    decltype(&jpeg_read_scanlines) readScanlines = nullptr;
    decltype(&jpeg_finish_decompress) finishDecompress = nullptr;
    decltype(&jpeg_resync_to_restart) resyncToRestart = nullptr;
};

Functions functions;

const lazy::Loaded& Libjpeg() {
    static const lazy::Loaded library(KORVID_LIBJPEG, {
        lazy::Find("jpeg_std_error", &functions.stdError),
        lazy::Find("jpeg_CreateCompress", &functions.createCompress),
        lazy::Find("jpeg_CreateDecompress", &functions.createDecompress),
        lazy::Find("jpeg_destroy", &functions.destroy),
        lazy::Find("jpeg_destroy_compress", &functions.destroyCompress),
        lazy::Find("jpeg_destroy_decompress", &functions.destroyDecompress),
        lazy::Find("jpeg_set_defaults", &functions.setDefaults),
        lazy::Find("jpeg_set_quality", &functions.setQuality),
        lazy::Find("jpeg_simple_progression", &functions.simpleProgression),
        lazy::Find("jpeg_start_compress", &functions.startCompress),
        lazy::Find("jpeg_write_marker", &functions.writeMarker),
        lazy::Find("jpeg_write_scanlines", &functions.writeScanlines),
        lazy::Find("jpeg_finish_compress", &functions.finishCompress),
        lazy::Find("jpeg_save_markers", &functions.saveMarkers),
        lazy::Find("jpeg_read_header", &functions.readHeader),
        lazy::Find("jpeg_start_decompress", &functions.startDecompress),
        lazy::Find("jpeg_read_scanlines", &functions.readScanlines),
        lazy::Find("jpeg_finish_decompress", &functions.finishDecompress),
        lazy::Find("jpeg_resync_to_restart", &functions.resyncToRestart),
    });
    return library;
}

// libjpeg's functions, or none when it cannot be loaded.
const Functions* Lib() { return Libjpeg().ok() ? &functions : nullptr; }

// The error manager's methods without libjpeg. Every message is why.
void FormatMessage(j_common_ptr, char* buffer) {
    snprintf(buffer, JMSG_LENGTH_MAX, "%s", Libjpeg().problem().c_str());
}
void OutputMessage(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    fprintf(stderr, "%s\n", message);
}
void EmitMessage(j_common_ptr, int) {}
void ResetErrorManager(j_common_ptr) {}
// As libjpeg's own: the message, and the end of the program. gd puts its
// own error_exit in place of it before it calls anything else of libjpeg.
void ErrorExit(j_common_ptr info) {
    info->err->output_message(info);
    exit(EXIT_FAILURE);
}

// The failure of a call that would start libjpeg's work on info.
void Fail(j_common_ptr info) {
    info->err->msg_code = 0;
    info->err->error_exit(info);
}

}  // namespace

const lazy::Library lazy::Jpeg = {[] { return Libjpeg().ok(); },
                                  [] { return Libjpeg().problem(); }};

jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err) {
    if (const Functions* f = Lib()) return f->stdError(err);
    *err = jpeg_error_mgr{};
    err->error_exit = ErrorExit;
    err->emit_message = EmitMessage;
    err->output_message = OutputMessage;
    err->format_message = FormatMessage;
    err->reset_error_mgr = ResetErrorManager;
    return err;
}

void jpeg_CreateCompress(j_compress_ptr info, int version, size_t size) {
    if (const Functions* f = Lib()) f->createCompress(info, version, size);
    else Fail(reinterpret_cast<j_common_ptr>(info));
}

void jpeg_CreateDecompress(j_decompress_ptr info, int version, size_t size) {
    if (const Functions* f = Lib()) f->createDecompress(info, version, size);
    else Fail(reinterpret_cast<j_common_ptr>(info));
}

void jpeg_destroy(j_common_ptr info) {
    if (const Functions* f = Lib()) f->destroy(info);
}

void jpeg_destroy_compress(j_compress_ptr info) {
    if (const Functions* f = Lib()) f->destroyCompress(info);
}

void jpeg_destroy_decompress(j_decompress_ptr info) {
    if (const Functions* f = Lib()) f->destroyDecompress(info);
}

void jpeg_set_defaults(j_compress_ptr info) {
    if (const Functions* f = Lib()) f->setDefaults(info);
}

void jpeg_set_quality(j_compress_ptr info, int quality, boolean baseline) {
    if (const Functions* f = Lib()) f->setQuality(info, quality, baseline);
}

void jpeg_simple_progression(j_compress_ptr info) {
    if (const Functions* f = Lib()) f->simpleProgression(info);
}

void jpeg_start_compress(j_compress_ptr info, boolean allTables) {
    if (const Functions* f = Lib()) f->startCompress(info, allTables);
}

void jpeg_write_marker(j_compress_ptr info, int marker, const JOCTET* data, unsigned int size) {
    if (const Functions* f = Lib()) f->writeMarker(info, marker, data, size);
}

JDIMENSION jpeg_write_scanlines(j_compress_ptr info, JSAMPARRAY lines, JDIMENSION count) {
    const Functions* f = Lib();
    return f ? f->writeScanlines(info, lines, count) : 0;
}

void jpeg_finish_compress(j_compress_ptr info) {
    if (const Functions* f = Lib()) f->finishCompress(info);
}

void jpeg_save_markers(j_decompress_ptr info, int marker, unsigned int longest) {
    if (const Functions* f = Lib()) f->saveMarkers(info, marker, longest);
}

int jpeg_read_header(j_decompress_ptr info, boolean image) {
    const Functions* f = Lib();
    return f ? f->readHeader(info, image) : JPEG_SUSPENDED;
}

boolean jpeg_start_decompress(j_decompress_ptr info) {
    const Functions* f = Lib();
    return f ? f->startDecompress(info) : FALSE;
}

JDIMENSION jpeg_read_scanlines(j_decompress_ptr info, JSAMPARRAY lines, JDIMENSION most) {
    const Functions* f = Lib();
    return f ? f->readScanlines(info, lines, most) : 0;
}

boolean jpeg_finish_decompress(j_decompress_ptr info) {
    const Functions* f = Lib();
    return f ? f->finishDecompress(info) : FALSE;
}

boolean jpeg_resync_to_restart(j_decompress_ptr info, int desired) {
    const Functions* f = Lib();
    return f ? f->resyncToRestart(info, desired) : FALSE;
}
