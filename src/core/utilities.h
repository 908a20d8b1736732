// Pointer and ray helpers, string splitting and number ranges.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace Zephlo {

class Utilities {
public:
    static ph::Vec2 MousePosition();          // the pointer world point
    static ph::Vec2 MousePositionViewport();  // 0..1 across the main camera's view
    static std::string GetUDID();

    static ph::RaycastHit2D Ray2D(unsigned layer);
    static ph::RaycastHit2D Ray2DCustom(unsigned layer, ph::Vec3 position);
    static ph::RaycastHit2D Ray2DCustomDown(unsigned layer, ph::Vec3 position);
    static std::vector<ph::RaycastHit2D> Ray2DAll(unsigned layer);
    static std::vector<ph::RaycastHit2D> Ray2DAllCustom(unsigned layer, ph::Vec3 position);

    static std::vector<std::string> SplitStringComma(const std::string& text);
    static std::vector<std::string> SplitStringToList(const std::string& text);
    static float RemapInterval(float value, float fromMin, float fromMax, float toMin, float toMax);
    static bool IsInRange(float val, float minLimit, float maxLimit);

    // An object as Base64 text of the binary object format, and back; defined
    // with the format in crosspromo/object_serializer.h.
    template <class T>
    static std::string SerializeObject(const T& obj);
    template <class T>
    static T DeserializeObject(const std::string& str);

    // Every T below the transform (itself excluded), depth first, a child's
    // subtree before the child itself.
    template <class T>
    static std::vector<T*> GetChildsComponents(ph::Transform& transformForSearch) {
        std::vector<T*> out;
        for (ph::Transform* child : transformForSearch.children()) {
            auto below = GetChildsComponents<T>(*child);
            out.insert(out.end(), below.begin(), below.end());
            if (T* own = child->gameObject().getComponent<T>()) out.push_back(own);
        }
        return out;
    }
};

}  // namespace Zephlo
