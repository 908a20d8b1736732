/*
 * Keeps a list of words on an object and answers whether a given word is there. AddTag refuses
 * duplicates, but lists filled through the registered fields are not checked. Reset replaces tags
 * with defaultTags, so it gives back the starting words only after onStart has merged them in.
 */
#include "core/tag_manager.h"

#include <algorithm>

#include "engine/scene/dump.h"
#include "engine/core/reflect.h"

using namespace ph;

bool TagManager::GetTag(const std::string& tag) const { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

bool TagManager::AddTag(const std::string& tag) {
    if (GetTag(tag)) return false;
    tags.push_back(tag);
    return true;
}

bool TagManager::RemoveTag(const std::string& tag) {
    auto it = std::find(tags.begin(), tags.end(), tag);
    if (it == tags.end()) return false;
    // Removes the first match only; a word listed twice is still found afterwards.
    tags.erase(it);
    return true;
}

void TagManager::Reset() { tags = defaultTags; }

bool TagManager::GetTag(const GameObject* object, const std::string& tag) {
    if (!alive(object)) return false;
    auto* tm = object->getComponent<TagManager>();
    return tm && tm->GetTag(tag);
}

bool TagManager::GetTag(const Transform* transform, const std::string& tag) {
    return transform && GetTag(&transform->gameObject(), tag);
}

// The starting words join the defaults, so Reset restores both.
void TagManager::onStart() { defaultTags.insert(defaultTags.end(), tags.begin(), tags.end()); }

PH_COMPONENT(TagManager) {
    t.field("tags", &TagManager::tags);
    t.field("defaultTags", &TagManager::defaultTags);
    t.method("Reset", &TagManager::Reset);
}

namespace {
// The variable exists for its initialiser, which registers the dump hook during static
// initialisation.
[[maybe_unused]] const bool kDumpTags = [] {
    DumpHooks::extras.push_back([](GameObject& g, nlohmann::json& o) {
        if (auto* tm = g.getComponent<TagManager>()) o["tags"] = tm->tags;
    });
    return true;
}();
}  // namespace
