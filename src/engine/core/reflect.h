// Component types describe themselves once: their name, the fields a scene file
// may set (and the dump shows), the operations that messages, delayed calls,
// button bindings and tween completions may call by name, and the method names
// their own data binds (checked when a scene loads).
//
//   PH_COMPONENT(Counter) {
//       t.field("count", &Counter::count);
//       t.method("Reset", &Counter::Reset);
//   }
//
// Each type is registered once, by name, in an explicit list:
//
//   ph::registerComponent<Counter>("Counter");
//
// The execution order of each type comes from one table the game gives
// (setExecutionOrder).
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"

namespace ph {

using json = nlohmann::json;

// Receives what reading a field needs beyond the value: errors, and object
// references that can only be resolved once the whole scene exists.
class FieldSink {
public:
    virtual ~FieldSink() = default;
    virtual void error(const std::string& message) = 0;
    // `path` is resolved later; `apply` gets the object or nullptr for null.
    virtual void deferRef(const std::string& path, std::function<void(GameObject*)> apply) = 0;
};

// Turns an object reference into the text a scene file would use.
std::string referencePath(const GameObject* target);

template <class T, class = void>
struct Codec;

template <>
struct Codec<bool> {
    static json write(bool v) { return v; }
    static void read(const json& j, bool& v, FieldSink& s) {
        if (!j.is_boolean()) return s.error("expected true or false");
        v = j.get<bool>();
    }
};
namespace detail {
// A number of the document as a float field holds it; false after reporting.
inline bool readFloat(const json& j, float& out, FieldSink& s) {
    if (!j.is_number()) return s.error("expected a number"), false;
    double d = j.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        return s.error("number out of range"), false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace detail

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static json write(T v) { return v; }
    static void read(const json& j, T& v, FieldSink& s) {
        if (!j.is_number_integer()) return s.error("expected a whole number");
        // Checked before converting: the conversion would wrap silently.
        bool fits = j.is_number_unsigned()
                        ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                        : j.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                              (std::is_unsigned_v<T> ||
                               j.get<std::int64_t>() <= static_cast<std::int64_t>(std::numeric_limits<T>::max()));
        if (!fits)
            return s.error("whole number out of range (" + std::to_string(std::numeric_limits<T>::min()) + " to " +
                           std::to_string(std::numeric_limits<T>::max()) + ")");
        v = j.get<T>();
    }
};
template <>
struct Codec<float> {
    static json write(float v) { return v; }
    static void read(const json& j, float& v, FieldSink& s) { detail::readFloat(j, v, s); }
};
template <>
struct Codec<double> {
    static json write(double v) { return v; }
    static void read(const json& j, double& v, FieldSink& s) {
        if (!j.is_number()) return s.error("expected a number");
        v = j.get<double>();
    }
};
template <>
struct Codec<std::string> {
    static json write(const std::string& v) { return v; }
    static void read(const json& j, std::string& v, FieldSink& s) {
        if (!j.is_string()) return s.error("expected a string");
        v = j.get<std::string>();
    }
};
template <>
struct Codec<Vec2> {
    static json write(Vec2 v) { return json::array({v.x, v.y}); }
    static void read(const json& j, Vec2& v, FieldSink& s) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return s.error("expected [x, y]");
        Vec2 r;
        if (detail::readFloat(j[0], r.x, s) && detail::readFloat(j[1], r.y, s)) v = r;
    }
};
template <>
struct Codec<Vec3> {
    static json write(Vec3 v) { return json::array({v.x, v.y, v.z}); }
    static void read(const json& j, Vec3& v, FieldSink& s) {
        if (!j.is_array() || (j.size() != 2 && j.size() != 3)) return s.error("expected [x, y, z]");
        for (auto& e : j)
            if (!e.is_number()) return s.error("expected [x, y, z]");
        Vec3 r{0, 0, 0};
        if (detail::readFloat(j[0], r.x, s) && detail::readFloat(j[1], r.y, s) &&
            (j.size() == 2 || detail::readFloat(j[2], r.z, s)))
            v = r;
    }
};
template <>
struct Codec<Color> {
    static json write(Color c) { return json::array({c.r, c.g, c.b, c.a}); }
    static void read(const json& j, Color& c, FieldSink& s) {
        if (j.is_string()) {  // "#rrggbb" or "#rrggbbaa", every digit hexadecimal
            const std::string& h = j.get_ref<const std::string&>();
            auto hex = [](char d) { return std::isxdigit(static_cast<unsigned char>(d)) != 0; };
            if ((h.size() == 7 || h.size() == 9) && h[0] == '#' && std::all_of(h.begin() + 1, h.end(), hex)) {
                auto byte = [&](size_t i) { return static_cast<float>(std::stoi(h.substr(i, 2), nullptr, 16)) / 255.0f; };
                c = {byte(1), byte(3), byte(5), h.size() == 9 ? byte(7) : 1.0f};
                return;
            }
            return s.error("expected a colour \"#rrggbb\" or [r, g, b, a]");
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return s.error("expected a colour [r, g, b, a]");
        for (auto& e : j)
            if (!e.is_number()) return s.error("expected a colour [r, g, b, a]");
        Color r{0, 0, 0, 1};
        if (detail::readFloat(j[0], r.r, s) && detail::readFloat(j[1], r.g, s) && detail::readFloat(j[2], r.b, s) &&
            (j.size() == 3 || detail::readFloat(j[3], r.a, s)))
            c = r;
    }
};
// An enum a scene may set declares how many values it has, beside it:
//   constexpr int enumCount(EnableOn) { return 2; }
// and takes the numbers 0 to count - 1 (anything else would be cast blindly).
template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static json write(T v) { return static_cast<int>(v); }
    static void read(const json& j, T& v, FieldSink& s) {
        constexpr int count = enumCount(T{});
        if (!j.is_number_integer()) return s.error("expected a whole number");
        bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() < static_cast<std::uint64_t>(count)
                                           : j.get<std::int64_t>() >= 0 && j.get<std::int64_t>() < count;
        if (!fits) return s.error("expected a whole number from 0 to " + std::to_string(count - 1));
        v = static_cast<T>(j.get<int>());
    }
};
template <>
struct Codec<GameObject*> {
    static json write(const GameObject* g) { return g ? json(referencePath(g)) : json(nullptr); }
    static void read(const json& j, GameObject*& v, FieldSink& s) {
        if (j.is_null()) { v = nullptr; return; }
        if (!j.is_string()) return s.error("expected an object path");
        s.deferRef(j.get<std::string>(), [&v](GameObject* g) { v = g; });
    }
};
template <>
struct Codec<Transform*> {
    static json write(const Transform* t) { return t ? json(referencePath(&t->gameObject())) : json(nullptr); }
    static void read(const json& j, Transform*& v, FieldSink& s) {
        if (j.is_null()) { v = nullptr; return; }
        if (!j.is_string()) return s.error("expected an object path");
        s.deferRef(j.get<std::string>(), [&v](GameObject* g) { v = g ? &g->transform() : nullptr; });
    }
};
// A reference to a component: the path of its object; the object must carry one.
template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static json write(const T* c) { return c ? json(referencePath(&c->gameObject())) : json(nullptr); }
    static void read(const json& j, T*& v, FieldSink& s) {
        if (j.is_null()) { v = nullptr; return; }
        if (!j.is_string()) return s.error("expected an object path");
        std::string path = j.get<std::string>();
        s.deferRef(path, [&v, &s, path](GameObject* g) {
            v = g ? g->getComponent<T>() : nullptr;
            if (g && !v) s.error("object \"" + path + "\" has no component of the needed type");
        });
    }
};
template <class T>
struct Codec<std::vector<T>> {
    static json write(const std::vector<T>& v) {
        json a = json::array();
        for (auto& e : v) a.push_back(Codec<T>::write(e));
        return a;
    }
    static void read(const json& j, std::vector<T>& v, FieldSink& s) {
        if (!j.is_array()) return s.error("expected a list");
        v.clear();
        v.resize(j.size());  // sized first: deferred references keep pointing at their slot
        for (size_t i = 0; i < j.size(); ++i) Codec<T>::read(j[i], v[i], s);
    }
};

