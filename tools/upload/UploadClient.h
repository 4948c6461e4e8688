// UploadClient.h: the operator's side of the upload functions: signs in with e-mail and password and
// calls "checkServerData", "uploadServerData" and "uploadServerPlatformData" with the operator's token.
// Thread rule: one thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/record.h"

namespace Quillmoth {

struct UploadAnswer {
    int status = 0;     // HTTP status; 0 when the server could not be reached
    Json body;          // the answer body
    Json result;        // the parsed "result" text of a callable answer
    std::string error;  // why it failed, when it did
};

class UploadClient {
public:
    UploadClient(std::string host, uint16_t port, std::string projectId, std::string region,
                 std::string apiKey);

    // Signs in; false with the server's message.
    bool SignIn(const std::string& email, const std::string& password, std::string& error);
    UploadAnswer Call(const std::string& function, const Json& data);

    // The sheets of the folders (every *.json directly inside, named by file stem; later folders win).
    static std::map<std::string, std::string> ReadSheets(const std::vector<std::string>& dirs,
                                                         std::string& error);

private:
    UploadAnswer Post(const std::string& target, const std::string& body, const std::string& auth);

    std::string m_Host;
    uint16_t m_Port;
    std::string m_Project;
    std::string m_Region;
    std::string m_ApiKey;
    std::string m_IdToken;
};

}  // namespace Quillmoth
