// BasedPacket.h: one plain web transfer of the download queue (PacketManager.h).
//
// A packet holds its address and an optional progress callback (0..1). The queue starts it with
// Execute, which runs the transfer as a frame-stepped task of the queue and calls the completion
// exactly once when the transfer is over, whatever its outcome; the outcome itself goes only to the
// packet's own result callback. An address without a scheme ("folder/file") names a file of the
// device, read in the frame the transfer starts (the bundles shipped inside the application).
// Destroying a packet stops its transfer.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/task.h"

namespace Quillmoth {

class BasedPacket {
public:
    using ProgressCallback = std::function<void(float)>;

    // Stops the packet's task when it is still running.
    virtual ~BasedPacket() { m_Task.Stop(); }

    // Starts the transfer; `completion` runs once it is over.
    virtual void Execute(std::function<void()> completion) = 0;
    // Drops the progress callback (and, in the kinds that have one, the result callback).
    virtual void DisposePacket() { m_OnProgress = nullptr; }

    // Whether the packet's task still runs.
    bool IsRunning() const { return m_Task.IsRunning(); }
    void SetProgressCallback(ProgressCallback callback) { m_OnProgress = std::move(callback); }
    void SetPath(std::string path) { m_Path = std::move(path); }
    const std::string& GetPath() const { return m_Path; }
    // Calls the progress callback, when there is one.
    void InvokeProgress(float progress) {
        if (m_OnProgress) m_OnProgress(progress);
    }

protected:
    std::string m_Path;             // the address; empty by default
    ProgressCallback m_OnProgress;  // may be none
    TaskHandle m_Task;              // the running transfer, a task of the queue
};

}  // namespace Quillmoth
