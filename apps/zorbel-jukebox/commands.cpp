/*
 * Implements the playlist, tag, MPEG, song database and demo subcommands, each driving library
 * objects by program identifier through get, let, call and callWithResults. Playlist commands open
 * their list with openPlaylist, step it with GotoSong, NextSong or PrevSong, and print the current
 * song after each move. The scan gathers files through a dynamic playlist entry, keeps those with
 * song extensions and stores them through the native MediaLibrary in batches; library and lookup
 * read that database back through the ZorbelKit.MediaLibrary class. Commands return 0 on success,
 * 1 when the work failed and 2 for a usage error.
 */
#include "apps/zorbel-jukebox/commands.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "apps/zorbel-jukebox/command_args.hpp"
#include "apps/zorbel-jukebox/host.hpp"
#include "jukebox/song_scan.hpp"
#include "library/zorbel_library.hpp"

namespace zorbel::host {

namespace {

void print(const std::string& line) { std::printf("%s\n", line.c_str()); }

// The current song as "position/count  title  (path)"; empty when there is none.
std::string currentSong(const ObjectRef& playlist) {
    // Both out-parameters start as strings; callWithResults writes the song's path into the first
    // and its title into the second.
    Args song = {Variant(""), Variant("")};
    if (!callWithResults(playlist, "GetCurrentSong", song).toBool()) return {};
    return std::to_string(get(playlist, "CurrentSongPos").toLong()) + "/" +
           std::to_string(get(playlist, "SongCount").toLong()) + "  " + song[1].toString() + "  (" +
           song[0].toString() + ")";
}

}  // namespace

int songsCommand(const Arguments& args) {
    if (args.empty()) return usage("songs <playlist> [--shuffle]");
    ObjectRef playlist = openPlaylist(args[0], args);
    // Each song once, in play order; with repeat on, stepping would wrap around forever.
    let(playlist, "Repeat", Variant::integer(0));
    // The loop ends at the first false result, so if GotoSong fails nothing is printed and the
    // status is still 0.
    for (bool found = call(playlist, "GotoSong", {Variant(1)}).toBool(); found;
         found = call(playlist, "NextSong").toBool())
        print(currentSong(playlist));
    return 0;
}

int walkCommand(const Arguments& args) {
    if (args.empty()) return usage("walk <playlist> [--steps N] [--back] [--shuffle] [--repeat]");
    ObjectRef playlist = openPlaylist(args[0], args);
    // A non-numeric value makes std::stoi throw, which main reports with status 1; zero or a
    // negative count prints only the start line.
    int steps = std::stoi(option(args, "--steps").value_or("10"));
    const char* direction = hasFlag(args, "--back") ? "PrevSong" : "NextSong";
    print("start  " + currentSong(playlist));
    for (int i = 0; i < steps; ++i) {
        // Running out before the count is reached is not a failure, so the status stays 0.
        if (!call(playlist, direction).toBool()) {
            print("stop   at the end of the song list");
            return 0;
        }
        print("step   " + currentSong(playlist));
    }
    return 0;
}

int finalCommand(const Arguments& args) {
    if (args.size() < 2) return usage("final <playlist> <output> [--separator FILE] [--shuffle]");
    ObjectRef playlist = openPlaylist(args[0], args);
    call(playlist, "SaveFinalPlaylist", {Variant(args[1]), Variant(option(args, "--separator").value_or("")), Variant(true)});
    print("wrote " + std::to_string(get(playlist, "SongCount").toLong()) + " songs to " + args[1]);
    return 0;
}

int tagCommand(const Arguments& args) {
    if (args.empty()) return usage("tag <file> [--title T] [--artist A] [--album A] [--year Y] [--comment C] [--genre N]");
    ObjectRef info = create("ZorbelKit.ExtendedSongInfo");
    const Variant mp3 = Variant(1);
    // hadTag is taken before any field changes; the same mp3 argument goes to ReadInfo and
    // SaveInfo.
    bool hadTag = call(info, "ReadInfo", {Variant(args[0]), mp3}).toBool();
    bool changed = false;
    for (const char* field : {"Title", "Artist", "Album", "Year", "Comment", "Genre"}) {
        // Builds each flag from the field name: "Title" becomes "--title" and "Comment" becomes
        // "--comment".
        std::string flag = std::string("--") + static_cast<char>(std::tolower(field[0])) + (field + 1);
        if (auto value = option(args, flag)) {
            let(info, field, Variant(*value));
            changed = true;
        }
    }
    // With nothing to change and no tag read the command exits with 1; a failed write also exits
    // with 1 before anything is printed.
    if (changed) {
        if (!call(info, "SaveInfo", {Variant(args[0]), mp3}).toBool()) {
            std::fprintf(stderr, "zorbel-jukebox: cannot write the tag of %s\n", args[0].c_str());
            return 1;
        }
        print("tag written");
    } else if (!hadTag) {
        print("no ID3v1 tag");
        return 1;
    }
    ObjectRef tools = create("ZorbelKit.ToolsC");
    int32_t genre = get(info, "Genre").toLong();
    print("Title:   " + get(info, "Title").toString());
    print("Artist:  " + get(info, "Artist").toString());
    print("Album:   " + get(info, "Album").toString());
    print("Year:    " + get(info, "Year").toString());
    print("Comment: " + get(info, "Comment").toString());
    print("Genre:   " + std::to_string(genre) + " " +
          (genre <= 32767 ? call(tools, "GetID3GenreName", {Variant::integer(static_cast<int16_t>(genre))}).toString() : ""));
    return 0;
}

int mp3InfoCommand(const Arguments& args) {
    if (args.empty()) return usage("mp3info <file>");
    ObjectRef info = create("ZorbelKit.ExtendedSongInfo");
    // Only the file name is input; callWithResults fills the other eight, printed below by
    // position as version, layer, protection bit, bit rate, sample rate, its code, frame count and
    // seconds.
    Args out = {Variant(args[0]), Variant::integer(0), Variant::integer(0), Variant::integer(0), Variant(0),
                Variant(0), Variant(0), Variant(0), Variant(0)};
    if (!callWithResults(info, "GetMoreInfoMP3", out).toBool()) {
        print("no MPEG audio frame found in " + args[0]);
        return 1;
    }
    print("MPEG " + out[1].toString() + " layer " + out[2].toString() + ", protection bit " + out[3].toString());
    print("bit rate " + out[4].toString() + " bit/s, " + out[5].toString() + " Hz (code " + out[6].toString() + ")");
    print("about " + out[7].toString() + " frames, " + out[8].toString() + " s");
    return 0;
}

namespace {

// Songs the jukebox plays: MPEG audio and tracker modules.
bool isSongFile(const std::string& file) {
    // The extension is lower-cased first, so "Intro.MP3" matches ".mp3"; a file without an
    // extension gives an empty string and is rejected.
    std::string extension = std::filesystem::path(file).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {".mp3", ".mod", ".xm", ".s3m", ".it"}) {
        if (extension == known) return true;
    }
    return false;
}

}  // namespace

