// ToolsC.EncodeMP3: writes the embedded encoder program to a temporary program file, runs it on
// the source with the bit rate and mono switches, and hands back the name of the MP3 it wrote.
//
// The source name goes to the encoder as one element of the argument vector, never through a
// shell or a command-line text, so every name (spaces, quotes, a leading "-", newlines, bytes
// that are not UTF-8) arrives unchanged; the encoder takes its last argument as the source.
//
// Where the temporary folder does not allow running programs (mounted "noexec"), starting the
// written program fails with "permission denied"; the encoder is then run from an anonymous
// in-memory copy of the same bytes instead, so the member works there too.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame/error.hpp"
#include "platform/system/file_ops.hpp"
#include "platform/system/memory_program.hpp"
#include "platform/system/paths.hpp"
#include "platform/system/process_runner.hpp"
#include "platform/system/temp_files.hpp"
#include "platform/system/write_file.hpp"
#include "resources/custom.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {

namespace {

constexpr const char* kProgramPrefix = "MP3Enc";
constexpr const char* kEncoderResource = "BLADEENC";
constexpr mode_t kProgramMode = 0700;

// The program file "<temporary name without .tmp>.exe". The reserved temporary name keeps the
// stem unique while the program exists; both files go when the object does.
class TemporaryProgram {
public:
    static std::optional<TemporaryProgram> write(std::span<const uint8_t> bytes) {
        std::string reserved;
        try {
            reserved = system::temporaryFileName(kProgramPrefix);
        } catch (const Error&) {
            return std::nullopt;  // the temporary folder takes no new file
        }
        TemporaryProgram program(reserved);
        if (system::writeWholeFile(program.path_, bytes, kProgramMode) != system::WriteResult::Written)
            return std::nullopt;
        return program;
    }
    TemporaryProgram(TemporaryProgram&& other) noexcept
        : reserved_(std::move(other.reserved_)), path_(std::move(other.path_)) {
        other.reserved_.clear();
        other.path_.clear();
    }
    TemporaryProgram& operator=(TemporaryProgram&&) = delete;
    ~TemporaryProgram() {
        if (!path_.empty()) system::removeFile(path_);
        if (!reserved_.empty()) system::removeFile(reserved_);
    }
    const std::string& path() const { return path_; }

private:
    explicit TemporaryProgram(const std::string& reserved)
        : reserved_(reserved), path_(reserved.substr(0, reserved.size() - 4) + ".exe") {}
    std::string reserved_;
    std::string path_;
};

std::vector<std::string> encoderCommand(const std::string& program, const std::string& source, int32_t bitRate,
                                        bool mono) {
    std::vector<std::string> argv = {program, "-" + std::to_string(bitRate)};
    if (mono) argv.push_back("-MONO");
    argv.push_back("-QUIT");
    argv.push_back(source);
    return argv;
}

// Runs the encoder and waits for it: true when it ended with success. A program file that may
// not be run (a "noexec" temporary folder) is run from memory instead.
bool runEncoder(std::vector<std::string> argv, std::span<const uint8_t> bytes) {
    try {
        return system::runProcess(argv).succeeded();
    } catch (const Error& error) {
        if (error.number() != err::kPermissionDenied) throw;
        std::optional<system::InMemoryProgram> inMemory = system::InMemoryProgram::create(kProgramPrefix, bytes);
        if (!inMemory) throw;
        argv.front() = inMemory->path();
        return system::runProcess(argv).succeeded();
    }
}

// The name the encoder gives its output: the source without its extension and that extension's
// dot, followed by ".mp3"; a source without an extension keeps its whole name.
std::string mp3NameFor(const std::string& source) {
    std::string extension = system::fileExtension(source);
    if (extension.empty()) return source + ".mp3";
    return source.substr(0, source.size() - extension.size() - 1) + ".mp3";
}

}  // namespace

bool ToolsC::EncodeMP3(std::string& Filename, int32_t BitRate, bool ConvertToMono) {
    std::span<const uint8_t> encoder = resources::customResourceBytes(kEncoderResource);
    std::optional<TemporaryProgram> program = TemporaryProgram::write(encoder);
    if (!program) return false;
    if (!runEncoder(encoderCommand(program->path(), Filename, BitRate, ConvertToMono), encoder)) return false;
    Filename = mp3NameFor(Filename);
    return true;
}

}  // namespace zorbel::tools
