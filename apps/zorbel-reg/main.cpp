// zorbel-reg: reads and changes the registry hives from the command line, with the syntax of
// the classic `reg` command (add, query, delete, export, import).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/error.hpp"
#include "platform/os/atomic_replace.hpp"
#include "platform/os/file_failure.hpp"
#include "platform/os/whole_file.hpp"
#include "platform/registry/hive_file.hpp"
#include "platform/registry/reg_file.hpp"
#include "platform/registry/registry.hpp"

namespace {

namespace reg = zorbel::registry;
namespace detail = zorbel::registry::detail;

constexpr const char* kNotFound = "The system was unable to find the specified registry key or value.";
constexpr const char* kDone = "The operation completed successfully.";

// A failure reported as "ERROR: <message>" with exit code 1.
struct Failure {
    std::string message;
};

// Always ends with the usage hint; the optional detail goes between "Invalid syntax." and that
// hint. Callers throw the result.
Failure syntaxError(const std::string& detailText = {}) {
    std::string message = "Invalid syntax.";
    if (!detailText.empty()) message += " " + detailText;
    message += "\nType \"zorbel-reg /?\" for usage.";
    return Failure{message};
}

const char* kUsage =
    "zorbel-reg ADD KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
    "zorbel-reg QUERY KEY [/v NAME | /ve] [/s]\n"
    "zorbel-reg DELETE KEY [/v NAME | /ve | /va] [/f]\n"
    "zorbel-reg EXPORT KEY FILE [/y]\n"
    "zorbel-reg IMPORT FILE\n"
    "\n"
    "  KEY        ROOT\\Sub\\Key with ROOT one of HKCR, HKCU, HKLM (or the HKEY_ names)\n"
    "  /v NAME    the value NAME; /ve the default value; /va all values of the key\n"
    "  /t TYPE    REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY\n"
    "  /s SEP     ADD: separator of REG_MULTI_SZ items in DATA (default \\0); QUERY: all subkeys\n"
    "  /d DATA    REG_DWORD in decimal or 0x hex, REG_BINARY as hex digits\n"
    "  /f, /y     overwrite or delete without asking\n";

// Only ASCII A to Z change; other bytes, such as UTF-8 letters, pass through unchanged.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return s;
}

// ----- command line

using Options = std::map<std::string, std::string>;  // option name (lower case) -> its argument

// Reads "/name" options from args[first] on, matching names in lower case. A name in withArgument
// takes the next argument verbatim, even when it starts with "/", and a flag stores an empty
// string. For example, "/V Foo /f" gives {"v": "Foo", "f": ""}. A non-option, an unknown name, a
// repeat or a missing argument throws a syntax Failure.
Options parseOptions(const std::vector<std::string>& args, size_t first, const std::set<std::string>& withArgument,
                     const std::set<std::string>& flags) {
    Options options;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '/') throw syntaxError("Unexpected argument '" + arg + "'.");
        const std::string name = lower(arg.substr(1));
        const bool takesArgument = withArgument.count(name) > 0;
        if (!takesArgument && flags.count(name) == 0) throw syntaxError("Unknown option '" + arg + "'.");
        // Repeats are detected on the lowered name, so "/v" and "/V" count as the same option.
        if (options.count(name) > 0) throw syntaxError("Option '" + arg + "' is given twice.");
        if (takesArgument) {
            if (i + 1 >= args.size()) throw syntaxError("Option '" + arg + "' needs an argument.");
            options[name] = args[++i];
        } else {
            options[name] = std::string();
        }
    }
    return options;
}

bool has(const Options& options, const std::string& name) { return options.count(name) > 0; }

struct KeyArg {
    reg::Hive hive;
    std::vector<std::string> path;
};

// Splits at the first backslash: "HKCU\Software\App" gives hive name "HKCU" and the path
// "Software\App", which splitKeyPath parses. With no backslash the whole text is the hive name and
// the path is empty, meaning the hive's root. A leading double backslash names another machine and
// is refused. Errors from splitKeyPath become "Invalid key name.".
KeyArg parseKey(const std::string& text) {
    if (text.compare(0, 2, "\\\\") == 0) throw Failure{"Remote registries are not supported."};
    const size_t cut = text.find('\\');
    const auto hive = reg::hiveFromName(text.substr(0, cut));
    if (!hive) throw Failure{"Invalid key name."};
    KeyArg key{*hive, {}};
    try {
        key.path = detail::splitKeyPath(cut == std::string::npos ? std::string() : text.substr(cut + 1));
    } catch (const zorbel::Error&) {
        throw Failure{"Invalid key name."};
    }
    return key;
}

