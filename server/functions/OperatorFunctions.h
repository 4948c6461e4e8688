// OperatorFunctions.h: the upload tools' functions, behind the operator credential.
//
//   "checkServerData" {"SERVER_VERSION": n} → {"SERVER_VERSION": n, "TABLE": {name: {"SHA256", "ROWS",
//       "BYTES", "UPLOADED_AT"}}} (an unknown version answers an empty "TABLE").
//   "uploadServerData" {"SERVER_VERSION": n, "TABLE": {name: "<sheet JSON text>"}} → the whole set is
//       parsed and cross-checked; any problem refuses it whole (INVALID_ARGUMENT, the problems in
//       "details") and the previous set stays in force; otherwise it replaces the version's set in one
//       transaction and is put in force after the commit.
//   "uploadServerPlatformData" {"PLATFORM": "AOS"|"IOS", "DATA": "<record JSON text>"} → checked
//       (PlatformRecordCheck), stored, and the server record's cache rebuilt.
// The dispatch table requires an ID token with the operator claim before any of these run.
// Thread rule: io threads; the work on the store thread.
#pragma once

#include "functions/CallContext.h"

namespace Quillmoth {

class OperatorFunctions {
public:
    static boost::asio::awaitable<ApiReply> CheckServerData(CallContext& call);
    static boost::asio::awaitable<ApiReply> UploadServerData(CallContext& call);
    static boost::asio::awaitable<ApiReply> UploadServerPlatformData(CallContext& call);

    // Stores and puts in force a parsed table set (also used for --tables at start). False on failure.
    static boost::asio::awaitable<TxnOutcome> Install(ServerContext& server,
                                                      std::shared_ptr<ServerTables> set,
                                                      const std::string& by);
};

}  // namespace Quillmoth
