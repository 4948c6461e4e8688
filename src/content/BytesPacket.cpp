/*
 * Builds one HTTP request from what was set on the packet and passes its answer on, first to the
 * result callback and then to the queue's completion. Path, form and body are read when Run builds
 * the request, so they must be set before Execute. Execute starts Run as a task on the queue, held
 * through m_Task. Both callbacks are taken off the packet before either is called.
 */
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
    // A header alone also creates the form, so the request becomes a form POST and a body from
    // AddBody is not sent.
    if (!m_Form) m_Form.emplace();
    m_Form->headers.emplace_back(key, value);
}

void BytesPacket::DisposePacket() {
    BasedPacket::DisposePacket();
    // With the callback emptied, an answer handled after this reports to nobody.
    m_Result = nullptr;
}

void BytesPacket::Execute(std::function<void()> completion) {
    PacketManager* queue = PacketManager::Instance();
    if (!queue) {
        // With no queue to run the task, the failure is reported before Execute returns.
        if (m_Result) m_Result("there is no download queue", {});
        if (completion) completion();
        return;
    }
    queue->StartTask(m_Task, Run(std::move(completion)));
}

// `completion` is a by-value parameter, so it lives in the coroutine's frame and the answer
// handler can refer to it across the co_await.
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
            // Fields a=1 and b=2 give "a=1&b=2".
            if (!body.empty()) body += '&';
            body += HttpFormEncode(key) + "=" + HttpFormEncode(value);
        }
        request.body = std::move(body);
    } else if (m_Body) {
        request.method = HttpMethod::Post;
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = *m_Body;
    }
    // The result and the completion run where the answer lies (inside the client's pump), so the
    // packet that the result queues starts at once.
    co_await PacketManager::Fetch(std::move(request), *this, [&](const HttpResponse& r) {
        std::string error;
        std::string bytes;
        if (r.Ok()) {
            bytes = r.body;
            InvokeProgress(1.0f);
        } else if (r.Answered()) {
            error = "HTTP " + std::to_string(r.status);
        } else {
            error = std::string(HttpErrorName(r.error)) + (r.errorText.empty() ? "" : ": " + r.errorText);
        }
        ResultCallback result = std::move(m_Result);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        m_Result = nullptr;
        std::function<void()> done = std::move(completion);
        completion = nullptr;
        if (result) result(error, std::move(bytes));
        // The queue may release the packet now (it keeps it until this task has ended).
        if (done) done();
    });
}

}  // namespace Quillmoth
