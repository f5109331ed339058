/*
 * Tests for the registry API, which stores each hive as a text file under a root folder. Most
 * tests write through calls such as writeValue, createKey, deleteKey and Batch, then read back
 * through readValue, valueNames, subkeyNames and keyExists, or inspect the file through the
 * fixture helpers hivePath, root and readFile. They cover letter case, ordering, key path rules,
 * the environment lookup of the root folder, batch replacement of the file, and damaged-file
 * reporting. The HiveFormat tests call detail::parseHive and detail::serializeHive directly on
 * hand-written, truncated and randomly edited text. kAwkwardTexts is shared by the round-trip test
 * and sampleHiveText.
 */
#include "frame/text.hpp"
#include "platform/registry/registry.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "platform/os/fault_hooks.hpp"
#include "platform/os/file_failure.hpp"
#include "platform/registry/hive_file.hpp"
#include "tests/platform/registry/registry_fixture.hpp"
#include "tests/support/errors.hpp"

namespace zorbel::testing {
namespace {

using registry::Hive;
using registry::Value;
namespace detail = registry::detail;
namespace fs = std::filesystem;

// Most tests use the current-user hive, so hivePath(kCU) is the file they inspect.
const Hive kCU = Hive::CurrentUser;

// Texts that trip up escaping: quotes, backslashes, control bytes, NUL, invalid UTF-8.
const std::vector<std::string> kAwkwardTexts = {
    "",
    "plain",
    "quote \" and backslash \\ and a trailing backslash \\",
    "line\nbreak\r\ncarriage\ttab",
    std::string("nul\0inside", 10),
    std::string("\x01\x1f\x7f", 3),
    "\\x41 \\n \\0 look like escapes",
    "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9d\x84\x9e",  // Grüße € 𝄞
    "\xff\xfe invalid \xc0\x80 overlong \xed\xa0\x80 surrogate \xe2\x82 cut",
    "# not a comment",
    "end",
};

// Returns true only if the text decodes fully as UTF-8 and holds no byte below 0x20 other than a
// newline, so tab, CR, NUL and bytes such as 0x01 all fail. For example, "a\tb" fails at the tab.
bool isCleanText(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const auto c = static_cast<uint8_t>(text[pos]);
        // Only lead bytes reach this check, since pos always moves by the decoded length. UTF-8
        // continuation bytes are 0x80 or above and cannot be control bytes.
        if (c < 0x20 && c != '\n') return false;
        char32_t cp;
        size_t length;
        // Fails on any sequence decodeAt rejects, such as the 0xff or overlong bytes in
        // kAwkwardTexts.
        if (!zorbel::text::decodeAt(text, pos, cp, length)) return false;
        pos += length;
    }
    return true;
}

// Every value type is covered, including empty and extreme payloads. Names such as "end" and "#
// not a comment" would read as the end record or a comment line in the hive format if they were
// stored unescaped.
TEST_F(RegistryTest, TypedValuesRoundTripThroughTheFile) {
    std::vector<std::pair<std::string, Value>> cases = {
        {"Expand", Value::ofExpandString("%HOME%\\bin;%PATH%")},
        {"EmptyList", Value::ofMultiString({})},
        {"OneEmptyItem", Value::ofMultiString({""})},
        {"AwkwardList", Value::ofMultiString(kAwkwardTexts)},
        {"Zero", Value::ofDWord(0)},
        {"Max", Value::ofDWord(0xFFFFFFFFu)},
        {"NoBytes", Value::ofBinary({})},
    };
    std::vector<uint8_t> allBytes;
    // Binary payload holding every byte value 0 through 255, so no byte can be mangled unnoticed.
    for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<uint8_t>(b));
    cases.emplace_back("AllBytes", Value::ofBinary(allBytes));
    for (size_t i = 0; i < kAwkwardTexts.size(); ++i) {
        cases.emplace_back("Text" + std::to_string(i), Value::ofString(kAwkwardTexts[i]));
        // The awkward texts as value names too (the first, "", is the default value).
        cases.emplace_back(kAwkwardTexts[i], Value::ofExpandString("named " + std::to_string(i)));
    }

