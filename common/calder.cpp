// The package runtime. See calder.h.
#include "calder.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Keeps the state shared by a REXX function package and runs REXX programs for its host. A host
// names its tables with ServePackage and calls StartCalder; a call that finds no valid state
// starts one with defaults by way of TraceCall. Functions are then registered with the
// interpreter, and each handler's arguments, variables and results pass through the helpers here,
// which trace according to RunFlags. This pointer is the one live state, created by StartCalder
// and deleted by TermCalder. The last part starts the interpreter on files, on source in storage
// or on tokenized images.
PackageState* CalderState = nullptr;

namespace {

constexpr uint32_t Mark = ValidMark;
constexpr size_t MaxTraceFileName = sizeof(PackageState::TraceFileName) - 1;

// Checks the mark as well as the pointer: while StartCalder is still filling in a fresh state, the
// mark is normally not yet there, and trace routines that ask here stay silent.
bool Valid() { return CalderState && CalderState->ValidityMark == Mark; }

// Where trace lines go; standard error while no trace file is open.
FILE* Trace() { return CalderState->TraceStream ? CalderState->TraceStream : stderr; }

// Standard output is not among these, because RxSetTraceFile treats the name "stdout" as that of
// an ordinary file.
bool IsStandardStream(FILE* stream) { return stream == stdin || stream == stderr; }

// A standard stream is never closed and stays the trace stream.
void CloseTraceFile() {
    if (!CalderState->TraceStream || IsStandardStream(CalderState->TraceStream)) return;
    fclose(CalderState->TraceStream);
    CalderState->TraceStream = nullptr;
}

// Cuts the name to capacity - 1 characters and always terminates it. memmove allows name to be the
// field itself, as when the result of RxGetTraceFile is handed back to RxSetTraceFile.
void CopyName(char* field, size_t capacity, const char* name) {
    size_t length = strnlen(name, capacity - 1);
    memmove(field, name, length);
    field[length] = '\0';
}

// atoi's reading without its overflow: blanks and tabs, a sign, digits.
int32_t LeadingInteger(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // Unsigned arithmetic wraps where signed overflow would be undefined: "4294967297" gives 1.
    // Reading stops at the first other character, so "12abc" gives 12 and text without digits
    // gives 0.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + uint32_t(*text - '0');
    return int32_t(negative ? 0u - value : value);
}

// The low 32 bits of an address, to match the %x in the trace formats; enough to tell pointers
// apart in a trace, not to recover them.
unsigned Low32(const void* address) { return unsigned(uintptr_t(address)); }

// A null format gives an empty pair of parentheses. Each line is flushed at once, so it is already
// written if the process dies in the call being traced.
void WriteHead(const char* head, const char* name, const char* format, va_list values) {
    FILE* out = Trace();
    fprintf(out, "%s%s(", head, name);
    if (format) vfprintf(out, format, values);
    fputs(")\n", out);
    fflush(out);
}

// Depends on CurrentFunction, which is filled in when a call is traced or when RxSetRunFlags turns
// a pending name into the current one.
void WriteExitLine(const char* value) {
    if (!CalderState || !(CalderState->RunFlags & CallTraceFlag)) return;
    fprintf(Trace(), "++ Exit %s with value \"%s\"\n", CalderState->CurrentFunction, value);
    fflush(Trace());
}

// Puts length characters into the result: the buffer the interpreter
// offered (its length says how large it is) when they fit, else a new
// buffer from the interpreter's allocator.
bool StoreResult(RXSTRING* result, const char* text, size_t length) {
    // On entry strlength is the capacity, on return the length used. With 250 offered, a result of
    // 300 characters gets a new block of 301. The offered buffer is left alone, since it belongs
    // to the interpreter, and no terminator is written in either case.
    if (!result->strptr || length > result->strlength) {
        char* buffer = static_cast<char*>(RexxAllocateMemory(ULONG(length + 1)));
        if (!buffer) return false;
        result->strptr = buffer;
    }
    if (length) memcpy(result->strptr, text, length);
    result->strlength = ULONG(length);
    return true;
}

// Writes number in decimal at the end of buffer; returns where it starts.
char* Decimal(char* end, uint64_t value, bool negative) {
    *end = '\0';
    char* text = end;
    // The body runs at least once, so zero comes out as "0" and not as an empty string. Digits are
    // produced last to first, which is why the text grows backwards from end.
    do {
        *--text = char('0' + value % 10);
        value /= 10;
    } while (value);
    if (negative) *--text = '-';
    return text;
}

// An index of -1 means a plain name; any other is appended as the tail, so "photo." with 3 becomes
// "PHOTO.3". Upper case is needed because the direct variable pool calls look a name up as it is
// spelt.
std::string ComposeName(const char* baseName, int32_t index) {
    std::string name = baseName;
    if (index != -1) name += std::to_string(index);
    FoldToUpper(name.data());
    return name;
}

// Fetches a composed name into request; true when the pool gave a value.
bool Fetch(SHVBLOCK& request, const std::string& name) {
    // The request borrows the characters of name, which may be a temporary in the caller, so after
    // return just the value may be used. The null value pointer asks the interpreter to allocate
    // the value, and on true the caller must release it with RexxFreeMemory.
    request = SHVBLOCK{};
    request.shvcode = RXSHV_FETCH;
    request.shvname.strptr = const_cast<char*>(name.data());
    request.shvname.strlength = ULONG(name.size());
    request.shvnamelen = ULONG(name.size());
    if (RexxVariablePool(&request) == RXSHV_OK) return true;
    // An unset variable answers RXSHV_NEWV with its own name as the value. That counts as a
    // failure here, and the value is released because the caller will not see it.
    if (request.shvvalue.strptr) RexxFreeMemory(request.shvvalue.strptr);
    return false;
}

// What the runtime serves, and whether a host has registered it.
struct Registry {
    const ServedPackage* package = nullptr;
    bool registeredByHost = false;
};
Registry Served;

const FunctionEntry* Functions() { return Served.package ? Served.package->Functions : nullptr; }
const FunctionEntry* Companions() { return Served.package ? Served.package->Companions : nullptr; }

}  // namespace

