// Shows the cached games on a row of promo icons and banners: the cross-promo
// test scene's stand-in for the screens that arrange the widgets. When it
// starts it rebuilds the games list of the scene's ParseManager from the
// cache, marks the games found installed on the device, shows game i on icon
// i and the first game not installed on every banner.
#pragma once

#include <vector>

#include "engine/core/object.h"

namespace Zephlo {

class UIIconCrossPromo;
class ParseManager;

// Marks the games of the list found installed on the device.
void markInstalledGames(ParseManager& manager);
class UIBannerCrossPromo;

class CrossPromoShowcase : public ph::Component {
public:
    std::vector<UIIconCrossPromo*> icons;
    std::vector<UIBannerCrossPromo*> banners;

    void ShowGames();
    void onStart() override { ShowGames(); }
};

}  // namespace Zephlo
