/*
 * Tests the jukebox playlist end to end through temporary folders. Playlist files are parsed into
 * entries, and dynamic "!cmd_dynentr:" entries are expanded by wildcard. The test checks how the
 * song list is built lazily from those entries, how navigation steps across missing files, and how
 * saving rewrites the file without leaving temporaries behind. Most tests use the PlaylistTest
 * fixture: song files are written first, then a list naming them, and the Playlist is loaded and
 * queried. The song list only exists after something that needs it (GotoSong, GetCurrentSong,
 * setShuffle, a rebuilding save), so several checks depend on that order.
 */
#include <gtest/gtest.h>

#include "tests/support/errors.hpp"

#include <set>

#include "library/zorbel_library.hpp"
#include "jukebox/id3v1_tag.hpp"
#include "jukebox/playlist.hpp"
#include "jukebox/playlist_file.hpp"
#include "platform/os/fault_hooks.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::jukebox {
namespace {

using zorbel::testing::readFile;
using zorbel::testing::TempFolder;
using zorbel::testing::writeFile;

using zorbel::testing::errorOf;

// Entries are numbered from 1, so the loop runs up to and including PlaylistEntryCount.
std::vector<std::string> entriesOf(Playlist& p) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= p.PlaylistEntryCount(); ++i) out.push_back(p.PlaylistEntry(i));
    return out;
}

// Reads the built song list directly, including songs whose files do not exist.
std::vector<std::string> songsOf(Playlist& p) {
    std::vector<std::string> out;
    for (const Variant& v : p.GetSongCol()->items().items()) out.push_back(v.toString());
    return out;
}

TEST(PlaylistFile, LinesCommentsAndLineEnds) {
    // Lines break at CRLF or a lone CR but not at a lone LF, so "lf\ninside" stays one line.
    // Surrounding blanks are trimmed. A line is a comment only when "#" is its very first byte. A
    // truly empty line is dropped, while a blank-only line survives as "".
    std::string bytes = "# comment\r\n\r\n  song one.mp3  \r  #not a comment\rlf\ninside\r\n   \r\nlast";
    std::vector<std::string> expected = {"song one.mp3", "#not a comment", "lf\ninside", "", "last"};
    EXPECT_EQ(parsePlaylist(bytes), expected);
    // Embedded NUL bytes are kept, and the byte 0xE4 comes back as the UTF-8 "ä", so single bytes
    // are treated as Latin-1.
    EXPECT_EQ(parsePlaylist(std::string_view("a\0b\r\xE4\r\n", 7)), (std::vector<std::string>{std::string("a\0b", 3), "ä"}));
    EXPECT_TRUE(parsePlaylist("").empty());
    // A 3 MiB line checks that long lines are neither cut nor split.
    std::string longLine(3 * 1024 * 1024, 'x');
    EXPECT_EQ(parsePlaylist(longLine + "\r\n").at(0).size(), longLine.size());
}

TEST(PlaylistFile, CommandAndDynamicEntries) {
    struct Case {
        const char* entry;
        bool command;
        bool dynamic;
        const char* search;
        bool subfolders;
    } cases[] = {
        {"!cmd_dynentr:/m/*.mp3+", true, true, "/m/*.mp3", true},
        {"!cmd_DYNENTR:/m/*.mp3", true, true, "/m/*.mp3", false},
        {"!cmd_dynentr:", true, false, "", false},
        {"!cmd_dynentr:x", true, true, "x", false},
        {"!cmd_other", true, false, "", false},
        {"!CMD_dynentr:/m/*", false, false, "", false},
        {"!cmd_", false, false, "", false},
        {"song.mp3", false, false, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCommandEntry(c.entry), c.command) << c.entry;
        auto dynamic = dynamicEntry(c.entry);
        ASSERT_EQ(dynamic.has_value(), c.dynamic) << c.entry;
        if (dynamic) {
            EXPECT_EQ(dynamic->search, c.search);
            EXPECT_EQ(dynamic->includeSubfolders, c.subfolders);
        }
    }
}

class PlaylistTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::string song(const std::string& name) {
        // The 1024 filler bytes leave room for writeTag to append an ID3v1 tag in the title tests.
        writeFile(folder / name, std::string(1024, '\x55'));  // room for a tag
        return (folder / name).string();
    }
    std::string list(const std::string& name, const std::string& content) {
        writeFile(folder / name, content);
        return (folder / name).string();
    }
    // Each test gets a fresh Playlist, and the TempFolder is removed with the fixture.
    Ref<Playlist> playlist = makeRef<Playlist>();
};

TEST_F(PlaylistTest, LoadsEntriesAndExpandsDynamicEntries) {
    song("music/a.mp3");
    song("music/b.MP3");
    song("music/notes.txt");
    song("music/sub/c.mp3");
    // The comment and the blank line are dropped, leaving 2 entries: the trimmed x.mp3 path and
    // one dynamic entry with subfolders.
    std::string file = list("list.m3u", "# mine\r\n\r\n  " + (folder / "x.mp3").string() + "  \r\n!cmd_dynentr:" +
                                            (folder / "music").string() + "/*.mp3+\r\n");
    ASSERT_TRUE(playlist->LoadPlaylist(file, false));
    EXPECT_EQ(playlist->PlaylistEntryCount(), 2);
    // Loading only reads the entries; the song list is still empty here.
    EXPECT_EQ(playlist->SongCount(), 0);  // built on first need
    EXPECT_EQ(playlist->LastPlaylist(), file);
    std::string name, title;
    ASSERT_TRUE(playlist->GetCurrentSong(name, title));
    EXPECT_EQ(name, (folder / "music/a.mp3").string());  // x.mp3 does not exist and is skipped
    // With tag reading off, the title is the file name without its extension.
    EXPECT_EQ(title, "a");
    // The dynamic entry matches b.MP3 regardless of case, descends into sub/ because of "+", and
    // ignores notes.txt. The missing x.mp3 still sits in the song list; only playback skips it.
    std::vector<std::string> expected = {(folder / "x.mp3").string(), (folder / "music/a.mp3").string(),
                                         (folder / "music/b.MP3").string(), (folder / "music/sub/c.mp3").string()};
    EXPECT_EQ(songsOf(*playlist), expected);
}

TEST_F(PlaylistTest, MissingFileResetsOnlyInReplaceMode) {
    std::string first = list("one.m3u", "a\r\nb\r\n");
    ASSERT_TRUE(playlist->LoadPlaylist(first, false));
    // Add mode (true) keeps the current entries when the file is missing.
    EXPECT_FALSE(playlist->LoadPlaylist((folder / "none.m3u").string(), true));
    EXPECT_EQ(playlist->PlaylistEntryCount(), 2);
    // Replace mode (false) clears the entries even though the load fails.
    EXPECT_FALSE(playlist->LoadPlaylist((folder / "none.m3u").string(), false));
    EXPECT_EQ(playlist->PlaylistEntryCount(), 0);
    EXPECT_FALSE(playlist->LoadPlaylist(folder.path().string(), false));  // a folder is no playlist
    // After these failed loads, a rebuilding save reports kPathFileAccessError.
    EXPECT_EQ(errorOf([&] { playlist->SavePlaylist(true); }), err::kPathFileAccessError);
}

TEST_F(PlaylistTest, AddModeAppendsAndSavesIntoTheLastFile) {
    std::string first = list("one.m3u", "#c\r\na\r\n");
    std::string second = list("two.m3u", "b\r\n");
    Ref<Playlist> fresh = makeRef<Playlist>();
    // Add mode on an empty object behaves like a plain load.
    ASSERT_TRUE(fresh->LoadPlaylist(first, true));  // add mode on a new object
    ASSERT_TRUE(fresh->LoadPlaylist(second, true));
    fresh->SavePlaylist(false);
    // The save goes to the last file loaded and holds the entries of both loads. The "#c" comment
    // was dropped while parsing, and every line ends in CRLF.
    EXPECT_EQ(readFile(second), "a\r\nb\r\n");
    // The first file is left as it was.
    EXPECT_EQ(readFile(first), "#c\r\na\r\n");
}

