// korvid: runs one REXX program with every function of the package registered.
#include "calder.h"
#include "table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Returns 1 so that main can hand the result straight back as the exit status.
int Usage() {
    fprintf(stderr, "\nVersion: %s %s %s\n\n", PackageName, PackageVersion, PackageDate);
    fprintf(stderr, "Usage:   %s [-h]\n", PackageName);
    fprintf(stderr, "         %s [-idvf<trace file>] [Rexx program name]\n\n", PackageName);
    return 1;
}

// Copies standard input into a new temporary file; its name, or "" on failure.
std::string CopyStandardInput() {
    const char* dir = getenv("TMPDIR");
    // An unset or empty TMPDIR gives /tmp. mkstemp needs the six X's at the end and overwrites
    // them in place, so afterwards name holds the real file name.
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/korvidXXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return {};
    // From here the stream owns fd and fclose closes it; just when fdopen fails must fd be closed
    // by hand.
    FILE* out = fdopen(fd, "w");
    if (!out) {
        close(fd);
        unlink(name.c_str());
        return {};
    }
    for (int c; (c = getchar()) != EOF;) putc(c, out);
    bool failed = ferror(stdin) || ferror(out);
    // fclose stands first so that the stream is closed even after a copy error. It also flushes,
    // so a full disk may show up only here.
    if (fclose(out) != 0 || failed) {
        unlink(name.c_str());
        return {};
    }
    return name;
}

// A program file is a regular file that may be read. A directory, a device
// or a pipe passes a test for read access, but the interpreter cannot run it.
bool ReadableFile(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(name.c_str(), R_OK) == 0;
}

// The words after the program file, each followed by a blank but the last.
std::string JoinWords(char** words, int count) {
    std::string joined;
    for (int i = 0; i < count; ++i) {
        joined += words[i];
        joined += ' ';
    }
    // "a" and "b" give "a b"; a single empty word gives "", the same text as no words at all.
    if (!joined.empty()) joined.pop_back();
    return joined;
}

// The exit status of a run: the program's return code, or, when the
// interpreter ended the program with an error, 256 minus its number.
int ExitStatus(long started, short returnCode) {
    // An interpreter result of -3 gives 253; the mask keeps the status within one byte.
    if (started < 0) return int((256 + started) & 0xff);
    return returnCode;
}

}  // namespace

int main(int argc, char** argv) {
    ServePackage(KorvidPackage());
    PackageState settings{};
    strcpy(settings.TraceFileName, "stderr");
    bool fromInput = false;

    for (int option; (option = getopt(argc, argv, "+Dudivh?f:")) != -1;) {
        switch (option) {
        case 'D': settings.RunFlags |= RoutineTraceFlag; break;
        case 'd': settings.RunFlags |= VariableTraceFlag; break;
        case 'v': settings.RunFlags |= CallTraceFlag; break;
        case 'i': fromInput = true; break;
        case 'f':
            if (strlen(optarg) >= sizeof settings.TraceFileName) {
                fprintf(stderr, "Trace file name longer than %zu characters: %s\n",
                        sizeof settings.TraceFileName - 1, optarg);
                return 1;
            }
            strcpy(settings.TraceFileName, optarg);
            break;
        case 'u': DeregisterRxFunctions(1); return 0;
        default: return Usage();
        }
    }

    std::string program;
    bool temporary = false;
    if (optind < argc) {
        program = argv[optind++];
        if (!ReadableFile(program)) {
            fprintf(stderr, "Could not read file: %s\n", program.c_str());
            return 1;
        }
        // The interpreter may not search the current directory for a bare name.
        if (program.find('/') == std::string::npos) program = "./" + program;
    } else if (fromInput) {
        program = CopyStandardInput();
        if (program.empty()) {
            fputs("Could not create temporary file for stdin\n", stderr);
            return 1;
        }
        temporary = true;
    } else {
        return Usage();
    }
    auto removeTemporary = [&] {
        if (temporary) unlink(program.c_str());
    };

    std::string words;
    try {
        words = JoinWords(argv + optind, argc - optind);
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "%s: out of memory\n", argv[0]);
        removeTemporary();
        return 1;
    }
    RXSTRING argument{ULONG(words.size()), words.data()};
    bool hasArgument = optind < argc;

    if (int rc = StartCalder(&settings)) {
        removeTemporary();
        return rc;
    }
    if (int rc = RegisterRxFunctions()) {
        removeTemporary();
        return rc;
    }
    CallPrologue(PackageName, 0, nullptr);
    short returnCode = 0;
    long started = RunRexxProgram(program.c_str(), hasArgument ? &argument : nullptr, &returnCode);
    TermCalder();
    removeTemporary();
    return CallEpilogue(PackageName, ExitStatus(started, returnCode));
}
