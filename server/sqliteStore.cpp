// SQLite store: one writing and one reading connection, WAL and synchronous FULL, bound parameters.
#include "sqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace {

// How long a statement waits for another process's lock (a backup, sqlite3 at a prompt).
constexpr int kBusyTimeoutMs = 5000;

// AUTOINCREMENT does not reuse ids, so among equal scores a lower id means an earlier row. The
// index follows the same order as the ranked queries.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scores (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  at_ms INTEGER NOT NULL,
  players INTEGER NOT NULL,
  player INTEGER NOT NULL,
  duration_ms INTEGER NOT NULL,
  game_version TEXT NOT NULL,
  token_nonce TEXT NOT NULL,
  recording BLOB NOT NULL,
  UNIQUE (token_nonce, player)
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, id);
)sql";

const char* const kInsert =
    "INSERT INTO scores (name, score, at_ms, players, player, duration_ms, game_version, "
    "token_nonce, recording) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
    "ON CONFLICT (token_nonce, player) DO NOTHING";
const char* const kHigher = "SELECT count(*) FROM scores WHERE score > ?1";
const char* const kLevelBefore = "SELECT count(*) FROM scores WHERE score = ?1 AND id < ?2";
const char* const kTop =
    "SELECT id, name, score, at_ms FROM scores ORDER BY score DESC, id LIMIT ?1";
// Reads away from the score upwards, so LIMIT keeps its nearest rows; they come out worst first.
const char* const kAtOrAbove = "SELECT id, name, score, at_ms FROM scores WHERE score >= ?1 "
                               "ORDER BY score ASC, id DESC LIMIT ?2";
const char* const kBelow = "SELECT id, name, score, at_ms FROM scores WHERE score < ?1 "
                           "ORDER BY score DESC, id LIMIT ?2";
const char* const kTokenUsed = "SELECT 1 FROM scores WHERE token_nonce = ?1 AND player = ?2";
const char* const kCount = "SELECT count(*) FROM scores";

// Connections are opened with SQLITE_OPEN_NOMUTEX, so SQLite does not serialize their use: whoever
// uses db must hold lock.
struct Connection {
    sqlite3* db = nullptr;
    std::mutex lock;
};

// A prepared statement for one call, finalized however the call ends.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // If this throws, the destructor does not run, but a failed prepare leaves no statement to
        // finalize.
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            fail();
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns read below count from 0.
    void bind(int i, int64_t value) { check(sqlite3_bind_int64(statement_, i, value)); }
    void bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string need not outlive
        // the call.
        check(sqlite3_bind_text(statement_, i, text.data(), int(text.size()), SQLITE_TRANSIENT));
    }
    void bind(int i, const std::vector<uint8_t>& blob) {
        check(sqlite3_bind_blob(statement_, i, blob.data(), int(blob.size()), SQLITE_TRANSIENT));
    }
    // True while there is a row.
    bool step() {
        int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) {
            return true;
        }
        // Anything but a row or the end throws, including a lock still held by another process
        // after the busy timeout.
        if (result != SQLITE_DONE) {
            fail();
        }
        return false;
    }
    int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
    // Copied at once, since SQLite's pointer is good only until the statement steps again or is
    // finalized.
    std::string text(int column) {
        const unsigned char* value = sqlite3_column_text(statement_, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    }

  private:
    void check(int result) {
        if (result != SQLITE_OK) {
            fail();
        }
    }
    // sqlite3_errmsg describes the connection's latest failure, so this must come before any other
    // call on it.
    [[noreturn]] void fail() { throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs one or more statements without parameters. SQLite allocates the message, which is copied
// and then freed before throwing.
void execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw StoreError("sqlite: " + why);
    }
}

