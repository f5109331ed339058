/*
 * Keeps a playlist's entries and the song list made from them, and walks that song list for the
 * host. Entries come from playlist files or from the host, each with the folder its relative paths
 * resolve against. buildSongList turns the entries into song paths: it expands dynamic entries by
 * a file search, repeats each song as often as the host rules ask, and shuffles when Shuffle is
 * on. Editing entries leaves an existing song list as it is; the list is built when it is absent
 * and navigation needs it, or when a save asks for it. Positions in both lists are 1-based, and
 * position 0 means no current song.
 */
#include "jukebox/playlist.hpp"

#include <filesystem>

#include "frame/class_builder.hpp"
#include "frame/text.hpp"
#include "resources/zorbel_classes.hpp"
#include "jukebox/extended_song_info.hpp"
#include "jukebox/playlist_file.hpp"
#include "jukebox/song_store.hpp"
#include "platform/os/atomic_replace.hpp"
#include "platform/system/file_ops.hpp"
#include "platform/system/find_files.hpp"
#include "platform/system/paths.hpp"
#include "platform/system/unique_id.hpp"
#include "platform/system/collection_ops.hpp"
#include "platform/system/host_info.hpp"
#include "platform/system/random.hpp"
#include "platform/system/registry_values.hpp"

namespace zorbel::jukebox {

namespace {

constexpr const char* kSettingsKey = "Software\\QUENDRA\\Brenwick\\Tools\\Sonvale";
constexpr const char* kLastPlaylistValue = "LastPlaylist";
// Only this Repeat value lets step wrap from one end of the song list to the other; with any other
// value, a step past an end fails.
constexpr int16_t kRepeatWrap = 2;

// Slot positions of members that other parts of the class fill in.
constexpr const char* kNoDetails = "Keine Details verfügbar!";

std::vector<std::string> textsOf(const Collection& c) {
    std::vector<std::string> out;
    for (const Variant& v : c.items().items()) out.push_back(v.toString());
    return out;
}

// The absolute folder of a playlist file, fixed when it is loaded so that a later change of the
// working folder does not move its songs.
std::string folderOfFile(const std::string& fileName) {
    // When the path cannot be made absolute, the folder part of the name as given is used instead.
    // For "lists/a.m3u" with working folder /home/u, the result is "/home/u/lists".
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::absolute(fileName, failed);
    return failed ? system::folderPart(fileName) : absolute.parent_path().string();
}

void refuseLineBreaks(std::string_view text) {
    // Raised as an invalid call before anything is written or inserted.
    if (holdsLineBreak(text)) throw Error::runtime(err::kInvalidCall);
}

}  // namespace

const ClassInfo& Playlist::typeInfo() {
    using C = Playlist;
    // Built once, on first use. Optional parameters take the given defaults when the host leaves
    // them out: SavePlaylist rebuilds the song list by default while SaveFinalPlaylist does not,
    // and a NewIndex of 0 appends. Properties given no setter are read-only.
    static const ClassInfo info =
        ClassBuilder<C>("Playlist", &zorbelIdentity("Playlist"))
            .method("LoadPlaylist", &C::LoadPlaylist, {"Filename", Param::opt("AddToList", false)})
            .method("NextSong", &C::NextSong)
            .method("PrevSong", &C::PrevSong)
            .property("LastPlaylist", &C::LastPlaylist, &C::setLastPlaylist)
            .property("Shuffle", &C::Shuffle, &C::setShuffle)
            .property("Repeat", &C::Repeat, &C::setRepeat)
            .method("GetCurrentSong", &C::GetCurrentSong, {"Filename", "Title"})
            .property("CurrentSongPos", &C::CurrentSongPos)
            .property("SongCount", &C::SongCount)
            .method("SavePlaylist", &C::SavePlaylist, {Param::opt("UpdateSongs", true)})
            .property("PlaylistEntryCount", &C::PlaylistEntryCount)
            .property("PlaylistEntry", &C::PlaylistEntry, {"Index"})
            .method("PlaylistEntryRemove", &C::PlaylistEntryRemove, {"Index"})
            .method("PlaylistEntryAdd", &C::PlaylistEntryAdd,
                    {"NewFile", Param::opt("NewIndex", 0), Param::opt("DynamicAdd", false)})
            .method("PlaylistEntryMove", &C::PlaylistEntryMove, {"OldIndex", "NewIndex"})
            .method("SetExtenderCode", &C::SetExtenderCode, {"ExtenderCode", "ExtenderRegKey"})
            .method("GetSongCol", &C::GetSongCol)
            .method("GotoSong", &C::GotoSong, {"NewSong"})
            .property("ReadSongTitle", &C::ReadSongTitle, &C::setReadSongTitle)
            .method("GetSongDetails", &C::GetSongDetails, {"Filename"})
            .method("SaveSongToDB", &C::SaveSongToDB, {"Filename", Param::opt("UpdateEntry", false)})
            .method("SaveFinalPlaylist", &C::SaveFinalPlaylist,
                    {Param::opt("OutputFile", ""), Param::opt("SeparatorFile", ""), Param::opt("UpdateSongs", false)})
            .build();
    return info;
}

// Makes sure the settings key exists, so that LastPlaylist and setLastPlaylist find it.
Playlist::Playlist() { system::ensureRegistryKey(system::kHiveCurrentUser, kSettingsKey); }

Playlist::~Playlist() {
    // Entries and songs are dropped first; the library connection is released last.
    reset();
    library_.reset();
}

// Shuffle, Repeat, ReadSongTitle and the host rules survive a reset; only what came from a file or
// was built from it is cleared.
void Playlist::reset() {
    fileName_.clear();
    fileFolder_.clear();
    entries_.reset();
    songs_.reset();
    position_ = 0;
}

bool Playlist::LoadPlaylist(std::string fileName, bool addToList) {
    // The old list goes even when the new file turns out to be missing, so a failed load without
    // AddToList leaves an empty entry list.
    if (!addToList) reset();
    if (!entries_) entries_.emplace();
    if (!system::fileExists(fileName)) return false;
    std::string folder = folderOfFile(fileName);
    // Every entry read here gets this file's folder, so entries appended from several files keep
    // resolving against their own folders.
    for (std::string& entry : readPlaylistFile(fileName)) entries_->append({std::move(entry), folder});
    fileName_ = fileName;
    fileFolder_ = std::move(folder);
    // The name is stored as given, not in its absolute form. The song list is not rebuilt here and
    // still reflects the earlier entries until something rebuilds it.
    setLastPlaylist(fileName);
    return true;
}

void Playlist::SavePlaylist(bool updateSongs) {
    if (fileName_.empty()) throw Error::runtime(err::kPathFileAccessError);
    if (!entries_) throw Error::runtime(err::kObjectNotSet);
    // Entries are written as their raw texts, so relative paths stay relative. The song list is
    // rebuilt only after the write returns.
    os::replaceFile(fileName_, formatPlaylist(entries_->texts()));
    if (updateSongs) buildSongList();
}

void Playlist::SaveFinalPlaylist(std::string outputFile, std::string separatorFile, bool updateSongs) {
    // An empty OutputFile falls back to the loaded playlist file. The rebuild comes before the
    // check, so a list that has not been built yet can still be saved.
    if (outputFile.empty()) outputFile = fileName_;
    if (updateSongs) buildSongList();
    if (!songs_) throw Error::runtime(err::kObjectNotSet);
    if (outputFile.empty()) throw Error::runtime(err::kPathFileAccessError);
    // A song found by a search, or put into the song list by the host, may hold a line break;
    // written, it would read back as other lines than the ones saved.
    refuseLineBreaks(separatorFile);
    // Every line is checked before the file is replaced, so a refused song leaves the output
    // untouched. With songs a and b and separator s, the lines are a, s, b, s.
    std::vector<std::string> lines;
    for (std::string& song : textsOf(*songs_)) {
        refuseLineBreaks(song);
        lines.push_back(std::move(song));
        if (!separatorFile.empty()) lines.push_back(separatorFile);
    }
    os::replaceFile(outputFile, formatPlaylist(lines));
}

std::string Playlist::LastPlaylist() {
    return system::readRegistryValue(system::kHiveCurrentUser, kSettingsKey, kLastPlaylistValue, "");
}

void Playlist::setLastPlaylist(std::string value) {
    system::writeRegistryValue(system::kHiveCurrentUser, kSettingsKey, kLastPlaylistValue, value);
}

void Playlist::buildSongList() {
    // Without entries there is nothing to build from, and an existing song list is kept.
    if (!entries_) return;
    songs_ = makeCollection();
    for (const PlaylistEntryText& entry : entries_->all()) {
        if (!isCommandEntry(entry.text)) {
            // A plain song goes in without checking that its file exists; step skips missing files
            // when it reaches them.
            addSong(resolveAgainst(entry.text, entry.folder));
            continue;
        }
        std::optional<DynamicEntry> dynamic = dynamicEntry(entry.text);
        // Commands other than a dynamic entry add no songs.
        if (!dynamic) continue;
        const std::string search = resolveAgainst(dynamic->search, entry.folder);
        // The resolved search is split into its folder and its file-name pattern, and every file
        // found goes through the host rules like a plain song.
        Ref<Collection> found = system::findFiles(system::folderPart(search), system::fileNamePart(search),
                                                  dynamic->includeSubfolders);
        for (const std::string& song : textsOf(*found)) addSong(song);
    }
    // The rules hear of an empty result only when there were entries to build from.
    if (songs_->Count() == 0 && entries_->count() > 0 && rules()) rules()->onNoSongs();
    // Shuffling after all copies are added scatters repeated songs too.
    if (shuffle_) system::shuffleCollection(songs_);
    // Position 0 makes the next step start at the first song.
    position_ = 0;
}

void Playlist::addSong(const std::string& song) {
    // A count of zero or less leaves the song out; without active rules, each song goes in once.
    int copies = rules() ? rules()->copiesOf(song) : 1;
    for (int i = 0; i < copies; ++i) songs_->items().add(Variant(song));
}

void Playlist::setShuffle(bool value) {
    // Switching Shuffle does not reorder a song list that already exists; the new setting applies
    // at the next build. Without a list, one is built now under the new setting.
    if (value == shuffle_) return;
    shuffle_ = value;
    if (!songs_) buildSongList();
}

// Moves from start in the given direction to the next song whose file exists and makes it current.
// A start of -1 stands for the current position, and 0 for before the first song. position_
// changes only on success.
bool Playlist::step(int32_t start, int direction) {
    if (!songs_) buildSongList();
    if (!songs_ || songs_->Count() == 0) return false;
    if (start == -1) start = position_;
    const int32_t count = songs_->Count();
    int32_t position = start;
    bool firstTry = true;
    for (;;) {
        position += direction;
        // With 3 songs, start 3 and direction +1, position 4 ends the walk unless Repeat wraps, in
        // which case the walk continues at 1.
        if (position > count) {
            if (repeat_ != kRepeatWrap) return false;
            position = 1;
        } else if (position < 1) {
            if (repeat_ != kRepeatWrap) return false;
            position = count;
        }
        // Coming back round to the start means no other song's file exists, so the walk ends
        // instead of looping.
        if (position == start) return false;
        // A start of 0 is never reached again, so a second arrival at song 1 after wrapping ends
        // the walk instead.
        if (position == 1 && start == 0 && !firstTry) return false;
        if (system::fileExists(songs_->items().at(static_cast<size_t>(position)).toString())) {
            position_ = position;
            return true;
        }
        firstTry = false;
    }
}

bool Playlist::GetCurrentSong(std::string& fileName, std::string& title) {
    if (!entries_) return false;
    if (!songs_) buildSongList();
    if (!songs_ || songs_->Count() == 0) return false;
    // With no current song, the first song whose file exists becomes current.
    if (position_ == 0) step(position_, +1);
    if (position_ == 0) return false;
    fileName = songs_->items().at(static_cast<size_t>(position_)).toString();
    title = titleOf(fileName);
    // Every successful call reports the song to the host rules as played, even when it was already
    // current.
    if (rules()) rules()->markPlayed(fileName);
    return true;
}

std::string Playlist::titleOf(const std::string& song) const {
    // The title starts as the file name without its extension: "Song.MP3" gives the extension
    // "mp3", and cutting 4 characters leaves "Song".
    std::string extension = text::toLower(system::fileExtension(song));
    std::string title = system::fileNamePart(song);
    if (!extension.empty()) title = text::cutRight(title, text::length(extension) + 1);
    if (!readSongTitle_) return title;
    std::string kind = text::trim(extension);
    auto info = makeRef<ExtendedSongInfo>();
    // A tag title replaces the file-name title, and an artist is put in front as "(Artist) -
    // title". If the tags cannot be read, the file-name title stays. Module files use only their
    // title.
    if (kind == "mp3") {
        if (info->ReadInfo(song, sftMP3)) {
            if (!info->Title().empty()) title = info->Title();
            if (!info->Artist().empty()) title = "(" + info->Artist() + ") - " + title;
        }
    } else if (kind == "mod" || kind == "xm" || kind == "s3m" || kind == "it") {
        if (info->ReadInfo(song, sftModule) && !info->Title().empty()) title = info->Title();
    }
    return title;
}

std::string Playlist::PlaylistEntry(int32_t index) const {
    if (!entries_) return {};
    // Returns the text as read or added, not the resolved path. An index outside the list raises
    // subscript out of range.
    return entries_->at(index).text;
}

void Playlist::PlaylistEntryRemove(int32_t index) {
    // The song list keeps the removed entry's songs until it is rebuilt.
    if (entries_) entries_->take(index);
}

// An entry the host adds resolves like the entries of the playlist file it will be saved into.
void Playlist::PlaylistEntryAdd(std::string newFile, int32_t newIndex, bool dynamicAdd) {
    refuseLineBreaks(newFile);
    if (!entries_) entries_.emplace();
    // The entry keeps its text as given; the resolved path is used only for the existence check
    // and the song list.
    entries_->insert({newFile, fileFolder_}, newIndex);
    newFile = resolveAgainst(newFile, fileFolder_);
    // The entry is already inserted when these checks run, so it stays whether or not the song
    // goes into the song list.
    if (!dynamicAdd || !system::fileExists(newFile)) return;
    if (!songs_) throw Error::runtime(err::kObjectNotSet);
    KeyedCollection& songs = songs_->items();
    if (!shuffle_ || songs.empty()) {
        // An empty song list has no random place to draw from: the song simply goes in.
        songs.add(Variant(newFile));
        return;
    }
    // Picks a random place among the songs already listed, from 1 to their count.
    int32_t place = system::randomInteger(1, static_cast<int32_t>(songs.count()));
    songs.add(Variant(newFile), std::nullopt, Variant(place));
}

void Playlist::PlaylistEntryMove(int32_t oldIndex, int32_t newIndex) {
    if (!entries_ || oldIndex == newIndex) return;
    // An invalid oldIndex raises before anything changes.
    PlaylistEntryText entry = entries_->take(oldIndex);
    // Taking the entry out shifts later entries down by one. Moving entry 2 to 4 in a,b,c,d,e
    // gives a,c,b,d,e, so b lands before what was entry 4.
    if (newIndex > oldIndex) --newIndex;
    entries_->insert(std::move(entry), newIndex);
}

Variant Playlist::GetSongDetails(std::string fileName) {
    // Text from the system comes first; mp3 tags are read only when that text is empty.
    std::string details = system::fileDetailsText(fileName);
    if (details.empty() && text::toLower(text::trim(system::fileExtension(fileName))) == "mp3") {
        auto info = makeRef<ExtendedSongInfo>();
        if (info->ReadInfo(fileName, sftMP3)) {
            auto line = [&](const char* label, const std::string& value) {
                // Each field that has a value becomes one labelled line ending in CR LF.
                if (!value.empty()) details += label + value + "\r\n";
            };
            line("Titel: ", info->Title());
            line("Interpret: ", info->Artist());
            line("Album: ", info->Album().toString());
            line("Jahr: ", info->Year());
        }
    }
    // The fixed no-details text is returned when nothing was found.
    return Variant(details.empty() ? std::string(kNoDetails) : details);
}

bool Playlist::SaveSongToDB(std::string fileName, bool updateEntry) {
    // A failed connection leaves library_ unset, so the next call tries to connect again. A
    // connected library is kept for later calls.
    if (!library_) {
        auto library = makeRef<MediaLibrary>();
        if (!library->Connect()) return false;
        library_ = library;
    }
    return storeSong(*library_, fileName, updateEntry);
}

}  // namespace zorbel::jukebox
