// On the desktop the libraries' own numbers are the classic SDL 1.2's.
#include "digestPlatform.h"

namespace replay {

Uint8 classicEventType(Uint32 type) {
    return static_cast<Uint8>(type);
}

Uint32 classicKey(Sint32 sym) {
    return static_cast<Uint32>(sym);
}

bool screensCheckedAgainstDesktop() {
    return true;
}

} // namespace replay
