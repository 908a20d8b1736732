#include "engine/app/frame_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/io/assets.h"
#include "engine/render/camera.h"
#include "engine/ui/overlay.h"
#include "engine/render/particles.h"
#include "engine/render/pictures.h"
#include "engine/ui/scroll_view.h"
#include "engine/render/sprite.h"
#include "engine/render/text_layout.h"
#include "engine/ui/text.h"
#include "engine/render/visibility.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

namespace ph {

namespace {

Uint8 to8(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Whether a rectangle covers some of the view with more than its edge: what
// only touches the view shows nothing, so it is neither decoded nor drawn.
bool overlapsInside(const Bounds& view, const Bounds& b) {
    return view.valid && b.valid && b.min.x < view.max.x && b.max.x > view.min.x && b.min.y < view.max.y &&
           b.max.y > view.min.y;
}

}  // namespace

bool initGraphics(bool withVideo, std::string& error) {
    static bool done = false;
    if (done) return true;
    // The software renderer draws into the window's surface; shown through a
    // texture of a second (GL) renderer, each frame would be uploaded and drawn
    // again, on a machine without a GPU by a software GL. Shown directly, it is
    // one copy. A setting in the environment still wins.
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && SDL_strcasecmp(driver, "software") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    Uint32 flags = withVideo ? (SDL_INIT_VIDEO | SDL_INIT_EVENTS) : 0;
    if (SDL_Init(flags) != 0) {
        error = SDL_GetError();
        return false;
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        error = IMG_GetError();
        return false;
    }
    if (TTF_Init() != 0) {
        error = TTF_GetError();
        return false;
    }
    // Runs of draws go to the renderer together (few draw calls on a phone);
    // must be set before any renderer is made.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    done = true;
    return true;
}

namespace {

// The software renderer screenshots draw with, kept for the run with its
// textures; made again only when the screen size changes.
struct ScreenshotTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<FrameRenderer> drawer;

