// Each pad's own device, followed apart from the others: under sdl12-compat through SDL 2's own
// joysticks, which know when theirs is pulled out; under the classic library through the
// kernel's device node that SDL opened for it.
#include "system/padDevices.h"

#include <string>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define NUBELORA_PAD_DEVICES 1
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What is known of one open pad's device: the node the classic library reads it from, or SDL 2's
// number for it under sdl12-compat; only its name where neither could be found.
struct DeviceMark {
    int index;
    std::string name;
    std::string path;   // empty where no node was found
    unsigned long node; // the node's device number
    int sdl2Instance;   // -1 where SDL 2 is not underneath
};

std::vector<DeviceMark> marks;

} // namespace

#ifdef NUBELORA_PAD_DEVICES

namespace {

// SDL 2's joystick calls, where sdl12-compat has loaded SDL 2 into the process.
struct Sdl2Joysticks {
    int (*count)();
    const char* (*nameAt)(int);
    int (*instanceAt)(int);
    void* (*fromInstance)(int);
    int (*attached)(void*);
};

template <typename Call> bool find(void* library, const char* name, Call* call) {
    void* found = dlsym(library, name);
    std::memcpy(call, &found, sizeof found);
    return found != nullptr;
}

// Kept once found: sdl12-compat loads SDL 2 as SDL starts, and keeps it to the end. Looked for
// again until then (a look finds only a library already loaded, and loads none).
const Sdl2Joysticks* sdl2() {
    static bool sdl2Found = false;
    static Sdl2Joysticks sdl2Calls = {};
    if (!sdl2Found) {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        sdl2Found = library != nullptr && find(library, "SDL_NumJoysticks", &sdl2Calls.count) &&
                    find(library, "SDL_JoystickNameForIndex", &sdl2Calls.nameAt) &&
                    find(library, "SDL_JoystickGetDeviceInstanceID", &sdl2Calls.instanceAt) &&
                    find(library, "SDL_JoystickFromInstanceID", &sdl2Calls.fromInstance) &&
                    find(library, "SDL_JoystickGetAttached", &sdl2Calls.attached);
        if (library != nullptr) {
            dlclose(library); // the reference the look took; sdl12-compat keeps its own
        }
    }
    return sdl2Found ? &sdl2Calls : nullptr;
}

constexpr int kMostNodes = 32; // the classic library looks at no more of each kind

struct Node {
    std::string path;
    unsigned long device;
    std::string name;
};

bool bitSet(const unsigned long* bits, int bit) {
    constexpr int kBitsPerLong = 8 * sizeof(unsigned long);
    return (bits[bit / kBitsPerLong] >> (bit % kBitsPerLong)) & 1UL;
}

// The classic library's own test: absolute x and y, and a joystick's or a gamepad's button.
bool isJoystickEvents(int fd) {
    constexpr int kLongs = (KEY_MAX / (8 * sizeof(unsigned long))) + 1;
    unsigned long events[kLongs] = {}, keys[kLongs] = {}, axes[kLongs] = {};
    if (ioctl(fd, EVIOCGBIT(0, sizeof events), events) < 0 ||
        ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0 ||
        ioctl(fd, EVIOCGBIT(EV_ABS, sizeof axes), axes) < 0) {
        return false;
    }
    return bitSet(events, EV_KEY) && bitSet(events, EV_ABS) && bitSet(axes, ABS_X) &&
           bitSet(axes, ABS_Y) &&
           (bitSet(keys, BTN_TRIGGER) || bitSet(keys, BTN_A) || bitSet(keys, BTN_1));
}

// A node of the pattern that holds a joystick, with its name; false for none.
bool readNode(const std::string& path, bool events, Node* node) {
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
        return false;
    }
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char name[128] = {};
    bool joystick = events ? isJoystickEvents(fd) : true;
    if (joystick) {
        int read = events ? ioctl(fd, EVIOCGNAME(sizeof name - 1), name)
                          : ioctl(fd, JSIOCGNAME(sizeof name - 1), name);
        if (read < 0) {
            name[0] = '\0';
        }
    }
    close(fd);
    *node = Node{path, static_cast<unsigned long>(status.st_rdev), name};
    return joystick;
}

