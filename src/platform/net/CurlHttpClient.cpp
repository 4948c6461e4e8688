/*
 * Runs HTTP transfers on one worker thread with libcurl's multi interface and hands the answers
 * back to the thread that calls Pump. Send and Cancel queue work under m_Mutex and wake the
 * worker; Run starts or abandons transfers, and CollectFinished records outcomes that Pump later
 * delivers. m_Active belongs to the worker alone, while m_Completions and m_Counters are used
 * without a lock and so belong to the calling thread. Progress crosses threads through atomic
 * counters.
 */
#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <utility>

#include "platform/log.h"

namespace Quillmoth {

namespace {

// libcurl's global set-up is per process, so several clients share this one call.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A line break in a header would begin another header line, and a zero byte would cut the C string
// given to curl.
bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos;
}

// The bracketed form is how curl's URL parser returns an IPv6 host.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    return host.rfind("127.", 0) == 0;
}

HttpError MapCurlCode(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpError::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpError::InvalidRequest;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpError::CannotResolve;
        case CURLE_COULDNT_CONNECT:
            return HttpError::ConnectFailed;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::Timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
            return HttpError::Tls;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpError::ConnectionLost;
        case CURLE_WEIRD_SERVER_REPLY:
            return HttpError::ConnectionLost;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpError::TooLarge;
        // A body cut off by OnBody shows up as a curl write error and would land here;
        // CollectFinished checks `tooLarge` first to report it properly.
        default:
            break;
    }
    return HttpError::Other;
}

}  // namespace

// One request with everything curl points into. curl keeps raw addresses of this object, its error
// buffer and its request body, so it lives on the heap, stays put and must leave the multi handle
// before it is destroyed.
struct CurlHttpClient::Transfer {
    HttpRequestId id = 0;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpResponse response;
    std::shared_ptr<Counter> counter;  // shared with the frame loop's Progress
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // A body of exactly the limit passes. With a limit of 100 and 90 bytes held, a chunk of 20
        // would make 110, so the transfer stops and none of that chunk is kept.
        if (t->response.body.size() + n > t->request.maxResponseBytes) {
            t->tooLarge = true;
            return 0;  // stops the transfer
        }
        t->response.body.append(data, n);
        // Relaxed order is enough: the reader only shows the number and reads no other data on the
        // strength of it.
        t->counter->received.store(t->response.body.size(), std::memory_order_relaxed);
        return n;
    }

    // curl calls this once per header line and aborts unless the full size is returned, so skipped
    // lines return n as well. "Content-Length: 42" with its line end is stored as "content-length"
    // and "42", and sets the expected size to 42.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.rfind("HTTP/", 0) == 0) {
            t->response.headers.clear();  // a new header block (after 100 Continue or a proxy's answer)
            t->counter->expected.store(0, std::memory_order_relaxed);
            return n;
        }
        const size_t colon = line.find(':');
        // Also skips the blank line that ends a header block.
        if (colon == std::string_view::npos || colon == 0) return n;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        std::string name = HttpLowerName(line.substr(0, colon));
        if (name == "content-length") {
            uint64_t length = 0;
            bool digits = !value.empty();
            for (char c : value) {
                // The bound is tested before multiplying: with length at most (UINT64_MAX - 9) /
                // 10, length * 10 + 9 still fits. A longer number is treated as no length at all.
                if (c < '0' || c > '9' || length > (UINT64_MAX - 9) / 10) {
                    digits = false;
                    break;
                }
                length = length * 10 + static_cast<uint64_t>(c - '0');
            }
            if (digits) {
                t->counter->expected.store(length, std::memory_order_relaxed);
                // One allocation for a body of announced length (within the request's limit).
                if (length <= t->request.maxResponseBytes) t->response.body.reserve(length);
            }
        }
        t->response.headers.push_back({std::move(name), std::string(value)});
        return n;
    }
};

// Without a multi handle no worker is started, and Send then answers each request with a failure.
CurlHttpClient::CurlHttpClient() {
    InitCurlOnce();
    m_Multi = curl_multi_init();
    if (!m_Multi) {
        Log::Error("HTTP: the transport could not start (curl_multi_init failed); every request will fail");
        return;
    }
    m_Worker = std::thread([this] { Run(); });
}

// The order matters: raise the stop flag, wake the worker out of its poll, join it, and only then
// free the multi handle it uses. Completions still waiting are not run.
CurlHttpClient::~CurlHttpClient() {
    *m_Alive = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    if (m_Multi) curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
    if (m_Worker.joinable()) m_Worker.join();
    // These transfers were never added to the multi handle, so they can simply be freed.
    m_Starting.clear();
    if (m_Multi) curl_multi_cleanup(static_cast<CURLM*>(m_Multi));
}

