#pragma once
// The output drivers of MediaFile: which driver claims a file's extension, in the order of the
// host-editable driver list, and which engine plays the file of a driver. Driver names and
// extensions are compared lower-cased and trimmed of blanks. "mp2" claims the player control's
// fixed extension list, "midas" the tracker module types, "mci" the extensions registered under
// the MCI Extensions key of the registry, "winamp2" the extensions of the outside player's
// configuration (or a fixed default list when no player is installed); other names claim
// nothing.

#include <string>

#include "frame/keyed_collection.hpp"

namespace zorbel::playback {

// The engine that plays a file, by its classic number.
enum class Engine : int16_t { PlayerControl = 0, ModulePlayer = 1, RemotePlayer = 2 };

std::string normalisedDriver(const std::string& driver);
bool driverClaims(const std::string& driver, const std::string& extension);
// The first driver of the list that claims the file's extension, as stored in the list;
// empty when none does. Entries that are not texts claim nothing.
std::string driverForFile(const KeyedCollection& drivers, const std::string& fileName);
Engine engineOfDriver(const std::string& driver);
// The folder of the installed outside player, without a trailing separator; empty when none.
std::string winampFolder();

}  // namespace zorbel::playback
