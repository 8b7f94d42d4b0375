// The function reference (docs/functions.md) against the list of functions:
// every function of both tables has its own entry, whose synopsis is the
// one its row gives, and a link in the index; no entry names a function
// that the list lacks; the counts of functions that the documents state
// are the tables' sizes; every registered entry takes the arguments that
// its row counts; and the table of kinds is the list of kinds, each with
// the wording its definition gives.
//
// An entry is a heading "### Name" followed by a fenced block whose first
// line is the synopsis "Name(a, b [, c])": bracketed arguments are
// optional, and "..." stands for any number.
#include "calder.h"
#include "kinds.h"
#include "table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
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

// How the index writes a row's argument counts: "6", "0-1", "any".
std::string IndexCounts(const signature::Counts& counts) {
    if (counts.unlimited) return counts.minimum ? std::to_string(counts.minimum) + " or more" : "any";
    if (counts.minimum == counts.maximum) return std::to_string(counts.minimum);
    return std::to_string(counts.minimum) + "-" + std::to_string(counts.maximum);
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
        for (Rows table : {Gd18Functions(), Gd2Functions()})
            for (const Row& row : table) table_.push_back(&row);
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
    std::vector<const Row*> table_;
};

TEST_F(Reference, EveryFunctionHasOneEntry) {
    for (const Row* row : table_)
        EXPECT_EQ(Headings(row->name).size(), 1u)
            << "docs/functions.md needs one heading \"### " << row->name << "\"";
}

TEST_F(Reference, EveryEntryIsAFunctionOfTheTable) {
    std::set<std::string> names;
    for (const Row* row : table_) names.insert(row->name);
    for (const std::string& line : lines_) {
        if (line.compare(0, 6, "### Gd") != 0) continue;
        EXPECT_TRUE(names.count(line.substr(4)))
            << "\"" << line << "\" names no function of the table";
    }
}

TEST_F(Reference, EveryEntryHasTheSynopsisOfItsRow) {
    for (const Row* row : table_) {
        std::vector<size_t> at = Headings(row->name);
        if (at.empty()) continue;  // reported above
        EXPECT_EQ(Synopsis(at[0]), signature::Synopsis(row->name, row->signature))
            << row->name << ": the synopsis must be the one of its row in package/functions.list";
    }
}

TEST_F(Reference, TheIndexCountsTheFunctionsOfTheTable) {
    const std::string words = "The ";
    size_t at = text_.find("# Index of functions");
    ASSERT_NE(at, std::string::npos) << "no heading \"# Index of functions\"";
    at = text_.find(words, at);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(atoi(text_.c_str() + at + words.size()), int(Gd18Functions().size))
        << "the index should say how many functions gd's 1.8 interface has";
}

TEST_F(Reference, TheIndexLinksEveryEntry) {
    for (const Row* row : table_) {
        std::string link = std::string("[") + row->name + "](#" + Anchor(row->name) + ")";
        EXPECT_NE(text_.find(link), std::string::npos) << "no link " << link;
    }
}

TEST_F(Reference, EveryLinkLeadsToAHeading) {
    // Anchors of all headings, as GitHub makes them.
    std::set<std::string> anchors;
    bool code = false;  // inside a fenced block, a line of # is no heading
    for (const std::string& line : lines_) {
        if (line.compare(0, 3, "```") == 0) code = !code;
        if (code || line.empty() || line[0] != '#' || line.find_first_not_of('#') == std::string::npos ||
            line[line.find_first_not_of('#')] != ' ')
            continue;
        std::string title = line.substr(line.find_first_not_of('#'));
        std::string anchor;
        for (char c : title) {
            unsigned char u = static_cast<unsigned char>(c);
            if (isalnum(u) || c == '-' || c == '_') anchor += char(tolower(u));
            else if (c == ' ') anchor += '-';
        }
        if (anchor.find_first_not_of('-') != std::string::npos)
            anchors.insert(anchor.substr(anchor.find_first_not_of('-')));
    }
    for (size_t at = text_.find("](#"); at != std::string::npos; at = text_.find("](#", at + 1)) {
        size_t end = text_.find(')', at);
        std::string anchor = text_.substr(at + 3, end - at - 3);
        EXPECT_TRUE(anchors.count(anchor)) << "the link #" << anchor << " leads to no heading";
    }
}

// Every count of functions that the documents state ("the 69 functions",
// "all 69 REXX external functions") is the size of a table or of both.
TEST_F(Reference, StatedCountsOfFunctionsAreTheTables) {
    std::set<int> sizes = {int(Gd18Functions().size), int(Gd2Functions().size),
                           int(Gd18Functions().size + Gd2Functions().size)};
    // "gd 2 functions" names a version, not a count.
    const std::regex count(R"((gd )?\b(\d+) (?:(?:REXX|external|gd|more|new|other) ){0,3}functions\b)");
    for (const char* file : {"/README.md", "/docs/functions.md", "/docs/korvid.1"}) {
        std::string text = ReadFile(source_ + file);
        ASSERT_FALSE(text.empty()) << file;
        text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
        for (std::sregex_iterator m(text.begin(), text.end(), count), end; m != end; ++m)
            if (!(*m)[1].matched) {
                EXPECT_TRUE(sizes.count(std::stoi((*m)[2]))) << file << ": \"" << m->str() << "\"";
            }
    }
}

