// The runtime's state, trace lines, argument checks, registry and result
// operations, called directly (no REXX program runs here). The runtime
// serves a small package of this test's own: it needs nothing else.
#include "calder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// The interpreter's allocator, which a test can make fail.
bool AllocationsFail = false;

// Defined in the test program, this takes the place of the interpreter library's function of the
// same name for calls that the dynamic linker resolves by name, so the runtime's allocations can
// be refused on demand.
extern "C" PVOID APIENTRY RexxAllocateMemory(ULONG size) {
    using Allocate = PVOID (*)(ULONG);
    // RTLD_NEXT finds the definition after this one in the search order; a plain lookup could find
    // this function again and recurse without end. The static keeps the address after the first
    // call.
    static Allocate real = reinterpret_cast<Allocate>(dlsym(RTLD_NEXT, "RexxAllocateMemory"));
    return AllocationsFail ? nullptr : real(size);
}

namespace {

// Serves as the handler of all the test's functions. It sets the length to 0, since on entry that
// field holds the size of the buffer offered and would otherwise pass for a result of that length.
APIRET APIENTRY Nothing(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
    result->strlength = 0;
    return 0;
}

// The value of the calling program's variable V.
APIRET APIENTRY Value(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
    RXSTRING value{};
    if (!GetRexxVariable("V", &value, -1)) return 1;
    size_t length = std::min<size_t>(value.strlength, result->strlength);
    memcpy(result->strptr, value.strptr, length);
    result->strlength = ULONG(length);
    free(value.strptr);
    return 0;
}

// Leaves a trace line as evidence that the runtime called it. RoutineTraceWithoutCallTrace expects
// that line first, so the flags and the trace stream must be in place before this runs.
int Initialise() {
    TraceRoutine("InitialisePackage", nullptr);
    return 0;
}

const FunctionEntry Listed[] = {
    {"KVTESTFIRST", Nothing, "KvTestFirst", 1},
    {"KVTESTLOADER", Nothing, "KvTestLoader", 0},
    {nullptr, nullptr, nullptr, 0},
};
const FunctionEntry Companions[] = {
    {"KVTESTCOMPANION", Nothing, "KvTestCompanion", 1},
    {"KVTESTVALUE", Value, "KvTestValue", 1},
    {nullptr, nullptr, nullptr, 0},
};
// Static data, so the pointer given to ServePackage stays valid through all tests.
const ServedPackage TestPackage = {Listed, Companions, Initialise, nullptr};

// A file that cannot be opened reads as an empty string, so a missing trace shows up as a failed
// comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test starts without a runtime and with its own trace file.
class Runtime : public testing::Test {
protected:
    void SetUp() override {
        // The package has to be known before a runtime starts, because starting calls its
        // Initialise.
        ServePackage(&TestPackage);
        // A value from the surrounding environment would be combined with the flags of every test
        // that starts a runtime.
        unsetenv("MOLVEN_DEBUG");
        // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
        char dir[] = "/tmp/korvid-unit-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        trace_ = dir_ + "/trace.txt";
    }
    void TearDown() override {
        // Tests that called Finish or TermCalder have no state left. The others are ended here,
        // before the directory with their trace file goes.
        if (CurrentState()) TermCalder();
        unsetenv("MOLVEN_DEBUG");
        std::string command = "rm -rf " + dir_;
        ASSERT_EQ(system(command.c_str()), 0);
    }
    // Starts with the given flags, tracing into the trace file.
    void Start(int32_t flags) {
        // Zeroed first, so that only the flags and the trace name differ from the defaults.
        PackageState settings{};
        settings.RunFlags = flags;
        strcpy(settings.TraceFileName, trace_.c_str());
        ASSERT_EQ(StartCalder(&settings), 0);
    }
    // The runtime is ended before the file is read, so that its lines are complete. With
    // CallTraceFlag set, TermCalder adds a last line of its own, which is why those tests expect
    // it at the end.
    std::string Finish() {
        TermCalder();
        return ReadFile(trace_);
    }
    std::string dir_, trace_;
};

// atoi's reading: blanks and tabs before a sign and digits, which end at
// the first other character; the number is combined with the settings' bit.
TEST_F(Runtime, MolvenDebugAddsSwitches) {
    // VariableTraceFlag is 1, so "6xyz" gives 6 | 1 = 7 and "+4 2" stops at the blank and gives 4
    // | 1 = 5. -2 has every bit but the lowest, and adding that one makes -1.
    struct {
        const char* value;
        int32_t flags;
    } const cases[] = {{"  6xyz", 7}, {"\t2", 3}, {" \t \t+4 2", 5}, {"\t\t-2", -1}};
    for (const auto& c : cases) {
        setenv("MOLVEN_DEBUG", c.value, 1);
        Start(VariableTraceFlag);
        EXPECT_EQ(CurrentState()->RunFlags, c.flags) << "'" << c.value << "'";
        // The variable is read when a runtime starts, so each value needs a fresh one.
        TermCalder();
    }
}

TEST_F(Runtime, MolvenDebugWithoutDigitsChangesNothing) {
    // A sign without digits counts as 0, just as text does, and leaves the settings' flags alone.
    for (const char* value : {"", "abc", "-", " +"}) {
        setenv("MOLVEN_DEBUG", value, 1);
        Start(CallTraceFlag);
        EXPECT_EQ(CurrentState()->RunFlags, CallTraceFlag) << "'" << value << "'";
        TermCalder();
    }
}

TEST_F(Runtime, NegativeMolvenDebugSetsEveryBit) {
    setenv("MOLVEN_DEBUG", "-1", 1);
    Start(0);
    EXPECT_EQ(CurrentState()->RunFlags, -1);
}

TEST_F(Runtime, SetRunFlagsReplacesEveryBit) {
    setenv("MOLVEN_DEBUG", "7", 1);
    Start(0);
    // The variable is combined with the flags only at the start. Were it applied again here, the
    // result would be 7.
    RxSetRunFlags(0);
    EXPECT_EQ(RxGetRunFlags(), 0);
}

TEST_F(Runtime, StartWithoutSettingsTracesToStandardError) {
    ASSERT_EQ(StartCalder(nullptr), 0);
    EXPECT_STREQ(RxGetTraceFile(), "stderr");
    EXPECT_EQ(CurrentState()->TraceStream, stderr);
    EXPECT_EQ(CurrentState()->RunFlags, 0);
}

TEST_F(Runtime, CallTraceLines) {
    Start(CallTraceFlag);
    // Longer than the trace shows: an argument's text is cut after 60 characters.
    std::string longArg(100, 'x');
    // The second argument is a null string with no text to point to; its line must show empty
    // quotes.
    RXSTRING args[3] = {{1, const_cast<char*>("a")}, {0, nullptr},
                        {ULONG(longArg.size()), longArg.data()}};
    CallPrologue("GDIMAGELINE", 3, args);
    CallPrologue("GDNOTHING", 0, nullptr);
    // The exit code passes through unchanged, so a caller can return the call's value directly.
    EXPECT_EQ(CallEpilogue("korvid", 3), 3);
    EXPECT_EQ(Finish(), "++\n++ Call GDIMAGELINE\n++   1: \"a\"\n++   2: \"\"\n++   3: \"" +
                            std::string(60, 'x') +
                            "\"\n++\n++ Call GDNOTHING()\n++\n++ Exiting korvid() with 3\n"
                            "++\n++ Call TermCalder()\n");
}

TEST_F(Runtime, RoutineTraceWithoutCallTrace) {
    // Starting already gives the first expected line, from Initialise. CallPrologue adds none, as
    // its lines belong to the call trace, and so does that of TermCalder.
    Start(RoutineTraceFlag);
    CallPrologue("GDX", 0, nullptr);
    RxSetRunFlags(RoutineTraceFlag);
    RxGetRunFlags();
    EXPECT_EQ(Finish(), ">>>> Call InitialisePackage()\n>>>> Call RxSetRunFlags(4)\n"
                        ">>>> Call RxGetRunFlags()\n");
}

TEST_F(Runtime, CurrentFunctionIsCutToItsField) {
    Start(CallTraceFlag);
    std::string name(150, 'n');
    CallPrologue(name.c_str(), 0, nullptr);
    // The 150 characters are cut to 99 and a terminating NUL. Without that NUL this conversion
    // would read on past the name.
    EXPECT_EQ(std::string(CurrentState()->CurrentFunction), std::string(99, 'n'));
}

TEST_F(Runtime, TracingSwitchedOnInACallNamesThatCallOnExit) {
    Start(0);
    CallPrologue("GDEARLIER", 0, nullptr);
    // The prologue notes the name even while tracing is off, and the later call replaces the
    // earlier, so the exit line can name GDVARIABLE although its entry was never traced.
    CallPrologue("GDVARIABLE", 0, nullptr);
    RxSetRunFlags(CallTraceFlag);
    char buffer[256];
    RXSTRING result{sizeof buffer, buffer};
    RxReturnNumber(&result, 0);
    EXPECT_EQ(Finish(), "++ Exit GDVARIABLE with value \"0\"\n++\n++ Call TermCalder()\n");
}

TEST_F(Runtime, ArgumentCountReportsWhateverTheFlags) {
    Start(0);
    // The arguments are the name, the number given, the minimum and the maximum; 1 means refused.
    // A maximum of 0 means no upper limit, so 40 arguments pass in the last call.
    EXPECT_EQ(CheckArgCount("GDF", 1, 2, 2), 1);
    EXPECT_EQ(CheckArgCount("GDF", 3, 2, 2), 1);
    EXPECT_EQ(CheckArgCount("GDF", 2, 2, 2), 0);
    EXPECT_EQ(CheckArgCount("GDF", 40, 2, 0), 0);
    EXPECT_EQ(Finish(),
              ">>>> Calling GDF(*ERROR* Not enough parameters in call to \"GDF\". Minimum 2\n)\n"
              ">>>> Calling GDF(*ERROR* Too many parameters in call to \"GDF\". Maximum 2\n)\n");
}

TEST_F(Runtime, TraceFileFailureKeepsTheNameAndStandardError) {
    Start(0);
    // Starts from standard error, so that the name and stream checked at the end differ from those
    // Start set.
    ASSERT_EQ(RxSetTraceFile("stderr"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RxSetTraceFile((dir_ + "/missing/trace").c_str()), 1);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "ERROR: Could not open trace file: " + dir_ + "/missing/trace for writing\n");
    EXPECT_STREQ(RxGetTraceFile(), "stderr");
    EXPECT_EQ(CurrentState()->TraceStream, stderr);
}

TEST_F(Runtime, TraceFileAfterStandardError) {
    Start(CallTraceFlag);
    ASSERT_EQ(RxSetTraceFile("stderr"), 0);
    // Leaving standard error for a file must not close it as an ordinary trace file would be
    // closed: the whole process shares it.
    ASSERT_EQ(RxSetTraceFile(trace_.c_str()), 0);
    EXPECT_EQ(RxGetTraceFile(), trace_);
    CallPrologue("GDAFTER", 0, nullptr);
    EXPECT_EQ(Finish(), "++\n++ Call GDAFTER()\n++\n++ Call TermCalder()\n");
    // Standard error is still open: what is written to it arrives.
    testing::internal::CaptureStderr();
    EXPECT_GE(fputs("still open", stderr), 0);
    fflush(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "still open");
}

TEST_F(Runtime, OverlongTraceFileNameIsRefused) {
    Start(0);
    std::string name = dir_ + "/" + std::string(300, 'f');
    testing::internal::CaptureStderr();
    // The message is captured only to keep it out of the test's output. What counts is the 1 and
    // that the earlier name stays in force.
    EXPECT_EQ(RxSetTraceFile(name.c_str()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(RxGetTraceFile(), trace_);
}

TEST_F(Runtime, NamesDifferingInCaseAreFiles) {
    Start(0);
    std::string path = dir_ + "/STDERR";
    EXPECT_EQ(RxSetTraceFile(path.c_str()), 0);
    EXPECT_EQ(RxGetTraceFile(), path);
    // No flag is set, so no trace line has been written yet: the file exists because setting the
    // name opens it at once.
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    EXPECT_NE(CurrentState()->TraceStream, stderr);
}

TEST_F(Runtime, AfterShutdownNothingIsWrittenAndPrologueRestarts) {
    Start(CallTraceFlag);
    TermCalder();
    EXPECT_EQ(CurrentState(), nullptr);
    testing::internal::CaptureStderr();
    // Without a state there are no flags and no stream to consult, but the exit code still has to
    // come back.
    EXPECT_EQ(CallEpilogue("korvid", 5), 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The new runtime starts with defaults: neither the flags nor the trace file of the one that
    // ended carry over. TearDown ends it.
    CallPrologue("GDFRESH", 0, nullptr);
    ASSERT_NE(CurrentState(), nullptr);
    EXPECT_EQ(CurrentState()->RunFlags, 0);
    EXPECT_STREQ(RxGetTraceFile(), "stderr");
}

TEST_F(Runtime, ReturnNumberAndPointer) {
    Start(CallTraceFlag);
    CallPrologue("GDF", 0, nullptr);
    char buffer[256];
    // strlength has two meanings: on entry the room in the buffer, on return the length of the
    // result. After "-5" it is 2, and a next call without a reset would see a buffer of two bytes.
    RXSTRING result{sizeof buffer, buffer};
    EXPECT_EQ(RxReturnNumber(&result, -5), 0);
    EXPECT_EQ(std::string(result.strptr, result.strlength), "-5");
    result = {sizeof buffer, buffer};  // the interpreter offers its buffer afresh each call
    // A null pointer becomes an empty string and not "0", while any other value is given in
    // decimal.
    EXPECT_EQ(RxReturnPointer(&result, 0), 0);
    EXPECT_EQ(result.strlength, 0u);
    result = {sizeof buffer, buffer};
    EXPECT_EQ(RxReturnPointer(&result, 17), 0);
    EXPECT_EQ(std::string(result.strptr, result.strlength), "17");
    EXPECT_EQ(Finish(), "++\n++ Call GDF()\n++ Exit GDF with value \"-5\"\n"
                        "++ Exit GDF with value \"\"\n++ Exit GDF with value \"17\"\n"
                        "++\n++ Call TermCalder()\n");
}

TEST_F(Runtime, LongResultsGoToTheInterpretersAllocator) {
    Start(0);
    char buffer[256];
    RXSTRING result{sizeof buffer, buffer};
    // Exactly as long as the buffer. It still fits, since a result is counted by its length and
    // needs no room for a NUL.
    std::string fits(256, 'a');
    EXPECT_EQ(RxReturnText(&result, fits.c_str()), 0);
    EXPECT_EQ(result.strptr, buffer);
    EXPECT_EQ(result.strlength, 256u);
    std::string longer(257, 'b');
    // The result is not reset here because its length, 256, happens to equal the buffer's full
    // size.
    EXPECT_EQ(RxReturnText(&result, longer.c_str()), 0);
    EXPECT_NE(result.strptr, buffer);
    EXPECT_EQ(std::string(result.strptr, result.strlength), longer);
    // Memory from the interpreter's allocator belongs to the receiver of the result, here the
    // test, and must go back through the matching function.
    RexxFreeMemory(result.strptr);
}

TEST_F(Runtime, ReturnStringAndFreeReleasesTheText) {
    Start(0);
    char buffer[256];
    RXSTRING result{sizeof buffer, buffer};
    // The text must come from malloc, as the last argument, 1, hands it over to be freed. It may
    // not be used after the call.
    char* text = strdup("handed over");
    EXPECT_EQ(RxReturnStringAndFree(&result, text, 1), 0);  // released: no leak
    EXPECT_EQ(std::string(result.strptr, result.strlength), "handed over");
}

// The result buffer's size is what the interpreter says it is, not the
// usual 256: a text longer than the buffer offered goes to a new one.
TEST_F(Runtime, ResultsLongerThanTheBufferOfferedGoElsewhere) {
    Start(0);
    char small[8];
    RXSTRING result{sizeof small, small};
    // Eight characters fill the eight bytes; the nine of the next text do not fit.
    EXPECT_EQ(RxReturnText(&result, "eight ch"), 0);
    EXPECT_EQ(result.strptr, small);
    result = {sizeof small, small};
    EXPECT_EQ(RxReturnText(&result, "nine char"), 0);
    EXPECT_NE(result.strptr, small);
    EXPECT_EQ(std::string(result.strptr, result.strlength), "nine char");
    RexxFreeMemory(result.strptr);
}

// A text handed over for release is released also when the result cannot
// be set (the leak shows in the sanitizer build).
TEST_F(Runtime, ReturnStringAndFreeReleasesTheTextWhenItFails) {
    Start(0);
    char buffer[4];
    RXSTRING result{sizeof buffer, buffer};
    char* text = strdup("longer than the buffer");
    AllocationsFail = true;
    testing::internal::CaptureStderr();
    int status = RxReturnStringAndFree(&result, text, 1);
    // Switched off again before the checks, so that the failure stays limited to this one call.
    // The 22 bytes in the message are the text's length without a NUL.
    AllocationsFail = false;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to allocate 22 bytes for return string \"longer than the buffer\"\n");
    // On failure the result still points at the caller's buffer and not at null.
    EXPECT_EQ(result.strptr, buffer);
}

// The listed rows are registered with trace lines and reported when dropped;
// the companions are registered and dropped with them, silently.
TEST_F(Runtime, CompanionsAreRegisteredAndDroppedSilently) {
    Start(RoutineTraceFlag);
    ASSERT_EQ(RegisterRxFunctions(), 0);
    EXPECT_EQ(RexxQueryFunction("KVTESTFIRST"), RXFUNC_OK);
    EXPECT_EQ(RexxQueryFunction("KVTESTCOMPANION"), RXFUNC_OK);
    testing::internal::CaptureStderr();
    // The argument 1 asks for the report on standard error, one line for each listed row in table
    // order with its return code.
    DeregisterRxFunctions(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Deregistering...KVTESTFIRST - 0\nDeregistering...KVTESTLOADER - 0\n");
    // The companion does not appear in the report, so only this query shows that it was dropped
    // too.
    EXPECT_NE(RexxQueryFunction("KVTESTCOMPANION"), RXFUNC_OK);
    std::string trace = Finish();
    EXPECT_NE(trace.find("Registered (EXE) KVTESTFIRST with rc = 0"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Registered (EXE) KVTESTLOADER with rc = 0"), std::string::npos) << trace;
    // The row's name contains this word, so a trace line about it, whatever its wording, would be
    // found.
    EXPECT_EQ(trace.find("COMPANION"), std::string::npos) << trace;
}

// Bytes, NULs included, in the buffer offered or a new one.
TEST_F(Runtime, ReturnBytesKeepsEveryByte) {
    Start(0);
    char buffer[8];
    RXSTRING result{sizeof buffer, buffer};
    // A NUL in the middle and one at the end: taking the length from the text would stop after
    // "P".
    const char data[] = {'P', 0, 'N', 'G', 0};
    EXPECT_EQ(RxReturnBytes(&result, data, sizeof data), 0);
    EXPECT_EQ(std::string(result.strptr, result.strlength), std::string(data, sizeof data));
    EXPECT_EQ(result.strptr, buffer);
    std::string large(1000, '\0');
    // A mark in the very last byte shows that the copy reaches the end; zeros alone could hide a
    // short one.
    large[999] = 'z';
    result = {sizeof buffer, buffer};
    EXPECT_EQ(RxReturnBytes(&result, large.data(), large.size()), 0);
    EXPECT_EQ(std::string(result.strptr, result.strlength), large);
    RexxFreeMemory(result.strptr);
    result = {sizeof buffer, buffer};
    // No bytes at a null pointer is a valid empty result, not an error.
    EXPECT_EQ(RxReturnBytes(&result, nullptr, 0), 0);
    EXPECT_EQ(result.strlength, 0u);
}

// A program that a host runs again and again, tokenized once: its return
// code, or minus the interpreter's error (or the tokenizing's).
int RunAsImage(const std::string& source) {
    std::string image;
    long rc = TokenizeRexxProgram("prog", source, &image);
    if (rc != 0) return int(rc);
    short returnCode = 0;
    rc = RunRexxImage("prog", source, image, &returnCode);
    return rc < 0 ? int(rc) : returnCode;
}

// The interpreter fails on a program without a clause held in storage: a
// source that may lack one gets no image (its host runs it from its file),
// every other source gets one, which runs.
TEST_F(Runtime, OnlySourcesWithAClauseAreTokenized) {
    struct {
        std::string source;
        bool image;
    } const cases[] = {
        {"", false},
        {" \t\r\n\f\v", false},
        {";;\n,", false},
        {"/* a comment /* nested */ and its end */", false},
        {"-- a line comment", false},
        {"#!/usr/bin/korvid\n", false},
        {"#!/usr/bin/korvid", false},
        {"/* a comment never closed", false},
        {std::string("\0exit 3", 7), false},
        {"\x80 exit 3", false},
        {"exit 3", true},
        {"#!/usr/bin/korvid\nexit 3", true},
        {"/* a /* b */ c */ -- d\n;exit 3", true},
        {"--\n\texit 3", true},
        {"a: exit 3", true},
    };
    for (const auto& c : cases) {
        std::string image;
        EXPECT_EQ(TokenizeRexxProgram("prog", c.source, &image), 0) << c.source;
        EXPECT_EQ(!image.empty(), c.image) << c.source;
        if (!c.image) continue;
        short returnCode = 0;
        EXPECT_EQ(RunRexxImage("prog", c.source, image, &returnCode), 0) << c.source;
        EXPECT_EQ(returnCode, 3) << c.source;
    }
}

// A syntax error is the interpreter's report under the program's name, as
// in a run, and no image.
TEST_F(Runtime, SyntaxErrorsAreReportedWhenTokenizing) {
    std::string image = "stale";
    testing::internal::CaptureStderr();
    EXPECT_EQ(TokenizeRexxProgram("/where/prog.rexx", "say 'a", &image), -6);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Error 6 running \"/where/prog.rexx\", line 1"), std::string::npos) << report;
    EXPECT_TRUE(image.empty());
}

// The same image, run again and again, starts from nothing each time; its
// source shows in the interpreter's reports.
TEST_F(Runtime, ImagesRunAgainFromTheStart) {
    ASSERT_EQ(RestartRexxInterpreter(), 0);
    const std::string source = "if symbol('N') = 'VAR' then exit 9\nn = 1\nsay 'x' + 1\nexit 4";
    std::string image;
    ASSERT_EQ(TokenizeRexxProgram("prog", source, &image), 0);
    for (int run = 0; run < 3; ++run) {
        short returnCode = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunRexxImage("prog", source, image, &returnCode), -41);
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("3 +++ say 'x' + 1"), std::string::npos) << report;
    }
}

// What a program leaves in the interpreter (the queue, a function it
// dropped) is gone after a restart, and the package's functions are back.
TEST_F(Runtime, RestartLeavesNothingOfTheLastProgram) {
    ASSERT_EQ(RestartRexxInterpreter(), 0);
    EXPECT_EQ(RunAsImage("queue 'secret'; call RxFuncDrop 'KVTESTFIRST'; exit 0"), 0);
    EXPECT_EQ(RunAsImage("exit queued() * 10 + RxFuncQuery('KVTESTFIRST')"), 11);
    ASSERT_EQ(RestartRexxInterpreter(), 0);
    EXPECT_EQ(RunAsImage("exit queued() * 10 + RxFuncQuery('KVTESTFIRST')"), 0);
}

// OPTIONS SINGLE_INTERPRETER makes the program's interpreter the one the
// interpreter's entry points reach; a restart frees it, and the functions
// registered next, and the variables they read, are the new one's.
TEST_F(Runtime, RestartAfterASingleInterpreterProgram) {
    ASSERT_EQ(RestartRexxInterpreter(), 0);
    EXPECT_EQ(RunAsImage("options SINGLE_INTERPRETER; exit 0"), 0);
    ASSERT_EQ(RestartRexxInterpreter(), 0);
    EXPECT_EQ(RunAsImage("v = 'seen'; exit length(KvTestValue())"), 4);
    EXPECT_EQ(RunAsImage("v = 'again'; exit length(KvTestValue())"), 5);
}

}  // namespace