// Keeps the pointer, not a copy, so the package and its tables must outlive their use. Call it
// before StartCalder, or the package's Initialise does not run.
void ServePackage(const ServedPackage* package) { Served.package = package; }

// ---------------------------------------------------------------------------
// Package state, start-up and shutdown

int StartCalder(const PackageState* settings) {
    CalderState = nullptr;
    PackageState* fresh = new (std::nothrow) PackageState{};
    if (!fresh) {
        fputs("Unable to allocate memory for Global Data\n", stderr);
        return 1;
    }
    CalderState = fresh;
    if (settings) {
        *CalderState = *settings;
        // Cleared before RxSetTraceFile runs, as that closes whatever stream it finds in the
        // state; a copied pointer would close a stream belonging to someone else.
        CalderState->TraceStream = nullptr;  // the settings never carry an open stream
        CalderState->TraceFileName[MaxTraceFileName] = '\0';
        char name[sizeof CalderState->TraceFileName];
        memcpy(name, CalderState->TraceFileName, sizeof name);
        RxSetTraceFile(name);
    } else {
        RxSetTraceFile("stderr");
    }
    CalderState->ValidityMark = Mark;
    // The environment can add flags to those in the settings but not remove any: settings of 1 and
    // a value of "4" give 5.
    if (const char* debug = getenv("MOLVEN_DEBUG")) CalderState->RunFlags |= LeadingInteger(debug);
    return Served.package && Served.package->Initialise ? Served.package->Initialise() : 0;
}

int TermCalder() {
    CallPrologue("TermCalder", 0, nullptr);
    // Shutdown runs while the state and the trace file still exist, so it can trace. If it returns
    // nonzero, both are kept and its code is returned.
    int rc = Served.package && Served.package->Shutdown ? Served.package->Shutdown() : 0;
    if (rc) return CallEpilogue("TermCalder", rc);
    CloseTraceFile();
    delete CalderState;
    CalderState = nullptr;
    // With the state gone, CallEpilogue finds nothing valid, writes no line and just hands back 0.
    return CallEpilogue("TermCalder", 0);
}

