// Which scene object is under the pointer this frame, published once per frame
// for everything that can be pressed or tapped; and the one-shot name test
// doors use.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

class MouseOver : public ph::Component {
public:
    unsigned Layers = 0;  // hit-testable layers: all but "Drop"
    ph::Text* currentText = nullptr;
    ph::GameObject* current = nullptr;
    ph::GameObject* currentUI = nullptr;
    static inline MouseOver* instance = nullptr;

    static ph::GameObject* GetOverUIObject();
    static bool IsPointerOverUIObject();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void show(const std::string& label);
};

class RayCastHepler {
public:
    static bool CheckClick(const std::string& name);
};
