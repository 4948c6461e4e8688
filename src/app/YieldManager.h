// YieldManager.h: reusable waits of a given duration, cached by their exact length in seconds.
// Thread rule: main thread only.
#pragma once

#include <map>

#include "platform/SingletonObject.h"
#include "platform/task.h"

namespace Quillmoth {

class YieldManager : public SingletonObject<YieldManager> {
public:
    // The cached wait for that exact duration (game seconds), made on first request.
    const WaitSeconds& GetYield(float time) {
        auto it = m_YieldDic.find(time);
        if (it == m_YieldDic.end()) it = m_YieldDic.emplace(time, WaitSeconds(time)).first;
        return it->second;
    }
    void Clear() { m_YieldDic.clear(); }
    size_t Count() const { return m_YieldDic.size(); }

private:
    std::map<float, WaitSeconds> m_YieldDic;  // duration in seconds -> its wait
};

}  // namespace Quillmoth
