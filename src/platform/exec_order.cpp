// The one table of execution order. Within a phase, lower numbers run first;
// types not listed run at 0, in the order their components were created.
//
// Why this order: the pointer tracker publishes what is under the pointer
// before anyone reads it; props, hands and furniture (0) see a release while
// the thing is still published as held, and only then do the held item's and
// the held character's own release steps (100) clear it. The picker's press
// and tap handling goes before the picker itself, which takes back a person
// let go over it. An item's pick-and-drop sounds listen before every prop,
// so a prop that takes or sends home the released item never hides the
// release from them. The camera pans after the things that may have claimed the
// pointer this frame.
#include <map>
#include <string>

#include "platform/reflect.h"

namespace ph {

int executionOrder(std::string_view typeName) {
    static const std::map<std::string, int, std::less<>> table = {
        {"EventSystem", -1100},
        {"MouseOver", -1000},
        {"EventProcessor", -900},
        {"ItemSounds", -20},
        {"PickerControls", -10},
        {"DraggableItem", 100},
        {"Character", 100},
        {"DragCamera", 200},
        {"Tweener", 300},
        {"Animator", 300},
        {"ParticleSystem", 300},
    };
    auto it = table.find(typeName);
    return it == table.end() ? 0 : it->second;
}

}  // namespace ph