    // All writes happen before any read, so each write must leave the earlier values in the same
    // key intact.
    for (const auto& [name, value] : cases) registry::writeValue(kCU, "Software\\Types", name, value);
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry::readValue(kCU, "Software\\Types", name), value);
    }
    const std::string file = readFile(hivePath(kCU));
    // The awkward texts contain raw control bytes and invalid UTF-8, so a passing check shows that
    // the serializer escapes them.
    EXPECT_TRUE(isCleanText(file)) << "the hive file should be plain UTF-8 text without raw control bytes";
    // The count also shows that no two names merged: 7 fixed cases, plus AllBytes, plus 2 per
    // awkward text (11 texts), gives 30 names.
    EXPECT_EQ(registry::valueNames(kCU, "Software\\Types").size(), cases.size());
}

// Only the member that matches the type survives a write, so the stray text and bytes on a DWORD
// value are dropped.
TEST_F(RegistryTest, WriteStoresOnlyTheMemberOfTheType) {
    Value mixed = Value::ofDWord(7);
    mixed.text = "ignored";
    mixed.bytes = {1, 2};
    registry::writeValue(kCU, "K", "V", mixed);
    EXPECT_EQ(registry::readValue(kCU, "K", "V"), Value::ofDWord(7));

    Value bogus;
    // 11 is not one of the value types. The write must throw and store nothing, so the read
    // afterwards finds no value.
    bogus.type = static_cast<registry::ValueType>(11);
    EXPECT_THROW(registry::writeValue(kCU, "K", "Bad", bogus), Error);
    EXPECT_FALSE(registry::readValue(kCU, "K", "Bad"));
}

// In each case the second write uses a differently cased key path and value name. It overwrites
// the first write's value, while both the key and the value keep the spelling of the first write.
TEST_F(RegistryTest, NamesIgnoreLetterCaseAndKeepTheFirstCase) {
    struct Case {
        std::string written, other;
    };
    const std::vector<Case> cases = {
        {"Colour", "COLOUR"},
        {"\xc3\x84rger", "\xc3\xa4RGER"},                                 // Ärger / äRGER
        {"\xce\xa3\xce\xbf\xcf\x86\xce\xaf\xce\xb1", "\xcf\x83\xce\x9f\xce\xa6\xce\xaf\xce\x91"},  // Σοφία / σΟΦίΑ
        {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "\xd0\xbf\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2"},  // Привет / пРИВЕТ
        {"\xc5\x81\xc3\xb3\x64\xc5\xba", "\xc5\x82\xc3\x93\x44\xc5\xb9"},  // Łódź / łÓDŹ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        registry::writeValue(kCU, "Case\\" + c.written, c.written, Value::ofString("first"));
        registry::writeValue(kCU, "CASE\\" + c.other, c.other, Value::ofString("second"));
        // Reading through a third spelling of the key and the other spelling of the name still
        // finds the overwritten value.
        EXPECT_EQ(registry::readValue(kCU, "case\\" + c.written, c.other), Value::ofString("second"));
        EXPECT_EQ(registry::valueNames(kCU, "Case\\" + c.other), std::vector<std::string>{c.written});
        EXPECT_TRUE(registry::keyExists(kCU, "cAsE\\" + c.other));
    }
    // "Case" and "CASE" fold to one top-level key, so the root has a single subkey spelled as
    // first written.
    EXPECT_EQ(registry::subkeyNames(kCU, "").size(), 1u);
    EXPECT_EQ(registry::subkeyNames(kCU, "")[0], "Case");
    // Every written name differs in its letters, not only in case, so each case adds its own
    // subkey under Case: 5 in all.
    EXPECT_EQ(registry::subkeyNames(kCU, "case").size(), cases.size());

    // Names that only look alike stay apart.
    registry::writeValue(kCU, "Apart", "Strasse", Value::ofDWord(1));
    // "Straße" is not folded to "Strasse", and the trailing space in "Colour " is kept, so these
    // are three distinct names.
    registry::writeValue(kCU, "Apart", "Stra\xc3\x9f\x65", Value::ofDWord(2));
    registry::writeValue(kCU, "Apart", "Colour ", Value::ofDWord(3));
    EXPECT_EQ(registry::valueNames(kCU, "Apart").size(), 3u);
}

