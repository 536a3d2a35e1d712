// The world table server's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "worldTable.h"

struct ServerOptions {
    std::string db; // sqlite:PATH or postgresql://...
    std::string host = "127.0.0.1";
    int port = 8787;     // 0: any free port (the tests')
    std::string keyFile; // none: a random key, good for one server only
    int threads = 16;    // HTTP worker threads
    WorldTableConfig table;
};

// The options, or nothing after printing what is wrong (or the help) to `out`.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args,
                                                std::string& out, bool& helpAsked);
