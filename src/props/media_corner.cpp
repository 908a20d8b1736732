/*
 * Runs a disc player with its television, a simpler television, a remote that flies a helicopter,
 * and a radio, mostly by polling the pointer. A disc released on the player passes through
 * insert(), a glide routine and PlayDisc(), which swaps videos, ejects the disc before it and sets
 * the LastDisc, currentVideo and TV_On that toggleTV() and autoPause() work from. The remote goes
 * round a cycle of callbacks: ZoomInRemote, Zoomed, flying until HideTime runs out, ZoomOutRemote,
 * ResetPosition. The radio starts its stations through a delayed call that switching off has to
 * cancel.
 */
#include "props/media_corner.h"

#include <algorithm>
#include <cmath>

#include "core/draggable_item.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "rewards/hearts_bar.h"
#include "scenes/change_floor.h"

using namespace ph;

namespace {

// Null without a MouseOver, which equals no component's own object, so taps then do nothing.
GameObject* underPointer() { return MouseOver::instance ? MouseOver::instance->current : nullptr; }

void show(GameObject* g, bool on) {
    if (alive(g)) g->setActive(on);
}

void askForHeart(HeartsAction* hearts) {
    if (alive(hearts)) hearts->Show();
}

// The edges bound the helicopter's picture, so no part of it flies out of
// sight whatever its pivot (its own moving parts are drawn within it).
Bounds drawnBounds(GameObject& g) {
    Bounds b;
    if (auto* own = g.getComponent<SpriteRenderer>()) b = own->bounds();
    // Without a usable sprite the box shrinks to the object's position, so the flight limits then
    // hold for that point.
    if (!b.valid) {
        Vec3 p = g.transform().position();
        b.encapsulate(Vec2{p.x, p.y});
    }
    return b;
}

}  // namespace

// ---------------------------------------------------------------- programme player

void TV_Player::onCreate() { instance = this; }

void TV_Player::onEnable() {
    // Videos are hidden and shown again as discs change; only the first enabling resets _canPlay.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    _canPlay = false;
}

void TV_Player::onDestroy() {
    // Another player may have taken the slot since, and then it keeps it.
    if (instance == this) instance = nullptr;
}

void TV_Player::Play() { Log::line("play"); }

// ---------------------------------------------------------------- disc player

TV_Player* DVD_Machine::playerOf(GameObject* video) {
    // A child named TV_Player that carries the component wins over one on the video object itself.
    // The answer can be null, so callers check it.
    if (!alive(video)) return nullptr;
    for (Transform* child : video->transform().children())
        if (child->name() == "TV_Player")
            if (auto* p = child->gameObject().getComponent<TV_Player>()) return p;
    return video->getComponent<TV_Player>();
}

void DVD_Machine::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    GameObject* first = Videos.empty() ? nullptr : Videos.front();
    show(TV_Mask, TV_On);
    // The first video is only shown here. currentVideo is left for PlayDisc() to set, and
    // autoPause() does nothing without it.
    show(first, TV_On);
}

void DVD_Machine::onUpdate() {
    if (Input::pointerReleased()) {
        GameObject* over = underPointer();
        DraggableItem* held = DraggableItem::current;
        if (alive(held)) {
            Vec3 p = held->transform().position();
            // A drop counts when the pointer is over the player or when the held item's own
            // position lies inside the collider. Items that are not in Discs are ignored.
            bool onPlayer = over == &gameObject() || (alive(collider) && collider->overlapPoint({p.x, p.y}));
            GameObject* disc = &held->gameObject();
            if (onPlayer && std::find(Discs.begin(), Discs.end(), disc) != Discs.end()) insert(disc);
        } else if (alive(TV) && over == TV && alive(LastDisc)) {
            // Reached only with an empty hand and after a disc has played, since LastDisc must be
            // set.
            toggleTV();
        }
    }
    if (alive(currentVideo)) autoPause();
}

void DVD_Machine::insert(GameObject* disc) {
    auto* item = disc->getComponent<DraggableItem>();
    auto* own = getComponent<SpriteRenderer>();
    // One above the player's own sprite, so the disc is drawn over it: a player at order 10 puts
    // the disc at 11.
    int order = (own ? own->sortingOrder : 0) + 1;
    if (item) {
        item->setSortingOrderFromLowest(order);
        // Deselected before the glide starts, because the routine gives up as soon as it finds its
        // disc to be the item in the hand.
        item->DeselectItem();
        // A glide of its own left over from before it was picked up would
        // pull it away from the slot.
        item->stopRoutine("moveToDestination");
    } else if (auto* sprite = disc->getComponent<SpriteRenderer>()) {
        sprite->sortingOrder = order;
    }
    if (!alive(discIn)) return;
    // The parent also serves as a mark: the end of the glide plays a disc only while it still
    // hangs under discIn.
    disc->transform().setParent(discIn);
    if (alive(discOut)) disc->transform().setPosition(discOut->position());
    startRoutine("moveToDestination", moveToDestination(disc, discIn->position()));
}

