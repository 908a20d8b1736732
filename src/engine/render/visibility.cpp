/*
 * After late updates, compares each registered sprite's bounds with the views of the active
 * cameras and tells the components of those whose visibility changed.
 */
#include "engine/render/visibility.h"

#include "engine/render/camera.h"
#include "engine/render/sprite.h"

namespace ph {

void RenderRegistry::updateVisibility() {
    std::vector<Bounds> views;
    for (Camera* cam : cameras)
        if (cam->isActiveAndEnabled()) views.push_back(cam->viewBounds());
    // Callbacks wait until the scan is over, since enabling or disabling a renderer in one would
    // alter the vector being walked.
    std::vector<SpriteRenderer*> changed;
    for (SpriteRenderer* s : sprites) {
        bool vis = false;
        if (s->isActiveAndEnabled() && s->picture()) {
            Bounds b = s->bounds();
            for (auto& v : views)
                if (v.intersects(b)) { vis = true; break; }
        }
        if (vis != s->visible_) {
            s->visible_ = vis;
            changed.push_back(s);
        }
    }
    for (SpriteRenderer* s : changed) {
        if (s->destroyed()) continue;
        // Copied because a callback may change the object's component list.
        std::vector<Component*> list;
        for (auto& c : s->gameObject().components()) list.push_back(c.get());
        for (Component* c : list) {
            if (c->destroyed()) continue;
            if (s->visible_)
                c->onBecameVisible();
            else
                c->onBecameInvisible();
        }
    }
}

}  // namespace ph
