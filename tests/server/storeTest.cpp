// Both stores keep and rank alike, and a token's use is decided by the store, across connections.
#include <gtest/gtest.h>

#include <thread>

#include "serverTestSupport.h"
#include "store.h"

namespace {

// Puts the same ranking and token checks to an SQLite file and to PostgreSQL, through the one
// Store interface that openStore picks from the URL. SetUp hands each test an empty store, and the
// tests add entries that differ only in name, score, nonce and player.
ScoreEntry entry(const std::string& name, int32_t score, const std::string& nonce, int player = 1) {
    return ScoreEntry{name, score, 1790000000000, 1, player, 1000, "1.0.0", nonce, {'N', 0, 'B'}};
}

// Runs each test on an SQLite file and on the tests' own PostgreSQL, each starting empty.
class Stores : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (GetParam() == "sqlite") {
            folder = scratchFolder("nubelora-store");
            url = "sqlite:" + folder + "/world.db";
        } else {
            // The cluster outlives each test, so the rows of an earlier one must go; an SQLite
            // file is new each time.
            clearPostgresTable();
            url = scratchPostgresUrl();
        }
        store = openStore(url);
    }
    void TearDown() override {
        // The store goes before the folder that holds its file; for PostgreSQL folder is empty and
        // the cluster stays.
        store.reset();
        if (!folder.empty()) {
            removeFolder(folder);
        }
    }

    std::string folder;
    std::string url;
    std::unique_ptr<Store> store;
};

std::vector<std::pair<int64_t, std::string>> ranked(const std::vector<TableRow>& rows) {
    std::vector<std::pair<int64_t, std::string>> out;
    for (const TableRow& row : rows) {
        out.emplace_back(row.rank, row.name);
    }
    return out;
}

using Ranked = std::vector<std::pair<int64_t, std::string>>;

} // namespace

TEST_P(Stores, RanksEqualScoresAlikeAndTheEarlierFirst) {
    const std::pair<const char*, int32_t> rows[] = {{"A", 500}, {"B", 300}, {"C", 500}, {"D", 100},
                                                    {"E", 300}, {"F", 300}, {"G", 50}};
    int nonce = 0;
    for (const auto& row : rows) {
        AddResult added = store->add(entry(row.first, row.second, "n" + std::to_string(nonce++)));
        ASSERT_EQ(added.outcome, AddOutcome::Stored);
    }
    // Equal scores share a rank but still take up places: the three 300s are all 3, so 100 comes
    // at 3 + 3 = 6.
    EXPECT_EQ(ranked(store->top(10)),
              (Ranked{{1, "A"}, {1, "C"}, {3, "B"}, {3, "E"}, {3, "F"}, {6, "D"}, {7, "G"}}));
    EXPECT_EQ(ranked(store->top(2)), (Ranked{{1, "A"}, {1, "C"}}));
    // Around 300: the nearest at or above it (the last two of the three 300s), then below.
    EXPECT_EQ(ranked(store->around(300, 2)), (Ranked{{3, "E"}, {3, "F"}, {6, "D"}, {7, "G"}}));
    // Nobody has 400: one row from above, C at 500, and one from below, B at 300.
    EXPECT_EQ(ranked(store->around(400, 1)), (Ranked{{1, "C"}, {3, "B"}}));
    EXPECT_EQ(ranked(store->around(9999, 2)), (Ranked{{1, "A"}, {1, "C"}}));
    EXPECT_EQ(ranked(store->around(0, 1)), (Ranked{{7, "G"}}));
    // Only the two 500s beat 400, so the new row is third.
    EXPECT_EQ(store->add(entry("H", 400, "n99")).rank, 3);
}

TEST_P(Stores, ATokenStoresOnceForEachPlayerEvenFromManyConnectionsAtOnce) {
    constexpr int kSenders = 16;
    std::vector<std::unique_ptr<Store>> others;
    for (int i = 0; i < kSenders; ++i) {
        others.push_back(openStore(url));
    }
    std::vector<AddOutcome> outcomes(kSenders);
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i) {
        senders.emplace_back([&, i] {
            // i % 2 splits the sixteen into eight sendings for each player, and one of each eight
            // is stored, 2 in all. Each thread writes only its own element, so outcomes needs no
            // lock.
            outcomes[i] = others[i]->add(entry("SAME", 10, "shared", 1 + i % 2)).outcome;
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), AddOutcome::Stored), 2);
    EXPECT_EQ(store->count(), 2);
    EXPECT_TRUE(store->tokenUsed("shared", 1));
    EXPECT_FALSE(store->tokenUsed("other", 1));
}

INSTANTIATE_TEST_SUITE_P(BothStores, Stores, ::testing::Values("sqlite", "postgresql"));

TEST(StoreUrl, NamesWhatItCannotOpen) {
    // An unknown scheme, an empty path, a missing folder and a missing socket folder must each
    // throw.
    for (const char* url : {"mysql://x", "sqlite:", "sqlite:/nonexistent/folder/world.db",
                            "postgresql:///nothing?host=/nonexistent&connect_timeout=2"}) {
        EXPECT_THROW(openStore(url), StoreError) << url;
    }
}
