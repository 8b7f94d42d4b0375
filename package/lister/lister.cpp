// korvid-functions: prints the list of functions, one JSON object a line,
// for tools that need it (the fuzzer, checks of the reference); with
// --kinds, the kinds of argument instead, one a line:
//
//   {"table": "Gd18", "name": "GdImageLine", "registered": "GDIMAGELINE",
//    "minimum": 6, "maximum": 6, "unlimited": false, "result": "",
//    "synopsis": "GdImageLine(image, x1, y1, x2, y2, colour)", "gd": "gdImageLine",
//    "arguments": [{"name": "image", "kind": "image", "optional": false}, ...]}
//   {"kind": "coord", "wording": "an unsigned number from 0 to 1073741823",
//    "fuzz": "numbers 0 1 2 ...", "keywords": []}
#include "kinds.h"
#include "table.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// A JSON string; the list holds only printable ASCII.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

void Print(const char* table, const Row& row) {
    std::string arguments;
    for (const signature::Argument& argument : signature::List(row.signature)) {
        if (!arguments.empty()) arguments += ", ";
        arguments += "{\"name\": " + Quoted(argument.name) + ", \"kind\": " + Quoted(argument.kind) +
                     ", \"optional\": " + (argument.optional ? "true" : "false") + "}";
    }
    printf("{\"table\": %s, \"name\": %s, \"registered\": %s, \"minimum\": %d, \"maximum\": %d, "
           "\"unlimited\": %s, \"result\": %s, \"synopsis\": %s, \"gd\": %s, \"arguments\": [%s]}\n",
           Quoted(table).c_str(), Quoted(row.name).c_str(), Quoted(row.external.text).c_str(),
           int(row.counts.minimum), int(row.counts.maximum), row.counts.unlimited ? "true" : "false",
           Quoted(signature::Result(row.signature)).c_str(),
           Quoted(signature::Synopsis(row.name, row.signature)).c_str(), Quoted(row.gd).c_str(),
           arguments.c_str());
}

void Print(const KindInfo& kind) {
    std::string keywords;
    for (const char* word : kind.keywords ? kind.keywords() : std::vector<const char*>())
        keywords += (keywords.empty() ? "" : ", ") + Quoted(word);
    printf("{\"kind\": %s, \"wording\": %s, \"fuzz\": %s, \"keywords\": [%s]}\n",
           Quoted(kind.name).c_str(), Quoted(kind.wording).c_str(), Quoted(kind.fuzz).c_str(),
           keywords.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--kinds") {
        for (const KindInfo& kind : Kinds()) Print(kind);
        return 0;
    }
    for (Rows table : {Gd18Functions(), Gd2Functions()})
        for (const Row& row : table) Print(table.name, row);
    return 0;
}
