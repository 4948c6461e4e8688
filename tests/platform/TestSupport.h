// Shared helpers of the platform tests: a recording component and a log capture.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"

namespace Quillmoth::Testing {

// Appends "<name>.<hook>" to a shared journal for every life-cycle hook.
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>* journal, std::string name)
        : m_Journal(journal), m_Name(std::move(name)) {}
    const char* ClassName() const override { return "Recorder"; }
    QM_CLONEABLE(Recorder)

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus1" : "Focus0"); }

private:
    void Note(const char* hook) { m_Journal->push_back(m_Name + "." + hook); }
    std::vector<std::string>* m_Journal;  // where hooks are written
    std::string m_Name;                   // prefix of this component's entries
};

// Collects log lines while it exists.
class LogCapture {
public:
    LogCapture() {
        m_Old =
            Log::SetSink([this](LogLevel l, std::string_view t) { m_Lines.emplace_back(l, std::string(t)); });
    }
    ~LogCapture() { Log::SetSink(m_Old); }
    int Count(LogLevel level) const {
        int n = 0;
        for (auto& [l, t] : m_Lines)
            n += (l == level);
        return n;
    }
    // The warning texts, in order.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (auto& [l, t] : m_Lines) {
            if (l == LogLevel::Warning) out.push_back(t);
        }
        return out;
    }
    bool AnyWarningContains(const std::string& part) const {
        for (auto& [l, t] : m_Lines) {
            if (l == LogLevel::Warning && t.find(part) != std::string::npos) return true;
        }
        return false;
    }
    bool Contains(const std::string& part) const {
        for (auto& [l, t] : m_Lines) {
            if (t.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::pair<LogLevel, std::string>> m_Lines;  // every line, in order

private:
    Log::Sink m_Old;
};

// Sets (or, with null, clears) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        if (const char* old = getenv(name)) m_Old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_Old) {
            setenv(m_Name.c_str(), m_Old->c_str(), 1);
        } else {
            unsetenv(m_Name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name;                // the variable
    std::optional<std::string> m_Old;  // its value before, if it had one
};

}  // namespace Quillmoth::Testing
