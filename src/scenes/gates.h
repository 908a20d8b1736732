// The grown-ups gate in front of the store buttons: a small addition with
// three answers. A wrong answer shows the try-again line and another
// question; the right one closes the gate. The gate and its dimming layer
// live in an object kept across scene loads, hidden until asked for.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace ph {
class Text;
}

class ParentalControlStore : public ph::Component {
public:
    // The first addend, the second, and the labels of answer buttons 1, 2 and 3.
    using Question = std::array<int, 5>;

    // The gate kept across scenes (test it with alive(); it is let go with its memory).
    static inline ParentalControlStore* instance = nullptr;
    ph::Text* question = nullptr;
    ph::Text* TryAgain = nullptr;
    ph::Text* answer1 = nullptr;
    ph::Text* answer2 = nullptr;
    ph::Text* answer3 = nullptr;
    ph::GameObject* Fade = nullptr;

    ParentalControlStore();

    // `ButtonPlace` names the asking button; it changes nothing.
    static void ShowParentalControl(const std::string& ButtonPlace);
    void ClickedButton1();
    void ClickedButton2();
    void ClickedButton3();
    void CorrectAnswer();
    void HideParentalControl();
    void GenerateQuestion();

    const std::vector<Question>& questionTable() const { return questions; }
    const std::optional<Question>& shownQuestion() const { return lastQuestion; }

    void onEnable() override;
    ~ParentalControlStore() override;

private:
    void check(const ph::Text* label);

    std::vector<Question> questions;
    std::optional<Question> lastQuestion;
    bool enabledOnce_ = false;
};
