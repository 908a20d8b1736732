/*
 * Composes the privacy text and leads the player from the agreement page through the health notice
 * to the next scene. The text is built in onCreate, so that onStart and PrivacyContent can copy it
 * into their labels. A stored flag decides whether onStart shows the agreement page or goes
 * straight to the notice; agreeing stores the flag and joins the same path. The ShowHealth routine
 * then holds a background load until its wait is over, and OpenNextScene releases it.
 */
#include "services/agreement.h"

#include "engine/io/assets.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/io/settings.h"

namespace {

// Breaks off in mid-sentence: ComposePrivacyContent puts the company name directly after it, and
// kBody carries the sentence on. An edit must keep both joins readable.
const char* kHeader =
    "生效日期：2023年4月28日\r\n\r\n发布日期：2023年4月28日\r\n\r\n更新日期：2023年4月28日\r\n\r\n欢迎您选择由";

// Continues the last sentence of kBody after the contact has been inserted.
const char* kClosing = "与我们联系。\r\n\r\n我们将尽快审核所涉问题，并在验证您的用户身份后的十五天内予以回复。\r\n";

// This game's own policy, between the company name and the contact. Written
// with plain line ends here; the text uses CR LF like its fixed parts.
const char* kBody = R"(开发并运营的本游戏。本游戏是一款面向幼龄儿童的过家家类休闲游戏：孩子在一座小房子里摆放家人和物品、照料他们，并收集爱心和礼物。

我们深知个人信息对您和孩子的重要性。本《隐私政策》（以下简称"本政策"）说明您使用本游戏时，我们收集哪些信息、如何存储、保护、使用和对外提供这些信息，以及您享有的权利。请您（尤其是作为监护人的家长）在使用本游戏前仔细阅读并充分理解本政策。点击"同意"即表示您已阅读并同意本政策；如您不同意，将无法使用本游戏。

目录
一、我们收集的信息
二、信息的存储
三、信息安全
四、信息的使用
五、信息的对外提供
六、您的权利
七、本政策的变更
八、未成年人保护
九、其他
十、联系我们

一、我们收集的信息
本游戏无需注册账号，不要求您或孩子提供姓名、电话号码、住址、照片或位置等个人信息，也没有聊天、评论或上传内容的功能。为让游戏正常运行，会涉及以下信息：
1. 保存在设备上的游戏进度与设置：爱心数量、已解锁的礼物及其摆放位置，以及您是否已同意本政策。这些内容只保存在您的设备上，我们不会收集或上传。
2. 设备信息：设备内存大小、操作系统和屏幕尺寸，用于选择适合您设备的画面和图片质量。这一判断在设备上完成。
3. 设备识别码与广告标识符：游戏首次运行时会在设备上生成一个随机的识别码，提供给下文所列的归因统计服务，用于统计安装来源；在安卓设备上，游戏还会读取系统的广告标识符及"限制广告跟踪"设置，随应用包名发送一次广告转化统计请求。
4. 已安装的应用：推荐我们的其他游戏时，本游戏会查看设备上是否已安装这些游戏，以决定直接打开还是前往应用商店。这一结果只在设备上使用。
5. 游戏内的使用情况：例如进入主菜单、到达了哪个房间等事件，经统计分析服务汇总，用于改进游戏。
6. 网络请求：为显示我们其他游戏的推荐内容，本游戏会从网络下载游戏介绍和图片并缓存在设备上。与任何联网访问一样，提供这些内容的服务器会收到您设备的网络地址（IP地址）。
7. 购买："去除广告"的购买和恢复购买由应用商店完成，并且需要先通过家长验证。我们不会获得您的支付账户信息，只会收到购买是否成功的结果。

本游戏接入的第三方SDK：
（1）发行商的广告与合规SDK：用于展示广告和宝箱奖励、提供隐私政策与客服页面以及防沉迷提示；可能收集设备型号、操作系统版本、设备标识符（如广告标识符）和网络状态。
（2）统计分析与消息服务SDK：用于统计游戏的使用情况；可能收集设备信息、应用版本和游戏内事件。
（3）归因统计服务SDK：用于统计安装来源和推广效果；可能收集设备识别码、广告标识符、IP地址和安装时间。
（4）推送服务SDK：用于在您允许时向设备发送通知；可能收集推送标识和设备信息。当前版本不会注册推送。
（5）应用商店的支付服务：用于完成购买和恢复购买。
上述SDK由第三方提供，它们处理信息的方式受其各自的隐私政策约束。各SDK的名称与版本以游戏实际接入的为准，您可以按本政策第十条所列方式向我们索取清单。

二、信息的存储
1. 游戏进度和设置保存在您的设备上；卸载本游戏或清除其数据后即被删除。
2. 推荐游戏的介绍和图片缓存在您的设备上，同样随清除数据或卸载而删除。
3. 我们自己不设服务器保存您或孩子的个人信息。第三方SDK处理的信息，由相应的第三方依照其隐私政策和适用的法律法规存储，存储期限为实现相应目的所必需的最短时间。

三、信息安全
1. 我们只在设备上保存运行游戏所需的最少数据，并尽量减少对外发送的信息。
2. 通往游戏之外的链接（例如应用商店页面）和购买都需要先通过家长验证，以防孩子误操作。
3. 如不幸发生信息安全事件，我们将依照法律法规的要求，及时告知您事件的情况、可能的影响、我们已采取或将要采取的措施，以及您可以自行采取的防范措施，并向主管部门报告。
4. 请您妥善保管自己的设备，不要将设备交给您不信任的人使用。

四、信息的使用
我们只将信息用于以下目的：
1. 运行游戏、保存游戏进度；
2. 根据设备性能调整画面质量；
3. 统计游戏的使用情况，改进游戏；
4. 统计安装来源和推广效果；
5. 通过发行商的SDK展示广告；
6. 推荐我们的其他游戏。
我们不会利用这些信息对您或孩子进行用户画像，也不会将信息用于本政策未载明的其他用途。如需用于其他用途，我们会事先征得您的同意。

五、信息的对外提供
1. 我们不会出售您或孩子的任何信息。
2. 除第一条所列第三方SDK为实现所述功能而处理的信息外，我们不会向其他任何公司、组织或个人提供您的信息，但以下情形除外：事先获得您的明确同意；依据法律法规、诉讼或政府主管部门的强制性要求。
3. 我们不会公开披露您的信息。
4. 如本游戏的运营者发生变更，我们会要求新的运营者继续遵守本政策，否则将要求其重新征得您的同意。

六、您的权利
1. 查阅与删除：游戏进度保存在您的设备上，您可以随时在设备的应用设置中清除本游戏的数据，或直接卸载本游戏，删除全部本地信息。
2. 撤回同意：清除本游戏的数据即撤回对本政策的同意，再次打开游戏时将重新询问您。撤回同意后，本游戏将无法继续为您提供服务。
3. 广告标识符：您可以在设备的系统设置中重置广告标识符，或开启"限制广告跟踪"。
4. 通知：您可以随时在系统设置中关闭本游戏的通知权限。
5. 如您希望查阅、更正或删除第三方SDK处理的信息，可以与我们联系，我们将协助您向相应的第三方提出请求。

七、本政策的变更
我们可能适时修订本政策。修订后，我们会在游戏内以显著的方式提示您，并在必要时重新征得您的同意。未经您的明确同意，我们不会削减您依据本政策享有的权利。

八、未成年人保护
本游戏面向幼龄儿童，我们依照《中华人民共和国未成年人保护法》《儿童个人信息网络保护规定》等法律法规保护儿童的个人信息。
1. 儿童应在监护人的陪同和指导下使用本游戏；请监护人阅读本政策，并代孩子作出是否同意的决定。
2. 本游戏不要求孩子提供任何能够识别其身份的个人信息，也不提供与他人交流的功能。
3. 离开游戏的链接和购买都设有家长验证，需要回答一道算术题才能继续。
4. 请监护人合理安排孩子的游戏时间，注意保护孩子的视力。
5. 如监护人发现我们在未获同意的情况下处理了孩子的个人信息，请按本政策第十条所列方式与我们联系，我们会尽快删除相关信息。

九、其他
1. 本政策的解释及因本政策产生的争议，适用中华人民共和国法律。
2. 本政策各条的标题仅为方便阅读，不影响条款的含义。
3. 本政策自生效日期起生效。

十、联系我们
如您对本政策有任何疑问、意见或建议，或需要行使上述权利，请通过)";

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb". The input must hold plain LF only; an
// existing CR LF would come out with two CRs.
std::string withCrLf(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    return out;
}

}  // namespace