Routine DVD_Machine::moveToDestination(GameObject* disc, Vec3 target) {
    // Remembers that the snap below has already played the disc, so the fallback after the loop
    // cannot play it a second time.
    bool played = false;
    while (alive(disc) && distance(disc->transform().position(), target) > kSettleDistance) {
        // Taken back out of the slot by the child: the glide gives way.
        if (DraggableItem::current && &DraggableItem::current->gameObject() == disc) co_return;
        Vec3 p = disc->transform().position();
        // Covers a share of the remaining way each frame, so the disc slows as it nears the slot.
        // With a share of 0.1, a gap of 2 becomes 1.8 and then 1.62. The cap at 1 keeps a long
        // frame from overshooting.
        disc->transform().setPosition(p + (target - p) * std::min(1.0f, kGlideRate * Time::deltaTime));
        if (distance(disc->transform().position(), target) <= kSnapDistance) {
            // Placing the disc exactly on the target brings the distance to 0, which also ends the
            // loop.
            disc->transform().setPosition(target);
            PlayDisc(disc);
            played = true;
        }
        co_await nextFrame();
    }
    // A disc that starts right at the slot has no way to glide: it plays at once.
    if (!played && alive(disc) && disc->activeSelf() && disc->transform().parent() == discIn) {
        disc->transform().setPosition(target);
        PlayDisc(disc);
    }
}

void DVD_Machine::PlayDisc(GameObject* disc) {
    show(TV_Mask, true);
    auto at = std::find(Discs.begin(), Discs.end(), disc);
    // Discs and Videos are paired by position, so the third disc (k = 2) plays the third video. A
    // disc outside the list gives -1, which matches no video.
    long k = at == Discs.end() ? -1 : at - Discs.begin();
    for (size_t i = 0; i < Videos.size(); ++i) {
        GameObject* video = Videos[i];
        if (static_cast<long>(i) == k) {
            show(video, true);
            // The old video is paused before it is hidden. When the same disc is played again, the
            // old and the new video are one object, which is why it is shown once more after being
            // hidden.
            if (alive(currentVideo)) {
                if (TV_Player* before = playerOf(currentVideo)) before->Pause();
                show(currentVideo, false);
            }
            currentVideo = video;
            show(currentVideo, true);
            if (TV_Player* player = playerOf(currentVideo)) {
                player->Resume();
                player->SetVolume(0.5f);
            }
            SoundManager::PlaySound(sound);
        } else {
            show(video, false);
        }
        askForHeart(Hearts_DVD);
    }
    // The previous disc was hidden when it went in, so it is shown again before it is moved and
    // dropped. Playing the same disc twice ejects nothing.
    if (alive(LastDisc) && LastDisc != disc) {
        LastDisc->setActive(true);
        auto was = std::find(Discs.begin(), Discs.end(), LastDisc);
        float index = was == Discs.end() ? 0.0f : static_cast<float>(was - Discs.begin());
        // Each disc has its own place in the row: index 0 comes out at discOut itself, index 2 two
        // spacings further along x, so ejected discs do not pile up.
        if (alive(discOut)) LastDisc->transform().setPosition(discOut->position() + Vec3{kEjectSpacing * index, 0, 0});
        if (auto* item = LastDisc->getComponent<DraggableItem>()) item->DropItemDown();
    }
    LastDisc = disc;
    // The disc stays hidden while it is in the player; the next different disc brings it back.
    show(disc, false);
    // Inserting a disc also switches on a television that had been tapped off.
    TV_On = true;
}

void DVD_Machine::toggleTV() {
    TV_Player* player = playerOf(currentVideo);
    if (TV_On) {
        TV_On = false;
        show(TV_Mask, false);
        // Paused while still shown and, in the other branch, resumed only after being shown. TV_On
        // being false keeps autoPause() from resuming it meanwhile.
        if (player) player->Pause();
        show(currentVideo, false);
    } else {
        TV_On = true;
        show(TV_Mask, true);
        show(currentVideo, true);
        if (player) player->Resume();
    }
}

