// CallableApi.h: the callable-function protocol and its one dispatch table.
//
//   POST /<project id>/<region>/<function>   {"data": ...}   Authorization: Bearer <ID token>
// Each (function, API type) row names its handler, its credential (none, player, operator) and what
// the default node must hold. The order of checks: the function is known (else 404 NOT_FOUND, before
// the body is read); POST (else INVALID_ARGUMENT); the envelope (CallableEnvelope); the credential
// (401 UNAUTHENTICATED, 403 PERMISSION_DENIED for a non-operator at an operator row); the API type is
// known (else INVALID_ARGUMENT; types the client defines but never sends answer the refusal 1008; types
// whose functions this server does not offer yet answer UNIMPLEMENTED); the default node ("UUID" equal
// to the token's account, else PERMISSION_DENIED; "SERVER_VERSION" naming a table set, else
// FAILED_PRECONDITION). Only then does the handler run.
// Thread rule: io threads.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "functions/CallContext.h"
#include "http/HttpServer.h"

namespace Quillmoth {

enum class Credential { None, Player, Operator };

class CallableApi {
public:
    using Handler = std::function<boost::asio::awaitable<ApiReply>(CallContext&)>;

    struct Row {
        std::string_view function;
        int apiType;  // −1: the function has no API type
        Credential credential;
        bool defaultNode;        // the request carries the default node (UUID, API_TYPE, SERVER_VERSION, ...)
        Handler handler;         // empty: the API type exists but is not offered (UNIMPLEMENTED)
        bool neverSent = false;  // defined by the client but never sent: refusal 1008
    };

    explicit CallableApi(ServerContext& context);

    bool KnownFunction(std::string_view function) const;
    boost::asio::awaitable<ApiReply> Handle(std::string_view function, const InboundRequest& request);
    const std::vector<Row>& Rows() const { return m_Rows; }
    // Adds a row before the server serves (test programs register test-only functions this way).
    void Add(Row row) { m_Rows.push_back(std::move(row)); }

private:
    const Row* Find(std::string_view function, int apiType) const;

    ServerContext& m_Context;
    std::vector<Row> m_Rows;
};

}  // namespace Quillmoth