int RxSetTraceFile(const char* name) {
    TraceRoutine("RxSetTraceFile", "%s", name);
    if (strcmp(name, "stdin") == 0 || strcmp(name, "stderr") == 0) {
        CloseTraceFile();
        // The fourth character tells the two accepted names apart: 'i' in "stdin", 'e' in
        // "stderr".
        CalderState->TraceStream = name[3] == 'i' ? stdin : stderr;
        CopyName(CalderState->TraceFileName, sizeof CalderState->TraceFileName, name);
        return 0;
    }
    FILE* file = nullptr;
    // The length is tested before the old file is closed, so a name that is too long leaves the
    // current trace running. When fopen fails instead, the old file is already closed and trace
    // lines go to standard error.
    if (strlen(name) <= MaxTraceFileName) {
        CloseTraceFile();
        file = fopen(name, "w");
    }
    if (!file) {
        fprintf(stderr, "ERROR: Could not open trace file: %s for writing\n", name);
        return 1;
    }
    CalderState->TraceStream = file;
    CopyName(CalderState->TraceFileName, sizeof CalderState->TraceFileName, name);
    return 0;
}

const char* RxGetTraceFile() {
    TraceRoutine("RxGetTraceFile", nullptr);
    // This is the live field, not a copy: its text changes with the next RxSetTraceFile, and the
    // pointer dies with the state in TermCalder.
    return CalderState->TraceFileName;
}

void RxSetRunFlags(int32_t flags) {
    TraceRoutine("RxSetRunFlags", "%d", flags);
    if (CalderState->PendingFunction) {  // the running call's exit line may now be traced
        CopyName(CalderState->CurrentFunction, sizeof CalderState->CurrentFunction, CalderState->PendingFunction);
        CalderState->PendingFunction = nullptr;
    }
    // Replaces the whole set of flags, unlike the environment variable in StartCalder, which adds
    // to it.
    CalderState->RunFlags = flags;
}

int32_t RxGetRunFlags() {
    TraceRoutine("RxGetRunFlags", nullptr);
    return CalderState->RunFlags;
}

// ---------------------------------------------------------------------------
// Function registry

namespace {

// RXFUNC_DEFINED, a name that is registered already, counts as success, so registering the same
// table twice does no harm.
bool Registered(APIRET rc) { return rc == RXFUNC_OK || rc == RXFUNC_DEFINED || rc == RXFUNC_NOTREG; }

// The table's rows with trace lines, then the companions' without.
int Register(const char* routine, bool loadedOnly) {
    // A row with a null DisplayName ends the table, though ExternalName is what the interpreter is
    // given. The first refusal returns 1 and leaves the earlier rows registered.
    for (const FunctionEntry* row = Functions(); row && row->DisplayName; ++row) {
        if (loadedOnly && !row->LoadFlag) continue;
        APIRET rc = RexxRegisterFunctionExe(row->ExternalName, row->Handler);
        TraceRoutine(routine, "%s-%d: Registered (EXE) %s with rc = %d\n", __FILE__, __LINE__,
                     row->ExternalName, int(rc));
        if (!Registered(rc)) return 1;
    }
    // The companions' LoadFlag is not consulted: they are registered even when loadedOnly is set.
    for (const FunctionEntry* row = Companions(); row && row->DisplayName; ++row)
        if (!Registered(RexxRegisterFunctionExe(row->ExternalName, row->Handler))) return 1;
    return 0;
}

}  // namespace

int RegisterRxFunctions() {
    TraceRoutine("RegisterRxFunctions", nullptr);
    Served.registeredByHost = true;
    return Register("RegisterRxFunctions", false);
}

int LoadRxFunctions() {
    TraceRoutine("LoadRxFunctions", nullptr);
    // When the host has registered the full table, there is nothing left to load and this reports
    // success.
    return Served.registeredByHost ? 0 : Register("LoadRxFunctions", true);
}