void DVD_Machine::autoPause() {
    TV_Player* player = playerOf(currentVideo);
    Camera* cam = Camera::main();
    if (!player || !cam || !alive(TV)) return;
    Vec3 c = cam->transform().position(), t = TV->transform().position();
    // Only x and y are compared, so the camera's depth does not count as distance. A muted game
    // counts as being away too.
    bool away = distance(Vec2{c.x, c.y}, Vec2{t.x, t.y}) > kFarAway || c.y > kOtherFloorY || Audio::masterVolume() == 0;
    // The IsPaused() checks make each call happen once per change and not every frame. Coming back
    // resumes the video only if the television was left on.
    if (away && !player->IsPaused())
        player->Pause();
    else if (!away && TV_On && player->IsPaused())
        player->Resume();
}

// ---------------------------------------------------------------- simple television

void PlayTV_SD::onUpdate() {
    if (Input::pointerReleased() && !alive(DraggableItem::current) && underPointer() == &gameObject()) {
        TV_On = !TV_On;
        // Only switching on asks for a heart and makes a sound; switching off is silent.
        if (TV_On) {
            askForHeart(Hearts_TV);
            SoundManager::PlaySound(TurnTVSound);
        }
    }
    // The picture follows the flag every frame, so it is also put right when the scene starts with
    // the two in disagreement.
    if (alive(TV_Animation) && TV_Animation->activeSelf() != TV_On) TV_Animation->setActive(TV_On);
}

// ---------------------------------------------------------------- remote and helicopter

void ShowRemote::onUpdate() {
    // Reacts to the press, not the release. With a RemoteControl as target and ZoomInRemote as
    // method, this is what opens the remote.
    if (!Input::pointerPressed() || underPointer() != &gameObject()) return;
    if (alive(targetObject)) targetObject->gameObject().sendMessage(method, Arg(&transform()));
    show(ToEnable, true);
}

void RemoteControl::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    if (alive(Helicopter)) startPos = Helicopter->transform().position();
    // Shrunk to nothing so that the first zoom grows from zero.
    if (alive(RemoteZoom)) RemoteZoom->transform().setLocalScale({0, 0, 0});
}

void RemoteControl::ZoomInRemote(Transform*) {
    if (!alive(RemoteZoom)) return;
    RemoteZoom->setActive(true);
    // The buttons stay dead while the remote grows: onUpdate() waits for the zoomed flag, and the
    // tween calls Zoomed when it finishes.
    Tween::scaleTo(*RemoteZoom, {1, 1, 1}, kZoomTime).ease(Ease::OutSine).onComplete(&gameObject(), "Zoomed");
    if (alive(Helicopter))
        if (auto* animator = Helicopter->getComponent<Animator>()) animator->Play("Fly");
    SoundManager::PlaySound(sound);
    HideTime = maxHideTime;
    if (Camera* cam = Camera::main()) {
        // Screen x at full width and y at 0 is the bottom right corner. The remote sits inset to
        // the left and upwards from it: a corner at (9, -5) with an inset of 1.5 would give (7.5,
        // -3.5).
        Vec3 corner = cam->screenToWorldPoint({static_cast<float>(world().screenWidth), 0});
        Transform& zoom = RemoteZoom->transform();
        zoom.setPosition({corner.x - kCornerInset, corner.y + kCornerInset, zoom.position().z});
    }
    SoundManager::PlaySound(TakeOff);
}

void RemoteControl::ZoomOutRemote() {
    if (alive(RemoteZoom))
        Tween::scaleTo(*RemoteZoom, {0, 0, 0}, kZoomTime).ease(Ease::OutSine).onComplete(&gameObject(), "ResetPosition");
    // Cleared at once and not when the tween ends, so onUpdate() stops flying and does not start a
    // new shrink every frame.
    zoomed = false;
}

void RemoteControl::ResetPosition() {
    // A remote that is already hidden has been reset, so a repeated call neither drops the
    // helicopter nor plays the landing sound again.
    if (!alive(RemoteZoom) || !RemoteZoom->activeSelf()) return;
    if (alive(Helicopter)) {
        if (auto* item = Helicopter->getComponent<DraggableItem>()) item->DropItemDown();
        if (auto* animator = Helicopter->getComponent<Animator>()) animator->Play("Off");
    }
    SoundManager::StopSound(sound);
    RemoteZoom->setActive(false);
    SoundManager::PlaySound(Landing);
}