struct FieldInfo {
    std::string name;
    std::function<json(const Component&)> get;
    std::function<void(Component&, const json&, FieldSink&)> set;  // empty: shown but not settable
    // Reads a value as `set` would, into a scratch value: finds every fault of
    // the value without a component (references are only collected).
    std::function<void(const json&, FieldSink&)> check;
};

struct MethodInfo {
    std::function<void(Component&, const Arg&)> call;
};

// A method a component's data names for calling later (a button's click, an
// animation state's event): `target` must carry a component that declares it.
struct MethodBinding {
    std::string field;  // where the name is written, "method", "states"
    const GameObject* target = nullptr;
    std::string method;
};
using BindingList = std::vector<MethodBinding>;

struct TypeInfo {
    std::string name;
    std::type_index id = typeid(void);
    int order = 0;  // execution order, lower runs first
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::map<std::string, MethodInfo, std::less<>> methods;
    // The method names each component of this type binds by name.
    std::vector<std::function<void(const Component&, BindingList&)>> bindings;
    // Looks at a component once the document that holds it is built and its
    // references resolved; a non-empty answer is a load error for that object.
    std::function<std::string(const Component&)> setupRules;
    // Objects carrying this type must have names no other such object of the
    // same load has (the name keys something kept, for example).
    bool uniqueNames = false;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
};

