#pragma once
// The texts of the mixer records: a fixed ANSI field read as the library's text, up to (not
// including) its first NUL character.

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/text.hpp"
#include "platform/system/text_ops.hpp"

namespace zorbel::mixer {

template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return system::nulCut(text::fromWindows1252(std::string_view(field, N)));
}

// A raw 32-bit field as the 32-bit signed value the classes hand out.
inline int32_t raw(uint32_t field) { return static_cast<int32_t>(field); }
// A 16-bit field widened with its sign.
inline int32_t widened(uint16_t field) { return static_cast<int16_t>(field); }

}  // namespace zorbel::mixer
