// libXpm, loaded on first use (lazy.h): the forwarders of xpm.list.
// libXpm brings libX11 and the X protocol's libraries (xcb, Xau, Xdmcp)
// with it, though reading a file needs no display.
#include <X11/xpm.h>

#define LAZY_LIST "xpm.list"
#define LAZY_SONAME KORVID_LIBXPM
#include "forwarders.h"

const lazy::Library lazy::Xpm = {Available, Problem};
