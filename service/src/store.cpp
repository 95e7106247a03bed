#include "store.h"

namespace quorvel::service {

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw StoreError(std::string("prepare failed: ") + sqlite3_errmsg(db));
}

Stmt::~Stmt() { sqlite3_finalize(stmt_); }

namespace {
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) throw StoreError(std::string("bind failed: ") + sqlite3_errmsg(db));
}
}  // namespace

Stmt& Stmt::bind(int index, std::int64_t value) {
    check(db_, sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Stmt& Stmt::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the bound view may point at a
    // temporary that ends right after the call.
    check(db_, sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Stmt& Stmt::bind(int index, std::nullopt_t) {
    check(db_, sqlite3_bind_null(stmt_, index));
    return *this;
}

Stmt& Stmt::bindBlob(int index, std::string_view bytes) {
    check(db_, sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

bool Stmt::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other code, such as SQLITE_BUSY after the busy wait or a constraint violation, becomes a
    // StoreError.
    throw StoreError(std::string("step failed: ") + sqlite3_errmsg(db_));
}

void Stmt::run() {
    while (step()) {
    }
}

Stmt& Stmt::reset() {
    sqlite3_reset(stmt_);
    // Clearing the bindings means a parameter left unbound on the next run is NULL, not the
    // previous value.
    sqlite3_clear_bindings(stmt_);
    return *this;
}

std::int64_t Stmt::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Stmt::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (!p) return {};
    // The length comes from sqlite3_column_bytes, so embedded zero bytes are kept. A NULL column
    // gives an empty string.
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string_view Stmt::view(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (!p) return {};
    return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::optional<std::string> Stmt::optText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::string Stmt::blob(int column) const {
    const auto* p = sqlite3_column_blob(stmt_, column);
    if (!p) return {};
    return std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Stmt::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Store::Store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails; that handle holds the message and
        // must still be closed.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("cannot open database " + path + ": " + message);
    }
    // One connection, used under the service's lock, so there is one writer at a time; a second
    // process on the same file waits up to five seconds for the lock instead of failing at once.
    // A file database runs in WAL mode, so that readers of other connections never block the writer.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA foreign_keys = ON");
    // An in-memory database has no file to keep a write-ahead log in, so only file paths switch
    // the journal mode.
    if (path != ":memory:") {
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
    }
}

Store::~Store() { sqlite3_close(db_); }

void Store::exec(std::string_view sql) {
    char* error = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("exec failed: " + message);
    }
}

int Store::schemaVersion() {
    auto stmt = prepare("PRAGMA user_version");
    return stmt.step() ? static_cast<int>(stmt.integer(0)) : 0;
}

void Store::migrate(const std::vector<std::string>& migrations) {
    for (int version = schemaVersion(); version < static_cast<int>(migrations.size()); ++version) {
        Transaction tx(*this);
        exec(migrations[static_cast<std::size_t>(version)]);
        // The version bump shares the migration's transaction, so a failing migration rolls back
        // both and runs again on the next start.
        exec("PRAGMA user_version = " + std::to_string(version + 1));
        tx.commit();
    }
}

// IMMEDIATE takes the write lock at the start, so a competing writer waits here under the busy
// timeout rather than failing partway through.
Transaction::Transaction(Store& store) : store_(store) { store_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!done_) {
        try {
            // Errors are swallowed because a destructor that throws while an exception unwinds
            // ends the program.
            store_.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    store_.exec("COMMIT");
    // Set only after COMMIT succeeds, so a failed COMMIT still leads the destructor to try a
    // ROLLBACK.
    done_ = true;
}

}  // namespace quorvel::service
