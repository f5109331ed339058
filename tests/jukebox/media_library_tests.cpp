// MediaLibrary: the song database of the jukebox, through its members as a host calls them,
// and its file under sharing, read-only files, a full disk and crashes of a writer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "jukebox/location_key.hpp"
#include "jukebox/media_library.hpp"
#include "platform/db/catalog.hpp"
#include "platform/db/connection.hpp"
#include "platform/db/connection_text.hpp"
#include "platform/db/db_error.hpp"
#include "tests/support/killed_child.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::jukebox {
namespace {

using zorbel::testing::readFile;
using zorbel::testing::writeFile;

// Only the ID, title, location and media type vary between tests; the other fields are fixed, for
// example genre 17 and year 1999.
MusicEntry song(std::string id, std::string title, std::string location, int16_t type = 1) {
    MusicEntry e;
    e.ID = std::move(id);
    e.Title = std::move(title);
    e.Artist = "Artist";
    e.Genre = 17;
    e.Album = "Album";
    e.Year = 1999;
    e.MediaType = type;
    e.MediaID = "{MEDIA}";
    e.MediaLocation = std::move(location);
    return e;
}

// A connection of plain SQLite, as another program opens the file.
class PlainDatabase {
public:
    // Uses the sqlite3 API directly, bypassing MediaLibrary and db::Connection, the way an outside
    // program would.
    explicit PlainDatabase(const std::string& file) {
        sqlite3* raw = nullptr;
        if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) ADD_FAILURE() << "cannot open " << file;
        db_.reset(raw);
    }
    void exec(const std::string& sql) {
        char* message = nullptr;
        // An SQL error becomes a test failure that shows SQLite's message; sqlite3_free also
        // accepts the null left when there is no message.
        if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    // The first column of the first row as text.
    std::string query(const std::string& sql) {
        db::Statement s(db_.get(), sql);
        // Returns an empty string when the statement yields no row.
        return s.step() ? s.columnText(0) : std::string();
    }

private:
    db::DatabaseHandle db_;
};

std::vector<std::string> tableColumns(db::Connection& c) {
    std::vector<std::string> names;
    // table_info yields one row per column in declared order, and column 1 holds the name.
    db::Statement info(c.handle(), "PRAGMA table_info(Music)");
    while (info.step()) names.push_back(info.columnText(1));
    return names;
}

std::vector<std::string> ids(const Ref<Collection>& list) {
    std::vector<std::string> out;
    // Collection items run from 1 to Count, and each item is read as text.
    for (int32_t i = 1; i <= list->Count(); ++i) out.push_back(list->Item(Variant(i)).toString());
    return out;
}

// Every test has its own application-data folder, hence its own database file.
class Library : public ::testing::Test {
protected:
    // With XDG_DATA_HOME set to the test's folder, the library's file is MediaData/MusicDB.mdb
    // under it, which is the path dbFile builds; lib itself is left unconnected.
    void SetUp() override {
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        lib = Ref<MediaLibrary>(new MediaLibrary());
    }
    // Returns a separate MediaLibrary on the same file; a failed Connect is recorded as a test
    // failure, but the object is still returned.
    Ref<MediaLibrary> connected() {
        Ref<MediaLibrary> l(new MediaLibrary());
        EXPECT_TRUE(l->Connect());
        return l;
    }
    void addAll(MediaLibrary& l, std::vector<MusicEntry> entries) {
        // Add takes the entry by reference and may fill in its ID, so the entries are taken as a
        // copy.
        for (MusicEntry& e : entries) l.Add(e);
    }
    std::string dbFile() const { return (data / "MediaData/MusicDB.mdb").string(); }

    zorbel::testing::TempFolder data;
    Ref<MediaLibrary> lib;
};

// Passes only when call throws an Error whose number is the one db::errorNumber gives for e;
// returning normally is a failure.
void expectDbError(db::DbError e, const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), db::errorNumber(e)) << error.description();
    }
}

// Before Connect no member touches the database: Add leaves the ID empty, look-ups return false,
// GetEntryData gives an empty Variant and no file is created.
TEST_F(Library, WithoutConnectionNothingHappens) {
    MusicEntry e = song("", "T", "/a.mp3");
    lib->Add(e);
    EXPECT_EQ(e.ID, "");
    EXPECT_FALSE(lib->GetEntryByFile("/a.mp3", e));
    EXPECT_FALSE(lib->GoToEntry("x"));
    EXPECT_TRUE(lib->GetEntryData("Title").isEmpty());
    Variant v("x");
    lib->SetEntryData("Title", v);
    EXPECT_FALSE(lib->ListEntries());
    EXPECT_FALSE(std::filesystem::exists(dbFile()));
}

