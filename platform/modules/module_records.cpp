/*
 * Converts between UTF-8 text and the fixed 32-byte Windows-1252 name fields in the module
 * records.
 */
#include "platform/modules/module_records.hpp"

#include <algorithm>
#include <cstring>

#include "frame/text.hpp"

namespace zorbel::modules {

NameField nameField(const std::string& utf8) {
    NameField field{};
    const std::string bytes = text::toWindows1252(utf8);
    // Longer text is cut at 32 bytes and then has no NUL at all; shorter text keeps the zero
    // padding of the value-initialised field.
    std::memcpy(field.data(), bytes.data(), std::min(bytes.size(), field.size()));
    return field;
}

std::string nameText(const NameField& field) {
    return text::fromWindows1252(std::string_view(field.data(), field.size()));
}

std::string titleText(const NameField& field) {
    const std::string_view bytes(field.data(), field.size());
    // A field holding "Band  " followed by NULs gives "Band".
    return text::rtrim(text::fromWindows1252(bytes.substr(0, bytes.find('\0'))));
}

}  // namespace zorbel::modules
