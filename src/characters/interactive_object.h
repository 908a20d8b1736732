// Furniture that moves while someone uses it, a rocking chair for example:
// a person resting on its place is seated on its centre (and moves with it)
// and its animator plays the active state; with nobody there, the idle one.
#pragma once

#include <string>

#include "engine/core/object.h"

class InteractiveObject : public ph::Component {
public:
    ph::Transform* AnimationTransform = nullptr;  // carries the animator
    std::string ActiveAnimationName;
    std::string UnactiveAnimationName;
    ph::Transform* Center = nullptr;  // none: the object itself

    bool inUse() const { return used; }

    void onStart() override;
    void onUpdate() override;

private:
    void play(const std::string& state);
    bool used = false;
};
