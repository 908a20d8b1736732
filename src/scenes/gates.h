// The grown-ups gates in front of everything that leads out of the game: a
// small addition with three answers. A wrong answer shows the try-again line
// and another question; the right one lets the grown-up through.
//
// The two table gates (`ParentalControlStore` for the remove-ads buttons,
// `ParentalControl` for the in-game cross-promotion link) ask rows of a fixed
// table; they and their dimming layer live in an object kept across scene
// loads, hidden until asked for. The cross-promotion icons ask the math board
// of the cross-promo canvas, whose questions are drawn at random.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/screens.h"
#include "engine/core/object.h"

namespace ph {
class Text;
}

namespace Zephlo {
class OpenCrossMarketing;
class UITextButton;
class UIClickable;
}  // namespace Zephlo

// What both table gates share: the fields, the question table and the check.
class TableGate : public ph::Component {
public:
    // The first addend, the second, and the labels of answer buttons 1, 2 and 3.
    using Question = std::array<int, 5>;

    ph::Text* question = nullptr;
    ph::Text* TryAgain = nullptr;
    ph::Text* answer1 = nullptr;
    ph::Text* answer2 = nullptr;
    ph::Text* answer3 = nullptr;
    ph::GameObject* Fade = nullptr;

    TableGate();

    void ClickedButton1();
    void ClickedButton2();
    void ClickedButton3();
    virtual void CorrectAnswer() = 0;
    virtual void HideParentalControl();
    void GenerateQuestion();

    const std::vector<Question>& questionTable() const { return questions; }
    const std::optional<Question>& shownQuestion() const { return lastQuestion; }

    void onEnable() override;

protected:
    // The static slot naming the kept gate of this kind.
    virtual TableGate* kept() const = 0;
    virtual void keep(TableGate* gate) = 0;
    // Shows the gate, a new question and the dimming layer.
    void open();
    ~TableGate() override = default;

private:
    void check(const ph::Text* label);

    std::vector<Question> questions;
    std::optional<Question> lastQuestion;
    bool enabledOnce_ = false;
};

class ParentalControlStore : public TableGate {
public:
    // The gate kept across scenes (test it with alive(); it is let go with its memory).
    static inline ParentalControlStore* instance = nullptr;

    // `ButtonPlace` names the asking button; it changes nothing.
    static void ShowParentalControl(const std::string& ButtonPlace);
    void CorrectAnswer() override { HideParentalControl(); }
    ~ParentalControlStore() override;

protected:
    TableGate* kept() const override { return instance; }
    void keep(TableGate* gate) override { instance = static_cast<ParentalControlStore*>(gate); }
};

class ParentalControl : public TableGate {
public:
    static inline ParentalControl* Instance = nullptr;
    // The link that asked for the gate; it decides what a pass opens.
    Zephlo::OpenCrossMarketing* current = nullptr;

    bool IsVisible() const { return isVisible_; }

    static void ShowParentalControl(Zephlo::OpenCrossMarketing* c);
    void CorrectAnswer() override;
    void HideParentalControl() override;
    ~ParentalControl() override;

protected:
    TableGate* kept() const override { return Instance; }
    void keep(TableGate* gate) override { Instance = static_cast<ParentalControl*>(gate); }

private:
    bool isVisible_ = false;
};

namespace Zephlo {

// Draws whole numbers from a closed range, none twice until all were drawn.
class Randomizer {
public:
    static constexpr int kNone = -999999;

    Randomizer(int min, int max);

    int minimum() const { return min; }
    int maximum() const { return max; }
    int nrLeft() const { return _nrLeft; }
    int lastNumber() const { return _lastNumber; }
    const std::vector<int>& drawn() const { return asked; }

    // Lowerbound + u × (Upperbound − Lowerbound) in single precision, rounded
    // to the nearest whole number with halves to the even one: the two ends
    // come up half as often as each inner value. u is uniform in [0, 1].
    static int randomNr(int Lowerbound, int Upperbound);
    static int scaled(int Lowerbound, int Upperbound, float u);
    int checkIfRandom(int toCheck, const std::vector<int>& array) const;
    // Throws std::out_of_range once every value of the range was drawn.
    int getRandom();
    void reset();

private:
    int min;
    int max;
    int _nrLeft;
    int _lastNumber = kNone;
    std::vector<int> asked;
};

// The random question: a + c = s with three answer labels, s one of them.
struct MathQuestion {
    int a = 0, c = 0;
    std::array<int, 3> labels{};  // by button
    int correct = 0;              // the button that shows s
};
MathQuestion makeMathQuestion();

class UIMathBoard : public UIPopup {
public:
    ph::Text* txtQuestion = nullptr;
    std::vector<UITextButton*> txtBtnAnswers;
    ph::Text* txtTryAgain = nullptr;

    UIMathBoard() { type = Type::Board; }

    void Show() override;
    void Reset();
    void Equation();
    void HandleClick(UIClickable* button);
    void OpenAppStore();

    void onEnable() override;

private:
    bool subscribed_ = false;
};

class UIScreenParentalControl : public UIScreen {
public:
    UIMathBoard* mathBoard = nullptr;

    UIScreenParentalControl() { type = Type::ParentalControl; }

    void Show() override;
    void Reset() { Hide(); }
    void Close() { Hide(); }
};

}  // namespace Zephlo
