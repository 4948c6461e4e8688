// Layout bindings of the toolkit classes beyond widgets, panels, cameras and sprites: labels, touch
// areas and the event system, buttons, scroll views, grids, toggles, sliders, input fields,
// particles, tweens and animation clips.
//
// Each class's fields are read by a Bind<Class> function through the class's public setters. The
// headers of these classes do not declare BindFields, so the registry makes a thin subclass
// (BoundFromLayout<Class, Bind>) whose BindFields override calls that function; the object is still
// a Class in every way (ClassName, GetComponent<Class>, cloning). Once a header declares
// `void BindFields(FieldBinder& b) override;`, its definition is `Bind<Class>(b, *this)` and the
// class registers itself directly.
// Thread rule: main thread only.
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/animation.h"
#include "platform/button.h"
#include "platform/curve.h"
#include "platform/grid.h"
#include "platform/inputfield.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/particles.h"
#include "platform/scrollview.h"
#include "platform/slider.h"
#include "platform/toggle.h"
#include "platform/touch.h"
#include "platform/tween.h"

namespace Quillmoth {

namespace {

using Json = nlohmann::json;

// A Class whose layout fields are read by `Bind`.
template <class T, void (*Bind)(FieldBinder&, T&)>
class BoundFromLayout final : public T {
public:
    // Replaces whatever BindFields the class inherits, so fields of a base class are read only
    // when Bind asks for them itself, as BindLabel and BindParticles do for Widget.
    void BindFields(FieldBinder& b) override { Bind(b, *this); }
};

// Bind is a template argument, so each pair of class and function makes its own subclass and
// nothing has to be stored in the object.
template <class T, void (*Bind)(FieldBinder&, T&)>
void RegisterBound(ComponentRegistry& r, const char* name) {
    // The result of Register is dropped: when the name is taken already, the earlier factory stays
    // and this one is discarded.
    r.Register(name, [] { return std::unique_ptr<Component>(std::make_unique<BoundFromLayout<T, Bind>>()); });
}

// ---- name tables of the enumerations declared without names
static_assert(static_cast<int>(TextAlignment::Right) == 3, "the TextAlignment names follow its declaration");
// Each of these asserts pins the last name of a list to its position counted from zero:
// ClampContent is fourth in its list, so it must be 3. An enumerator inserted before it changes
// that number and stops the build. Reordering earlier members or appending one leaves the number
// alone, so the name list has to be changed by hand along with it.
static_assert(static_cast<int>(TextOverflow::ClampContent) == 3,
              "the TextOverflow names follow its declaration");
static_assert(static_cast<int>(TextEffect::Outline4) == 3, "the TextEffect names follow its declaration");
static_assert(static_cast<int>(ScrollMovement::Horizontal) == 1,
              "the ScrollMovement names follow its declaration");
static_assert(static_cast<int>(Grid::Sorting::Custom) == 2, "the Grid::Sorting names follow its declaration");
static_assert(static_cast<int>(Slider::FillMode::Scale) == 1,
              "the Slider::FillMode names follow its declaration");
static_assert(static_cast<int>(TweenStyle::PingPong) == 2, "the TweenStyle names follow its declaration");

// The table is parsed on the first call and lives until the process ends, so callers may hold on
// to the reference.
#define QM_NAMES(Function, Type, Members)                            \
    const EnumInfo& Function() {                                     \
        static const EnumInfo info = EnumInfo::Parse(Type, Members); \
        return info;                                                 \
    }
// These strings are what template files spell out, so renaming one here makes existing templates
// that use it fall back to the default with a warning.
QM_NAMES(TextAlignmentNames, "TextAlignment", "Automatic, Left, Center, Right")
QM_NAMES(TextOverflowNames, "TextOverflow", "ResizeFreely, ResizeHeight, Shrink, ClampContent")
QM_NAMES(TextEffectNames, "TextEffect", "None, Shadow, Outline, Outline4")
QM_NAMES(ScrollMovementNames, "ScrollMovement", "Vertical, Horizontal")
QM_NAMES(ArrangementNames, "Grid::Arrangement", "Horizontal, Vertical")
QM_NAMES(SortingNames, "Grid::Sorting", "None, Alphabetic, Custom")
QM_NAMES(CheckmarkModeNames, "Toggle::CheckmarkMode", "Alpha, Active")
QM_NAMES(SliderDirectionNames, "Slider::Direction", "LeftToRight, BottomToTop")
QM_NAMES(FillModeNames, "Slider::FillMode", "Size, Scale")
QM_NAMES(TweenStyleNames, "TweenStyle", "Once, Loop, PingPong")
QM_NAMES(TweenPlayNames, "TweenPlay", "None, Forward, Reverse")
#undef QM_NAMES

// ---- curves -------------------------------------------------------------------------------------

// One key: [time, value] or [time, value, in, out], or {"time", "value", "in", "out"}; a tangent may
// be "step" (infinite: the value holds until the next key).
bool ReadTangent(const Json& j, float& out) {
    // Integers and fractions both pass is_number. The output is written only on success, so a
    // refused tangent leaves the key's own value in place.
    if (j.is_number()) {
        out = static_cast<float>(j.get<double>());
        return true;
    }
    if (j.is_string() && j.get_ref<const std::string&>() == "step") {
        // JSON has no literal for infinity, which is why the format uses a word for it.
        out = std::numeric_limits<float>::infinity();
        return true;
    }
    return false;
}

// May leave the key half filled when it returns false, for instance with time and value set but a
// bad tangent. ReadCurve relies on dropping the key in that case.
bool ReadKey(const Json& j, Keyframe& key) {
    // Only two or four elements are accepted. A list of three, with one tangent and not the other,
    // falls through to the final return false.
    if (j.is_array() && (j.size() == 2 || j.size() == 4)) {
        if (!j[0].is_number() || !j[1].is_number()) return false;
        key.time = static_cast<float>(j[0].get<double>());
        key.value = static_cast<float>(j[1].get<double>());
        // The size test comes first so that j[2] and j[3] are never touched on a short list. For
        // example [0.5, 2, 0, "step"] gives time 0.5, value 2, a flat in tangent and an infinite
        // out tangent.
        return j.size() == 2 || (ReadTangent(j[2], key.inTangent) && ReadTangent(j[3], key.outTangent));
    }
    if (j.is_object()) {
        auto t = j.find("time"), v = j.find("value");
        // Both iterators are compared with end() before they are dereferenced; the order of these
        // tests matters.
        if (t == j.end() || v == j.end() || !t->is_number() || !v->is_number()) return false;
        key.time = static_cast<float>(t->get<double>());
        key.value = static_cast<float>(v->get<double>());
        // In the object form each tangent is optional by itself: a missing one keeps the default
        // of Keyframe, while one that is present but unreadable rejects the key.
        if (auto in = j.find("in"); in != j.end() && !ReadTangent(*in, key.inTangent)) return false;
        if (auto o = j.find("out"); o != j.end() && !ReadTangent(*o, key.outTangent)) return false;
        return true;
    }
    return false;
}

// A curve: "Linear" or "EaseInOut" (0 to 1 over 0 to 1), a list of keys, or
// {"keys": [...], "linear": true} (tangents made straight between the keys).
bool ReadCurve(const Json& j, Curve& out) {
    // A string can only be one of the two preset names; any other text is an error and never falls
    // through to the key list.
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        if (name == "Linear")
            out = Curve::Linear(0, 0, 1, 1);
        else if (name == "EaseInOut")
            out = Curve::EaseInOut(0, 0, 1, 1);
        else
            return false;
        return true;
    }
    // Points at the list of keys wherever it is, so the bare list and the object form share the
    // loop below. It refers into the caller's JSON and copies nothing.
    const Json* keys = &j;
    bool linear = false;
    if (j.is_object()) {
        auto k = j.find("keys");
        if (k == j.end()) return false;
        keys = &*k;
        if (auto l = j.find("linear"); l != j.end()) {
            // Only true or false is accepted; a number such as 1 rejects the whole curve.
            if (!l->is_boolean()) return false;
            linear = l->get<bool>();
        }
    }
    if (!keys->is_array()) return false;
    // Keys are gathered in a local curve and moved to the output at the end, so one bad key leaves
    // the caller's curve as it was. An empty list is valid and gives a curve without keys.
    Curve curve;
    for (const Json& k : *keys) {
        // Made anew for each element, so tangents of one key cannot carry over to the next that
        // leaves them out.
        Keyframe key;
        if (!ReadKey(k, key)) return false;
        curve.AddKey(key);
    }
    // Has to wait for the last key, because a straight tangent depends on the neighbouring keys.
    if (linear) curve.MakeLinear();
    out = std::move(curve);
    return true;
}

// Binds a curve field; true when it was present and valid.
bool CurveField(FieldBinder& b, const char* name, Curve& out) {
    // Custom reports only that the field was present. Whether it was also valid has to come out of
    // the callback through this flag, or callers would apply a curve that was never read.
    bool ok = false;
    b.Custom(name, [&](const Json& j) {
        ok = ReadCurve(j, out);
        if (!ok) {
            b.Warn(name,
                   "expected a curve (\"Linear\", \"EaseInOut\", a list of [time, value(, in, out)] keys, or "
                   "{\"keys\": [...], \"linear\": true}); the default is kept");
        }
    });
    return ok;
}

// ---- text ---------------------------------------------------------------------------------------

void BindLabel(FieldBinder& b, Label& l) {
    // The qualified name is essential: BindFields is virtual and the object is a BoundFromLayout,
    // so a plain l.BindFields(b) would come straight back here and recurse without end.
    l.Widget::BindFields(b);
    std::string text;
    if (b.Field("text", text)) l.SetText(text);
    // The pattern of all the binders below: a local starts from the current value, and the setter
    // runs only when Field returns true. A missing or wrong key therefore triggers no setter at
    // all and keeps the class's default.
    bool markup = l.SupportMarkup();
    if (b.Field("markup", markup)) l.SetSupportMarkup(markup);
    std::string font;
    if (b.Field("font", font)) l.SetFontName(font);
    int size = l.FontSize();
    if (b.Field("fontSize", size)) l.SetFontSize(size);
    TextAlignment alignment = l.Alignment();
    if (b.Field("alignment", alignment, TextAlignmentNames())) l.SetAlignment(alignment);
    TextOverflow overflow = l.Overflow();
    if (b.Field("overflow", overflow, TextOverflowNames())) l.SetOverflow(overflow);
    int lines = l.MaxLineCount();
    if (b.Field("maxLines", lines)) l.SetMaxLineCount(lines);
    Vec2 spacing = l.Spacing();
    if (b.Field("spacing", spacing)) l.SetSpacing(spacing);
    TextEffect effect = l.Effect();
    if (b.Field("effect", effect, TextEffectNames())) l.SetEffect(effect);
    Color effectColor = l.EffectColor();
    if (b.Field("effectColor", effectColor)) l.SetEffectColor(effectColor);
    Vec2 distance = l.EffectDistance();
    if (b.Field("effectDistance", distance)) l.SetEffectDistance(distance);
}

// ---- touch --------------------------------------------------------------------------------------

void BindTouchArea(FieldBinder& b, TouchArea& t) {
    Vec2 size = t.Size();
    if (b.Field("size", size)) t.SetSize(size);
    Vec2 center = t.Center();
    if (b.Field("center", center)) t.SetCenter(center);
    // The zero is only a placeholder. Without the key no override is set, whereas an explicit
    // "depth": 0 does set one.
    int depth = 0;
    if (b.Field("depth", depth)) t.SetDepthOverride(depth);
    // Takes the widget's rectangle: the widget must come before the touch area on the node.
    bool fit = false;
    // Comes after size and center so that the widget's rectangle has the last word when a template
    // gives both. Writing false is the same as leaving the key out.
    if (b.Field("fitToWidget", fit) && fit) t.FitToWidget();
}

void BindEventSystem(FieldBinder& b, UIEventSystem& e) {
    float threshold = e.DragThreshold();
    if (b.Field("dragThreshold", threshold)) e.SetDragThreshold(threshold);
    bool enabled = e.InputEnabled();
    if (b.Field("inputEnabled", enabled)) e.SetInputEnabled(enabled);
}

void BindButton(FieldBinder& b, Button& button) {
    // Pairs each JSON key with the state it colours. The states are independent, so a template may
    // give just one, and the others keep their colours.
    static const std::pair<const char*, Button::State> kColors[] = {
        {"normalColor", Button::State::Normal},
        {"hoverColor", Button::State::Hover},
        {"pressedColor", Button::State::Pressed},
        {"disabledColor", Button::State::Disabled},
    };
    for (const auto& [name, state] : kColors) {
        Color c = button.GetStateColor(state);
        if (b.Field(name, c)) button.SetStateColor(state, c);
    }
    Ref<Widget> target;
    // JSON null makes Field succeed with an empty reference, so the second test is needed: null
    // leaves the button's target alone, and SetTarget is never handed an empty one. The widget may
    // sit on a later node, since the whole tree exists before binding starts.
    if (b.Field("target", target) && target) button.SetTarget(target.Get());
    // Starting from the current offset matters here, because a list of two numbers keeps z: with
    // an offset of (0, 0, 5), [0, -4] gives (0, -4, 5).
    Vec3 offset = button.PressOffset();
    if (b.Field("pressOffset", offset)) button.SetPressOffset(offset);
    bool enabled = button.IsEnabled();
    // Bound after the colours and the target, so the setter runs with both already in place.
    if (b.Field("isEnabled", enabled)) button.SetIsEnabled(enabled);
}

// ---- lists and controls -------------------------------------------------------------------------

void BindScrollView(FieldBinder& b, ScrollView& s) {
    ScrollMovement movement = s.Movement();
    if (b.Field("movement", movement, ScrollMovementNames())) s.SetMovement(movement);
    Ref<Node> content;
    // Has no test for an empty reference, unlike the button's target: with JSON null the setter
    // still runs and receives the pointer of an empty reference.
    if (b.Field("content", content)) s.SetContent(content.Get());
    float threshold = s.DragThreshold();
    if (b.Field("dragThreshold", threshold)) s.SetDragThreshold(threshold);
    float damping = s.Damping();
    if (b.Field("damping", damping)) s.SetDamping(damping);
    // Neither rectangle starts from a current value, because a valid field replaces all four
    // numbers and an absent one never reaches the setter.
    Rect bounds;
    if (b.Field("contentBounds", bounds)) s.SetContentBounds(bounds);
    Rect view;
    if (b.Field("viewRect", view)) s.SetViewRect(view);
}

void BindGrid(FieldBinder& b, Grid& g) {
    // Width and height are two getters but one field, so a template has to give both: [80, 100]
    // sets width 80 and height 100.
    Vec2 cell{g.CellWidth(), g.CellHeight()};
    if (b.Field("cellSize", cell)) g.SetCellSize(cell.x, cell.y);
    Grid::Arrangement arrangement = g.GetArrangement();
    if (b.Field("arrangement", arrangement, ArrangementNames())) g.SetArrangement(arrangement);
    int perLine = g.MaxPerLine();
    if (b.Field("maxPerLine", perLine)) g.SetMaxPerLine(perLine);
    Pivot pivot = g.GetPivot();
    if (b.Field("pivot", pivot, PivotNames())) g.SetPivot(pivot);
    bool hide = g.HideInactive();
    if (b.Field("hideInactive", hide)) g.SetHideInactive(hide);
    Grid::Sorting sorting = g.GetSorting();
    if (b.Field("sorting", sorting, SortingNames())) g.SetSorting(sorting);
}

void BindToggle(FieldBinder& b, Toggle& t) {
    // The group and its rule are bound before the value, because Set at the end should already
    // work under them.
    int group = t.Group();
    if (b.Field("group", group)) t.SetGroup(group);
    bool noneAllowed = t.NoneAllowed();
    if (b.Field("noneAllowed", noneAllowed)) t.SetNoneAllowed(noneAllowed);
    Ref<Widget> checkmark;
    Toggle::CheckmarkMode mode = Toggle::CheckmarkMode::Alpha;
    // The result is ignored on purpose: without a valid mode, Alpha stays. The mode is only handed
    // over together with a checkmark, so a template that gives the mode alone changes nothing.
    b.Field("checkmarkMode", mode, CheckmarkModeNames());
    if (b.Field("checkmark", checkmark) && checkmark) t.SetCheckmark(checkmark.Get(), mode);
    bool value = t.Value();
    // Last, so that the state is applied with the group, its rule and the checkmark already known.
    if (b.Field("value", value)) t.Set(value, false);
}

void BindSlider(FieldBinder& b, Slider& s) {
    Slider::Direction direction = s.GetDirection();
    // Direction, steps and bar are set before the value for the same reason as in BindToggle: Set
    // must find the final set-up.
    if (b.Field("direction", direction, SliderDirectionNames())) s.SetDirection(direction);
    int steps = s.Steps();
    if (b.Field("steps", steps)) s.SetSteps(steps);
    Rect bar;
    if (b.Field("barRect", bar)) s.SetBarRect(bar);
    Ref<Widget> foreground;
    Slider::FillMode mode = Slider::FillMode::Size;
    // Works like the checkmark mode of a toggle: it takes effect only along with a foreground, and
    // Size is used when it is missing.
    b.Field("fillMode", mode, FillModeNames());
    if (b.Field("foreground", foreground) && foreground) s.SetForeground(foreground.Get(), mode);
    Ref<Node> thumb;
    if (b.Field("thumb", thumb) && thumb) s.SetThumb(thumb.Get());
    float value = s.Value();
    // Keep this after the foreground and the thumb, so that both are attached when the value is
    // set.
    if (b.Field("value", value)) s.Set(value, false);
}

void BindInputField(FieldBinder& b, InputField& f) {
    // FieldBinder has no overload for size_t, so the length travels through an int.
    int maxLength = static_cast<int>(f.MaxLength());
    if (b.Field("maxLength", maxLength)) {
        // The sign is tested before the cast, because -1 as a size_t would become the largest
        // possible length. Zero is passed on as it is.
        if (maxLength >= 0)
            f.SetMaxLength(static_cast<size_t>(maxLength));
        else
            b.Warn("maxLength", "must not be negative; the default is kept");
    }
    // One string serves three fields. That works because each setter runs only after its own Field
    // call has overwritten it, so text left from an earlier key is never passed on.
    std::string text;
    if (b.Field("defaultText", text)) f.SetDefaultText(text);
    if (b.Field("caret", text)) f.SetCaret(text);
    Ref<Widget> target;
    if (b.Field("target", target) && target) f.SetTarget(target.Get());
    // Follows maxLength, so the limit from the template is already set when the text arrives.
    if (b.Field("text", text)) f.SetText(text, false);
}

// ---- particles ----------------------------------------------------------------------------------

void BindParticles(FieldBinder& b, ParticleEmitter& p) {
    // Qualified for the same reason as in BindLabel: a virtual call would recurse.
    p.Widget::BindFields(b);
    float rate = p.EmissionRate();
    if (b.Field("rate", rate)) p.SetEmissionRate(rate);
    int burst = p.BurstCount();
    if (b.Field("burst", burst)) p.SetBurstCount(burst);
    float duration = p.Duration();
    if (b.Field("duration", duration)) p.SetDuration(duration);
    bool loop = p.Loop();
    if (b.Field("loop", loop)) p.SetLoop(loop);
    int maxParticles = p.MaxParticles();
    if (b.Field("maxParticles", maxParticles)) p.SetMaxParticles(maxParticles);
    bool playOnEnable = p.PlayOnEnable();
    if (b.Field("playOnEnable", playOnEnable)) p.SetPlayOnEnable(playOnEnable);
    bool ignore = p.IgnoreTimeScale();
    if (b.Field("ignoreTimeScale", ignore)) p.SetIgnoreTimeScale(ignore);
    // Shared by the three fields below, each written as a list of two numbers that go to the
    // setter in that order.
    Vec2 range;
    if (b.Field("lifetime", range)) p.SetLifetime(range.x, range.y);
    if (b.Field("startSpeed", range)) p.SetStartSpeed(range.x, range.y);
    if (b.Field("startSize", range)) p.SetStartSize(range.x, range.y);
    // Also shared. An absent direction or spread never reaches its setter, so the zero is not
    // applied by itself.
    float degrees = 0.0f;
    if (b.Field("direction", degrees)) p.SetDirection(degrees);
    if (b.Field("spread", degrees)) p.SetSpread(degrees);
    Vec2 gravity;
    if (b.Field("gravity", gravity)) p.SetGravity(gravity);
    Curve sizeOverLife;
    if (CurveField(b, "sizeOverLife", sizeOverLife)) p.SetSizeOverLife(std::move(sizeOverLife));
    std::vector<Color> colors;
    // One unreadable colour rejects the whole list with a warning of its own, so the count tested
    // here is the length as written. An empty list, a single colour or more than three set
    // nothing.
    if (b.Field("colorOverLife", colors)) {
        if (colors.size() == 2)
            p.SetColorOverLife(colors[0], colors[1]);
        else if (colors.size() == 3)
            p.SetColorOverLife(colors[0], colors[1], colors[2]);
        else
            b.Warn("colorOverLife", "expected two or three colours (start, end or start, middle, end)");
    }
    std::string texture;
    // An empty path is a deliberate request for no texture and skips the loader; leaving the key
    // out keeps the current one.
    if (b.Field("texture", texture)) p.SetTexture(texture.empty() ? nullptr : b.LoadTexture(texture));
}

// ---- tweens -------------------------------------------------------------------------------------

void BindTweenCommon(FieldBinder& b, Tween& t) {
    float seconds = t.Duration();
    if (b.Field("duration", seconds)) t.SetDuration(seconds);
    // The variable is filled again from the delay, so a duration just read does not leak into it.
    seconds = t.Delay();
    if (b.Field("delay", seconds)) t.SetDelay(seconds);
    TweenStyle style = t.Style();
    if (b.Field("style", style, TweenStyleNames())) t.SetStyle(style);
    bool ignore = t.IgnoreTimeScale();
    if (b.Field("ignoreTimeScale", ignore)) t.SetIgnoreTimeScale(ignore);
    Curve curve;
    if (CurveField(b, "curve", curve)) t.SetCurve(std::move(curve));
}

// What a tween does when it is built: nothing (the default), or play forwards or in reverse.
enum class TweenPlay { None, Forward, Reverse };

// Plays the tween when the layout asks for it; after from and to are bound.
void StartTween(FieldBinder& b, Tween& t) {
    TweenPlay play = TweenPlay::None;
    // A missing or wrong value leaves the tween untouched, and so does an explicit "None". Names
    // are matched to numbers by position, so the enumeration above and the TweenPlayNames list
    // must be changed together.
    if (!b.Field("play", play, TweenPlayNames())) return;
    if (play == TweenPlay::Forward) t.PlayForward();
    if (play == TweenPlay::Reverse) t.PlayReverse();
}

// V has to be the type of the tween's end points, since it chooses the Field overload and with it
// the JSON form that is accepted.
template <class T, class V>
void BindFromTo(FieldBinder& b, T& t) {
    BindTweenCommon(b, t);
    V v = t.From();
    if (b.Field("from", v)) t.SetFrom(v);
    // Loaded again from To, because a two-number list keeps z: with a current end of (0, 0, 5),
    // "to": [100, 0] must give (100, 0, 5) and not pick up the z of the start.
    v = t.To();
    if (b.Field("to", v)) t.SetTo(v);
    // Last, because playing needs duration, delay, curve and both ends in place. It happens while
    // fields are bound, thus before any Awake of the tree.
    StartTween(b, t);
}

void BindTweenPosition(FieldBinder& b, TweenPosition& t) {
    BindFromTo<TweenPosition, Vec3>(b, t);
}
void BindTweenScale(FieldBinder& b, TweenScale& t) {
    BindFromTo<TweenScale, Vec3>(b, t);
}
// The rotation is given as three numbers, like position and scale.
void BindTweenRotation(FieldBinder& b, TweenRotation& t) {
    BindFromTo<TweenRotation, Vec3>(b, t);
}
// The ends are single numbers here, not lists.
void BindTweenAlpha(FieldBinder& b, TweenAlpha& t) {
    BindFromTo<TweenAlpha, float>(b, t);
}
// The ends may be written in any form a Color field takes, such as "#RRGGBBAA".
void BindTweenColor(FieldBinder& b, TweenColor& t) {
    BindFromTo<TweenColor, Color>(b, t);
}

// ---- animation clips ----------------------------------------------------------------------------

struct TrackRecord {
    std::string path;                                 // node path from the animated node
    AnimProperty property = AnimProperty::PositionX;  // what the curve drives
    Curve curve;                                      // value over clip time
    // This static Bind is what lets Records be called without a reading function. The results are
    // ignored here and in the records below: a field that fails keeps the initial value above, so
    // a track without a property drives PositionX.
    static void Bind(FieldBinder& b, TrackRecord& r) {
        b.Field("path", r.path);
        b.Field("property", r.property);
        CurveField(b, "curve", r.curve);
    }
};

struct FrameKeyRecord {
    float time = 0.0f;  // seconds into the clip
    std::string frame;  // sprite frame shown from then on
    static void Bind(FieldBinder& b, FrameKeyRecord& r) {
        b.Field("time", r.time);
        b.Field("frame", r.frame);
    }
};

// Must come after FrameKeyRecord, whose Bind has to be visible for the call to Records.
struct SpriteTrackRecord {
    std::string path;                  // node whose widget shows the frames
    std::vector<FrameKeyRecord> keys;  // frame keys
    static void Bind(FieldBinder& b, SpriteTrackRecord& r) {
        b.Field("path", r.path);
        // Each level adds to the prefix of the messages, so a bad time in the third key of a
        // clip's first sprite track is reported under a name like
        // clips[1].spriteTracks[0].keys[2].time.
        b.Records("keys", r.keys);
    }
};

struct EventRecord {
    float time = 0.0f;  // seconds into the clip
    std::string name;   // event name
    static void Bind(FieldBinder& b, EventRecord& r) {
        b.Field("time", r.time);
        b.Field("name", r.name);
    }
};

struct ClipRecord {
    std::string name;                             // clip name
    float length = 0.0f;                          // seconds
    ClipWrap wrap = ClipWrap::Once;               // once or loop
    std::vector<TrackRecord> tracks;              // curve tracks
    std::vector<SpriteTrackRecord> spriteTracks;  // sprite frame tracks
    std::vector<EventRecord> events;              // events
    static void Bind(FieldBinder& b, ClipRecord& r) {
        b.Field("name", r.name);
        b.Field("length", r.length);
        // ClipWrap, like AnimProperty, is an enumeration with its own names, so no table is
        // passed.
        b.Field("wrap", r.wrap);
        b.Records("tracks", r.tracks);
        b.Records("spriteTracks", r.spriteTracks);
        b.Records("events", r.events);
    }
};

void BindAnimation(FieldBinder& b, Animation& a) {
    std::vector<ClipRecord> clips;
    // The records are read completely before any clip is made. An element that is not an object is
    // skipped with a warning, and the remaining clips are still added.
    if (b.Records("clips", clips)) {
        for (ClipRecord& c : clips) {
            AnimationClip clip(c.name, c.length, c.wrap);
            // The curves and event names can be moved out because the records are local and are
            // not used again.
            for (TrackRecord& t : c.tracks)
                clip.AddTrack(t.path, t.property, std::move(t.curve));
            // The nested lists are flattened: a track for "Body" with keys at 0 and 0.1 becomes
            // two AddSpriteFrame calls with the same path. A track without keys adds nothing.
            for (const SpriteTrackRecord& s : c.spriteTracks) {
                for (const FrameKeyRecord& k : s.keys)
                    clip.AddSpriteFrame(s.path, k.time, k.frame);
            }
            for (EventRecord& e : c.events)
                clip.AddEvent(e.time, std::move(e.name));
            a.AddClip(std::move(clip));
        }
    }
    float speed = a.Speed();
    if (b.Field("speed", speed)) a.SetSpeed(speed);
    bool ignore = a.IgnoreTimeScale();
    if (b.Field("ignoreTimeScale", ignore)) a.SetIgnoreTimeScale(ignore);
    // The default clip is named only after all clips have been added, so the setter can find it
    // among them.
    std::string clip = a.DefaultClip();
    if (b.Field("defaultClip", clip)) a.SetDefaultClip(clip);
    bool automatic = a.PlayAutomatically();
    // Stays last, when the clips, the speed and the default clip are all set.
    if (b.Field("playAutomatically", automatic)) a.SetPlayAutomatically(automatic);
}

}  // namespace

