// layout.h: screen templates (JSON layouts), the component registry and the field binder.
//
// Every screen, popup and widget is built from a template: a JSON file under resources/ addressed
// by the game's path without extension ("Prefabs/UI/Common/UIToast" is
// resources/Prefabs/UI/Common/UIToast.json). A template is one node object (the format is written
// down in docs/templates.md):
//
//     { "name": "Toast", "tag": "", "active": true,
//       "position": [0, 400, 0], "scale": [1, 1, 1], "rotation": [0, 0, 0],
//       "components": [ { "type": "Sprite", "atlas": "Atlas/Sample", "sprite": "frame", ... } ],
//       "children": [ ...node objects... ] }
//
// Building runs in two phases inside a Scene::BuildScope: first every node and component of the
// tree is created, then every component binds its fields (Component::BindFields), so a reference to
// a later node resolves; only when the scope ends do the life-cycle hooks run. Awake therefore sees
// its fields bound and every component of the tree in place.
//
// Component classes are found by name in the ComponentRegistry. Registration:
//  - the toolkit's classes are registered by RegisterToolkitComponents(), which the loader calls on
//    first use (static libraries drop object files nothing refers to, so a registration that only
//    lives in a static initialiser of such a file would silently never run);
//  - QM_REGISTER_COMPONENT(Class) at namespace scope in a .cpp registers at static-initialisation
//    time. The rule for game libraries: each library exposes a Register...Components() function
//    that the game calls at start-up, or puts its QM_REGISTER_COMPONENT lines in a file that is
//    referenced anyway (the file that defines the class's own methods, when something else calls
//    them). Test programs link their object files directly, so the macro always works there.
//
// Bad data never stops a build: a missing template or broken JSON gives none and a warning naming
// the path; an unknown component type is skipped with a warning (file, node path, type); a field of
// the wrong type keeps its default with a warning naming the file, node path, class and field; a
// reference to a node that is not there stays empty with a warning. Unknown keys are ignored
// (LayoutLoader::SetReportUnknownFields turns on a warning for them, for writers' checks).
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/atlas.h"
#include "platform/enum.h"
#include "platform/geometry.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace Quillmoth {

class Resources;

// ==== ComponentRegistry ==========================================================================