TEST_F(Library, ConnectCreatesTheFileTableAndIndexes) {
    EXPECT_TRUE(lib->Connect());
    ASSERT_TRUE(std::filesystem::is_regular_file(dbFile()));
    auto c = db::Connection::open(db::connectionTextFor(dbFile()));
    std::vector<db::ColumnDef> columns = db::declaredColumns(*c, "Music");
    const char* names[] = {"ID", "Title", "Artist", "Genre", "Album", "Year", "MediaType", "MediaID", "MediaLocation"};
    // declaredColumns reports the declared kind and size of each column; the genre is wide text
    // with the ID, while the year is a 32-bit integer.
    ASSERT_EQ(columns.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(columns[i].name, names[i]);
    EXPECT_EQ(columns[0].kind, db::ColumnKind::WideText);
    EXPECT_EQ(columns[0].size, 255);
    EXPECT_EQ(columns[1].kind, db::ColumnKind::LongText);
    EXPECT_EQ(columns[3].kind, db::ColumnKind::WideText);  // the genre is kept as text
    EXPECT_EQ(columns[5].kind, db::ColumnKind::Integer32);
    db::Use index(c->statement("SELECT sql FROM sqlite_master WHERE type='index' AND name='ID_Index'"));
    ASSERT_TRUE(index->step());
    // ID_Index does not enforce uniqueness, since AddFillsAnEmptyIdAndKeepsAGivenOne stores two
    // rows with the same ID.
    EXPECT_EQ(index->columnText(0).find("UNIQUE"), std::string::npos);
    EXPECT_EQ(tableColumns(*c), std::vector<std::string>(std::begin(names), std::end(names)));  // as readers see it
    EXPECT_TRUE(lib->Connect());  // again, over the existing file
}

TEST_F(Library, PlainSqliteReadersCheckWriteAndFindTheFile) {
    lib = connected();
    addAll(*lib, {song("a", "A", "/Music/\xC3\x84rger.mp3"), song("b", "B", "/Music/b.mp3")});
    {
        // A reader that knows nothing of this library: checks the file and adds a row.
        PlainDatabase plain(dbFile());
        // integrity_check returns the single row "ok" for a sound file.
        EXPECT_EQ(plain.query("PRAGMA integrity_check"), "ok");
        // The library never sees this row, which has a leading space and different case, yet
        // GetEntryByFile finds it; matching must therefore work from the stored location alone.
        plain.exec("INSERT INTO Music (ID, Title, MediaType, MediaLocation) VALUES ('p', 'P', 1, ' /Plain/\xC3\x96l.MP3')");
        EXPECT_EQ(plain.query("SELECT count(*) FROM Music"), "3");
    }
    MusicEntry found;
    ASSERT_TRUE(lib->GetEntryByFile("/plain/\xC3\xB6l.mp3", found));
    EXPECT_EQ(found.ID, "p");
}

TEST_F(Library, LookUpsByFileUseTheIndex) {
    lib = connected();
    auto c = db::Connection::open(db::connectionTextFor(dbFile()));
    // rowsOfFile gives the WHERE text and the values to bind for a name; the plan must use
    // MediaLocation_Index for both an ASCII name and a non-ASCII one.
    for (const char* name : {"/Music/a.mp3", "/Music/\xC3\x84rger.mp3"}) {
        db::RowCondition rows = rowsOfFile(name);
        std::string plan;
        db::Use s(c->statement("EXPLAIN QUERY PLAN SELECT rowid FROM Music WHERE " + rows.sql));
        // SQLite numbers parameters from 1.
        for (size_t i = 0; i < rows.values.size(); ++i) s->bind(static_cast<int>(i + 1), rows.values[i]);
        while (s->step()) plan += s->columnText(3) + "\n";
        EXPECT_NE(plan.find("USING INDEX MediaLocation_Index"), std::string::npos) << name << ": " << plan;
    }
}

TEST_F(Library, NonAsciiNamesAreFoundByTheirFullKey) {
    lib = connected();
    // Rows whose names differ only outside ASCII, or in the letters whose lower case is ASCII.
    addAll(*lib, {song("1", "", "/M/\xC3\x84.mp3"), song("2", "", "/M/\xC3\xA5.mp3"), song("3", "", "/M/\xE2\x84\xAA.mp3"),
                  song("4", "", "/M/\xC3\x84\xC3\x84.mp3"), song("5", "", "\xC3\x9F")});
    // Each spelling must find its own row: case is folded for non-ASCII letters too, "K" and "k"
    // both reach row 3, and surrounding spaces are ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"/m/\xC3\xA4.MP3", "1"}, {"/M/\xC3\x85.mp3", "2"}, {"/M/K.mp3", "3"}, {"/m/k.mp3", "3"},
        {"/M/\xC3\xA4\xC3\xA4.mp3", "4"}, {" \xC3\x9F ", "5"},
    };
    for (const auto& [name, id] : cases) {
        MusicEntry found;
        EXPECT_TRUE(lib->GetEntryByFile(name, found) && found.ID == id) << name << " -> " << found.ID;
    }
    MusicEntry none;
    // A different non-ASCII letter must match no row.
    EXPECT_FALSE(lib->GetEntryByFile("/M/\xC3\xA6.mp3", none));
}

