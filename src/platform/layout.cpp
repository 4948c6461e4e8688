/*
 * Builds scene nodes and components from JSON layouts. LayoutLoader parses and caches a template;
 * Instantiate then works in two passes under one Scene::BuildScope. First BuildNode creates the
 * whole tree, making components by class name through ComponentRegistry and queueing a PendingBind
 * for each. Then each component reads its fields through a FieldBinder, so a reference can name a
 * node that comes later in the layout. A value of the wrong kind is logged with its layout, node
 * and field, and the default stays.
 */
#include "platform/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sprite.h"
#include "platform/widget.h"

namespace Quillmoth {

// Defined in layout_bindings.cpp: registers the toolkit classes whose bindings live there.
void RegisterMoreToolkitComponents(ComponentRegistry& registry);

namespace {

using Json = nlohmann::json;

// Writers' check of LayoutLoader::SetReportUnknownFields.
bool g_ReportUnknownFields = false;

// Gives -1 for a character that is no hex digit, which ParseHexColor tests for; 'c' and 'C' both
// give 12.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA"; false for anything else.
bool ParseHexColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    int bytes[4] = {0, 0, 0, 255};
    // Takes the digits in pairs after the '#'. "#FF8000" gives 255, 128 and 0 from i = 0, 2 and 4,
    // and alpha keeps its preset 255; a nine-character text runs one pass more and fills alpha
    // too. The length test above keeps text[i + 2] inside the text.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = hi * 16 + lo;
    }
    out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

// Reads `count` numbers of an array of exactly that many (or between minCount and count).
bool ReadNumbers(const Json& j, size_t minCount, size_t count, float* out, size_t& read) {
    if (!j.is_array() || j.size() < minCount || j.size() > count) return false;
    // All elements are checked before one is written, so a failed read leaves out and read as they
    // were. With fewer than count numbers the rest of out keeps what the caller put there, which
    // is how callers supply defaults.
    for (const Json& v : j) {
        if (!v.is_number()) return false;
    }
    read = j.size();
    for (size_t i = 0; i < read; ++i)
        out[i] = static_cast<float>(j[i].get<double>());
    return true;
}

// An integer JSON value (or a float without a fraction) within [lo, hi].
bool ReadInteger(const Json& j, int64_t lo, int64_t hi, int64_t& out) {
    int64_t v = 0;
    // Asked first because nlohmann also counts unsigned values as integers. A number above
    // INT64_MAX must be refused here, as the cast to int64_t would turn it negative.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return false;
        v = static_cast<int64_t>(u);
    } else if (j.is_number_integer()) {
        v = j.get<int64_t>();
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // 3.0 passes as 3 and 3.5 is refused. The floor test also refuses NaN, which never equals
        // itself, and the bounds lie just inside the int64_t range, so the cast below is well
        // defined.
        if (std::floor(d) != d || d < -9.2e18 || d > 9.2e18) return false;
        v = static_cast<int64_t>(d);
    } else {
        return false;
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

// ==== name tables ===============================================================================

static_assert(static_cast<int>(Pivot::BottomRight) == 8, "the Pivot names below follow its declaration");
// Each of these assertions pins the last enumerator to its place. The names in the lists below
// stand in declaration order, so adding a member to an enum means adding its name at the same
// position and raising the number here.
static_assert(static_cast<int>(ClipMode::SoftClip) == 1, "the ClipMode names below follow its declaration");
static_assert(static_cast<int>(SpriteType::Filled) == 2, "the SpriteType names below follow its declaration");
static_assert(static_cast<int>(FillDirection::Radial360) == 2,
              "the FillDirection names follow its declaration");
static_assert(static_cast<int>(Flip::Both) == 3, "the Flip names below follow its declaration");
static_assert(static_cast<int>(AspectMode::HeightFollowsWidth) == 2,
              "the AspectMode names follow its declaration");

// Like the tables after it, this one is parsed at the first call and kept in a static, so the
// returned reference stays good for later calls.
const EnumInfo& PivotNames() {
    static const EnumInfo info = EnumInfo::Parse(
        "Pivot", "TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight");
    return info;
}
const EnumInfo& ClipModeNames() {
    static const EnumInfo info = EnumInfo::Parse("ClipMode", "None, SoftClip");
    return info;
}
const EnumInfo& SpriteTypeNames() {
    static const EnumInfo info = EnumInfo::Parse("SpriteType", "Simple, Sliced, Filled");
    return info;
}
const EnumInfo& FillDirectionNames() {
    static const EnumInfo info = EnumInfo::Parse("FillDirection", "Horizontal, Vertical, Radial360");
    return info;
}
const EnumInfo& FlipNames() {
    static const EnumInfo info = EnumInfo::Parse("Flip", "Nothing, Horizontally, Vertically, Both");
    return info;
}
const EnumInfo& AspectModeNames() {
    static const EnumInfo info =
        EnumInfo::Parse("AspectMode", "Free, WidthFollowsHeight, HeightFollowsWidth");
    return info;
}

// ==== ComponentRegistry ==========================================================================

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

bool ComponentRegistry::Register(std::string className, Factory factory) {
    if (className.empty() || !factory) {
        Log::Warning("ComponentRegistry: a registration without a class name or factory is ignored");
        return false;
    }
    // The first registration wins, so a class registered later under a taken name cannot change
    // what existing layouts build. The name is moved into the map only after this test, because
    // the warning still needs it.
    if (m_Factories.count(className)) {
        Log::Warning("ComponentRegistry: the class name \"" + className +
                     "\" is registered already; the first registration is kept");
        return false;
    }
    m_Factories.emplace(std::move(className), std::move(factory));
    return true;
}

// An unknown name gives null and no log line; BuildNode writes the warning, since it knows the
// layout and the node.
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view className) const {
    auto it = m_Factories.find(className);
    return it == m_Factories.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view className) const {
    return m_Factories.find(className) != m_Factories.end();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    names.reserve(m_Factories.size());
    for (const auto& [name, factory] : m_Factories)
        names.push_back(name);
    return names;
}

// Cuts at the last "::", so "A::B::C" gives "C"; a name without one comes back whole.
std::string ComponentRegistry::BareName(std::string_view qualifiedName) {
    const size_t colons = qualifiedName.rfind("::");
    return std::string(colons == std::string_view::npos ? qualifiedName : qualifiedName.substr(colons + 2));
}

void RegisterToolkitComponents() {
    static std::once_flag once;
    // Instantiate calls this for every layout it builds. Without the flag the second build would
    // register each class again and log a warning for each.
    std::call_once(once, [] {
        ComponentRegistry& r = ComponentRegistry::Instance();
        r.Register<Widget>("Widget");
        r.Register<Panel>("Panel");
        r.Register<Camera>("Camera");
        r.Register<Sprite>("Sprite");
        r.Register<TexturedWidget>("TexturedWidget");
        RegisterMoreToolkitComponents(r);
    });
}

// ==== FieldBinder ================================================================================

FieldBinder::FieldBinder(const Json& fields, Node* layoutRoot, std::string_view file,
                         std::string_view nodePath, std::string_view className)
    : m_Fields(fields), m_Root(layoutRoot), m_File(file), m_NodePath(nodePath), m_ClassName(className) {}

// A binder for an object nested in a component's fields. It takes over the parent's layout, node
// and class for messages but keeps its own list of names read. The prefix goes before each field
// name: with "items[2]." a bad "size" is reported as "items[2].size".
FieldBinder::FieldBinder(const Json& fields, const FieldBinder& parent, std::string prefix)
    : m_Fields(fields),
      m_Root(parent.m_Root),
      m_File(parent.m_File),
      m_NodePath(parent.m_NodePath),
      m_ClassName(parent.m_ClassName),
      m_Prefix(std::move(prefix)) {}

FieldBinder::~FieldBinder() = default;

const Json* FieldBinder::Find(const char* name) {
    if (!m_Fields.is_object()) return nullptr;
    auto it = m_Fields.find(name);
    if (it == m_Fields.end()) return nullptr;
    // ReportUnreadFields compares the object's keys with this list, so a field counts as known
    // once it has been looked up, whatever its value. A JSON null is found like any other value
    // and left to the reader to judge.
    if (g_ReportUnknownFields) m_Read.emplace_back(name);
    return &*it;
}

// Does not note the name as read: a field that is only tested with Has is still reported as
// unknown.
bool FieldBinder::Has(const char* name) const {
    return m_Fields.is_object() && m_Fields.contains(name);
}

bool FieldBinder::IsArray(const Json& j) {
    return j.is_array();
}
bool FieldBinder::IsObject(const Json& j) {
    return j.is_object();
}
// Gives 0 for anything but an array, so a loop up to this size does nothing on a value of the
// wrong kind.
size_t FieldBinder::ArraySize(const Json& j) {
    return j.is_array() ? j.size() : 0;
}
const Json& FieldBinder::ArrayAt(const Json& j, size_t i) {
    // The const operator[] checks no bounds, so j must be an array and i must be below
    // ArraySize(j).
    return j[i];
}

std::string FieldBinder::Label(FieldName f) const {
    std::string label = m_Prefix + f.name;
    // A negative index marks a plain field. Element 2 of "colors" is labelled "colors[2]", while
    // index -1 gives just "colors".
    if (f.index >= 0) {
        label += '[';
        label += std::to_string(f.index);
        label += ']';
    }
    return label;
}

void FieldBinder::Warn(std::string_view field, std::string_view problem) const {
    std::string text = "layout \"";
    text += m_File;
    text += "\", node \"";
    text += m_NodePath;
    text += "\", ";
    // The binders BuildNode makes have no class name, so a node's own field reads as field
    // "scale"; a component's field reads as Sprite.flip.
    if (m_ClassName.empty()) {
        text += "field \"";
        text += field;
        text += "\"";
    } else {
        text += m_ClassName;
        text += ".";
        text += field;
    }
    text += ": ";
    text += problem;
    Log::Warning(text);
}

void FieldBinder::WarnType(FieldName f, const char* expected, const Json& found) const {
    // A discarded value is what the parser leaves for broken input, so it is named "nothing" and
    // not by its type name.
    Warn(Label(f), std::string("expected ") + expected + ", found " +
                       (found.is_discarded() ? "nothing" : found.type_name()) + "; the default is kept");
}

// Call this after the last read, because whatever has not been looked up by then is reported. It
// also needs the names Find collects, which it does only while the check is switched on.
void FieldBinder::ReportUnreadFields() const {
    if (!m_Fields.is_object() || !g_ReportUnknownFields) return;
    for (auto it = m_Fields.begin(); it != m_Fields.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(m_Read.begin(), m_Read.end(), key) != m_Read.end()) continue;
        Warn(key, "no such field; it is ignored");
    }
}