TEST_F(PlaylistTest, FinalPlaylistWithSeparators) {
    std::string a = song("a.mp3"), b = song("b.mp3");
    std::string file = list("l.m3u", a + "\r\n" + b + "\r\n");
    ASSERT_TRUE(playlist->LoadPlaylist(file, false));
    // The song list has not been built yet, so this save fails with kObjectNotSet and must not
    // create the output file.
    EXPECT_EQ(errorOf([&] { playlist->SaveFinalPlaylist((folder / "out.m3u").string(), "", false); }),
              err::kObjectNotSet);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.m3u"));
    // With true the save succeeds. The separator is written after every song, including the last:
    // a, sep, b, sep.
    playlist->SaveFinalPlaylist((folder / "out.m3u").string(), "/sep.wav", true);
    EXPECT_EQ(readFile(folder / "out.m3u"), a + "\r\n/sep.wav\r\n" + b + "\r\n/sep.wav\r\n");
    // An empty target name writes into the loaded playlist file, and an empty separator adds no
    // lines.
    playlist->SaveFinalPlaylist("", "", false);
    EXPECT_EQ(readFile(file), a + "\r\n" + b + "\r\n");
}

TEST_F(PlaylistTest, SaveFailureLeavesTheOldFile) {
    std::string file = list("keep/l.m3u", "old\r\n");
    ASSERT_TRUE(playlist->LoadPlaylist(file, false));
    playlist->PlaylistEntryAdd("new", 0, false);
    // Replacing the target with a folder makes the final replace fail.
    std::filesystem::remove(folder / "keep/l.m3u");
    std::filesystem::create_directory(folder / "keep/l.m3u");  // the target is now a folder
    EXPECT_NE(errorOf([&] { playlist->SavePlaylist(false); }), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "keep/l.m3u"));
    // Exactly one directory entry remains, the folder itself, so any temporary file written during
    // the save was removed again.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "keep"), {}), 1);  // no temp left
}