// The layout of the earlier version: the nine columns, then a key column "MediaKey" that it
// added with its own index.
void makeEarlierLayout(const std::string& file) {
    // Creates the folder and writes the file with plain SQLite before any MediaLibrary has run.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    PlainDatabase old(file);
    // The file starts in WAL journal mode.
    old.exec("PRAGMA journal_mode=WAL");
    old.exec(R"(CREATE TABLE "Music" ("ID" TEXT, "Title" TEXT, "Artist" TEXT, "Genre" TEXT, "Album" TEXT,)"
             R"( "Year" INTEGER, "MediaType" INTEGER, "MediaID" TEXT, "MediaLocation" TEXT))");
    old.exec(R"(CREATE INDEX "ID_Index" ON "Music" ("ID"))");
    // zorbel_columns records the declared kind and size of each Music column by position.
    old.exec("CREATE TABLE zorbel_columns (table_name TEXT NOT NULL, position INTEGER NOT NULL, column_name TEXT NOT NULL,"
             " kind TEXT NOT NULL, size INTEGER NOT NULL, PRIMARY KEY (table_name, position))");
    old.exec("INSERT INTO zorbel_columns VALUES ('Music', 0, 'ID', 'text', 255), ('Music', 1, 'Title', 'memo', 0),"
             " ('Music', 2, 'Artist', 'memo', 0), ('Music', 3, 'Genre', 'text', 255), ('Music', 4, 'Album', 'memo', 0),"
             " ('Music', 5, 'Year', 'long', 4), ('Music', 6, 'MediaType', 'long', 8), ('Music', 7, 'MediaID', 'text', 255),"
             " ('Music', 8, 'MediaLocation', 'memo', 0)");
    old.exec(R"(ALTER TABLE "Music" ADD COLUMN "MediaKey" TEXT)");
    old.exec(R"(CREATE INDEX "Music_MediaKey_Index" ON "Music" ("MediaKey"))");
    // Row y has NULL in most fields, and row x has non-ASCII text with a lower-case key.
    old.exec("INSERT INTO Music VALUES ('z', 'Zed', 'Art', '17', 'Alb', 1999, 1, '{M}', '/Z.mp3', '/z.mp3'),"
             " ('y', 'Disc', NULL, NULL, NULL, NULL, 2, '{M}', '/Y.mp3', NULL),"
             " ('x', '\xC3\x84', 'Art', '3', 'Alb', 2001, 1, '{M}', '/\xC3\x84.mp3', '/\xC3\xA4.mp3')");
    // Deleting y before adding w leaves rowids 1, 3 and 4, so the migration must keep every row
    // and its order across the gap.
    old.exec("DELETE FROM Music WHERE ID = 'y'");  // a gap in the rowids
    old.exec("INSERT INTO Music VALUES ('w', 'Last', 'Art', '5', 'Alb', 2002, 1, '{M}', '/W.mp3', '/w.mp3')");
}

