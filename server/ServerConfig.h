// ServerConfig.h: every setting of the server, with defaults, read from the command line and checked.
//
// quillmoth-server --listen 127.0.0.1:8400 --data-dir DIR --project-id ID --api-key KEY [options]
// Secrets never come from the command line (other users can read it): keys come from files named here.
// Parse refuses unknown options, missing values and bad numbers, naming the option.
// Thread rule: built once before the server starts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quillmoth {

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    uint16_t listenPort = 8400;
    std::string dataDir;    // required: the database, and keys created on first start
    std::string projectId;  // required: token audience and the callable path's first segment
    std::string apiKey;     // required: the identity endpoints' "key" (identifies the project; not a secret)
    std::string region = "local";
    std::string store = "sqlite";  // or "postgres": several instances over one database
    std::string pgConninfo;  // --pg: the libpq connection string (never a password: use a password file)
    int pgConnections = 8;   // pooled connections of this instance
    double changeCheckSeconds = 5;  // how often the change feed checks for changes it was not told of
    std::string issuer;             // default "https://securetoken.google.com/<project id>"

    std::string tokenKeyFile;  // default <data dir>/token-key, created (0600) when missing
    std::vector<std::string> previousTokenKeyFiles;

    std::string providerMode;  // "" (production key sets) or "local"
    std::string
        providerKeyFile;  // local mode: the desktop stand-in's key; default <data dir>/local-provider-key
    std::map<std::string, std::string> providerKeySets;    // provider id → JSON Web Key Set file
    std::map<std::string, std::string> providerAudiences;  // provider id → audience

    std::string contentDir;
    std::vector<std::string> tableDirs;  // loaded at start as the table set of tablesVersion
    std::map<std::string, std::string>
        platformFiles;  // platform ("AOS", "IOS") → record file, stored at start
    int32_t tablesVersion = 1;

    int threads = 2;              // io threads
    bool durable = true;          // synchronous=FULL
    int maxBatch = 128;           // transactions per store commit
    double signUpPerMinute = 30;  // anonymous sign-ups per address and minute (0: no limit)
    double signUpBurst = 60;
    int64_t activeWriteSeconds = 50;  // at most one activity write per player in this time
    int32_t buildVersion = 71;        // the client build whose platform entry must exist
    size_t bodyBytes = 64 * 1024;
    size_t uploadBytes = 16 * 1024 * 1024;
    bool allowEmailSignUp = true;

    std::string grantOperatorEmail;  // an administrative action instead of serving: flag this account
    std::string pidFile;             // written once the server listens

    static bool Parse(int argc, const char* const* argv, ServerConfig& out, std::string& error);
    static std::string Usage();
    // Fills the defaults that depend on other settings; false with `error` when the whole is inconsistent.
    bool Finish(std::string& error);
};

}  // namespace Quillmoth
