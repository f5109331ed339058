// The table cursor: walking in table order, adding and storing rows, pending edits, finding by
// criterion, seeking by condition, nested transactions, value checks and errors, and rows of
// other connections.

#include <thread>

#include "frame/text.hpp"
#include "tests/platform/db/db_fixture.hpp"

namespace zorbel::db {
namespace {

// Each test gets its own connection c and a cursor on the Songs table opened on it. The helpers
// below drive any cursor, so other connections can use them too.
class Cursor : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        c = connect();
        cursor = std::make_unique<TableCursor>(*c, "Songs");
    }
    // Adds a row and stores it at once with update. A null title leaves Title empty. Afterwards
    // the new row is the current one, as the next test checks after each call.
    void add(TableCursor& t, const std::string& id, const Variant& title = Variant::null()) {
        t.addNew();
        t.setField("ID", Variant(id));
        t.setField("Title", title);
        t.update();
    }
    // Lists the IDs in table order and leaves the cursor at the end. On an empty table moveFirst
    // raises NoCurrentRow, so the catch turns that into an empty list instead of an error. The
    // loop then stops at once on eof.
    std::vector<std::string> walk(TableCursor& t) {
        std::vector<std::string> ids;
        try {
            t.moveFirst();
        } catch (const Error&) {
        }
        for (; !t.eof(); t.moveNext()) ids.push_back(t.field("ID").toString());
        return ids;
    }

    // Declared before cursor, so members are destroyed in reverse order: the cursor goes first
    // while its connection still exists.
    std::unique_ptr<Connection> c;
    std::unique_ptr<TableCursor> cursor;
};

// An empty table rejects moving, reading, writing and storing with NoCurrentRow. find is the
// exception: it answers false rather than raising.
TEST_F(Cursor, EmptyTableIsAtTheEnd) {
    EXPECT_TRUE(cursor->eof());
    expectDbError(DbError::NoCurrentRow, [&] { cursor->moveFirst(); });
    expectDbError(DbError::NoCurrentRow, [&] { cursor->moveNext(); });
    expectDbError(DbError::NoCurrentRow, [&] { cursor->field("ID"); });
    expectDbError(DbError::NoCurrentRow, [&] { cursor->setField("ID", Variant("x")); });
    expectDbError(DbError::NoCurrentRow, [&] { cursor->update(); });
    EXPECT_FALSE(cursor->find("ID = 'x'"));
}

// Rows come back in the order they were added (b, a, c), not sorted by ID.
TEST_F(Cursor, RowsAreWalkedInTableOrderAndTheNewRowIsCurrent) {
    for (const char* id : {"b", "a", "c"}) {
        add(*cursor, id, Variant(std::string("t-") + id));
        EXPECT_EQ(cursor->field("ID"), Variant(id));
    }
    EXPECT_EQ(walk(*cursor), (std::vector<std::string>{"b", "a", "c"}));
    cursor->moveFirst();
    EXPECT_EQ(cursor->field("title"), Variant("t-b"));  // column names without letter case
}

TEST_F(Cursor, ValuesKeepTheirKindsAndNulls) {
    cursor->addNew();
    cursor->setField("ID", Variant::longValue(42));  // text column: stored as text
    cursor->setField("Year", Variant("1999"));       // integer column: converted
    cursor->update();
    EXPECT_EQ(cursor->field("ID"), Variant("42"));
    EXPECT_EQ(cursor->field("Year"), Variant::longValue(1999));
    // A column never set on a new row reads back as null.
    EXPECT_TRUE(cursor->field("Title").isNull());
    // An apostrophe, a percent sign, double quotes and bytes above 0x7F must come back unchanged
    // after the row is stored and read again.
    std::string exotic = "it's 100% \xC3\xA4\xE2\x82\xAC \"q\"";
    cursor->setField("Title", Variant(exotic));
    // A second update stores the edit to the row that now exists.
    cursor->update();
    cursor->moveFirst();
    EXPECT_EQ(cursor->field("Title"), Variant(exotic));
}

// Each refused value raises ValueDoesNotFit. Names that match no column raise UnknownColumn, in
// setField, field and in a find criterion alike.
TEST_F(Cursor, ValuesThatDoNotFitRaiseAndLeaveTheRowAlone) {
    add(*cursor, "row");
    expectDbError(DbError::ValueDoesNotFit, [&] { cursor->setField("Year", Variant("soon")); });
    // A number too large for the Year column is refused, just like text that is not a number.
    expectDbError(DbError::ValueDoesNotFit, [&] { cursor->setField("Year", Variant(3.0e10)); });
    expectDbError(DbError::ValueDoesNotFit, [&] { cursor->setField("ID", Variant("nine char")); });
    // This string is twice as many bytes as characters and is still accepted, so the limit that
    // refuses nine characters counts characters, not bytes.
    cursor->setField("ID", Variant("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"));  // 8 characters
    expectDbError(DbError::UnknownColumn, [&] { cursor->setField("Nope", Variant(1)); });
    expectDbError(DbError::UnknownColumn, [&] { cursor->field("Nope"); });
    expectDbError(DbError::UnknownColumn, [&] { cursor->find("Nope = 'x'"); });
}

