/*
 * Implements TableCursor with SQL built against rowids: every move or search runs a "SELECT rowid
 * ... ORDER BY rowid LIMIT 1" style query, and the current row's values are fetched on demand by
 * one cached SELECT. Edits wait in pending_, which has one optional slot per declared column,
 * until storePending turns them into an INSERT after addNew or into an UPDATE of only the set
 * columns. Every public call that leaves the row stores first. values_ caches the current row and
 * is cleared whenever rowid_ changes or a store succeeds; a failed store also clears pending_.
 */
#include "platform/db/table_cursor.hpp"

#include <cstdint>

#include "frame/text.hpp"
#include "platform/db/connection.hpp"
#include "platform/db/criterion.hpp"
#include "platform/db/db_error.hpp"

namespace zorbel::db {
namespace {

std::string joinQuoted(const std::vector<std::string>& names) {
    std::string out;
    // Names are quoted and joined with ", ": {a, b} gives "a", "b".
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + quoteIdentifier(names[i]);
    return out;
}

std::string placeholders(size_t count) {
    std::string out;
    // Builds numbered placeholders: a count of 3 gives "?1, ?2, ?3", and 0 gives an empty string.
    for (size_t i = 1; i <= count; ++i) out += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return out;
}

}  // namespace

TableCursor::TableCursor(Connection& c, std::string table) : c_(c), table_(std::move(table)) {
    if (!c_.tableExists(table_)) throw dbError(DbError::CannotOpen, "there is no table \"" + table_ + "\"");
    // Kinds and sizes come from declaredColumns, which are what checkedValue later enforces.
    columns_ = declaredColumns(c_, table_);
    prepareSql();
    pending_.resize(columns_.size());
    // On an empty table rowid_ stays empty and the cursor starts at the end.
    positionOn(queryRowid("SELECT rowid FROM " + quoteIdentifier(table_) + " ORDER BY rowid LIMIT 1", {}));
}

TableCursor::~TableCursor() {
    try {
        // closed_ is checked so that a cursor already closed is not stored a second time.
        if (!closed_) storePending();
    } catch (...) {
        // Nothing can report the failure at the end of the cursor.
    }
}

void TableCursor::prepareSql() {
    std::vector<std::string> visible;
    for (const ColumnDef& col : columns_) visible.push_back(col.name);
    std::string t = quoteIdentifier(table_);
    // Both statements list the columns in columns_ order, so column i is read at index i and
    // pending_[i] is bound to ?i+1.
    selectRowSql_ = "SELECT " + joinQuoted(visible) + " FROM " + t + " WHERE rowid = ?1";
    insertSql_ = "INSERT INTO " + t + " (" + joinQuoted(visible) + ") VALUES (" + placeholders(visible.size()) + ")";
}

void TableCursor::checkOpen() const {
    if (closed_) throw dbError(DbError::NotOpen, "the cursor on \"" + table_ + "\" is closed");
}

size_t TableCursor::columnIndex(const std::string& column) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (text::equalsNoCase(columns_[i].name, column)) return i;
    throw dbError(DbError::UnknownColumn, "the table \"" + table_ + "\" has no column \"" + column + "\"");
}

std::optional<int64_t> TableCursor::queryRowid(const std::string& sql, const std::vector<Variant>& binds) {
    Use s(c_.statement(sql));
    for (size_t i = 0; i < binds.size(); ++i) s->bind(static_cast<int>(i + 1), binds[i]);
    if (!s->step()) return std::nullopt;
    return s->columnInt(0);
}

void TableCursor::positionOn(std::optional<int64_t> rowid) {
    rowid_ = rowid;
    // Any move discards the cached values; they are read again from the file when next needed.
    values_.reset();
}

void TableCursor::moveFirst() {
    checkOpen();
    // The pending edit of the old row is stored before moving. On failure it is dropped, the error
    // is raised and the cursor stays where it was.
    storePending();
    positionOn(queryRowid("SELECT rowid FROM " + quoteIdentifier(table_) + " ORDER BY rowid LIMIT 1", {}));
    if (!rowid_) throw dbError(DbError::NoCurrentRow, "the table \"" + table_ + "\" has no rows");
}

void TableCursor::moveNext() {
    checkOpen();
    storePending();
    if (!rowid_) throw dbError(DbError::NoCurrentRow, "the cursor is at the end of the table \"" + table_ + "\"");
    // The next row is the smallest rowid above the current one, so rows stored later by others are
    // reached and deleted rows are skipped.
    std::string sql = "SELECT rowid FROM " + quoteIdentifier(table_) + " WHERE rowid > ?1 ORDER BY rowid LIMIT 1";
    positionOn(queryRowid(sql, {Variant(static_cast<double>(*rowid_))}));
}