TEST_F(RegistryTest, DefaultValueIsTheEmptyName) {
    registry::createKey(kCU, "Software\\Quendra");
    EXPECT_TRUE(registry::valueNames(kCU, "Software\\Quendra").empty());
    // A new key has no default value until one is written.
    EXPECT_FALSE(registry::readValue(kCU, "Software\\Quendra", ""));

    registry::writeValue(kCU, "Software\\Quendra", "", Value::ofString("default"));
    // "(Default)" is an ordinary name and stays separate from the empty name.
    registry::writeValue(kCU, "Software\\Quendra", "(Default)", Value::ofString("named"));
    EXPECT_EQ(registry::readValue(kCU, "software\\quendra", ""), Value::ofString("default"));
    EXPECT_EQ(registry::valueNames(kCU, "Software\\Quendra"), (std::vector<std::string>{"", "(Default)"}));

    registry::deleteValue(kCU, "Software\\Quendra", "");
    EXPECT_EQ(registry::valueNames(kCU, "Software\\Quendra"), std::vector<std::string>{"(Default)"});
    // Deleting a missing value, or a value in a missing key, is silent.
    registry::deleteValue(kCU, "Software\\Quendra", "");  // already gone: fine
    registry::deleteValue(kCU, "Software\\Missing", "x");
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeSubtree) {
    registry::writeValue(kCU, "A\\B\\C", "deep", Value::ofDWord(1));
    registry::writeValue(kCU, "A\\B", "mid", Value::ofDWord(2));
    registry::createKey(kCU, "A\\D");
    // "Bee" shares its first letter with "B", so it checks that deletion matches whole path
    // components rather than text prefixes.
    registry::createKey(kCU, "A\\Bee");

    // Deletion matches the key path without regard to case and takes every descendant with it.
    registry::deleteKey(kCU, "a\\b");
    EXPECT_FALSE(registry::keyExists(kCU, "A\\B"));
    EXPECT_FALSE(registry::keyExists(kCU, "A\\B\\C"));
    EXPECT_FALSE(registry::readValue(kCU, "A\\B\\C", "deep"));
    EXPECT_EQ(registry::subkeyNames(kCU, "A"), (std::vector<std::string>{"Bee", "D"}));

    // Deleting a missing key or path does not throw.
    registry::deleteKey(kCU, "A\\B");  // missing is fine
    registry::deleteKey(kCU, "Nowhere\\At\\All");
    registry::createKey(kCU, "A\\B");  // and it can come back, empty
    EXPECT_TRUE(registry::valueNames(kCU, "A\\B").empty());
    EXPECT_TRUE(registry::subkeyNames(kCU, "A\\B").empty());

    // The hive root cannot be deleted. "\\" trims to the empty path, so it is refused the same
    // way.
    EXPECT_THROW(registry::deleteKey(kCU, ""), Error);
    EXPECT_THROW(registry::deleteKey(kCU, "\\"), Error);
}

TEST_F(RegistryTest, ListsSubkeysSortedWithoutCaseAndValuesInWriteOrder) {
    // The grandchild is created to show that subkeyNames lists direct children only.
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "_under"}) registry::createKey(kCU, std::string("L\\") + name);
    registry::createKey(kCU, "L\\Alpha\\Grandchild");
    // "_under" comes first, as it does when names are compared in lower case ('_' is 0x5F, 'a' is
    // 0x61). An upper-case comparison would put it last. "Alpha" precedes "ALPHA2" because it is a
    // prefix of it.
    EXPECT_EQ(registry::subkeyNames(kCU, "L"), (std::vector<std::string>{"_under", "Alpha", "ALPHA2", "beta", "gamma"}));

    for (const char* name : {"zulu", "Alpha", "mike"}) registry::writeValue(kCU, "L", name, Value::ofDWord(0));
    registry::writeValue(kCU, "L", "ZULU", Value::ofDWord(9));  // overwriting keeps the place
    registry::deleteValue(kCU, "L", "ALPHA");
    registry::writeValue(kCU, "L", "alpha", Value::ofDWord(1));
    // "zulu" keeps its first position and spelling after being overwritten as "ZULU". "Alpha" is
    // deleted, so the later "alpha" is appended as a new name at the end.
    EXPECT_EQ(registry::valueNames(kCU, "L"), (std::vector<std::string>{"zulu", "mike", "alpha"}));

    // A missing key lists as empty rather than throwing.
    EXPECT_TRUE(registry::subkeyNames(kCU, "Missing").empty());
    EXPECT_TRUE(registry::valueNames(kCU, "Missing").empty());
}