int scanCommand(const Arguments& args) {
    if (args.empty()) return usage("scan <folder> [--update]");
    ObjectRef playlist = create("ZorbelKit.Playlist");
    // Every file below the folder; the song database keeps what it can describe.
    call(playlist, "PlaylistEntryAdd", {Variant("!cmd_dynentr:" + args[0] + "/*+")});
    // The first step builds the song list; nothing is written. (A final playlist "saved" to
    // /dev/null would replace the device with a file, as saving replaces its target.)
    call(playlist, "NextSong");
    // The song list built by that NextSong step; its Item index runs from 1 to Count.
    ObjectRef songs = call(playlist, "GetSongCol").toObject();
    const int32_t total = get(songs, "Count").toLong();
    std::vector<std::string> files;
    for (int32_t i = 1; i <= total; ++i) {
        std::string file = get(songs, "Item", {Variant(i)}).toString();
        if (isSongFile(file)) files.push_back(file);
    }
    // Songs are stored in batches of one commit each (SaveSongToDB would commit every song);
    // the progress line counts a song as stored only once its batch is committed.
    auto library = makeRef<jukebox::MediaLibrary>();
    // Raises kUserErrorBase + 1, the same number connectedLibrary uses, which main reports with
    // status 1.
    if (!library->Connect()) throw Error(kUserErrorBase + 1, "the song database cannot be opened");
    size_t stored = 0;
    // Files skipped for their extension count as scanned from the start: with 12 files of which 9
    // are songs, after 4 songs the line reads "scanned 7 of 12", rewritten in place by the
    // carriage return.
    const size_t others = static_cast<size_t>(total) - files.size();
    auto progress = [&](const std::vector<std::string>& committed, size_t scanned) {
        // committed holds the files of one committed batch, so stored grows by whole batches.
        stored += committed.size();
        std::printf("\rscanned %zu of %d files, %zu stored", others + scanned, total, stored);
        std::fflush(stdout);
    };
    jukebox::scanSongs(*library, files, hasFlag(args, "--update"), progress);
    // Ends the rewritten progress line with a newline unless the folder listed no files.
    std::printf("%s", total ? "\n" : "");
    print("scan done: " + std::to_string(stored) + " songs stored of " + std::to_string(total) + " files");
    return 0;
}

