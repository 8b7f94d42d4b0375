// The function reference (docs/functions.md) against the function table:
// every function of the table has its own entry, with a synopsis whose
// arguments agree with the counts that the function accepts, and a link in
// the index; no entry names a function that the table lacks.
//
// An entry is a heading "### Name" followed by a fenced block whose first
// line is the synopsis "Name(a, b [, c])": bracketed arguments are
// optional, and "..." stands for any number. The counts a function accepts
// are found by calling it with too few and too many arguments and reading
// the argument-count report that it writes to the trace file.
#include "calder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source tree, from the CMakeCache.txt of the build tree that holds
// this test (it runs in that tree, and its executable lives there).
std::string SourceDir() {
    std::vector<std::string> starts;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) starts.push_back(buffer);
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) starts.push_back(std::string(buffer, size_t(n)));
    for (std::string dir : starts) {
        while (!dir.empty()) {
            std::ifstream cache(dir + "/CMakeCache.txt");
            for (std::string line; std::getline(cache, line);) {
                const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
                if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
            }
            size_t slash = dir.find_last_of('/');
            if (slash == std::string::npos) break;
            dir.erase(slash);
        }
    }
    return {};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Counts {
    int minimum = -1;
    int maximum = -1;  // 0: no upper limit
};

bool operator==(const Counts& a, const Counts& b) {
    return a.minimum == b.minimum && a.maximum == b.maximum;
}

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "minimum " << c.minimum << ", maximum "
               << (c.maximum ? std::to_string(c.maximum) : std::string("none"));
}

// "a, b [, c]" -> 2 and 3; "[...]" -> 0 and none.
Counts ParseSynopsis(const std::string& arguments) {
    Counts counts{0, 0};
    std::string required = arguments.substr(0, arguments.find('['));
    std::string optional =
        arguments.find('[') == std::string::npos ? "" : arguments.substr(arguments.find('['));
    auto countWords = [](const std::string& list) {
        int n = 0;
        std::stringstream in(list);
        for (std::string item; std::getline(in, item, ',');)
            if (item.find_first_not_of(" []") != std::string::npos) ++n;
        return n;
    };
    counts.minimum = countWords(required);
    counts.maximum = optional.find("...") != std::string::npos
                         ? 0
                         : counts.minimum + countWords(optional);
    return counts;
}

// GitHub's anchor for a heading of one word.
std::string Anchor(const std::string& name) {
    std::string anchor;
    for (char c : name) anchor += char(tolower(static_cast<unsigned char>(c)));
    return anchor;
}

class Reference : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("MOLVEN_DEBUG");
        source_ = SourceDir();
        ASSERT_FALSE(source_.empty()) << "no CMakeCache.txt above the test";
        text_ = ReadFile(source_ + "/docs/functions.md");
        ASSERT_FALSE(text_.empty()) << "cannot read " << source_ << "/docs/functions.md";
        lines_ = Lines(text_);
        for (const FunctionEntry* row = FunctionTable; row->DisplayName; ++row)
            table_.push_back(row);
    }

    // Line numbers of the headings "### name".
    std::vector<size_t> Headings(const std::string& name) const {
        std::vector<size_t> found;
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i] == "### " + name) found.push_back(i);
        return found;
    }

    // The synopsis of the entry that starts at a heading, or "".
    std::string Synopsis(size_t heading) const {
        for (size_t i = heading + 1; i < lines_.size(); ++i) {
            if (lines_[i].compare(0, 1, "#") == 0) return {};
            if (lines_[i].compare(0, 3, "```") == 0)
                return i + 1 < lines_.size() ? lines_[i + 1] : std::string();
        }
        return {};
    }

    std::string source_;
    std::string text_;
    std::vector<std::string> lines_;
    std::vector<const FunctionEntry*> table_;
};

TEST_F(Reference, EveryFunctionHasOneEntry) {
    for (const FunctionEntry* row : table_)
        EXPECT_EQ(Headings(row->DisplayName).size(), 1u)
            << "docs/functions.md needs one heading \"### " << row->DisplayName << "\"";
}

TEST_F(Reference, EveryEntryIsAFunctionOfTheTable) {
    std::set<std::string> names;
    for (const FunctionEntry* row : table_) names.insert(row->DisplayName);
    for (const std::string& line : lines_) {
        if (line.compare(0, 6, "### Gd") != 0) continue;
        EXPECT_TRUE(names.count(line.substr(4)))
            << "\"" << line << "\" names no function of the table";
    }
}

TEST_F(Reference, EveryEntryHasASynopsisOfItsName) {
    for (const FunctionEntry* row : table_) {
        std::vector<size_t> at = Headings(row->DisplayName);
        if (at.empty()) continue;  // reported above
        std::string synopsis = Synopsis(at[0]);
        std::string head = std::string(row->DisplayName) + "(";
        EXPECT_EQ(synopsis.compare(0, head.size(), head), 0)
            << row->DisplayName << ": the synopsis \"" << synopsis << "\" must start with " << head;
        EXPECT_EQ(synopsis.empty() ? ' ' : synopsis.back(), ')')
            << row->DisplayName << ": the synopsis \"" << synopsis << "\" must end with )";
    }
}

