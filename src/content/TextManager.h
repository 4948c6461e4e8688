// TextManager.h: the text tables: the built-in local table and the bundle table.
//
// What start-up needs of it: loading the built-in table "Scripts/STRING_LOCAL" (clearing it first)
// and looking texts up by number. The languages, the bundle table and random texts come with the
// text issue of this wave.
// Thread rule: main thread only.
#pragma once

#include <map>
#include <string>

#include "app/Singleton.h"

namespace Quillmoth {

class TextManager : public SingletonObject<TextManager> {
public:
    // Loads a built-in table (a JSON list of {"INDEX": n, "SCRIPT": text}); `clear` empties the
    // local dictionary first.
    void LoadLocalTextFile(const std::string& path, bool clear);
    // The local text for a number, "" when unknown.
    std::string GetLocalText(int id) const;
    size_t LocalCount() const { return m_LocalText.size(); }

private:
    std::map<int, std::string> m_LocalText;  // built-in texts by number
};

}  // namespace Quillmoth
