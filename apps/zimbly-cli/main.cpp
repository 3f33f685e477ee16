#include "apps/zimbly-cli/CliCommand.h"
#include "engine/Log.h"
#include "presentation/GamePresentation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zimbly::cli {

namespace {
std::vector<const CliCommand*>& Registry() {
    static std::vector<const CliCommand*> commands;
    return commands;
}
}  // namespace

CliCommand::CliCommand(const char* name, const char* usage, CliRun run) : name(name), usage(usage), run(run) {
    Registry().push_back(this);
}

const std::vector<const CliCommand*>& AllCommands() {
    auto& commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand* a, const CliCommand* b) { return std::strcmp(a->name, b->name) < 0; });
    return commands;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "zimbly-cli: %s\nTry 'zimbly-cli --help'.\n", message.c_str());
    return ExitUsage;
}

namespace {
void PrintHelp() {
    std::printf("usage: zimbly-cli COMMAND [ARGS...]\n\n"
                "Runs Zimbly's game logic without a window, for teachers, level authors and tests.\n\n"
                "commands:\n");
    for (const CliCommand* c : AllCommands()) {
        std::printf("  %s\n", c->usage);
    }
    std::printf("\n  --help       show this text\n  --version    show the version\n");
}
}  // namespace

}  // namespace zimbly::cli

int main(int argc, char** argv) {
    using namespace zimbly::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp();
        return args.empty() ? ExitUsage : ExitOk;
    }
    if (args[0] == "--version") {
        std::printf("zimbly-cli %s\n", ZIMBLY_VERSION);
        return ExitOk;
    }
    // Diagnostics would mix with the command's output; the commands report errors themselves.
    zimbly::Log::SetEcho(std::getenv("ZIMBLY_LOG") != nullptr);
    // The commands draw nothing today, but a level they run is built as the game builds it.
    zimbly::RegisterGamePresentation();
    for (const CliCommand* c : AllCommands()) {
        if (args[0] == c->name) {
            return c->run(std::vector<std::string>(args.begin() + 1, args.end()));
        }
    }
    return UsageError("unknown command '" + args[0] + "'");
}
