/*
 * Drives the outside player by member name through the dispatch interface of one object. The
 * object is made at construction from a registered class identifier and held in api_ for every
 * later call. Each wrapper packs its arguments as variants and turns the reply into its result
 * type with toBool, toLong or toInteger, or drops it.
 */
#include "playback/remote_engine.hpp"

#include "frame/com.hpp"
#include "frame/object.hpp"
#include "server/activation.hpp"

namespace zorbel::playback {

namespace {

const com::Guid& apiClassId() {
    static const com::Guid clsid = com::Guid::of("{E7B1874E-CB29-4AC4-800A-DC5C156BEC9B}");
    return clsid;
}

}  // namespace

RemoteEngine::RemoteEngine() : api_(activation::createRegistered(apiClassId())) {}

Variant RemoteEngine::call(const char* member, Args args) {
    return invokeDispatch(api_.get(), member, com::kMethod, args);
}

bool RemoteEngine::startWinAmp() { return call("StartWinAmp").toBool(); }
int32_t RemoteEngine::killWinAmp() { return call("KillWinAmp").toLong(); }
void RemoteEngine::loadFile(const std::string& fileName) { call("LoadFile", {Variant(fileName)}); }
void RemoteEngine::startPlay() { call("StartWinAmpPlay"); }
void RemoteEngine::pause() { call("PauseWinAmpPlay"); }
void RemoteEngine::stop() { call("StopWinAmpPlay"); }
int32_t RemoteEngine::position() { return call("CurPos").toLong(); }
// The position goes out as a long variant; setVolume below sends its level as a 16-bit integer
// variant.
void RemoteEngine::setPosition(int32_t milliseconds) { call("GoToTime", {Variant::longValue(milliseconds)}); }
int32_t RemoteEngine::trackLength() { return call("GetTrackLength").toLong(); }
int16_t RemoteEngine::playState() { return call("WinAmpIsPlaying").toInteger(); }
void RemoteEngine::setVolume(int16_t level) { call("SetVolume", {Variant::integer(level)}); }
void RemoteEngine::showWindows() { call("ShowWinAmp"); }
void RemoteEngine::hideWindows() { call("HideWinAmp"); }
void RemoteEngine::preferencesDialog() { call("PrefWinAmpDLG"); }

}  // namespace zorbel::playback