namespace detail {
template <class A>
bool argAs(const Arg& arg, A& out) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, Transform*>) {
        if (auto* t = std::get_if<Transform*>(&arg)) { out = *t; return true; }
        if (auto* g = std::get_if<GameObject*>(&arg)) { out = *g ? &(*g)->transform() : nullptr; return true; }
        return false;
    } else if constexpr (std::is_same_v<D, GameObject*>) {
        if (auto* g = std::get_if<GameObject*>(&arg)) { out = *g; return true; }
        if (auto* t = std::get_if<Transform*>(&arg)) { out = *t ? &(*t)->gameObject() : nullptr; return true; }
        return false;
    } else if constexpr (std::is_same_v<D, float>) {
        if (auto* f = std::get_if<float>(&arg)) { out = *f; return true; }
        if (auto* i = std::get_if<int>(&arg)) { out = static_cast<float>(*i); return true; }
        return false;
    } else if constexpr (std::is_same_v<D, int>) {
        if (auto* i = std::get_if<int>(&arg)) { out = *i; return true; }
        return false;
    } else {
        if (auto* v = std::get_if<D>(&arg)) { out = *v; return true; }
        return false;
    }
}
}  // namespace detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F, class B>
    TypeBuilder& field(std::string name, F B::*member) {
        static_assert(std::is_base_of_v<B, C>);
        // A scene file's component keys "type" and "enabled" are the format's own.
        if (name == "type" || name == "enabled")
            throw std::logic_error(info_.name + ": a settable field cannot be called \"" + name + "\"");
        info_.fields.push_back(
            {name, [member](const Component& c) { return Codec<F>::write(static_cast<const C&>(c).*member); },
             [member](Component& c, const json& j, FieldSink& s) { Codec<F>::read(j, static_cast<C&>(c).*member, s); },
             [](const json& j, FieldSink& s) {
                 F scratch{};
                 Codec<F>::read(j, scratch, s);
             }});
        return *this;
    }
    // Shown in the dump but not set by scene files (run-time state).
    template <class G>
    TypeBuilder& readOnly(std::string name, G getter) {
        info_.fields.push_back(
            {name, [getter](const Component& c) { return getter(static_cast<const C&>(c)); }, {}, {}});
        return *this;
    }
    template <class B>
    TypeBuilder& method(std::string name, void (B::*fn)()) {
        static_assert(std::is_base_of_v<B, C>);
        info_.methods[name] = {[fn](Component& c, const Arg&) { (static_cast<C&>(c).*fn)(); }};
        return *this;
    }
    template <class A, class B>
    TypeBuilder& method(std::string name, void (B::*fn)(A)) {
        static_assert(std::is_base_of_v<B, C>);
        info_.methods[name] = {[fn](Component& c, const Arg& arg) {
            std::decay_t<A> value{};
            detail::argAs(arg, value);  // a missing or mismatched argument passes the default
            (static_cast<C&>(c).*fn)(value);
        }};
        return *this;
    }
    template <class R, class B>
    TypeBuilder& method(std::string name, R (B::*fn)()) {
        static_assert(std::is_base_of_v<B, C>);
        info_.methods[name] = {[fn](Component& c, const Arg&) { (void)(static_cast<C&>(c).*fn)(); }};
        return *this;
    }
    // Declares the method names a component's data binds, for checking at load:
    //   t.binds([](const Button& b, BindingList& out) { out.push_back({"method", b.target, b.method}); });
    template <class F>
    TypeBuilder& binds(F list) {
        info_.bindings.push_back([list](const Component& c, BindingList& out) { list(static_cast<const C&>(c), out); });
        return *this;
    }
    // The type's setup rules, checked when a scene loads (TypeInfo::setupRules):
    // `fn` answers what is wrong with the component, or "" when nothing is.
    template <class F>
    TypeBuilder& setupRules(F fn) {
        info_.setupRules = [fn](const Component& c) { return std::string(fn(static_cast<const C&>(c))); };
        return *this;
    }
    // Two objects of one load carrying this type may not share a name.
    TypeBuilder& uniqueNames() {
        info_.uniqueNames = true;
        return *this;
    }
    // Takes over the fields and operations of a registered base type.
    TypeBuilder& base(std::string_view baseName);

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    using Describe = std::function<void(TypeInfo&)>;
    static bool add(std::string name, std::type_index id, std::function<std::unique_ptr<Component>()> create,
                    Describe describe);
    static const TypeInfo* find(std::string_view name);
    static const TypeInfo* find(std::type_index id);
    static std::vector<const TypeInfo*> all();
};

