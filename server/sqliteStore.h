// The world table in one SQLite file: for a single server on one machine.
#pragma once

#include <memory>
#include <string>

#include "store.h"

// Opens or creates the file; write-ahead log, every commit synced before it is answered.
std::unique_ptr<Store> openSqliteStore(const std::string& path);