void TableCursor::addNew() {
    checkOpen();
    storePending();
    // rowid_ is left unchanged while adding, and eof() is false while adding_ is set.
    rowidBeforeAdd_ = rowid_;
    adding_ = true;
    values_.reset();
}

void TableCursor::update() {
    checkOpen();
    // After addNew eof() is false, so update inserts the new row even at the end of the table.
    if (eof()) throw dbError(DbError::NoCurrentRow, "there is no current row to store");
    storePending();
}

void TableCursor::close() {
    if (closed_) return;
    // closed_ is set before storing, so even a failed store leaves the cursor closed and later
    // calls raise NotOpen.
    closed_ = true;
    storePending();
}

bool TableCursor::find(const std::string& criterionText) {
    checkOpen();
    // The criterion is parsed and its column looked up before storing, so a bad criterion raises
    // without touching the pending edit.
    Criterion criterion = parseCriterion(criterionText);
    size_t column = columnIndex(criterion.column);
    storePending();
    if (!rowid_) return false;
    // For an Integer32 column the value goes through checkedValue, so "42" binds as the integer 42
    // and a non-number raises ValueDoesNotFit; text columns compare the value as written.
    Variant key = columns_[column].kind == ColumnKind::Integer32 ? checkedValue(column, Variant(criterion.value))
                                                                  : Variant(criterion.value);
    std::string sql = "SELECT rowid FROM " + quoteIdentifier(table_) + " WHERE " +
                      quoteIdentifier(columns_[column].name) + " = ?1 AND rowid >= ?2 ORDER BY rowid LIMIT 1";
    positionOn(queryRowid(sql, {key, Variant(static_cast<double>(*rowid_))}));
    return rowid_.has_value();
}

bool TableCursor::seek(const RowCondition& condition, bool fromCurrent) {
    checkOpen();
    std::optional<size_t> tested;
    if (condition.test) tested = columnIndex(condition.testedColumn);
    storePending();
    if (fromCurrent && !rowid_) return false;
    // With INT64_MIN as the start, "rowid >= ?n" holds for every row, so a seek that is not
    // fromCurrent begins at the first row.
    int64_t from = fromCurrent ? *rowid_ : INT64_MIN;
    // The rowid takes the slot after the condition's own values (?3 when there are two). With a
    // test, the tested column is selected as well and LIMIT is left out, so rows are walked in
    // rowid order until one passes.
    std::string sql = "SELECT rowid" + (tested ? ", " + quoteIdentifier(columns_[*tested].name) : std::string()) +
                      " FROM " + quoteIdentifier(table_) + " WHERE (" + condition.sql + ") AND rowid >= ?" +
                      std::to_string(condition.values.size() + 1) + " ORDER BY rowid" + (tested ? "" : " LIMIT 1");
    Use s(c_.statement(sql));
    for (size_t i = 0; i < condition.values.size(); ++i) s->bind(static_cast<int>(i + 1), condition.values[i]);
    s->bindInt(static_cast<int>(condition.values.size() + 1), from);
    std::optional<int64_t> found;
    while (!found && s->step()) {
        // readValue converts the tested column the same way field does, so the test sees the
        // Variant a caller would see.
        if (!tested || condition.test(readValue(s.get(), 1, columns_[*tested].kind))) found = s->columnInt(0);
    }
    positionOn(found);
    return found.has_value();
}

Variant TableCursor::field(const std::string& column) {
    checkOpen();
    size_t i = columnIndex(column);
    if (eof()) throw dbError(DbError::NoCurrentRow, "there is no current row (end of the table \"" + table_ + "\")");
    // A pending value wins over the stored one; a new row reads Null for columns not set yet.
    if (pending_[i]) return *pending_[i];
    if (adding_) return Variant::null();
    return currentValues()[i];
}

void TableCursor::setField(const std::string& column, const Variant& value) {
    checkOpen();
    size_t i = columnIndex(column);
    if (eof()) throw dbError(DbError::NoCurrentRow, "there is no current row (end of the table \"" + table_ + "\")");
    // The value is checked when it is set, so a wrong kind or size raises here rather than at the
    // store.
    pending_[i] = checkedValue(i, value);
}

