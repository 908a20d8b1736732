// Drawing a frame of the world with SDL's renderer: sprites by sorting layer,
// sort order and depth, then the user interface, then any screen fade. The
// same code draws into a window and, for screenshots, into a software surface.
#pragma once

#include <memory>
#include <string>

struct SDL_Renderer;

namespace ph {

class World;

class FrameRenderer {
public:
    explicit FrameRenderer(SDL_Renderer* renderer);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    void draw(World& world);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Draws the current frame into a PNG file with the software renderer. Returns
// false (and says why in `error`) when the file cannot be written.
bool saveScreenshot(World& world, const std::string& path, std::string& error);

// Starts the libraries the renderer needs (idempotent). False when they fail.
bool initGraphics(bool withVideo, std::string& error);
void shutdownGraphics();

}  // namespace ph
