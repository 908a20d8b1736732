// Moving the camera between the floors of the house. What other components
// read of it so far: whether a floor change is running and which floor shows.
#pragma once

#include <string>

#include "engine/core/object.h"

class ChangeFloor : public ph::Component {
public:
    static inline bool changing = false;                  // a floor change is moving the camera
    static inline std::string currentFloor = "Floor0";
};
