// korvid-functions: prints the list of functions, one JSON object a line,
// for tools that need it (the fuzzer, checks of the reference):
//
//   {"table": "Gd18", "name": "GdImageLine", "registered": "GDIMAGELINE",
//    "minimum": 6, "maximum": 6, "unlimited": false, "result": "",
//    "synopsis": "GdImageLine(image, x1, y1, x2, y2, colour)", "gd": "gdImageLine",
//    "arguments": [{"name": "image", "kind": "image", "optional": false}, ...]}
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

}  // namespace

int main() {
    for (Rows table : {Gd18Functions(), Gd2Functions()})
        for (const Row& row : table) Print(table.name, row);
    return 0;
}
