// SLayer.h: the base of every screen, popup and story layer.
//
// SLayer is what the layer registry of GameManager holds: a depth (from the toolkit panel on the
// layer's own node), whether it takes the back key and whether it can be the top layer, a dispose
// callback run once at its disposal, and the three message operations. Messages arrive as a generic
// enumeration value and are converted by member name to the receiver's own kNOTIFY.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <optional>

#include "platform/SObject.h"
#include "platform/enum.h"
#include "platform/log.h"
#include "platform/widget.h"

namespace Quillmoth {

class SLayer : public SObject {
public:
    const char* ClassName() const override { return "SLayer"; }

    // Called once by the registry right after the layer was created: back key and top-layer check
    // on, then the depth from the panel.
    virtual void Initialization();
    // Takes the depth of the toolkit panel on the layer's own node, when there is one.
    void UpdateDepth();
    void Show() override;
    void Hide() override;
    // Runs the dispose callback once, then forgets it.
    void DisposeObject() override;
    void SetDisposeCallback(std::function<void()> callback) { m_DisposeCallback = std::move(callback); }

    virtual void OnEscapeEvent() {}
    virtual void Notify(Enum /*value*/) {}
    virtual bool CheckResult(Enum /*value*/) { return false; }
    virtual void ReceiveObject(Enum /*value*/, SObject* /*object*/) {}

    int Depth = 0;               // draw depth; greater is nearer the top
    bool IsEscapeEvent = true;   // the layer takes the back key
    bool IsTopCheckable = true;  // the layer can be the top layer

protected:
    Ref<Panel> m_Panel;                       // the panel on the layer's node, when there is one
    std::function<void()> m_DisposeCallback;  // run once at disposal
};

// Converts a message to the receiver's enumeration by member name. A name the receiver lacks is a
// programming error of the sender: it is logged and gives none.
template <NamedEnum T>
std::optional<T> ParseMessage(const Enum& value, const char* receiver);

template <NamedEnum T>
std::optional<T> ParseMessage(const Enum& value, const char* receiver) {
    auto v = EnumCast<T>(value);
    if (!v) {
        Log::Error(std::string(receiver) + ": message " + std::string(value.TypeName()) + "." +
                   std::string(value.Name()) + " is not one of its own");
    }
    return v;
}

}  // namespace Quillmoth
