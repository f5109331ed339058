#pragma once
// TableCursor: a dynamic, forward-walking cursor over one table of a connection.
//
// The cursor stands on one row (identified by its rowid) or at the end of the table. Moving
// asks the file for the next rowid each time, so the whole table is never loaded and rows
// stored by other connections after the cursor was opened appear as it walks. The values of
// the current row are read once when first needed and kept until the cursor moves.
//
// Changes made with setField are kept as a pending edit of the current row (or of the new row
// after addNew) and stored by update(), or when the cursor leaves the row: move, find, seek,
// addNew, close and destruction. Each store is one transaction, or part of the connection's
// open transaction. A store that fails leaves nothing: the pending edit or new row is dropped,
// the cursor stands where it stood before (the row it was on when addNew was called, for a
// new row), and the error is raised.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/variant.hpp"
#include "platform/db/catalog.hpp"

namespace zorbel::db {

class Connection;

// The rows a seek looks for: an SQL condition on the table's columns with its values bound to
// ?1, ?2, ... (an index should serve it), and optionally a finer test of one column's value
// that SQL cannot express; a row is found when it meets both.
struct RowCondition {
    std::string sql;
    std::vector<Variant> values;
    std::string testedColumn;
    std::function<bool(const Variant&)> test;
};

class TableCursor {
public:
    // Raises a database error when the table does not exist. Stands on the first row.
    TableCursor(Connection& c, std::string table);
    ~TableCursor();  // stores a pending edit; errors are ignored
    TableCursor(const TableCursor&) = delete;
    TableCursor& operator=(const TableCursor&) = delete;

    const std::vector<ColumnDef>& columns() const { return columns_; }
    bool eof() const { return !rowid_ && !adding_; }

    // Raises NoCurrentRow when the table is empty (the cursor is then at the end).
    void moveFirst();
    // Raises NoCurrentRow at the end of the table.
    void moveNext();
    void addNew();
    void update();
    // Stores a pending edit and ends the cursor; later calls raise NotOpen.
    void close();

    // Searches forwards from the current row, the current row included, for the first row
    // meeting the criterion; stands on it (true) or at the end of the table (false).
    bool find(const std::string& criterion);
    // Stands on the first row meeting the condition: the first at or after the current row when
    // fromCurrent, otherwise the first of the table; at the end when none.
    bool seek(const RowCondition& condition, bool fromCurrent);

    // The value of a column of the current row (Null for a database null).
    Variant field(const std::string& column);
    void setField(const std::string& column, const Variant& value);

private:
    void checkOpen() const;
    size_t columnIndex(const std::string& column) const;
    void prepareSql();
    void storePending();
    void dropPending();
    void insertRow();
    void updateRow();
    bool hasPending() const;
    const std::vector<Variant>& currentValues();
    Variant readValue(class Statement& s, int column, ColumnKind kind) const;
    Variant checkedValue(size_t column, const Variant& value) const;
    void positionOn(std::optional<int64_t> rowid);
    std::optional<int64_t> queryRowid(const std::string& sql, const std::vector<Variant>& binds);

    Connection& c_;
    std::string table_;
    std::vector<ColumnDef> columns_;
    std::optional<int64_t> rowid_;
    bool adding_ = false;
    std::optional<int64_t> rowidBeforeAdd_;  // where a failed or dropped new row returns to
    bool closed_ = false;
    std::vector<std::optional<Variant>> pending_;
    std::optional<std::vector<Variant>> values_;
    std::string selectRowSql_, insertSql_;
};

}  // namespace zorbel::db