// An edit made with setField and no update is stored by each way of leaving the row: moving,
// finding, adding, closing, or just destroying the cursor.
TEST_F(Cursor, PendingEditIsStoredWhenTheCursorLeavesTheRow) {
    add(*cursor, "a");
    add(*cursor, "b");
    using Leave = std::function<void(TableCursor&)>;
    const std::pair<const char*, Leave> leaves[] = {
        {"move", [](TableCursor& t) { t.moveFirst(); }},
        {"find", [](TableCursor& t) { t.find("ID = 'a'"); }},
        {"add", [](TableCursor& t) { t.addNew(); }},
        {"close", [](TableCursor& t) { t.close(); }},
        {"destroy", [](TableCursor&) {}},
    };
    for (const auto& [name, leave] : leaves) {
        // Each way of leaving gets its own cursor, so leaving has to do the storing. The title is
        // the case's name, so every case overwrites the last with a value it can recognise.
        auto t = std::make_unique<TableCursor>(*c, "Songs");
        t->find("ID = 'b'");
        t->setField("Title", Variant(name));
        EXPECT_EQ(t->field("Title"), Variant(name));  // the edit is visible before it is stored
        leave(*t);
        // For "destroy" this reset is the only thing that leaves the row.
        t.reset();
        // A new connection reads only what was stored, never the cursor's pending value.
        auto fresh = connect();
        TableCursor check(*fresh, "Songs");
        check.find("ID = 'b'");
        EXPECT_EQ(check.field("Title"), Variant(name)) << name;
    }
}

// Triggers make the engine refuse the row with ID 'bad' and any update that sets Title to 'bad'.
// This forces both an insert and an update to fail.
TEST_F(Cursor, FailedStoresLeaveNothingPendingAndTheCursorInPlace) {
    add(*cursor, "a", Variant("old"));
    add(*cursor, "b", Variant("old"));
    // The file refuses some values, as a full disk would refuse any.
    c->exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON Songs WHEN NEW.ID = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    c->exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON Songs WHEN NEW.Title = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    cursor->moveFirst();  // on "a"
    cursor->addNew();
    cursor->setField("ID", Variant("bad"));
    // The insert fails, and the cursor is back on "a", the row it was on before addNew.
    expectDbError(DbError::EngineFailure, [&] { cursor->update(); });
    EXPECT_EQ(cursor->field("ID"), Variant("a"));  // back where addNew found it
    cursor->setField("Title", Variant("bad"));
    // Leaving "a" tries to store the pending Title and fails. The cursor stays put and the edit is
    // dropped, as the next two checks show.
    expectDbError(DbError::EngineFailure, [&] { cursor->moveNext(); });
    EXPECT_EQ(cursor->field("ID"), Variant("a"));  // not moved
    EXPECT_EQ(cursor->field("Title"), Variant("old"));  // the edit is gone
    // This move succeeds because nothing is pending any more.
    cursor->moveNext();  // the next call starts clean: nothing comes back
    add(*cursor, "c");
    // The failed insert left no row behind: only a, b and the new c exist.
    EXPECT_EQ(walk(*cursor), (std::vector<std::string>{"a", "b", "c"}));
    cursor->moveFirst();
    EXPECT_EQ(cursor->field("Title"), Variant("old"));
}

// find starts at the current row and moves forward only. When nothing matches it leaves the cursor
// at the end.
TEST_F(Cursor, FindSearchesForwardsFromTheCurrentRow) {
    for (const char* id : {"x", "y", "x", "it's"}) add(*cursor, id);
    cursor->moveFirst();
    cursor->moveNext();  // on "y"
    EXPECT_TRUE(cursor->find("ID = 'x'"));
    cursor->moveNext();
    EXPECT_EQ(cursor->field("ID"), Variant("it's"));  // the second "x" was found, not the first
    // In the criterion a quote is written twice ('') inside a quoted value, as in SQL.
    EXPECT_TRUE(cursor->find("ID = 'it''s'"));  // the current row counts
    EXPECT_FALSE(cursor->find("ID = 'y'"));
    EXPECT_TRUE(cursor->eof());
    cursor->moveFirst();
    EXPECT_FALSE(cursor->find("ID = 'X'"));  // exact comparison
    // An unbalanced quote raises MalformedCriterion rather than answering false.
    expectDbError(DbError::MalformedCriterion, [&] { cursor->find("ID = 'a'b'"); });
}

