// Top-N reads a second and their latency on each store while games arrive at 500 a minute.
// worldTableBench [--seconds N] [--readers N] [--rows N] [--store sqlite|postgresql|both]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base64.h"
#include "serverTestSupport.h"
#include "store.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// The load the issue names: 500 games sent a minute.
constexpr int kSubmissionsPerMinute = 500;
constexpr int kTopRows = 10;

struct Settings {
    int seconds = 20;
    int readers = 8;
    int rows = 10000;
    std::string stores = "both";
};

// Each thread writes to a Figures of its own, so the counters need no lock; measure reads them
// only after joining that thread.
struct Figures {
    long reads = 0;
    long failedReads = 0;
    long submitted = 0;
    long failedSubmissions = 0;
    std::vector<double> latenciesMs;
};

// A table as a public server would have after a while, written straight into the store.
void fill(const std::string& url, int rows) {
    auto store = openStore(url);
    for (int i = 0; i < rows; ++i) {
        // 7919 shares no factor with 100000, so the scores are scattered over 0 to 99999 without a
        // repeat in the first 100000 rows: row 1 gets 7919 and row 13 gets 2947.
        store->add(ScoreEntry{"FILL" + std::to_string(i), int32_t((i * 7919) % 100000),
                              1790000000000 + i, 1, 1, 1000, "1.0.0", "fill" + std::to_string(i),
                              fakeGame(i, 0)});
    }
}

// Sends one game per period: it asks for a token first, then posts a score with that token and a
// recording. A game counts as submitted only when both requests succeed, with 200 and then 201.
void submitAtRate(int port, std::atomic<bool>& running, Figures& figures) {
    httplib::Client client("127.0.0.1", port);
    // In microseconds: 60000000 / 500 is 120000, one game every 120 ms.
    auto period = std::chrono::microseconds(60000000 / kSubmissionsPerMinute);
    auto next = Clock::now();
    for (int game = 0; running; ++game) {
        // The deadline moves on by a fixed period rather than from the end of the last request, so
        // slow answers do not lower the rate: after a late game the sleep returns at once until
        // the schedule is caught up.
        std::this_thread::sleep_until(next += period);
        auto start = client.Post("/api/start", "", "application/json");
        // The result is tested before its status, since a request that got no answer has no
        // response to look at.
        bool ok = start && start->status == 200;
        if (ok) {
            json body = {{"name", "BENCH"},
                         {"player", 1},
                         {"token", json::parse(start->body)["token"]},
                         {"score", game},
                         {"recording", encodeBase64(fakeGame(game, 0))}};
            auto sent = client.Post("/api/scores", body.dump(), "application/json");
            ok = sent && sent->status == 201;
        }
        ++(ok ? figures.submitted : figures.failedSubmissions);
    }
}

// Sends the next read as soon as the last is answered, so the rate measured follows from the
// latency and the number of readers. The connection is kept open, so most of the timing is the
// request and not the connecting.
void readTop(int port, std::atomic<bool>& running, Figures& figures) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    std::string path = "/api/top?n=" + std::to_string(kTopRows);
    while (running) {
        auto start = Clock::now();
        auto answer = client.Get(path.c_str());
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (answer && answer->status == 200) {
            ++figures.reads;
            figures.latenciesMs.push_back(ms);
        } else {
            // Only a reader's first failure is printed; later ones are just counted, so a server
            // that is down does not flood stderr.
            if (figures.failedReads++ == 0) {
                std::fprintf(stderr, "a read failed: %s\n",
                             answer ? std::to_string(answer->status).c_str()
                                    : httplib::to_string(answer.error()).c_str());
            }
        }
    }
}

// Reorders the values it is given, which does no harm to later calls because each one selects
// again. With 200 values, p 0.50 picks index 100, and p 1.0 would give 200, which is cut to 199,
// the largest.
double percentile(std::vector<double>& values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(at), values.end());
    return values[at];
}

void measure(const std::string& name, const std::string& url, const Settings& settings) {
    // The store opened by fill is closed when it returns, before the server opens the same
    // database.
    fill(url, settings.rows);
    // All requests come from one address, so limits meant for a single player would refuse most of
    // them; these are set far above the load.
    ServerProcess server({"--db", url, "--start-rate", "1000000", "--submit-rate", "1000000",
                          "--read-rate", "100000000"});
    std::atomic<bool> running{true};
    Figures submitting;
    // Sized before the threads start and not resized afterwards, because each reader holds a
    // reference to its element.
    std::vector<Figures> reading(std::size_t(settings.readers));
    std::thread submitter(submitAtRate, server.port(), std::ref(running), std::ref(submitting));
    std::vector<std::thread> readers;
    for (Figures& figures : reading) {
        readers.emplace_back(readTop, server.port(), std::ref(running), std::ref(figures));
    }
    std::this_thread::sleep_for(std::chrono::seconds(settings.seconds));
    running = false;
    // The joins must come before the figures are read: a thread may still be finishing a request
    // after running turns false.
    submitter.join();
    Figures all;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        readers[i].join();
        all.reads += reading[i].reads;
        all.failedReads += reading[i].failedReads;
        all.latenciesMs.insert(all.latenciesMs.end(), reading[i].latenciesMs.begin(),
                               reading[i].latenciesMs.end());
    }
    std::printf("%-10s top-%d reads: %.0f a second over %d s with %d readers; p50 %.2f ms, p99 "
                "%.2f ms, max %.2f ms; %ld failed; games stored %ld (%.0f a minute), %ld "
                "failed; table of %d rows\n",
                name.c_str(), kTopRows, double(all.reads) / settings.seconds, settings.seconds,
                settings.readers, percentile(all.latenciesMs, 0.50),
                percentile(all.latenciesMs, 0.99), percentile(all.latenciesMs, 1.0),
                all.failedReads, submitting.submitted,
                double(submitting.submitted) * 60 / settings.seconds, submitting.failedSubmissions,
                settings.rows);
}

Settings parse(int argc, char** argv) {
    Settings settings;
    // Takes the arguments in pairs. An unknown name is passed over with its value, and a last name
    // without a value is ignored. atoi gives 0 for text that is no number, which becomes 1 for
    // seconds and readers and 0 for rows.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) {
            settings.seconds = std::max(1, std::atoi(argv[i + 1]));
        } else if (!std::strcmp(argv[i], "--readers")) {
            settings.readers = std::max(1, std::atoi(argv[i + 1]));
        } else if (!std::strcmp(argv[i], "--rows")) {
            settings.rows = std::max(0, std::atoi(argv[i + 1]));
        } else if (!std::strcmp(argv[i], "--store")) {
            settings.stores = argv[i + 1];
        }
    }
    return settings;
}

} // namespace

int main(int argc, char** argv) {
    Settings settings = parse(argc, argv);
    // Each store is left out only when the other one is named, so "both" runs the two in turn.
    if (settings.stores != "postgresql") {
        std::string folder = scratchFolder("nubelora-bench");
        measure("sqlite", "sqlite:" + folder + "/world.db", settings);
        removeFolder(folder);
    }
    if (settings.stores != "sqlite") {
        clearPostgresTable();
        measure("postgresql", scratchPostgresUrl(), settings);
    }
    return 0;
}
