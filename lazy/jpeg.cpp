// libjpeg, loaded on first use (lazy.h): the forwarders of jpeg.list. A
// program that only writes PNG needs none of it.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {
template <typename Info>
void Fail(Info info);
}  // namespace

#define LAZY_LIST "jpeg.list"
#define LAZY_SONAME KORVID_LIBJPEG
#include "forwarders.h"

namespace {

// The error manager's methods without libjpeg. Every message is why.
void FormatMessage(j_common_ptr, char* buffer) {
    snprintf(buffer, JMSG_LENGTH_MAX, "%s", Problem().c_str());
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
template <typename Info>
void Fail(Info info) {
    j_common_ptr common = reinterpret_cast<j_common_ptr>(info);
    common->err->msg_code = 0;
    common->err->error_exit(common);
}

}  // namespace

const lazy::Library lazy::Jpeg = {Available, Problem};

jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err) {
    if (const Functions* f = Lib()) return f->jpeg_std_error(err);
    *err = jpeg_error_mgr{};
    err->error_exit = ErrorExit;
    err->emit_message = EmitMessage;
    err->output_message = OutputMessage;
    err->format_message = FormatMessage;
    err->reset_error_mgr = ResetErrorManager;
    return err;
}
