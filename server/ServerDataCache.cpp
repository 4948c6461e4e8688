#include "ServerDataCache.h"

namespace Quillmoth {

ServerDataCache::ServerDataCache() {
    Rebuild(Json::object(), Json::object());
}

void ServerDataCache::Rebuild(const Json& platforms, const Json& notices) {
    Json platform = Json::object();
    for (const char* name : {"AOS", "IOS"}) {
        if (platforms.contains(name)) platform[name] = platforms[name];
    }
    Json rest = {{"PLATFORM", platform}, {"NOTICE", notices.is_object() ? notices : Json::object()}};
    std::string text = rest.dump();  // {"PLATFORM":...,"NOTICE":...}
    // Appended, not a literal added to a temporary (GCC 12 warns about that, -Wrestrict, in Release).
    auto plain = std::make_shared<std::string>(",");
    plain->append(text, 1);
    // As the content of a JSON string: dump a string value and drop its quotes.
    const std::string quoted = Json(*plain).dump();
    auto tail = std::make_shared<std::string>(quoted.substr(1, quoted.size() - 2));
    std::lock_guard lock(m_Mutex);
    m_Tail = std::move(tail);
    m_Plain = std::move(plain);
}

std::string ServerDataCache::ResultBody(int64_t nowMs) const {
    std::shared_ptr<const std::string> tail;
    {
        std::lock_guard lock(m_Mutex);
        tail = m_Tail;
    }
    std::string body;
    body.reserve(tail->size() + 48);
    body += "{\"result\":\"{\\\"DT\\\":";
    body += std::to_string(nowMs);
    body += *tail;
    body += "\"}";
    return body;
}

Json ServerDataCache::Answer(int64_t nowMs) const {
    std::shared_ptr<const std::string> plain;
    {
        std::lock_guard lock(m_Mutex);
        plain = m_Plain;
    }
    return Json::parse("{\"DT\":" + std::to_string(nowMs) + *plain);
}

}  // namespace Quillmoth