TEST_F(Library, EarlierLayoutIsBroughtToTheNineColumnsKeepingEveryRow) {
    makeEarlierLayout(dbFile());
    ASSERT_TRUE(lib->Connect());
    auto c = db::Connection::open(db::connectionTextFor(dbFile()));
    // After Connect the key column and its index are gone, the location index exists, and the rows
    // keep their order z, x, w.
    EXPECT_EQ(tableColumns(*c).size(), 9u);
    EXPECT_FALSE(db::hasIndex(*c, "Music_MediaKey_Index"));
    EXPECT_TRUE(db::hasIndex(*c, "MediaLocation_Index"));
    EXPECT_EQ(c->integrityCheck(), "ok");
    EXPECT_EQ(ids(lib->ListEntries()), (std::vector<std::string>{"z", "x", "w"}));
    MusicEntry found;
    // Row x is found by a name in different case, and its text genre "3" reads back as the number
    // 3.
    ASSERT_TRUE(lib->GetEntryByFile("/\xC3\xA4.MP3", found));
    EXPECT_EQ(found.ID, "x");
    EXPECT_EQ(found.Genre, 3);
    EXPECT_EQ(found.Year, 2001);
    ASSERT_TRUE(lib->GetEntryByFile("/z.mp3", found));
    // A found row becomes the current row, which GetEntryData reads.
    EXPECT_EQ(lib->GetEntryData("Title"), Variant("Zed"));
    MusicEntry added = song("v", "New", "/V.mp3");
    lib->Add(added);
    // A row added after the migration follows w, and a second Connect over the migrated file reads
    // all four rows.
    EXPECT_EQ(ids(connected()->ListEntries()), (std::vector<std::string>{"z", "x", "w", "v"}));  // connecting again
}

TEST_F(Library, AddFillsAnEmptyIdAndKeepsAGivenOne) {
    lib = connected();
    MusicEntry a = song("", "A", "/a.mp3");
    lib->Add(a);
    // A generated ID is 38 characters, starts with a brace and holds no apostrophe; the new row
    // becomes the current one.
    EXPECT_EQ(a.ID.size(), 38u);
    EXPECT_EQ(a.ID.front(), '{');
    EXPECT_EQ(a.ID.find('\''), std::string::npos);
    EXPECT_EQ(lib->GetEntryData("ID"), Variant(a.ID));  // on the new row
    MusicEntry b = song("", "B", "/b.mp3");
    lib->Add(b);
    EXPECT_NE(a.ID, b.ID);
    MusicEntry twice = song("dup", "C", "/c.mp3");
    lib->Add(twice);
    // Adding the same record twice stores two rows, and a given ID is never replaced.
    lib->Add(twice);
    EXPECT_EQ(twice.ID, "dup");
    EXPECT_EQ(ids(lib->ListEntries()), (std::vector<std::string>{a.ID, b.ID, "dup", "dup"}));
}

TEST_F(Library, RowsRoundTripWithTheirKinds) {
    lib = connected();
    // Apostrophes, the percent sign and quotes in the ID and location must survive storage and
    // look-up, not being read as SQL or LIKE syntax.
    std::string odd = "/Music/It's 100% \xC3\x84rger \"live\".mp3";
    addAll(*lib, {song("it's 100% \xC3\xA4", "T\xC3\xADtulo", odd)});
    // The genre is stored as the text "17" although the entry holds a number, and the year comes
    // back as a long.
    EXPECT_EQ(lib->GetEntryData("Genre"), Variant("17"));
    EXPECT_EQ(lib->GetEntryData("Year"), Variant::longValue(1999));
    MusicEntry found;
    ASSERT_TRUE(lib->GetEntryByFile(odd, found));
    MusicEntry expected = song("it's 100% \xC3\xA4", "T\xC3\xADtulo", odd);
    // Comparing the converted record fields checks every member of the entry, not just the ID.
    EXPECT_EQ(RecordTraits<MusicEntry>::toValue(found).fields, RecordTraits<MusicEntry>::toValue(expected).fields);
    EXPECT_TRUE(lib->GoToEntry("it's 100% \xC3\xA4"));
}