void RemoteControl::onUpdate() {
    if (!alive(RemoteZoom) || RemoteZoom->transform().localScale().x <= kReadyScale || !zoomed) return;
    Camera* cam = Camera::main();
    if (cam && alive(Helicopter)) {
        float w = static_cast<float>(world().screenWidth), h = static_cast<float>(world().screenHeight);
        // The edges are worked out again each frame, so they follow a camera that moves or a
        // screen that changes size.
        Vec3 bottomLeft = cam->screenToWorldPoint({0, 0});
        float right = cam->screenToWorldPoint({w, 0}).x, top = cam->screenToWorldPoint({0, h}).y;
        float left = bottomLeft.x, bottom = bottomLeft.y;
        // Null unless the pointer is held, so merely hovering over a button does not fly.
        GameObject* over = Input::pointerHeld() ? underPointer() : nullptr;
        Transform& heli = Helicopter->transform();
        auto* item = Helicopter->getComponent<DraggableItem>();
        float step = kFlySpeed * Time::deltaTime;
        // `room`: how far the picture is from the edge that way; the step
        // stops at the edge rather than past it.
        auto fly = [&](GameObject* button, float room, Vec3 way) {
            if (!over || over != button) return;
            // Renewed before the edge check, so holding a button keeps the remote open even when
            // the helicopter can go no further.
            HideTime = maxHideTime;
            if (room <= 0) return;
            if (item) item->stopRoutine("moveToDestination");  // a landing glide would pull it back down
            // With a step of 0.2 and 0.05 of room left, the helicopter moves 0.05 and its picture
            // ends exactly on the edge.
            Vec3 p = heli.position() + way * std::min(step, room);
            heli.setPosition({p.x, p.y, kFlyDepth});
            if (item)
                item->setSortingOrderFromLowest(kFlyOrder);
            else if (auto* sprite = Helicopter->getComponent<SpriteRenderer>())
                sprite->sortingOrder = kFlyOrder;
        };
        // The bounds are read afresh for each direction. Only one object is under the pointer, so
        // at most one direction applies per frame unless two fields name the same button.
        fly(ButtonUp, top - drawnBounds(*Helicopter).max.y, {0, 1, 0});
        fly(ButtonDown, drawnBounds(*Helicopter).min.y - bottom, {0, -1, 0});
        fly(ButtonLeft, drawnBounds(*Helicopter).min.x - left, {-1, 0, 0});
        fly(ButtonRight, right - drawnBounds(*Helicopter).max.x, {1, 0, 0});
    }
    HideTime -= Time::deltaTime;
    // Runs out once no button has been held for maxHideTime; a change of floor closes the remote
    // at once.
    if (HideTime <= 0 || ChangeFloor::changing) ZoomOutRemote();
}

// ---------------------------------------------------------------- radio

void Radio::onEnable() {
    if (!enabledOnce_) {
        enabledOnce_ = true;
        // The stations' sources are gathered once, from direct children only, so switching off can
        // stop them all without searching.
        sounds.clear();
        if (alive(sound))
            for (Transform* child : sound->children())
                if (auto* a = child->gameObject().getComponent<AudioSource>()) sounds.push_back(a);
    }
    // Done at every enabling, so the look matches the state whenever the radio comes back.
    show(playingLook, Playing);
}

void Radio::onUpdate() {
    // Unlike the televisions, the radio also answers while an item is in the hand.
    if (Input::pointerReleased() && underPointer() == &gameObject()) PlayRadio();
}

void Radio::PlayRadio() {
    if (Playing) {
        Playing = false;
        for (AudioSource* a : sounds)
            if (alive(a)) a->Stop();
        // Without this, switching off during the tuning delay would still let the station start on
        // a silent radio.
        cancelInvoke("PlayRadioStation");
        SoundManager::StopSound(radioOnSound);
    } else {
        Playing = true;
        SoundManager::PlaySound(radioOnSound);
        // The tuning sound plays alone for kTuneDelay before the station comes in.
        invoke("PlayRadioStation", kTuneDelay);
    }
    show(playingLook, Playing);
}

void Radio::PlayRadioStation() {
    if (!alive(sound) || sound->childCount() == 0) return;
    int n = static_cast<int>(sound->childCount());
    // Guards against an index left over from a longer list of stations.
    if (index >= n) index = 0;
    SoundManager::PlaySound(sound->child(index));
    // Advances only when a station really starts, so switching off during the delay does not skip
    // one. Three stations play as 0, 1, 2, 0.
    index = (index + 1) % n;
}

// ---------------------------------------------------------------- rewind

void RewindSound::onCreate() {
    // The slot is taken only when the helper answers true for this object.
    if (keepFirstForTheRun(*this, instance)) instance = this;
}

