/*
 * Implements the public registry calls on the hive tree helpers. Reads load a hive with
 * detail::loadHive and walk its Key tree. Every write is queued in a Batch as a closure over the
 * already split key path and run by apply inside detail::updateHive. Each closure reports whether
 * it changed the tree, and apply combines the reports so updateHive learns whether anything
 * changed at all. The single-change calls wrap one change in a Batch of their own, so a bad path
 * or value type raises before the hive is touched.
 */
#include "platform/registry/registry.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/registry/hive_file.hpp"

namespace zorbel::registry {

namespace fs = std::filesystem;
using detail::Key;

Value Value::ofString(std::string s) {
    Value v;
    v.type = ValueType::String;
    v.text = std::move(s);
    return v;
}

Value Value::ofExpandString(std::string s) {
    Value v;
    v.type = ValueType::ExpandString;
    v.text = std::move(s);
    return v;
}

Value Value::ofDWord(uint32_t d) {
    Value v;
    v.type = ValueType::DWord;
    v.dword = d;
    return v;
}

Value Value::ofMultiString(std::vector<std::string> strings) {
    Value v;
    v.type = ValueType::MultiString;
    v.strings = std::move(strings);
    return v;
}

Value Value::ofBinary(std::vector<uint8_t> bytes) {
    Value v;
    v.type = ValueType::Binary;
    v.bytes = std::move(bytes);
    return v;
}

// For MultiString, the items are joined with NUL between them and no trailing NUL, so {"a","b"}
// gives the three bytes "a\0b" and an empty list gives "". For Binary, the high nibble comes
// first, so 0xAF gives "af".
std::string Value::asText() const {
    switch (type) {
        case ValueType::String:
        case ValueType::ExpandString: return text;
        case ValueType::DWord: return std::to_string(dword);
        case ValueType::MultiString: {
            std::string out;
            for (size_t i = 0; i < strings.size(); ++i) {
                if (i > 0) out += '\0';
                out += strings[i];
            }
            return out;
        }
        case ValueType::Binary: {
            static constexpr char kDigits[] = "0123456789abcdef";
            std::string out;
            out.reserve(bytes.size() * 2);
            for (uint8_t b : bytes) {
                out += kDigits[b >> 4];
                out += kDigits[b & 0xF];
            }
            return out;
        }
    }
    // Reached only for a type number outside the enum; such a value reads as empty text.
    return {};
}

// Lookup order: ZORBEL_ROOT, then XDG_CONFIG_HOME/zorbel, then HOME/.config/zorbel, then the
// password entry's home folder. A variable set to the empty string counts as unset.
fs::path rootFolder() {
    const char* root = std::getenv("ZORBEL_ROOT");
    if (root != nullptr && *root != '\0') return fs::path(root);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0') return fs::path(config) / "zorbel";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        // Used only when HOME is unset or empty; pw_dir may also be null or empty, which the next
        // check catches.
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || *home == '\0') {
        throw Error(err::kPathNotFound, "Cannot find the registry folder: neither ZORBEL_ROOT nor HOME is set",
                    detail::kErrorSource);
    }
    return fs::path(home) / ".config" / "zorbel";
}

namespace {

// Folds ASCII a-z only, so bytes outside that range must match exactly; letters outside ASCII that
// differ only in case compare unequal.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 0x20);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 0x20);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::optional<Hive> hiveFromName(std::string_view name) {
    if (equalsNoCase(name, "HKCR") || equalsNoCase(name, "HKEY_CLASSES_ROOT")) return Hive::ClassesRoot;
    if (equalsNoCase(name, "HKCU") || equalsNoCase(name, "HKEY_CURRENT_USER")) return Hive::CurrentUser;
    if (equalsNoCase(name, "HKLM") || equalsNoCase(name, "HKEY_LOCAL_MACHINE")) return Hive::LocalMachine;
    return std::nullopt;
}

std::string hiveShortName(Hive hive) {
    switch (hive) {
        case Hive::ClassesRoot: return "HKCR";
        case Hive::CurrentUser: return "HKCU";
        case Hive::LocalMachine: return "HKLM";
    }
    // Reached only for a number cast to Hive that is none of the three enumerators.
    throw Error(err::kInvalidCall, "Unknown registry hive " + std::to_string(static_cast<uint32_t>(hive)),
                detail::kErrorSource);
}

// Loads and parses the whole hive on every call.
bool keyExists(Hive hive, const std::string& key) {
    const auto path = detail::splitKeyPath(key);
    return detail::loadHive(hive).find(path) != nullptr;
}

