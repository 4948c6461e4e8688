/*
 * Makes the replies of callable functions and holds the row checks that handlers run inside their
 * transactions. A check returns nullopt to let the work go on, or a finished outcome that the work
 * returns as its own; FromOutcome later turns that outcome into the HTTP reply. Failures become
 * callable errors, while refusals travel as ordinary results with an "ERROR" object inside.
 */
#include "functions/CallContext.h"

namespace Quillmoth {

ApiReply CallContext::Result(const Json& answer) {
    // The answer is serialised twice: first to text here, then as a string value in the outer
    // object, which escapes its quotes.
    const std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status::ok, Json{{"result", text}});
    if (answer.is_object()) {
        const auto error = answer.find("ERROR");
        // The type tests come before get<int>(), which would throw on a value that is not a
        // number.
        if (error != answer.end() && error->is_object() && error->contains("CODE") &&
            (*error)["CODE"].is_number_integer()) {
            r.refusal = (*error)["CODE"].get<int>();
        }
    }
    return r;
}

// Escapes the text in one pass without building a Json value. The text is not parsed, so unlike
// Result this sets no refusal code.
ApiReply CallContext::ResultText(std::string_view answerText) {
    ApiReply r;
    r.body.reserve(answerText.size() + answerText.size() / 4 + 16);
    r.body += "{\"result\":\"";
    static constexpr char kHex[] = "0123456789abcdef";
    // The bytes must be unsigned: as a signed char, a UTF-8 byte of 0x80 or more would be negative
    // and fall under the c < 0x20 test.
    for (unsigned char c : answerText) {
        switch (c) {
            case '"':
                r.body += "\\\"";
                break;
            case '\\':
                r.body += "\\\\";
                break;
            case '\n':
                r.body += "\\n";
                break;
            case '\r':
                r.body += "\\r";
                break;
            case '\t':
                r.body += "\\t";
                break;
            default:
                if (c < 0x20) {
                    r.body += "\\u00";
                    r.body += kHex[c >> 4];
                    r.body += kHex[c & 15];
                } else {
                    r.body += char(c);
                }
        }
    }
    r.body += "\"}";
    return r;
}

ApiReply CallContext::Refusal(RefusalCode code) {
    return Result({{"ERROR", {{"CODE", int(code)}}}});
}

ApiReply CallContext::FromOutcome(const TxnOutcome& outcome) {
    if (outcome.status != CallStatus::Ok) {
        // For these two statuses the client gets a general sentence; the store's own message stays
        // in the reply's note.
        const bool internal =
            outcome.status == CallStatus::Internal || outcome.status == CallStatus::Unavailable;
        ApiReply r = ApiReply::CallError(
            outcome.status, internal ? "the request could not be stored" : outcome.message, outcome.details);
        r.note = outcome.message;
        return r;
    }
    return Result(outcome.answer);
}

std::optional<TxnOutcome> CallContext::CheckAccount(StoreTxn& txn) const {
    const auto account = txn.FindAccount(token.uid);
    if (!account) return TxnOutcome::Fail(CallStatus::Unauthenticated, "the account does not exist");
    if (account->disabled) return TxnOutcome::Fail(CallStatus::PermissionDenied, "the account is disabled");
    // The comparison is strict: with validSince 100, a token issued at 99 is refused and one
    // issued at 100 passes.
    if (token.issuedAt < account->validSince) {
        return TxnOutcome::Fail(CallStatus::Unauthenticated, "the token was revoked; sign in again");
    }
    return std::nullopt;
}

std::optional<TxnOutcome> CallContext::CheckSession(const PlayerRow& player) const {
    // A missing stamp and a wrong one get different codes. Testing for the missing one first also
    // keeps the dereference below valid.
    if (!dt) return TxnOutcome::Refuse({{"ERROR", {{"CODE", int(RefusalCode::BadParameter)}}}});
    if (*dt != player.sessionDt)
        return TxnOutcome::Refuse({{"ERROR", {{"CODE", int(RefusalCode::DuplicateAccess)}}}});
    return std::nullopt;
}

}  // namespace Quillmoth