// The value as the column stores it; raises ValueDoesNotFit for the wrong kind or size.
Variant TableCursor::checkedValue(size_t column, const Variant& value) const {
    const ColumnDef& col = columns_[column];
    // Empty and Null both become a database null, whatever the column's kind.
    if (value.isEmpty() || value.isNull()) return Variant::null();
    try {
        if (col.kind == ColumnKind::Integer32) return Variant::longValue(value.toLong());
        std::string s = value.toString();
        // The size counts characters through text::length, not bytes: size 3 accepts "abc" and
        // refuses "abcd". A size of 0 sets no limit.
        if (col.kind == ColumnKind::WideText && col.size > 0 && text::length(s) > static_cast<size_t>(col.size))
            throw dbError(DbError::ValueDoesNotFit, "the value is longer than " + std::to_string(col.size) +
                                                        " characters for the column \"" + col.name + "\"");
        return Variant(std::move(s));
    } catch (const Error& e) {
        // DbErrors such as ValueDoesNotFit pass on unchanged; any other conversion error from the
        // Variant is raised again as ValueDoesNotFit.
        if (e.source() == kErrorSource) throw;
        throw dbError(DbError::ValueDoesNotFit,
                      "the value does not fit the column \"" + col.name + "\": " + e.description());
    }
}

Variant TableCursor::readValue(Statement& s, int column, ColumnKind kind) const {
    if (s.columnIsNull(column)) return Variant::null();
    // Integer columns go through columnValue, so an integer beyond 32 bits comes back as a double.
    // Other kinds read as text, so a number stored in a text column reads as its text.
    if (kind == ColumnKind::Integer32) return s.columnValue(column);
    return Variant(s.columnText(column));
}

const std::vector<Variant>& TableCursor::currentValues() {
    if (values_) return *values_;
    Use s(c_.statement(selectRowSql_));
    // Callers check eof() and adding_ first, so rowid_ holds a value here.
    s->bindInt(1, *rowid_);
    // If another connection deleted the row after the cursor moved onto it, reading raises
    // RowDeleted.
    if (!s->step()) throw dbError(DbError::RowDeleted, "the current row was removed from \"" + table_ + "\"");
    std::vector<Variant> row;
    for (size_t i = 0; i < columns_.size(); ++i) row.push_back(readValue(s.get(), static_cast<int>(i), columns_[i].kind));
    values_ = std::move(row);
    return *values_;
}

bool TableCursor::hasPending() const {
    for (const auto& p : pending_)
        if (p) return true;
    return false;
}

void TableCursor::storePending() {
    try {
        // adding_ comes first: a new row is inserted even when no field was set, with every column
        // NULL.
        if (adding_) insertRow();
        else if (hasPending()) updateRow();
    } catch (...) {
        // The pending edit is forgotten before the error is raised again, so a failing store is
        // never retried.
        dropPending();
        throw;
    }
}

// Forgets the pending edit or new row; a dropped new row returns the cursor to where addNew
// found it.
void TableCursor::dropPending() {
    if (adding_) rowid_ = rowidBeforeAdd_;
    adding_ = false;
    std::fill(pending_.begin(), pending_.end(), std::nullopt);
    values_.reset();
}

void TableCursor::insertRow() {
    {
        Use s(c_.statement(insertSql_));
        int n = 1;
        for (const auto& p : pending_) s->bind(n++, p ? *p : Variant::null());
        // When step raises, for example on a constraint, pending_ and adding_ are still set, and
        // storePending drops them.
        s->step();
    }
    adding_ = false;
    std::fill(pending_.begin(), pending_.end(), std::nullopt);
    // The new row becomes current, found through this connection's last inserted rowid.
    positionOn(sqlite3_last_insert_rowid(c_.handle()));
}

void TableCursor::updateRow() {
    std::string sql = "UPDATE " + quoteIdentifier(table_) + " SET ";
    std::vector<Variant> binds;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!pending_[i]) continue;
        binds.push_back(*pending_[i]);
        // Only columns with a pending value are set, numbered in order: pending values in columns
        // 0 and 2 give SET "a" = ?1, "c" = ?2 WHERE rowid = ?3.
        sql += (binds.size() > 1 ? ", " : "") + quoteIdentifier(columns_[i].name) + " = ?" + std::to_string(binds.size());
    }
    sql += " WHERE rowid = ?" + std::to_string(binds.size() + 1);
    Use s(c_.statement(sql));
    for (size_t i = 0; i < binds.size(); ++i) s->bind(static_cast<int>(i + 1), binds[i]);
    s->bindInt(static_cast<int>(binds.size() + 1), *rowid_);
    s->step();
    // No change means no row has that rowid any more, because another connection removed it.
    if (sqlite3_changes(c_.handle()) == 0)
        throw dbError(DbError::RowDeleted, "the current row was removed from \"" + table_ + "\"");
    std::fill(pending_.begin(), pending_.end(), std::nullopt);
    values_.reset();
}

}  // namespace zorbel::db
