// The game library's variables as the linker sees them: every data and bss object nm lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

struct LibraryVariable {
    std::string name;       // demangled, as nm shows it: "tellScreenShown()::told", "coin"
    std::string shortName;  // the last part of the name: "told", "coin"
    std::uintptr_t address; // where nm places it in the file it read
    std::size_t size;
};

// The variables a file defines that can change while the game runs: objects in its data and bss
// sections, function-local statics included. Read-only data (also what is relocated once, then
// read-only) is left out, and so are the compiler's own objects (guard variables, type
// information, a sanitizer's reserved __names), the standard library's, and the house's
// constants (kName), which a dynamic start can put in bss. Empty if nm cannot read the file.
std::vector<LibraryVariable> libraryVariables(const std::string& file);

// The game's static library, as the build made it.
const std::string& gameLibrary();

} // namespace replay
