// PostgreSQL store: a small pool of libpq connections, bound parameters, one statement a write.
#include "postgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

// Connections a server keeps; its HTTP threads share them.
constexpr std::size_t kPoolSize = 8;
// Every server takes this lock while it makes the table, so servers started at once do not race.
constexpr char kSchemaLock[] = "SELECT pg_advisory_xact_lock(3707)";

// The table's order is score descending, then id ascending. The scores_by_rank index matches it,
// and the ranked queries below follow it forwards or backwards. The unique pair also gives the
// token lookup an index.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scores (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  at_ms BIGINT NOT NULL,
  players SMALLINT NOT NULL,
  player SMALLINT NOT NULL,
  duration_ms BIGINT NOT NULL,
  game_version TEXT NOT NULL,
  token_nonce TEXT NOT NULL,
  recording BYTEA NOT NULL,
  UNIQUE (token_nonce, player)
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, id);
)sql";

// The token's unique constraint decides, across every server: a second use inserts nothing.
const char* const kInsert =
    "INSERT INTO scores (name, score, at_ms, players, player, duration_ms, game_version, "
    "token_nonce, recording) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
    "ON CONFLICT (token_nonce, player) DO NOTHING RETURNING id";
const char* const kHigher = "SELECT count(*) FROM scores WHERE score > $1";
// Equal scores stand in id order, so this counts the equals placed before a given row.
const char* const kLevelBefore = "SELECT count(*) FROM scores WHERE score = $1 AND id < $2";
const char* const kTop =
    "SELECT id, name, score, at_ms FROM scores ORDER BY score DESC, id LIMIT $1";
// Walks the table's order backwards so that LIMIT keeps the rows nearest the score rather than the
// best ones; the caller turns them round again.
const char* const kAtOrAbove = "SELECT id, name, score, at_ms FROM scores WHERE score >= $1 "
                               "ORDER BY score ASC, id DESC LIMIT $2";
const char* const kBelow = "SELECT id, name, score, at_ms FROM scores WHERE score < $1 "
                           "ORDER BY score DESC, id LIMIT $2";
const char* const kTokenUsed = "SELECT 1 FROM scores WHERE token_nonce = $1 AND player = $2";
const char* const kCount = "SELECT count(*) FROM scores";

// A result freed however the call ends.
struct Result {
    PGresult* result;
    explicit Result(PGresult* r) : result(r) {}
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int rows() const { return PQntuples(result); }
    // A SQL NULL would arrive as an empty string, which integer() could not parse. The columns
    // read here are NOT NULL or counts.
    std::string text(int row, int column) const { return PQgetvalue(result, row, column); }
    int64_t integer(int row, int column) const { return std::stoll(text(row, column)); }
};

// Parameters as libpq takes them: text, or binary where a recording's bytes go.
struct Parameters {
    std::vector<std::string> values;
    std::vector<int> formats;
    // The order of these calls numbers the parameters: the first value added is $1. Both vectors
    // grow together, one entry a parameter.
    Parameters& text(const std::string& value) {
        values.push_back(value);
        formats.push_back(0);
        return *this;
    }
    Parameters& number(int64_t value) { return text(std::to_string(value)); }
    Parameters& bytes(const std::vector<uint8_t>& value) {
        values.emplace_back(value.begin(), value.end());
        formats.push_back(1);
        return *this;
    }
};

std::string errorOf(PGconn* connection) {
    std::string message = PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return "postgresql: " + message;
}

// Sends one statement and throws StoreError unless it succeeds. The pointers given to libpq point
// into `parameters`; a temporary will do, since it lives until the full expression ends.
std::unique_ptr<Result> run(PGconn* connection, const char* sql, const Parameters& parameters) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& value : parameters.values) {
        values.push_back(value.data());
        // For a text value libpq ignores the length and reads to the ending NUL. A binary value
        // depends on it, since a recording may hold zero bytes.
        lengths.push_back(int(value.size()));
    }
    // With no types given, the server infers them from the statement. The final 0 asks for text
    // results, which Result::integer parses.
    auto result = std::make_unique<Result>(PQexecParams(connection, sql, int(values.size()),
                                                        nullptr, values.data(), lengths.data(),
                                                        parameters.formats.data(), 0));
    ExecStatusType status = PQresultStatus(result->result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        throw StoreError(errorOf(connection));
    }
    return result;
}