TEST_F(RegistryTest, KeyPathsIgnoreOuterBackslashesAndRejectEmptyNames) {
    // Leading and trailing backslashes are trimmed, so this addresses Outer\Inner.
    registry::writeValue(kCU, "\\Outer\\Inner\\", "v", Value::ofDWord(5));
    EXPECT_EQ(registry::readValue(kCU, "Outer\\Inner", "v"), Value::ofDWord(5));
    EXPECT_TRUE(registry::keyExists(kCU, "\\\\Outer\\"));
    // The empty path names the hive root, which counts as existing here even though only a value
    // was written.
    EXPECT_TRUE(registry::keyExists(kCU, ""));

    // A doubled backslash makes an empty path component, which both writes and lookups reject with
    // kBadKeyPathError.
    for (const std::string bad : {"a\\\\b", "a\\\\\\b\\c"}) {
        SCOPED_TRACE(bad);
        try {
            registry::writeValue(kCU, bad, "v", Value::ofDWord(1));
            ADD_FAILURE() << "expected an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), registry::kBadKeyPathError);
        }
        EXPECT_THROW(registry::keyExists(kCU, bad), Error);
    }
    std::string deep;
    // The loop adds kMaxKeyDepth + 1 components, one more than the limit. The trailing backslash
    // is trimmed and adds nothing.
    for (size_t i = 0; i <= detail::kMaxKeyDepth; ++i) deep += "k\\";
    EXPECT_THROW(registry::createKey(kCU, deep), Error);
}

TEST_F(RegistryTest, HivesAreSeparateFilesNamedByRoot) {
    registry::writeValue(Hive::ClassesRoot, "K", "v", Value::ofString("cr"));
    registry::writeValue(Hive::CurrentUser, "K", "v", Value::ofString("cu"));
    registry::writeValue(Hive::LocalMachine, "K", "v", Value::ofString("lm"));
    EXPECT_EQ(registry::readValue(Hive::ClassesRoot, "K", "v"), Value::ofString("cr"));
    EXPECT_EQ(registry::readValue(Hive::CurrentUser, "K", "v"), Value::ofString("cu"));
    EXPECT_EQ(registry::readValue(Hive::LocalMachine, "K", "v"), Value::ofString("lm"));
    // Each of the three hives has its own file.
    for (Hive h : {Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine}) EXPECT_TRUE(fs::exists(hivePath(h)));

    // Short and long root names are accepted in any letter case. An unknown root, a trailing
    // backslash, an empty name or extra letters give no hive.
    const std::vector<std::pair<std::string, std::optional<Hive>>> names = {
        {"HKCR", Hive::ClassesRoot},       {"hkey_classes_root", Hive::ClassesRoot},
        {"hkcu", Hive::CurrentUser},       {"HKEY_Current_User", Hive::CurrentUser},
        {"HkLm", Hive::LocalMachine},      {"HKEY_LOCAL_MACHINE", Hive::LocalMachine},
        {"HKU", std::nullopt},             {"HKCU\\", std::nullopt},
        {"", std::nullopt},                {"HKEY_CURRENT_USERS", std::nullopt},
    };
    for (const auto& [name, hive] : names) EXPECT_EQ(registry::hiveFromName(name), hive) << name;
    EXPECT_EQ(registry::hiveShortName(Hive::LocalMachine), "HKLM");
}

