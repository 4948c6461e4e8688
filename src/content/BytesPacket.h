// BytesPacket.h: a transfer of plain bytes (a bundle list, a notice picture).
//
// With form fields the request is a form POST of them; otherwise with a body, a POST of the body as
// "application/json"; otherwise a GET. The result callback receives either an error text and no
// bytes (a transport failure or an answer whose status is not 2xx) or no error and the bytes. The
// transfer has a time-out of its own (kTIMEOUT_MS) so that a server that never answers cannot hold
// the queue for good; it is never retried (a caller that wants a retry queues a new packet).
// Thread rule: main thread only.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/BasedPacket.h"
#include "platform/task.h"

namespace Quillmoth {

class BytesPacket : public BasedPacket {
public:
    using ResultCallback = std::function<void(const std::string& error, std::string bytes)>;

    static constexpr int64_t kTIMEOUT_MS = 60000;
    static constexpr size_t kMAX_BYTES = 64u << 20;

    explicit BytesPacket(std::string path = {}, ResultCallback result = {});

    void SetResultCallback(ResultCallback result) { m_Result = std::move(result); }
    void AddParameter(const std::string& key, const std::string& value);
    void AddHeader(const std::string& key, const std::string& value);
    void AddBody(std::string json) { m_Body = std::move(json); }

    void Execute(std::function<void()> completion) override;
    void DisposePacket() override;

private:
    struct Form {
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    Task Run(std::function<void()> completion);

    ResultCallback m_Result;            // error text and bytes
    std::optional<Form> m_Form;         // form fields and headers; none by default
    std::optional<std::string> m_Body;  // a JSON body; none by default
};

}  // namespace Quillmoth