    bool ready(int w, int h, std::string& error) {
        if (surface && surface->w == w && surface->h == h) return true;
        reset();
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) {
            error = SDL_GetError();
            reset();
            return false;
        }
        drawer = std::make_unique<FrameRenderer>(renderer);
        return true;
    }
    void reset() {
        drawer.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        renderer = nullptr;
        surface = nullptr;
    }
    ~ScreenshotTarget() { reset(); }
};

ScreenshotTarget& screenshotTarget() {
    static ScreenshotTarget t;
    return t;
}

void putBig32(std::vector<unsigned char>& out, uLong v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void putChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t size) {
    putBig32(out, static_cast<uLong>(size));
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    putBig32(out, crc);
}

// Writes an RGBA32 surface as an 8-bit RGBA PNG with fast compression: each
// row as its difference to the row above (flat pictures repeat rows), zlib at
// level 1. IMG_SavePNG compresses several times slower and has no level.
bool writePng(const SDL_Surface* s, const std::string& path, std::string& error) {
    const size_t rowBytes = static_cast<size_t>(s->w) * 4;
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) {
        error = "cannot start compression";
        return false;
    }
    std::vector<unsigned char> packed(deflateBound(&z, static_cast<uLong>((rowBytes + 1) * static_cast<size_t>(s->h))));
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    std::vector<unsigned char> line(rowBytes + 1);
    bool ok = true;
    for (int y = 0; y < s->h && ok; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        if (y == 0) {
            line[0] = 0;  // no filter
            std::copy(row, row + rowBytes, line.begin() + 1);
        } else {
            line[0] = 2;  // up
            // Separate buffers, said so, let the compiler do this many bytes at a time.
            const unsigned char* __restrict above = row - s->pitch;
            const unsigned char* __restrict here = row;
            unsigned char* __restrict out = line.data() + 1;
            for (size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<unsigned char>(here[i] - above[i]);
        }
        z.next_in = line.data();
        z.avail_in = static_cast<uInt>(line.size());
        ok = deflate(&z, y + 1 == s->h ? Z_FINISH : Z_NO_FLUSH) != Z_STREAM_ERROR && z.avail_in == 0;
    }
    size_t packedSize = z.total_out;
    deflateEnd(&z);
    if (!ok) {
        error = "cannot compress the picture";
        return false;
    }
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    putBig32(header, static_cast<uLong>(s->w));
    putBig32(header, static_cast<uLong>(s->h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    file.reserve(packedSize + 64);
    putChunk(file, "IHDR", header.data(), header.size());
    putChunk(file, "IDAT", packed.data(), packedSize);
    putChunk(file, "IEND", nullptr, 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot open the file";
        return false;
    }
    ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write the file";
    return ok;
}

}  // namespace

void shutdownGraphics() {
    screenshotTarget().reset();
    closeFonts();
    Pictures::clear();
}

struct FrameRenderer::Impl {
    SDL_Renderer* r;
    struct Picture {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        bool opaque = false;  // no alpha channel: copied, not blended, while not faded
    };
    std::map<std::string, Picture, std::less<>> textures;
    // One texture per laid-out line: long texts draw only the lines in view.
    unsigned picturesSeen = 0;  // generation of the picture store the textures match
    struct TextKey {
        std::string text;
        int size;
        bool cjk;
        bool operator<(const TextKey& o) const {
            return std::tie(text, size, cjk) < std::tie(o.text, o.size, o.cjk);
        }
    };
    std::map<TextKey, SDL_Texture*> texts;
    // Laid-out lines of long texts (policies) by the element showing them:
    // their layout survives the shared layout cache filling with counters.
    struct LongText {
        std::string text;
        int size = 0, wrap = 0;
        float spacing = 0;
        std::shared_ptr<const TextLayout> layout;
    };
    std::unordered_map<const Text*, LongText> longTexts;
    static constexpr size_t kLongText = 512;  // bytes

    explicit Impl(SDL_Renderer* renderer) : r(renderer) {}
    ~Impl() {
        for (auto& [k, t] : textures)
            if (t.tex) SDL_DestroyTexture(t.tex);
        for (auto& [k, t] : texts)
            if (t) SDL_DestroyTexture(t);
    }

    // Textures of pictures the store has let go are dropped too.
    void forgetFreedPictures() {
        unsigned now = Pictures::generation();
        if (now == picturesSeen) return;
        picturesSeen = now;
        for (auto it = textures.begin(); it != textures.end();) {
            if (Pictures::isLoaded(it->first)) {
                ++it;
                continue;
            }
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = textures.erase(it);
        }
    }

    const Picture& texture(const std::string& sprite) {
        auto it = textures.find(sprite);
        if (it != textures.end()) return it->second;
        Picture p;
        if (SDL_Surface* s = Pictures::get(sprite)) {
            p.tex = SDL_CreateTextureFromSurface(r, s);
            p.w = s->w;
            p.h = s->h;
            p.opaque = s->format->Amask == 0;
        }
        return textures[sprite] = p;
    }

    // Draws a picture tinted by `c`. An opaque picture drawn as it is (not
    // faded, turned, mirrored or stretched) is copied without blending: the
    // same pixels, without SDL's per-pixel blend. Everything else is blended,
    // sprites through the general (turning) copy, interface images through
    // the straight one unless they turn.
    void copy(const Picture& p, Color c, const SDL_FRect& dst, double angle, const SDL_FPoint* center, int flip,
              bool straightUnlessTurned = false) {
        Uint8 alpha = to8(c.a);
        SDL_SetTextureColorMod(p.tex, to8(c.r), to8(c.g), to8(c.b));
        SDL_SetTextureAlphaMod(p.tex, alpha);
        // The renderer draws whole pixels: a size that truncates to the picture's is not stretched.
        bool asIs = angle == 0 && flip == SDL_FLIP_NONE && static_cast<int>(dst.w) == p.w &&
                    static_cast<int>(dst.h) == p.h;
        SDL_SetTextureBlendMode(p.tex, asIs && p.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (asIs || (straightUnlessTurned && angle == 0))
            SDL_RenderCopyF(r, p.tex, nullptr, &dst);
        else
            SDL_RenderCopyExF(r, p.tex, nullptr, &dst, angle, center, static_cast<SDL_RendererFlip>(flip));
    }

    // A rectangle in the draw colour; a solid one is filled without blending.
    void fill(Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca, const SDL_FRect& box) {
        SDL_SetRenderDrawBlendMode(r, ca == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
        SDL_RenderFillRectF(r, &box);
    }

    SDL_Texture* line(const std::string& s, int size, bool cjk) {
        TextKey key{s, size, cjk};
        auto it = texts.find(key);
        if (it != texts.end()) return it->second;
        if (texts.size() > 512) {  // texts change (counters); keep the cache bounded
            for (auto& [k, t] : texts)
                if (t) SDL_DestroyTexture(t);
            texts.clear();
        }
        TTF_Font* f = fontFor(cjk, size);
        SDL_Texture* t = nullptr;
        if (f && !s.empty()) {
            SDL_Color white{255, 255, 255, 255};
            if (SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), white)) {
                t = SDL_CreateTextureFromSurface(r, surf);
                SDL_FreeSurface(surf);
            }
        }
        texts[key] = t;
        return t;
    }

    // Sprites and particle systems share one order: layer, sort order, farther first.
    struct Drawable {
        int layer, order;
        float z;
        SpriteRenderer* sprite;
        ParticleSystem* particles;
    };
    // Draws laid-out lines into `box` (SDL coordinates): the block centred
    // vertically, each line aligned on its own. Lines outside `visible` are skipped.
    void drawLines(const TextLayout& l, const SDL_FRect& box, Text::Align align, Color c, const SDL_FRect* visible) {
        float y = box.y + (box.h - static_cast<float>(l.height())) / 2;
        for (size_t i = 0; i < l.lines.size(); ++i, y += static_cast<float>(l.lineStep)) {
            if (visible && (y + static_cast<float>(l.lineHeight) < visible->y || y > visible->y + visible->h)) continue;
            SDL_Texture* tex = line(l.lines[i], l.pixelSize, l.cjk);
            if (!tex) continue;
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            float x = box.x;
            if (align == Text::Align::Center) x = box.x + (box.w - static_cast<float>(l.widths[i])) / 2;
            if (align == Text::Align::Right) x = box.x + box.w - static_cast<float>(l.widths[i]);
            SDL_FRect td{std::round(x), std::round(y), static_cast<float>(tw), static_cast<float>(th)};
            SDL_SetTextureColorMod(tex, to8(c.r), to8(c.g), to8(c.b));
            SDL_SetTextureAlphaMod(tex, to8(c.a));
            SDL_RenderCopyF(r, tex, nullptr, &td);
        }
    }

    void drawSprites(World& world, const Camera& cam) {
        std::vector<Drawable> list;
        for (SpriteRenderer* s : RenderRegistry::of(world).sprites)
            if (s->isActiveAndEnabled() && s->picture() && s->color.a > 0.001f)
                list.push_back({s->sortingLayerIndex(), s->sortingOrder, s->transform().position().z, s, nullptr});
        for (ParticleSystem* p : RenderRegistry::of(world).particleSystems)
            if (p->isActiveAndEnabled() && !p->particles().empty())
                list.push_back({SortingLayers::index(p->sortingLayer), p->sortingOrder, p->transform().position().z,
                                nullptr, p});
        std::stable_sort(list.begin(), list.end(), [](const Drawable& a, const Drawable& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            return a.z > b.z;
        });
        const float H = static_cast<float>(world.screenHeight);
        const float k = H / (2 * cam.orthographicSize);  // pixels per world unit
        Bounds view = cam.viewBounds();
        for (const Drawable& d : list) {
            if (d.particles) {
                drawParticles(*d.particles, cam, k, H, view);
                continue;
            }
            SpriteRenderer* s = d.sprite;
            if (!overlapsInside(view, s->bounds())) continue;
            const Sprite* p = s->picture();
            const Picture& tex = texture(p->name);
            if (!tex.tex) continue;
            Transform& t = s->transform();
            Vec3 scale = t.lossyScale();
            bool fx = (scale.x < 0) != s->flipX, fy = s->flipY;  // a mirror reads as a flip of x
            float dw = p->width * std::fabs(scale.x) * k, dh = p->height * std::fabs(scale.y) * k;
            Vec2 sp = cam.worldToScreenPoint(t.position());
            float px = fx ? 1 - p->pivot.x : p->pivot.x;
            float py = fy ? 1 - p->pivot.y : p->pivot.y;
            SDL_FRect dst{sp.x - px * dw, (H - sp.y) - (1 - py) * dh, dw, dh};
            SDL_FPoint center{sp.x - dst.x, (H - sp.y) - dst.y};
            int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
            copy(tex, s->color, dst, -t.rotation(), &center, flip);
        }
    }

    void drawParticles(const ParticleSystem& ps, const Camera& cam, float k, float H, const Bounds& view) {
        const Sprite* pic = Assets::sprite(ps.sprite);
        if (!pic) return;
        const Picture& tex = texture(pic->name);
        if (!tex.tex) return;
        for (const Particle& p : ps.particles()) {
            if (!view.contains(p.position)) continue;
            float size = ps.sizeOf(p);
            Color c = ps.colorOf(p);
            float dw = pic->width * size * k, dh = pic->height * size * k;
            Vec2 sp = cam.worldToScreenPoint({p.position.x, p.position.y, 0});
            SDL_FRect dst{sp.x - dw / 2, (H - sp.y) - dh / 2, dw, dh};
            copy(tex, c, dst, -p.rotation, nullptr, SDL_FLIP_NONE);
        }
    }

    void drawUI(World& world) {
        const float H = static_cast<float>(world.screenHeight);
        for (Graphic* g : graphicsInDrawOrder()) {
            Bounds b = g->screenRect();
            if (!b.valid) continue;
            Color c = g->color;
            if (auto* btn = g->gameObject().getComponentInParent<Button>(); btn && btn->isPressed()) {
                c = {c.r * btn->pressedTint.r, c.g * btn->pressedTint.g, c.b * btn->pressedTint.b, c.a};
            }
            if (c.a <= 0.001f) continue;
            SDL_FRect dst{b.min.x, H - b.max.y, b.size().x, b.size().y};
            // Inside a scroll view only what lies in its viewport shows.
            std::optional<Bounds> clip = clipRectOf(g->gameObject());
            SDL_FRect visible{};
            if (clip) {
                if (clip->max.x <= clip->min.x || clip->max.y <= clip->min.y) continue;
                visible = {clip->min.x, H - clip->max.y, clip->max.x - clip->min.x, clip->max.y - clip->min.y};
                SDL_Rect cr{static_cast<int>(std::floor(visible.x)), static_cast<int>(std::floor(visible.y)),
                            static_cast<int>(std::ceil(visible.w)), static_cast<int>(std::ceil(visible.h))};
                SDL_RenderSetClipRect(r, &cr);
            }
            if (auto* img = dynamic_cast<Image*>(g)) {
                const Picture* tex = img->sprite.empty() ? nullptr : &texture(img->sprite);
                if (tex && tex->tex) {
                    if (img->preserveAspect) {
                        float tw = static_cast<float>(tex->w), th = static_cast<float>(tex->h);
                        float sc = std::min(dst.w / tw, dst.h / th);
                        float w = tw * sc, h = th * sc;
                        dst = {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h};
                    }
                    // Turned elements (spinners) turn about their centre.
                    float angle = img->transform().rotation();
                    copy(*tex, c, dst, std::fabs(angle) > 0.01f ? -angle : 0, nullptr, SDL_FLIP_NONE, true);
                } else if (img->sprite.empty()) {
                    fill(to8(c.r), to8(c.g), to8(c.b), to8(c.a), dst);
                }
            } else if (auto* txt = dynamic_cast<Text*>(g)) {
                drawLines(*layoutOf(*txt), dst, txt->alignment, c, clip ? &visible : nullptr);
            }
            if (clip) SDL_RenderSetClipRect(r, nullptr);
        }
    }

    std::shared_ptr<const TextLayout> layoutOf(const Text& t) {
        int size = textPixelSize(t), wrap = textWrapWidth(t);
        if (t.text.size() < kLongText) return layoutText(t.text, size, wrap, t.lineSpacing);
        LongText& kept = longTexts[&t];  // an element's text is compared whole, so a reused address is harmless
        if (!kept.layout || kept.size != size || kept.wrap != wrap || kept.spacing != t.lineSpacing ||
            kept.text != t.text) {
            if (longTexts.size() > 64) {  // elements come and go with scenes; keep it bounded
                longTexts.clear();
                return layoutOf(t);
            }
            kept = {t.text, size, wrap, t.lineSpacing, layoutText(t.text, size, wrap, t.lineSpacing)};
        }
        return kept.layout;
    }

    void drawOverlays(World& world) {
        const float W = static_cast<float>(world.screenWidth), H = static_cast<float>(world.screenHeight);
        // Short notices (toasts) near the bottom of the screen.
        std::string note = Overlay::noticeText();
        if (!note.empty()) {
            int size = std::max(12, static_cast<int>(H * 0.035f));
            auto layout = layoutText(note, size, static_cast<int>(W * 0.6f));
            if (!layout->lines.empty()) {
                float tw = static_cast<float>(layout->width), th = static_cast<float>(layout->height());
                SDL_FRect box{(W - tw) / 2 - 30, H * 0.8f - 18, tw + 60, th + 36};
                fill(60, 45, 40, 210, box);
                SDL_FRect td{box.x + 30, box.y + 18, tw, th};
                drawLines(*layout, td, Text::Align::Center, Color{1, 1, 1, 1}, nullptr);
            }
        }
        Color fade = Overlay::screenFade();
        if (fade.a > 0.001f) {
            SDL_FRect all{0, 0, W, H};
            fill(to8(fade.r), to8(fade.g), to8(fade.b), to8(fade.a), all);
        }
    }
};

FrameRenderer::FrameRenderer(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(renderer)) {}
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::draw(World& world) {
    SDL_Renderer* r = impl_->r;
    Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : Color{0.2f, 0.18f, 0.17f, 1};
    SDL_SetRenderDrawColor(r, to8(bg.r), to8(bg.g), to8(bg.b), 255);
    SDL_RenderClear(r);
    impl_->forgetFreedPictures();
    if (cam) impl_->drawSprites(world, *cam);
    impl_->drawUI(world);
    impl_->drawOverlays(world);
}

bool saveScreenshot(World& world, const std::string& path, std::string& error) {
    if (!initGraphics(false, error)) return false;
    ScreenshotTarget& t = screenshotTarget();
    if (!t.ready(world.screenWidth, world.screenHeight, error)) return false;
    t.drawer->draw(world);
    SDL_RenderPresent(t.renderer);
    return writePng(t.surface, path, error);
}

}  // namespace ph
