// The game's per-visit lists, emptied between benchmark runs so no run sees
// the objects of the one before.
#pragma once

#include "characters/character.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"

inline void resetGameStatics() {
    DraggableItem::AllItems.clear();
    DraggableItem::current = nullptr;
    DropRegions::AllRegions.clear();
    zDepthItem::AllItems.clear();
    Character::Characters.clear();
    Character::current = nullptr;
    CharacterInteractable::AllItems.clear();
}
