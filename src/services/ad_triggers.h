// Small components that ask for an interstitial ad at a button's click or at
// the moment their object shows, and markers for the treasure box's controls.
#pragma once

#include "engine/core/object.h"

// Adds an interstitial to the click of the button on its object; the
// button's listeners go when it goes.
class ADBtn : public ph::Component {
public:
    void onCreate() override;
    void onDestroy() override;
};

// The same, for the channels' own ad placements.
class BlackADBtn : public ADBtn {};

// On the treasure box's tap control: clears the button's listeners when it goes.
class BoxBtn : public ph::Component {
public:
    void onDestroy() override;
};

// An interstitial each time its object is shown.
class ShowAD : public ph::Component {
public:
    void onEnable() override;
};

class ShowBlackAd : public ShowAD {};

// Marks the treasure box's picture; it does nothing itself.
class ShowBox : public ph::Component {};
