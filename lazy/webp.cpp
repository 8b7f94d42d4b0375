// libwebp, loaded on first use (lazy.h): the forwarders of webp.list.
#include <webp/decode.h>
#include <webp/encode.h>

#define LAZY_LIST "webp.list"
#define LAZY_SONAME KORVID_LIBWEBP
#include "forwarders.h"

const lazy::Library lazy::Webp = {Available, Problem};
