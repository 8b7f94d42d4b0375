/* Preloaded, a dlopen that finds none of the libraries named (by the start
 * of their sonames, blank-separated) in KORVID_REFUSE, as on a machine
 * without them: "libheif libavif" refuses libheif.so.1 and libavif.so.15. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static int Refused(const char *name) {
    const char *list = getenv("KORVID_REFUSE");
    while (list && *list) {
        size_t n = strcspn(list, " ");
        if (n > 0 && strncmp(name, list, n) == 0) return 1;
        list += n + (list[n] == ' ');
    }
    return 0;
}

void *dlopen(const char *name, int flags) {
    static void *(*real)(const char *, int);
    if (name && Refused(name)) return NULL;
    if (!real) real = (void *(*)(const char *, int))dlsym(RTLD_NEXT, "dlopen");
    return real(name, flags);
}