sqlite3* openConnection(const std::string& path) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        // A failed open usually still yields a handle, which must be closed after its message is
        // copied. Closing a null one does nothing.
        sqlite3_close(db);
        throw StoreError("sqlite: cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    try {
        // Nothing answered as stored may be lost: the log is synced at every commit.
        execute(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

// Expects the columns id, name, score, at_ms, and leaves each rank at 0 for rankRows. Ids are
// appended in row order.
std::vector<TableRow> readRows(Statement& statement, std::vector<int64_t>* ids) {
    std::vector<TableRow> rows;
    while (statement.step()) {
        if (ids) {
            ids->push_back(statement.integer(0));
        }
        rows.push_back(
            TableRow{0, statement.text(1), int32_t(statement.integer(2)), statement.integer(3)});
    }
    return rows;
}

// Runs a count with one or two parameters. A second of 0 means there is none, which no row's id
// collides with, since AUTOINCREMENT ids start at 1.
int64_t countOf(sqlite3* db, const char* sql, int64_t first, int64_t second = 0) {
    Statement statement(db, sql);
    statement.bind(1, first);
    if (second != 0) {
        statement.bind(2, second);
    }
    // A count without GROUP BY yields exactly one row, even for an empty table, so the result need
    // not be checked.
    statement.step();
    return statement.integer(0);
}

class SqliteStore : public Store {
  public:
    explicit SqliteStore(const std::string& path) {
        writer_.db = openConnection(path);
        try {
            // The writer makes the table before the reader opens, so the reader's queries have a
            // table to be prepared against.
            execute(writer_.db, kSchema);
            reader_.db = openConnection(path);
        } catch (...) {
            // The destructor will not run for a half-built store. Only the writer needs closing
            // here: openConnection closes its own handle when it fails.
            sqlite3_close(writer_.db);
            throw;
        }
    }
    ~SqliteStore() override {
        sqlite3_close(reader_.db);
        sqlite3_close(writer_.db);
    }

    AddResult add(const ScoreEntry& entry) override {
        // Held to the end, because sqlite3_changes and sqlite3_last_insert_rowid report on the
        // connection's latest insert, which another thread could replace.
        std::lock_guard<std::mutex> hold(writer_.lock);
        Statement insert(writer_.db, kInsert);
        insert.bind(1, entry.name);
        insert.bind(2, entry.score);
        insert.bind(3, entry.atMs);
        insert.bind(4, entry.players);
        insert.bind(5, entry.player);
        insert.bind(6, entry.durationMs);
        insert.bind(7, entry.gameVersion);
        insert.bind(8, entry.tokenNonce);
        insert.bind(9, entry.recording);
        insert.step();
        // A conflict changes no rows. This is checked before the id is read, since
        // last_insert_rowid would still return that of an earlier insert.
        if (sqlite3_changes(writer_.db) == 0) {
            return AddResult{AddOutcome::TokenUsed, 0, 0};
        }
        int64_t id = sqlite3_last_insert_rowid(writer_.db);
        // Counted on the writer under the same lock, so no other add() of this store comes
        // between. Equals are not counted and share the rank.
        return AddResult{AddOutcome::Stored, id, countOf(writer_.db, kHigher, entry.score) + 1};
    }

    bool tokenUsed(const std::string& nonce, int player) override {
        // Reads use their own connection and lock. In WAL mode they do not wait for a write in
        // progress, but they do take turns with each other.
        std::lock_guard<std::mutex> hold(reader_.lock);
        Statement statement(reader_.db, kTokenUsed);
        statement.bind(1, nonce);
        statement.bind(2, player);
        return statement.step();
    }

    std::vector<TableRow> top(int n) override {
        std::lock_guard<std::mutex> hold(reader_.lock);
        Statement statement(reader_.db, kTop);
        statement.bind(1, n);
        std::vector<TableRow> rows = readRows(statement, nullptr);
        rankRows(rows, 0, 0);
        return rows;
    }

    std::vector<TableRow> around(int32_t score, int n) override {
        std::lock_guard<std::mutex> hold(reader_.lock);
        // One read transaction, so both halves and the counts see the same table.
        execute(reader_.db, "BEGIN");
        try {
            std::vector<TableRow> rows = aroundInTransaction(score, n);
            // The statements inside aroundInTransaction are finalized by the time it returns, so
            // none is still reading at COMMIT.
            execute(reader_.db, "COMMIT");
            return rows;
        } catch (...) {
            // Called directly rather than through execute(), which could throw and replace the
            // error being reported. Without it the reader would stay in the transaction and the
            // next BEGIN would fail.
            sqlite3_exec(reader_.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    int64_t count() override {
        std::lock_guard<std::mutex> hold(reader_.lock);
        Statement statement(reader_.db, kCount);
        statement.step();
        return statement.integer(0);
    }

  private:
    // The caller holds the reader's lock and an open transaction. Take 900, 700, 700, 500, 400
    // with ids 5, 2, 8, 3, 6: score 600 and n 2 read ids 8 and 2, reversed to 2 and 8, then 3 and
    // 6. One row is higher and no equal precedes id 2, so the ranks are 2, 2, 4, 5.
    std::vector<TableRow> aroundInTransaction(int32_t score, int n) {
        std::vector<int64_t> ids;
        Statement above(reader_.db, kAtOrAbove);
        above.bind(1, score);
        above.bind(2, n);
        std::vector<TableRow> rows = readRows(above, &ids);
        std::reverse(rows.begin(), rows.end());
        // ids must be reversed with rows, before the lower half is appended, so that ids[0] names
        // the first row.
        std::reverse(ids.begin(), ids.end());
        Statement below(reader_.db, kBelow);
        below.bind(1, score);
        below.bind(2, n);
        std::vector<TableRow> lower = readRows(below, &ids);
        rows.insert(rows.end(), lower.begin(), lower.end());
        // The ranking below reads rows[0] and ids[0], so an empty table ends here.
        if (rows.empty()) {
            return rows;
        }
        int64_t higher = countOf(reader_.db, kHigher, rows[0].score);
        int64_t levelBefore = countOf(reader_.db, kLevelBefore, rows[0].score, ids[0]);
        rankRows(rows, higher, levelBefore);
        return rows;
    }

    Connection writer_;
    Connection reader_;
};

} // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}
