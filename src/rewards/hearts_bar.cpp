/*
 * Counts collected hearts and shows them on a bar that rolls in and out. A HeartsAction reveals a
 * heart object when its trigger is used; releasing the pointer over that heart starts a routine
 * that stores the new count, rolls the bar out and flies a copy of a heart to its slot. The end of
 * the flight lights the slots and then either starts the full-bar animation or schedules the roll
 * back in. CanAddHeart is shared by all hearts: collecting one clears it and the landing sets it
 * again. A full bar opens the fish tank, and unlocking a gift there comes back through
 * ClearHearts.
 */
#include "rewards/hearts_bar.h"

#include <algorithm>

#include "characters/character.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/io/settings.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "rewards/gift_screen.h"
#include "services/ad_event_utils.h"

using namespace ph;

namespace hearts {
// A stored -2 becomes 0, and anything above kSlots becomes kSlots.
int clampCount(int stored) { return std::clamp(stored, 0, kSlots); }
}  // namespace hearts

namespace {
Animator* animatorOf(GameObject* g) { return alive(g) ? g->getComponent<Animator>() : nullptr; }

// Puts a canvas element's centre on a screen point by choosing its offset:
// the offset's effect on the rectangle is measured rather than rebuilt, so
// anchors, canvas scale and parent scales all count as they do when drawn.
void placeAtScreenPoint(GameObject& element, Vec2 screen) {
    auto* rt = element.getComponent<RectTransform>();
    if (!rt) return;
    Transform& t = element.transform();
    const float z = t.localPosition().z;
    t.setLocalPosition({0, 0, z});
    Vec2 c0 = rt->screenRect().center();
    t.setLocalPosition({100, 100, z});
    Vec2 c1 = rt->screenRect().center();
    // If the centre goes from x 400 to 450 for an offset of 100, one unit of offset is 0.5 on
    // screen; reaching x 500 then takes (500 - 400) / 0.5 = 200.
    Vec2 perUnit = (c1 - c0) / 100;
    // An offset that does not move the rectangle, as under a scale of zero, would lead to a
    // division by zero, so the element stays at offset zero.
    if (std::fabs(perUnit.x) < 1e-6f || std::fabs(perUnit.y) < 1e-6f) {
        t.setLocalPosition({0, 0, z});
        return;
    }
    t.setLocalPosition({(screen.x - c0.x) / perUnit.x, (screen.y - c0.y) / perUnit.y, z});
}
}  // namespace

// ---------------------------------------------------------------- HeartsBar

HeartsBar::~HeartsBar() {
    if (instance == this) instance = nullptr;
}

void HeartsBar::onEnable() {
    // Enabling the bar again must not read the store or play the opening animation a second time.
    if (started_) return;
    started_ = true;
    startUp();
}

void HeartsBar::startUp() {
    heartsCount = 0;
    // A stored count also means the bar has run before: should the first-run
    // mark be lost from the store, the hearts that were read are kept.
    if (Settings::getInt(kFirstRunKey, 0) != 0 || Settings::hasKey(kCountKey)) {
        // All slots are hidden first, so whatever the scene shows by default cannot add to the
        // stored hearts.
        showSlots(0, hearts::kSlots, false);
        if (Settings::hasKey(kCountKey)) {
            int stored = Settings::getInt(kCountKey, 0);
            heartsCount = hearts::clampCount(stored);
            if (heartsCount != stored)
                Log::line("hearts count " + std::to_string(stored) + " out of range, kept as " + std::to_string(heartsCount));
            showSlots(0, heartsCount, true);
        }
        heartsCountheartBar = heartsCount;
    } else {
        // On a first run only the slots beyond the starting hearts are hidden; the earlier ones
        // stay as the scene has them.
        showSlots(kFirstRunHearts, hearts::kSlots, false);
        Settings::setInt(kFirstRunKey, 1);
        heartsCount = kFirstRunHearts;
        heartsCountheartBar = kFirstRunHearts;
    }
    // Set after the count is known, so whoever finds the bar through `instance` does not read a
    // half-started one.
    instance = this;
    // Starting the clip at its end shows the bar already rolled in, without the movement.
    playBar("HeartsBarRollIn", 1);
    if (GiftBarFull()) {
        if (Animator* gift = animatorOf(GiftObject)) gift->Play("Gift");
    }
}