int DeregisterRxFunctions(int report) {
    TraceRoutine("DeregisterRxFunctions", nullptr);
    for (const FunctionEntry* row = Functions(); row && row->DisplayName; ++row) {
        APIRET rc = RexxDeregisterFunction(row->ExternalName);
        // The report goes to standard error whatever the trace file is. Return codes are shown but
        // do not stop the loop.
        if (report) fprintf(stderr, "Deregistering...%s - %d\n", row->ExternalName, int(rc));
    }
    for (const FunctionEntry* row = Companions(); row && row->DisplayName; ++row)
        RexxDeregisterFunction(row->ExternalName);
    return 0;
}

// ---------------------------------------------------------------------------
// Tracing and argument checks

// CallPrologue's slow path: a runtime to start, or a call to trace.
void TraceCall(const char* name, unsigned long count, const RXSTRING* args) {
    if (!Valid()) {
        StartCalder(nullptr);
        // The state is missing here only when its allocation failed; the call then goes on
        // untraced. A failing Initialise leaves the state in place, and its code is not looked at
        // here.
        if (!CalderState) return;
    }
    if (CalderState->RunFlags & CallTraceFlag) {
        FILE* out = Trace();
        fprintf(out, "++\n++ Call %s%s\n", name, count == 0 ? "()" : "");
        for (unsigned long i = 0; i < count; ++i) {
            char shown[61];
            // At most 60 characters of an argument are shown. A null string pointer, an omitted
            // argument, is given length 0 so that nothing is read through it.
            CopyCounted(shown, sizeof shown, args[i].strptr, args[i].strptr ? args[i].strlength : 0);
            fprintf(out, "++ %3ld: \"%s\"\n", long(i + 1), shown);
        }
        fflush(out);
        CopyName(CalderState->CurrentFunction, sizeof CalderState->CurrentFunction, name);
        CalderState->PendingFunction = nullptr;
        return;
    }
    // With call tracing off, just the pointer is kept, which saves a copy on each call. The name
    // must therefore stay valid until the next call or until RxSetRunFlags copies it.
    CalderState->PendingFunction = name;
}

const char* OpenedFunction() {
    if (!Valid()) return "";
    // The pending name goes first because it is the newer one: a traced call clears it when it
    // fills CurrentFunction.
    return CalderState->PendingFunction ? CalderState->PendingFunction : CalderState->CurrentFunction;
}

int32_t CallEpilogue(const char* name, int32_t status) {
    if (Valid() && (CalderState->RunFlags & CallTraceFlag)) {
        fprintf(Trace(), "++\n++ Exiting %s() with %ld\n", name, long(status));
        fflush(Trace());
    }
    return status;
}

void TraceRoutine(const char* name, const char* format, ...) {
    if (!Valid() || !(CalderState->RunFlags & RoutineTraceFlag)) return;
    va_list values;
    va_start(values, format);
    WriteHead(">>>> Call ", name, format, values);
    va_end(values);
}

void ReportRoutine(const char* name, const char* format, ...) {
    // Needs a valid state but no trace flag, so argument errors are written even with tracing off.
    if (!Valid()) return;
    va_list values;
    va_start(values, format);
    WriteHead(">>>> Calling ", name, format, values);
    va_end(values);
}

int ReportArgCount(const char* name, int32_t count, int32_t minimum, int32_t maximum) {
    if (count < minimum) {
        ReportRoutine(name, "*ERROR* Not enough parameters in call to \"%s\". Minimum %d\n", name,
                      minimum);
        return 1;
    }
    // A maximum of 0 means no upper limit: with minimum 2 and maximum 0, nine arguments pass.
    if (maximum != 0 && count > maximum) return ReportTooMany(name, maximum);
    return 0;
}

int ReportTooMany(const char* name, int32_t maximum) {
    ReportRoutine(name, "*ERROR* Too many parameters in call to \"%s\". Maximum %d\n", name,
                  maximum);
    return 1;
}