// The completion and counter are registered before the transfer is queued. A failure known at once
// is still recorded for Pump, so the completion never runs inside Send.
HttpRequestId CurlHttpClient::Send(HttpRequest request, Completion completion) {
    const HttpRequestId id = m_NextId++;
    m_Completions.emplace(id, std::move(completion));
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->counter = std::make_shared<Counter>();
    m_Counters.emplace(id, transfer->counter);
    transfer->request = std::move(request);
    if (!m_Multi) {
        HttpResponse failed;
        failed.error = HttpError::Other;
        failed.errorText = "the transport did not start";
        Record(id, std::move(failed));
        return id;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Starting.push_back(std::move(transfer));
    }
    // Without the wake-up the worker could sit in its poll for up to a second before seeing the
    // request.
    curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
    return id;
}

// An unknown, cancelled or delivered id gives a default HttpProgress. `expected` is reset by each
// new header block until a Content-Length arrives.
HttpProgress CurlHttpClient::Progress(HttpRequestId id) const {
    auto it = m_Counters.find(id);
    if (it == m_Counters.end()) return {};
    HttpProgress p;
    p.received = it->second->received.load(std::memory_order_relaxed);
    p.expected = it->second->expected.load(std::memory_order_relaxed);
    return p;
}

// Erasing the completion is what makes the cancel certain: an outcome already queued finds no
// entry in Pump and is dropped. The worker is told only so that it stops the transfer.
void CurlHttpClient::Cancel(HttpRequestId id) {
    m_Counters.erase(id);
    if (m_Completions.erase(id) == 0) return;
    if (!m_Multi) return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Cancelling.push_back(id);
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
}

// The outcome gets a task and no request id; Pump tells the two kinds apart by id 0.
void CurlHttpClient::Defer(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Outcome o;
    o.task = std::move(task);
    m_Outcomes.push_back(std::move(o));
    m_HasOutcomes.store(true, std::memory_order_release);
}

void CurlHttpClient::Pump() {
    if (!m_HasOutcomes.load(std::memory_order_acquire)) return;  // the usual frame: nothing came
    std::deque<Outcome> ready;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Taking the whole queue lets completions run without the lock, so they may call Send or
        // Defer. What they add waits for the next Pump. The flag is cleared under the same lock as
        // pushes set it, so no outcome is overlooked.
        ready.swap(m_Outcomes);
        m_HasOutcomes.store(false, std::memory_order_relaxed);
    }
    if (ready.empty()) return;
    // A copy of the pointer, since the member itself is gone once a completion has destroyed the
    // client.
    const std::shared_ptr<bool> alive = m_Alive;
    for (Outcome& o : ready) {
        if (!*alive) return;  // a completion destroyed the client
        if (o.id == 0) {
            if (o.task) o.task();
            continue;
        }
        auto it = m_Completions.find(o.id);
        if (it == m_Completions.end()) continue;  // cancelled
        // Moved out and erased before the call, because the completion may send a new request and
        // so change the map.
        Completion completion = std::move(it->second);
        m_Completions.erase(it);
        m_Counters.erase(o.id);
        if (completion) completion(o.response);
    }
}

// Called by the worker for finished or failed transfers, and by Send when there is no worker.
void CurlHttpClient::Record(HttpRequestId id, HttpResponse response) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Outcome o;
    o.id = id;
    o.response = std::move(response);
    m_Outcomes.push_back(std::move(o));
    m_HasOutcomes.store(true, std::memory_order_release);
}

// The worker's loop: take the queued work under the lock, then do all curl work without it, so
// callers are not held up by the network.
void CurlHttpClient::Run() {
    auto* multi = static_cast<CURLM*>(m_Multi);
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> starting;
        std::vector<HttpRequestId> cancelling;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Stop) break;
            starting.swap(m_Starting);
            cancelling.swap(m_Cancelling);
        }
        for (auto& t : starting)
            Start(std::move(t));
        // Cancels come after starts: a request sent and cancelled before the worker woke is then
        // already in m_Active, where Abandon can find it.
        for (HttpRequestId id : cancelling)
            Abandon(id);
        int running = 0;
        curl_multi_perform(multi, &running);
        CollectFinished();
        // Sleeps until a socket is ready, a curl timer is due, a wake-up comes or 1000 ms pass. A
        // wake-up given before the poll begins is remembered and ends it at once.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Each easy handle must leave the multi handle before clear() destroys it.
    for (auto& [id, t] : m_Active)
        curl_multi_remove_handle(multi, t->easy);
    m_Active.clear();
}