namespace {

void printRow(const ObjectRef& library) {
    auto column = [&](const char* name) {
        Variant value = call(library, "GetEntryData", {Variant(name)});
        // A null column prints as empty text.
        return value.isNull() ? std::string() : value.toString();
    };
    print(column("ID") + "  " + column("Title") + " | " + column("Artist") + " | " + column("Album") + " | " +
          column("Year") + " | genre " + column("Genre") + "  " + column("MediaLocation"));
}

ObjectRef connectedLibrary() {
    ObjectRef library = create("ZorbelKit.MediaLibrary");
    if (!call(library, "Connect").toBool()) throw Error(kUserErrorBase + 1, "the song database cannot be opened");
    return library;
}

}  // namespace

int libraryCommand(const Arguments&) {
    ObjectRef library = connectedLibrary();
    // ListEntries gives a collection of entry identifiers; GoToEntry makes each one the current
    // row that printRow reads.
    ObjectRef ids = call(library, "ListEntries").toObject();
    const int32_t count = get(ids, "Count").toLong();
    for (int32_t i = 1; i <= count; ++i) {
        call(library, "GoToEntry", {get(ids, "Item", {Variant(i)})});
        printRow(library);
    }
    print(std::to_string(count) + " songs in the database");
    return 0;
}

int lookupCommand(const Arguments& args) {
    if (args.empty()) return usage("lookup <file>");
    ObjectRef library = connectedLibrary();
    ObjectRef playlist = create("ZorbelKit.Playlist");
    // The second argument is an empty MusicEntry record made from the library's record
    // description, filled by GetEntryByFile as an out-parameter.
    Args entry = {Variant(args[0]), Variant::record(zorbelLibrary().findRecord("MusicEntry")->makeValue())};
    if (!callWithResults(library, "GetEntryByFile", entry).toBool()) {
        print("not in the database: " + args[0]);
        return 1;
    }
    // printRow reads the entry that GetEntryByFile made current; a separate playlist object then
    // supplies the file's details text.
    printRow(library);
    print(call(playlist, "GetSongDetails", {Variant(args[0])}).toString());
    return 0;
}

int demoCommand(const Arguments& args) {
    if (args.empty()) return usage("demo <folder>");
    std::string folder = args[0];
    std::string playlist = folder + "/demo.m3u";
    // Every step runs; the demo fails when one of them does.
    int failed = 0;
    // OR-ing keeps failed non-zero once any step returns 1 or 2, yet later steps still run; an
    // exception thrown by a step ends the demo and reaches main.
    auto step = [&failed](int status) { failed |= status; };
    print("== Song list of " + playlist + " (titles from tags)");
    step(songsCommand({playlist}));
    print("");
    print("== Walking it backwards with repeat");
    step(walkCommand({playlist, "--back", "--repeat", "--steps", "5"}));
    print("");
    print("== The same songs shuffled");
    step(songsCommand({playlist, "--shuffle"}));
    print("");
    std::string final = folder + "/final.m3u";
    print("== Final playlist");
    step(finalCommand({playlist, final}));
    print("");
    print("== Tag of Overture.mp3");
    step(tagCommand({folder + "/Overture.mp3"}));
    print("");
    print("== Frame analysis of Overture.mp3");
    step(mp3InfoCommand({folder + "/Overture.mp3"}));
    print("");
    print("== Scanning the demo into the song database");
    step(scanCommand({folder}));
    step(libraryCommand({}));
    print("");
    print("== Looking a song up");
    step(lookupCommand({folder + "/more/Second Light.mp3"}));
    print("");
    print("== Playing the demo (MP3 and WAV through the player control, the module through the module engine)");
    // Runs last because play returns only when the list ends or Ctrl+C interrupts it.
    step(playCommand({playlist}));
    // Any failed step becomes status 1, even a usage status of 2.
    return failed != 0 ? 1 : 0;
}

}  // namespace zorbel::host