char* CopyCounted(char* buffer, int32_t size, const char* source, unsigned long length) {
    if (size <= 0) return buffer;
    // size counts the terminator: with a size of 50, a source of 80 characters gives 49 and a
    // '\0'. A size of 0 or less writes nothing.
    unsigned long room = static_cast<unsigned long>(size - 1);
    unsigned long n = length < room ? length : room;
    if (n) memcpy(buffer, source, n);
    buffer[n] = '\0';
    return buffer;
}

// ---------------------------------------------------------------------------
// Variables of the calling program

int SetRexxVariable(const char* name, int32_t nameLength, const char* value,
                    int32_t valueLength) {
    TraceRoutine("SetRexxVariable", "%.*s,%d,%.*s,%d", int(nameLength), name, nameLength,
                 int(valueLength), value, valueLength);
    if (CalderState && (CalderState->RunFlags & VariableTraceFlag)) {
        char shownName[50], shownValue[50];
        CopyCounted(shownName, sizeof shownName, name, nameLength);
        CopyCounted(shownValue, sizeof shownValue, value, valueLength);
        fprintf(Trace(), "*DEBUG* Setting variable \"%s\" to \"%s\".\n", shownName, shownValue);
    }
    // Zeroing the block also leaves shvnext null, which makes this a chain of one request. The
    // name is sent as given, without the folding ComposeName does, so the caller supplies it in
    // upper case.
    SHVBLOCK request{};
    request.shvcode = RXSHV_SET;
    request.shvname.strptr = const_cast<char*>(name);
    request.shvname.strlength = ULONG(nameLength);
    request.shvnamelen = ULONG(nameLength);
    request.shvvalue.strptr = const_cast<char*>(value);
    request.shvvalue.strlength = ULONG(valueLength);
    request.shvvaluelen = ULONG(valueLength);
    APIRET rc = RexxVariablePool(&request);
    // RXSHV_NEWV says that the variable did not exist before and has now been created, which is as
    // good as RXSHV_OK.
    return rc == RXSHV_OK || rc == RXSHV_NEWV ? 0 : 1;
}

RXSTRING* GetRexxVariable(const char* baseName, RXSTRING* result, int32_t index) {
    TraceRoutine("GetRexxVariable", "%s,%x,%d", baseName, Low32(result), index);
    SHVBLOCK request;
    if (!Fetch(request, ComposeName(baseName, index))) return nullptr;
    size_t length = request.shvvalue.strlength;
    // The copy comes from malloc, so the caller releases it with free, not RexxFreeMemory. It is
    // terminated, though strlength leaves the terminator out. On failure result is left untouched.
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy) {
        if (length) memcpy(copy, request.shvvalue.strptr, length);
        copy[length] = '\0';
        result->strptr = copy;
        result->strlength = ULONG(length);
    }
    RexxFreeMemory(request.shvvalue.strptr);
    return copy ? result : nullptr;
}

int32_t* GetRexxVariableNumber(const char* baseName, int32_t* result, int32_t index) {
    TraceRoutine("GetRexxVariableNumber", "%s,%x,%d", baseName, Low32(result), index);
    SHVBLOCK request;
    if (!Fetch(request, ComposeName(baseName, index))) return nullptr;
    // The value is parsed straight from the interpreter's block, so the block is released
    // afterwards, whether or not the text was a number.
    int rc = ParseUnsigned(&request.shvvalue, result);
    RexxFreeMemory(request.shvvalue.strptr);
    return rc == 0 ? result : nullptr;
}

char* FoldToUpper(char* text) {
    for (char* c = text; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 32);
    return text;
}

// ---------------------------------------------------------------------------
// Conversions

