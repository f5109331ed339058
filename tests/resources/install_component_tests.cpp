// The embedded programs and the component installer, against a fresh registry root, system
// folder and temporary folder per test.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frame/error.hpp"
#include "platform/registry/registry.hpp"
#include "resources/custom.hpp"
#include "resources/install_component.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::resources {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

// Registry key whose default value should name the installed file once registration has run.
constexpr const char* kApiRecord = "CLSID\\{E7B1874E-CB29-4AC4-800A-DC5C156BEC9B}\\InprocServer32";

// Returns an empty string when loadCustom finds no such resource, so an absent resource compares
// equal to an empty file.
std::string resourceBytes(const char* name) {
    auto bytes = loadCustom("CUSTOM", name);
    if (!bytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// Both embedded resources must equal the files the build produced, and an unknown name must give
// no result.
TEST(EmbeddedPrograms, AreTheBuiltFilesByteForByte) {
    EXPECT_EQ(resourceBytes("BRAXTEL"), readFile(BRAXTEL_LIBRARY_FILE));
    EXPECT_EQ(resourceBytes("bladeenc"), readFile(MP3ENC_PROGRAM_FILE));  // names without letter case
    EXPECT_FALSE(loadCustom("CUSTOM", "NOSUCH"));
}

class Installer : public ::testing::Test {
protected:
    // Points ZORBEL_ROOT and TMPDIR into this test's folder, creating tmp so the installer can
    // place its temporary copy, and names the registration program. The previous values are kept
    // for TearDown.
    void SetUp() override {
        savedRoot_ = getenv("ZORBEL_ROOT");
        savedTemporary_ = getenv("TMPDIR");
        setenv("ZORBEL_ROOT", (root_ / "root").c_str(), 1);
        fs::create_directories(root_ / "tmp");
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        setenv("ZORBEL_REGISTER", REGISTER_PROGRAM_FILE, 1);
    }
    void TearDown() override {
        unsetenv("ZORBEL_REGISTER");
        setenv("ZORBEL_ROOT", savedRoot_.c_str(), 1);
        setenv("TMPDIR", savedTemporary_.c_str(), 1);
    }

    // The installer's destination: system/Braxtel.dll under the per-test root.
    fs::path target() const { return root_ / "root" / "system" / "Braxtel.dll"; }
    // An empty string stands for an absent record.
    std::string registeredServer() const {
        auto value = registry::readValue(registry::Hive::ClassesRoot, kApiRecord, "");
        return value ? value->asText() : std::string();
    }
    bool temporaryFolderIsEmpty() const { return fs::is_empty(root_ / "tmp"); }

    testing::TempFolder root_;
    std::string savedRoot_;
    std::string savedTemporary_;
};

// A fresh install writes the exact resource bytes, registers the target's path and leaves the
// temporary folder empty.
TEST_F(Installer, WritesTheResourceAndRegistersIt) {
    ASSERT_TRUE(installComponent("BRAXTEL", "Braxtel.dll", true));
    EXPECT_EQ(readFile(target()), resourceBytes("BRAXTEL"));
    EXPECT_EQ(registeredServer(), target().string());
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(Installer, WithoutRegisterOnlyWrites) {
    ASSERT_TRUE(installComponent("BRAXTEL", "Braxtel.dll", false));
    EXPECT_EQ(readFile(target()), resourceBytes("BRAXTEL"));
    EXPECT_EQ(registeredServer(), "");
}

// When an identical copy already exists, the second call keeps it (same modification time) and
// returns true without registering, even though registering was requested.
TEST_F(Installer, KeepsACurrentCopyWithoutRegisteringAgain) {
    ASSERT_TRUE(installComponent("BRAXTEL", "Braxtel.dll", false));
    auto stamp = fs::last_write_time(target());
    EXPECT_TRUE(installComponent("BRAXTEL", "Braxtel.dll", true));
    EXPECT_EQ(fs::last_write_time(target()), stamp);
    EXPECT_EQ(registeredServer(), "");
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

// A half file, a short wrong file and an empty file are each replaced with the full resource and
// registered.
TEST_F(Installer, ReplacesADamagedCopy) {
    std::string resource = resourceBytes("BRAXTEL");
    for (const std::string& damaged : {resource.substr(0, resource.size() / 2), std::string("MZ garbage"),
                                       std::string()}) {
        testing::writeFile(target(), damaged);
        ASSERT_TRUE(installComponent("BRAXTEL", "Braxtel.dll", true)) << damaged.size();
        EXPECT_EQ(readFile(target()), resource);
        EXPECT_EQ(registeredServer(), target().string());
    }
}

// An unknown resource raises kResourceNotFound and creates nothing at the target.
TEST_F(Installer, UnknownResourceRaises) {
    try {
        installComponent("NOSUCH", "Braxtel.dll", true);
        FAIL() << "no error for an unknown resource";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kResourceNotFound);
    }
    EXPECT_FALSE(fs::exists(target()));
}

// When TMPDIR names a folder that does not exist, installComponent returns false instead of
// raising, and nothing is written or registered.
TEST_F(Installer, TemporaryFolderThatTakesNoFileGivesFalse) {
    setenv("TMPDIR", (root_ / "missing").c_str(), 1);
    EXPECT_FALSE(installComponent("BRAXTEL", "Braxtel.dll", true));
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(registeredServer(), "");
}

// Runs the installer in a child whose view of the system folder is a read-only mount.
int installIntoReadOnlySystemFolder(const fs::path& systemFolder) {
    // Forks so the mount changes stay in the child. It unshares a mount namespace and makes all
    // mounts private so nothing propagates out, then bind-mounts the folder onto itself and
    // remounts that bind read-only. Exit 77 means the mount could not be made; otherwise 1 or 0
    // carries installComponent's result.
    pid_t child = fork();
    if (child == 0) {
        bool mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount(systemFolder.c_str(), systemFolder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       mount(nullptr, systemFolder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!mounted) _exit(77);
        _exit(installComponent("BRAXTEL", "Braxtel.dll", true) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 when the child did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The system folder is created first so the bind mount has something to mount. Exit 77 skips the
// test; otherwise the install must fail with no file, no record and no leftover temporary copy.
TEST_F(Installer, ReadOnlySystemFolderGivesFalseAndLeavesNoTemporaryCopy) {
    fs::create_directories(target().parent_path());
    int outcome = installIntoReadOnlySystemFolder(target().parent_path());
    if (outcome == 77) GTEST_SKIP() << "no private read-only mount here";
    EXPECT_EQ(outcome, 0);
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(registeredServer(), "");
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

}  // namespace
}  // namespace zorbel::resources
