/*
 * Keeps the program's table of component types and finds them by name or by C++ type. Registering
 * stores a describe function, and the first lookup of a type runs it. The execution order is
 * copied into the type at that same moment, so setExecutionOrder() has to come before the first
 * lookup to have an effect on it.
 */
#include "engine/core/reflect.h"

#include "engine/core/world.h"

namespace ph {

namespace {
struct Entry {
    std::unique_ptr<TypeInfo> info;
    TypeRegistry::Describe describe;
    bool described = false;
};
// The vector owns the entries and both maps borrow them. Each entry is a separate allocation, so
// the pointers survive growth of the vector.
struct Registry {
    std::vector<std::unique_ptr<Entry>> entries;
    std::map<std::string, Entry*, std::less<>> byName;
    std::map<std::type_index, Entry*> byId;
};
Registry& registry() {
    static Registry r;
    return r;
}
// Descriptions run lazily, once the whole list has registered, so a
// type may take over a base registered in another file.
void describe(Entry& e) {
    if (e.described) return;
    // Set before the call, so a description that looks up its own type returns here instead of
    // recursing.
    e.described = true;
    // Filled in first, so the description can still replace it.
    e.info->order = executionOrder(e.info->name);
    e.describe(*e.info);
}

std::map<std::string, int, std::less<>>& orderTable() {
    static std::map<std::string, int, std::less<>> t;
    return t;
}
}  // namespace

bool TypeRegistry::add(std::string name, std::type_index id, std::function<std::unique_ptr<Component>()> create,
                       Describe d) {
    auto& r = registry();
    // The first registration of a name wins; a repeat changes nothing and returns false.
    if (r.byName.count(name)) return false;
    auto e = std::make_unique<Entry>();
    e->info = std::make_unique<TypeInfo>();
    e->info->name = name;
    e->info->id = id;
    e->info->create = std::move(create);
    e->describe = std::move(d);
    // Both maps take the raw pointer before the entry is moved into the vector.
    r.byName[name] = e.get();
    r.byId[id] = e.get();
    r.entries.push_back(std::move(e));
    return true;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    if (it == r.byName.end()) return nullptr;
    describe(*it->second);
    return it->second->info.get();
}

const TypeInfo* TypeRegistry::find(std::type_index id) {
    auto& r = registry();
    auto it = r.byId.find(id);
    if (it == r.byId.end()) return nullptr;
    describe(*it->second);
    return it->second->info.get();
}

// Runs the outstanding descriptions too, and lists types in the order they were registered.
std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& e : registry().entries) {
        describe(*e);
        out.push_back(e->info.get());
    }
    return out;
}

void setExecutionOrder(std::map<std::string, int, std::less<>> table) { orderTable() = std::move(table); }

int executionOrder(std::string_view typeName) {
    const auto& t = orderTable();
    auto it = t.find(typeName);
    // Types missing from the table get order 0.
    return it == t.end() ? 0 : it->second;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    auto it = methods.find(n);
    return it == methods.end() ? nullptr : &it->second;
}

std::string referencePathForCopy(const GameObject* target, bool& handled);

std::string referencePath(const GameObject* target) {
    if (!target) return "";
    bool handled = false;
    // The copy path is asked first. The flag, not the text, tells whether it answered, so even an
    // empty path from it counts.
    std::string copyPath = referencePathForCopy(target, handled);
    if (handled) return copyPath;
    return target->world().pathOf(target);
}

}  // namespace ph
