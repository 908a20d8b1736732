/*
 * Seats the people whose target is this object, its centre or its interaction location, and
 * switches an animation to match. onUpdate() works out the users afresh each frame, so no one has
 * to sign off: a person stops counting once their target changes or they are picked up.
 */
#include "characters/interactive_object.h"

#include "characters/character.h"
#include "engine/anim/animator.h"
#include "engine/core/reflect.h"

using namespace ph;

void InteractiveObject::onStart() {
    if (!Center) Center = &transform();
}

void InteractiveObject::onUpdate() {
    Transform* centre = alive(Center) ? Center : &transform();
    auto* place = getComponent<CharacterInteractable>();
    Transform* location = place && alive(place->InteractionLocation) ? place->InteractionLocation : nullptr;
    used = false;
    for (Character* c : Character::Characters) {
        if (!alive(c) || c == Character::current || !alive(c->target)) continue;
        Transform* t = c->target;
        if (t != &transform() && t != centre && t != location) continue;
        Transform& body = c->transform();
        // As a child of the centre the person moves with its animation. Their own depth is kept
        // below.
        if (body.parent() != centre) body.setParent(centre);
        body.setPosition({centre->position().x, centre->position().y, body.position().z});
        c->target = centre;
        used = true;
    }
    play(used ? ActiveAnimationName : UnactiveAnimationName);
}

void InteractiveObject::play(const std::string& state) {
    if (state.empty() || !alive(AnimationTransform)) return;
    auto* animator = AnimationTransform->gameObject().getComponent<Animator>();
    // Playing only on a change keeps the state from being restarted every frame.
    if (animator && animator->currentState() != state) animator->Play(state);
}

PH_COMPONENT(InteractiveObject) {
    t.field("AnimationTransform", &InteractiveObject::AnimationTransform);
    t.field("ActiveAnimationName", &InteractiveObject::ActiveAnimationName);
    t.field("UnactiveAnimationName", &InteractiveObject::UnactiveAnimationName);
    t.field("Center", &InteractiveObject::Center);
    t.readOnly("inUse", [](const InteractiveObject& o) { return json(o.inUse()); });
}
