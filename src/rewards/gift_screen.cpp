/*
 * Runs the tank screen from opening to closing. Opening switches the house's background, input and
 * interface away and wakes the tank object, which gathers its gifts into a static list the first
 * time. Each frame the tank then either moves the picked-up gift with the pointer or lets the free
 * ones swim; a released gift goes to the plank, which takes it into its row or not, and its
 * position is saved. Unlocked and plank flags and positions pass between the classes through
 * Settings, under keys built from object names. The box buttons hand out locked-gift buttons from
 * a list made at opening, and choosing one empties the hearts bar and hides the panel.
 */
#include "rewards/gift_screen.h"

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "core/draggable_item.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/io/settings.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"
#include "rewards/hearts_bar.h"
#include "scenes/drag_camera.h"
#include "scenes/in_game_switch.h"
#include "scenes/in_game_ui.h"

using namespace ph;

namespace giftscreen {

// The limit itself still counts as inside: 100 is returned, 100.5 gives the fallback. The finite
// test is needed for NaN, which would pass the comparison with kMaxDepth.
float storedDepth(float stored, bool present, float fallback) {
    if (!present || !std::isfinite(stored) || std::fabs(stored) > kMaxDepth) return fallback;
    return stored;
}

Vec2 clampInto(const Bounds& tank, Vec2 centre, Vec2 half) {
    if (!tank.valid) return centre;
    // A NaN would go straight through std::clamp and end up in the gift's position.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return tank.center();
    auto axis = [](float v, float lo, float hi, float h) {
        // With a tank from 0 to 10 and a half width of 2 the centre may lie from 2 to 8, so 9
        // becomes 8. With a half width of 6 the limits cross (6 and 4) and the middle, 5, is used;
        // std::clamp is undefined for crossed limits.
        return lo + h > hi - h ? (lo + hi) / 2 : std::clamp(v, lo + h, hi - h);
    };
    return {axis(centre.x, tank.min.x, tank.max.x, half.x), axis(centre.y, tank.min.y, tank.max.y, half.y)};
}

// The row runs left to right, so the number of gifts left of the pointer is the index to insert
// at. For gifts at 100, 300 and 500 a pointer at 350 gives 2, between the second and the third.
size_t plankInsertIndex(const std::vector<float>& xs, float pointerX) {
    // A second gift goes after the first, on whichever side of it the pointer is.
    if (xs.size() <= 1) return xs.size();
    return static_cast<size_t>(std::count_if(xs.begin(), xs.end(), [&](float x) { return x < pointerX; }));
}

// The spelling of these three keys is the save format. After a change the old values would no
// longer be found, and unlocked gifts would read as locked.
std::string unlockedKey(const std::string& gift) { return gift + "_Gift_Unlocked"; }
std::string onPlankKey(const std::string& gift) { return gift + "_on_plank"; }
std::string positionKey(const std::string& gift, char axis) { return gift + "_gift_position_" + axis; }

}  // namespace giftscreen

