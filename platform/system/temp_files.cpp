/*
 * Creates uniquely named empty files in $TMPDIR, or /tmp when it is unset or empty. Each name is
 * the folder, the prefix with slashes and NULs turned into underscores, eight random digits or
 * capitals and ".tmp". O_EXCL makes a clash fail instead of reusing an existing file; a clash
 * retries with fresh letters up to 100 times, and any other error, or running out of attempts,
 * throws.
 */
#include "platform/system/temp_files.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "frame/error.hpp"
#include "platform/system/os_random.hpp"
#include "platform/system/process_runner.hpp"
#include "platform/os/unique_fd.hpp"

namespace zorbel::system {

namespace {

constexpr int kAttempts = 100;
constexpr size_t kRandomLetters = 8;

std::string safePrefix(std::string_view prefix) {
    std::string out(prefix);
    for (char& c : out) {
        // A slash would put the file into another folder: "a/b" becomes "a_b".
        if (c == '/' || c == '\0') c = '_';
    }
    return out;
}

std::string randomLetters() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint8_t bytes[kRandomLetters];
    fillUnpredictable(bytes, sizeof bytes);
    std::string out;
    // Each random byte picks one of the 36 characters of the alphabet.
    for (uint8_t b : bytes) out += kAlphabet[b % 36];
    return out;
}

}  // namespace

std::string temporaryFolder() {
    const char* value = std::getenv("TMPDIR");
    return (value != nullptr && *value != '\0') ? std::string(value) : std::string("/tmp");
}

std::string temporaryFileName(std::string_view prefix) {
    std::string start = temporaryFolder();
    // temporaryFolder never returns an empty string, so back() is valid; "/tmp" becomes "/tmp/".
    if (start.back() != '/') start += '/';
    start += safePrefix(prefix);
    int lastError = EEXIST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = start + randomLetters() + ".tmp";
        os::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        // The descriptor closes here; the empty file with mode 0600 stays and reserves the name
        // for the caller.
        if (fd) return path;
        lastError = errno;
        // Only a name clash is worth another try.
        if (lastError != EEXIST) break;
    }
    throw fileError(lastError, kSystemErrorSource);
}

}  // namespace zorbel::system
