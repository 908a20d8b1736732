/*
 * Fills scenery in by template or picture name. The two template loaders run on enable and latch
 * built_, so switching an object off and on does not stack a second copy, while the picture
 * loaders run on creation. On a low-end device the background depends on
 * ChangeFloor::currentFloor, which has to be right before the loader is first enabled.
 */
#include "scenes/backgrounds.h"

#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"
#include "scenes/change_floor.h"
#include "services/general.h"

using namespace ph;

void BackgroundByDeviceLoader::onEnable() {
    if (built_) return;
    built_ = true;
    IsLowEndDevice = General::IsLowEndDevice();
    if (IsLowEndDevice) {
        // With currentFloor at "Floor1" this builds "Floor1_BG", so floor object names and
        // template names must stay in step.
        SceneLoader::instantiateTemplate(ChangeFloor::currentFloor + "_BG", &transform());
        return;
    }
    for (const std::string& name : AllBackgrounds) SceneLoader::instantiateTemplate(name, &transform());
}

void ByDeviceLoader::onEnable() {
    // An empty HD returns before the latch is set, so a name filled in later still builds on the
    // next enable.
    if (built_ || HD.empty()) return;
    built_ = true;
    current = SceneLoader::instantiateTemplate(HD, &transform());
    if (alive(InstanceParent)) current->transform().setParent(InstanceParent);
    // Local values count from the parent, so they are set once the final parent is known.
    current->transform().setLocalPosition({0, 0, 0});
    current->transform().setLocalScale({1, 1, 1});
}

void SpriteLoader::onCreate() {
    if (HD.empty()) return;
    if (auto* sprite = getComponent<SpriteRenderer>()) sprite->setSprite(HD);
}

void ImageLoader::onCreate() {
    // An empty SD on a low-end device leaves the image as it was, with no fallback to HD.
    const std::string& name = General::IsLowEndDevice() ? SD : HD;
    if (name.empty()) return;
    if (auto* image = getComponent<Image>()) image->sprite = name;
}

PH_COMPONENT(BackgroundByDeviceLoader) {
    t.readOnly("AllBackgrounds", [](const BackgroundByDeviceLoader&) { return BackgroundByDeviceLoader::AllBackgrounds; });
}

PH_COMPONENT(ByDeviceLoader) {
    t.field("HD", &ByDeviceLoader::HD);
    t.field("SD", &ByDeviceLoader::SD);
    t.field("current", &ByDeviceLoader::current);
    t.field("InstanceParent", &ByDeviceLoader::InstanceParent);
}

PH_COMPONENT(SpriteLoader) {
    t.field("HD", &SpriteLoader::HD);
    t.field("SD", &SpriteLoader::SD);
    t.field("current", &SpriteLoader::current);
}

PH_COMPONENT(ImageLoader) {
    t.field("HD", &ImageLoader::HD);
    t.field("SD", &ImageLoader::SD);
    t.field("current", &ImageLoader::current);
}
