// nm's list of a file's variables, read through a pipe from nm itself.
#include "libraryVariables.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace replay {

namespace {

// nm's System V format: name|value|class|type|size|line|section, one symbol a line.
constexpr int kNameField = 0, kValueField = 1, kTypeField = 3, kSizeField = 4, kSectionField = 6;

// Strips spaces only, not tabs. Text of nothing but spaces has no first non-space, so it comes
// back empty and `last` goes unused.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// An empty field between two bars is kept, so positions hold, but nothing after a final bar is
// added: "a||b|" gives "a", "", "b".
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> all;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '|');) {
        all.push_back(trimmed(field));
    }
    return all;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The last part of a demangled name, past every scope (a namespace, a class, a function).
std::string lastPart(const std::string& name) {
    // Colons inside brackets belong to arguments, so they count only at depth 0. In
    // "tellScreenShown()::told" the depth is back to 0 at index 16, the colons at 17 and 18 set
    // start to 19, and "told" remains.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        depth += name[i] == '(' || name[i] == '<' ? 1 : 0;
        depth -= name[i] == ')' || name[i] == '>' ? 1 : 0;
        if (depth == 0 && name[i] == ':' && name[i + 1] == ':') {
            start = i + 2;
        }
    }
    return name.substr(start);
}

// The capital after the k is required, so "kName" is a constant while "key" stays a variable.
bool isConstantName(const std::string& name) {
    return name.size() > 1 && name[0] == 'k' && name[1] >= 'A' && name[1] <= 'Z';
}

// Needs a symbol with all seven fields, since it indexes the section unchecked.
bool mayChange(const std::vector<std::string>& symbol) {
    const std::string& section = symbol[kSectionField];
    const std::string& name = symbol[kNameField];
    // ".data.rel.ro" also begins with ".data", hence its separate exclusion.
    const bool writable = (startsWith(section, ".data") && !startsWith(section, ".data.rel.ro")) ||
                          startsWith(section, ".bss");
    return symbol[kTypeField] == "OBJECT" && writable && !startsWith(name, "guard variable") &&
           !startsWith(name, "typeinfo") && !startsWith(name, "vtable") &&
           !startsWith(name, "std::") && !startsWith(name, "DW.ref") && !startsWith(name, "__") &&
           !startsWith(name, ".") && !isConstantName(lastPart(name));
}

// nm's output for the file, run without a shell: the path is never read as a command.
std::string nmListing(const std::string& file) {
    int out[2];
    if (pipe(out) != 0) {
        return "";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        execlp("nm", "nm", "--demangle", "--defined-only", "--format=sysv", "--", file.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when nm could not be started; the non-zero status makes the parent return
        // an empty listing.
        _exit(127);
    }
    // The parent must drop its own write end, or the read loop would never see the end of the
    // output.
    close(out[1]);
    std::string listing;
    std::array<char, 4096> buffer;
    for (ssize_t got; (got = read(out[0], buffer.data(), buffer.size())) > 0;) {
        listing.append(buffer.data(), static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, because nm would block on a full pipe and never
    // exit.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? listing : "";
}

} // namespace

std::vector<LibraryVariable> libraryVariables(const std::string& file) {
    std::vector<LibraryVariable> variables;
    std::istringstream in(nmListing(file));
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> symbol = fields(line);
        // The size test must come first: title and blank lines have too few fields to index.
        if (symbol.size() <= kSectionField || !mayChange(symbol)) {
            continue;
        }
        // Value and size are read as hexadecimal, so a size of "10" is 16 bytes; an empty size
        // becomes 0.
        const std::string& name = symbol[kNameField];
        variables.push_back(
            {name, lastPart(name), std::stoull(symbol[kValueField], nullptr, 16),
             symbol[kSizeField].empty() ? 0 : std::stoull(symbol[kSizeField], nullptr, 16)});
    }
    return variables;
}

const std::string& gameLibrary() {
    static const std::string library = NUBELORA_GAME_LIBRARY;
    return library;
}

} // namespace replay