// Within a phase, lower numbers run first; types not listed run at 0, in the
// order their components were created. Set before any component is made.
void setExecutionOrder(std::map<std::string, int, std::less<>> table);
int executionOrder(std::string_view typeName);

// Registers T under `name`; its description is the PH_COMPONENT block for T.
// Registering a name again is ignored, so start-up may run more than once.
template <class T>
void registerComponent(std::string name) {
    TypeRegistry::add(std::move(name), typeid(T), [] { return std::unique_ptr<Component>(new T()); },
                      [](TypeInfo& info) {
                          TypeBuilder<T> b(info);
                          phDescribe(b);
                      });
}

template <class C>
TypeBuilder<C>& TypeBuilder<C>::base(std::string_view baseName) {
    if (const TypeInfo* b = TypeRegistry::find(baseName)) {
        for (const FieldInfo& f : b->fields)
            if (!info_.field(f.name)) info_.fields.push_back(f);
        for (const auto& [n, m] : b->methods) info_.methods.emplace(n, m);
        for (const auto& l : b->bindings) info_.bindings.push_back(l);
    }
    return *this;
}

}  // namespace ph

// Describes a component type; the block that follows fills in `t`. The type
// is registered by name in one explicit list (ph::registerComponent<T>), which
// finds this description by argument-dependent lookup.
#define PH_COMPONENT(Type) void phDescribe([[maybe_unused]] ::ph::TypeBuilder<Type>& t)

// The registration list's declaration of a description written elsewhere.
#define PH_DECLARE_COMPONENT(Type) void phDescribe(::ph::TypeBuilder<Type>& t)

#define PH_CONCAT_(a, b) a##b
#define PH_CONCAT(a, b) PH_CONCAT_(a, b)

// Describes and registers at once, when the program starts: only for types
// in a program's own object files (tests, tools), which the linker keeps.
#define PH_COMPONENT_NAMED(Type, Name)                                                                 \
    PH_DECLARE_COMPONENT(Type);                                                                        \
    [[maybe_unused]] static const bool PH_CONCAT(phRegistered_, Type) =                               \
        (::ph::registerComponent<Type>(Name), true);                                                   \
    PH_COMPONENT(Type)