// Lies outside the unnamed namespace so that other toolkit code can call it; an explicit call also
// makes the linker keep this file in a static library. A new class needs a Bind function above and
// a line here, with the name exactly as templates write it in "type".
void RegisterMoreToolkitComponents(ComponentRegistry& r) {
    RegisterBound<Label, &BindLabel>(r, "Label");
    RegisterBound<TouchArea, &BindTouchArea>(r, "TouchArea");
    RegisterBound<UIEventSystem, &BindEventSystem>(r, "UIEventSystem");
    RegisterBound<Button, &BindButton>(r, "Button");
    RegisterBound<ScrollView, &BindScrollView>(r, "ScrollView");
    RegisterBound<Grid, &BindGrid>(r, "Grid");
    RegisterBound<Toggle, &BindToggle>(r, "Toggle");
    RegisterBound<Slider, &BindSlider>(r, "Slider");
    RegisterBound<InputField, &BindInputField>(r, "InputField");
    RegisterBound<ParticleEmitter, &BindParticles>(r, "ParticleEmitter");
    // Only the concrete tweens get a name. Tween is their shared base and is not registered here.
    RegisterBound<TweenPosition, &BindTweenPosition>(r, "TweenPosition");
    RegisterBound<TweenScale, &BindTweenScale>(r, "TweenScale");
    RegisterBound<TweenRotation, &BindTweenRotation>(r, "TweenRotation");
    RegisterBound<TweenAlpha, &BindTweenAlpha>(r, "TweenAlpha");
    RegisterBound<TweenColor, &BindTweenColor>(r, "TweenColor");
    RegisterBound<Animation, &BindAnimation>(r, "Animation");
}

}  // namespace Quillmoth
