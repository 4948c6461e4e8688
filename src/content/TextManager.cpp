#include "content/TextManager.h"

#include "app/ResourceManager.h"
#include "app/SDebug.h"
#include "platform/record.h"

namespace Quillmoth {

namespace {
struct LocalTextRow {
    int INDEX = -1;
    std::string SCRIPT;
    QM_RECORD(LocalTextRow, INDEX, SCRIPT)
};
}  // namespace

void TextManager::LoadLocalTextFile(const std::string& path, bool clear) {
    if (clear) m_LocalText.clear();
    auto text = ResourceManager::Instance()->LoadResourceJson(path);
    if (!text) {
        SDebug::LogWarning("text table \"" + path + "\" is missing");
        return;
    }
    const Json j = ParseJson(*text);
    if (j.is_discarded()) {
        SDebug::LogWarning("text table \"" + path + "\" is not JSON");
        return;
    }
    RecordIssues issues;
    for (const LocalTextRow& row : ReadRecordList<LocalTextRow>(j, issues)) {
        if (row.INDEX >= 0) m_LocalText[row.INDEX] = row.SCRIPT;
    }
    LogRecordIssues(path, "text", issues);
}

std::string TextManager::GetLocalText(int id) const {
    auto it = m_LocalText.find(id);
    return it == m_LocalText.end() ? std::string() : it->second;
}

}  // namespace Quillmoth