// Component classes by the name layouts use for them ("Sprite", "UIToast").
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    // The one registry of the process (built on first use, so static initialisers may register).
    static ComponentRegistry& Instance();

    // Registers a class; false, keeping the first one, when the name is taken already.
    bool Register(std::string className, Factory factory);
    template <class T>
    bool Register(std::string className) {
        static_assert(std::is_base_of_v<Component, T>, "Register needs a Component class");
        return Register(std::move(className),
                        [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    // A new component of that class, or none when the name is not registered.
    std::unique_ptr<Component> Create(std::string_view className) const;
    bool Has(std::string_view className) const;
    std::vector<std::string> Names() const;
    // The class name without namespaces ("Quillmoth::UIToast" -> "UIToast"), as layouts write it.
    static std::string BareName(std::string_view qualifiedName);

private:
    std::map<std::string, Factory, std::less<>> m_Factories;  // by class name
};

// Registers every class of the UI toolkit (widgets, panels, cameras, sprites and the other toolkit
// components that are built). Runs once however often it is called; the loader calls it itself.
void RegisterToolkitComponents();

#define QM_LAYOUT_CONCAT_INNER(a, b) a##b
#define QM_LAYOUT_CONCAT(a, b) QM_LAYOUT_CONCAT_INNER(a, b)
// Registers `Class` under its own name (without namespaces) at static-initialisation time
// (namespace scope, in a .cpp; see the rule for static libraries at the top of this file).
#define QM_REGISTER_COMPONENT(Class)                                                    \
    namespace {                                                                         \
    [[maybe_unused]] const bool QM_LAYOUT_CONCAT(qmComponentRegistered_, __COUNTER__) = \
        ::Quillmoth::ComponentRegistry::Instance().Register<Class>(                     \
            ::Quillmoth::ComponentRegistry::BareName(#Class));                          \
    }

// Name tables of the toolkit enumerations that are declared without names (widget.h, sprite.h), for
// FieldBinder::Field(name, value, names): "pivot": "BottomLeft", "clipping": "SoftClip".
const EnumInfo& PivotNames();
const EnumInfo& ClipModeNames();
const EnumInfo& SpriteTypeNames();
const EnumInfo& FillDirectionNames();
const EnumInfo& FlipNames();
const EnumInfo& AspectModeNames();

// ==== FieldBinder ================================================================================

// Reads one component's serialized fields from its JSON object, by name. Each Field call returns
// true when the field was present and valid (and was written); otherwise the value is untouched.
class FieldBinder {
public:
    // `fields`: the component's JSON object; `layoutRoot`: the root node references are found from;
    // `file`, `nodePath`, `className`: where the fields come from, for messages.
    FieldBinder(const nlohmann::json& fields, Node* layoutRoot, std::string_view file,
                std::string_view nodePath, std::string_view className);
    ~FieldBinder();
    FieldBinder(const FieldBinder&) = delete;
    FieldBinder& operator=(const FieldBinder&) = delete;

    // ---- plain values
    bool Field(const char* name, float& value);
    bool Field(const char* name, double& value);
    bool Field(const char* name, int& value);
    bool Field(const char* name, int64_t& value);
    bool Field(const char* name, bool& value);
    bool Field(const char* name, std::string& value);
    bool Field(const char* name, Vec2& value);   // [x, y]
    bool Field(const char* name, Vec3& value);   // [x, y, z]; [x, y] keeps z
    bool Field(const char* name, Color& value);  // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] 0..1
    bool Field(const char* name, Rect& value);   // [x, y, w, h]
    // A node of the same layout, by its path from the layout root ("Panel/Button"; "" the root).
    // JSON null empties the reference.
    bool Field(const char* name, Ref<Node>& value);

    // A named enumeration (enum.h), by member name ("Sliced") or by number.
    template <NamedEnum E>
    bool Field(const char* name, E& value) {
        return Field(name, value, EnumInfoOf<E>());
    }
    // Any enumeration with a name table given here.
    template <class E>
    requires std::is_enum_v<E>
    bool Field(const char* name, E& value, const EnumInfo& names) {
        int v = static_cast<int>(value);
        if (!ReadEnumField(name, v, names)) return false;
        value = static_cast<E>(v);
        return true;
    }
    // The T component on the node at a path of the same layout.
    template <class T>
    requires std::is_base_of_v<Component, T>
    bool Field(const char* name, Ref<T>& value) {
        const nlohmann::json* j = Find(name);
        if (!j) return false;
        return ReadElement(*j, {name, -1}, value);
    }
    // A list of any of the above (except enumerations with a separate name table). The list is
    // replaced as a whole, or, when one element is wrong, kept as it was.
    template <class T>
    bool Field(const char* name, std::vector<T>& values);

    // ---- records
    // One nested object, read by `bind` with a binder over it.
    template <class R>
    bool Record(const char* name, R& value, const std::function<void(FieldBinder&, R&)>& bind);
    // A list of objects, each read by `bind` into a default-made R. An element that is not an object
    // is skipped with a warning.
    template <class R>
    bool Records(const char* name, std::vector<R>& values, const std::function<void(FieldBinder&, R&)>& bind);
    // The same, with the record's own `static void Bind(FieldBinder&, R&)`.
    template <class R>
    requires requires(FieldBinder& b, R& r) { R::Bind(b, r); }
    bool Records(const char* name, std::vector<R>& values) {
        return Records<R>(name, values, [](FieldBinder& b, R& r) { R::Bind(b, r); });
    }

    // ---- anything else
    // Calls `read` with the field's JSON when it is present; true when it was.
    bool Custom(const char* name, const std::function<void(const nlohmann::json&)>& read);
    // The field's JSON, or none; marks it as read.
    const nlohmann::json* Find(const char* name);
    bool Has(const char* name) const;

    // ---- resources of the running engine (none, with a warning, outside an engine)
    AtlasPtr LoadAtlas(const std::string& path);
    TexturePtr LoadTexture(const std::string& path);

    // ---- context
    Node* LayoutRoot() const { return m_Root; }
    std::string_view File() const { return m_File; }
    std::string_view NodePath() const { return m_NodePath; }
    std::string_view ClassName() const { return m_ClassName; }
    // Logs a warning about a field: layout "F", node "P", Class.field: <problem>.
    void Warn(std::string_view field, std::string_view problem) const;
    // Warns about every key of the object that no call asked for (while
    // LayoutLoader::SetReportUnknownFields is on; names are only kept then).
    void ReportUnreadFields() const;

private:
    // A field's name for messages: the name, or name[index] for a list element.
    struct FieldName {
        const char* name;
        int index;
    };
    FieldBinder(const nlohmann::json& fields, const FieldBinder& parent, std::string prefix);

    bool ReadEnumField(const char* name, int& value, const EnumInfo& names);
    void WarnType(FieldName field, const char* expected, const nlohmann::json& found) const;
    std::string Label(FieldName field) const;

    // One value from JSON; false (with a warning) when it has the wrong type. Writes only on success.
    bool ReadElement(const nlohmann::json& j, FieldName f, float& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, double& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, int& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, int64_t& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, bool& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, std::string& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, Vec2& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, Vec3& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, Color& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, Rect& out) const;
    bool ReadElement(const nlohmann::json& j, FieldName f, Ref<Node>& out) const;
    bool ReadEnum(const nlohmann::json& j, FieldName f, int& out, const EnumInfo& names) const;
    template <NamedEnum E>
    bool ReadElement(const nlohmann::json& j, FieldName f, E& out) const {
        int v = static_cast<int>(out);
        if (!ReadEnum(j, f, v, EnumInfoOf<E>())) return false;
        out = static_cast<E>(v);
        return true;
    }
    template <class T>
    requires std::is_base_of_v<Component, T>
    bool ReadElement(const nlohmann::json& j, FieldName f, Ref<T>& out) const {
        Node* node = nullptr;
        if (!ReadNodePath(j, f, node)) return false;
        if (!node) {
            out.Reset();
            return true;
        }
        T* c = node->GetComponent<T>();
        if (!c) {
            Warn(Label(f), "the node \"" + node->Name() +
                               "\" has no component of the type this field wants; "
                               "the reference is left as it was");
            return false;
        }
        out = Ref<T>(c);
        return true;
    }
    // The node a path names (none for JSON null); false, with a warning, for a bad or missing path.
    bool ReadNodePath(const nlohmann::json& j, FieldName f, Node*& out) const;

    // Array access without the full JSON type in this header.
    static bool IsArray(const nlohmann::json& j);
    static bool IsObject(const nlohmann::json& j);
    static size_t ArraySize(const nlohmann::json& j);
    static const nlohmann::json& ArrayAt(const nlohmann::json& j, size_t i);

    const nlohmann::json& m_Fields;   // the component's (or record's) JSON object
    Node* m_Root;                     // layout root, for references
    std::string_view m_File;          // layout path, for messages (outlives the binder)
    std::string_view m_NodePath;      // node path, root name first, for messages
    std::string_view m_ClassName;     // component class, for messages; "" for node fields
    std::string m_Prefix;             // "clips[1]." inside a record; "" at the top
    std::vector<std::string> m_Read;  // names asked for, for ReportUnreadFields
};

// ==== templates and the loader ===================================================================

// A parsed template, shared by everything that builds from it (a pool keeps one).
class LayoutTemplate {
public:
    LayoutTemplate(std::string path, std::unique_ptr<nlohmann::json> root);
    ~LayoutTemplate();
    const std::string& Path() const { return m_Path; }
    const nlohmann::json& Root() const { return *m_Root; }

private:
    std::string m_Path;                      // resource path, or the name it was given
    std::unique_ptr<nlohmann::json> m_Root;  // the root node object
};
using LayoutTemplatePtr = std::shared_ptr<const LayoutTemplate>;

// Builds node trees from templates read through one Resources, keeping every parsed template.
class LayoutLoader {
public:
    explicit LayoutLoader(Resources& resources);
    ~LayoutLoader();
    LayoutLoader(const LayoutLoader&) = delete;
    LayoutLoader& operator=(const LayoutLoader&) = delete;

    // The loader of the running engine (Engine::Current()), made on first use and dropped with the
    // engine; none outside an engine.
    static LayoutLoader* Current();

    // The parsed template at a resource path (read and parsed once, then cached); none, with a
    // warning naming the path, when it is missing or is not a JSON object.
    LayoutTemplatePtr LoadTemplate(const std::string& path);
    // Builds the template at `path` under `parent` (none: the top of the current engine's scene).
    // Returns the root node, or none with a warning.
    Node* Instantiate(const std::string& path, Node* parent);
    Node* Instantiate(const LayoutTemplate& layout, Node* parent);
    // Builds from an already parsed layout; `name` names it in messages and is the root's name when
    // the layout has none.
    Node* Instantiate(const nlohmann::json& layout, const std::string& name, Node* parent);

    // Forgets the parsed templates (the next use reads the files again).
    void ClearCache() { m_Cache.clear(); }
    size_t CachedCount() const { return m_Cache.size(); }

    // Writers' check: warn about keys no component asked for (off by default).
    static void SetReportUnknownFields(bool report);

private:
    Resources& m_Resources;                            // where template files are read
    std::map<std::string, LayoutTemplatePtr> m_Cache;  // parsed templates by resource path
};

// The current engine's loader, for game code: Layout::Instantiate("Prefabs/UI/Common/UIToast", parent).
class Layout {
public:
    static Node* Instantiate(const std::string& path, Node* parent = nullptr);
    static Node* Instantiate(const LayoutTemplate& layout, Node* parent = nullptr);
    static Node* Instantiate(const nlohmann::json& layout, const std::string& name, Node* parent = nullptr);
    static LayoutTemplatePtr LoadTemplate(const std::string& path);
};

// ---- template definitions -----------------------------------------------------------------------

template <class T>
bool FieldBinder::Field(const char* name, std::vector<T>& values) {
    const nlohmann::json* j = Find(name);
    if (!j) return false;
    if (!IsArray(*j)) {
        WarnType({name, -1}, "a list", *j);
        return false;
    }
    std::vector<T> read;
    const size_t n = ArraySize(*j);
    read.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        T element{};
        if (!ReadElement(ArrayAt(*j, i), {name, static_cast<int>(i)}, element)) return false;
        read.push_back(std::move(element));
    }
    values = std::move(read);
    return true;
}

template <class R>
bool FieldBinder::Record(const char* name, R& value, const std::function<void(FieldBinder&, R&)>& bind) {
    const nlohmann::json* j = Find(name);
    if (!j) return false;
    if (!IsObject(*j)) {
        WarnType({name, -1}, "an object", *j);
        return false;
    }
    FieldBinder sub(*j, *this, m_Prefix + name + ".");
    bind(sub, value);
    return true;
}

template <class R>
bool FieldBinder::Records(const char* name, std::vector<R>& values,
                          const std::function<void(FieldBinder&, R&)>& bind) {
    const nlohmann::json* j = Find(name);
    if (!j) return false;
    if (!IsArray(*j)) {
        WarnType({name, -1}, "a list of objects", *j);
        return false;
    }
    std::vector<R> read;
    const size_t n = ArraySize(*j);
    read.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const nlohmann::json& e = ArrayAt(*j, i);
        if (!IsObject(e)) {
            Warn(Label({name, static_cast<int>(i)}), "is not an object; the element is skipped");
            continue;
        }
        FieldBinder sub(e, *this, m_Prefix + name + "[" + std::to_string(i) + "].");
        R record{};
        bind(sub, record);
        read.push_back(std::move(record));
    }
    values = std::move(read);
    return true;
}

}  // namespace Quillmoth