TEST_F(Library, GetEntryByFileIgnoresCaseAndSpacesButNotTheMediaType) {
    lib = connected();
    MusicEntry e;
    EXPECT_FALSE(lib->GetEntryByFile("/x.mp3", e));  // empty table
    // Both rows hold the same location spelled differently; the type-2 row comes first yet is
    // always passed over, so only the type-1 row answers.
    addAll(*lib, {song("disc", "On disc", "/Music/\xC3\x84.mp3", 2), song("file", "On file", "  /Music/\xC3\x84.MP3 ")});
    const char* spellings[] = {"/music/\xC3\xA4.mp3", "  /MUSIC/\xC3\x84.Mp3", "/Music/\xC3\x84.mp3  "};
    for (const char* name : spellings) {
        MusicEntry found;
        ASSERT_TRUE(lib->GetEntryByFile(name, found)) << name;
        EXPECT_EQ(found.ID, "file");
        EXPECT_EQ(lib->GetEntryData("Title"), Variant("On file"));
    }
    // A different letter, the LIKE wildcards % and _, and the empty name all miss. A miss leaves
    // the caller's entry as it was and moves the cursor past the last row, so GetEntryData raises
    // NoCurrentRow.
    for (const char* name : {"/Music/A.mp3", "/Music/%.mp3", "/Music/_.mp3", ""}) {
        MusicEntry unchanged = song("keep", "keep", "keep");
        EXPECT_FALSE(lib->GetEntryByFile(name, unchanged)) << name;
        EXPECT_EQ(unchanged.ID, "keep");
        expectDbError(db::DbError::NoCurrentRow, [&] { lib->GetEntryData("Title"); });  // at the end
    }
}

TEST_F(Library, GetEntryByFilePrefersTheFirstMatchFromTheCurrentRow) {
    lib = connected();
    // Rows 1 and 3 both match "/s.mp3". From row 2 the search goes forward and finds 3; from 3 it
    // finds 3 itself; "/other.mp3" lies only behind the cursor, so the search restarts at the
    // first row and finds 2.
    addAll(*lib, {song("1", "", "/s.mp3"), song("2", "", "/other.mp3"), song("3", "", "/S.mp3")});
    MusicEntry e;
    ASSERT_TRUE(lib->GoToEntry("2"));
    ASSERT_TRUE(lib->GetEntryByFile("/s.mp3", e));
    EXPECT_EQ(e.ID, "3");
    ASSERT_TRUE(lib->GetEntryByFile("/s.mp3", e));  // the current row counts
    EXPECT_EQ(e.ID, "3");
    ASSERT_TRUE(lib->GetEntryByFile("/other.mp3", e));  // only before the current row: from the start
    EXPECT_EQ(e.ID, "2");
}

TEST_F(Library, ChangedLocationsAndTypesAreFoundByTheirNewValues) {
    lib = connected();
    addAll(*lib, {song("1", "", "/old.mp3", 2)});
    Variant location("/New.mp3"), type(1);
    // Both edits go to the current row, and the look-up that follows must see the new location and
    // type rather than the old ones.
    lib->SetEntryData("MediaLocation", location);
    lib->SetEntryData("MediaType", type);
    MusicEntry e;
    EXPECT_FALSE(lib->GetEntryByFile("/old.mp3", e));
    EXPECT_TRUE(lib->GetEntryByFile("/new.mp3", e));
    EXPECT_EQ(e.MediaType, 1);
}

TEST_F(Library, GoToEntry) {
    lib = connected();
    // With nothing current at the end of an empty table, even the empty ID is not found.
    EXPECT_FALSE(lib->GoToEntry(""));  // at the end of an empty table nothing is current
    addAll(*lib, {song("a", "A", "/a"), song("b", "B", "/b"), song("o'k", "Q", "/q"), song("x''y", "X", "/x")});
    // After the adds the last row, x''y, is current, so it matches without moving; the doubled
    // apostrophe is kept as it is.
    EXPECT_TRUE(lib->GoToEntry("x''y"));  // the current row
    // Spaces around an ID are trimmed, but case is not folded, so "A" fails below.
    EXPECT_TRUE(lib->GoToEntry("  a "));
    EXPECT_EQ(lib->GetEntryData("Title"), Variant("A"));
    EXPECT_TRUE(lib->GoToEntry("o'k"));
    EXPECT_EQ(lib->GetEntryData("Title"), Variant("Q"));
    // A miss leaves no current row.
    EXPECT_FALSE(lib->GoToEntry("missing"));
    expectDbError(db::DbError::NoCurrentRow, [&] { lib->GetEntryData("Title"); });
    EXPECT_FALSE(lib->GoToEntry(""));
    EXPECT_FALSE(lib->GoToEntry("A"));  // identifiers compare exactly
}

TEST_F(Library, UnknownColumnsRaise) {
    lib = connected();
    addAll(*lib, {song("a", "A", "/a")});
    Variant v(1);
    expectDbError(db::DbError::UnknownColumn, [&] { lib->GetEntryData("Nope"); });
    expectDbError(db::DbError::UnknownColumn, [&] { lib->SetEntryData("Nope", v); });
    // MediaKey belonged to the earlier layout and is not a column now, so it is as unknown as any
    // other name.
    expectDbError(db::DbError::UnknownColumn, [&] { lib->GetEntryData("MediaKey"); });  // of the earlier layout
}

