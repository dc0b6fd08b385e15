#include <cstdio>

// The demo trading platform. Until its services are filled in it only explains itself.
int main() {
    std::printf("Usage: tessera-server [--port-base N] [--data DIR]\n"
                "  Runs the demo trading platform (account web service, trade, message and market servers)\n"
                "  on loopback for the Tessera terminal.\n");
    return 0;
}