TEST_F(Reference, TheIndexCountsTheFunctionsOfTheTable) {
    const std::string words = "The ";
    size_t at = text_.find("# Index of functions");
    ASSERT_NE(at, std::string::npos) << "no heading \"# Index of functions\"";
    at = text_.find(words, at);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(atoi(text_.c_str() + at + words.size()), int(table_.size()))
        << "the index should say how many functions the table has";
}

TEST_F(Reference, TheIndexLinksEveryEntry) {
    for (const FunctionEntry* row : table_) {
        std::string link = std::string("[") + row->DisplayName + "](#" + Anchor(row->DisplayName) + ")";
        EXPECT_NE(text_.find(link), std::string::npos) << "no link " << link;
    }
}

TEST_F(Reference, EveryLinkLeadsToAHeading) {
    // Anchors of all headings, as GitHub makes them.
    std::set<std::string> anchors;
    for (const std::string& line : lines_) {
        if (line.empty() || line[0] != '#') continue;
        std::string title = line.substr(line.find_first_not_of('#'));
        std::string anchor;
        for (char c : title) {
            unsigned char u = static_cast<unsigned char>(c);
            if (isalnum(u) || c == '-' || c == '_') anchor += char(tolower(u));
            else if (c == ' ') anchor += '-';
        }
        anchors.insert(anchor.substr(anchor.find_first_not_of('-')));
    }
    for (size_t at = text_.find("](#"); at != std::string::npos; at = text_.find("](#", at + 1)) {
        size_t end = text_.find(')', at);
        std::string anchor = text_.substr(at + 3, end - at - 3);
        EXPECT_TRUE(anchors.count(anchor)) << "the link #" << anchor << " leads to no heading";
    }
}

// The argument counts, from calls with too few and too many arguments.
class Counting : public Reference {
protected:
    void SetUp() override {
        Reference::SetUp();
        char dir[] = "/tmp/kvdocs-unit-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        PackageState settings{};
        strcpy(settings.TraceFileName, (dir_ + "/trace.txt").c_str());
        ASSERT_EQ(StartCalder(&settings), 0);
    }
    void TearDown() override {
        if (CurrentState()) TermCalder();
        std::string command = "rm -rf " + dir_;
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // What the function reports for a call with count arguments: the limit
    // of a "Minimum"/"Maximum" report, or -1 when it accepted the call.
    int Limit(const FunctionEntry* row, unsigned long count, const char* word) {
        std::string trace = dir_ + "/trace.txt";
        size_t before = ReadFile(trace).size();
        std::vector<RXSTRING> args(count);
        char zero[] = "0";
        for (RXSTRING& arg : args) arg = {1, zero};
        char buffer[DefaultResultSize];
        RXSTRING result{sizeof buffer, buffer};
        row->Handler(row->ExternalName, count, count ? args.data() : nullptr, "", &result);
        std::string report = ReadFile(trace).substr(before);
        size_t at = report.find(word);
        if (at == std::string::npos) return -1;
        return atoi(report.c_str() + at + strlen(word));
    }

    Counts Accepted(const FunctionEntry* row) {
        Counts counts;
        int minimum = Limit(row, 0, "Minimum ");
        counts.minimum = minimum < 0 ? 0 : minimum;
        int maximum = Limit(row, 40, "Maximum ");
        counts.maximum = maximum < 0 ? 0 : maximum;
        return counts;
    }

    std::string dir_;
};

TEST_F(Counting, EverySynopsisHasTheArgumentsThatTheFunctionTakes) {
    for (const FunctionEntry* row : table_) {
        std::vector<size_t> at = Headings(row->DisplayName);
        if (at.empty()) continue;
        std::string synopsis = Synopsis(at[0]);
        size_t open = synopsis.find('('), close = synopsis.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        Counts documented = ParseSynopsis(synopsis.substr(open + 1, close - open - 1));
        EXPECT_EQ(documented, Accepted(row)) << row->DisplayName << ": synopsis " << synopsis;
    }
}

// The reading of synopses itself.
TEST(Synopsis, CountsRequiredOptionalAndAnyArguments) {
    EXPECT_EQ(ParseSynopsis("image, x1, y1, x2, y2, colour"), (Counts{6, 6}));
    EXPECT_EQ(ParseSynopsis("name [, value]"), (Counts{1, 2}));
    EXPECT_EQ(ParseSynopsis("[UNLOAD]"), (Counts{0, 1}));
    EXPECT_EQ(ParseSynopsis("[...]"), (Counts{0, 0}));
    EXPECT_EQ(ParseSynopsis(""), (Counts{0, 0}));
}

}  // namespace