namespace {

// The value with only the member that belongs to its type, so a read gives back an equal Value.
Value cleanValue(const Value& value) {
    switch (value.type) {
        case ValueType::String: return Value::ofString(value.text);
        case ValueType::ExpandString: return Value::ofExpandString(value.text);
        case ValueType::MultiString: return Value::ofMultiString(value.strings);
        case ValueType::DWord: return Value::ofDWord(value.dword);
        case ValueType::Binary: return Value::ofBinary(value.bytes);
    }
    // A type outside the enum is kept as given.
    return value;
}

}  // namespace

void Batch::createKey(const std::string& key) {
    // The path is split when the change is added, so a bad path raises here and not in apply. The
    // change reports true only when ensure had to create a key.
    changes_.push_back([path = detail::splitKeyPath(key)](Key& root) {
        bool created = false;
        root.ensure(path, &created);
        return created;
    });
}

void Batch::deleteKey(const std::string& key) {
    // An empty path, such as "" or "\\", names the hive root, which is refused.
    auto path = detail::splitKeyPath(key);
    if (path.empty()) {
        throw Error(err::kInvalidCall, "The root key of a registry hive cannot be deleted", detail::kErrorSource);
    }
    // Removal goes through the parent, so the path is split into parent and last name. A missing
    // parent or child makes the change report false, so deleting an absent key is no error.
    std::string last = std::move(path.back());
    path.pop_back();
    changes_.push_back([parentPath = std::move(path), last = std::move(last)](Key& root) {
        Key* parent = root.find(parentPath);
        return parent != nullptr && parent->removeSubkey(last);
    });
}

void Batch::writeValue(const std::string& key, const std::string& name, const Value& value) {
    detail::checkValueType(value);
    // The stored copy passes through cleanValue, so members that do not belong to the value's type
    // are dropped before writing.
    changes_.push_back([path = detail::splitKeyPath(key), name, value = cleanValue(value)](Key& root) {
        bool created = false;
        Key& target = root.ensure(path, &created);
        // setValue is evaluated first, so it always runs. "|| created" still counts a newly made
        // key as a change when the value itself was equal.
        return target.setValue(name, value) || created;
    });
}

void Batch::deleteValue(const std::string& key, const std::string& name) {
    changes_.push_back([path = detail::splitKeyPath(key), name](Key& root) {
        Key* found = root.find(path);
        return found != nullptr && found->removeValue(name);
    });
}

void apply(Hive hive, const Batch& batch) {
    // An empty batch returns before any load, lock or write of the hive.
    if (batch.empty()) return;
    detail::updateHive(hive, [&](Key& root) {
        bool changed = false;
        // change(root) comes before "|| changed" so every change runs. With the operands swapped,
        // the first change that reported true would stop all later ones from running.
        for (const auto& change : batch.changes_) changed = change(root) || changed;
        return changed;
    });
}

void createKey(Hive hive, const std::string& key) {
    Batch batch;
    batch.createKey(key);
    apply(hive, batch);
}

void deleteKey(Hive hive, const std::string& key) {
    Batch batch;
    batch.deleteKey(key);
    apply(hive, batch);
}

std::optional<Value> readValue(Hive hive, const std::string& key, const std::string& name) {
    const auto path = detail::splitKeyPath(key);
    // The hive is loaded into a local copy, so the returned Value is independent of the file.
    const Key root = detail::loadHive(hive);
    const Key* found = root.find(path);
    // A missing key and a missing value both give nullopt.
    if (found == nullptr) return std::nullopt;
    const Value* value = found->findValue(name);
    if (value == nullptr) return std::nullopt;
    return *value;
}

void writeValue(Hive hive, const std::string& key, const std::string& name, const Value& value) {
    Batch batch;
    batch.writeValue(key, name, value);
    apply(hive, batch);
}

void deleteValue(Hive hive, const std::string& key, const std::string& name) {
    Batch batch;
    batch.deleteValue(key, name);
    apply(hive, batch);
}

std::vector<std::string> subkeyNames(Hive hive, const std::string& key) {
    const auto path = detail::splitKeyPath(key);
    const Key root = detail::loadHive(hive);
    std::vector<std::string> names;
    if (const Key* found = root.find(path)) {
        names.reserve(found->subkeys().size());
        // The map is keyed by folded name, so the stored-case name comes from the child itself.
        // The order is the map's order.
        for (const auto& [folded, child] : found->subkeys()) names.push_back(child->name());
    }
    return names;
}

std::vector<std::string> valueNames(Hive hive, const std::string& key) {
    const auto path = detail::splitKeyPath(key);
    const Key root = detail::loadHive(hive);
    std::vector<std::string> names;
    if (const Key* found = root.find(path)) {
        names.reserve(found->values().size());
        // The names come in the order values() holds them.
        for (const Key::Entry& entry : found->values()) names.push_back(entry.name);
    }
    return names;
}

}  // namespace zorbel::registry
