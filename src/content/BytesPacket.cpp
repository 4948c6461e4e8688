#include "content/BytesPacket.h"

#include "content/PacketManager.h"

namespace Quillmoth {

BytesPacket::BytesPacket(std::string path, ResultCallback result) : m_Result(std::move(result)) {
    m_Path = std::move(path);
}

void BytesPacket::AddParameter(const std::string& key, const std::string& value) {
    if (!m_Form) m_Form.emplace();
    m_Form->fields.emplace_back(key, value);
}

void BytesPacket::AddHeader(const std::string& key, const std::string& value) {
    if (!m_Form) m_Form.emplace();
    m_Form->headers.emplace_back(key, value);
}

void BytesPacket::DisposePacket() {
    BasedPacket::DisposePacket();
    m_Result = nullptr;
}

void BytesPacket::Execute(std::function<void()> completion) {
    PacketManager* queue = PacketManager::Instance();
    if (!queue) {
        if (m_Result) m_Result("there is no download queue", {});
        if (completion) completion();
        return;
    }
    queue->StartTask(m_Task, Run(std::move(completion)));
}

Task BytesPacket::Run(std::function<void()> completion) {
    HttpRequest request;
    request.url = m_Path;
    request.timeoutMs = kTIMEOUT_MS;
    request.maxResponseBytes = kMAX_BYTES;
    if (m_Form) {
        request.method = HttpMethod::Post;
        for (const auto& [name, value] : m_Form->headers)
            request.headers.push_back({name, value});
        request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
        std::string body;
        for (const auto& [key, value] : m_Form->fields) {
            if (!body.empty()) body += '&';
            body += HttpFormEncode(key) + "=" + HttpFormEncode(value);
        }
        request.body = std::move(body);
    } else if (m_Body) {
        request.method = HttpMethod::Post;
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = *m_Body;
    }
    std::string error;
    std::string bytes;
    co_await PacketManager::Fetch(std::move(request), *this, [&](const HttpResponse& r) {
        if (r.Ok()) {
            bytes = r.body;
        } else if (r.Answered()) {
            error = "HTTP " + std::to_string(r.status);
        } else {
            error = std::string(HttpErrorName(r.error)) + (r.errorText.empty() ? "" : ": " + r.errorText);
        }
    });
    if (error.empty()) InvokeProgress(1.0f);
    // The result and the completion are the last things the task does: the completion may release
    // the packet.
    ResultCallback result = std::move(m_Result);
    m_Result = nullptr;
    if (result) result(error, std::move(bytes));
    if (completion) completion();
}

}  // namespace Quillmoth
