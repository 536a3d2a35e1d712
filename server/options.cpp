// Reads the server's options: each takes one value, and every mistake is named.
#include "options.h"

#include <functional>
#include <map>

namespace {

constexpr char kUsage[] =
    "usage: nubelora-world-table --db sqlite:PATH|postgresql://... --verifier PATH --data DIR\n"
    "         [--listen HOST:PORT] [--origin URL]... [--trusted-proxy ADDRESS]... [--key-file "
    "PATH]\n"
    "         [--start-rate N] [--submit-rate N] [--read-rate N] (a minute, an address)\n"
    "         [--verifiers N] [--verifier-seconds N] [--verifier-memory-mib N] [--threads N]\n";
constexpr int kMostThreads = 1024;
// A minute's requests from one address; the benchmarks and load tests go this far.
constexpr int kMostRate = 100000000;

// Reads a whole number from 1 to most. Only digits pass, so "-1", "+5" and "3s" are refused, while
// "007" gives 7. Nine digits at most always fit an int, so stoi cannot throw.
std::optional<int> positive(const std::string& text, int most) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    int value = std::stoi(text);
    if (value < 1 || value > most) {
        return std::nullopt;
    }
    return value;
}

bool parseListen(const std::string& text, ServerOptions& options) {
    // Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:8080" gives port
    // 8080 and, without its brackets, host "::1".
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string port = text.substr(colon + 1);
    // Handled apart because positive starts at 1; port 0 asks for any free port.
    if (port == "0") {
        options.port = 0;
    } else if (auto value = positive(port, 65535)) {
        options.port = *value;
    } else {
        return false;
    }
    options.host = text.substr(0, colon);
    if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']') {
        options.host = options.host.substr(1, options.host.size() - 2);
    }
    return true;
}

// Each option's reader: false when its value is no good.
using Reader = std::function<bool(const std::string&, ServerOptions&)>;

// A rate of 60 gives a burst of 15; a rate of 2 would give 0.5, which is raised to 1.
bool setRate(const std::string& text, RateLimit& limit) {
    auto value = positive(text, kMostRate);
    if (!value) {
        return false;
    }
    limit.perMinute = *value;
    // A quarter of a minute's worth may come at once.
    limit.burst = std::max(1.0, limit.perMinute / 4);
    return true;
}

// Maps each option's name to the function that stores its value, built once on the first call. A
// new option needs an entry here and a line in kUsage. Some readers store the value before they
// refuse it, which has no effect because parseServerOptions then drops the whole record.
const std::map<std::string, Reader>& readers() {
    static const std::map<std::string, Reader> table = {
        {"--db",
         [](const std::string& v, ServerOptions& o) {
             o.db = v;
             return !v.empty();
         }},
        {"--listen", parseListen},
        {"--verifier",
         [](const std::string& v, ServerOptions& o) {
             o.table.verifier.path = v;
             return !v.empty();
         }},
        {"--data",
         [](const std::string& v, ServerOptions& o) {
             o.table.verifier.dataDir = v;
             return !v.empty();
         }},
        {"--origin",
         [](const std::string& v, ServerOptions& o) {
             // Appends, so the option may be repeated to name several origins; for a single-valued
             // option such as --db the last one wins.
             o.table.origins.push_back(v);
             return !v.empty();
         }},
        {"--trusted-proxy",
         [](const std::string& v, ServerOptions& o) {
             o.table.trustedProxies.push_back(v);
             return !v.empty();
         }},
        {"--key-file",
         [](const std::string& v, ServerOptions& o) {
             o.keyFile = v;
             return !v.empty();
         }},
        {"--start-rate",
         [](const std::string& v, ServerOptions& o) { return setRate(v, o.table.startLimit); }},
        {"--submit-rate",
         [](const std::string& v, ServerOptions& o) { return setRate(v, o.table.submitLimit); }},
        {"--read-rate",
         [](const std::string& v, ServerOptions& o) { return setRate(v, o.table.readLimit); }},
        {"--verifiers",
         [](const std::string& v, ServerOptions& o) {
             auto n = positive(v, 256);
             if (n) {
                 o.table.verifiersAtOnce = *n;
             }
             return bool(n);
         }},
        {"--verifier-seconds",
         [](const std::string& v, ServerOptions& o) {
             auto n = positive(v, 600);
             if (n) {
                 // The comma puts both assignments under the one if. The wall clock gets two and a
                 // half times the CPU time, as waiting uses none: 10 seconds give 25000 ms. The
                 // most allowed, 600, gives 1500000, well within an int.
                 o.table.verifier.limits.cpuSeconds = *n,
                 o.table.verifier.limits.wallMs = *n * 2500;
             }
             return bool(n);
         }},
        {"--verifier-memory-mib",
         [](const std::string& v, ServerOptions& o) {
             // The upper bound is 1048576 MiB, which is 1 TiB.
             auto n = positive(v, 1 << 20);
             if (n) {
                 // Widened before the shift, because from 4096 MiB on the byte count no longer
                 // fits in 32 bits.
                 o.table.verifier.limits.memoryBytes = uint64_t(*n) << 20;
             }
             return bool(n);
         }},
        {"--threads",
         [](const std::string& v, ServerOptions& o) {
             auto n = positive(v, kMostThreads);
             if (n) {
                 o.threads = *n;
             }
             return bool(n);
         }},
    };
    return table;
}

} // namespace

// On success returns the options and leaves out alone. Otherwise returns nothing, with the text to
// print in out, and helpAsked tells a request for help from a mistake. It stops at the first
// mistake, so only that one is reported.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args,
                                                std::string& out, bool& helpAsked) {
    ServerOptions options;
    helpAsked = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Seen only where a name is expected: in "--db --help" the second word is taken as the
        // database.
        if (args[i] == "--help") {
            helpAsked = true;
            out = kUsage;
            return std::nullopt;
        }
        auto reader = readers().find(args[i]);
        if (reader == readers().end()) {
            out = "nubelora-world-table: unknown option " + args[i] + "\n" + kUsage;
            return std::nullopt;
        }
        // The test for a missing value comes first, so args[i + 1] is not read past the end.
        if (i + 1 == args.size() || !reader->second(args[i + 1], options)) {
            out = "nubelora-world-table: " + args[i] + " needs a good value\n" + kUsage;
            return std::nullopt;
        }
        // Steps over the value; the loop's own increment then reaches the next name.
        ++i;
    }
    // These three have no usable default. Empty values were refused above, so an empty field here
    // means the option was not given.
    if (options.db.empty() || options.table.verifier.path.empty() ||
        options.table.verifier.dataDir.empty()) {
        out =
            std::string("nubelora-world-table: --db, --verifier and --data are needed\n") + kUsage;
        return std::nullopt;
    }
    return options;
}
