// A per-object list of words by which props recognise the items given to
// them ("Empty", "CanEat", ...), with the defaults that Reset restores.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

class TagManager : public ph::Component {
public:
    std::vector<std::string> tags;
    std::vector<std::string> defaultTags;

    bool GetTag(const std::string& tag) const;
    bool AddTag(const std::string& tag);
    bool RemoveTag(const std::string& tag);
    void Reset();
    static bool GetTag(const ph::GameObject* object, const std::string& tag);
    static bool GetTag(const ph::Transform* transform, const std::string& tag);

    void onStart() override;
};
