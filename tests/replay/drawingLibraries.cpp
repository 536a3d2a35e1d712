// The versions of the desktop libraries the screen pixels come from, asked of those loaded.
#include "digestPlatform.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

namespace replay {

namespace {

std::string dotted(int major, int minor, int patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// A library the process has already loaded, never loading one.
void* loaded(const char* soname) {
    return dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
}

// FreeType rasterises the lettering; SDL_ttf says only which version it was built against.
std::string freeTypeVersion() {
    void* freetype = loaded("libfreetype.so.6");
    using Init = int (*)(void**);
    using Version = void (*)(void*, int*, int*, int*);
    using Done = int (*)(void*);
    auto init = freetype ? reinterpret_cast<Init>(dlsym(freetype, "FT_Init_FreeType")) : nullptr;
    auto version =
        freetype ? reinterpret_cast<Version>(dlsym(freetype, "FT_Library_Version")) : nullptr;
    auto done = freetype ? reinterpret_cast<Done>(dlsym(freetype, "FT_Done_FreeType")) : nullptr;
    void* library = nullptr;
    if (init == nullptr || version == nullptr || done == nullptr || init(&library) != 0) {
        return "unknown";
    }
    int major = 0, minor = 0, patch = 0;
    version(library, &major, &minor, &patch);
    done(library);
    return dotted(major, minor, patch);
}

// sdl12-compat draws through SDL 2, which may itself be sdl2-compat on SDL 3.
std::string sdl2AndBelow() {
    std::string out;
    if (void* sdl2 = loaded("libSDL2-2.0.so.0")) {
        using GetVersion = void (*)(SDL_version*);
        if (auto get = reinterpret_cast<GetVersion>(dlsym(sdl2, "SDL_GetVersion"))) {
            SDL_version v{};
            get(&v);
            out += ", SDL 2 " + dotted(v.major, v.minor, v.patch);
        }
    }
    if (void* sdl3 = loaded("libSDL3.so.0")) {
        using GetVersion = int (*)();
        if (auto get = reinterpret_cast<GetVersion>(dlsym(sdl3, "SDL_GetVersion"))) {
            const int v = get();
            out += ", SDL 3 " + dotted(v / 1000000, v / 1000 % 1000, v % 1000);
        }
    }
    return out;
}

} // namespace

std::string drawingLibraries() {
    const SDL_version* sdl = SDL_Linked_Version();
    const SDL_version* ttf = TTF_Linked_Version();
    return "SDL " + dotted(sdl->major, sdl->minor, sdl->patch) + sdl2AndBelow() + ", SDL_ttf " +
           dotted(ttf->major, ttf->minor, ttf->patch) + ", FreeType " + freeTypeVersion();
}

} // namespace replay
