/*
 * Runs one pass from the ParseManager's cached games to the widgets, in an order that matters:
 * load the list, mark the installed games, and only then read the list and the promo game, so that
 * both see the fresh isInstalled flags.
 */
#include "crosspromo/showcase.h"

#include "crosspromo/parse_manager.h"
#include "crosspromo/widgets.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "platform/android.h"

namespace Zephlo {

void markInstalledGames(ParseManager& manager) {
    for (CrossPromoGameItem& game : manager.games()) {
        try {
            game.gamesIDData.isInstalled = UIIconCrossPromo::FindInstalledPackage(game.gamesIDData.bundleID).has_value();
        } catch (const ph::AndroidError& e) {
            ph::Log::line(std::string("### CROSSPROMO: the installed games could not be listed: ") + e.what());
            // One failed listing ends the marking: games already visited keep their new flag, the
            // rest keep the one they had.
            return;
        }
    }
}

void CrossPromoShowcase::ShowGames() {
    ParseManager* manager = ParseManager::instance();
    if (!manager) {
        ph::Log::line("### CROSSPROMO: no ParseManager in the scene; no games to show");
        return;
    }
    manager->LoadLocalData();
    markInstalledGames(*manager);
    std::vector<CrossPromoGameItem> games = manager->GetGamesList();
    // With 5 icons and 3 games the loop ends after icon 2, and the last two icons are left
    // untouched.
    for (size_t i = 0; i < icons.size() && i < games.size(); ++i)
        if (ph::alive(icons[i])) icons[i]->Show(games[i]);
    if (std::optional<CrossPromoGameItem> promo = manager->PromoGame())
        for (UIBannerCrossPromo* banner : banners)
            if (ph::alive(banner)) banner->Show(*promo);
}

PH_COMPONENT(CrossPromoShowcase) {
    t.field("icons", &CrossPromoShowcase::icons);
    t.field("banners", &CrossPromoShowcase::banners);
    t.method("ShowGames", &CrossPromoShowcase::ShowGames);
}

}  // namespace Zephlo