// ZORBEL_ROOT wins when set and non-empty. Otherwise the root is XDG_CONFIG_HOME/zorbel when that
// is set and non-empty, or else HOME/.config/zorbel. The value is re-read on every call.
TEST_F(RegistryTest, RootFolderFollowsTheEnvironmentOnEveryCall) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // HOME and XDG_CONFIG_HOME are saved so they can be restored after the cases.
    std::vector<Saved> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    struct Case {
        const char* root;
        const char* config;
        const char* home;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"/r/one", "/c", "/h", "/r/one"},
        {"", "/c", "/h", "/c/zorbel"},
        {nullptr, "/c", "/h", "/c/zorbel"},
        {nullptr, "", "/h", "/h/.config/zorbel"},
        {nullptr, nullptr, "/h", "/h/.config/zorbel"},
    };
    // A null value unsets the variable. Any other value overwrites it, since the third setenv
    // argument is 1.
    const auto set = [](const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        set("ZORBEL_ROOT", c.root);
        set("XDG_CONFIG_HOME", c.config);
        set("HOME", c.home);
        EXPECT_EQ(registry::rootFolder(), fs::path(c.expected));
    }
    for (const Saved& s : saved) set(s.name, s.value ? s.value->c_str() : nullptr);
}

TEST_F(RegistryTest, RootFolderIsCreatedOnlyByTheFirstWrite) {
    const fs::path nested = temp_ / "not" / "there" / "yet";
    // The root is three levels of folders that do not exist yet.
    setenv("ZORBEL_ROOT", nested.c_str(), 1);
    EXPECT_FALSE(registry::keyExists(kCU, "K"));
    EXPECT_FALSE(registry::readValue(kCU, "K", "v"));
    EXPECT_TRUE(registry::subkeyNames(kCU, "").empty());
    // The reads and listings above must not create the root folder.
    EXPECT_FALSE(fs::exists(nested));

    registry::writeValue(kCU, "K", "v", Value::ofDWord(1));
    // The first write creates every missing folder, and the file is named by the hive's short name
    // plus ".hive".
    EXPECT_TRUE(fs::exists(nested / "HKCU.hive"));
    EXPECT_EQ(registry::readValue(kCU, "K", "v"), Value::ofDWord(1));
}

TEST_F(RegistryTest, WriteFailureNamesThePath) {
    writeFile(temp_ / "plainfile", "not a folder");
    // A folder cannot be created below a regular file, so the first write fails.
    const fs::path blocked = temp_ / "plainfile" / "root";
    setenv("ZORBEL_ROOT", blocked.c_str(), 1);
    try {
        registry::writeValue(kCU, "K", "v", Value::ofDWord(1));
        ADD_FAILURE() << "expected an error";
    } catch (const Error& e) {
        // A folder failure must not be reported as a damaged hive, and the message must name the
        // blocked path.
        EXPECT_NE(e.number(), registry::kHiveDamagedError);
        EXPECT_EQ(e.source(), "Zorbel.Registry");
        EXPECT_NE(e.description().find("plainfile"), std::string::npos) << e.description();
    }
}

TEST_F(RegistryTest, ABatchAppliesItsChangesInOrderInOneWrite) {
    registry::writeValue(kCU, "Old", "v", Value::ofDWord(1));
    struct stat before {};
    ASSERT_EQ(::stat(hivePath(kCU).c_str(), &before), 0);

    registry::Batch batch;
    batch.createKey("A\\Empty");
    batch.writeValue("A\\B", "x", Value::ofDWord(1));
    batch.deleteKey("Old");
    batch.writeValue("A", "y", Value::ofString("text"));
    batch.deleteValue("A\\B", "x");
    batch.writeValue("A\\B", "z", Value::ofDWord(2));
    // Every queued change counts, including the later deleteValue that undoes the write of x.
    EXPECT_EQ(batch.size(), 6u);
    registry::apply(kCU, batch);

    EXPECT_FALSE(registry::keyExists(kCU, "Old"));
    EXPECT_TRUE(registry::keyExists(kCU, "A\\Empty"));
    EXPECT_EQ(registry::readValue(kCU, "A", "y"), Value::ofString("text"));
    // The changes apply in order: x is written then deleted, leaving only z in A\B, and Old is
    // gone.
    EXPECT_EQ(registry::valueNames(kCU, "A\\B"), std::vector<std::string>{"z"});
    // One replacement of the file: the new hive is a new file, made once.
    struct stat after {};
    ASSERT_EQ(::stat(hivePath(kCU).c_str(), &after), 0);
    // A new inode shows the file was replaced rather than rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(RegistryTest, ABadChangeIsRefusedWhenAddedAndAnEmptyBatchWritesNothing) {
    registry::Batch batch;
    batch.writeValue("Good", "v", Value::ofDWord(1));
    // Each bad change throws when it is added and is not queued, so only the first write remains.
    EXPECT_EQ(errorOf([&] { batch.writeValue("Bad\\\\Path", "v", Value::ofDWord(1)); }), registry::kBadKeyPathError);
    Value unknown;
    unknown.type = static_cast<registry::ValueType>(99);
    // An unknown type and deleting the root both fail with kInvalidCall, while the bad path keeps
    // its own error number.
    EXPECT_EQ(errorOf([&] { batch.writeValue("Good", "w", unknown); }), err::kInvalidCall);
    EXPECT_EQ(errorOf([&] { batch.deleteKey(""); }), err::kInvalidCall);
    EXPECT_EQ(batch.size(), 1u);

    // Nothing was written in this test, so applying an empty batch must not create the root
    // folder.
    registry::apply(kCU, registry::Batch());
    EXPECT_FALSE(fs::exists(root()));
}

