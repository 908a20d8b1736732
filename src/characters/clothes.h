// Clothes the family wears. A piece lies in the house as a draggable item
// (folded, hanging or carried); let go over a person it dresses them, and the
// piece they wore of that kind comes back out folded beside them. Each person
// carries the pictures of every piece they can wear, one per posture, under
// their posture anchors; the worn set is known by its names.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

class Character;

enum class TypesOfCloth { shirt = 0, pants = 1 };
constexpr int enumCount(TypesOfCloth) { return 2; }
const char* clothTypeName(TypesOfCloth type);

// Shows `picture` on the thing's renderer and fits its box collider to the
// picture (a little inside its edges), so a piece or towel is touched where
// it is drawn whether it lies folded or hangs.
void showAndFit(ph::GameObject& thing, const std::string& picture);

// One wearer's pictures of a piece: standing, sitting, sleeping, in this order.
struct ClothForCharacter {
    Character* character = nullptr;
    std::vector<ph::GameObject*> clothesReferences;
    ClothForCharacter(Character* c, std::vector<ph::GameObject*> refs) : character(c), clothesReferences(std::move(refs)) {}
};

class Clothes : public ph::Component {
public:
    static constexpr float kDropBeside = 150;  // a piece let go beside a person comes down this far to their right
    // How much nearer than the posture's picture a worn piece is drawn; the
    // hands (at -1) stay nearer still.
    static constexpr float kPantsDepth = -0.2f;
    static constexpr float kTopDepth = -0.4f;

    std::string ClothName = "M_Shirt_Open_Green";
    TypesOfCloth ClothType = TypesOfCloth::shirt;
    static inline std::vector<Clothes*> AllClothes;
    std::string Fold, Hang, Drag;  // pictures when folded, hanging and carried

    void Wear(Character* character);
    static Clothes* GetClothObject(ph::Transform* clothPose);
    // The piece's pictures for `c`, or none when `c` cannot wear it.
    const std::vector<ph::GameObject*>* getClothesReferences(const Character* c) const;
    void DropCloth(Clothes* cloth, Character* character);
    void SetDefaultState();
    void SetFoldState();
    void SetHangState();
    void SetDragState();

    // The names the worn set's pictures carry ("Sitting_current_pants").
    static std::string currentName(const char* posture, TypesOfCloth type);
    bool isSetUp() const { return setUp; }

    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void setUpPiece();
    void show(const std::string& picture);
    void showOnPicker(Character* character);

    std::vector<ph::GameObject*> clothesReferences;  // scratch list of the set-up
    std::string defaultState;
    std::vector<ClothForCharacter> clothReferencesForCharacters;
    bool setUp = false;
};