bool listed(const std::vector<Node>& nodes, unsigned long device) {
    for (const Node& node : nodes) {
        if (node.device == device) {
            return true;
        }
    }
    return false;
}

// The joysticks in the order the classic library numbers them: the device a player named
// first, then the event nodes, or the joystick nodes only where no event node is one.
std::vector<Node> joystickNodes() {
    std::vector<Node> nodes;
    Node node;
    const char* named = std::getenv("SDL_JOYSTICK_DEVICE");
    if (named != nullptr && readNode(named, true, &node)) {
        nodes.push_back(node);
    }
    const struct {
        const char* pattern;
        bool events;
    } kinds[] = {{"/dev/input/event", true}, {"/dev/input/js", false}, {"/dev/js", false}};
    for (const auto& kind : kinds) {
        for (int i = 0; i < kMostNodes; ++i) {
            std::string path = kind.pattern + std::to_string(i);
            if (readNode(path, kind.events, &node) && !listed(nodes, node.device)) {
                nodes.push_back(node);
            }
        }
        if (kind.events && !nodes.empty()) {
            break; // the joystick nodes would be the same pads again, with less to say
        }
    }
    return nodes;
}

DeviceMark markOf(int index, const char* name) {
    DeviceMark mark{index, name != nullptr ? name : "", "", 0, -1};
    if (const Sdl2Joysticks* calls = sdl2()) {
        const char* own = calls->nameAt(index);
        // sdl12-compat numbers the pads as SDL 2 does; a name that differs says it did not.
        if (own != nullptr && mark.name == own) {
            mark.sdl2Instance = calls->instanceAt(index);
        }
        return mark;
    }
    std::vector<Node> nodes = joystickNodes();
    if (index < static_cast<int>(nodes.size()) && nodes[index].name == mark.name) {
        mark.path = nodes[index].path;
        mark.node = nodes[index].device;
    }
    return mark;
}

bool nodeThere(const DeviceMark& mark) {
    struct stat status = {};
    return stat(mark.path.c_str(), &status) == 0 &&
           static_cast<unsigned long>(status.st_rdev) == mark.node;
}

// Where the pad's own node was not found, a node of its name still there keeps it.
bool nameThere(const DeviceMark& mark) {
    if (mark.name.empty()) {
        return true;
    }
    for (const Node& node : joystickNodes()) {
        if (node.name == mark.name) {
            return true;
        }
    }
    return false;
}

bool markThere(const DeviceMark& mark) {
    const Sdl2Joysticks* calls = sdl2();
    if (calls != nullptr) {
        if (mark.sdl2Instance < 0) {
            return true;
        }
        void* joystick = calls->fromInstance(mark.sdl2Instance);
        return joystick != nullptr && calls->attached(joystick) != 0;
    }
    return mark.path.empty() ? nameThere(mark) : nodeThere(mark);
}

} // namespace

int padDevicesSeen() {
    if (const Sdl2Joysticks* calls = sdl2()) {
        return calls->count();
    }
    return static_cast<int>(joystickNodes().size());
}

#else

namespace {

DeviceMark markOf(int index, const char* name) {
    return DeviceMark{index, name != nullptr ? name : "", "", 0, -1};
}

bool markThere(const DeviceMark&) {
    return true;
}

} // namespace

int padDevicesSeen() {
    return -1;
}

#endif

void markPadDevice(int index, const char* name) {
    for (DeviceMark& mark : marks) {
        if (mark.index == index) {
            mark = markOf(index, name);
            return;
        }
    }
    marks.push_back(markOf(index, name));
}

bool padDeviceThere(int index) {
    for (const DeviceMark& mark : marks) {
        if (mark.index == index) {
            return markThere(mark);
        }
    }
    return true;
}

void forgetPadDevices() {
    marks.clear();
}