TEST_F(RegistryTest, AFailedFolderSyncReportsTheWriteAsNotDurableWithTheValueInPlace) {
    registry::writeValue(kCU, "K", "v", Value::ofDWord(1));
    // Makes the next folder syncs fail with EIO. The call with 0 afterwards turns this off again.
    os::fault_hooks::failFolderSyncWith(EIO);
    try {
        registry::writeValue(kCU, "K", "v", Value::ofDWord(2));
        ADD_FAILURE() << "no error";
    } catch (const os::NotDurableError& e) {
        EXPECT_EQ(e.source(), "Zorbel.Registry");
        // The error is NotDurableError, and its message speaks of power loss.
        EXPECT_NE(e.description().find("power loss"), std::string::npos) << e.description();
    }
    os::fault_hooks::failFolderSyncWith(0);
    // The new value is already in place even though the write reported an error.
    EXPECT_EQ(registry::readValue(kCU, "K", "v"), Value::ofDWord(2));
    registry::writeValue(kCU, "K", "v", Value::ofDWord(2));  // the retry: nothing changes, nothing fails
    EXPECT_EQ(registry::readValue(kCU, "K", "v"), Value::ofDWord(2));
    // Exactly two entries also shows that the failed write left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 2);  // hive and lock file
}

TEST_F(RegistryTest, DamagedHiveRaisesNamingFileAndLineAndIsNeverOverwritten) {
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    const std::vector<Case> cases = {
        {"empty file", "", 1},
        {"no header", "key \"A\"\nend\n", 1},
        {"newer version", "zorbel-hive 2\nend\n", 1},
        {"no end line", "zorbel-hive 1\nkey \"A\"\nvalue \"v\" dword 1\n", 3},
        {"text after end", "zorbel-hive 1\nend\nkey \"A\"\n", 3},
        {"unknown record", "zorbel-hive 1\nkye \"A\"\nend\n", 2},
        {"unclosed quote", "zorbel-hive 1\nvalue \"v sz \"x\nend\n", 2},
        {"unknown escape", "zorbel-hive 1\nvalue \"v\" sz \"a\\qb\"\nend\n", 2},
        {"short hex escape", "zorbel-hive 1\nvalue \"v\" sz \"a\\x4\"\nend\n", 2},
        {"dword too big", "zorbel-hive 1\nvalue \"v\" dword 4294967296\nend\n", 2},
        {"dword negative", "zorbel-hive 1\nvalue \"v\" dword -1\nend\n", 2},
        {"odd binary", "zorbel-hive 1\nvalue \"v\" binary abc\nend\n", 2},
        {"binary not hex", "zorbel-hive 1\nvalue \"v\" binary zz\nend\n", 2},
        {"unknown type", "zorbel-hive 1\nvalue \"v\" qword 1\nend\n", 2},
        {"sz without data", "zorbel-hive 1\nvalue \"v\" sz\nend\n", 2},
        {"duplicate value", "zorbel-hive 1\nkey \"A\"\nvalue \"v\" dword 1\nvalue \"V\" dword 2\nend\n", 4},
        {"key name with backslash", "zorbel-hive 1\nkey \"A\\\\B\"\nend\n", 2},
        {"empty key name", "zorbel-hive 1\nkey \"\"\nend\n", 2},
        {"unquoted key name", "zorbel-hive 1\nkey A\nend\n", 2},
        {"raw control byte", "zorbel-hive 1\nvalue \"v\" sz \"a\x01\"\nend\n", 2},
        {"crlf line ends", "zorbel-hive 1\r\nend\r\n", 1},
        {"glued items", "zorbel-hive 1\nvalue \"v\"sz \"a\"\nend\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(hivePath(kCU), c.text);
        // Checks that the action throws kHiveDamagedError with the Zorbel.Registry source, and
        // that the message names both the hive path and the expected line.
        const auto expectDamaged = [&](const std::function<void()>& action) {
            try {
                action();
                ADD_FAILURE() << "expected an error";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), registry::kHiveDamagedError);
                EXPECT_EQ(e.source(), "Zorbel.Registry");
                EXPECT_NE(e.description().find(hivePath(kCU).string()), std::string::npos) << e.description();
                EXPECT_NE(e.description().find("line " + std::to_string(c.line)), std::string::npos)
                    << e.description();
            }
        };
        // Reads, existence checks, writes and deletions all parse the file first, so each one must
        // fail.
        expectDamaged([] { registry::readValue(kCU, "A", "v"); });
        expectDamaged([] { registry::keyExists(kCU, "A"); });
        expectDamaged([] { registry::writeValue(kCU, "A", "v", Value::ofDWord(1)); });
        expectDamaged([] { registry::createKey(kCU, "B"); });
        expectDamaged([] { registry::deleteKey(kCU, "A"); });
        expectDamaged([] { registry::deleteValue(kCU, "A", "v"); });
        // No failed call may have overwritten the damaged file.
        EXPECT_EQ(readFile(hivePath(kCU)), c.text);
    }
    // Other hives are unaffected.
    registry::writeValue(Hive::LocalMachine, "A", "v", Value::ofDWord(1));
    EXPECT_EQ(registry::readValue(Hive::LocalMachine, "A", "v"), Value::ofDWord(1));
}