RewindSound::~RewindSound() {
    // A duplicate that goes away must leave the kept one in its slot.
    if (instance == this) instance = nullptr;
}

void RewindSound::PlayRewindSound() {
    // The sound hangs on the kept instance's own object, and without one the call is silent.
    if (alive(instance)) SoundManager::PlaySound(&instance->transform());
}

// ---------------------------------------------------------------- scene data

PH_COMPONENT(TV_Player) {
    t.field("videoPath", &TV_Player::videoPath);
    t.method("Play", &TV_Player::Play);
    t.readOnly("canPlay", [](const TV_Player& p) { return json(p.canPlay()); });
}

PH_COMPONENT(DVD_Machine) {
    t.field("discIn", &DVD_Machine::discIn);
    t.field("discOut", &DVD_Machine::discOut);
    t.field("Discs", &DVD_Machine::Discs);
    t.field("Videos", &DVD_Machine::Videos);
    t.field("TV_On", &DVD_Machine::TV_On);
    t.field("TV_Mask", &DVD_Machine::TV_Mask);
    t.field("TV", &DVD_Machine::TV);
    t.field("sound", &DVD_Machine::sound);
    t.field("Hearts_DVD", &DVD_Machine::Hearts_DVD);
    t.field("collider", &DVD_Machine::collider);
    t.method("PlayDisc", &DVD_Machine::PlayDisc);
    t.readOnly("LastDisc", [](const DVD_Machine& d) { return Codec<GameObject*>::write(d.lastDisc()); });
    t.readOnly("currentVideo", [](const DVD_Machine& d) { return Codec<GameObject*>::write(d.video()); });
}

PH_COMPONENT(PlayTV_SD) {
    t.field("TV_Animation", &PlayTV_SD::TV_Animation);
    t.field("Hearts_TV", &PlayTV_SD::Hearts_TV);
    t.field("TurnTVSound", &PlayTV_SD::TurnTVSound);
    t.readOnly("TV_On", [](const PlayTV_SD& p) { return json(p.isOn()); });
}

PH_COMPONENT(ShowRemote) {
    t.field("targetObject", &ShowRemote::targetObject);
    t.field("method", &ShowRemote::method);
    t.field("ToEnable", &ShowRemote::ToEnable);
}

PH_COMPONENT(RemoteControl) {
    t.field("RemoteZoom", &RemoteControl::RemoteZoom);
    t.field("ButtonUp", &RemoteControl::ButtonUp);
    t.field("ButtonDown", &RemoteControl::ButtonDown);
    t.field("ButtonLeft", &RemoteControl::ButtonLeft);
    t.field("ButtonRight", &RemoteControl::ButtonRight);
    t.field("Helicopter", &RemoteControl::Helicopter);
    t.field("BorderUp", &RemoteControl::BorderUp);
    t.field("BorderDown", &RemoteControl::BorderDown);
    t.field("BorderLeft", &RemoteControl::BorderLeft);
    t.field("BorderRight", &RemoteControl::BorderRight);
    t.field("sound", &RemoteControl::sound);
    t.field("TakeOff", &RemoteControl::TakeOff);
    t.field("Landing", &RemoteControl::Landing);
    t.method("ZoomInRemote", &RemoteControl::ZoomInRemote);
    t.method("ZoomOutRemote", &RemoteControl::ZoomOutRemote);
    // Zoomed and ResetPosition are named as strings in the tweens' onComplete calls; renaming one
    // side alone would break the cycle.
    t.method("Zoomed", &RemoteControl::Zoomed);
    t.method("ResetPosition", &RemoteControl::ResetPosition);
    t.readOnly("zoomed", [](const RemoteControl& r) { return json(r.isZoomed()); });
    t.readOnly("HideTime", [](const RemoteControl& r) { return json(r.hideTime()); });
}

PH_COMPONENT(Radio) {
    t.field("sound", &Radio::sound);
    t.field("radioOnSound", &Radio::radioOnSound);
    t.field("playingLook", &Radio::playingLook);
    t.method("PlayRadio", &Radio::PlayRadio);
    // The delayed call in PlayRadio() and its cancelling both use this name, so the three must
    // stay the same.
    t.method("PlayRadioStation", &Radio::PlayRadioStation);
    t.readOnly("Playing", [](const Radio& r) { return json(r.playing()); });
    t.readOnly("index", [](const Radio& r) { return json(r.nextStation()); });
}

PH_COMPONENT(RewindSound) {}