// PQexec accepts several statements in one string, as kSchema needs; PQexecParams accepts one.
void runPlain(PGconn* connection, const char* sql) {
    Result result(PQexec(connection, sql));
    ExecStatusType status = PQresultStatus(result.result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        throw StoreError(errorOf(connection));
    }
}

// Expects the columns id, name, score, at_ms. Ranks stay 0 until rankRows fills them in. Ids are
// appended, so a second call with the same vector continues the list.
std::vector<TableRow> rowsOf(const Result& result, std::vector<int64_t>* ids) {
    std::vector<TableRow> rows;
    for (int i = 0; i < result.rows(); ++i) {
        if (ids) {
            ids->push_back(result.integer(i, 0));
        }
        rows.push_back(
            TableRow{0, result.text(i, 1), int32_t(result.integer(i, 2)), result.integer(i, 3)});
    }
    return rows;
}

class PostgresStore : public Store {
  public:
    explicit PostgresStore(const std::string& url) : url_(url) {
        try {
            makeTable();
        } catch (...) {
            // No destructor runs for a store that never was: its connection goes here.
            for (PGconn* connection : idle_) {
                PQfinish(connection);
            }
            throw;
        }
    }
    // Borrowed connections are not in the idle list, so no call may still be running on the store.
    ~PostgresStore() override {
        for (PGconn* connection : idle_) {
            PQfinish(connection);
        }
    }

    AddResult add(const ScoreEntry& entry) override {
        Lease lease(*this);
        Parameters parameters;
        parameters.text(entry.name).number(entry.score).number(entry.atMs).number(entry.players);
        parameters.number(entry.player).number(entry.durationMs).text(entry.gameVersion);
        parameters.text(entry.tokenNonce).bytes(entry.recording);
        auto inserted = run(lease.connection, kInsert, parameters);
        // RETURNING gives a row only for an insert that happened, so no row means the token and
        // player were already there.
        if (inserted->rows() == 0) {
            return AddResult{AddOutcome::TokenUsed, 0, 0};
        }
        // The count is strict, so neither the new row nor its equals are counted: a new 300 beside
        // 500, 300 and 300 has one higher row and gets rank 2.
        auto higher = run(lease.connection, kHigher, Parameters().number(entry.score));
        return AddResult{AddOutcome::Stored, inserted->integer(0, 0), higher->integer(0, 0) + 1};
    }

    bool tokenUsed(const std::string& nonce, int player) override {
        Lease lease(*this);
        return run(lease.connection, kTokenUsed, Parameters().text(nonce).number(player))->rows() >
               0;
    }

    std::vector<TableRow> top(int n) override {
        Lease lease(*this);
        std::vector<TableRow> rows =
            rowsOf(*run(lease.connection, kTop, Parameters().number(n)), nullptr);
        rankRows(rows, 0, 0);
        return rows;
    }

