// zorbel-mp3enc: the command-line MP3 encoder the library carries and runs for EncodeMP3.
// Usage: zorbel-mp3enc [-<bitrate>] [-MONO] [-QUIT] source
// Writes the MP3 next to the source, named after it with ".mp3". Exit status 0 on success,
// 1 when the source cannot be encoded or the MP3 cannot be written, 2 for a bad command line.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/zorbel-mp3enc/encoder.hpp"
#include "apps/zorbel-mp3enc/options.hpp"

int main(int argc, char** argv) {
    using namespace zorbel::mp3enc;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto parsed = parseOptions(arguments);
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "zorbel-mp3enc: %s\nusage: zorbel-mp3enc [-<bitrate>] [-MONO] [-QUIT] source\n",
                     usage->message.c_str());
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    try {
        encodeFile(options);
    } catch (const EncodeError& error) {
        std::fprintf(stderr, "zorbel-mp3enc: %s: %s\n", options.source.c_str(), error.what());
        return 1;
    }
    return 0;
}
