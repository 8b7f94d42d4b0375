// floor: the interpreter's own cost of an external function call.
//
// A host built on the same runtime as korvid (StartCalder, RegisterRxFunctions,
// RunRexxProgram, TermCalder), whose function table has one row: a function
// that does nothing but set the empty result. The bench runs the same REXX
// loop under korvid and under this host; the difference is what korvid's
// function costs on top of the interpreter's call.
//
// Usage: floor NAME program.rexx [words]
// NAME is the name the function is registered under, so that the program
// text (and the interpreter's lookup of the name) is the same as under korvid.
#include "calder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

char Name[64] = "NOTHING";

APIRET APIENTRY Nothing(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
    result->strlength = 0;
    return 0;
}

const FunctionEntry Rows[] = {
    {Name, Nothing, "Nothing", 1},
    {nullptr, nullptr, nullptr, 0},
};

const ServedPackage Floor = {Rows, nullptr, nullptr, nullptr};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || strlen(argv[1]) >= sizeof Name) {
        fprintf(stderr, "Usage: floor NAME program.rexx [words]\n");
        return 1;
    }
    for (size_t i = 0; argv[1][i]; ++i)
        Name[i] = char(argv[1][i] >= 'a' && argv[1][i] <= 'z' ? argv[1][i] - 32 : argv[1][i]);
    std::string program = argv[2];
    if (program.find('/') == std::string::npos) program = "./" + program;
    std::string words;
    for (int i = 3; i < argc; ++i) {
        if (i > 3) words += ' ';
        words += argv[i];
    }
    RXSTRING argument{ULONG(words.size()), words.data()};

    ServePackage(&Floor);
    PackageState settings{};
    strcpy(settings.TraceFileName, "stderr");
    if (int rc = StartCalder(&settings)) return rc;
    if (int rc = RegisterRxFunctions()) return rc;
    CallPrologue("floor", 0, nullptr);
    short returnCode = 0;
    long started = RunRexxProgram(program.c_str(), argc > 3 ? &argument : nullptr, &returnCode);
    TermCalder();
    if (started < 0) return int((256 + started) & 0xff);
    return returnCode;
}