// A hive that holds a bit of everything, for the format tests below.
std::string sampleHiveText() {
    // ensure creates any missing path components and returns the deepest key, so setValue can fill
    // it directly.
    detail::Key root;
    root.setValue("", Value::ofString("root default"));
    // kAwkwardTexts[3] holds a newline, CR and tab, which the serializer must escape.
    root.ensure({"Software", "Quendra", "Brenwick"}).setValue("Name", Value::ofString(kAwkwardTexts[3]));
    // A list with an empty item and an embedded NUL.
    root.ensure({"Software", "Quendra"}).setValue("List", Value::ofMultiString({"a", "", std::string("n\0l", 3)}));
    // A key with no values and no subkeys, which must still be written.
    root.ensure({"Software", "Empty"});
    root.ensure({"Other"}).setValue("Bytes", Value::ofBinary({0, 1, 0xfe, 0xff}));
    root.ensure({"Other"}).setValue("Count", Value::ofDWord(123456));
    return detail::serializeHive(root);
}

// Covers comments, blank lines, runs of spaces between items, the escapes \n \" \x01 \0 and \\,
// leading zeros in a DWORD (0042 reads as 42), mixed-case hex, empty multi and binary values, and
// a file with no final newline.
TEST(HiveFormat, ReadsAHandWrittenFile) {
    const std::string text =
        "zorbel-hive 1\n"
        "# comment lines and blank lines are ignored\n"
        "\n"
        "value \"\" sz \"at the root\"\n"
        "key \"Software\" \"Quendra\"\n"
        "value \"Name\" sz \"Gr\xc3\xbc\xc3\x9f\x65\\n\\\"x\\\"\\x01\"\n"
        "value \"Path\"   expand   \"%HOME%\\\\bin\"\n"
        "value \"List\" multi \"one\" \"\" \"t\\0wo\"\n"
        "value \"None\" multi\n"
        "value \"Count\" dword 0042\n"
        "value \"Blob\" binary 00FFa0\n"
        "value \"NoBlob\" binary\n"
        "key \"Software\" \"Quendra\" \"Empty\"\n"
        "end";  // the final newline may be missing
    const detail::Key root = detail::parseHive(text, "sample.hive");
    EXPECT_EQ(*root.findValue(""), Value::ofString("at the root"));
    // find takes path components and matches them without regard to case.
    const detail::Key* q = root.find({"software", "QUENDRA"});
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(*q->findValue("name"), Value::ofString("Gr\xc3\xbc\xc3\x9f\x65\n\"x\"\x01"));
    EXPECT_EQ(*q->findValue("Path"), Value::ofExpandString("%HOME%\\bin"));
    EXPECT_EQ(*q->findValue("List"), Value::ofMultiString({"one", "", std::string("t\0wo", 4)}));
    EXPECT_EQ(*q->findValue("None"), Value::ofMultiString({}));
    EXPECT_EQ(*q->findValue("Count"), Value::ofDWord(42));
    EXPECT_EQ(*q->findValue("Blob"), Value::ofBinary({0x00, 0xff, 0xa0}));
    EXPECT_EQ(*q->findValue("NoBlob"), Value::ofBinary({}));
    EXPECT_NE(root.find({"Software", "Quendra", "Empty"}), nullptr);
    // "Software" has no key line of its own. It is made as the parent of "Software" "Quendra" and
    // takes the spelling from that line.
    EXPECT_EQ(root.findSubkey("software")->name(), "Software");  // created implicitly as a parent
}