// The value name chosen by /v or /ve; nullopt when neither is given.
std::optional<std::string> valueOption(const Options& options) {
    if (has(options, "v") && has(options, "ve")) throw syntaxError("Use either /v or /ve.");
    if (has(options, "v")) return options.at("v");
    // /ve names the default value, which is represented by the empty name.
    if (has(options, "ve")) return std::string();
    return std::nullopt;
}

std::string displayName(const std::string& name) { return name.empty() ? "(Default)" : name; }

// Asks on stdin; only "y" or "yes" (any case) agrees. End of input means no.
bool confirm(const std::string& question) {
    std::cout << question << " " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        // The newline keeps later output off the prompt's line.
        std::cout << "\n";
        return false;
    }
    size_t begin = answer.find_first_not_of(" \t\r");
    size_t end = answer.find_last_not_of(" \t\r");
    // Surrounding spaces, tabs and carriage returns are dropped, so an answer ending in CRLF still
    // matches.
    answer = begin == std::string::npos ? std::string() : lower(answer.substr(begin, end - begin + 1));
    return answer == "y" || answer == "yes";
}

Failure cancelled() { return Failure{"The operation was cancelled by the user."}; }

// ----- value text

const char* typeName(reg::ValueType type) {
    switch (type) {
        case reg::ValueType::String: return "REG_SZ";
        case reg::ValueType::ExpandString: return "REG_EXPAND_SZ";
        case reg::ValueType::MultiString: return "REG_MULTI_SZ";
        case reg::ValueType::DWord: return "REG_DWORD";
        case reg::ValueType::Binary: return "REG_BINARY";
    }
    // Any type not listed in the switch reports REG_NONE.
    return "REG_NONE";
}

// Multi-strings are joined with the two literal characters "\0". A DWORD prints as lower-case hex
// with "0x", e.g. 255 gives "0xff". Binary data prints as upper-case hex pairs, e.g. bytes 0x0A
// 0xFF give "0AFF".
std::string dataText(const reg::Value& v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    switch (v.type) {
        case reg::ValueType::String:
        case reg::ValueType::ExpandString: return v.text;
        case reg::ValueType::MultiString: {
            std::string out;
            for (size_t i = 0; i < v.strings.size(); ++i) {
                if (i > 0) out += "\\0";
                out += v.strings[i];
            }
            return out;
        }
        case reg::ValueType::DWord: {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(v.dword));
            return buffer;
        }
        case reg::ValueType::Binary: {
            std::string out;
            for (uint8_t b : v.bytes) {
                out += kDigits[b >> 4];
                out += kDigits[b & 0xF];
            }
            return out;
        }
    }
    return {};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty data gives 0. Hex needs "0x" followed by at most 8 digits, within the size limit of 10.
// Decimal allows at most 10 digits, and summing into 64 bits lets the final check refuse, e.g.,
// "4294967296". A bare "0x" has size 2, so it takes the decimal branch and fails on the 'x'.
uint32_t parseDWord(const std::string& text) {
    const Failure bad{"Invalid data for REG_DWORD: '" + text + "' (use 0 to 4294967295 or 0x0 to 0xffffffff)."};
    if (text.empty()) return 0;
    uint64_t v = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (text.size() > 10) throw bad;
        for (size_t i = 2; i < text.size(); ++i) {
            const int d = hexValue(text[i]);
            if (d < 0) throw bad;
            v = v * 16 + static_cast<uint64_t>(d);
        }
    } else {
        if (text.size() > 10) throw bad;
        for (char c : text) {
            if (c < '0' || c > '9') throw bad;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
    }
    if (v > 0xFFFFFFFFu) throw bad;
    return static_cast<uint32_t>(v);
}

// Two hex digits of either case make each byte, so "0aFF" gives 0x0A 0xFF; empty data gives no
// bytes.
std::vector<uint8_t> parseBinary(const std::string& text) {
    if (text.size() % 2 != 0) throw Failure{"Invalid data for REG_BINARY: an even number of hex digits is needed."};
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) throw Failure{"Invalid data for REG_BINARY: '" + text + "' is not hex digits."};
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