void HeartsBar::showSlots(int from, int to, bool shown) {
    if (!alive(HeartsBarObject)) return;
    Transform& bar = HeartsBarObject->transform();
    // `to` is not included: a count of 4 covers children 0 to 3. The range is cut to the children
    // that exist, so asking for all kSlots works on a shorter bar.
    for (int i = std::max(0, from); i < std::min(to, bar.childCount()); ++i) bar.child(i)->gameObject().setActive(shown);
}

void HeartsBar::playBar(const std::string& state, float normalizedTime) {
    if (Animator* a = animatorOf(HeartsBarObject)) a->Play(state, normalizedTime);
}

// The name has to match the one DoSlideBack starts the routine under.
void HeartsBar::cancelSlideBack() { stopRoutine("SlideBack"); }

void HeartsBar::storeCount() { Settings::setInt(kCountKey, heartsCount); }

void HeartsBar::onUpdate() {
    // Adds a heart from the keyboard. There is no heart on a character then, which is why AddHeart
    // tests its argument before each use.
    if (Input::keyPressed("h") && heartsCount <= hearts::kSlots - 1) startCollection(nullptr);
}

void HeartsBar::startCollection(GameObject* heartOnCharacter) {
    startRoutine("AddHeart", AddHeart(heartOnCharacter));
}

Routine HeartsBar::AddHeart(GameObject* heartOnCharacter) {
    // Waits a single frame, not until the earlier heart has landed. The clamp on the next line
    // keeps the count within the bar in any case.
    if (alive(lastHeart) || !hearts::canCollect(heartsCount)) co_await nextFrame();
    heartsCount = hearts::clampCount(heartsCount + 1);
    // Stored before any animation, so a heart is kept even if the game ends during the flight.
    storeCount();
    if (BarState == BarStates::In) {
        BarState = BarStates::Out;
        playBar("HeartsBarRollOut");
    }
    if (alive(heartOnCharacter)) {
        Tween::punchScale(*heartOnCharacter, {-1.3f, 0, 0}, 1);
        Tween::punchScale(*heartOnCharacter, {-1.3f, -1.3f, 0}, 1).delay(1);
    }
    // A roll back left waiting from the last heart would otherwise take the bar away during this
    // flight.
    cancelSlideBack();
    // Read before the wait, because the pointer may be elsewhere half a second later and the
    // flight should start at the tap.
    const Vec2 tapPoint = Input::pointerPosition();
    co_await waitSeconds(0.5f);
    // Tested again because the heart may have been destroyed during the wait.
    if (alive(heartOnCharacter)) heartOnCharacter->setActive(false);
    if (!alive(HeartsBarObject) || HeartsBarObject->transform().childCount() == 0) co_return;
    Transform& bar = HeartsBarObject->transform();
    // The copy becomes a child of the bar, so its local position and that of the slot it flies to
    // are in the same terms.
    GameObject* copy = SceneLoader::instantiate(bar.child(0)->gameObject(), &bar);
    copy->name = "Flying Heart";
    copy->layer = Layers::UI;
    // The first slot may be hidden, and its copy with it.
    copy->setActive(true);
    copy->transform().setLocalScale({0.5f, 0.5f, 1});
    placeAtScreenPoint(*copy, tapPoint);
    // Only one flying heart is tracked, so a copy still in the air is removed before the pointer
    // to it is replaced.
    if (alive(lastHeart)) world().destroy(lastHeart);
    lastHeart = copy;
    heartsCountheartBar = hearts::targetSlot(heartsCount);
    Vec3 slot = bar.child(std::min(heartsCountheartBar, bar.childCount() - 1))->localPosition();
    // ShowHeart is called by name, so it has to stay among the methods described at the end.
    Tween::moveLocalTo(*copy, slot, kFlightTime).ease(Ease::OutSine).onComplete(&gameObject(), "ShowHeart");
    Tween::scaleTo(*copy, {1, 1, 1}, kFlightTime).ease(Ease::OutSine);
}

void HeartsBar::ShowHeart() {
    cancelSlideBack();
    // The bar may have been rolled in during the flight, for instance by a tap that reached
    // OpenFishTank.
    if (BarState == BarStates::In) {
        BarState = BarStates::Out;
        playBar("HeartsBarRollOut");
    }
    heartsCountheartBar = hearts::shownSlots(heartsCount);
    showSlots(0, heartsCountheartBar, true);
    if (alive(lastHeart)) world().destroy(lastHeart);
    lastHeart = nullptr;
    if (heartsCountheartBar >= hearts::kSlots) {
        Log::line("Open Gift Screen");
        if (Animator* gift = animatorOf(GiftObject)) gift->Play("Gift");
        SoundManager::PlaySound(GiftBarFullSound);
        playBar("HeartsBarRollIn");
        BarState = BarStates::Out;
        cancelSlideBack();
    } else {
        cancelSlideBack();
        // Only a bar that is not yet full rolls back by itself.
        DoSlideBack(kSlideBackDelay);
    }
    // Collecting cleared this flag; from here the next heart can be taken.
    HeartOnCharacter::CanAddHeart = true;
}

