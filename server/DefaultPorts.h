#pragma once

// The platform's default ports on 127.0.0.1 (--ports default) by their names in the ports file, as
// docs/demo-platform.md lists them; the terminal's shipped configuration names the same ports. Header-only: the test
// fixture that moves copies of the shipped configuration onto free ports reads them from here.

#include <string_view>

struct DefaultPortEntry {
    std::string_view name;
    int port;
};

inline constexpr DefaultPortEntry kDefaultPorts[] = {
    {"web", 18080},         {"hooks", 18090},      {"trade_demo", 18101},   {"message_demo", 18102},
    {"market_demo", 18103}, {"trade_real", 18201}, {"message_real", 18202}, {"market_real", 18203}};

// The default port of a ports-file name; 0 for a name the platform has no port for.
constexpr int DefaultPort(std::string_view name) {
    for (const DefaultPortEntry& entry : kDefaultPorts)
        if (entry.name == name)
            return entry.port;
    return 0;
}
