/*
 * Asks a small sum and passes the user on when the right answer is tapped, in two independent
 * ways. A table gate parks itself in a static slot on its first enable, which must happen before
 * the static show calls can find it; each click then compares a label with the sum and ends in
 * CorrectAnswer or a new question. The math board instead draws its sums through Randomizer, marks
 * the right button while filling the labels, and hands a pass to the icon selected on the
 * cross-promo canvas. In both, a wrong tap shows the try-again text and replaces the question.
 */
#include "scenes/gates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "crosspromo/widgets.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"

using namespace ph;

// ---------------------------------------------------------------- the table gates

TableGate::TableGate() {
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

// The first enable registers the gate and hides it. The flag matters because open() activates the
// object again: without it, that enable would run down to setActive(false) and hide the gate just
// as it was asked for.
void TableGate::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    Transform* holder = transform().parent();
    TableGate* other = kept();
    if (alive(other) && other != this) {
        // A scene visited again brings a second gate; the kept one serves on.
        world().destroy(holder ? &holder->gameObject() : &gameObject());
        return;
    }
    keep(this);
    if (alive(TryAgain)) TryAgain->gameObject().setActive(false);
    SceneManager::dontDestroyOnLoad(holder ? &holder->gameObject() : &gameObject());
    gameObject().setActive(false);
}

// GenerateQuestion leaves the try-again text alone, so a line left over from an earlier wrong
// answer has to be switched off here.
void TableGate::open() {
    gameObject().setActive(true);
    GenerateQuestion();
    if (alive(TryAgain)) TryAgain->gameObject().setActive(false);
    if (alive(Fade)) Fade->setActive(true);
}

void TableGate::HideParentalControl() {
    if (alive(Fade)) Fade->setActive(false);
    gameObject().setActive(false);
}

void TableGate::GenerateQuestion() {
    // The row count also guards the redraw below: with a single row it could never find a
    // different one and would loop forever.
    const int rows = static_cast<int>(questions.size());
    int row = Random::range(0, rows);
    // Never the row shown last (rows are distinct, so comparing values compares rows).
    while (rows > 1 && lastQuestion && questions[static_cast<size_t>(row)] == *lastQuestion) row = Random::range(0, rows);
    lastQuestion = questions[static_cast<size_t>(row)];
    const Question& q = *lastQuestion;
    // Row {4, 2, 8, 6, 3} reads "4+2=?" and puts 8, 6 and 3 on the buttons.
    if (alive(question)) question->text = std::to_string(q[0]) + "+" + std::to_string(q[1]) + "=?";
    Text* labels[] = {answer1, answer2, answer3};
    for (int i = 0; i < 3; ++i)
        if (alive(labels[i])) labels[i]->text = std::to_string(q[static_cast<size_t>(2 + i)]);
}

// Compares the label's text with the sum, so no button index is stored: for 4+2 whichever label
// reads "6" passes. A click before the first question is ignored. After a wrong answer the
// try-again text stays up over the new question until a later open().
void TableGate::check(const Text* label) {
    if (!lastQuestion || !alive(label)) return;
    if (label->text == std::to_string((*lastQuestion)[0] + (*lastQuestion)[1])) {
        CorrectAnswer();
        return;
    }
    if (alive(TryAgain)) TryAgain->gameObject().setActive(true);
    GenerateQuestion();
}

void TableGate::ClickedButton1() { check(answer1); }
void TableGate::ClickedButton2() { check(answer2); }
void TableGate::ClickedButton3() { check(answer3); }

// A surplus gate destroyed by onEnable also comes through here; the test keeps it from emptying
// the slot that names the kept gate.
ParentalControlStore::~ParentalControlStore() {
    if (instance == this) instance = nullptr;
}

void ParentalControlStore::ShowParentalControl(const std::string& ButtonPlace) {
    (void)ButtonPlace;
    if (alive(instance)) instance->open();
}

ParentalControl::~ParentalControl() {
    if (Instance == this) Instance = nullptr;
}

void ParentalControl::ShowParentalControl(Zephlo::OpenCrossMarketing* c) {
    // With no kept gate the request is dropped, and neither the flag nor the link changes.
    ParentalControl* gate = alive(Instance) ? Instance : nullptr;
    if (!gate) return;
    Log::line("SHOW parental control");
    gate->isVisible_ = true;
    gate->current = c;
    gate->open();
}

void ParentalControl::CorrectAnswer() {
    // Only a link's own request is let through.
    if (!current) return;
    HideParentalControl();
}