// Splits on every occurrence of the separator text and keeps empty items. With the separator "\0",
// "a\0\0b" gives "a", "", "b", and a trailing separator adds a trailing empty item. Empty text
// gives no items. The separator must not be empty; valueFromOptions checks that before calling.
std::vector<std::string> splitMulti(const std::string& text, const std::string& separator) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    size_t pos = 0;
    while (true) {
        const size_t cut = text.find(separator, pos);
        if (cut == std::string::npos) {
            items.push_back(text.substr(pos));
            return items;
        }
        items.push_back(text.substr(pos, cut - pos));
        pos = cut + separator.size();
    }
}

// The type defaults to REG_SZ and the data to empty text. Type names are compared in lower case,
// so "reg_dword" and "REG_DWORD" both work.
reg::Value valueFromOptions(const Options& options) {
    const std::string type = has(options, "t") ? lower(options.at("t")) : "reg_sz";
    const std::string data = has(options, "d") ? options.at("d") : std::string();
    if (has(options, "s") && type != "reg_multi_sz") throw syntaxError("/s is only used with REG_MULTI_SZ.");
    if (type == "reg_sz") return reg::Value::ofString(data);
    if (type == "reg_expand_sz") return reg::Value::ofExpandString(data);
    if (type == "reg_multi_sz") {
        const std::string separator = has(options, "s") ? options.at("s") : "\\0";
        if (separator.empty()) throw syntaxError("The /s separator must not be empty.");
        return reg::Value::ofMultiString(splitMulti(data, separator));
    }
    if (type == "reg_dword") return reg::Value::ofDWord(parseDWord(data));
    if (type == "reg_binary") return reg::Value::ofBinary(parseBinary(data));
    // Reached only when /t was given, since the default type always matches above; so
    // options.at("t") exists, and the message repeats the type as typed.
    throw Failure{"Unsupported value type '" + options.at("t") + "'."};
}

// ----- snapshot helpers

struct Found {
    // key points into root, so the pointer is valid only while this Found's root lives.
    detail::Key root;
    const detail::Key* key = nullptr;
    std::string path;  // long root name and stored-case names
};

// Loads the hive and finds the key, collecting the names as stored so that the printed path uses
// the stored names, not the case the user typed. The path starts with the hive's long name. A
// missing key throws the not-found message.
Found findKey(const KeyArg& arg) {
    Found found{detail::loadHive(arg.hive), nullptr, {}};
    std::vector<std::string> stored;
    found.key = found.root.find(arg.path, &stored);
    if (found.key == nullptr) throw Failure{kNotFound};
    found.path = detail::hiveLongName(arg.hive);
    for (const std::string& name : stored) found.path += "\\" + name;
    return found;
}

// Names are compared after foldCase on both sides. The result points into key's value list.
const detail::Key::Entry* findEntry(const detail::Key& key, const std::string& name) {
    const std::string folded = detail::foldCase(name);
    for (const auto& entry : key.values())
        if (entry.folded == folded) return &entry;
    return nullptr;
}

void printValueLine(const std::string& name, const reg::Value& value) {
    std::cout << "    " << displayName(name) << "    " << typeName(value.type) << "    " << dataText(value) << "\n";
}

// Prints the path, then each value. With recursive, every subkey is printed the same way, depth
// first; otherwise only the paths of the direct subkeys are listed after a blank line.
void printKey(const detail::Key& key, const std::string& path, bool recursive) {
    std::cout << "\n" << path << "\n";
    for (const auto& entry : key.values()) printValueLine(entry.name, entry.value);
    if (recursive) {
        for (const auto& [folded, child] : key.subkeys()) printKey(*child, path + "\\" + child->name(), true);
        return;
    }
    if (!key.subkeys().empty()) {
        std::cout << "\n";
        for (const auto& [folded, child] : key.subkeys()) std::cout << path << "\\" << child->name() << "\n";
    }
}

// Searches the key and all its descendants for the value name and prints each hit under its key's
// path. The count lets the caller report when there is none.
size_t printMatches(const detail::Key& key, const std::string& path, const std::string& name) {
    size_t matches = 0;
    if (const detail::Key::Entry* entry = findEntry(key, name)) {
        std::cout << "\n" << path << "\n";
        printValueLine(entry->name, entry->value);
        ++matches;
    }
    for (const auto& [folded, child] : key.subkeys()) matches += printMatches(*child, path + "\\" + child->name(), name);
    return matches;
}

