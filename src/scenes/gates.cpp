#include "scenes/gates.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

using namespace ph;

ParentalControlStore::ParentalControlStore() {
    // Sums up to 9 with one-digit answers; the right one moves between buttons.
    questions = {
        {2, 3, 5, 7, 4},  // 5 on button 1
        {4, 2, 8, 6, 3},  // 6 on button 2
        {1, 6, 9, 5, 7},  // 7 on button 3
        {3, 5, 8, 2, 6},  // 8 on button 1
        {5, 4, 7, 6, 9},  // 9 on button 3
        {2, 2, 3, 4, 1},  // 4 on button 2
        {1, 2, 3, 5, 2},  // 3 on button 1
    };
}

void ParentalControlStore::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    Transform* holder = transform().parent();
    if (alive(instance) && instance != this) {
        // A scene visited again brings a second gate; the kept one serves on.
        world().destroy(holder ? &holder->gameObject() : &gameObject());
        return;
    }
    instance = this;
    if (alive(TryAgain)) TryAgain->gameObject().setActive(false);
    SceneManager::dontDestroyOnLoad(holder ? &holder->gameObject() : &gameObject());
    gameObject().setActive(false);
}

ParentalControlStore::~ParentalControlStore() {
    if (instance == this) instance = nullptr;
}

void ParentalControlStore::ShowParentalControl(const std::string& ButtonPlace) {
    (void)ButtonPlace;
    ParentalControlStore* gate = alive(instance) ? instance : nullptr;
    if (!gate) return;
    gate->gameObject().setActive(true);
    gate->GenerateQuestion();
    if (alive(gate->TryAgain)) gate->TryAgain->gameObject().setActive(false);
    if (alive(gate->Fade)) gate->Fade->setActive(true);
}

void ParentalControlStore::HideParentalControl() {
    if (alive(Fade)) Fade->setActive(false);
    gameObject().setActive(false);
}

void ParentalControlStore::CorrectAnswer() { HideParentalControl(); }

void ParentalControlStore::GenerateQuestion() {
    const int rows = static_cast<int>(questions.size());
    int row = Random::range(0, rows);
    // Never the row shown last (rows are distinct, so comparing values compares rows).
    while (rows > 1 && lastQuestion && questions[static_cast<size_t>(row)] == *lastQuestion) row = Random::range(0, rows);
    lastQuestion = questions[static_cast<size_t>(row)];
    const Question& q = *lastQuestion;
    if (alive(question)) question->text = std::to_string(q[0]) + "+" + std::to_string(q[1]) + "=?";
    Text* labels[] = {answer1, answer2, answer3};
    for (int i = 0; i < 3; ++i)
        if (alive(labels[i])) labels[i]->text = std::to_string(q[static_cast<size_t>(2 + i)]);
}

void ParentalControlStore::check(const Text* label) {
    if (!lastQuestion || !alive(label)) return;
    if (label->text == std::to_string((*lastQuestion)[0] + (*lastQuestion)[1])) {
        CorrectAnswer();
        return;
    }
    if (alive(TryAgain)) TryAgain->gameObject().setActive(true);
    GenerateQuestion();
}

void ParentalControlStore::ClickedButton1() { check(answer1); }
void ParentalControlStore::ClickedButton2() { check(answer2); }
void ParentalControlStore::ClickedButton3() { check(answer3); }

PH_COMPONENT(ParentalControlStore) {
    t.field("question", &ParentalControlStore::question);
    t.field("TryAgain", &ParentalControlStore::TryAgain);
    t.field("answer1", &ParentalControlStore::answer1);
    t.field("answer2", &ParentalControlStore::answer2);
    t.field("answer3", &ParentalControlStore::answer3);
    t.field("Fade", &ParentalControlStore::Fade);
    t.readOnly("lastQuestion", [](const ParentalControlStore& g) {
        return g.shownQuestion() ? json(*g.shownQuestion()) : json(nullptr);
    });
    t.method("ClickedButton1", &ParentalControlStore::ClickedButton1);
    t.method("ClickedButton2", &ParentalControlStore::ClickedButton2);
    t.method("ClickedButton3", &ParentalControlStore::ClickedButton3);
    t.method("CorrectAnswer", &ParentalControlStore::CorrectAnswer);
    t.method("HideParentalControl", &ParentalControlStore::HideParentalControl);
    t.method("GenerateQuestion", &ParentalControlStore::GenerateQuestion);
}
