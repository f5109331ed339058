/*
 * Exposes song metadata as a scriptable class. ReadInfo fills the stored fields from an MP3 file's
 * ID3v1 tag or from a tracker module's records. SaveInfo writes the tag fields back to an MP3
 * file, using whatever the last ReadInfo or the property setters left in them. GetMoreInfoMP3
 * returns header details through its by-reference arguments.
 */
#include "jukebox/extended_song_info.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "jukebox/id3v1_tag.hpp"
#include "jukebox/mp3_header.hpp"
#include "frame/collection_object.hpp"
#include "platform/modules/module_system.hpp"
#include "playback/midas.hpp"

namespace zorbel::jukebox {

const EnumInfo& songFileTypeInfo() {
    static const EnumInfo info{"SongFileTypeConstants", {{"sftMP3", sftMP3}, {"sftModule", sftModule}}};
    return info;
}

const ClassInfo& ExtendedSongInfo::typeInfo() {
    using C = ExtendedSongInfo;
    // The names given here are the ones dispatch callers use. Album accepts both plain and object
    // assignment, and each method's list names its parameters in order.
    static const ClassInfo info =
        ClassBuilder<C>("ExtendedSongInfo", &zorbelIdentity("ExtendedSongInfo"))
            .property("Genre", &C::Genre, &C::setGenre)
            .property("Comment", &C::Comment, &C::setComment)
            .property("Year", &C::Year, &C::setYear)
            .property("Artist", &C::Artist, &C::setArtist)
            .propertyLetSet("Album", &C::Album, &C::setAlbum, &C::setAlbum)
            .property("Title", &C::Title, &C::setTitle)
            .method("ReadInfo", &C::ReadInfo, {"Filename", "FileFormat"})
            .method("SaveInfo", &C::SaveInfo, {"Filename", "FileFormat"})
            .method("GetMoreInfoMP3", &C::GetMoreInfoMP3,
                    {"MP3File", "MP3Type", "MP3Layer", "Protection", "BitRate", "sampleRate", "Frequency",
                     "FrameCount", "Duration"})
            .stored("Samples", &C::Samples)
            .property("Channels", &C::Channels, &C::setChannels)
            .property("Patterns", &C::Patterns, &C::setPatterns)
            .property("Length", &C::Length, &C::setLength)
            .build();
    return info;
}

bool ExtendedSongInfo::ReadInfo(std::string fileName, int32_t fileFormat) {
    // Any format other than the two constants returns false with every field unchanged, and so
    // does an MP3 without a tag.
    if (fileFormat == sftModule) return readModuleInfo(fileName);
    if (fileFormat != sftMP3) return false;
    std::optional<Id3v1Fields> tag = readTag(fileName);
    if (!tag) return false;
    title_ = tag->title;
    artist_ = tag->artist;
    album_ = Variant(tag->album);
    year_ = tag->year;
    comment_ = tag->comment;
    genre_ = tag->genre;
    return true;
}

// Loads the module only to read its records; nothing is played. The shared sound system is
// held for the read, so a module already playing keeps it running.
bool ExtendedSongInfo::readModuleInfo(const std::string& fileName) {
    playback::MidasHold soundSystem;
    if (!soundSystem) return false;
    modules::ModuleSystem& system = modules::ModuleSystem::forThisThread();
    // The module is released when this scope ends, on every return below.
    const modules::ScopedModule module(system, fileName);
    // A module that cannot be loaded returns false with Samples as before, unlike the failure
    // below, which empties it.
    if (!module) return false;
    modules::ModuleInfo info;
    if (!system.getModuleInfo(module.get(), info)) {
        Samples = toVariant(makeCollection()).toObject();
        return false;
    }
    channels_ = static_cast<int32_t>(info.numChannels);
    length_ = static_cast<int32_t>(info.songLength);
    patterns_ = static_cast<int32_t>(info.numPatterns);
    title_ = modules::titleText(info.songName);
    Ref<Collection> names = makeCollection();
    // Instruments are numbered 1 to numInstruments inclusive. One whose record cannot be read is
    // skipped, so Samples can hold fewer names than that count.
    for (uint32_t number = 1; number <= info.numInstruments; ++number) {
        modules::InstrumentInfo instrument;
        if (!system.getInstrumentInfo(module.get(), number, instrument)) continue;
        // The whole 32-character field, as stored.
        names->items().add(Variant(modules::nameText(instrument.name)));
    }
    Samples = toVariant(names).toObject();
    return true;
}

bool ExtendedSongInfo::SaveInfo(std::string fileName, int32_t fileFormat) {
    if (fileFormat != sftMP3) return false;
    // Values that cannot be stored fail before the file is looked at.
    Id3v1Fields fields;
    fields.title = title_;
    fields.artist = artist_;
    fields.album = album_.toString();
    fields.year = year_;
    fields.comment = comment_;
    // The genre is converted to one byte through a Variant.
    fields.genre = Variant(genre_).toByte();
    return writeTag(fileName, fields);
}

bool ExtendedSongInfo::GetMoreInfoMP3(std::string mp3File, int16_t& mp3Type, int16_t& mp3Layer, int16_t& protection,
                                      int32_t& bitRate, int32_t& sampleRate, int32_t& frequency,
                                      int32_t& frameCount, int32_t& duration) {
    // The incoming argument values seed the structure. Whatever analyseMp3File leaves in it is
    // copied back even when it returns false, so a partial analysis still reports what it found.
    Mp3Info info{bitRate, mp3Type, mp3Layer, protection, frequency, sampleRate, frameCount, duration};
    bool complete = analyseMp3File(mp3File, info);
    bitRate = info.bitRate;
    mp3Type = info.type;
    mp3Layer = info.layer;
    protection = info.protection;
    frequency = info.frequency;
    sampleRate = info.sampleRate;
    frameCount = info.frameCount;
    duration = info.duration;
    return complete;
}

}  // namespace zorbel::jukebox