void ParentalControl::HideParentalControl() {
    Log::line("HIDE parental control");
    isVisible_ = false;
    // The qualified call skips virtual dispatch; a plain HideParentalControl() would call this
    // override again without end.
    TableGate::HideParentalControl();
}

namespace {
// Takes the concrete gate as T so that both kinds register the same names against their own type,
// since TableGate itself is abstract.
template <class T>
void describeTableGate(TypeBuilder<T>& t) {
    t.field("question", &T::question);
    t.field("TryAgain", &T::TryAgain);
    t.field("answer1", &T::answer1);
    t.field("answer2", &T::answer2);
    t.field("answer3", &T::answer3);
    t.field("Fade", &T::Fade);
    t.readOnly("lastQuestion", [](const T& g) {
        return g.shownQuestion() ? json(*g.shownQuestion()) : json(nullptr);
    });
    t.method("ClickedButton1", &T::ClickedButton1);
    t.method("ClickedButton2", &T::ClickedButton2);
    t.method("ClickedButton3", &T::ClickedButton3);
    t.method("CorrectAnswer", &T::CorrectAnswer);
    t.method("HideParentalControl", &T::HideParentalControl);
    t.method("GenerateQuestion", &T::GenerateQuestion);
}
}  // namespace

PH_COMPONENT(ParentalControlStore) { describeTableGate(t); }

PH_COMPONENT(ParentalControl) {
    describeTableGate(t);
    t.readOnly("IsVisible", [](const ParentalControl& g) { return json(g.IsVisible()); });
}

// ---------------------------------------------------------------- the random question