Routine HeartsBar::SlideBack(float waitTime) {
    co_await waitSeconds(waitTime);
    // The state changes after the wait, so until then the bar still counts as out and a new heart
    // does not roll it out again.
    BarState = BarStates::In;
    playBar("HeartsBarRollIn");
}

void HeartsBar::DoSlideBack(float time) { startRoutine("SlideBack", SlideBack(time)); }

// Sets the stored count, the slots, the bar's state and the gift's animation back together, so a
// restart finds the same empty bar that is on screen.
void HeartsBar::ClearHearts() {
    heartsCount = 0;
    storeCount();
    heartsCountheartBar = 0;
    showSlots(0, hearts::kSlots, false);
    BarState = BarStates::In;
    playBar("HeartsBarRollIn");
    if (Animator* gift = animatorOf(GiftObject)) gift->Play("Empty State");
}

void HeartsBar::OpenFishTank() {
    AdEventUtils::ShowInterstitialAd();
    if (heartsCount >= hearts::kSlots) {
        AdEventUtils::ShowInterstitialAd();
        // The member FishTank hides the class of that name, hence the leading colons.
        if (auto* tank = alive(FishTank) ? FishTank->getComponent<::FishTank>() : nullptr) tank->OpenFishTank();
        return;
    }
    // Without a full bar the tap only nudges the gift and turns the bar from out to in or from in
    // to out.
    if (alive(GiftObject)) Tween::punchPosition(*GiftObject, {0, -5, 0}, 1);
    Animator* a = animatorOf(HeartsBarObject);
    float t = a ? a->normalizedTime() : 0;
    // Keeps the fraction of the current pass, so 2.75 becomes 0.75 and the opposite roll starts at
    // that point of its clip.
    t -= std::floor(t);
    if (BarState == BarStates::Out) {
        playBar("HeartsBarRollIn", t);
        BarState = BarStates::In;
    } else {
        playBar("HeartsBarRollOut", t);
        BarState = BarStates::Out;
    }
}

void HeartsBar::DisableAllHearts() { showSlots(0, hearts::kSlots, false); }

void HeartsBar::DisableHeartGeneration() {
    Log::line("heart clear");
    for (HeartsAction* action : world().findObjectsOfType<HeartsAction>(true)) {
        // ShowHeart tests this flag as well, so a reveal already waiting on its delay comes to
        // nothing too.
        action->canShow = false;
        if (action->gameObject().getComponentInChildren<HeartOnCharacter>(true)) HeartOnCharacter::CanAddHeart = false;
    }
}

// ---------------------------------------------------------------- HeartOnCharacter

void HeartOnCharacter::onUpdate() {
    if (!Input::pointerReleased()) return;
    MouseOver* over = MouseOver::instance;
    // `added` closes this one heart, and CanAddHeart closes all of them while one is on its way to
    // the bar.
    if (!alive(over) || over->current != &gameObject() || added || !CanAddHeart) return;
    HeartsBar* bar = HeartsBar::instance;
    if (alive(bar) && hearts::canCollect(bar->heartsCount)) {
        bar->startCollection(&gameObject());
        added = true;
        CanAddHeart = false;
    }
    // Also reached when the bar takes no more hearts, so such a tap still makes its sound.
    SoundManager::PlaySound(clickSound);
}

// ---------------------------------------------------------------- HeartsAction

void HeartsAction::onUpdate() {
    currentTime -= Time::deltaTime;
    bool triggered = (actionType == ActionTypes::MouseUp && Input::pointerReleased()) ||
                     (actionType == ActionTypes::MouseDown && Input::pointerPressed());
    if (!triggered) return;
    // When the trigger is a regenerator with a live item, that item becomes the trigger, since it
    // is what the pointer will be over.
    if (auto* regen = alive(triggerObject) ? triggerObject->getComponent<ItemRegenerator>() : nullptr)
        if (alive(regen->current)) triggerObject = regen->current;
    MouseOver* over = MouseOver::instance;
    if (alive(over) && alive(triggerObject) && over->current == triggerObject && canShow) Show();
}