// A row added through another connection after this cursor's row shows up when this cursor walks
// on.
TEST_F(Cursor, RowsOfOtherConnectionsAppearWhileWalking) {
    add(*cursor, "mine");
    auto other = connect();
    TableCursor theirs(*other, "Songs");
    add(theirs, "theirs");
    cursor->moveFirst();
    cursor->moveNext();
    ASSERT_FALSE(cursor->eof());
    EXPECT_EQ(cursor->field("ID"), Variant("theirs"));
}

// Two threads, each with its own connection and cursor, add 50 rows apiece. All 100 rows must
// arrive, and the database must pass its integrity check.
TEST_F(Cursor, ConcurrentWritersOnTwoConnectionsBothSucceed) {
    auto writer = [this](const std::string& prefix) {
        auto own = connect();
        TableCursor t(*own, "Songs");
        for (int i = 0; i < 50; ++i) add(t, prefix + std::to_string(i));
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    EXPECT_EQ(walk(*cursor).size(), 100u);
    EXPECT_EQ(c->integrityCheck(), "ok");
}

// Rows whose title starts with a letter, by SQL, and whose lower-cased title is the key, by the
// finer test.
RowCondition titled(const std::string& first, const std::string& key) {
    // The SQL condition takes its first letter from the bound ?1 and is compared exactly, so
    // "apfel" fails an "A". Each row that passes has its Title handed to the lambda for the
    // lower-case comparison.
    return {"substr(Title, 1, 1) = ?1", {Variant(first)}, "Title", [key](const Variant& title) {
                // Null titles never match.
                return !title.isNull() && text::toLower(title.toString()) == key;
            }};
}

TEST_F(Cursor, SeekFindsTheFirstRowMeetingConditionAndTest) {
    for (const char* title : {"Apfel", "Birne", "apfel", "APFEL", "Ahorn"}) add(*cursor, title, Variant(title));
    EXPECT_TRUE(cursor->seek(titled("A", "apfel"), false));
    EXPECT_EQ(cursor->field("ID"), Variant("Apfel"));
    EXPECT_TRUE(cursor->seek(titled("A", "apfel"), true));  // the current row counts
    EXPECT_EQ(cursor->field("ID"), Variant("Apfel"));
    cursor->moveNext();
    // From "Birne": Birne and "apfel" fail the SQL condition, and "APFEL" passes both the
    // condition and the lower-cased test.
    EXPECT_TRUE(cursor->seek(titled("A", "apfel"), true));  // "apfel" fails the SQL condition
    EXPECT_EQ(cursor->field("ID"), Variant("APFEL"));
    // Seek stores this pending edit first, so APFEL no longer starts with "A" and the search runs
    // off the end.
    cursor->setField("Title", Variant("Kirsche"));  // stored before the search
    EXPECT_FALSE(cursor->seek(titled("A", "apfel"), true));
    EXPECT_TRUE(cursor->eof());
    EXPECT_FALSE(cursor->seek(titled("A", "apfel"), true));  // from the end nothing is found
    // An empty test column and test leave the decision to the SQL condition alone.
    EXPECT_TRUE(cursor->seek({"Title = ?1", {Variant("Kirsche")}, {}, {}}, false));  // SQL alone
    EXPECT_EQ(cursor->field("ID"), Variant("APFEL"));
    // The condition "1" matches every row, yet a test column that does not exist still raises
    // UnknownColumn.
    expectDbError(DbError::UnknownColumn, [&] { cursor->seek({"1", {}, "Nope", [](const Variant&) { return true; }}, false); });
}

// The outer transaction's commit publishes its rows. An inner transaction destroyed without commit
// undoes only its own row. A committed inner one keeps its row until the outer transaction
// decides.
TEST_F(Cursor, NestedTransactionsUndoOnlyTheirOwnChanges) {
    {
        WriteTransaction outer(*c);
        add(*cursor, "kept");
        {
            WriteTransaction inner(*c);
            add(*cursor, "undone");
        }
        {
            WriteTransaction inner(*c);
            add(*cursor, "joined");
            inner.commit();
        }
        auto other = connect();
        // The temporary cursor lives until the end of the full expression, long enough for walk.
        // Another connection sees no rows while the outer transaction is open.
        EXPECT_EQ(walk(*std::make_unique<TableCursor>(*other, "Songs")).size(), 0u);  // nothing committed yet
        outer.commit();
    }
    EXPECT_EQ(walk(*cursor), (std::vector<std::string>{"kept", "joined"}));
    {
        // Destroyed without commit, this transaction takes "gone" back out.
        WriteTransaction abandoned(*c);
        add(*cursor, "gone");
    }
    EXPECT_EQ(walk(*cursor), (std::vector<std::string>{"kept", "joined"}));
}

}  // namespace
}  // namespace zorbel::db
