/*
 * Fills the list of promoted games from local record files and answers questions about it. The
 * request and error entry points meet in loadAndTell, which reloads the list and then tells the
 * listeners of OnCompleteAllRequests. The queries work on whatever the last load left, so before a
 * load they find no games.
 */
#include "crosspromo/parse_manager.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/io/files.h"
#include "platform/network.h"

namespace Zephlo {

std::string ParseManager::GetLocalDataPath() const { return ph::Files::dataDir(); }

bool ParseManager::IsOnline() { return ph::Network::isReachable(); }

std::vector<CrossPromoGameItem> ParseManager::GetGamesList() const {
    std::vector<CrossPromoGameItem> out;
    for (const CrossPromoGameItem& g : _gamesList)
        if (g.gamesIDData.gameID != GameID) out.push_back(g);
    return out;
}

std::optional<CrossPromoGameItem> ParseManager::PromoGame() const {
    for (const CrossPromoGameItem& g : _gamesList)
        if (!g.gamesIDData.isInstalled) return g;
    return std::nullopt;
}

bool ParseManager::NoGameToPromote() const { return !PromoGame().has_value(); }

void ParseManager::Initialize() { ph::Log::line("### PARSE MANAGER: Start initialization..."); }

void ParseManager::LoadLocalData() {
    std::string prefix = std::string(Cache::kPrefix) + GetGameItemNamePrefix();
    // Only the number of matches is used, not their names, so the files must be numbered from 0
    // without gaps. With 0, 1 and 3 present the count is 3: index 2 is logged as missing and 3 is
    // not reached.
    size_t count = ph::Files::listData(prefix + "*.xml").size();
    _gamesList.clear();
    for (size_t i = 0; i < count; ++i) {
        std::string id = GetGameItemNamePrefix() + std::to_string(i);
        // The try sits inside the loop so that one bad record costs just itself. Exceptions other
        // than CacheError leave the method with the list partly filled.
        try {
            std::string path = Cache::recordPath(id);
            std::optional<std::string> text = Cache::readRecordText(path);
            if (!text) throw CacheError("cross-promo cache " + path + ": no such record file");
            _gamesList.emplace_back(Utils::Deserialize<Save>(*text, path));
        } catch (const CacheError& e) {
            ph::Log::line(std::string("### PARSE MANAGER: ") + e.what() + "; the record is skipped");
        }
    }
}

void ParseManager::GET_CrossMarketingItems() {
    if (IsOnline())
        ph::Log::line("### PARSE MANAGER: Request all games...");
    else
        OnConnectionError();
}

void ParseManager::loadAndTell(RequestResult result) {
    LoadLocalData();
    // Listeners run after the load and can read the new list. When no record loaded they are not
    // called at all.
    if (!_gamesList.empty()) OnCompleteAllRequests.invoke(result);
}

void ParseManager::OnConnectionError() {
    ph::Log::line("### PARSE MANAGER: No Internet connection");
    loadAndTell(RequestResult::CONNECTION_ERROR);
}

void ParseManager::OnError() {
    ph::Log::line("### PARSE MANAGER: Server error");
    loadAndTell(RequestResult::SERVER_ERROR);
}

PH_COMPONENT(ParseManager) {
    t.field("selectedStore", &ParseManager::selectedStore);
    t.field("GameID", &ParseManager::GameID);
    t.field("GameVersion", &ParseManager::GameVersion);
    // Exposes the number of games, not the records.
    t.readOnly("games", [](const ParseManager& p) { return static_cast<int>(p.games().size()); });
    t.method("Initialize", &ParseManager::Initialize);
    t.method("LoadLocalData", &ParseManager::LoadLocalData);
    t.method("GET_CrossMarketingItems", &ParseManager::GET_CrossMarketingItems);
    t.method("OnConnectionError", &ParseManager::OnConnectionError);
    t.method("OnError", &ParseManager::OnError);
}

}  // namespace Zephlo
