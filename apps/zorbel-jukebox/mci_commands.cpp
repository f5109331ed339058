// The jukebox host's media control prompt: each command string is sent through ToolsC's
// MCIPromptSendString and its readable answer ("OK.", "OK. (<reply>)" or "Fehler: <text>")
// printed. With arguments, they form one command; without, every line read is one.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "apps/zorbel-jukebox/commands.hpp"
#include "apps/zorbel-jukebox/host.hpp"

namespace zorbel::host {

namespace {

void answer(const ObjectRef& tools, const std::string& command) {
    const std::string reply = call(tools, "MCIPromptSendString", {Variant(command)}).toString();
    std::printf("%s\n", reply.c_str());
    std::fflush(stdout);
}

}  // namespace

int mciCommand(const Arguments& args) {
    const ObjectRef tools = create("ZorbelKit.ToolsC");
    if (!args.empty()) {
        std::string command;
        for (const std::string& word : args) command += (command.empty() ? "" : " ") + word;
        answer(tools, command);
        return 0;
    }
    const bool interactive = isatty(STDIN_FILENO) != 0;
    std::string line;
    while (true) {
        if (interactive) {
            std::fputs("mci> ", stdout);
            std::fflush(stdout);
        }
        if (!std::getline(std::cin, line)) break;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        answer(tools, line);
    }
    return 0;
}

}  // namespace zorbel::host
