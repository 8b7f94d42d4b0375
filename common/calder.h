// The package runtime: the one place that talks to the REXX interpreter.
//
// It keeps the process-wide package state (trace switches, trace stream,
// current function), registers the function table, traces calls and
// runtime routines, checks argument counts, reads and sets variables of
// the calling program, converts argument strings and writes results.
// It knows nothing about what the functions of the package do.
#pragma once

#define INCL_RXSHV
#define INCL_RXFUNC
#include <rexxsaa.h>

#include <cstdint>
#include <cstdio>
#include <string>

// Trace switches in RunFlags.
constexpr int32_t VariableTraceFlag = 1;
constexpr int32_t CallTraceFlag = 2;
constexpr int32_t RoutineTraceFlag = 4;

constexpr const char* PackageName = "korvid";
constexpr const char* PackageVersion = "1.0.0";
constexpr const char* PackageDate = "20 Sep 2000";

// The size of the result buffer that the interpreter offers a function.
constexpr unsigned long DefaultResultSize = 256;

struct PackageState {
    int32_t RunFlags;
    char CurrentFunction[100];
    FILE* TraceStream;
    char TraceFileName[260];
    uint32_t ValidityMark;
    // The running call's name while it is not yet copied into
    // CurrentFunction: only a traced call needs the copy.
    const char* PendingFunction;
};

constexpr uint32_t ValidMark = 0x4b6f7276;  // "Korv"

// One row of the function table. A null DisplayName ends the table.
struct FunctionEntry {
    const char* ExternalName;
    RexxFunctionHandler* Handler;
    const char* DisplayName;
    int LoadFlag;
};

// What the runtime serves, handed to it by a host or a library before
// anything else: the package's tables and its start-up and shutdown hooks.
struct ServedPackage {
    const FunctionEntry* Functions;   // registered with trace lines, dropped with reports
    const FunctionEntry* Companions;  // registered and dropped after them, silently
    int (*Initialise)();              // called by StartCalder
    int (*Shutdown)();                // called by TermCalder
};
void ServePackage(const ServedPackage* package);

// Package state, start-up and shutdown.
int StartCalder(const PackageState* settings);
int TermCalder();
int RxSetTraceFile(const char* name);
const char* RxGetTraceFile();
void RxSetRunFlags(int32_t flags);
int32_t RxGetRunFlags();
// The current state, or null when the runtime is not started.
extern PackageState* CalderState;
inline PackageState* CurrentState() { return CalderState; }

// Function registry. A host registers the whole table before it runs a
// program; a library loaded into a plain interpreter registers the rows
// with a load flag when the program calls its loading function. The
// companion table follows the table, silently, in each.
int RegisterRxFunctions();
int LoadRxFunctions();
int DeregisterRxFunctions(int report);

// Tracing and argument checks.
void TraceCall(const char* name, unsigned long count, const RXSTRING* args);
// Inline: while calls are not traced, the opening of a call is one store.
inline void CallPrologue(const char* name, unsigned long count, const RXSTRING* args) {
    PackageState* state = CalderState;
    if (state && state->ValidityMark == ValidMark && !(state->RunFlags & CallTraceFlag)) {
        state->PendingFunction = name;
        return;
    }
    TraceCall(name, count, args);
}
int32_t CallEpilogue(const char* name, int32_t status);
// The name under which the function was called whose call CallPrologue
// opened last, or "" while the runtime is not started. The interpreter's
// own text: read it only while that call runs.
const char* OpenedFunction();
void TraceRoutine(const char* name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void ReportRoutine(const char* name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int ReportArgCount(const char* name, int32_t count, int32_t minimum, int32_t maximum);
// The report of too many arguments for a function that takes at most
// maximum, also 0 (which CheckArgCount reads as no limit); returns 1.
int ReportTooMany(const char* name, int32_t maximum);
// Inline: nearly every call has the right count, and every call checks it.
inline int CheckArgCount(const char* name, int32_t count, int32_t minimum, int32_t maximum) {
    if (count >= minimum && (maximum == 0 || count <= maximum)) return 0;
    return ReportArgCount(name, count, minimum, maximum);
}
char* CopyCounted(char* buffer, int32_t size, const char* source, unsigned long length);

// True when call tracing is on: lets callers skip building trace text.
inline bool CallTracing() {
    PackageState* state = CurrentState();
    return state && (state->RunFlags & CallTraceFlag);
}

// Variables of the calling REXX program.
int SetRexxVariable(const char* name, int32_t nameLength, const char* value,
                    int32_t valueLength);
// The copy in result->strptr belongs to the caller (release with free).
RXSTRING* GetRexxVariable(const char* baseName, RXSTRING* result, int32_t index);
int32_t* GetRexxVariableNumber(const char* baseName, int32_t* result, int32_t index);
char* FoldToUpper(char* text);

// Conversions: 0 on success, -1 on failure (the value is then untouched).
int CompareNoCase(const char* text, const char* keyword, int32_t n);
// Inline: nearly every argument of every call goes through it.
inline int ParseUnsigned(const RXSTRING* argument, int32_t* out) {
    uint32_t value = 0;
    const char* text = argument->strptr;
    unsigned long length = text ? argument->strlength : 0;
    for (unsigned long i = 0; i < length; ++i) {
        unsigned digit = unsigned(static_cast<unsigned char>(text[i])) - '0';
        if (digit > 9) return -1;
        value = value * 10 + digit;  // wraps modulo 2^32
    }
    *out = int32_t(value);
    return 0;
}
int ParseSigned(const RXSTRING* argument, int32_t* out);

// Results: 0 when the result is set, 1 when it cannot be.
int RxReturnNumber(RXSTRING* result, int32_t number);
// A handle of 0 stands for no object and gives the empty result.
int RxReturnPointer(RXSTRING* result, unsigned long handle);
int RxReturnText(RXSTRING* result, const char* text);
// The empty result, RxReturnText(result, "") without its cost while no
// trace line is to be written.
inline int RxReturnEmpty(RXSTRING* result) {
    PackageState* state = CurrentState();
    if (!result->strptr || (state && (state->RunFlags & (CallTraceFlag | RoutineTraceFlag))))
        return RxReturnText(result, "");
    result->strlength = 0;
    return 0;
}
// With release set, text is a malloc'ed buffer handed over by the caller.
int RxReturnStringAndFree(RXSTRING* result, char* text, int32_t release);
// Any bytes, NULs included (image data); traced as their count.
int RxReturnBytes(RXSTRING* result, const void* data, size_t length);

// Runs one REXX program file; returns RexxStart's value, sets returnCode.
long RunRexxProgram(const char* file, const RXSTRING* argument, short* returnCode);

// A host that runs many programs in one process (korvid-fcgi) tokenizes
// each once, runs its image for every request, and starts the interpreter
// afresh after each run.
//
// Tokenizes source, reporting its syntax errors under name as a run would;
// returns RexxStart's value. The interpreter cannot hold a program without
// a clause in storage: for a source that may have none, image stays empty
// and the program is to be run from its file.
long TokenizeRexxProgram(const char* name, const std::string& source, std::string* image);
// Runs a tokenized program without an argument (its source shows in the
// interpreter's reports); returns RexxStart's value, sets returnCode.
long RunRexxImage(const char* name, const std::string& source, const std::string& image,
                  short* returnCode);
// Discards everything the interpreter holds (variables, the queue, the
// functions and streams a program added) and registers the package's
// functions in a new one; 0, or 1 when a row is refused.
int RestartRexxInterpreter();
