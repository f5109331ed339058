/*
 * Creates and inspects SQLite database files from table definitions. createDatabase checks the
 * connection text, builds the file under a temporary name with its table, indexes and a record of
 * each column's kind, and then links the file into place. declaredColumns reads that record back
 * and falls back to the declared SQL types when it is absent. Other functions check for indexes
 * and columns, add indexes and drop a column together with the indexes that use it.
 */
#include "platform/db/catalog.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "frame/text.hpp"
#include "platform/db/connection.hpp"
#include "platform/db/connection_text.hpp"
#include "platform/db/db_error.hpp"
#include "platform/os/temporary_names.hpp"

namespace zorbel::db {
namespace {

std::string columnSql(const ColumnDef& column) {
    // Both text kinds become TEXT, so the difference between them survives only in the kinds
    // table.
    return quoteIdentifier(column.name) + (column.kind == ColumnKind::Integer32 ? " INTEGER" : " TEXT");
}

std::string createTableSql(const TableDef& table) {
    std::string sql = "CREATE TABLE " + quoteIdentifier(table.name) + " (";
    for (size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + columnSql(table.columns[i]);
    return sql + ")";
}

// Expression columns and the where clause go into the SQL as written; only plain column names are
// quoted.
std::string createIndexSql(const std::string& table, const IndexDef& index, bool ifMissing) {
    std::string sql = std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
                      (ifMissing ? "IF NOT EXISTS " : "") + quoteIdentifier(index.name) + " ON " +
                      quoteIdentifier(table) + " (";
    for (size_t i = 0; i < index.columns.size(); ++i)
        sql += (i ? ", " : "") + (index.byExpression ? index.columns[i] : quoteIdentifier(index.columns[i]));
    sql += ")";
    if (!index.where.empty()) sql += " WHERE " + index.where;
    return sql;
}

// The names of the table's indexes that use the column.
std::vector<std::string> indexesUsing(Connection& c, const std::string& table, const std::string& column) {
    std::vector<std::string> names, out;
    Statement list(c.handle(), "PRAGMA index_list(" + quoteIdentifier(table) + ")");
    while (list.step()) names.push_back(list.columnText(1));
    for (const std::string& name : names) {
        Statement info(c.handle(), "PRAGMA index_info(" + quoteIdentifier(name) + ")");
        bool uses = false;
        while (info.step()) uses = uses || text::equalsNoCase(info.columnText(2), column);
        if (uses) out.push_back(name);
    }
    return out;
}

void recordKinds(Connection& c, const TableDef& table) {
    // Each column gets one row, keyed by table and position, holding its kind name and size.
    c.exec(std::string("CREATE TABLE IF NOT EXISTS ") + kColumnKindsTable +
           " (table_name TEXT NOT NULL, position INTEGER NOT NULL, column_name TEXT NOT NULL,"
           " kind TEXT NOT NULL, size INTEGER NOT NULL, PRIMARY KEY (table_name, position))");
    Statement insert(c.handle(), std::string("INSERT INTO ") + kColumnKindsTable + " VALUES (?1, ?2, ?3, ?4, ?5)");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        Use s(insert);
        s->bindText(1, table.name);
        s->bindInt(2, static_cast<int64_t>(i));
        s->bindText(3, table.columns[i].name);
        s->bindText(4, kindName(table.columns[i].kind));
        s->bindInt(5, table.columns[i].size);
        s->step();
    }
}

ColumnKind kindFromName(const std::string& name) {
    // These are the names kindName writes; any other name, "memo" included, reads as LongText.
    if (name == "long") return ColumnKind::Integer32;
    if (name == "text") return ColumnKind::WideText;
    return ColumnKind::LongText;
}

std::vector<ColumnDef> fromDeclaration(Connection& c, const std::string& table) {
    std::vector<ColumnDef> out;
    Statement info(c.handle(), "PRAGMA table_info(" + quoteIdentifier(table) + ")");
    while (info.step()) {
        // Any declared type containing "int" in any case, such as INTEGER or BIGINT, reads as
        // Integer32; every other type reads as LongText with size 0.
        bool integer = text::toLower(info.columnText(2)).find("int") != std::string::npos;
        out.push_back({info.columnText(1), integer ? ColumnKind::Integer32 : ColumnKind::LongText, 0});
    }
    return out;
}

void buildFile(const std::string& file, const TableDef& table) {
    auto c = Connection::openForCreate(file);
    // The table, its indexes and the kind rows are committed together or not at all.
    WriteTransaction tx(*c);
    c->exec(createTableSql(table));
    for (const IndexDef& index : table.indexes) c->exec(createIndexSql(table.name, index, false));
    recordKinds(*c, table);
    tx.commit();
    // Closing the only connection moves the log into the file itself.
}

// Links the built file to its name; fails when that name exists.
void publish(const std::string& building, const std::string& file) {
    // link fails when the name already exists, so a file made meanwhile by another program is
    // never replaced.
    if (::link(building.c_str(), file.c_str()) != 0) {
        // errno is saved before building the message, which may change it.
        int error = errno;
        throw dbError(DbError::CannotOpen, "cannot create \"" + file + "\": " + std::strerror(error));
    }
}

void removeBuilding(const std::string& building) {
    // Removes the building name and the side files SQLite may have left; names that do not exist
    // are ignored.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((building + suffix).c_str());
}

}  // namespace

const char* kindName(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::WideText: return "text";
        case ColumnKind::LongText: return "memo";
        case ColumnKind::Integer32: return "long";
    }
    // Reached only for a value outside the enumeration.
    return "memo";
}

