// quillmoth-upload: the operators' upload tool (table sets per server version, platform records, check).
//
//   quillmoth-upload [--host H] [--port P] --project-id ID --api-key KEY --email E --password-file F COMMAND
//     tables --server-version N DIR...   upload every *.json sheet of the folders as the set of version N
//     platform --platform AOS|IOS FILE    upload a platform record
//     check --server-version N            print the server's table manifest of version N
// The password comes from a file (or the environment variable QM_OPERATOR_PASSWORD), never from the
// command line. Exit status 0 when the server accepted everything, 1 when it refused, 2 on bad use.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "UploadClient.h"

int main(int argc, char** argv) {
    using namespace Quillmoth;
    std::string host = "127.0.0.1", project, region = "local", apiKey, email, passwordFile, command, platform;
    uint16_t port = 8400;
    int serverVersion = -1;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--host")
            host = value();
        else if (a == "--port")
            port = uint16_t(std::stoi(value()));
        else if (a == "--project-id")
            project = value();
        else if (a == "--region")
            region = value();
        else if (a == "--api-key")
            apiKey = value();
        else if (a == "--email")
            email = value();
        else if (a == "--password-file")
            passwordFile = value();
        else if (a == "--server-version")
            serverVersion = std::stoi(value());
        else if (a == "--platform")
            platform = value();
        else if (command.empty())
            command = a;
        else
            positional.push_back(a);
    }
    std::string password;
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        std::getline(in, password);
    } else if (const char* env = std::getenv("QM_OPERATOR_PASSWORD")) {
        password = env;
    }
    if (project.empty() || apiKey.empty() || email.empty() || password.empty() ||
        (command != "tables" && command != "platform" && command != "check")) {
        std::fprintf(
            stderr,
            "usage: quillmoth-upload [--host H] [--port P] --project-id ID --api-key KEY --email E "
            "--password-file F\n    tables --server-version N DIR... | platform --platform AOS|IOS FILE | "
            "check --server-version N\n");
        return 2;
    }
    UploadClient client(host, port, project, region, apiKey);
    std::string error;
    if (!client.SignIn(email, password, error)) {
        std::fprintf(stderr, "quillmoth-upload: sign-in failed: %s\n", error.c_str());
        return 1;
    }
    UploadAnswer answer;
    if (command == "tables" || command == "check") {
        if (serverVersion < 0) {
            std::fprintf(stderr, "quillmoth-upload: --server-version is required\n");
            return 2;
        }
    }
    if (command == "tables") {
        const auto sheets = UploadClient::ReadSheets(positional, error);
        if (!error.empty() || sheets.empty()) {
            std::fprintf(stderr, "quillmoth-upload: %s\n", error.empty() ? "no sheets found" : error.c_str());
            return 2;
        }
        Json table = Json::object();
        for (const auto& [name, text] : sheets)
            table[name] = text;
        answer = client.Call("uploadServerData", {{"SERVER_VERSION", serverVersion}, {"TABLE", table}});
        if (answer.error.empty()) {
            std::printf("uploaded %zu sheets as server version %d, revision %s\n", sheets.size(),
                        serverVersion, answer.result.value("REVISION", Json()).dump().c_str());
        }
    } else if (command == "platform") {
        if (positional.size() != 1) {
            std::fprintf(stderr, "quillmoth-upload: platform takes one record file\n");
            return 2;
        }
        std::ifstream in(positional[0]);
        std::ostringstream text;
        text << in.rdbuf();
        std::printf("Upload Json : %s\n", text.str().c_str());
        answer = client.Call("uploadServerPlatformData", {{"PLATFORM", platform}, {"DATA", text.str()}});
        if (answer.error.empty()) std::printf("uploaded the %s platform record\n", platform.c_str());
    } else {
        answer = client.Call("checkServerData", {{"SERVER_VERSION", serverVersion}});
        if (answer.error.empty()) std::printf("%s\n", answer.result.dump(2).c_str());
    }
    if (!answer.error.empty()) {
        std::fprintf(stderr, "quillmoth-upload: %s refused: %s\n", command.c_str(), answer.error.c_str());
        return 1;
    }
    return 0;
}