PH_DATA_ASSET(AgreementDataSO) {
    t.field("privacyCompanyName", &AgreementDataSO::privacyCompanyName);
    t.field("contact", &AgreementDataSO::contact);
    t.field("copyrightType", &AgreementDataSO::copyrightType);
    t.field("companyName", &AgreementDataSO::companyName);
    t.field("registrationNum", &AgreementDataSO::registrationNum);
    t.field("companySprite", &AgreementDataSO::companySprite);
    t.optionalField("title", &AgreementDataSO::title);
}

// ---------------------------------------------------------------- AgreementHealth

std::string AgreementHealth::ComposePrivacyContent(const AgreementDataSO& data) {
    // Converted on the first call and kept, as the body does not depend on the data passed in.
    static const std::string body = withCrLf(kBody);
    return kHeader + data.privacyCompanyName + body + data.contact + kClosing;
}

void AgreementHealth::onCreate() {
    SingletonMonoBase<AgreementHealth>::onCreate();
    if (!_agreementDataSo) {
        try {
            _agreementDataSo = ph::DataAssets::load<AgreementDataSO>("AgreementDataSO");
        } catch (const ph::DataAssetError& e) {
            // The policy still shows, without the company's name and contact,
            // rather than the start scene failing before the player sees anything.
            ph::Log::line(std::string("### AGREEMENT: ") + e.what());
        }
    }
    // Without loaded data a default AgreementDataSO stands in, whose strings are empty, so the
    // fixed parts still join into a full text. Doing this in onCreate has the text ready before
    // PrivacyContent::onStart asks for it.
    privacyContent = ComposePrivacyContent(_agreementDataSo ? *_agreementDataSo : AgreementDataSO{});
}

