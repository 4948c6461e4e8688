#include "ServerConfig.h"

#include <charconv>
#include <string_view>

#include "store/StoreFactory.h"

namespace Quillmoth {

namespace {

template <class T>
bool Number(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            out = T(std::stod(std::string(text), &used));
            return used == text.size();
        } catch (...) {
            return false;
        }
    } else {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

bool Pair(std::string_view text, std::map<std::string, std::string>& out) {
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == text.size()) return false;
    out[std::string(text.substr(0, eq))] = std::string(text.substr(eq + 1));
    return true;
}

}  // namespace

std::string ServerConfig::Usage() {
    return "usage: quillmoth-server --listen ADDRESS:PORT --data-dir DIR --project-id ID --api-key KEY\n"
           "    [--store sqlite|postgres] [--pg CONNINFO] [--pg-pool N] [--change-check-seconds S]\n"
           "    [--token-key-file FILE] [--token-previous-key-file FILE]...\n"
           "    [--provider-mode local] [--provider-key-file FILE]\n"
           "    [--provider-keys PROVIDER=JWKS_FILE]... [--provider-audience PROVIDER=CLIENT_ID]...\n"
           "    [--content-dir DIR] [--tables DIR]... [--tables-version N] [--platform AOS|IOS=FILE]...\n"
           "    [--region NAME] [--issuer TEXT]\n"
           "    [--threads N] [--sync full|normal] [--max-batch N] [--signup-rate PER_MINUTE] "
           "[--signup-burst N]\n"
           "    [--active-write-seconds N] [--build-version N] [--body-limit BYTES] [--upload-limit BYTES]\n"
           "    [--no-email-signup] [--pid-file FILE]\n"
           "       quillmoth-server --data-dir DIR --project-id ID --api-key KEY --grant-operator EMAIL\n";
}

bool ServerConfig::Parse(int argc, const char* const* argv, ServerConfig& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--no-email-signup") {
            out.allowEmailSignUp = false;
            continue;
        }
        if (i + 1 >= argc) {
            error = std::string(option) + " needs a value";
            return false;
        }
        const std::string_view value = argv[++i];
        bool ok = true;
        if (option == "--listen") {
            const size_t colon = value.rfind(':');
            ok = colon != std::string_view::npos && colon > 0 &&
                 Number(value.substr(colon + 1), out.listenPort);
            if (ok) out.listenAddress = std::string(value.substr(0, colon));
            if (ok && out.listenAddress.size() > 2 && out.listenAddress.front() == '[') {
                out.listenAddress = out.listenAddress.substr(1, out.listenAddress.size() - 2);
            }
        } else if (option == "--data-dir") {
            out.dataDir = value;
        } else if (option == "--project-id") {
            out.projectId = value;
        } else if (option == "--api-key") {
            out.apiKey = value;
        } else if (option == "--region") {
            out.region = value;
        } else if (option == "--store") {
            out.store = value;
        } else if (option == "--pg") {
            out.pgConninfo = value;
        } else if (option == "--pg-pool") {
            ok = Number(value, out.pgConnections);
        } else if (option == "--change-check-seconds") {
            ok = Number(value, out.changeCheckSeconds) && out.changeCheckSeconds > 0;
        } else if (option == "--issuer") {
            out.issuer = value;
        } else if (option == "--token-key-file") {
            out.tokenKeyFile = value;
        } else if (option == "--token-previous-key-file") {
            out.previousTokenKeyFiles.emplace_back(value);
        } else if (option == "--provider-mode") {
            out.providerMode = value;
        } else if (option == "--provider-key-file") {
            out.providerKeyFile = value;
        } else if (option == "--provider-keys") {
            ok = Pair(value, out.providerKeySets);
        } else if (option == "--provider-audience") {
            ok = Pair(value, out.providerAudiences);
        } else if (option == "--content-dir") {
            out.contentDir = value;
        } else if (option == "--tables") {
            out.tableDirs.emplace_back(value);
        } else if (option == "--platform") {
            ok = Pair(value, out.platformFiles);
        } else if (option == "--tables-version") {
            ok = Number(value, out.tablesVersion);
        } else if (option == "--threads") {
            ok = Number(value, out.threads) && out.threads >= 1 && out.threads <= 256;
        } else if (option == "--sync") {
            ok = value == "full" || value == "normal";
            out.durable = value == "full";
        } else if (option == "--max-batch") {
            ok = Number(value, out.maxBatch) && out.maxBatch >= 1 && out.maxBatch <= 10000;
        } else if (option == "--signup-rate") {
            ok = Number(value, out.signUpPerMinute) && out.signUpPerMinute >= 0;
        } else if (option == "--signup-burst") {
            ok = Number(value, out.signUpBurst) && out.signUpBurst >= 1;
        } else if (option == "--active-write-seconds") {
            ok = Number(value, out.activeWriteSeconds) && out.activeWriteSeconds >= 0;
        } else if (option == "--build-version") {
            ok = Number(value, out.buildVersion);
        } else if (option == "--body-limit") {
            ok = Number(value, out.bodyBytes) && out.bodyBytes >= 1024;
        } else if (option == "--upload-limit") {
            ok = Number(value, out.uploadBytes) && out.uploadBytes >= 1024;
        } else if (option == "--grant-operator") {
            out.grantOperatorEmail = value;
        } else if (option == "--pid-file") {
            out.pidFile = value;
        } else {
            error = "unknown option " + std::string(option);
            return false;
        }
        if (!ok) {
            error = "bad value for " + std::string(option) + ": " + std::string(value);
            return false;
        }
    }
    return out.Finish(error);
}

bool ServerConfig::Finish(std::string& error) {
    if (dataDir.empty() || projectId.empty() || apiKey.empty()) {
        error = "--data-dir, --project-id and --api-key are required";
        return false;
    }
    for (char c : projectId) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) {
            error = "--project-id may hold letters, digits, '-' and '_' only";
            return false;
        }
    }
    if (!StoreFactory::Check(*this, error)) return false;
    if (store == "postgres" && tokenKeyFile.empty()) {
        error =
            "--store postgres needs --token-key-file: every instance must sign and verify with one key ring";
        return false;
    }
    if (!providerMode.empty() && providerMode != "local") {
        error = "--provider-mode takes \"local\" only";
        return false;
    }
    if (providerMode == "local" && !providerKeySets.empty()) {
        error =
            "--provider-mode local trusts the desktop stand-in for every provider; it cannot be mixed with "
            "--provider-keys";
        return false;
    }
    for (const auto& [provider, file] : providerKeySets) {
        if (!providerAudiences.count(provider)) {
            error = "--provider-keys " + provider + " needs --provider-audience " + provider + "=CLIENT_ID";
            return false;
        }
    }
    if (issuer.empty()) issuer = "https://securetoken.google.com/" + projectId;
    if (tokenKeyFile.empty()) tokenKeyFile = dataDir + "/token-key";
    if (providerMode == "local" && providerKeyFile.empty()) providerKeyFile = dataDir + "/local-provider-key";
    return true;
}

}  // namespace Quillmoth