int CompareNoCase(const char* text, const char* keyword, int32_t n) {
    auto fold = [](char c) { return static_cast<signed char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (int32_t i = 0; i < n; ++i) {
        signed char a = fold(text[i]), b = fold(keyword[i]);
        if (a != b) return a - b;
        if (b == '\0') return i + 1 < n ? 1 : 0;  // never read past the keyword
    }
    return 0;
}

int ParseSigned(const RXSTRING* argument, int32_t* out) {
    uint32_t value = 0;
    bool negative = false;
    const char* text = argument->strptr;
    unsigned long length = text ? argument->strlength : 0;
    for (unsigned long i = 0; i < length; ++i) {
        // Characters below '0' wrap to large unsigned values, so the single test against 9 rejects
        // both sides. Blanks are refused with -1, and out is then not written. An empty or null
        // argument, or a lone sign, gives 0, and values beyond 32 bits wrap.
        unsigned digit = unsigned(static_cast<unsigned char>(text[i])) - '0';
        if (digit <= 9) {
            value = value * 10 + digit;
        } else if (i == 0 && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
        } else {
            return -1;
        }
    }
    *out = int32_t(negative ? 0u - value : value);
    return 0;
}

// ---------------------------------------------------------------------------
// Results

int RxReturnNumber(RXSTRING* result, int32_t number) {
    TraceRoutine("RxReturnNumber", "%x,%d", Low32(result), number);
    char buffer[16];
    char* end = buffer + sizeof buffer - 1;
    // The magnitude is taken in unsigned arithmetic, since -2147483648 has no positive int32_t.
    // That longest result has 11 characters and fits the buffer.
    char* text = Decimal(end, number < 0 ? 0u - uint32_t(number) : uint32_t(number), number < 0);
    if (!StoreResult(result, text, size_t(end - text))) return 1;
    WriteExitLine(text);
    return 0;
}

int RxReturnPointer(RXSTRING* result, unsigned long handle) {
    TraceRoutine("RxReturnPointer", "%x,%x", Low32(result), unsigned(handle));
    char buffer[24];
    char* end = buffer + sizeof buffer - 1;
    // A null handle is returned as the empty string, not as "0". The largest 64-bit value has 20
    // digits, within the 23 available.
    char* text = handle ? Decimal(end, handle, false) : (*end = '\0', end);
    if (!StoreResult(result, text, size_t(end - text))) return 1;
    WriteExitLine(text);
    return 0;
}

int RxReturnText(RXSTRING* result, const char* text) {
    // The cast is harmless because a release of 0 means the text is read and not freed.
    return RxReturnStringAndFree(result, const_cast<char*>(text), 0);
}

int RxReturnStringAndFree(RXSTRING* result, char* text, int32_t release) {
    size_t length = strlen(text);
    TraceRoutine("RxReturnStringAndFree", "%x,%s Free: %d", Low32(result), text, release);
    if (!StoreResult(result, text, length)) {
        fprintf(stderr, "Unable to allocate %d bytes for return string \"%s\"\n", int(length), text);
        // With release set, ownership passes to this function on failure too, so the caller must
        // not free text after either outcome. The text must then have come from malloc.
        if (release) free(text);
        return 1;
    }
    WriteExitLine(text);
    if (release) free(text);
    return 0;
}

int RxReturnBytes(RXSTRING* result, const void* data, size_t length) {
    TraceRoutine("RxReturnBytes", "%x,%zu", Low32(result), length);
    if (!StoreResult(result, static_cast<const char*>(data), length)) {
        fprintf(stderr, "Unable to allocate %zu bytes for return string\n", length);
        return 1;
    }
    // Traces the count instead of the data, which may hold zero bytes or unprintable ones. The
    // flag is tested first so that the string is not built for nothing.
    if (CalderState && (CalderState->RunFlags & CallTraceFlag)) {
        std::string shown = "(" + std::to_string(length) + " bytes)";
        WriteExitLine(shown.c_str());
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Running a program

namespace {

// Whether the interpreter has been started in this process: before that,
// its cleanup reads another library's thread-specific data as its own.
bool InterpreterStarted = false;

// RexxStart as a command, its result string not looked at.
long Start(const char* name, const RXSTRING* argument, RXSTRING* instore, short* returnCode) {
    InterpreterStarted = true;
    char buffer[250];
    RXSTRING result{sizeof buffer, buffer};
    long rc = long(RexxStart(argument ? 1 : 0, const_cast<RXSTRING*>(argument), name, instore,
                             PackageName, RXCOMMAND, nullptr, returnCode, &result));
    // The interpreter may put a block of its own in place of the offered buffer; that block has to
    // be released here, the local array must not be.
    if (result.strptr && result.strptr != buffer) RexxFreeMemory(result.strptr);
    return rc;
}

// Where the comment that opens at start ends (past its "*/", comments
// nest), or npos when it does not.
size_t CommentEnd(const std::string& source, size_t start) {
    int depth = 0;
    for (size_t i = start; i + 1 < source.size(); ++i) {
        if (source.compare(i, 2, "/*") == 0) {
            ++depth, ++i;
        } else if (source.compare(i, 2, "*/") == 0) {
            if (--depth == 0) return i + 2;
            ++i;
        }
    }
    return std::string::npos;
}

// Whether source certainly holds a clause: past an opening "#!" line,
// blanks, line ends, semicolons, commas and comments (/* */, and "--" to
// the end of the line), a character that begins a token. The interpreter
// fails on a program without a clause in storage, so a source that this
// cannot tell is run from its file.
bool CertainlyHasClause(const std::string& source) {
    // A "#!" line without a line end gives npos, which skips the loop and answers false. The same
    // holds below for an unfinished comment or a "--" on the last line.
    size_t i = source.compare(0, 2, "#!") == 0 ? source.find('\n') : 0;
    while (i < source.size()) {
        char c = source[i];
        // The test of c comes first because strchr also finds the terminator, so a zero byte would
        // pass for a blank.
        if (c && strchr(" \t\r\n\f\v;,", c)) ++i;
        else if (source.compare(i, 2, "--") == 0) i = source.find('\n', i);
        else if (source.compare(i, 2, "/*") == 0) i = CommentEnd(source, i);
        else return c > ' ' && c < 0x7f;
    }
    return false;
}

}  // namespace

long RunRexxProgram(const char* file, const RXSTRING* argument, short* returnCode) {
    return Start(file, argument, nullptr, returnCode);
}

long TokenizeRexxProgram(const char* name, const std::string& source, std::string* image) {
    image->clear();
    // A return of 0 with an empty image means that nothing was tokenized; the caller must look at
    // the image too and run the file instead.
    if (!CertainlyHasClause(source)) return 0;
    RXSTRING instore[2] = {{ULONG(source.size()), const_cast<char*>(source.data())}, {0, nullptr}};
    RXSTRING tokenizeOnly{3, const_cast<char*>("//T")};
    short returnCode = 0;
    long rc = Start(name, &tokenizeOnly, instore, &returnCode);
    if (instore[1].strptr) {
        // The interpreter allocated the image, so it is copied out and its block released at once.
        image->assign(instore[1].strptr, instore[1].strlength);
        RexxFreeMemory(instore[1].strptr);
    }
    return rc;
}

long RunRexxImage(const char* name, const std::string& source, const std::string& image,
                  short* returnCode) {
    // Both slots are filled, so the interpreter runs the image and need not tokenize the source.
    // The strings are lent for the call and, unlike the block in TokenizeRexxProgram, not freed
    // here.
    RXSTRING instore[2] = {{ULONG(source.size()), const_cast<char*>(source.data())},
                           {ULONG(image.size()), const_cast<char*>(image.data())}};
    return Start(name, nullptr, instore, returnCode);
}

int RestartRexxInterpreter() {
    if (InterpreterStarted) ReginaCleanup();
    // OPTIONS SINGLE_INTERPRETER in a program makes its interpreter the one
    // that the interpreter's entry points (registration, the variable pool)
    // reach; the cleanup has freed that one, so the new one is made so.
    char prime[] = "options SINGLE_INTERPRETER";
    RXSTRING instore[2] = {{ULONG(strlen(prime)), prime}, {0, nullptr}};
    short returnCode = 0;
    Start(PackageName, nullptr, instore, &returnCode);
    if (instore[1].strptr) RexxFreeMemory(instore[1].strptr);
    // The functions were registered with the interpreter that the cleanup freed, so they are
    // registered anew, after the priming run has made the new one reachable.
    return RegisterRxFunctions();
}
