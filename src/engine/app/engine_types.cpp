/*
 * Expands one list of component types three times, to declare each type, register it and collect
 * its name, so the three stay in step.
 */
#include "engine/app/engine_types.h"

#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui.h"

// Each entry's spelling is also its name in scene files, so renaming a type here changes what
// those files must say.
#define PH_ENGINE_COMPONENTS(X)                                                                         \
    X(Canvas) X(RectTransform) X(Image) X(Text) X(Button) X(Slider) X(EventSystem) X(RectMask2D) X(ScrollRect)     \
    X(AudioSource) X(BoxCollider2D) X(CircleCollider2D) X(PolygonCollider2D) X(SpriteRenderer)          \
    X(ParticleSystem) X(Camera) X(Animator) X(Tweener)

namespace ph {

#define PH_DECLARE_ENGINE(Type) PH_DECLARE_COMPONENT(Type);
PH_ENGINE_COMPONENTS(PH_DECLARE_ENGINE)

void registerEngineComponents() {
    // Point queries answer front to back as the pictures are drawn.
    Physics2D::setStacking(&stackedPictures);
// `#Type` makes the string: X(Canvas) becomes registerComponent<Canvas>("Canvas");
#define PH_REGISTER_ENGINE(Type) registerComponent<Type>(#Type);
    PH_ENGINE_COMPONENTS(PH_REGISTER_ENGINE)
}

const std::vector<std::string>& engineComponentNames() {
#define PH_ENGINE_NAME(Type) #Type,
    // Built once, on the first call, in list order; the comma left after the last name is legal in
    // a braced list.
    static const std::vector<std::string> names = {PH_ENGINE_COMPONENTS(PH_ENGINE_NAME)};
    return names;
}

}  // namespace ph