// ---- one value ----------------------------------------------------------------------------------

bool FieldBinder::ReadElement(const Json& j, FieldName f, float& out) const {
    if (!j.is_number()) {
        WarnType(f, "a number", j);
        return false;
    }
    out = static_cast<float>(j.get<double>());
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, double& out) const {
    if (!j.is_number()) {
        WarnType(f, "a number", j);
        return false;
    }
    out = j.get<double>();
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, int& out) const {
    int64_t v = 0;
    // The int limits make the cast below exact: 3000000000 is refused with a warning and does not
    // wrap to a negative number.
    if (!ReadInteger(j, INT_MIN, INT_MAX, v)) {
        WarnType(f, "a whole number", j);
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, int64_t& out) const {
    int64_t v = 0;
    if (!ReadInteger(j, INT64_MIN, INT64_MAX, v)) {
        WarnType(f, "a whole number", j);
        return false;
    }
    out = v;
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, bool& out) const {
    if (!j.is_boolean()) {
        WarnType(f, "true or false", j);
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, std::string& out) const {
    if (!j.is_string()) {
        WarnType(f, "a text", j);
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, Vec2& out) const {
    float v[2];
    size_t n = 0;
    if (!ReadNumbers(j, 2, 2, v, n)) {
        WarnType(f, "[x, y]", j);
        return false;
    }
    out = {v[0], v[1]};
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, Vec3& out) const {
    // The third number starts as the present z, so [10, 20] over a vector with z = 5 gives (10,
    // 20, 5).
    float v[3] = {0, 0, out.z};
    size_t n = 0;
    if (!ReadNumbers(j, 2, 3, v, n)) {
        WarnType(f, "[x, y, z]", j);
        return false;
    }
    out = {v[0], v[1], v[2]};
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, Color& out) const {
    if (j.is_string()) {
        Color c;
        // A text that is no hex colour falls through to the warning at the end, which it shares
        // with a bad array.
        if (ParseHexColor(j.get<std::string>(), c)) {
            out = c;
            return true;
        }
    } else {
        // Alpha is preset to 1, so three numbers make an opaque colour.
        float v[4] = {1, 1, 1, 1};
        size_t n = 0;
        if (ReadNumbers(j, 3, 4, v, n)) {
            out = {v[0], v[1], v[2], v[3]};
            return true;
        }
    }
    WarnType(f, "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] from 0 to 1)", j);
    return false;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, Rect& out) const {
    float v[4];
    size_t n = 0;
    if (!ReadNumbers(j, 4, 4, v, n)) {
        WarnType(f, "[x, y, w, h]", j);
        return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool FieldBinder::ReadNodePath(const Json& j, FieldName f, Node*& out) const {
    // A null in the layout clears the reference and counts as a successful read, unlike a missing
    // field, which leaves it alone.
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        WarnType(f, "a node path (\"Panel/Button\")", j);
        return false;
    }
    const std::string& path = j.get_ref<const std::string&>();
    // The path starts at the root of the layout and not at the node that holds the field. It can
    // resolve only once the whole tree exists, which is why components are bound in the second
    // pass. A binder without a root, as BuildNode uses, finds no node.
    Node* node = m_Root ? m_Root->Find(path) : nullptr;
    if (!node) {
        Warn(Label(f), "no node \"" + path + "\" in this layout; the reference is left as it was (empty)");
        return false;
    }
    out = node;
    return true;
}

bool FieldBinder::ReadElement(const Json& j, FieldName f, Ref<Node>& out) const {
    // Read into a local first, so the reference keeps its value when the path is wrong.
    Node* node = nullptr;
    if (!ReadNodePath(j, f, node)) return false;
    out = Ref<Node>(node);
    return true;
}

bool FieldBinder::ReadEnum(const Json& j, FieldName f, int& out, const EnumInfo& names) const {
    if (j.is_string()) {
        if (auto v = names.ValueOf(j.get_ref<const std::string&>())) {
            out = *v;
            return true;
        }
    } else {
        int64_t v = 0;
        // A number must belong to a member as well as fit an int: 7 is refused for ClipMode, whose
        // names stand for 0 and 1.
        if (ReadInteger(j, INT_MIN, INT_MAX, v) && names.IsDefined(static_cast<int>(v))) {
            out = static_cast<int>(v);
            return true;
        }
    }
    std::string expected = "one of ";
    // Lists the accepted names, so that a bad ClipMode is answered with "one of None, SoftClip (or
    // its number)".
    for (size_t i = 0; i < names.Members().size(); ++i) {
        if (i) expected += ", ";
        expected += names.Members()[i].first;
    }
    expected += " (or its number)";
    std::string found;
    if (j.is_string()) {
        found = '"';
        found += j.get<std::string>();
        found += '"';
    } else {
        found = j.dump();
    }
    Warn(Label(f), std::string(names.TypeName()) + ": expected " + expected + ", found " + found +
                       "; the default is kept");
    return false;
}

bool FieldBinder::ReadEnumField(const char* name, int& value, const EnumInfo& names) {
    const Json* j = Find(name);
    if (!j) return false;
    return ReadEnum(*j, {name, -1}, value, names);
}

// ---- Field --------------------------------------------------------------------------------------

#define QM_FIELD_OVERLOAD(Type)                              \
    bool FieldBinder::Field(const char* name, Type& value) { \
        const Json* j = Find(name);                          \
        return j && ReadElement(*j, {name, -1}, value);      \
    }
// Each line makes the Field overload of one type. It returns false when the field is missing or
// does not fit, and leaves value untouched then. Callers lean on this: they pass in the present
// value and act only on true. Index -1 tells Label that this is no array element.
QM_FIELD_OVERLOAD(float)
QM_FIELD_OVERLOAD(double)
QM_FIELD_OVERLOAD(int)
QM_FIELD_OVERLOAD(int64_t)
QM_FIELD_OVERLOAD(bool)
QM_FIELD_OVERLOAD(std::string)
QM_FIELD_OVERLOAD(Vec2)
QM_FIELD_OVERLOAD(Vec3)
QM_FIELD_OVERLOAD(Color)
QM_FIELD_OVERLOAD(Rect)
QM_FIELD_OVERLOAD(Ref<Node>)
#undef QM_FIELD_OVERLOAD

bool FieldBinder::Custom(const char* name, const std::function<void(const Json&)>& read) {
    const Json* j = Find(name);
    if (!j) return false;
    // The return value says only that the field is there; what the reader makes of its contents is
    // not reported back. An empty reader is allowed and just marks the field as read.
    if (read) read(*j);
    return true;
}

AtlasPtr FieldBinder::LoadAtlas(const std::string& path) {
    Engine* engine = Engine::Current();
    if (!engine) {
        // A null result is passed on by Sprite::BindFields to SetAtlas, so the sprite is left
        // without an atlas.
        Warn("atlas", "no engine is running, so the atlas \"" + path + "\" cannot be loaded");
        return nullptr;
    }
    return engine->GetAtlases().Load(path);
}

TexturePtr FieldBinder::LoadTexture(const std::string& path) {
    Engine* engine = Engine::Current();
    if (!engine) {
        Warn("texture", "no engine is running, so the texture \"" + path + "\" cannot be loaded");
        return nullptr;
    }
    TexturePtr texture = engine->GetTextures().Load(path);
    // Adds the layout and node to the log, which tells a writer where the bad path stands. The
    // null is still returned and reaches SetTexture.
    if (!texture) Warn("texture", "the texture \"" + path + "\" is missing");
    return texture;
}

// ==== toolkit bindings ===========================================================================

void Widget::BindFields(FieldBinder& b) {
    // Written straight into the member, unlike the fields below, so the MarkAsChanged at the end
    // is needed to make a new depth known.
    b.Field("depth", m_Depth);
    // The value is read into a copy and then given to the setter, so m_Color changes only through
    // SetColor and only when the layout has the field.
    Color color = m_Color;
    if (b.Field("color", color)) SetColor(color);
    // Must follow "color", which may carry an alpha of its own: "#FF000080" together with an alpha
    // of 1 ends up opaque.
    float alpha = m_Color.a;
    if (b.Field("alpha", alpha)) SetAlpha(alpha);
    Vec2 size = m_Size;
    if (b.Field("size", size)) SetSize(size);
    Pivot pivot = m_Pivot;
    if (b.Field("pivot", pivot, PivotNames())) SetPivot(pivot);
    MarkAsChanged();
}

void Panel::BindFields(FieldBinder& b) {
    // Depth and the clipping fields are written directly, while alpha goes through its setter. The
    // build scope is still open at this point, so the hooks have yet to run and will find the
    // finished values.
    b.Field("depth", m_Depth);
    float alpha = m_Alpha;
    if (b.Field("alpha", alpha)) SetAlpha(alpha);
    b.Field("clipping", m_Clipping, ClipModeNames());
    b.Field("clipRegion", m_ClipRegion);
    b.Field("softness", m_Softness);
    b.Field("clipOffset", m_ClipOffset);
}

void Camera::BindFields(FieldBinder& b) {
    float size = m_OrthographicSize;
    if (b.Field("orthographicSize", size)) SetOrthographicSize(size);
    b.Field("depth", m_Depth);
    b.Field("viewPosition", m_ViewPosition);
}

void Sprite::BindFields(FieldBinder& b) {
    // The shared widget fields come first, so the sprite's own settings are applied on top of
    // them.
    Widget::BindFields(b);
    std::string atlas;
    // An empty path means no atlas and loads nothing. The atlas is set before the sprite name
    // below, so the name is given to a sprite that already has its atlas.
    if (b.Field("atlas", atlas)) SetAtlas(atlas.empty() ? nullptr : b.LoadAtlas(atlas));
    std::string name = m_SpriteName;
    if (b.Field("sprite", name)) SetSpriteName(name);
    SpriteType type = m_Type;
    // "type" names the component class in a layout, so the sprite's own type has another key.
    if (b.Field("spriteType", type, SpriteTypeNames())) SetType(type);
    FillDirection direction = m_FillDirection;
    if (b.Field("fillDirection", direction, FillDirectionNames())) SetFillDirection(direction);
    float amount = m_FillAmount;
    if (b.Field("fillAmount", amount)) SetFillAmount(amount);
    bool invert = m_FillInvert;
    if (b.Field("fillInvert", invert)) SetFillInvert(invert);
    Flip flip = m_Flip;
    if (b.Field("flip", flip, FlipNames())) SetFlip(flip);
    bool pixelPerfect = false;
    // Kept at the end so that it works on the atlas, sprite name and type read above. It is an
    // action and no stored setting: false does the same as leaving the field out.
    if (b.Field("pixelPerfect", pixelPerfect) && pixelPerfect) MakePixelPerfect();
}

void TexturedWidget::BindFields(FieldBinder& b) {
    Widget::BindFields(b);
    std::string texture;
    // Null reaches SetTexture both for an empty path and for a texture that could not be loaded;
    // only the second is logged.
    if (b.Field("texture", texture)) SetTexture(texture.empty() ? nullptr : b.LoadTexture(texture));
    Rect uv = m_UVRect;
    if (b.Field("uvRect", uv)) SetUVRect(uv);
    Color tint = m_Color;
    if (b.Field("tint", tint)) SetTint(tint);
    AspectMode aspect = m_Aspect;
    if (b.Field("aspect", aspect, AspectModeNames())) SetAspect(aspect);
    bool pixelPerfect = false;
    // Comes after the texture, UV rectangle and aspect mode, so that it acts on their final
    // values.
    if (b.Field("pixelPerfect", pixelPerfect) && pixelPerfect) MakePixelPerfect();
}

// ==== LayoutTemplate =============================================================================

LayoutTemplate::LayoutTemplate(std::string path, std::unique_ptr<Json> root)
    : m_Path(std::move(path)), m_Root(root ? std::move(root) : std::make_unique<Json>(Json::object())) {}

LayoutTemplate::~LayoutTemplate() = default;

// ==== building ===================================================================================

namespace {

// A component waiting for the second phase.
struct PendingBind {
    Component* component;     // made in the first phase
    const Json* fields;       // its JSON object (inside the layout, which outlives the build)
    // An index and not a reference, because nodePaths moves its strings when it grows during the
    // build.
    size_t nodePath;          // index into the build's node paths
    const std::string* type;  // its class name (inside the layout)
};

struct Build {
    Scene& scene;                        // where the nodes go
    const std::string& file;             // layout name, for messages
    std::vector<std::string> nodePaths;  // path of every node with components, for messages
    std::vector<PendingBind> binds;      // components to bind, in tree order
};

void ReadTransform(FieldBinder& nb, Node* node) {
    // Each value starts from the node's own, so a two-number position or scale keeps the node's z.
    Vec3 position = node->LocalPosition();
    if (nb.Field("position", position)) node->SetLocalPosition(position);
    Vec3 scale = node->LocalScale();
    if (nb.Field("scale", scale)) node->SetLocalScale(scale);
    // Looked up by hand because the field has two forms: 90 becomes the angles (0, 0, 90), while
    // an array goes through Field, which also writes the warning for any other kind.
    if (const Json* r = nb.Find("rotation")) {
        if (r->is_number()) {
            // A single number turns about z, the common 2D case.
            node->SetLocalEulerAngles({0, 0, static_cast<float>(r->get<double>())});
        } else {
            Vec3 euler = node->LocalEulerAngles();
            if (nb.Field("rotation", euler)) node->SetLocalEulerAngles(euler);
        }
    }
}

// Templates nest their nodes at most this deep; deeper children are skipped (a template from a
// bundle must not run the builder's recursion, or the scene's, off the stack).
constexpr int kMAX_NODE_DEPTH = 64;

// Creates one node under parent, adds its components unbound and then calls itself for the
// children. A node therefore exists before its children, and build.binds ends up in tree order,
// parents first. Only a warning marks a bad entry; the rest of the tree is still built. j must
// outlive the build, since the queue points into it.
Node* BuildNode(Build& build, const Json& j, const std::string& defaultName, Node* parent,
                const std::string& parentPath, int depth) {
    std::string name = defaultName;
    {
        // The path in messages needs the name, yet a bad name needs a path to be reported under. A
        // first binder settles this by using the default name: a child of "Menu" whose name is a
        // number is reported as "Menu/Node" and keeps the name "Node".
        const std::string unnamedPath = parentPath.empty() ? defaultName : parentPath + "/" + defaultName;
        FieldBinder probe(j, nullptr, build.file, unnamedPath, "");
        probe.Field("name", name);
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    Node* node = build.scene.CreateNode(name, parent);
    // Has no root, since the fields of a node itself hold no references to other nodes.
    FieldBinder nb(j, nullptr, build.file, path, "");
    // The name was read by the probe, whose list of read names is gone; this lookup marks it for
    // nb, or ReportUnreadFields would call "name" unknown.
    nb.Find("name");
    std::string tag;
    if (nb.Field("tag", tag)) node->SetTag(std::move(tag));
    bool active = true;
    if (nb.Field("active", active)) node->SetActive(active);
    ReadTransform(nb, node);

    if (const Json* components = nb.Find("components")) {
        if (!components->is_array()) {
            nb.Warn("components",
                    std::string("expected a list of components, found ") + components->type_name());
        } else {
            for (size_t i = 0; i < components->size(); ++i) {
                const Json& c = (*components)[i];
                const std::string where = "components[" + std::to_string(i) + "]";
                auto type = c.is_object() ? c.find("type") : c.end();
                if (!c.is_object() || type == c.end() || !type->is_string()) {
                    nb.Warn(where, "a component must be an object with a \"type\" text; it is skipped");
                    // Costs only this entry; the components after it are still made, and their
                    // index in later messages is still their place in the list.
                    continue;
                }
                // Must stay a reference into the layout: its address goes into the PendingBind and
                // is used after this loop has ended.
                const std::string& typeName = type->get_ref<const std::string&>();
                std::unique_ptr<Component> made = ComponentRegistry::Instance().Create(typeName);
                if (!made) {
                    nb.Warn(where, "unknown component type \"" + typeName + "\"; it is skipped");
                    continue;
                }
                Component* added = node->AddComponent(std::move(made));
                // Components of one node are queued together, before its children are visited, so
                // comparing with the last entry is enough: three components on one node store its
                // path once.
                if (build.nodePaths.empty() || build.nodePaths.back() != path)
                    build.nodePaths.push_back(path);
                build.binds.push_back({added, &c, build.nodePaths.size() - 1, &typeName});
            }
        }
    }
    if (const Json* children = nb.Find("children")) {
        if (!children->is_array()) {
            nb.Warn("children", std::string("expected a list of nodes, found ") + children->type_name());
        } else if (depth + 1 >= kMAX_NODE_DEPTH && !children->empty()) {
            // The root has depth 0, so a node at depth 63 stands on the 64th level and is the
            // deepest one built. An empty list of children there brings no warning.
            nb.Warn("children",
                    "nodes nested deeper than " + std::to_string(kMAX_NODE_DEPTH) + " levels are skipped");
        } else {
            for (size_t i = 0; i < children->size(); ++i) {
                const Json& child = (*children)[i];
                if (!child.is_object()) {
                    nb.Warn("children[" + std::to_string(i) + "]",
                            "a child must be a node object; it is skipped");
                    continue;
                }
                // Children without a name all become "Node" and so share one path in messages.
                BuildNode(build, child, "Node", node, path, depth + 1);
            }
        }
    }
    // Placed after the lookups of name, tag, active, transform, components and children, so only
    // keys that none of them asked for are left to report.
    nb.ReportUnreadFields();
    return node;
}

// The last part of a resource path ("Prefabs/UI/Common/UIToast" -> "UIToast").
std::string LastPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path that ends in a slash leaves nothing after it, and the root then gets the name
    // "Layout". A path without a slash is used whole.
    return last.empty() ? std::string("Layout") : last;
}

// ---- the loader of each engine

struct EngineLoader {
    Engine* engine;                        // the engine the loader reads for
    // Held by pointer, so the address that Current returns stays the same when the vector of
    // entries grows.
    std::unique_ptr<LayoutLoader> loader;  // its loader
};

// Kept for the whole run and never destroyed, so an engine that outlives static destruction can
// still drop its entry safely.
std::vector<EngineLoader>& EngineLoaders() {
    static auto* loaders = new std::vector<EngineLoader>();
    return *loaders;
}

// Drops an engine's loader when the engine is destroyed. The watch is held by a focus listener of
// that engine: the engine destroys its listeners with itself, and with them the watch. (An engine
// address can be reused by the next engine, so the address alone cannot tell engines apart.)
struct EngineWatch {
    explicit EngineWatch(Engine* e) : engine(e) {}
    // Copying is ruled out because the destructor of a copy would drop the loader while the engine
    // still runs.
    EngineWatch(const EngineWatch&) = delete;
    EngineWatch& operator=(const EngineWatch&) = delete;
    Engine* engine;  // the engine watched
    ~EngineWatch() {
        std::erase_if(EngineLoaders(), [this](const EngineLoader& e) { return e.engine == engine; });
    }
};

}  // namespace

// ==== LayoutLoader ===============================================================================

LayoutLoader::LayoutLoader(Resources& resources) : m_Resources(resources) {}
LayoutLoader::~LayoutLoader() = default;

void LayoutLoader::SetReportUnknownFields(bool report) {
    // One flag for all loaders. Switch it between builds: Find notes names only while it is on, so
    // turning it on halfway would report fields that had already been read.
    g_ReportUnknownFields = report;
}

LayoutLoader* LayoutLoader::Current() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    auto& loaders = EngineLoaders();
    // Each engine gets its loader at the first request, and with it a template cache of its own.
    // The pointer returned belongs to this list and ends with the engine, so callers should ask
    // again and not keep it.
    for (auto& e : loaders) {
        if (e.engine == engine) return e.loader.get();
    }
    loaders.push_back({engine, std::make_unique<LayoutLoader>(engine->GetResources())});
    LayoutLoader* loader = loaders.back().loader.get();
    // Shared, because the listener may be copied: the copies then hold one watch, which ends with
    // the last of them.
    auto watch = std::make_shared<EngineWatch>(engine);
    // Does nothing when the focus changes; it is there for its capture, which keeps the watch
    // alive as long as the engine keeps the listener.
    engine->AddFocusListener([watch](bool) {});
    return loader;
}

LayoutTemplatePtr LayoutLoader::LoadTemplate(const std::string& path) {
    // A template is read once for each loader, so a file changed later is not seen through the
    // same path. Failures are not stored: after a missing or broken file the next call tries
    // again.
    if (auto it = m_Cache.find(path); it != m_Cache.end()) return it->second;
    std::optional<std::string> text = m_Resources.LoadText(path);
    if (!text) {
        Log::Warning("layout \"" + path + "\" is missing (no " + path + ".json in the resource folders)");
        return nullptr;
    }
    // The last argument turns exceptions off, so broken text comes back as a discarded value,
    // which is tested next.
    auto root = std::make_unique<Json>(Json::parse(*text, nullptr, false));
    if (root->is_discarded()) {
        Log::Warning("layout \"" + path + "\" is not valid JSON; nothing is built");
        return nullptr;
    }
    if (!root->is_object()) {
        Log::Warning("layout \"" + path + "\" must be one node object, found " +
                     std::string(root->type_name()));
        return nullptr;
    }
    auto layout = std::make_shared<const LayoutTemplate>(path, std::move(root));
    m_Cache.emplace(path, layout);
    return layout;
}

Node* LayoutLoader::Instantiate(const std::string& path, Node* parent) {
    // This local pointer keeps the template alive during the build, when the queued binds point
    // into its JSON.
    LayoutTemplatePtr layout = LoadTemplate(path);
    return layout ? Instantiate(*layout, parent) : nullptr;
}

Node* LayoutLoader::Instantiate(const LayoutTemplate& layout, Node* parent) {
    return Instantiate(layout.Root(), layout.Path(), parent);
}

Node* LayoutLoader::Instantiate(const Json& layout, const std::string& name, Node* parent) {
    if (!layout.is_object()) {
        Log::Warning("layout \"" + name + "\" must be one node object; nothing is built");
        return nullptr;
    }
    Scene* scene =
        parent ? &parent->GetScene() : (Engine::Current() ? &Engine::Current()->GetScene() : nullptr);
    if (!scene) {
        Log::Warning("layout \"" + name +
                     "\": no parent and no running engine, so there is no scene to build in");
        return nullptr;
    }
    // Must come before BuildNode, which would otherwise skip the toolkit's own components as
    // unknown types.
    RegisterToolkitComponents();

    // Holds the hooks back until this function returns. Without it they could run as components
    // are added in phase 1, before any field has been bound.
    Scene::BuildScope scope(*scene);
    Build build{*scene, name, {}, {}};
    // Phase 1: every node and component.
    Node* root = BuildNode(build, layout, LastPart(name), parent, "", 0);
    // Phase 2: every field, now that every node a reference may name exists.
    for (const PendingBind& p : build.binds) {
        // Gets the new root, against which node paths are resolved, along with the path and class
        // name queued in phase 1 for its messages.
        FieldBinder binder(*p.fields, root, name, build.nodePaths[p.nodePath], *p.type);
        // Used already by BuildNode to pick the class; looked up again only so that it is not
        // reported as unknown.
        binder.Find("type");
        bool enabled = true;
        // Handled here for every component, so no BindFields has to read "enabled" itself.
        if (binder.Field("enabled", enabled)) p.component->SetEnabled(enabled);
        p.component->BindFields(binder);
        binder.ReportUnreadFields();
    }
    // The scope ends here: the hooks of the whole tree run now.
    return root;
}

// ==== Layout =====================================================================================

namespace {
LayoutLoader* CurrentLoaderOrWarn(const std::string& what) {
    LayoutLoader* loader = LayoutLoader::Current();
    // Current returns null only when there is no engine, so this message names the one possible
    // cause.
    if (!loader) Log::Warning("layout \"" + what + "\": no engine is running, so nothing is built");
    return loader;
}
}  // namespace

Node* Layout::Instantiate(const std::string& path, Node* parent) {
    // Like the calls below, this goes to the loader of the current engine, so templates are cached
    // together with those asked for through LayoutLoader::Current.
    LayoutLoader* loader = CurrentLoaderOrWarn(path);
    return loader ? loader->Instantiate(path, parent) : nullptr;
}

Node* Layout::Instantiate(const LayoutTemplate& layout, Node* parent) {
    LayoutLoader* loader = CurrentLoaderOrWarn(layout.Path());
    return loader ? loader->Instantiate(layout, parent) : nullptr;
}

Node* Layout::Instantiate(const Json& layout, const std::string& name, Node* parent) {
    // A running engine is required here even when a parent is given, whereas
    // LayoutLoader::Instantiate is content with the parent's scene.
    LayoutLoader* loader = CurrentLoaderOrWarn(name);
    return loader ? loader->Instantiate(layout, name, parent) : nullptr;
}

LayoutTemplatePtr Layout::LoadTemplate(const std::string& path) {
    LayoutLoader* loader = CurrentLoaderOrWarn(path);
    return loader ? loader->LoadTemplate(path) : nullptr;
}

}  // namespace Quillmoth