void AgreementHealth::onStart() {
    if (ph::alive(c_privacyText)) c_privacyText->text = privacyContent;
    // With no data loaded, the picture and both labels stay as the scene set them.
    if (_agreementDataSo) {
        const AgreementDataSO& d = *_agreementDataSo;
        // The picture kind shows the image and leaves the two labels untouched; the text kind
        // hides the image and fills the labels.
        if (d.copyrightType == ECopyrightType::picture) {
            if (ph::alive(companyImage)) {
                companyImage->gameObject().setActive(true);
                companyImage->sprite = d.companySprite;
            }
        } else {
            if (ph::alive(companyImage)) companyImage->gameObject().setActive(false);
            if (ph::alive(c_companyText)) c_companyText->text = "著作权人：" + d.companyName;
            if (ph::alive(c_codeText)) c_codeText->text = "登记号：" + d.registrationNum;
        }
    }
    // Both pages are hidden first, whatever state the scene saved them in, so that only the page
    // chosen below appears.
    if (ph::alive(m_agreeGo)) m_agreeGo->setActive(false);
    if (ph::alive(m_healthGo)) m_healthGo->setActive(false);
    // The default of 0 makes a first run, with nothing stored, count as not agreed.
    if (ph::Settings::getInt(key_agre, 0) == 1) {
        StartHealth();
    } else if (ph::alive(m_agreeGo)) {
        m_agreeGo->setActive(true);
    }
}

void AgreementHealth::Onclick_Agree() {
    // A failed write is only logged and the player goes on; with no stored flag, the next run
    // shows the agreement page again.
    if (!ph::Settings::setInt(key_agre, 1)) ph::Log::line("### AGREEMENT: the agreement could not be stored");
    if (ph::alive(m_agreeGo)) m_agreeGo->setActive(false);
    StartHealth();
}

void AgreementHealth::Onclick_Decline() {}

void AgreementHealth::StartHealth() {
    if (isRoutineRunning("ShowHealth")) return;  // a second tap on agree starts no second notice
    startRoutine("ShowHealth", ShowHealth());
}