// The reference's table of kinds ("| `coord` | wording |" under "# Kinds of
// argument") holds every kind of kinds.list, in its order, with its
// wording, and nothing else.
TEST_F(Reference, TheTableOfKindsIsTheListOfKinds) {
    size_t at = text_.find("\n# Kinds of argument\n");
    ASSERT_NE(at, std::string::npos) << "no heading \"# Kinds of argument\"";
    size_t end = text_.find("\n# ", at + 1);
    std::vector<std::pair<std::string, std::string>> shown;
    const std::regex row(R"(^\| `(\w+)` \| (.*) \|$)");
    std::stringstream in(text_.substr(at, end == std::string::npos ? end : end - at));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            shown.emplace_back(m[1], std::regex_replace(std::string(m[2]), std::regex(R"(\\\|)"), "|"));
    }
    std::vector<std::pair<std::string, std::string>> listed;
    for (const KindInfo& kind : Kinds()) listed.emplace_back(kind.name, kind.wording);
    EXPECT_EQ(shown, listed) << "docs/functions.md's table of kinds must be package/core/kinds.list's";
}

// Every argument of every row is of a kind of the list (the table's own
// compile-time check, seen from outside), and every kind is taken by some
// argument.
TEST_F(Reference, EveryKindIsDefinedAndTaken) {
    std::set<std::string> defined, taken;
    for (const KindInfo& kind : Kinds()) defined.insert(kind.name);
    for (const Row* row : table_)
        for (const signature::Argument& argument : signature::List(row->signature)) {
            if (argument.name == "...") continue;
            EXPECT_TRUE(defined.count(std::string(argument.kind)))
                << row->name << ": " << argument.name << ":" << argument.kind;
            taken.insert(std::string(argument.kind));
        }
    for (const std::string& kind : defined) EXPECT_TRUE(taken.count(kind)) << kind << " is taken by no argument";
}

// The arguments each registered entry takes, from calls with one too few
// and one too many: both are rejected, as the row's counts say.
class Counting : public Reference {
protected:
    void SetUp() override {
        Reference::SetUp();
        ServePackage(KorvidPackage());
    }

    // The status of a call with count arguments that are each "0", which
    // converts for every argument; the message it writes is dropped.
    int Status(const Row* row, unsigned long count) {
        std::vector<RXSTRING> args(count);
        char zero[] = "0";
        for (RXSTRING& arg : args) arg = {1, zero};
        char buffer[DefaultResultSize];
        RXSTRING result{sizeof buffer, buffer};
        testing::internal::CaptureStderr();
        int status = int(Handler(*row)(row->external.text, count, count ? args.data() : nullptr, "",
                                       &result));
        testing::internal::GetCapturedStderr();
        return status;
    }
};

TEST_F(Counting, EveryEntryRejectsOneArgumentTooFewAndOneTooMany) {
    for (const Row* row : table_) {
        if (row->counts.minimum > 0) {
            EXPECT_EQ(Status(row, row->counts.minimum - 1), 1) << row->name << ": too few";
        }
        if (!row->counts.unlimited) {
            EXPECT_EQ(Status(row, row->counts.maximum + 1), 1) << row->name << ": too many";
        }
    }
}

// Every row of the indexes shows its function's argument counts.
TEST_F(Reference, TheIndexShowsTheArgumentCounts) {
    size_t index = text_.find("\n# Index of functions");
    ASSERT_NE(index, std::string::npos);
    std::map<std::string, std::string> shown;
    const std::regex row(R"(^\| \[(Gd\w+)\]\(#\w+\) \| ([^|]+) \|)");
    std::stringstream in(text_.substr(index));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) shown[m[1]] = m[2];
    }
    for (const Row* r : table_) {
        auto found = shown.find(r->name);
        if (found == shown.end()) continue;  // the link test reports it
        EXPECT_EQ(found->second, IndexCounts(r->counts)) << r->name;
    }
}

// The reading of signatures itself.
TEST(Signature, CountsRequiredOptionalAndAnyArguments) {
    struct {
        const char* text;
        int minimum, maximum;
        bool unlimited;
    } cases[] = {{"image, x1:coord, y1, x2, y2, colour", 6, 6, false},
                 {"name:varname [, value:varvalue] -> text", 1, 2, false},
                 {"[UNLOAD:unload]", 0, 1, false},
                 {"[...]", 0, 0, true},
                 {" -> text", 0, 0, false},
                 {"image, file [, level [, quality]] -> bytes", 2, 4, false}};
    for (const auto& c : cases) {
        signature::Counts counts = signature::Count(c.text);
        EXPECT_EQ(counts.minimum, c.minimum) << c.text;
        EXPECT_EQ(counts.maximum, c.maximum) << c.text;
        EXPECT_EQ(counts.unlimited, c.unlimited) << c.text;
    }
}

TEST(Signature, SynopsisNamesAndKinds) {
    const char* text = "image, x1:coord [, value:varvalue] -> text";
    EXPECT_EQ(signature::Synopsis("GdF", text), "GdF(image, x1 [, value])");
    EXPECT_EQ(signature::Synopsis("GdNone", " -> text"), "GdNone()");
    EXPECT_EQ(signature::Synopsis("GdLoad", "[...]"), "GdLoad([...])");
    EXPECT_EQ(signature::Nth(text, 2).name, "x1");
    EXPECT_EQ(signature::Nth(text, 2).kind, "coord");
    EXPECT_EQ(signature::Nth(text, 1).kind, "image");
    EXPECT_TRUE(signature::Nth(text, 3).optional);
    EXPECT_FALSE(signature::Nth(text, 2).optional);
    EXPECT_EQ(signature::Nth(text, 4).name, "");
    EXPECT_EQ(signature::Result(text), "text");
}

}  // namespace
