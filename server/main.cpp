// quillmoth-server: the backend program (identity, callable functions, content folder on one port).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "ServerApp.h"

namespace {

std::atomic<bool> g_Stop{false};

void OnSignal(int) {
    // Does no more than set the atomic flag, as little else may be done inside a signal handler;
    // the loop in main sees it.
    g_Stop = true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace Quillmoth;
    ServerConfig config;
    std::string error;
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << ServerConfig::Usage();
        return 0;
    }
    if (!ServerConfig::Parse(argc, argv, config, error)) {
        std::cerr << "quillmoth-server: " << error << "\n" << ServerConfig::Usage();
        return 2;
    }
    if (!config.grantOperatorEmail.empty()) {
        // error carries the text to print on success too, and the program ends here without
        // starting a server.
        const bool ok = ServerApp::GrantOperator(config, error);
        (ok ? std::cout : std::cerr) << "quillmoth-server: " << error << "\n";
        return ok ? 0 : 1;
    }
    ServerApp app(config);
    if (!app.Start(error)) {
        std::cerr << "quillmoth-server: " << error << "\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("quillmoth-server listening on %s:%u\n", config.listenAddress.c_str(), unsigned(app.Port()));
    // stdout is buffered in full when it is a pipe, so a program waiting for this line would not
    // see it yet.
    std::fflush(stdout);
    while (!g_Stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    app.Stop();
    return 0;
}
