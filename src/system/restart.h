// Puts a record of kept state back as the program began with it.
#pragma once

#include <cstring>
#include <new>

// The record is built again from its own definition, so its starting values are written once,
// where it is defined. Its storage is zeroed between, as the program's own was before it began:
// padding and the unused bytes of a short text are then those of a fresh start too, which lets
// the state tests compare a reset game with a fresh one byte by byte.
template <typename Record> void restart(Record& record) {
    record.~Record();
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    new (&record) Record();
}