namespace {
// Share of the remaining colour distance covered per second: a frame of 1/60 s covers half of it,
// and one of 1/30 s or longer all of it.
constexpr float kTintRate = 30;
constexpr float kSelectedScale = 1.1f;
constexpr float kPlankWidth = 100;   // every gift on the plank shows this wide
constexpr float kPlankSpacing = 200;

Color lerpColor(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// An eased tint moves only part of the way from the present colour, so it has to be called again
// every frame until it arrives. Objects without a sprite are left alone.
void tint(GameObject& g, Color target, bool ease) {
    if (auto* s = g.getComponent<SpriteRenderer>())
        s->color = ease ? lerpColor(s->color, target, std::min(1.0f, Time::deltaTime * kTintRate)) : target;
}

// Without a live camera the screen position is returned unconverted.
Vec2 pointerThrough(const Camera* cam) {
    Vec2 s = Input::pointerPosition();
    return alive(cam) ? cam->screenToWorldPoint(s).xy() : s;
}

// A button's own hit test: its collider through its camera.
bool pointerOver(const Component& c, const Camera* cam) {
    auto* coll = c.getComponent<Collider2D>();
    return coll && coll->enabled() && coll->overlapPoint(pointerThrough(cam));
}

Gift* giftOf(GameObject* item) { return alive(item) ? item->getComponent<Gift>() : nullptr; }

// The house's interface stops drawing and taking touches too: laid into the
// world by HideUI it would still show over the tank.
void switchHouseInterface(bool on) {
    if (on)
        UI_Controller::ShowUI();
    else
        UI_Controller::HideUI();
    if (UI_Controller* ui = alive(UI_Controller::instance) ? UI_Controller::instance : nullptr)
        if (auto* canvas = ui->getComponent<Canvas>()) canvas->setEnabled(on);
}

void switchHouseInput(bool on) {
    MouseOver* over = MouseOver::instance;
    if (!alive(over)) return;
    over->setEnabled(on);
    // OpenFishTank and the hearts compare `current` with their own object. A target left from
    // before the switch would go on matching while the tank is open.
    if (!on) {
        over->current = nullptr;
        over->currentUI = nullptr;
    }
    if (auto* drag = over->getComponent<DragCamera>()) drag->setEnabled(on);
}
}  // namespace

// ---------------------------------------------------------------- FishTank

void FishTank::onCreate() {
    instance = this;
    // The tank registers before it hides itself, so buttons and gifts can reach it through
    // `instance` while the screen is closed.
    gameObject().setActive(false);
}

FishTank::~FishTank() {
    // The comparison keeps a tank that goes away from clearing the pointer of another that has
    // registered since.
    if (instance == this) instance = nullptr;
}

void FishTank::onEnable() {
    if (collected_) return;
    collected_ = true;
    // The list is static and can already hold gifts when a tank wakes, so each is looked up before
    // it is added. The Gift destructor takes entries out again.
    for (Gift* g : gameObject().getComponentsInChildren<Gift>(true))
        if (std::find(AllGifts.begin(), AllGifts.end(), g) == AllGifts.end()) AllGifts.push_back(g);
}

Bounds FishTank::tank() const { return alive(TankBounds) ? TankBounds->bounds() : Bounds{}; }

Vec2 FishTank::pointerWorld() const { return pointerThrough(FishTankCam); }

// Works on the collider's centre and moves the object by the same amount. A gift without a
// collider, or a tank without valid bounds, leaves the position as it was.
void FishTank::keepInside(Gift& gift) const {
    Collider2D* coll = gift.GetColl();
    Bounds t = tank();
    if (!coll || !t.valid) return;
    Bounds b = coll->bounds();
    if (t.contains(b.min) && t.contains(b.max)) return;
    Vec3 p = gift.transform().position();
    Vec2 shift = p.xy() - b.center();  // the collider may sit off the object's origin
    // If the object is at x 10 and its collider's centre at 12, the shift is -2; a centre clamped
    // to 8 then puts the object at 6.
    Vec2 c = giftscreen::clampInto(t, b.center(), b.extents());
    gift.transform().setPosition({c.x + shift.x, c.y + shift.y, p.z});
}

// A picked-up gift takes the whole frame: the others stand still until it is dropped. Otherwise
// swim both moves the gifts and looks for a new press.
void FishTank::onUpdate() {
    if (alive(selectedGift)) {
        if (Input::pointerHeld() || Input::pointerPressed()) {
            Vec2 p = pointerWorld();
            selectedGift->transform().setPosition({p.x, p.y, selectedGift->transform().position().z});
        }
        if (Input::pointerReleased()) drop();
        return;
    }
    // Reached only without a live selection, so a pointer to a gift that has gone is forgotten
    // here.
    selectedGift = nullptr;
    // While the panel of boxes is up, gifts neither swim nor can be picked up.
    if (alive(GiftsPanel) && GiftsPanel->activeSelf()) return;
    swim();
    // swim may just have picked a gift up; it follows the pointer from this same frame.
    if (alive(selectedGift) && Input::pointerHeld()) {
        Vec2 p = pointerWorld();
        selectedGift->transform().setPosition({p.x, p.y, selectedGift->transform().position().z});
    }
}

void FishTank::swim() {
    const Bounds t = tank();
    const bool pressed = Input::pointerPressed();
    const Vec2 pointer = pointerWorld();
    for (Gift* gift : AllGifts) {
        // Locked gifts are inactive objects, so they take no part until UnlockGift or the button's
        // onCreate switches them on.
        if (!alive(gift) || !gift->Active()) continue;
        Transform& tr = gift->transform();
        Collider2D* coll = gift->GetColl();
        // Tested before the plank check below, so gifts in the row can be picked up as well.
        if (pressed && coll && coll->overlapPoint(pointer)) {
            selectedGift = gift;
            // The sign of the x scale holds which way the gift is heading, so it has to survive
            // the enlargement.
            tr.setLocalScale(tr.localScale().x > 0 ? Vec3{kSelectedScale, kSelectedScale, kSelectedScale}
                                                   : Vec3{-kSelectedScale, 1, 1});
        }
        if (gift->OnPlank() || !coll) continue;
        // Measured before the step, so a turn answers to where the gift stood at the start of the
        // frame.
        Bounds b = coll->bounds();
        float dir = gift->direction == GiftMoveDirection::Right ? 1.0f : -1.0f;
        // `direction` stays fixed and the heading is its sign times the x scale. A Right gift with
        // speed 3 and scale 1 moves 0.06 in a frame of 0.02 s; once its x scale is -1 it moves
        // -0.06.
        tr.translate({dir * gift->speed * Time::deltaTime * tr.localScale().x, 0, 0});
        if (!t.valid) continue;
        const bool right = gift->direction == GiftMoveDirection::Right;
        // Past the lower corner both kinds of gift are set heading right, past the upper corner
        // heading left. The heading is assigned, not flipped, so a gift still outside on the next
        // frame keeps coming back instead of turning every frame.
        if (!t.contains(b.min)) tr.setLocalScale(right ? Vec3{1, 1, 1} : Vec3{-1, 1, 1});
        if (!t.contains(b.max)) tr.setLocalScale(right ? Vec3{-1, 1, 1} : Vec3{1, 1, 1});
    }
}

// Needs a live selectedGift, which onUpdate has checked. The scale is reset before keepInside
// measures the gift. The plank comes after both because it may give the gift a new place and
// scale, and saving comes after the plank so that the final position is stored.
void FishTank::drop() {
    Gift* gift = selectedGift;
    Transform& tr = gift->transform();
    tr.setLocalScale(tr.localScale().x > 0 ? Vec3{1, 1, 1} : Vec3{-1, 1, 1});
    keepInside(*gift);
    if (alive(plank)) plank->OverlapItem(&gift->gameObject());
    gift->SavePosition();
    selectedGift = nullptr;
}

void FishTank::OpenFishTank() {
    if (InGameScenesSwitch* sw = alive(InGameScenesSwitch::instance) ? InGameScenesSwitch::instance : nullptr)
        sw->LoadFishTankBG();
    switchHouseInput(false);
    // The tank is seen through the house camera wherever it looks now.
    if (alive(FishTankCam)) {
        // Only x and y follow the camera; the tank keeps its own depth.
        Vec3 cam = FishTankCam->transform().position(), p = transform().position();
        transform().setPosition({cam.x, cam.y, p.z});
    }
    // Woken before the offer is made: the locked-gift buttons register when
    // they first wake, so the first opening would otherwise offer nothing.
    gameObject().setActive(true);
    LockedGifts = SelectGiftButton::GetLockedGifts();
    Log::line("locked gifts " + std::to_string(LockedGifts.size()));
    HeartsBar* bar = alive(HeartsBar::instance) ? HeartsBar::instance : nullptr;
    // The panel is only ever switched off here, since CloseFishTank leaves it on. It stays up when
    // a live bar has exactly kSlots hearts and at least one gift is still locked.
    if (alive(GiftsPanel) && (!bar || bar->heartsCount != hearts::kSlots || LockedGifts.empty()))
        GiftsPanel->setActive(false);
    switchHouseInterface(false);
    if (alive(FishTankUI)) FishTankUI->setActive(true);
    if (alive(FishTankSound)) FishTankSound->gameObject().setActive(true);
}

// Hands out the front entry of LockedGifts, so the first box tapped gets the first locked gift
// whichever box it is. The button takes the box's x and y but keeps its own depth.
void FishTank::ShowGift(GameObject* box) {
    // With fewer locked gifts than boxes, a box tapped after the list has run out stays as it is.
    if (LockedGifts.empty() || !alive(box)) return;
    Log::line("Show gift " + box->name);
    GameObject* button = LockedGifts.front();
    LockedGifts.erase(LockedGifts.begin());
    if (alive(button)) {
        Vec3 at = box->transform().position(), p = button->transform().position();
        button->transform().setPosition({at.x, at.y, p.z});
    }
    box->setActive(false);
}

void FishTank::CloseFishTank() {
    if (InGameScenesSwitch* sw = alive(InGameScenesSwitch::instance) ? InGameScenesSwitch::instance : nullptr)
        sw->LoadGameBg();
    // Lets the bar roll back in two seconds after closing.
    if (HeartsBar* bar = alive(HeartsBar::instance) ? HeartsBar::instance : nullptr) bar->DoSlideBack(2);
    selectedGift = nullptr;
    for (Gift* g : AllGifts)
        if (alive(g) && g->Active()) g->SavePosition();
    switchHouseInput(true);
    switchHouseInterface(true);
    if (alive(FishTankUI)) FishTankUI->setActive(false);
    if (alive(GiftsPanel)) {
        GiftsPanel->setActive(true);
        // Brings back the boxes that ShowGift hid, so the next opening starts with the full set.
        for (Transform* c : GiftsPanel->transform().children()) c->gameObject().setActive(true);
    }
    gameObject().setActive(false);
    if (alive(FishTankSound)) FishTankSound->gameObject().setActive(false);
}

// ---------------------------------------------------------------- Gift

Gift::~Gift() {
    // AllGifts holds plain pointers that swim and CloseFishTank walk through, so a gift has to
    // leave the list before its memory goes.
    auto& all = FishTank::AllGifts;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool Gift::Active() const { return gameObject().activeSelf(); }
void Gift::setActive(bool value) { gameObject().setActive(value); }

// Looked up on first use and kept. The result is null for a gift without a collider, and the
// callers here test for that.
Collider2D* Gift::GetColl() {
    if (!_coll) _coll = getComponent<Collider2D>();
    return _coll;
}

// Places the gift once, the first time it is enabled; later openings find it where it was left.
// Only the depth and the plank flag are read back, while x and y are drawn anew.
void Gift::onEnable() {
    if (placed_) return;
    placed_ = true;
    const std::string& n = gameObject().name;
    Transform& t = transform();
    std::string zKey = giftscreen::positionKey(n, 'z');
    bool present = Settings::hasKey(zKey);
    float stored = Settings::getFloat(zKey, t.localPosition().z);
    float z = giftscreen::storedDepth(stored, present, t.localPosition().z);
    // A stored NaN is unequal to everything, so it is logged here too.
    if (present && z != stored) Log::line("gift " + n + ": stored depth out of range, kept its own");
    float x = static_cast<float>(Random::range(giftscreen::kMinX, giftscreen::kMaxX));
    float y = static_cast<float>(Random::range(giftscreen::kMinY, giftscreen::kMaxY));
    t.setLocalPosition({x, y, z});
    FishTank* tank = alive(FishTank::instance) ? FishTank::instance : nullptr;
    // The random range applies to the object's origin, so a wide collider can still stick out of
    // the tank.
    if (tank) tank->keepInside(*this);
    // Comes last, because laying out the row replaces the random place just given.
    if (OnPlank() && tank && alive(tank->plank)) tank->plank->AddItemToPlank(&gameObject());
}

// Saves local coordinates, the same terms in which onEnable sets the depth again.
void Gift::SavePosition() {
    const std::string& n = gameObject().name;
    Vec3 p = transform().localPosition();
    Settings::setFloat(giftscreen::positionKey(n, 'x'), p.x);
    Settings::setFloat(giftscreen::positionKey(n, 'y'), p.y);
    Settings::setFloat(giftscreen::positionKey(n, 'z'), p.z);
}

// The settings store is the only place for this flag, so swim and the plank read the same value
// and it outlasts the scene. A missing key means not on the plank.
bool Gift::OnPlank() const { return Settings::getInt(giftscreen::onPlankKey(gameObject().name), 0) == 1; }

void Gift::SetOnPlank(bool onPlank) { Settings::setInt(giftscreen::onPlankKey(gameObject().name), onPlank ? 1 : 0); }

// ---------------------------------------------------------------- FishTankPlank

Vec2 FishTankPlank::pointerWorld() const { return pointerThrough(FishTankCamera); }

// The pointer decides, not the gift's own position, which keepInside may have moved just before.
// Returns whether the gift was put on the plank.
bool FishTankPlank::OverlapItem(GameObject* item) {
    auto* box = getComponent<BoxCollider2D>();
    if (box && box->overlapPoint(pointerWorld())) {
        AddItemToPlank(item);
        return true;
    }
    // Also runs for a gift that was not in the row; then it clears the flag and lays the row out
    // again.
    RemoveFromPlank(item);
    return false;
}

void FishTankPlank::AddItemToPlank(GameObject* item) {
    Gift* gift = giftOf(item);
    if (!gift) return;
    gift->SetOnPlank(true);
    // A gift already in the row keeps its index, so dropping it on the plank again sends it back
    // to its old place.
    if (std::find(allGifts.begin(), allGifts.end(), gift) == allGifts.end()) {
        std::vector<float> xs;
        for (Gift* g : allGifts) xs.push_back(g->transform().position().x);
        size_t at = giftscreen::plankInsertIndex(xs, pointerWorld().x);
        allGifts.insert(allGifts.begin() + static_cast<long>(at), gift);
    }
    ReorderPlankItems();
}

void FishTankPlank::RemoveFromPlank(GameObject* item) {
    Gift* gift = giftOf(item);
    if (!gift) return;
    gift->SetOnPlank(false);
    allGifts.erase(std::remove(allGifts.begin(), allGifts.end(), gift), allGifts.end());
    ReorderPlankItems();
}

// Lays the whole row out again from PlankStartPoint and the order of allGifts. Adding, removing
// and scrolling all end here, so none of them has to place gifts itself.
void FishTankPlank::ReorderPlankItems() {
    // A destroyed gift is not taken out of this list by its destructor, so dead entries are
    // dropped before any is used.
    allGifts.erase(std::remove_if(allGifts.begin(), allGifts.end(), [](Gift* g) { return !alive(g); }), allGifts.end());
    // Stays null for an empty row, which makes onUpdate stop before it scrolls.
    firstOnPlank = nullptr;
    if (!alive(PlankStartPoint)) return;
    for (size_t i = 0; i < allGifts.size(); ++i) {
        Gift* g = allGifts[i];
        Transform& t = g->transform();
        // Scaled from the picture's own width, so asking again gives the same
        // answer (the shown width already includes the last scale).
        auto* s = g->getComponent<SpriteRenderer>();
        const Sprite* pic = s ? s->picture() : nullptr;
        float parentScale = t.parent() ? std::fabs(t.parent()->lossyScale().x) : 1.0f;
        if (pic && pic->width > 0 && parentScale > 0) {
            // A picture 400 wide under a parent scale of 0.5 gets k = 100 / 200 = 0.5, and 400 *
            // 0.5 * 0.5 shows as 100. The sign is put back separately so the gift keeps facing the
            // same way.
            float k = kPlankWidth / (pic->width * parentScale);
            float sign = t.localScale().x < 0 ? -1.0f : 1.0f;
            t.setLocalScale({sign * k, k, 1});
        }
        Vec3 start = PlankStartPoint->position();
        // Three gifts stand at the start point's x, then 200 and 400 to the right of it, each at
        // its own depth.
        t.setPosition({start.x + kPlankSpacing * static_cast<float>(i), start.y, t.position().z});
        if (i == 0) firstOnPlank = g;
        lastOnPlank = g;
    }
}

// Takes x from the pointer and y from the start point, so a drag moves the row sideways only.
Vec3 FishTankPlank::screenPointer(float z) const {
    Vec2 p = Input::pointerPosition();
    Vec2 start = alive(FishTankCamera) && alive(PlankStartPoint)
                     ? FishTankCamera->worldToScreenPoint(PlankStartPoint->position())
                     : Vec2{};
    return {p.x, start.y, z};
}

// Scrolls the row by dragging the plank: the press notes how far the start point is from the
// pointer, and holding moves the start point with it. The pointer has to be over the plank's box
// in each frame that scrolls.
void FishTankPlank::onUpdate() {
    if (!alive(PlankStartPoint) || !alive(FishTankCamera)) return;
    // A gift being carried over the plank must not drag the row along.
    if (FishTank* tank = FishTank::instance; alive(tank) && alive(tank->selectedGift)) return;
    auto* box = getComponent<BoxCollider2D>();
    if (!box || !box->overlapPoint(pointerWorld())) return;
    Transform& start = *PlankStartPoint;
    if (Input::pointerPressed()) {
        Vec2 s = FishTankCamera->worldToScreenPoint(start.position());
        screenPoint = {s.x, s.y, start.position().z};
        Vec3 sp = screenPointer(screenPoint.z);
        Vec3 w = FishTankCamera->screenToWorldPoint({sp.x, sp.y});
        // Keeps the row from jumping to the pointer. With the start at x 100 and a press at 250
        // the offset is -150, so moving the pointer to 270 puts the start at 120.
        offset = start.position() - Vec3{w.x, w.y, screenPoint.z};
        return;
    }
    if (!Input::pointerHeld()) return;
    Vec3 sp = screenPointer(screenPoint.z);
    Vec3 w = FishTankCamera->screenToWorldPoint({sp.x, sp.y});
    Vec3 candidate = Vec3{w.x, w.y, screenPoint.z} + offset;
    if (!alive(firstOnPlank) || !alive(lastOnPlank)) return;
    Bounds plankArea = box->bounds();
    Vec3 now = start.position();
    bool toRight = candidate.x > now.x;
    // The row moves right only while its first gift is at or beyond the plank's left edge, and
    // left only while its last gift is at or beyond the right edge. On a plank from 0 to 600 a
    // first gift at 50 already stops a move to the right.
    if (toRight && firstOnPlank->transform().position().x > plankArea.min.x) return;
    if (!toRight && lastOnPlank->transform().position().x < plankArea.max.x) return;
    start.setPosition({candidate.x, now.y, now.z});
    // Moves the gifts to the new start point.
    ReorderPlankItems();
}

// ---------------------------------------------------------------- GiftButton

void GiftButton::onUpdate() {
    if (!buttonEnabled) {
        tint(gameObject(), {0.5f, 0.5f, 0.5f, 1}, false);
        return;
    }
    if (!pointerOver(*this, camera)) {
        tint(gameObject(), {1, 1, 1, 1}, false);
        return;
    }
    if (Input::pointerReleased()) {
        tint(gameObject(), pressedColor, true);
        // The tank is looked up on the topmost object, so a box works only somewhere below the
        // object that carries FishTank.
        if (auto* tank = transform().root()->gameObject().getComponent<FishTank>()) tank->ShowGift(&gameObject());
        SoundManager::PlaySound(sound);
    } else {
        tint(gameObject(), highlightedColor, true);
    }
}

// ---------------------------------------------------------------- SelectGiftButton

std::string SelectGiftButton::giftName() const { return alive(ToShow) ? ToShow->name : std::string(); }

SelectGiftButton::~SelectGiftButton() {
    auto& all = AllGiftButtons;
    // The list is static and holds plain pointers, so a button has to take its object out before
    // it goes.
    all.erase(std::remove(all.begin(), all.end(), &gameObject()), all.end());
}

void SelectGiftButton::onCreate() {
    const std::string n = giftName();
    if (!n.empty()) {
        // Such a gift counts as won from the start: each time the button is created the flag and a
        // new random x and y are written.
        if (SetUnlocked) {
            Settings::setInt(giftscreen::unlockedKey(n), 1);
            Settings::setFloat(giftscreen::positionKey(n, 'x'),
                               static_cast<float>(Random::range(giftscreen::kMinX, giftscreen::kMaxX)));
            Settings::setFloat(giftscreen::positionKey(n, 'y'),
                               static_cast<float>(Random::range(giftscreen::kMinY, giftscreen::kMaxY)));
        }
        if (Settings::getInt(giftscreen::unlockedKey(n), 0) == 1) ToShow->setActive(true);
    }
    AllGiftButtons.push_back(&gameObject());
    // Kept in its parent's terms: the screen is laid wherever the camera looks when it opens.
    startPos = transform().localPosition();
}

// ShowGift moves the button onto a box; the next time it is enabled it goes back to its own place.
void SelectGiftButton::onEnable() { transform().setLocalPosition(startPos); }

void SelectGiftButton::onUpdate() {
    if (!pointerOver(*this, camera)) {
        tint(gameObject(), {1, 1, 1, 1}, false);
        return;
    }
    // Takes the gift on the press, while the boxes answer to the release, so the tap that opened a
    // box does not also choose the gift that appears under it.
    if (Input::pointerPressed()) {
        tint(gameObject(), pressedColor, true);
        // Never set back, so a button unlocks at most once in its lifetime, however often it is
        // pressed.
        if (!playPressed) {
            playPressed = true;
            UnlockGift();
            SoundManager::PlaySound(sound);
        }
    } else {
        tint(gameObject(), highlightedColor, true);
    }
}

void SelectGiftButton::UnlockGift() {
    if (HeartsBar* bar = alive(HeartsBar::instance) ? HeartsBar::instance : nullptr) bar->ClearHearts();
    const std::string n = giftName();
    if (!n.empty()) {
        Settings::setInt(giftscreen::unlockedKey(n), 1);
        // Waking the gift runs its onEnable, which places it in the tank.
        ToShow->setActive(true);
    }
    // FishTank's onUpdate returns early while the panel is up, so hiding it is what sets the gifts
    // swimming.
    if (FishTank* tank = alive(FishTank::instance) ? FishTank::instance : nullptr)
        if (alive(tank->GiftsPanel)) tank->GiftsPanel->setActive(false);
}

// Goes through the buttons in the order they were created and stops at three. Buttons without a
// gift to show are passed over, as they have no key to look up.
std::vector<GameObject*> SelectGiftButton::GetLockedGifts() {
    std::vector<GameObject*> out;
    for (GameObject* b : AllGiftButtons) {
        if (out.size() >= 3) break;
        auto* button = alive(b) ? b->getComponent<SelectGiftButton>() : nullptr;
        if (!button || button->giftName().empty()) continue;
        if (Settings::getInt(giftscreen::unlockedKey(button->giftName()), 0) == 0) out.push_back(b);
    }
    return out;
}

// ---------------------------------------------------------------- OpenFishTank

// A tap, not a release: a tap on the stairs beside the tank moves the camera
// up before the finger lifts, which brings the tank under it.
void OpenFishTank::onUpdate() {
    MouseOver* over = MouseOver::instance;
    bool overTank = alive(over) && over->current == &gameObject();
    // Every press overwrites the mark, so one that began elsewhere cannot count as a tap on the
    // tank.
    if (Input::pointerPressed()) pressedHere = overTank;
    if (!Input::pointerReleased()) return;
    bool began = pressedHere;
    pressedHere = false;
    if (!began || !overTank) return;
    // With an item or a character in hand, the release is a drop and not a tap.
    if (DraggableItem::current || Character::current) return;
    if (FishTank* tank = alive(FishTank::instance) ? FishTank::instance : nullptr) tank->OpenFishTank();
    SoundManager::PlaySound(sound);
}

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(FishTank) {
    t.readOnly("AllGifts", [](const FishTank&) { return json(FishTank::AllGifts.size()); });
    t.readOnly("selectedGift", [](const FishTank& f) {
        return Codec<GameObject*>::write(alive(f.selectedGift) ? &f.selectedGift->gameObject() : nullptr);
    });
    t.field("FishTankCam", &FishTank::FishTankCam);
    t.field("TankBounds", &FishTank::TankBounds);
    t.field("GiftsPanel", &FishTank::GiftsPanel);
    t.field("FishTankUI", &FishTank::FishTankUI);
    t.field("plank", &FishTank::plank);
    t.field("FishTankSound", &FishTank::FishTankSound);
    t.readOnly("LockedGifts", [](const FishTank& f) { return Codec<std::vector<GameObject*>>::write(f.lockedGifts()); });
    t.method("OpenFishTank", &FishTank::OpenFishTank);
    t.method("ShowGift", &FishTank::ShowGift);
    t.method("CloseFishTank", &FishTank::CloseFishTank);
}

PH_COMPONENT(Gift) {
    // Two gifts of one name would share their stored keys, and putting one on the plank would mark
    // both.
    t.uniqueNames();
    t.field("direction", &Gift::direction);
    t.field("speed", &Gift::speed);
    t.method("SavePosition", &Gift::SavePosition);
}

PH_COMPONENT(FishTankPlank) {
    t.readOnly("allGifts", [](const FishTankPlank& p) {
        std::vector<GameObject*> objs;
        // Dead entries stay in the row until the next ReorderPlankItems, so they are skipped here.
        for (Gift* g : p.allGifts)
            if (alive(g)) objs.push_back(&g->gameObject());
        return Codec<std::vector<GameObject*>>::write(objs);
    });
    t.field("PlankStartPoint", &FishTankPlank::PlankStartPoint);
    t.field("FishTankCamera", &FishTankPlank::FishTankCamera);
    t.method("ReorderPlankItems", &FishTankPlank::ReorderPlankItems);
}

PH_COMPONENT(GiftButton) {
    t.field("camera", &GiftButton::camera);
    t.field("highlightedColor", &GiftButton::highlightedColor);
    t.field("pressedColor", &GiftButton::pressedColor);
    t.field("buttonEnabled", &GiftButton::buttonEnabled);
    t.field("sound", &GiftButton::sound);
}

PH_COMPONENT(SelectGiftButton) {
    t.field("ToShow", &SelectGiftButton::ToShow);
    t.field("buttonEnabled", &SelectGiftButton::buttonEnabled);
    t.field("camera", &SelectGiftButton::camera);
    t.field("sound", &SelectGiftButton::sound);
    t.field("SetUnlocked", &SelectGiftButton::SetUnlocked);
    t.method("UnlockGift", &SelectGiftButton::UnlockGift);
}

PH_COMPONENT(OpenFishTank) { t.field("sound", &OpenFishTank::sound); }