// ----- commands

int commandAdd(const std::vector<std::string>& args) {
    // args[0] is the program, args[1] the command and args[2] the key; options start at index 3.
    if (args.size() < 3) throw syntaxError();
    const KeyArg key = parseKey(args[2]);
    const Options options = parseOptions(args, 3, {"v", "t", "s", "d"}, {"ve", "f"});
    std::optional<std::string> name = valueOption(options);
    // Giving /t, /d or /s without /v or /ve targets the default value.
    if (!name && (has(options, "t") || has(options, "d") || has(options, "s"))) name = std::string();
    // With no value involved, ADD only makes sure the key exists; the callback returns whether a
    // key was created.
    if (!name) {
        detail::updateHive(key.hive, [&](detail::Key& root) {
            bool created = false;
            root.ensure(key.path, &created);
            return created;
        });
        std::cout << kDone << "\n";
        return 0;
    }
    // The data is parsed before the overwrite question, so bad data fails without asking.
    const reg::Value value = valueFromOptions(options);
    // Without /f, an existing value of that name needs a yes on stdin. A missing key or value
    // needs no question.
    if (!has(options, "f")) {
        const detail::Key root = detail::loadHive(key.hive);
        const detail::Key* existing = root.find(key.path);
        if (existing != nullptr && existing->findValue(*name) != nullptr &&
            !confirm("Value " + displayName(*name) + " exists, overwrite(Yes/No)?")) {
            throw cancelled();
        }
    }
    detail::updateHive(key.hive, [&](detail::Key& root) {
        bool created = false;
        // Returns true when setValue reports a change or when the key was just created.
        return root.ensure(key.path, &created).setValue(*name, value) || created;
    });
    std::cout << kDone << "\n";
    return 0;
}

int commandQuery(const std::vector<std::string>& args) {
    if (args.size() < 3) throw syntaxError();
    const KeyArg key = parseKey(args[2]);
    // For QUERY, /s is a flag that means searching subkeys, not a separator.
    const Options options = parseOptions(args, 3, {"v"}, {"ve", "s"});
    const std::optional<std::string> name = valueOption(options);
    const Found found = findKey(key);
    const bool recursive = has(options, "s");
    if (!name) {
        printKey(*found.key, found.path, recursive);
        std::cout << "\n";
        return 0;
    }
    // With /s and a value name the whole subtree is searched, and zero hits becomes the not-found
    // error.
    if (recursive) {
        const size_t matches = printMatches(*found.key, found.path, *name);
        if (matches == 0) throw Failure{kNotFound};
        std::cout << "\nEnd of search: " << matches << " match(es) found.\n";
        return 0;
    }
    const detail::Key::Entry* entry = findEntry(*found.key, *name);
    if (entry == nullptr) throw Failure{kNotFound};
    std::cout << "\n" << found.path << "\n";
    printValueLine(entry->name, entry->value);
    std::cout << "\n";
    return 0;
}

int commandDelete(const std::vector<std::string>& args) {
    if (args.size() < 3) throw syntaxError();
    const KeyArg key = parseKey(args[2]);
    const Options options = parseOptions(args, 3, {"v"}, {"ve", "va", "f"});
    // Counts the value options given, so that at most one is accepted.
    const int chosen = int(has(options, "v")) + int(has(options, "ve")) + int(has(options, "va"));
    if (chosen > 1) throw syntaxError("Use only one of /v, /ve and /va.");
    const bool force = has(options, "f");
    // The key is looked up before any question, so a missing key fails without asking.
    const Found found = findKey(key);

    if (has(options, "va")) {
        if (!force && !confirm("Delete all values under the registry key " + found.path + " (Yes/No)?")) throw cancelled();
        detail::updateHive(key.hive, [&](detail::Key& root) {
            // The target is looked up again in the hive the callback receives rather than taken
            // from found, whose pointer belongs to an earlier snapshot.
            detail::Key* target = root.find(key.path);
            return target != nullptr && target->clearValues();
        });
    } else if (const std::optional<std::string> name = valueOption(options)) {
        // The value is checked on the snapshot, so a missing value fails before the question.
        if (found.key->findValue(*name) == nullptr) throw Failure{kNotFound};
        if (!force && !confirm("Delete the registry value " + displayName(*name) + " (Yes/No)?")) throw cancelled();
        detail::updateHive(key.hive, [&](detail::Key& root) {
            detail::Key* target = root.find(key.path);
            return target != nullptr && target->removeValue(*name);
        });
    } else {
        // With no value option the key itself is removed from its parent, e.g. "HKCU\A\B" removes
        // "B" from "HKCU\A"; the hive's root has no parent.
        if (key.path.empty()) throw Failure{"The root key of a hive cannot be deleted."};
        if (!force && !confirm("Permanently delete the registry key " + found.path + " (Yes/No)?")) throw cancelled();
        std::vector<std::string> parentPath(key.path.begin(), key.path.end() - 1);
        detail::updateHive(key.hive, [&](detail::Key& root) {
            detail::Key* parent = root.find(parentPath);
            return parent != nullptr && parent->removeSubkey(key.path.back());
        });
    }
    std::cout << kDone << "\n";
    return 0;
}