TEST_F(PlaylistTest, AFailedFolderSyncIsReportedWithTheNewPlaylistInPlace) {
    std::string file = list("l.m3u", "old\r\n");
    ASSERT_TRUE(playlist->LoadPlaylist(file, false));
    playlist->PlaylistEntryAdd("new", 0, false);
    // The hook makes the folder sync after the replace fail with EIO. It is reset straight after
    // the call, before any assertion can stop the test, so later saves and tests run without it.
    os::fault_hooks::failFolderSyncWith(EIO);
    const int number = errorOf([&] { playlist->SavePlaylist(false); });
    os::fault_hooks::failFolderSyncWith(0);
    // EIO is reported as kDeviceIoError, yet the replaced file already holds the new entries.
    EXPECT_EQ(number, err::kDeviceIoError);
    const std::string inPlace = readFile(file);
    EXPECT_NE(inPlace.find("new"), std::string::npos);
    playlist->SavePlaylist(false);  // the retry changes nothing but makes it durable
    EXPECT_EQ(readFile(file), inPlace);
    // Only l.m3u is left in the folder, so neither the failed save nor the retry left a temporary
    // file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(PlaylistTest, EntriesWithLineBreaksAreRefused) {
    std::string file = list("l.m3u", "kept\r\n");
    ASSERT_TRUE(playlist->LoadPlaylist(file, false));
    // Any CR or LF is refused, as the parser would split it into separate lines. The third case
    // would otherwise smuggle a dynamic entry into the saved file.
    for (const char* entry : {"a\rb", "a\nb", "x.mp3\r\n!cmd_dynentr:/etc/*", "trailing\n"}) {
        // Both plain adds and song-list adds (true) fail with kInvalidCall before anything
        // changes.
        EXPECT_EQ(errorOf([&] { playlist->PlaylistEntryAdd(entry, 0, false); }), err::kInvalidCall) << entry;
        EXPECT_EQ(errorOf([&] { playlist->PlaylistEntryAdd(entry, 1, true); }), err::kInvalidCall) << entry;
    }
    EXPECT_EQ(entriesOf(*playlist), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(playlist->SongCount(), 0);  // nothing was added to the song list either
    playlist->SavePlaylist(false);
    EXPECT_EQ(readFile(file), "kept\r\n");
    Ref<Playlist> fresh = makeRef<Playlist>();
    // The check also runs on a playlist with no file and no song list.
    EXPECT_EQ(errorOf([&] { fresh->PlaylistEntryAdd("a\nb", 0, false); }), err::kInvalidCall);
    EXPECT_EQ(fresh->PlaylistEntryCount(), 0);
}

TEST_F(PlaylistTest, FinalPlaylistRefusesLinesWithLineBreaks) {
    std::string plain = song("found/plain.mp3");
    // On this file system, CR is allowed in a file name. Written into a playlist, this one name
    // would become a dynamic entry line.
    song("found/evil\r!cmd_dynentr:x.mp3");  // a file name that would split into two lines
    ASSERT_TRUE(playlist->LoadPlaylist(list("l.m3u", plain + "\r\n"), false));
    std::string out = (folder / "final.m3u").string();
    // A separator holding a line break is refused before the output file is created.
    EXPECT_EQ(errorOf([&] { playlist->SaveFinalPlaylist(out, "sep\nx", true); }), err::kInvalidCall);
    EXPECT_FALSE(std::filesystem::exists(out));
    // This dynamic entry matches both files in found/, including the one with CR in its name.
    playlist->PlaylistEntryAdd("!cmd_dynentr:" + (folder / "found").string() + "/*", 0, false);
    // The final save refuses the whole file rather than writing the broken line, and again creates
    // no output.
    EXPECT_EQ(errorOf([&] { playlist->SaveFinalPlaylist(out, "", true); }), err::kInvalidCall);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Runs the test body in another working folder and goes back afterwards.
class WorkingFolder {
public:
    // previous_ gets its value from its default initializer before this body runs, so it records
    // the old working folder before the change.
    explicit WorkingFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
};

TEST_F(PlaylistTest, RelativeSongsResolveAgainstTheFolderOfTheirPlaylist) {
    song("lists/music/a.mp3");
    song("lists/music/b.mp3");
    song("x.mp3");
    song("elsewhere/music/a.mp3");  // what the working folder would find
    const std::string content = "music/a.mp3\r\n../x.mp3\r\n!cmd_dynentr:music/*.mp3\r\n";
    list("lists/l.m3u", content);
    WorkingFolder inside(folder / "elsewhere");
    // The relative playlist name is resolved against the working folder at the time of the load.
    ASSERT_TRUE(playlist->LoadPlaylist("../lists/l.m3u", false));  // relative to the working folder of the load
    std::filesystem::current_path(folder.path());                 // moving on afterwards changes nothing
    // Songs resolve against the playlist's folder as it was reached ("elsewhere/../lists"), not
    // against the working folder. Changing the working folder after the load has no effect.
    const std::string lists = (folder / "elsewhere/../lists").string() + "/";
    // The entries keep their original relative text.
    EXPECT_EQ(entriesOf(*playlist), (std::vector<std::string>{"music/a.mp3", "../x.mp3", "!cmd_dynentr:music/*.mp3"}));
    std::string name, title;
    ASSERT_TRUE(playlist->GetCurrentSong(name, title));
    EXPECT_EQ(name, lists + "music/a.mp3");
    ASSERT_TRUE(playlist->NextSong());
    ASSERT_TRUE(playlist->GetCurrentSong(name, title));
    EXPECT_EQ(std::filesystem::canonical(name), std::filesystem::canonical(folder / "x.mp3"));
    // The plain entries come first, in file order. Then comes the dynamic entry's expansion, which
    // has no "+" and so does not descend into subfolders.
    EXPECT_EQ(songsOf(*playlist), (std::vector<std::string>{lists + "music/a.mp3", lists + "../x.mp3",
                                                            lists + "music/a.mp3", lists + "music/b.mp3"}));
    // The host's entries join the playlist file and resolve like its lines; the file keeps the text.
    playlist->PlaylistEntryAdd("music/b.mp3", 0, true);
    // A song added through the host is resolved against the playlist folder, just like a line from
    // the file.
    EXPECT_EQ(songsOf(*playlist).back(), lists + "music/b.mp3");
    // The relative playlist name is resolved against the working folder at save time, so the test
    // returns to "elsewhere" to hit the same file.
    std::filesystem::current_path(folder / "elsewhere");  // the file name itself is kept as given
    playlist->SavePlaylist(false);
    std::filesystem::current_path(folder.path());
    // The new entry is appended as its relative text, and the existing lines are written back
    // unchanged.
    EXPECT_EQ(readFile(folder / "lists/l.m3u"), content + "music/b.mp3\r\n");

    // Entries of a playlist without a file resolve against the working folder, as they are.
    Ref<Playlist> loose = makeRef<Playlist>();
    loose->PlaylistEntryAdd("x.mp3", 0, false);
    // Without a playlist file, the pattern "a.*" is matched relative to the working folder and
    // finds only a.mp3.
    loose->PlaylistEntryAdd("!cmd_dynentr:lists/music/a.*", 0, false);
    // GotoSong builds the song list, and the resolved names keep their relative form.
    ASSERT_TRUE(loose->GotoSong(1));
    EXPECT_EQ(songsOf(*loose), (std::vector<std::string>{"x.mp3", "lists/music/a.mp3"}));
}

// Holds one navigation scenario. present says which of s1..sN exist on disk, and repeat 2 makes
// stepping wrap where 0 stops at the ends.
struct StepCase {
    const char* name;
    std::vector<bool> present;
    int16_t repeat;
    int32_t current;  // made current with GotoSong first (0: none)
    char op;          // 'n' next, 'p' prev, 'g' goto
    int32_t arg;
    bool result;
    int32_t after;
};

// Lets googletest print a parameter by its name instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class Navigation : public PlaylistTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Navigation, Steps) {
    const StepCase& c = GetParam();
    std::string content;
    // Every song is listed in the playlist, but only the present ones are written, so the rest are
    // missing at playback.
    for (size_t i = 0; i < c.present.size(); ++i) {
        std::string path = (folder / ("s" + std::to_string(i + 1) + ".mp3")).string();
        if (c.present[i]) song("s" + std::to_string(i + 1) + ".mp3");
        content += path + "\r\n";
    }
    ASSERT_TRUE(playlist->LoadPlaylist(list("l.m3u", content), false));
    if (c.current) {
        // The starting position is set before setRepeat, so it uses the default repeat setting.
        ASSERT_TRUE(playlist->GotoSong(c.current));
    }
    playlist->setRepeat(c.repeat);
    bool result = c.op == 'n' ? playlist->NextSong() : c.op == 'p' ? playlist->PrevSong() : playlist->GotoSong(c.arg);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(playlist->CurrentSongPos(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Navigation,
    ::testing::Values(StepCase{"EndStops", {1, 1, 1}, 0, 3, 'n', 0, false, 3},
                      StepCase{"EndWraps", {1, 1, 1}, 2, 3, 'n', 0, true, 1},
                      StepCase{"StartStops", {1, 1, 1}, 0, 1, 'p', 0, false, 1},
                      StepCase{"StartWraps", {1, 1, 1}, 2, 1, 'p', 0, true, 3},
                      StepCase{"OnlyOnePlayable", {0, 1, 0}, 2, 2, 'n', 0, false, 2},
                      StepCase{"GotoSkipsMissing", {1, 0, 1}, 0, 0, 'g', 2, true, 3},
                      StepCase{"GotoZeroIsNext", {1, 1, 1}, 0, 1, 'g', 0, true, 2},
                      StepCase{"GotoBeyondStops", {1, 1, 1}, 0, 0, 'g', 5, false, 0},
                      StepCase{"GotoBeyondWraps", {0, 1, 1}, 2, 0, 'g', 5, true, 2},
                      StepCase{"NothingPlayable", {0, 0}, 2, 0, 'n', 0, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaylistTest, EntryMovesAndAdds) {
    struct Move {
        int32_t from, to;
        const char* expected;
    } moves[] = {{1, 3, "BACD"}, {1, 5, "BCDA"}, {4, 1, "DABC"}, {1, 0, "BCDA"}, {1, 10, "BCDA"}, {2, -3, "BACD"}};
    for (const Move& m : moves) {
        Ref<Playlist> p = makeRef<Playlist>();
        for (const char* e : {"A", "B", "C", "D"}) p->PlaylistEntryAdd(e, 0, false);
        p->PlaylistEntryMove(m.from, m.to);
        std::string order;
        for (const std::string& e : entriesOf(*p)) order += e;
        EXPECT_EQ(order, m.expected) << m.from << "->" << m.to;
    }
    Ref<Playlist> p = makeRef<Playlist>();
    p->PlaylistEntryAdd("b", 0, false);
    // Adds follow the same rule: index 0 appends, a negative index inserts first, an index in
    // range inserts before that entry, and an index beyond the count appends. "mid" at 3 lands
    // before "b", giving front, a, mid, b, end.
    p->PlaylistEntryAdd("a", 1, false);
    p->PlaylistEntryAdd("front", -5, false);
    p->PlaylistEntryAdd("end", 99, false);
    p->PlaylistEntryAdd("mid", 3, false);
    EXPECT_EQ(entriesOf(*p), (std::vector<std::string>{"front", "a", "mid", "b", "end"}));
    // Indexes are 1-based and checked, so 0 or count+1 fail with kSubscriptOutOfRange and leave
    // the list as it was.
    EXPECT_EQ(errorOf([&] { p->PlaylistEntry(6); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { p->PlaylistEntryRemove(0); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { p->PlaylistEntryMove(9, 1); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(p->PlaylistEntryCount(), 5);
}

TEST_F(PlaylistTest, DynamicAddPlacesTheSongAtOnce) {
    std::string a = song("a.mp3"), b = song("b.mp3"), c = song("c.mp3");
    // Adding with true before the song list exists fails with kObjectNotSet, but only after the
    // entry was inserted.
    EXPECT_EQ(errorOf([&] { playlist->PlaylistEntryAdd(a, 0, true); }), err::kObjectNotSet);
    EXPECT_EQ(playlist->PlaylistEntryCount(), 1);  // the entry went in before the failure
    ASSERT_TRUE(playlist->GotoSong(1));           // builds the song list
    playlist->PlaylistEntryAdd(b, 1, true);
    EXPECT_EQ(songsOf(*playlist), (std::vector<std::string>{a, b}));  // appended, whatever the entry index
    playlist->PlaylistEntryAdd((folder / "missing.mp3").string(), 0, true);
    EXPECT_EQ(playlist->SongCount(), 2);  // only existing files join the song list
    // Turning shuffle on with a list already built does not reorder it.
    playlist->setShuffle(true);           // the list exists: it keeps its order
    EXPECT_EQ(songsOf(*playlist), (std::vector<std::string>{a, b}));
    // With shuffle on, a new song goes to a random position among the existing ones instead of
    // being appended. The current position stays 1.
    playlist->PlaylistEntryAdd(c, 0, true);
    std::vector<std::string> songs = songsOf(*playlist);
    ASSERT_EQ(songs.size(), 3u);
    EXPECT_NE(songs.back(), c);  // drawn into positions 1..2, never appended
    EXPECT_EQ(playlist->CurrentSongPos(), 1);
    // Entry count 4: a, b, the missing file and c. The missing file is an entry but not a song.
    EXPECT_EQ(playlist->PlaylistEntryCount(), 4);
}

TEST_F(PlaylistTest, TitlesFromNamesAndTags) {
    // This song has no extension, so its whole name is the title.
    std::string plain = song("Plain Song");
    std::string upper = song("Tagged.MP3");
    std::string artistOnly = song("Only Artist.mp3");
    Id3v1Fields tag;
    tag.title = "Real Title";
    tag.artist = "Band";
    ASSERT_TRUE(writeTag(upper, tag));
    tag.title.clear();
    // This tag keeps the artist but clears the title, so the tag has no title of its own.
    ASSERT_TRUE(writeTag(artistOnly, tag));
    ASSERT_TRUE(playlist->LoadPlaylist(list("l.m3u", plain + "\r\n" + upper + "\r\n" + artistOnly + "\r\n"), false));
    std::vector<std::string> titles;
    for (bool readTags : {false, true}) {
        playlist->setReadSongTitle(readTags);
        for (int32_t i = 1; i <= 3; ++i) {
            ASSERT_TRUE(playlist->GotoSong(i));
            std::string name, title;
            ASSERT_TRUE(playlist->GetCurrentSong(name, title));
            titles.push_back(title);
        }
    }
    // Without tags, ".MP3" is stripped regardless of case. With tags, the title is "(artist) -
    // title", and the file name fills in for a missing tag title. A file without a tag keeps the
    // plain file-name title in both passes.
    EXPECT_EQ(titles, (std::vector<std::string>{"Plain Song", "Tagged", "Only Artist", "Plain Song",
                                                "(Band) - Real Title", "(Band) - Only Artist"}));
}

TEST_F(PlaylistTest, ShuffleKeepsTheSongsAndRebuildsAtOnceWhenAbsent) {
    std::string content;
    // The 30 songs do not exist on disk, yet they still join the song list.
    for (int i = 0; i < 30; ++i) content += "s" + std::to_string(i) + "\r\n";
    ASSERT_TRUE(playlist->LoadPlaylist(list("l.m3u", content), false));
    playlist->setShuffle(true);
    // Turning shuffle on when no song list exists builds one immediately.
    EXPECT_EQ(playlist->SongCount(), 30);  // built by the change
    std::vector<std::string> shuffled = songsOf(*playlist);
    std::multiset<std::string> same(shuffled.begin(), shuffled.end());
    EXPECT_EQ(same.size(), 30u);
    EXPECT_EQ(same.count((folder / "s7").string()), 1u);  // taken from the playlist's folder
    playlist->SavePlaylist(true);
    // A rebuilding save shuffles again. Equality would need the same one of 30! orders.
    EXPECT_NE(songsOf(*playlist), shuffled);  // a fresh order (30! orders: equal is practically impossible)
    Ref<Playlist> fresh = makeRef<Playlist>();
    // A new playlist already has an empty song collection, not a missing one.
    EXPECT_EQ(fresh->GetSongCol()->Count(), 0);
    EXPECT_EQ(fresh->SongCount(), 0);
}

TEST_F(PlaylistTest, ScriptableThroughTheClassTable) {
    // Creating the class by prog ID through the library table checks that the Playlist methods are
    // reachable by name.
    Ref<Object> p = zorbelLibrary().create(*zorbelLibrary().findByProgId("ZorbelKit.Playlist"));
    EXPECT_EQ(p->invoke("LoadPlaylist", com::kMethod, {Variant(list("l.m3u", song("a.mp3") + "\r\n"))}), Variant(true));
    Args args = {Variant(""), Variant("")};
    // invokeDispatch takes args by reference, so the two out-parameters of GetCurrentSong come
    // back in args. args[1] holds the title.
    EXPECT_EQ(invokeDispatch(p.get(), "GetCurrentSong", com::kMethod, args), Variant(true));
    EXPECT_EQ(args[1], Variant("a"));
    // PlaylistEntry is reached as a property get, and returns the stored absolute path.
    EXPECT_EQ(p->invoke("PlaylistEntry", com::kGet, {Variant(1)}), Variant((folder / "a.mp3").string()));
}

}  // namespace
}  // namespace zorbel::jukebox
