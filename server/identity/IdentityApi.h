// IdentityApi.h: the identity REST protocol (v1) on the public paths, bodies and error bodies.
//
//   POST {base}/v1/accounts:signUp            anonymous ({"returnSecureToken"}) or e-mail and password
//   POST {base}/v1/accounts:signInWithPassword
//   POST {base}/v1/accounts:signInWithIdp     a provider credential in "postBody"; with "idToken": link
//   POST {base}/v1/accounts:lookup | :update | :delete
//   POST {token base}/v1/token                refresh (form-encoded or JSON)
// Every call carries the project's API key as "?key=". Errors answer HTTP 400 with
// {"error": {"code": 400, "message": "USER_NOT_FOUND", "errors": [{"message", "domain", "reason"}]}}.
// A provider credential is verified (ProviderVerifier) before an account is signed in or linked; a
// refresh token is random and stored only as its SHA-256; ID tokens are checked against the account
// row (exists, enabled, not revoked since) in the same transaction that uses them.
// Thread rule: Handle runs on the io threads; storage through ServerContext::Transact.
#pragma once

#include <string_view>

#include <boost/asio.hpp>

#include "ApiReply.h"
#include "ServerContext.h"
#include "http/HttpServer.h"

namespace Quillmoth {

class IdentityApi {
public:
    explicit IdentityApi(ServerContext& context) : m_Context(context) {}

    // `operation` is "signUp", "lookup", ... or "token" for the refresh endpoint.
    boost::asio::awaitable<ApiReply> Handle(std::string_view operation, const InboundRequest& request);

    // The identity error body for `message` ("USER_NOT_FOUND", "WEAK_PASSWORD : ...").
    static ApiReply Error(const std::string& message, int httpStatus = 400);

private:
    boost::asio::awaitable<ApiReply> SignUp(const Json& body, const InboundRequest& request);
    boost::asio::awaitable<ApiReply> SignInWithPassword(const Json& body);
    boost::asio::awaitable<ApiReply> SignInWithIdp(const Json& body);
    boost::asio::awaitable<ApiReply> Lookup(const Json& body);
    boost::asio::awaitable<ApiReply> Update(const Json& body);
    boost::asio::awaitable<ApiReply> Delete(const Json& body, const InboundRequest& request);
    boost::asio::awaitable<ApiReply> Refresh(const Json& body);

    ServerContext& m_Context;
};

}  // namespace Quillmoth