ph::Routine AgreementHealth::ShowHealth() {
    if (ph::alive(m_healthGo)) m_healthGo->setActive(true);
    const auto& list = ph::SceneManager::sceneList();
    // The size test comes first because it guards the index: a list with one scene has no entry 1,
    // and the && stops before reading it. The scene's file must exist too, so a listed scene
    // without a file is not loaded.
    bool haveNext = static_cast<size_t>(kNextSceneIndex) < list.size() &&
                    ph::Assets::exists("scenes/" + list[kNextSceneIndex] + ".json");
    // The notice doubles as the loading screen: the next scene is prepared
    // during the wait and shown only after it.
    if (haveNext) {
        nextScene_ = ph::SceneManager::loadSceneAsync(kNextSceneIndex);
        // Keeps the loaded scene from replacing the notice early; OpenNextScene sets this back to
        // true.
        nextScene_->allowSceneActivation = false;
    }
    // The wait is a fixed time and does not check whether the load has finished. A slower load
    // finishes after OpenNextScene has allowed activation.
    co_await ph::waitSeconds(kHealthSeconds);
    if (!haveNext) {
        // Nothing to open: the notice stays rather than leaving an empty screen.
        ph::Log::line("### AGREEMENT: no scene at position " + std::to_string(kNextSceneIndex) + " to open");
        co_return;
    }
    if (ph::alive(m_healthGo)) m_healthGo->setActive(false);
    OpenNextScene();
}

// Call it only when kNextSceneIndex lies inside the scene list, since the log line indexes the
// list unchecked. ShowHealth makes sure of this through haveNext.
void AgreementHealth::OpenNextScene() {
    ph::Log::line("### AGREEMENT: opening scene " + std::to_string(kNextSceneIndex) + " \"" +
                  ph::SceneManager::sceneList()[kNextSceneIndex] + "\"");
    // Releases the prepared load and lets go of the handle; without a prepared load the scene is
    // loaded directly.
    if (nextScene_) {
        nextScene_->allowSceneActivation = true;
        nextScene_.reset();
    } else {
        ph::SceneManager::loadScene(kNextSceneIndex);
    }
}

PH_COMPONENT(AgreementHealth) {
    t.field("m_agreeGo", &AgreementHealth::m_agreeGo);
    t.field("m_healthGo", &AgreementHealth::m_healthGo);
    t.field("c_privacyText", &AgreementHealth::c_privacyText);
    t.field("c_companyText", &AgreementHealth::c_companyText);
    t.field("c_codeText", &AgreementHealth::c_codeText);
    t.field("companyImage", &AgreementHealth::companyImage);
    // Reads the stored setting on each query, not a cached copy, so it shows what the next start
    // would find.
    t.readOnly("agreed", [](const AgreementHealth&) { return ph::json(ph::Settings::getInt(AgreementHealth::key_agre, 0) == 1); });
    t.method("Onclick_Agree", &AgreementHealth::Onclick_Agree);
    t.method("Onclick_Decline", &AgreementHealth::Onclick_Decline);
}

// ---------------------------------------------------------------- PrivacyContent

void PrivacyContent::onStart() {
    auto* text = getComponent<ph::Text>();
    AgreementHealth* agreement = AgreementHealth::Instance();
    // Needs AgreementHealth to have run its onCreate already. With no instance, or no text on this
    // object, the element keeps its own text.
    if (text && agreement) text->text = agreement->PrivacyContent();
}

PH_COMPONENT(PrivacyContent) {}

// ---------------------------------------------------------------- Tools

std::string _ADD::Tools::T_Replace(const std::string& origin, const std::string& clear) {
    // An empty `clear` must return here: find would match it at every position without advancing,
    // and the loop below would not end.
    if (clear.empty() || origin.find(clear) == std::string::npos) return origin;
    std::string out;
    out.reserve(origin.size());
    size_t at = 0;
    // Copies the stretch before each hit, then moves past the hit. For "a-b-c" and "-" it appends
    // "a" and "b", and the append after the loop adds the rest, "c".
    for (size_t hit; (hit = origin.find(clear, at)) != std::string::npos; at = hit + clear.size())
        out.append(origin, at, hit - at);
    out.append(origin, at, std::string::npos);
    return out;
}
