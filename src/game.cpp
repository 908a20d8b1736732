// What the engine is told about this game at start-up: its scenes, its named
// and sorting layers, the order in which component types run, and the one
// list of the game's component types.
#include "game.h"

#include "characters/character.h"
#include "characters/character_holder.h"
#include "characters/closet.h"
#include "characters/clothes.h"
#include "characters/furniture.h"
#include "characters/hands.h"
#include "characters/interactive_object.h"
#include "characters/liveliness.h"
#include "characters/towel.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "core/item_states.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "core/tag_manager.h"
#include "crosspromo/event_processor.h"
#include "crosspromo/interstitial.h"
#include "crosspromo/parse_manager.h"
#include "crosspromo/screens.h"
#include "crosspromo/showcase.h"
#include "crosspromo/widgets.h"
#include "engine/app/engine_types.h"
#include "engine/core/reflect.h"
#include "engine/io/data_asset.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "platform/push.h"
#include "props/kitchen.h"
#include "props/bathroom.h"
#include "props/lights.h"
#include "props/media_corner.h"
#include "props/garden.h"
#include "props/toys.h"
#include "rewards/gift_screen.h"
#include "rewards/hearts_bar.h"
#include "scenes/backgrounds.h"
#include "scenes/change_floor.h"
#include "scenes/drag_camera.h"
#include "scenes/gates.h"
#include "scenes/in_game_switch.h"
#include "scenes/in_game_ui.h"
#include "scenes/main_menu.h"
#include "services/ad_triggers.h"
#include "services/agreement.h"
#include "services/channel.h"
#include "services/eye_manager.h"
#include "services/fb_manager.h"
#include "services/treasure_box.h"
#include "services/service_chain.h"

// Every component type of the game, by the name scene files use.
#define PLAYHOUSE_COMPONENTS(X)                                                                         \
    X(TagManager) X(MouseOver) X(DraggableItem) X(DropRegions) X(zDepthItem) X(MagnetRegion)            \
    X(ItemStates) X(MultiItemStates) X(StateChanger) X(Food) X(ObjectReseter) X(ItemRegenerator)        \
    X(InstantiateItem) X(ItemSounds) X(ObjectEnabler) X(ObjectCooling) X(ParticleOrder)                 \
    X(DontDestroy) X(Interactable) X(Character) X(CharacterInteractable) X(CharacterHolder)             \
    X(PickerControls) X(Hands) X(Mouth) X(Clothes) X(InteractiveObject) X(HeartOnCharacter) X(Bed)      \
    X(Closet) X(Doors) X(ClothDoor) X(Towel) X(TowelHangRegion) X(Liveliness)                          \
    X(Chair) X(Slide) X(Trampoline) X(MainMenu) X(PlayButton) X(StartUp) X(GameScene) X(BackButton)     \
    X(DragCamera) X(InGameScenesSwitch) X(ParentalControlStore) X(BackgroundByDeviceLoader)             \
    X(ByDeviceLoader) X(SpriteLoader) X(ImageLoader) X(UI_Controller) X(InGameMainMenu) X(UIObject)     \
    X(NextGameIcon) X(Navigator) X(ChangeFloor) X(AnalyticsTrackRooms) X(RewindSound)                   \
    X(TV_Player) X(DVD_Machine) X(PlayTV_SD) X(ShowRemote) X(RemoteControl) X(Radio)                    \
    X(AgreementHealth) X(PrivacyContent) X(FBAnalytics) X(FBMessaging) X(FBManager) X(IceCream)         \
    X(IceCreamCone) X(Cake) X(Stove) X(TeaPot) X(CoffeMaker) X(SaltAndPepper) X(Toilet) X(ToiletPot)    \
    X(ToiletPaper) X(Shower) X(WaterSource) X(Shampoo) X(ThootBrush) X(HeartsBar) X(HeartsAction)       \
    X(HeartsActionCharacter) X(FishTank) X(Gift) X(FishTankPlank) X(GiftButton) X(SelectGiftButton)     \
    X(OpenFishTank) X(ADBtn) X(BlackADBtn) X(BoxBtn) X(ShowAD) X(ShowBlackAd) X(ShowBox)                \
    X(TreasureBox) X(TreasureBoxManager) X(EyeManager) X(APKManager) X(AutoTester)                      \
    X(ParentalControl) X(LightSwitch) X(LightSwitchV2) X(Masking_OneLight)                              \
    X(Masking_OneLightOneLamp) X(LightMask) X(Curtain) X(AlarmClock) X(Vantrel) X(VanTrelController)    \
    X(PushNotificator) X(PushNotificationsIOS) X(RemarketingController) X(UpdateDialog)                 \
    X(OpenCrossMarketing) X(InterstitialController) X(ParseGetCrossMarketing)                           \
    X(CrossMarketingGatePass) X(Blocks) X(ToyBox) X(Trash) X(Book) X(PlayItem) X(ClickPlay)             \
    X(BubbleMachine) X(FlowersGenerator) X(FlowersDestroy) X(FlowerPot)

