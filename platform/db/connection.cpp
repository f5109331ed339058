/*
 * Opens SQLite files for the database layer and wraps each in a Connection that caches prepared
 * statements and runs plain SQL. Connection::open parses the connection text, refuses other
 * providers and exclusive share modes, opens the file read-write without creating it, checks that
 * it really holds a database, then switches on write-ahead logging and full sync. openForCreate
 * skips the text and the checks and may create the file. WriteTransaction asks the connection
 * whether a transaction is already open to choose between BEGIN IMMEDIATE and a savepoint, and
 * undoes its work in the destructor unless commit ran.
 */
#include "platform/db/connection.hpp"

#include "frame/text.hpp"
#include "platform/db/connection_text.hpp"
#include "platform/db/db_error.hpp"

namespace zorbel::db {
namespace {

[[noreturn]] void cannotOpen(const std::string& why) { throw dbError(DbError::CannotOpen, why); }

// An empty mode counts as shared. Otherwise, after lower-casing, any mode naming "deny" or
// "exclusive" is refused except exactly "share deny none": "Read Write" passes, while "Share Deny
// Write" and "Share Exclusive" fail.
bool sharedMode(const std::string& mode) {
    if (mode.empty()) return true;
    std::string m = text::toLower(mode);
    if (m == "share deny none") return true;
    return m.find("deny") == std::string::npos && m.find("exclusive") == std::string::npos;
}

DatabaseHandle openHandle(const std::string& file, int flags) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is owned before rc is checked, because SQLite can hand back a handle even when
    // the open fails, and cannotOpen throws right after.
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK) cannotOpen("cannot open \"" + file + "\": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
    // Writers then wait up to kBusyTimeoutMs (10 s) for another writer's lock before a busy error
    // is raised.
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    return db;
}

// Reads the header without writing: fails for files that are not SQLite databases, and for
// empty files, which SQLite would otherwise take as a new database and write to.
void checkIsDatabase(sqlite3* db, const std::string& file) {
    if (sqlite3_db_readonly(db, "main") != 0) cannotOpen("\"" + file + "\" is read-only");
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &raw, nullptr);
    StatementHandle stmt(raw);
    if (rc == SQLITE_OK) rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) cannotOpen("\"" + file + "\" is not a database: " + sqlite3_errmsg(db));
    if (sqlite3_column_int64(raw, 0) == 0) cannotOpen("\"" + file + "\" is an empty file, not a database");
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& connectionText) {
    auto parts = parseConnectionText(connectionText);
    if (!parts) cannotOpen("malformed connection text");
    if (!text::equalsNoCase(parts->provider, kJetProvider)) cannotOpen("unknown provider \"" + parts->provider + "\"");
    if (!sharedMode(parts->mode)) cannotOpen("mode \"" + parts->mode + "\" is not offered; use Share Deny None");
    DatabaseHandle db = openHandle(parts->dataSource, SQLITE_OPEN_READWRITE);
    checkIsDatabase(db.get(), parts->dataSource);
    std::unique_ptr<Connection> c(new Connection(std::move(db), parts->dataSource));
    c->configure();
    return c;
}

std::unique_ptr<Connection> Connection::openForCreate(const std::string& file) {
    DatabaseHandle db = openHandle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    std::unique_ptr<Connection> c(new Connection(std::move(db), file));
    c->configure();
    return c;
}

void Connection::configure() {
    // journal_mode answers the mode in force; another connection may hold the file in a mode
    // this one cannot change, which is not an error for reading and writing.
    Statement wal(db_.get(), "PRAGMA journal_mode=WAL");
    wal.step();
    // With synchronous=FULL each commit is synced to disk before it returns.
    exec("PRAGMA synchronous=FULL");
}

Statement& Connection::statement(const std::string& sql) {
    // operator[] inserts an empty slot for SQL text not seen before, so each distinct text is
    // prepared once and reused. If the prepare throws, the slot stays empty and the next call
    // tries again.
    auto& slot = statements_[sql];
    if (!slot) slot = std::make_unique<Statement>(db_.get(), sql);
    return *slot;
}

void Connection::exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
    // The message is copied before sqlite3_free releases it, because the thrown text must outlive
    // that buffer.
    std::string why = message ? message : "";
    sqlite3_free(message);
    if (rc != SQLITE_OK) throw dbError(DbError::EngineFailure, "\"" + sql + "\" failed: " + why);
}

bool Connection::tableExists(const std::string& table) {
    Use s(statement("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1"));
    s->bindText(1, table);
    return s->step();
}

std::string Connection::integrityCheck() {
    Use s(statement("PRAGMA integrity_check"));
    std::string result;
    // integrity_check answers one row per finding; the rows are joined with newlines, so a sound
    // file gives the single line "ok".
    while (s->step()) {
        if (!result.empty()) result += '\n';
        result += s->columnText(0);
    }
    return result;
}

// SQLite is in autocommit mode exactly when no transaction is open, so an answer of 0 means one is
// open.
bool Connection::inTransaction() { return sqlite3_get_autocommit(db_.get()) == 0; }

// nested_ is read before the statement runs. BEGIN IMMEDIATE takes the write lock at once, waiting
// up to the busy timeout; inside an open transaction only a savepoint can begin.
WriteTransaction::WriteTransaction(Connection& c) : c_(c), nested_(c.inTransaction()) {
    c_.exec(nested_ ? "SAVEPOINT zorbel_write" : "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    if (done_) return;
    // A failed statement may already have ended the whole transaction; then there is nothing
    // left to undo here.
    if (!c_.inTransaction()) return;
    // ROLLBACK TO undoes the savepoint's changes but leaves the savepoint open, so RELEASE must
    // follow. The result is ignored because the destructor cannot report it.
    const char* undo = nested_ ? "ROLLBACK TO zorbel_write; RELEASE zorbel_write" : "ROLLBACK";
    sqlite3_exec(c_.handle(), undo, nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
    c_.exec(nested_ ? "RELEASE zorbel_write" : "COMMIT");
    // done_ is set only after exec succeeds, so when COMMIT or RELEASE fails the destructor still
    // rolls back.
    done_ = true;
}

// Each double quote inside the name is doubled: a"b becomes "a""b".
std::string quoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace zorbel::db