TEST_F(Library, ListEntriesInTableOrderLeavesTheCursorOnTheFirstRow) {
    lib = connected();
    // An empty table gives an empty collection, not a failure.
    EXPECT_EQ(lib->ListEntries()->Count(), 0);
    addAll(*lib, {song("c", "first", "/c"), song("a", "second", "/a"), song("b", "third", "/b")});
    // The list follows insertion order, not ID order, and afterwards the first row, c, is current.
    EXPECT_EQ(ids(lib->ListEntries()), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(lib->GetEntryData("Title"), Variant("first"));
}

TEST_F(Library, PendingChangeIsStoredWhenTheObjectEnds) {
    lib = connected();
    addAll(*lib, {song("a", "old", "/a")});
    Variant title("new");
    // The edit is only pending; releasing the last reference has to store it, so a fresh
    // connection reads the new title.
    lib->SetEntryData("Title", title);
    lib = Ref<MediaLibrary>();
    Ref<MediaLibrary> again = connected();
    ASSERT_TRUE(again->GoToEntry("a"));
    EXPECT_EQ(again->GetEntryData("Title"), Variant("new"));
}

TEST_F(Library, AddThroughDispatchFillsTheCallersRecord) {
    lib = connected();
    // Through dispatch the record travels in Args as a Variant, and Add writes the generated ID
    // into that argument's first field.
    Args args{Variant::record(RecordTraits<MusicEntry>::toValue(song("", "T", "/t.mp3")))};
    invokeDispatch(lib.get(), "Add", com::kMethod, args);
    std::string id = args[0].record().fields[0].toString();
    EXPECT_FALSE(id.empty());
    // GetEntryByFile fills the empty record from musicEntryInfo through its second argument,
    // matching the name regardless of case.
    Args find{Variant("/T.MP3"), Variant::record(musicEntryInfo().makeValue())};
    EXPECT_EQ(invokeDispatch(lib.get(), "GetEntryByFile", com::kMethod, find), Variant(true));
    EXPECT_EQ(find[1].record().fields[0], Variant(id));
}

TEST_F(Library, FilesThatAreNotDatabasesAreLeftAlone) {
    // A file at the database path that is not SQLite makes Connect fail and is neither overwritten
    // nor recreated.
    writeFile(dbFile(), "Standard Jet DB -- not an SQLite file");
    EXPECT_FALSE(lib->Connect());
    EXPECT_EQ(readFile(dbFile()), "Standard Jet DB -- not an SQLite file");
}

TEST_F(Library, ReadOnlyDatabaseFailsToConnectAndStaysUnchanged) {
    // The read-only mount is made in a forked child with its own mount namespace, which needs
    // root; exit 2 means skip, 0 that Connect failed as expected.
    if (geteuid() != 0) GTEST_SKIP() << "needs a private mount namespace";
    // The file gets a row first, so there are real bytes to compare afterwards.
    addAll(*connected(), {song("a", "A", "/a")});
    std::string before = readFile(dbFile());
    std::string folder = (data / "MediaData").string();
    pid_t child = fork();
    if (child == 0) {
        // A read-only bind mount in a private namespace: root cannot write there either.
        bool ready = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                     mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                     mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!ready) _exit(2);
        Ref<MediaLibrary> l(new MediaLibrary());
        _exit(l->Connect() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "mount namespaces unavailable";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The failed Connect must not change the file, checked against the bytes read before it.
    EXPECT_EQ(readFile(dbFile()), before);
}

TEST_F(Library, TwoObjectsWriteConcurrently) {
    // Creating the file first leaves the two writers contending only on their adds.
    connected();  // creates the file
    auto writer = [this](std::string prefix) {
        Ref<MediaLibrary> l = connected();
        for (int i = 0; i < 40; ++i) {
            MusicEntry e = song(prefix + std::to_string(i), "", "/" + prefix + std::to_string(i));
            l->Add(e);
        }
    };
    // Each thread connects its own object and adds 40 rows; all 80 must be stored, and the last
    // row of b must be findable.
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    lib = connected();
    EXPECT_EQ(lib->ListEntries()->Count(), 80);
    MusicEntry e;
    EXPECT_TRUE(lib->GetEntryByFile("/b39", e));
}

TEST_F(Library, SimultaneousFirstConnectsAllSucceed) {
    std::vector<int> results(4, -1);
    std::vector<std::thread> threads;
    // Four threads each connect a new object while no database file exists yet.
    for (int& result : results)
        threads.emplace_back([&result] { result = Ref<MediaLibrary>(new MediaLibrary())->Connect() ? 1 : 0; });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(results, std::vector<int>(4, 1));
    size_t files = 0;
    // Any leftover file whose name contains "building" adds 100, so the count is 1 only when the
    // folder holds the database alone.
    for (const auto& entry : std::filesystem::directory_iterator(data / "MediaData"))
        files += entry.path().filename().string().find("building") == std::string::npos ? 1 : 100;
    EXPECT_EQ(files, 1u);  // the database only, nothing left over
}

TEST_F(Library, TwoProcessesWriteConcurrently) {
    connected();
    std::vector<pid_t> children;
    // Each forked child adds 60 rows under its own prefix, with locations that overlap the other
    // child's; exit 1 means Connect failed and exit 3 that an Error was thrown.
    for (const char* prefix : {"p", "q"}) {
        pid_t child = fork();
        if (child == 0) {
            Ref<MediaLibrary> l(new MediaLibrary());
            if (!l->Connect()) _exit(1);
            try {
                for (int i = 0; i < 60; ++i) {
                    MusicEntry e = song(prefix + std::to_string(i), "", "/" + std::to_string(i));
                    l->Add(e);
                }
            } catch (const Error&) {
                _exit(3);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    lib = connected();
    std::vector<std::string> all = ids(lib->ListEntries());
    std::set<std::string> unique(all.begin(), all.end());
    // 120 rows with 120 distinct IDs means no row was lost or stored twice.
    EXPECT_EQ(all.size(), 120u);
    EXPECT_EQ(unique.size(), 120u);
}

// Runs body in a child process whose private mount namespace has a tmpfs of the given size on
// the folder. Returns what the body found wrong (empty when all held), or nullopt when mount
// namespaces are not available.
std::optional<std::string> onTinyDisk(const std::string& folder, const char* size,
                                      const std::function<void(std::string& failures)>& body) {
    int fds[2];
    // The pipe carries the child's failure text back, since checks made in the child cannot reach
    // gtest in the parent.
    if (pipe(fds) != 0) return "pipe failed";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string options = std::string("size=") + size;
        bool ready = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                     mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!ready) _exit(2);
        std::string failures;
        try {
            body(failures);
        } catch (const Error& e) {
            failures += "unexpected error: " + e.description() + "\n";
        } catch (const std::exception& e) {
            failures += std::string("unexpected exception: ") + e.what() + "\n";
        }
        // The child exits 1 when the report could not be written whole, which the parent counts as
        // a failed child.
        bool sent = write(fds[1], failures.data(), failures.size()) == static_cast<ssize_t>(failures.size());
        _exit(sent ? 0 : 1);
    }
    // The parent closes its write end so read reaches end of file once the child has exited.
    close(fds[1]);
    std::string failures;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Status 2 means the namespace or the tmpfs could not be set up.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures += "the child process failed\n";
    return failures;
}

// Writes to the file until the file system has no byte left.
void fillDisk(const std::string& file) {
    int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0) return;
    char block[4096] = {};
    // Full blocks first, then single bytes to use up the last part of a block.
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
}

// Expects the call to fail for the full disk, with the engine's own words.
void expectDiskFull(std::string& failures, const char* what, const std::function<void()>& call) {
    try {
        call();
        failures += std::string(what) + " succeeded on a full disk\n";
    } catch (const Error& e) {
        // This is SQLite's message for SQLITE_FULL, so any other failure text is reported.
        if (e.description().find("database or disk is full") == std::string::npos)
            failures += std::string(what) + " failed with \"" + e.description() + "\"\n";
    }
}

TEST_F(Library, WritesThatFailOnAFullDiskLeaveNothingBehind) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a private mount namespace";
    // The whole scenario runs on a 1 MiB tmpfs over the data folder; each broken expectation adds
    // a line to failures, and an empty result means all of them held.
    auto result = onTinyDisk(data.path().string(), "1m", [&](std::string& failures) {
        auto check = [&](bool held, const std::string& what) {
            if (!held) failures += what + "\n";
        };
        Ref<MediaLibrary> l(new MediaLibrary());
        check(l->Connect(), "Connect failed");
        MusicEntry g0 = song("g0", "T0", "/g0.mp3");
        l->Add(g0);
        std::string filler = (data / "filler").string();
        // An add: the new row is dropped, the cursor returns to the row it stood on.
        fillDisk(filler);
        MusicEntry g1 = song("g1", "T1", "/g1.mp3");
        expectDiskFull(failures, "Add", [&] { l->Add(g1); });
        // After the failed Add the cursor is back on g0, where the first Add left it.
        check(l->GetEntryData("ID") == Variant("g0"), "the cursor did not return to g0");
        std::filesystem::remove(filler);
        MusicEntry found;
        check(l->GetEntryByFile("/g0.mp3", found), "g0 is not found");  // nothing comes back with it
        check(ids(l->ListEntries()) == std::vector<std::string>{"g0"}, "a failed add came back");
        // With the filler removed, this retry stores g1.
        l->Add(g1);  // the caller's retry, once there is room again
        // An update: the edit is dropped, the cursor stays on its row.
        check(l->GoToEntry("g0"), "g0 is not found by its ID");
        fillDisk(filler);
        Variant changed("changed");
        l->SetEntryData("Title", changed);
        // storePendingChanges writes the pending title; on a full disk it throws, and the edit
        // must then be dropped, not kept pending.
        expectDiskFull(failures, "storing an edit", [&] { l->storePendingChanges(); });
        check(l->GetEntryData("ID") == Variant("g0"), "the cursor left g0");
        check(l->GetEntryData("Title") == Variant("T0"), "the failed edit is still pending");
        std::filesystem::remove(filler);
        check(l->GoToEntry("g1"), "g1 is not found by its ID");  // leaves g0: nothing comes back with it
        Ref<MediaLibrary> fresh(new MediaLibrary());
        // A fresh object confirms what actually reached the file: both rows, and g0 with its
        // original title.
        check(fresh->Connect(), "Connect failed after the full disk");
        check(ids(fresh->ListEntries()) == std::vector<std::string>{"g0", "g1"}, "the retry did not give g0, g1");
        check(fresh->GetEntryData("Title") == Variant("T0"), "the failed edit came back");
        auto c = db::Connection::open(db::connectionTextFor(dbFile()));
        // The file must still pass the integrity check after both failed writes.
        check(c->integrityCheck() == "ok", "the file is damaged");
    });
    if (!result) GTEST_SKIP() << "mount namespaces unavailable";
    EXPECT_EQ(*result, "");
}

// A writer adds rows in a loop and reports each identifier once its Add has returned.
[[noreturn]] void addRowsUntilKilled(int reportFd, int round) {
    Ref<MediaLibrary> l(new MediaLibrary());
    // The loop never ends on its own; the process exits only when it is killed, when Connect fails
    // or when a report cannot be written.
    if (!l->Connect()) _exit(1);
    for (int i = 0;; ++i) {
        MusicEntry e = song("r" + std::to_string(round) + "-" + std::to_string(i), "", "/x");
        l->Add(e);
        std::string line = e.ID + "\n";
        // An ID goes into the pipe only after its Add has returned, so every reported ID must have
        // been stored before the kill.
        if (write(reportFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
    }
}

TEST_F(Library, RowsWhoseAddReturnedSurviveAKilledWriter) {
    connected();
    std::mt19937 random(std::random_device{}());
    std::vector<std::string> reported;
    for (int round = 0; round < 30; ++round) {
        // Thirty rounds each kill a writer after a random 10,000 to 99,999 microseconds, so the
        // kills land at varied points within an Add.
        std::vector<std::string> lines = zorbel::testing::reportsOfKilledChild(
            [&](int reportFd) { addRowsUntilKilled(reportFd, round); },
            std::chrono::microseconds(10000 + random() % 90000));
        reported.insert(reported.end(), lines.begin(), lines.end());
    }
    auto c = db::Connection::open(db::connectionTextFor(dbFile()));
    EXPECT_EQ(c->integrityCheck(), "ok");
    lib = connected();
    std::vector<std::string> stored = ids(lib->ListEntries());
    std::set<std::string> present(stored.begin(), stored.end());
    // Rows that were added but not yet reported may or may not be present; only the reported ones
    // are required.
    for (const std::string& id : reported) EXPECT_TRUE(present.count(id)) << id << " was reported but is missing";
    // Records the number of reported rows in the test output.
    RecordProperty("rows", static_cast<int>(reported.size()));
}

}  // namespace
}  // namespace zorbel::jukebox