namespace Zephlo {

// Both ends count: for 1 to 8 this gives |8 - 1| + 1 = 8 draws. The absolute value keeps the count
// right for swapped bounds too.
Randomizer::Randomizer(int min_, int max_) : min(min_), max(max_), _nrLeft(std::abs(max_ - min_) + 1) {}

// For 1 to 8 and u = 0.5 this gives 1 + 0.5 * 7 = 4.5, which rounds to the even 4.
int Randomizer::scaled(int Lowerbound, int Upperbound, float u) {
    float v = static_cast<float>(Lowerbound) + u * static_cast<float>(Upperbound - Lowerbound);
    // The default rounding mode: to nearest, halves to the even neighbour.
    return static_cast<int>(std::nearbyint(v));
}

int Randomizer::randomNr(int Lowerbound, int Upperbound) {
    // Both ends included: the engine's raw draw over its whole span.
    std::mt19937& e = Random::engine();
    // The division is done in double because a float cannot hold every 32-bit draw exactly; the
    // result can be 0 as well as 1.
    float u = static_cast<float>(static_cast<double>(e() - std::mt19937::min()) /
                                 static_cast<double>(std::mt19937::max() - std::mt19937::min()));
    return scaled(Lowerbound, Upperbound, u);
}

// Redraws until the value is not in the array. It would never return if the array held the whole
// range, so getRandom() checks its remaining count first.
int Randomizer::checkIfRandom(int toCheck, const std::vector<int>& array) const {
    if (array.empty()) return toCheck;
    while (std::find(array.begin(), array.end(), toCheck) != array.end()) toCheck = randomNr(min, max);
    return toCheck;
}

int Randomizer::getRandom() {
    if (_nrLeft < 1)
        throw std::out_of_range(
            "You have generated all numbers between min and max, call reset if you want to begin again.(" +
            std::to_string(min) + "," + std::to_string(max) + ")");
    int n = checkIfRandom(randomNr(min, max), asked);
    asked.push_back(n);
    _nrLeft -= 1;
    _lastNumber = n;
    return n;
}

// Makes the whole range available again; _lastNumber keeps the last value drawn.
void Randomizer::reset() {
    asked = {};
    _nrLeft = std::abs(max - min) + 1;
}

// Since r1 never repeats, a and c differ and the sum lies between 3 and 9. The loop ends before r1
// runs out: with a = 1 any c fits, and otherwise the 1 is still undrawn and fits, as in 8 + 1 = 9.
MathQuestion makeMathQuestion() {
    MathQuestion q;
    Randomizer r1(1, 8);
    q.a = r1.getRandom();
    do q.c = r1.getRandom();
    while (q.a + q.c > 9);
    const int s = q.a + q.c;
    Randomizer r2(1, 8);
    int d, e;
    // The wrong labels come from 1 to 8 without repeats, so the sum can be rejected at most once
    // and r2 cannot run dry here.
    do d = r2.getRandom();
    while (d == s);
    do e = r2.getRandom();
    while (e == s || e == d);
    r2.reset();
    // The buttons are dealt uniformly: drawn with the rounding above, the
    // middle button would carry the right answer half the time, and a child
    // tapping it would pass more often than chance.
    std::array<int, 3> buttons{0, 1, 2};
    // A Fisher-Yates shuffle: slot 2 swaps with one of 0 to 2, then slot 1 with one of 0 to 1,
    // giving six equally likely orders. The upper bound of the range is excluded, hence i + 1.
    for (int i = 2; i > 0; --i) std::swap(buttons[static_cast<size_t>(i)], buttons[static_cast<size_t>(Random::range(0, i + 1))]);
    const int values[] = {s, d, e};
    // If buttons is {2, 0, 1}, the sum goes to button 2 and the wrong values to 0 and 1;
    // buttons[0] is therefore the right button.
    for (int i = 0; i < 3; ++i) q.labels[static_cast<size_t>(buttons[static_cast<size_t>(i)])] = values[i];
    q.correct = buttons[0];
    return q;
}

// Subscribes once. A second subscription on a later enable would handle each tap twice, and a
// wrong one would replace the question twice.
void UIMathBoard::onEnable() {
    if (subscribed_) return;
    subscribed_ = true;
    for (UITextButton* button : txtBtnAnswers)
        if (alive(button)) button->OnClickThis.add([this](UIClickable* b) { HandleClick(b); });
}

void UIMathBoard::Show() {
    setActive(true);
    Equation();
    if (alive(txtTryAgain)) txtTryAgain->setEnabled(false);
}

void UIMathBoard::Reset() { setActive(false); }

void UIMathBoard::Equation() {
    MathQuestion q = makeMathQuestion();
    for (size_t f = 0; f < txtBtnAnswers.size() && f < q.labels.size(); ++f) {
        UITextButton* button = txtBtnAnswers[f];
        if (!alive(button)) continue;
        if (alive(button->txt)) button->txt->text = std::to_string(q.labels[f]);
        // Written for right and wrong buttons alike, so the mark from the previous question is
        // cleared.
        button->isCorrect = static_cast<int>(f) == q.correct;
    }
    if (alive(txtQuestion)) txtQuestion->text = std::to_string(q.a) + "+" + std::to_string(q.c) + " = ?";
}

// Clicks from buttons whose uniqueID lacks "answer" are ignored. One that has it but is not a
// UITextButton counts as a wrong answer.
void UIMathBoard::HandleClick(UIClickable* button) {
    auto* answer = dynamic_cast<UITextButton*>(button);
    if (!alive(button) || button->uniqueID.find("answer") == std::string::npos) return;
    if (answer && answer->isCorrect) {
        OpenAppStore();
        return;
    }
    if (alive(txtTryAgain)) txtTryAgain->setEnabled(true);
    Equation();
}

void UIMathBoard::OpenAppStore() {
    UICanvasMainScene* canvas = alive(UICanvasMainScene::Instance) ? UICanvasMainScene::Instance : nullptr;
    if (!canvas) return;
    // Whatever the pass opens, the gate asks anew next time.
    UIIconCrossPromo* icon = canvas->SelectedItem();
    // The selection is copied to icon before it is cleared, as GatePassed() still needs it. The
    // screen closes even when nothing was selected.
    canvas->setSelectedItem(nullptr);
    if (icon) icon->GatePassed();
    if (alive(canvas->screenParentalControl)) canvas->screenParentalControl->setActive(false);
}

void UIScreenParentalControl::Show() {
    setActive(true);
    if (alive(mathBoard)) mathBoard->Show();
}

PH_COMPONENT(UIMathBoard) {
    describePopup(t);
    t.field("txtQuestion", &UIMathBoard::txtQuestion);
    t.field("txtBtnAnswers", &UIMathBoard::txtBtnAnswers);
    t.field("txtTryAgain", &UIMathBoard::txtTryAgain);
    t.method("Reset", &UIMathBoard::Reset);
    t.method("Equation", &UIMathBoard::Equation);
}

PH_COMPONENT(UIScreenParentalControl) {
    describeScreen(t);
    t.field("mathBoard", &UIScreenParentalControl::mathBoard);
    t.method("Reset", &UIScreenParentalControl::Reset);
    t.method("Close", &UIScreenParentalControl::Close);
}

}  // namespace Zephlo
