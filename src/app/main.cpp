#include <string>

#include "app/ConsoleOptions.h"

namespace {
// The command line after the program name, as one text of at most 127 bytes.
constexpr std::size_t kMaxCommandLineBytes = 127;

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    if (line.size() > kMaxCommandLineBytes)
        line.resize(kMaxCommandLineBytes);
    return line;
}
} // namespace

int main(int argc, char** argv) {
    const std::string commandLine = JoinCommandLine(argc, argv);
    const char* entries[2] = {"", commandLine.c_str()};
    if (ParseConsoleOptions(argc, entries) == 1)
        return 0;
    return 0;
}
