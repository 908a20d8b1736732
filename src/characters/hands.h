// A character's hand: items put into it are carried along.
#pragma once

#include "platform/object.h"

class Hands : public ph::Component {
public:
};