// Takes ownership of the transfer and either passes it to m_Active or records a failure. On each
// failing path the transfer is freed on return, and its completion still runs from Pump.
void CurlHttpClient::Start(std::unique_ptr<Transfer> t) {
    auto fail = [this, &t](HttpError error, std::string text) {
        HttpResponse failed;
        failed.error = error;
        failed.errorText = std::move(text);
        Log::Warning("HTTP: " + HttpUrlForLog(t->request.url) + ": " + failed.errorText);
        Record(t->id, std::move(failed));
    };

    // The address: http or https, with a host.
    CURLU* url = curl_url();
    std::string host;
    bool urlOk = false;
    // With no flags curl does not guess a scheme, so "host/path" fails here and is answered as
    // InvalidRequest.
    if (url && curl_url_set(url, CURLUPART_URL, t->request.url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* hostPart = nullptr;
        if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(url, CURLUPART_HOST, &hostPart, 0) == CURLUE_OK) {
            const std::string s = scheme;
            urlOk = (s == "http" || s == "https");
            host = hostPart;
        }
        curl_free(scheme);
        curl_free(hostPart);
    }
    curl_url_cleanup(url);
    if (!urlOk) return fail(HttpError::InvalidRequest, "not an http or https address");
    for (const HttpHeader& h : t->request.headers) {
        // A ':' inside a name would move the border between name and value.
        if (h.name.empty() || HasLineBreak(h.name) || HasLineBreak(h.value) ||
            h.name.find(':') != std::string::npos) {
            return fail(HttpError::InvalidRequest, "a header field holds a line break or a bad name");
        }
    }

    t->easy = curl_easy_init();
    if (!t->easy) return fail(HttpError::Other, "curl_easy_init failed");
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed; a 302 is delivered as an ordinary answer with its headers.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for time-outs, which does not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->request.timeoutMs));
    // At 0 or below, libcurl's own connect time-out stays in force.
    if (t->request.connectTimeoutMs > 0) {
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t->request.connectTimeoutMs));
    }
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Lets CollectFinished get from a finished easy handle back to its transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Loopback servers (the embedded backend, tests) are reached directly whatever the environment
    // says; other addresses use the environment's proxy settings (libcurl reads them per transfer).
    if (IsLoopbackHost(host)) curl_easy_setopt(e, CURLOPT_PROXY, "");

    for (const HttpHeader& h : t->request.headers) {
        // curl sends a header with an empty value only when written as "Name;"; "Name:" would
        // remove the header instead.
        const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    switch (t->request.method) {
        case HttpMethod::Get:
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Head:
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            break;
        case HttpMethod::Post:
        case HttpMethod::Put:
            if (t->request.method == HttpMethod::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // curl does not copy the body, so the request must stay unchanged until the transfer
            // ends. The size is given separately, which lets the body hold zero bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request.body.size()));
            // No "Expect: 100-continue" round trip before a large body.
            t->headerList = curl_slist_append(t->headerList, "Expect:");
            break;
        case HttpMethod::Delete:
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
    }
    // Set after the switch, because the append for Post and Put may be what creates the list.
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    if (curl_multi_add_handle(static_cast<CURLM*>(m_Multi), e) != CURLM_OK) {
        return fail(HttpError::Other, "the transfer could not be started");
    }
    const HttpRequestId id = t->id;
    // Only the owning pointer moves into the map; the address curl holds stays the same.
    m_Active.emplace(id, std::move(t));
}

// Drops the transfer without recording an outcome. An id that has already finished or never
// started is ignored.
void CurlHttpClient::Abandon(HttpRequestId id) {
    auto it = m_Active.find(id);
    if (it == m_Active.end()) return;
    curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), it->second->easy);
    m_Active.erase(it);
}

void CurlHttpClient::CollectFinished() {
    auto* multi = static_cast<CURLM*>(m_Multi);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // Copied now, because the message is no longer valid once the handle is removed from the
        // multi handle.
        const CURLcode code = msg->data.result;
        if (!raw) continue;
        auto it = m_Active.find(raw->id);
        if (it == m_Active.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        m_Active.erase(it);

        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        long connects = 0;
        curl_easy_getinfo(t->easy, CURLINFO_NUM_CONNECTS, &connects);
        // A transfer that reused an open connection adds 0, so the sum shows how well connections
        // are shared.
        m_ConnectionsOpened += static_cast<uint64_t>(connects);
        curl_multi_remove_handle(multi, t->easy);

        HttpResponse response = std::move(t->response);
        response.status = static_cast<int>(status);
        // Only transport failures count as errors here. A 404 or 500 arrives with CURLE_OK and
        // passes on with its status and body, while a failed transfer loses its partial body.
        if (code != CURLE_OK) {
            response.error = t->tooLarge ? HttpError::TooLarge : MapCurlCode(code);
            // curl does not fill the buffer for each error, so the general text for the code
            // stands in when it is empty.
            response.errorText = t->errorBuffer[0] ? std::string(t->errorBuffer) : curl_easy_strerror(code);
            if (t->tooLarge) response.errorText = "the answer is larger than the request allows";
            response.body.clear();
            Log::Warning("HTTP: " + HttpUrlForLog(t->request.url) + ": " + HttpErrorName(response.error) +
                         " (" + response.errorText + ")");
        } else if (status <= 0) {
            response.error = HttpError::ConnectionLost;
            response.errorText = "no HTTP answer";
        }
        Record(t->id, std::move(response));
    }
}

}  // namespace Quillmoth
