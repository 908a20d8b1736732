#include "characters/clothes.h"

#include "characters/character.h"
#include "core/draggable_item.h"
#include "engine/core/reflect.h"

using namespace ph;

// Dressing arrives with the closet and the characters' clothing pictures;
// until then a piece given to someone drops to the floor rather than hang in
// the air where it was let go.
void Clothes::Wear(Character* character) {
    (void)character;
    auto* item = getComponent<DraggableItem>();
    if (item && DraggableItem::current != item) item->DropItemDown();
}

PH_COMPONENT(Clothes) { t.field("ClothName", &Clothes::ClothName); }