void createDatabase(const std::string& connectionText, const TableDef& table) {
    auto parts = parseConnectionText(connectionText);
    if (!parts || !text::equalsNoCase(parts->provider, kJetProvider))
        throw dbError(DbError::CannotOpen, "unusable connection text for creating a database");
    const std::string& file = parts->dataSource;
    std::error_code ec;
    // An error while checking is refused too, since it is then unknown whether the file exists.
    if (std::filesystem::exists(file, ec) || ec) throw dbError(DbError::CannotOpen, "\"" + file + "\" already exists");
    // The file is built under a private name and then linked into place, so other programs
    // never see it half made, and a file created meanwhile by another program is never replaced.
    // The private name names this process, so what a killed creator left behind (the file and
    // its journal) is removed by the next creation.
    const std::filesystem::path target(file);
    // A bare file name is built in the current folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    os::removeAbandonedTemporaries(folder, target.filename().string());
    std::string building = (folder / os::temporaryName(target.filename().string())).string();
    try {
        buildFile(building, table);
        publish(building, file);
    } catch (...) {
        removeBuilding(building);
        throw;
    }
    // After a successful link the file has two names, so removing the building name leaves it in
    // place under the published one.
    removeBuilding(building);
}

void ensureIndex(Connection& c, const std::string& table, const IndexDef& index) {
    // IF NOT EXISTS makes repeated calls do nothing once an index of that name exists.
    c.exec(createIndexSql(table, index, true));
}

bool hasIndex(Connection& c, const std::string& index) {
    // The name is matched exactly, with its case, against the schema table.
    Use s(c.statement("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?1"));
    s->bindText(1, index);
    return s->step();
}

bool hasColumn(Connection& c, const std::string& table, const std::string& column) {
    Statement info(c.handle(), "PRAGMA table_info(" + quoteIdentifier(table) + ")");
    while (info.step()) {
        if (text::equalsNoCase(info.columnText(1), column)) return true;
    }
    return false;
}

void dropColumn(Connection& c, const std::string& table, const std::string& column) {
    // SQLite refuses to drop a column that an index uses, so those indexes are dropped first.
    for (const std::string& index : indexesUsing(c, table, column)) c.exec("DROP INDEX " + quoteIdentifier(index));
    c.exec("ALTER TABLE " + quoteIdentifier(table) + " DROP COLUMN " + quoteIdentifier(column));
}

std::vector<ColumnDef> declaredColumns(Connection& c, const std::string& table) {
    std::vector<ColumnDef> out;
    if (c.tableExists(kColumnKindsTable)) {
        Statement s(c.handle(), std::string("SELECT column_name, kind, size FROM ") + kColumnKindsTable +
                                    " WHERE table_name = ?1 ORDER BY position");
        s.bindText(1, table);
        while (s.step()) out.push_back({s.columnText(0), kindFromName(s.columnText(1)), static_cast<int>(s.columnInt(2))});
    }
    // The declared types are used when there is no kinds table or it has no rows for this table.
    return out.empty() ? fromDeclaration(c, table) : out;
}

}  // namespace zorbel::db