TEST(HiveFormat, EveryCutOfAFileIsRejected) {
    const std::string text = sampleHiveText();
    // Serializing the parsed sample gives back the same text byte for byte.
    EXPECT_EQ(detail::serializeHive(detail::parseHive(text, "x")), text);
    // Only dropping the final newline leaves a complete file.
    for (size_t length = 0; length + 1 < text.size(); ++length) {
        EXPECT_THROW(detail::parseHive(text.substr(0, length), "cut.hive"), Error) << "cut at " << length;
    }
}

TEST(HiveFormat, HostileEditsGiveAnErrorOrAStableHive) {
    const std::string base = sampleHiveText();
    // A fixed seed makes the 3000 rounds repeat exactly.
    std::mt19937 random(20240611);
    // Bytes that matter to the format: quotes, backslashes, whitespace, hex digits, the comment
    // sign, a control byte and UTF-8 lead bytes.
    const std::string alphabet = "\"\\ \n\tx0aZ#-\x01\xff\xc3";
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t pos = random() % text.size();
            switch (random() % 3) {
                case 0: text[pos] = alphabet[random() % alphabet.size()]; break;
                case 1: text.erase(pos, 1 + random() % 8); break;
                default: text.insert(pos, 1, alphabet[random() % alphabet.size()]); break;
            }
            // An erase can empty the text, and random() % text.size() would then divide by zero.
            if (text.empty()) text = "z";
        }
        try {
            const std::string again = detail::serializeHive(detail::parseHive(text, "edit.hive"));
            // Any text that parses must serialize to a fixed point, where parsing and serializing
            // again reproduces the same text.
            EXPECT_EQ(detail::serializeHive(detail::parseHive(again, "again.hive")), again);
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), registry::kHiveDamagedError);
        }
    }
}

// A key line with 100000 components must fail with an error rather than exhaust the stack.
TEST(HiveFormat, DeepKeyLinesAreRejectedNotRecursedInto) {
    std::string line = "key";
    for (size_t i = 0; i < 100000; ++i) line += " \"k\"";
    EXPECT_THROW(detail::parseHive("zorbel-hive 1\n" + line + "\nend\n", "deep.hive"), Error);
}

TEST(ValueText, AsTextGivesEachTypeAsText) {
    EXPECT_EQ(Value::ofString("abc").asText(), "abc");
    EXPECT_EQ(Value::ofExpandString("%X%").asText(), "%X%");
    EXPECT_EQ(Value::ofDWord(4294967295u).asText(), "4294967295");
    // Items are joined with NUL separators and no terminator, so {"a", "", "b"} gives 4 bytes: a,
    // NUL, NUL, b.
    EXPECT_EQ(Value::ofMultiString({"a", "", "b"}).asText(), std::string("a\0\0b", 4));
    EXPECT_EQ(Value::ofMultiString({}).asText(), "");
    // Binary values become two lower-case hex digits per byte.
    EXPECT_EQ(Value::ofBinary({0x00, 0xAB, 0x7f}).asText(), "00ab7f");
}

}  // namespace
}  // namespace zorbel::testing
