/*
 * Runs nlohmann's SAX parser over a text with a handler that keeps only an error, so no document
 * tree is built. The value callbacks return true to let the parser go on; parse_error fills the
 * result and returns false, which ends the parse. FindJsonError then returns what the handler
 * holds, which is nothing when the whole text was accepted.
 */
#include "platform/jsonerror.h"

#include <nlohmann/json.hpp>

namespace Quillmoth {

namespace {

using Sax = nlohmann::json_sax<nlohmann::json>;

// Accepts every value and keeps the first error.
class ErrorCatcher final : public Sax {
public:
    std::optional<JsonParseError> error;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        JsonParseError found;
        found.position = position;
        found.token = token;
        found.id = e.id;
        found.message = e.what();
        // Cuts the library's bracketed tag together with the bracket and the blank after it: in
        // "[x] bad" the search gives 2, so four characters go and "bad" is left.
        if (const size_t tag = found.message.find("] ");
            found.message.starts_with("[") && tag != std::string::npos) {
            found.message.erase(0, tag + 2);
        }
        if (found.message.empty()) found.message = "a syntax error at byte " + std::to_string(position);
        error = std::move(found);
        return false;
    }
};

}  // namespace

std::optional<JsonParseError> FindJsonError(std::string_view text) {
    ErrorCatcher catcher;
    try {
        nlohmann::json::sax_parse(text, &catcher);
    } catch (const std::exception& e) {
        // The catcher answers every parse error itself; anything else still means "not JSON".
        if (!catcher.error) catcher.error = JsonParseError{0, {}, 0, e.what()};
    }
    return catcher.error;
}

}  // namespace Quillmoth
