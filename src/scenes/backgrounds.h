// Loaders that build the house's scenery by device class. The background set
// ("BackgroundImages") holds one background per floor; a low-end device gets
// only the floor the camera is on, rebuilt after every floor change. The
// pictures of a background are named in loaders rather than drawn directly, so
// dropping the set lets the picture store free them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

class BackgroundByDeviceLoader : public ph::Component {
public:
    static inline std::vector<std::string> AllBackgrounds{"Floor0_BG", "Floor1_BG"};

    void onEnable() override;

private:
    bool IsLowEndDevice = false;
    bool built_ = false;
};

// Builds a copy of the template `HD` under this object (then under
// InstanceParent, when given), at its origin.
class ByDeviceLoader : public ph::Component {
public:
    std::string HD;
    std::string SD;  // not used by this loader
    ph::GameObject* current = nullptr;
    ph::Transform* InstanceParent = nullptr;

    void onEnable() override;

private:
    bool built_ = false;
};

// Puts the picture `HD` on this object's sprite renderer.
class SpriteLoader : public ph::Component {
public:
    std::string HD;
    std::string SD;  // not used by this loader
    ph::GameObject* current = nullptr;

    void onCreate() override;
};

// Puts the picture `SD` (low-end devices) or `HD` on this object's image.
class ImageLoader : public ph::Component {
public:
    std::string HD;
    std::string SD;
    ph::GameObject* current = nullptr;

    void onCreate() override;
};
