// SQLite storage of the stand-in service: one connection, prepared statements only, a versioned
// schema that is brought up to date when the service starts.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::service {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store;

// One prepared statement; values are bound by position (1-based) and never pasted into SQL.
class Stmt {
public:
    Stmt(sqlite3* db, std::string_view sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int index, std::int64_t value);
    Stmt& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Stmt& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    Stmt& bind(int index, std::string_view text);
    Stmt& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Stmt& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Stmt& bind(int index, std::nullopt_t);
    Stmt& bindBlob(int index, std::string_view bytes);
    template <class T>
    Stmt& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }

    // Steps once; true while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Makes the statement ready to run again with new values (the old bindings are cleared).
    Stmt& reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    // The text of a column without a copy; valid until the next step or reset.
    std::string_view view(int column) const;
    std::optional<std::string> optText(int column) const;
    std::string blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Store {
public:
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    Stmt prepare(std::string_view sql) { return Stmt(db_, sql); }
    void exec(std::string_view sql);
    std::int64_t lastId() const { return sqlite3_last_insert_rowid(db_); }
    int changes() const { return sqlite3_changes(db_); }
    int schemaVersion();

    // One migration a schema version; each runs once, in order, in its own transaction.
    void migrate(const std::vector<std::string>& migrations);

private:
    sqlite3* db_ = nullptr;
};

// Begins an immediate transaction; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Store& store);
    ~Transaction();
    void commit();

private:
    Store& store_;
    bool done_ = false;
};

}  // namespace quorvel::service
