/*
 * Decides from the start arguments whether the program goes on, printing the usage, the version or
 * an error line when it does not, and masks secrets of a scheme URL in place. Parsing and masking
 * recognise such a URL by the same prefix test.
 */
#include "app/ConsoleOptions.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// A start through the registered URL scheme passes the URL as the only argument; it is not a console option.
constexpr const char kUrlSchemePrefix[] = "qdzep4:";

bool IsUrlSchemeArgument(const char* arg) {
    // The - 1 drops the terminating zero, so seven characters are compared, in either case; null
    // counts as no URL.
    return arg && strncasecmp(arg, kUrlSchemePrefix, sizeof(kUrlSchemePrefix) - 1) == 0;
}

void PrintUsage() {
    std::fputs("  Usage: processname[.exe] [--d | --v | --help]\n"
               "           --d: run this program in normal mode (default is daemon mode);\n"
               "           --v: view the information of version;\n"
               "           --help: view the usage;\n",
               stdout);
    std::fputs("\n", stdout);
}

const char* g_pszBuildDate = ""; // set once at start, before any option is parsed
const char* g_pszBuildTime = "";

void PrintVersion() {
    std::fputs("****************** version information ******************* \n", stdout);
    std::printf("  Build date: %s, %s\n", g_pszBuildDate, g_pszBuildTime);
    std::printf("  Version: %d.%d.%d \n", TESSERA_VERSION_MAJOR, TESSERA_VERSION_MINOR, TESSERA_VERSION_PATCH);
    std::fputs("\n", stdout);
}

} // namespace

// Keeps the pointers, not copies, so both texts must stay valid until the version is printed.
void SetBuildDateText(const char* pszDate, const char* pszTime) {
    g_pszBuildDate = pszDate ? pszDate : "";
    g_pszBuildTime = pszTime ? pszTime : "";
}

int ParseConsoleOptions(int argc, const char* const* argv) {
    if (argc < 2)
        return 0;
    // The caller hands over two entries: an empty text and the whole command line.
    const int examined = 2;
    // Each option gets its own pass over both entries, so the order of the passes sets the
    // precedence, not the position: "--v" followed by "--d" still returns 0 and prints nothing.
    // Null entries are skipped.
    for (int i = 0; i < examined; ++i)
        if (argv[i] && std::strcmp(argv[i], "--d") == 0)
            return 0;
    for (int i = 0; i < examined; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--help") == 0) {
            PrintUsage();
            std::fflush(stdout);
            return 1;
        }
    }
    for (int i = 0; i < examined; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--v") == 0) {
            PrintVersion();
            std::fflush(stdout);
            return 1;
        }
    }
    for (int i = 0; i < examined; ++i)
        if (IsUrlSchemeArgument(argv[i]))
            return 0;
    std::fputs("Wrong Parameter Format, use --help to see the usage.\n", stdout);
    std::fflush(stdout);
    return 1;
}

void HideUrlSchemeSecrets(int argc, char** argv) {
    constexpr const char kLinkStart[] = "qdzep4://rgs";
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!IsUrlSchemeArgument(arg))
            continue;
        const bool link = strncasecmp(arg, kLinkStart, sizeof(kLinkStart) - 1) == 0;
        char* tail = arg + (link ? sizeof(kLinkStart) : sizeof(kUrlSchemePrefix)) - 1;
        tail += std::strspn(tail, "/");
        tail += std::strspn(tail, "?");
        if (!std::strchr(tail, '&')) { // an encrypted link: its ciphertext decrypts with the shipped key
            std::memset(tail, '*', std::strlen(tail));
            continue;
        }
        for (char* item = tail; item;) {
            char* end = std::strchr(item, '&');
            const std::size_t length = end ? static_cast<std::size_t>(end - item) : std::strlen(item);
            for (const char* key : {"pwd=", "token="}) {
                const std::size_t keyLength = std::strlen(key);
                // Only the value is overwritten, at its old length, so "pwd=xyz" becomes "pwd=***"
                // and the "&" after it survives for the next step. The length test keeps the
                // subtraction from wrapping below zero.
                if (length >= keyLength && strncasecmp(item, key, keyLength) == 0)
                    std::memset(item + keyLength, '*', length - keyLength);
            }
            item = end ? end + 1 : nullptr;
        }
    }
}
