#pragma once
// The ID3v1 tag readers of the remote-control library: one field of an MP3 file's last 128
// bytes as display text, with a German fallback text when the file has no tag. They read the
// file alone and never raise for it.

#include <string>

namespace zorbel::remote {

enum class TagField { SongName, Band, Album, Year, Comment, Genre };

std::string readTagField(const std::string& fileName, TagField field);

// This library's own genre names: 0 to 124; "" for other numbers.
std::string braxtelGenreName(int number);

}  // namespace zorbel::remote