int commandExport(const std::vector<std::string>& args) {
    // EXPORT takes KEY and FILE as positional arguments; options start at index 4.
    if (args.size() < 4) throw syntaxError();
    const KeyArg key = parseKey(args[2]);
    const std::string file = args[3];
    const Options options = parseOptions(args, 4, {}, {"y"});
    const Found found = findKey(key);
    // A second lookup collects the path's stored names for formatRegFile; findKey has already
    // shown that the key exists.
    std::vector<std::string> stored;
    found.root.find(key.path, &stored);
    const std::string text = detail::formatRegFile(key.hive, stored, *found.key);
    struct stat st {};
    // Without /y, any existing file that stat can see needs confirmation before it is replaced.
    if (!has(options, "y") && ::stat(file.c_str(), &st) == 0 &&
        !confirm("File " + file + " already exists. Overwrite (Yes/No)?")) {
        throw cancelled();
    }
    zorbel::os::replaceFile(file, text, {.errorSource = detail::kErrorSource});
    std::cout << kDone << "\n";
    return 0;
}

// Reads at most kMaxHiveBytes. A path that is not a regular file is reported with EISDIR. A
// missing or unreadable file is reported with the errno the read recorded.
std::string readRegFile(const std::string& file) {
    const zorbel::os::WholeFile content = zorbel::os::readWholeFile(file, detail::kMaxHiveBytes);
    switch (content.status) {
        case zorbel::os::WholeFile::Status::Read: return std::string(content.text());
        case zorbel::os::WholeFile::Status::TooLarge: throw Failure{"The file '" + file + "' is too large to import."};
        case zorbel::os::WholeFile::Status::NotRegularFile: throw zorbel::os::fileFailure(EISDIR, file, detail::kErrorSource);
        case zorbel::os::WholeFile::Status::Missing:
        case zorbel::os::WholeFile::Status::Failed: break;
    }
    throw zorbel::os::fileFailure(content.error, file, detail::kErrorSource);
}

int commandImport(const std::vector<std::string>& args) {
    // IMPORT takes exactly one file, and the whole file is parsed before any change is applied.
    if (args.size() != 3) throw syntaxError();
    const std::string bytes = readRegFile(args[2]);
    detail::applyRegChanges(detail::parseRegFile(bytes, args[2]));
    std::cout << kDone << "\n";
    return 0;
}

// The command name is matched in lower case. A "/?" in third place prints the usage whatever the
// command, even an unknown one.
int run(const std::vector<std::string>& args) {
    if (args.size() < 2) throw syntaxError();
    const std::string command = lower(args[1]);
    if (command == "/?" || command == "-?" || command == "/h" || command == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() == 3 && args[2] == "/?") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "add") return commandAdd(args);
    if (command == "query") return commandQuery(args);
    if (command == "delete") return commandDelete(args);
    if (command == "export") return commandExport(args);
    if (command == "import") return commandImport(args);
    throw syntaxError("Unknown operation '" + args[1] + "'.");
}

}  // namespace

// Every failure, including a syntax error, prints "ERROR: " and its message to stderr and exits
// with 1. Failure is caught first, then library errors with their description, then any other
// standard exception.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    try {
        return run(args);
    } catch (const Failure& failure) {
        std::cerr << "ERROR: " << failure.message << "\n";
    } catch (const zorbel::Error& error) {
        std::cerr << "ERROR: " << error.description() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "ERROR: " << error.what() << "\n";
    }
    return 1;
}
