// The list of promoted games, rebuilt from the cross-promo icons' record
// files ("kvp_game_icon_" + index + ".xml"). This game makes no requests: the
// request operations only log, and the list is filled by the local load on
// the connection-error and server-error paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/game_item.h"
#include "services/callbacks.h"
#include "services/general.h"
#include "services/singleton.h"

namespace Zephlo {

class ParseManager : public Singleton<ParseManager> {
public:
    enum class RequestResult { NO_EXCEPTION = 0, ALL_GAMES_ARE_INSTALLED = 1, CONNECTION_ERROR = 2, SERVER_ERROR = 3 };

    ph::CallbackList<RequestResult> OnCompleteAllRequests;
    General::Store selectedStore = General::Store::AppStore;  // not read here
    int32_t GameID = 0;                                       // this game: left out of the promoted list
    float GameVersion = 0;                                    // not read here

    std::string GetLocalDataPath() const;
    static bool IsOnline();
    // The records whose game id is not this game's, in list order.
    std::vector<CrossPromoGameItem> GetGamesList() const;
    // The first record not installed (this game's own included), or none.
    std::optional<CrossPromoGameItem> PromoGame() const;
    bool NoGameToPromote() const;
    static std::string GetGameItemNamePrefix() { return "game_icon_"; }

    void Initialize();
    // Counts the icon record files, then reads indices 0 … N − 1 in order.
    // A file that is missing or not a record is logged (file and what is
    // wrong) and skipped; the records around it stay.
    void LoadLocalData();
    void GET_CrossMarketingItems();
    void OnConnectionError();
    void OnError();
    void GET_BoughtGames() {}
    void POST_RegisterUser() {}
    void POST_UpdateUser() {}
    void CallbackLocalComputation() {}

    // The known games, in load order (for the screens and tests).
    const std::vector<CrossPromoGameItem>& games() const { return _gamesList; }
    std::vector<CrossPromoGameItem>& games() { return _gamesList; }

private:
    void loadAndTell(RequestResult result);

    int32_t _totalLocalSavedGames = 0;  // not read or written
    std::vector<CrossPromoGameItem> _gamesList;
};

}  // namespace Zephlo
