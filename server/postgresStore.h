// The world table in PostgreSQL: for any number of servers behind a load balancer.
#pragma once

#include <memory>
#include <string>

#include "store.h"

// Connects by URL (libpq's postgresql://...) and makes the table if it is missing.
std::unique_ptr<Store> openPostgresStore(const std::string& url);