void HeartsAction::Show() {
    if (offset >= 1) {
        // The count goes up on every call, even one the cool-down turns away below. With an offset
        // of 3, calls 0, 3 and 6 get through.
        int c = currentOffset++;
        if (c % offset != 0) return;
    }
    if ((alive(heart) && heart->activeSelf()) || currentTime > 0) return;
    if (showAfter > 0)
        invoke("ShowAfterIvoke", showAfter);
    else
        ShowHeart();
    // The cool-down runs from the trigger, not from the reveal: with a time of 10 and a delay of 2
    // the heart shows after 2 seconds and the next trigger counts after 10.
    currentTime = time;
}

void HeartsAction::ShowHeart() {
    // Tested again because showing may have been forbidden during the delay.
    if (!canShow || !alive(heart)) return;
    heart->setActive(true);
    // Both this shared flag and the heart's own `added` have to be reset, or the revealed heart
    // would ignore the tap.
    HeartOnCharacter::CanAddHeart = true;
    if (auto* h = heart->getComponent<HeartOnCharacter>()) h->added = false;
    if (alive(particle))
        if (auto* ps = particle->gameObject().getComponent<ParticleSystem>()) ps->Play();
    if (auto* sprite = heart->getComponent<SpriteRenderer>()) {
        // Starts fully transparent so that the fade has something to bring in.
        sprite->color = {1, 1, 1, 0};
        Tween::fadeTo(*heart, 1, 1);
    }
}

// ---------------------------------------------------------------- HeartsActionCharacter

void HeartsActionCharacter::onUpdate() {
    Character* held = Character::current;
    if (!alive(held) || !Input::pointerReleased() || !alive(heartsAction) || !alive(triggerObject)) return;
    // The character's own position is tested, not the pointer's. This goes straight to Show, so
    // the offset count and the cool-down apply here too, and canShow is first tested in ShowHeart.
    if (triggerObject->overlapPoint(held->transform().position().xy())) heartsAction->Show();
}

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(HeartsBar) {
    t.field("HeartsBarObject", &HeartsBar::HeartsBarObject);
    t.field("FishTank", &HeartsBar::FishTank);
    t.field("GiftObject", &HeartsBar::GiftObject);
    t.readOnly("heartsCount", [](const HeartsBar& b) { return json(b.heartsCount); });
    t.field("GiftBarFullSound", &HeartsBar::GiftBarFullSound);
    t.readOnly("heartsCountheartBar", [](const HeartsBar& b) { return json(b.slotsShown()); });
    t.readOnly("BarState", [](const HeartsBar& b) { return json(b.barState() == BarStates::In ? "In" : "Out"); });
    t.method("ShowHeart", &HeartsBar::ShowHeart);
    t.method("DoSlideBack", &HeartsBar::DoSlideBack);
    t.method("ClearHearts", &HeartsBar::ClearHearts);
    t.method("OpenFishTank", &HeartsBar::OpenFishTank);
    t.method("GiftBarFull", &HeartsBar::GiftBarFull);
    t.method("DisableAllHearts", &HeartsBar::DisableAllHearts);
    t.method("DisableHeartGeneration", &HeartsBar::DisableHeartGeneration);
}

PH_COMPONENT(HeartOnCharacter) {
    t.field("added", &HeartOnCharacter::added);
    t.field("clickSound", &HeartOnCharacter::clickSound);
    t.method("EnableAddHeart", &HeartOnCharacter::EnableAddHeart);
    t.method("DisableAddHeart", &HeartOnCharacter::DisableAddHeart);
}

PH_COMPONENT(HeartsAction) {
    t.field("triggerObject", &HeartsAction::triggerObject);
    t.field("heart", &HeartsAction::heart);
    t.field("particle", &HeartsAction::particle);
    t.field("actionType", &HeartsAction::actionType);
    t.field("showAfter", &HeartsAction::showAfter);
    t.field("offset", &HeartsAction::offset);
    t.field("currentOffset", &HeartsAction::currentOffset);
    t.field("canShow", &HeartsAction::canShow);
    t.readOnly("currentTime", [](const HeartsAction& a) { return json(a.coolDownLeft()); });
    t.method("Show", &HeartsAction::Show);
    t.method("ShowHeart", &HeartsAction::ShowHeart);
    t.method("ShowAfterIvoke", &HeartsAction::ShowAfterIvoke);
}

PH_COMPONENT(HeartsActionCharacter) {
    t.field("heartsAction", &HeartsActionCharacter::heartsAction);
    t.field("triggerObject", &HeartsActionCharacter::triggerObject);
}