#define PLAYHOUSE_DECLARE(Type) PH_DECLARE_COMPONENT(Type);
PLAYHOUSE_COMPONENTS(PLAYHOUSE_DECLARE)
PH_DECLARE_DATA_ASSET(AgreementDataSO);
// The cross-promotion library's types, by the names scene files use.
#define PLAYHOUSE_CROSSPROMO_COMPONENTS(X)                                                              \
    X(EventProcessor) X(ParseManager) X(UIClickable) X(UITextButton) X(UILoading)                       \
    X(UICrossPromoBanner) X(UIIconCrossPromo) X(UIBannerCrossPromo) X(CrossPromoShowcase)               \
    X(UIScreen) X(UIPopup) X(UIScreenCrossPromoTopContent) X(UIScreenCrossPromoBottomContent)           \
    X(UIScreenCrossPromo) X(UIPopUpBanner) X(UICanvasMainScene) X(UIButtonCrossPromoInGame)             \
    X(UICrossPromoPanel) X(UIMathBoard) X(UIScreenParentalControl) X(ServicesManager)
namespace Zephlo {
PLAYHOUSE_CROSSPROMO_COMPONENTS(PLAYHOUSE_DECLARE)
}
namespace ph {
PH_DECLARE_COMPONENT(PushServiceComponent);
}

namespace playhouse {

void describeGame() {
    ph::SceneManager::setSceneList({"Start", "MainMenu", "GamePlay"});

    ph::Layers::define(8, "Drop");
    ph::Layers::define(9, "Characters");
    ph::Layers::define(10, "Items");
    ph::Layers::define(11, "Furniture");
    ph::Layers::define(12, "Background");
    ph::SortingLayers::set({"Background", "Default", "Furniture", "Items", "Characters", "Lights", "Foreground"});

    // Within a phase, lower numbers run first; types not listed run at 0, in
    // the order their components were created.
    //
    // Why this order: the pointer tracker publishes what is under the pointer
    // before anyone reads it; props, hands and furniture (0) see a release
    // while the thing is still published as held, and only then do the held
    // item's and the held character's own release steps (100) clear it. The
    // picker's press and tap handling goes before the picker itself, which
    // takes back a person let go over it. An item's pick-and-drop sounds
    // listen before every prop, so a prop that takes or sends home the
    // released item never hides the release from them. The toy box (10) takes
    // a released block before the blocks (20) would stack it on one already
    // inside; the blocks, the bubble machine and the pots take a released
    // item before its own release step drops it. Furniture (50) takes a
    // person let go over it after the props and hands and before that
    // person's own release step. The camera pans after the things that may
    // have claimed the pointer this frame.
    ph::setExecutionOrder({
        {"EventSystem", -1100},
        {"MouseOver", -1000},
        {"EventProcessor", -900},
        {"ItemSounds", -20},
        {"PickerControls", -10},
        {"ToyBox", 10},
        {"Blocks", 20},
        {"BubbleMachine", 20},
        {"FlowerPot", 20},
        {"Bed", 50},
        {"Chair", 50},
        {"Slide", 50},
        {"Trampoline", 50},
        {"DraggableItem", 100},
        {"Character", 100},
        {"Liveliness", 150},  // after the people have moved, so faces see this frame's carry and release
        {"DragCamera", 200},
        {"Tweener", 300},
        {"Animator", 300},
        {"ParticleSystem", 300},
    });

    ph::registerEngineComponents();
#define PLAYHOUSE_REGISTER(Type) ph::registerComponent<Type>(#Type);
    PLAYHOUSE_COMPONENTS(PLAYHOUSE_REGISTER)
#define PLAYHOUSE_REGISTER_CROSSPROMO(Type) ph::registerComponent<Zephlo::Type>(#Type);
    PLAYHOUSE_CROSSPROMO_COMPONENTS(PLAYHOUSE_REGISTER_CROSSPROMO)
    ph::registerComponent<ph::PushServiceComponent>("PushServiceComponent");
    ph::registerDataAsset<AgreementDataSO>("AgreementDataSO");
}

}  // namespace playhouse
