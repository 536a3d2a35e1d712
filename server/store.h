// The world table's store: one interface, kept in SQLite for one machine or PostgreSQL for many.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A verified score, as it is kept.
struct ScoreEntry {
    std::string name;
    int32_t score = 0; // the replay's
    int64_t atMs = 0;  // the server's clock when it was stored
    int players = 1;
    int player = 1;
    int64_t durationMs = 0;
    std::string gameVersion;
    std::string tokenNonce; // with player, used once: the store's unique constraint
    std::vector<uint8_t> recording;
};

// One row of the table as players see it; equal scores share a rank.
struct TableRow {
    int64_t rank = 0;
    std::string name;
    int32_t score = 0;
    int64_t atMs = 0;
};

enum class AddOutcome { Stored, TokenUsed };

struct AddResult {
    AddOutcome outcome = AddOutcome::Stored;
    int64_t id = 0;
    int64_t rank = 0;
};

// A store that cannot answer (the database gone, the disk full): nothing was stored.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every operation may be called from many threads at once; each throws StoreError on failure.
class Store {
  public:
    virtual ~Store() = default;
    // Stores the entry unless its token was already used for that player, in one step.
    virtual AddResult add(const ScoreEntry& entry) = 0;
    virtual bool tokenUsed(const std::string& nonce, int player) = 0;
    // The best n rows, best first; earlier scores first among equals.
    virtual std::vector<TableRow> top(int n) = 0;
    // Up to n rows at or above the score (the nearest ones) and up to n below it, best first.
    virtual std::vector<TableRow> around(int32_t score, int n) = 0;
    virtual int64_t count() = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."); throws StoreError.
std::unique_ptr<Store> openStore(const std::string& url);

// Both stores rank alike (1, 2, 2, 4): a row's rank is one more than the rows with higher scores.
// rows is a stretch of the whole table, best first, whose first row stands below `higher` rows of
// higher scores and `levelBefore` rows of its own score.
void rankRows(std::vector<TableRow>& rows, int64_t higher, int64_t levelBefore);