    std::vector<TableRow> around(int32_t score, int n) override {
        Lease lease(*this);
        // One snapshot for both halves and the counts.
        runPlain(lease.connection, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        try {
            std::vector<TableRow> rows = aroundInTransaction(lease.connection, score, n);
            runPlain(lease.connection, "COMMIT");
            return rows;
        } catch (...) {
            // Ending the transaction lets a healthy connection go back to the pool. The outcome is
            // not checked, so the first error is the one that reaches the caller.
            Result(PQexec(lease.connection, "ROLLBACK"));
            throw;
        }
    }

    int64_t count() override {
        Lease lease(*this);
        return run(lease.connection, kCount, Parameters())->integer(0, 0);
    }

  private:
    // A connection borrowed from the pool for one call; a broken one is dropped, not returned.
    struct Lease {
        PostgresStore& store;
        PGconn* connection;
        explicit Lease(PostgresStore& s) : store(s), connection(s.borrow()) {}
        // Runs during an exception too, so a failed call still gives up its place in the pool.
        ~Lease() { store.giveBack(connection); }
    };

    // Hands out an idle connection, or opens a new one while fewer than kPoolSize exist; otherwise
    // waits for giveBack. With all 8 lent out, a ninth caller sleeps here.
    PGconn* borrow() {
        std::unique_lock<std::mutex> hold(lock_);
        free_.wait(hold, [this] { return !idle_.empty() || open_ < kPoolSize; });
        if (!idle_.empty()) {
            PGconn* connection = idle_.back();
            idle_.pop_back();
            return connection;
        }
        // open_ counts lent, idle and still connecting connections. The place is taken before
        // unlocking, or two threads could both see 7 and open a ninth.
        ++open_;
        // Connecting can be slow, so it happens without the lock and other calls can go on
        // borrowing and returning.
        hold.unlock();
        PGconn* connection = PQconnectdb(url_.c_str());
        if (PQstatus(connection) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish frees it.
            std::string why = errorOf(connection);
            PQfinish(connection);
            hold.lock();
            // The place reserved above is handed back and a waiter woken, or failed attempts would
            // use up the pool.
            --open_;
            free_.notify_one();
            throw StoreError(why);
        }
        return connection;
    }

    void giveBack(PGconn* connection) {
        std::lock_guard<std::mutex> hold(lock_);
        // A connection left inside a transaction, as when makeTable fails after BEGIN, is closed
        // too: its next user would inherit that state.
        if (PQstatus(connection) == CONNECTION_OK &&
            PQtransactionStatus(connection) == PQTRANS_IDLE) {
            idle_.push_back(connection);
        } else {
            PQfinish(connection);
            --open_;
        }
        // Either branch lets a waiter proceed, with an idle connection or with room to open one.
        free_.notify_one();
    }

    void makeTable() {
        Lease lease(*this);
        // The transaction comes first because SET LOCAL and the advisory lock both last until it
        // ends; COMMIT publishes the table and releases the lock together.
        runPlain(lease.connection, "BEGIN");
        // The table being there already is the usual case, not news.
        runPlain(lease.connection, "SET LOCAL client_min_messages = warning");
        runPlain(lease.connection, kSchemaLock);
        runPlain(lease.connection, kSchema);
        runPlain(lease.connection, "COMMIT");
    }

    // Needs the transaction around() opens. With 300, 200, 200, 100 under ids 1 to 4, score 200
    // and n 1 give ids 3 and 4. One row is higher and one equal stands before id 3, so the ranks
    // are 2 and 4.
    std::vector<TableRow> aroundInTransaction(PGconn* connection, int32_t score, int n) {
        std::vector<int64_t> ids;
        auto above = run(connection, kAtOrAbove, Parameters().number(score).number(n));
        std::vector<TableRow> rows = rowsOf(*above, &ids);
        // Rows and ids are reversed alike, so ids[0] still belongs to rows[0] when the equals
        // before it are counted.
        std::reverse(rows.begin(), rows.end());
        std::reverse(ids.begin(), ids.end());
        auto below = run(connection, kBelow, Parameters().number(score).number(n));
        std::vector<TableRow> lower = rowsOf(*below, &ids);
        rows.insert(rows.end(), lower.begin(), lower.end());
        if (rows.empty()) {
            return rows;
        }
        auto higher = run(connection, kHigher, Parameters().number(rows[0].score));
        auto level =
            run(connection, kLevelBefore, Parameters().number(rows[0].score).number(ids[0]));
        rankRows(rows, higher->integer(0, 0), level->integer(0, 0));
        return rows;
    }

    std::string url_;
    std::mutex lock_;
    std::condition_variable free_;
    std::vector<PGconn*> idle_;
    std::size_t open_ = 0;
};

} // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url) {
    return std::make_unique<PostgresStore>(url);
}
