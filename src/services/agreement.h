// The first-run screens of the start scene: the user agreement with the
// privacy policy, shown until the player agrees once, and the health notice,
// which stays up for three seconds while the main menu is prepared and then
// gives way to it. Plus the build's agreement data (a data asset) and a small
// text helper.
#pragma once

#include <memory>

#include <string>

#include "engine/io/data_asset.h"
#include "engine/core/routine.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "services/singleton.h"

enum class ECopyrightType { text = 0, picture = 1 };

namespace ph {
// The copyright kind is written by name in the data file ("text", "picture");
// its number is taken too. Anything else is refused rather than cast.
template <>
struct Codec<ECopyrightType> {
    static json write(ECopyrightType v) { return v == ECopyrightType::picture ? "picture" : "text"; }
    static void read(const json& j, ECopyrightType& v, FieldSink& s) {
        if (j == "text" || j == 0) {
            v = ECopyrightType::text;
        } else if (j == "picture" || j == 1) {
            v = ECopyrightType::picture;
        } else {
            s.error("expected \"text\" or \"picture\"");
        }
    }
};
}  // namespace ph

// The build's agreement data, "data/AgreementDataSO.json".
class AgreementDataSO : public ph::DataAsset {
public:
    std::string privacyCompanyName;  // who offers the game, inside the policy's welcome sentence
    std::string contact;             // how to reach them, inside its last sentence
    ECopyrightType copyrightType = ECopyrightType::text;
    std::string companyName;      // rights holder, shown when copyrightType is text
    std::string registrationNum;  // registration number, shown when copyrightType is text
    std::string companySprite;    // picture shown instead when copyrightType is picture
    std::string title;            // not read
};

class AgreementHealth : public SingletonMonoBase<AgreementHealth> {
public:
    static constexpr const char* key_agre = "1001";  // 1 once the player has agreed
    static constexpr float kHealthSeconds = 3;       // game time the health notice stays up
    static constexpr int kNextSceneIndex = 1;

    // Set on the scene object.
    ph::GameObject* m_agreeGo = nullptr;   // the user-agreement page
    ph::GameObject* m_healthGo = nullptr;  // the health-notice page
    ph::Text* c_privacyText = nullptr;
    ph::Text* c_companyText = nullptr;
    ph::Text* c_codeText = nullptr;
    ph::Image* companyImage = nullptr;

    const std::string& PrivacyContent() const { return privacyContent; }
    const AgreementDataSO* AgreementDataSo() const { return _agreementDataSo.get(); }

    void Onclick_Agree();
    void Onclick_Decline();

    void onCreate() override;
    void onStart() override;

    // The whole privacy text for the given agreement data.
    static std::string ComposePrivacyContent(const AgreementDataSO& data);

private:
    ph::Routine ShowHealth();
    void StartHealth();
    void OpenNextScene();

    std::string privacyContent;
    std::shared_ptr<AgreementDataSO> _agreementDataSo;
    std::shared_ptr<ph::AsyncOperation> nextScene_;  // prepared while the notice is up
};

// Sets its own text element to the privacy text when first enabled.
class PrivacyContent : public ph::Component {
public:
    void onStart() override;
};

namespace _ADD {
class Tools {
public:
    // `origin` without any occurrence of `clear`; unchanged when it holds none
    // (or `clear` is empty).
    static std::string T_Replace(const std::string& origin, const std::string& clear);
};
}  // namespace _ADD
