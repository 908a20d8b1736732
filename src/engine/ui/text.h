// How a Text is laid out: the pixel size and wrap width it is drawn with,
// from its canvas scale and on-screen rectangle, and the height of its lines.
#pragma once

#include "engine/ui/ui.h"

namespace ph {

int textPixelSize(const Text& text);
int textWrapWidth(const Text& text);
// Height of the Text's laid-out lines in design pixels of its canvas.
float preferredHeight(const Text& text);

}  // namespace ph
