// Picks the store a URL names, and the ranking both stores share.
#include "store.h"

#include "postgresStore.h"
#include "sqliteStore.h"

namespace {

constexpr char kSqlitePrefix[] = "sqlite:";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::unique_ptr<Store> openStore(const std::string& url) {
    if (startsWith(url, kSqlitePrefix)) {
        // sizeof counts the ending NUL, hence the 1: sqlite:world.db gives world.db.
        std::string path = url.substr(sizeof kSqlitePrefix - 1);
        if (path.empty()) {
            throw StoreError("sqlite: needs a file, e.g. sqlite:world.db");
        }
        return openSqliteStore(path);
    }
    if (startsWith(url, "postgresql://") || startsWith(url, "postgres://")) {
        return openPostgresStore(url);
    }
    throw StoreError("the store must be sqlite:PATH or postgresql://...");
}

void rankRows(std::vector<TableRow>& rows, int64_t higher, int64_t levelBefore) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The number of rows before this one in the whole table. With higher 3, levelBefore 2 and
        // scores 50, 50, 40, the first two rows get rank 4; the third has 7 rows before it and
        // gets 8.
        int64_t position = higher + levelBefore + int64_t(i);
        bool level = i > 0 && rows[i].score == rows[i - 1].score;
        rows[i].rank = i == 0 ? higher + 1 : level ? rows[i - 1].rank : position + 1;
    }
}
