#include "engine/render/text_layout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>


namespace ph {

namespace {

const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::recursive_mutex g_lock;

// Never destroyed: open fonts stay reachable until closeFonts() or the end of the run.
std::map<std::pair<bool, int>, TTF_Font*>& fonts() {
    static auto* f = new std::map<std::pair<bool, int>, TTF_Font*>;
    return *f;
}

// Each font file is read into memory once and every size opens from those
// bytes: opened from the file, each size would read its tables in many small
// seeks and reads. Kept for the run (open fonts read from them); empty when
// the file does not read.
const std::string& fontBytes(const char* path) {
    static auto* files = new std::map<std::string, std::string, std::less<>>;
    auto it = files->find(path);
    if (it != files->end()) return it->second;
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
    return (*files)[path] = std::move(bytes);
}

TTF_Font* openFont(const char* path, int size) {
    const std::string& bytes = fontBytes(path);
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
}

struct LayoutKey {
    std::string text;
    int size, wrap, spacing;
    bool operator<(const LayoutKey& o) const {
        return std::tie(text, size, wrap, spacing) < std::tie(o.text, o.size, o.wrap, o.spacing);
    }
};

std::map<LayoutKey, std::shared_ptr<const TextLayout>>& layouts() {
    static std::map<LayoutKey, std::shared_ptr<const TextLayout>> l;
    return l;
}

struct Glyph {
    char32_t cp;
    size_t begin, end;  // bytes of the text
};

// Decodes UTF-8; a broken byte stands for itself so nothing is lost or overrun.
std::vector<Glyph> decode(const std::string& s, size_t from, size_t to) {
    std::vector<Glyph> out;
    size_t i = from;
    while (i < to) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + static_cast<size_t>(len) > to) len = 1;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                len = 1;
                cp = c;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // An overlong form (a blank or line end in disguise), a surrogate or a
        // code point beyond Unicode is broken too.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (len > 1 && (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
            len = 1;
            cp = c;
        }
        out.push_back({cp, i, i + static_cast<size_t>(len)});
        i += static_cast<size_t>(len);
    }
    return out;
}

bool isWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF) ||
           c == 0x2014 || c == 0x2026 || (c >= 0x2018 && c <= 0x201D);
}

bool inList(char32_t c, std::u32string_view list) { return list.find(c) != std::u32string_view::npos; }

// Punctuation that closes (may not start a line) and that opens (may not end one).
bool closes(char32_t c) { return inList(c, U"，。、；：？！）》」』】〕〉”’…%,.;:?!)]}·～％．｝］"); }
bool opens(char32_t c) { return inList(c, U"（《「『【〔〈“‘([{［｛"); }

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// May a line end between g[i - 1] and g[i]?
bool breakBefore(const std::vector<Glyph>& g, size_t i) {
    char32_t a = g[i - 1].cp, b = g[i].cp;
    if (closes(b) || opens(a)) return false;
    if (isSpace(a)) return true;
    return isWide(a) || isWide(b);
}

int measure(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// How many glyphs from `from` fit in `wrap` pixels, as the font draws them.
size_t fitting(TTF_Font* f, const std::string& s, size_t from, int wrap) {
    int extent = 0, count = 0;
    if (TTF_MeasureUTF8(f, s.c_str() + from, wrap, &extent, &count) != 0) return 1;
    return static_cast<size_t>(std::max(0, count));
}

void layParagraph(TTF_Font* f, const std::string& s, int wrap, TextLayout& out) {
    auto emit = [&](size_t b, size_t e) {
        while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;  // trailing blanks take no room
        std::string line = s.substr(b, e - b);
        out.widths.push_back(measure(f, line));
        out.lines.push_back(std::move(line));
    };
    if (wrap <= 0) return emit(0, s.size());
    std::vector<Glyph> g = decode(s, 0, s.size());
    if (g.empty()) return emit(0, s.size());
    size_t start = 0;
    while (start < g.size()) {
        // First glyph that does not fit. The font counts what it decodes, which
        // for broken UTF-8 need not be what decode() made of it.
        size_t end = std::min(g.size(), start + fitting(f, s, g[start].begin, wrap));
        size_t cut = end;
        while (cut > start && cut < g.size() && !breakBefore(g, cut)) --cut;
        // No good place: break the word where it must (at least one glyph a line).
        if (cut == start) cut = std::max(end, start + 1);
        if (cut >= g.size()) {
            emit(g[start].begin, s.size());
            break;
        }
        emit(g[start].begin, g[cut].begin);
        start = cut;
        while (start < g.size() && (g[start].cp == ' ' || g[start].cp == '\t')) ++start;
    }
}

}  // namespace

bool needsCjkFace(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

TTF_Font* fontFor(bool cjk, int size) {
    if (size < 1) return nullptr;  // nothing to draw, and the font library would pick a size of its own
    std::lock_guard g(g_lock);
    auto key = std::make_pair(cjk, size);
    auto& map = fonts();
    if (auto it = map.find(key); it != map.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    TTF_Font* f = openFont(cjk ? kCjkFont : kLatinFont, size);
    if (!f && cjk) f = openFont(kLatinFont, size);  // shows what it can rather than nothing
    map[key] = f;
    return f;
}

void closeFonts() {
    std::lock_guard g(g_lock);
    for (auto& [key, f] : fonts())
        if (f) TTF_CloseFont(f);
    fonts().clear();
    layouts().clear();
}

std::shared_ptr<const TextLayout> layoutText(const std::string& text, int pixelSize, int wrapWidth, float lineSpacing) {
    std::lock_guard g(g_lock);
    // A spacing from a data file may be anything; beyond these the lines
    // would leave the screen (or overflow the height) anyway.
    lineSpacing = std::isfinite(lineSpacing) ? std::clamp(lineSpacing, 0.1f, 100.0f) : 1.0f;
    LayoutKey key{text, pixelSize, std::max(0, wrapWidth), static_cast<int>(std::lround(lineSpacing * 100))};
    auto& cache = layouts();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() > 256) cache.clear();  // texts change (counters); keep the cache bounded

    auto out = std::make_shared<TextLayout>();
    out->cjk = needsCjkFace(text);
    out->pixelSize = pixelSize;
    if (TTF_Font* f = fontFor(out->cjk, pixelSize); f && !text.empty()) {
        out->lineHeight = TTF_FontHeight(f);
        out->lineStep = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(f) * lineSpacing)));
        size_t from = 0;
        while (from <= text.size()) {
            size_t nl = text.find('\n', from);
            size_t to = nl == std::string::npos ? text.size() : nl;
            size_t end = to;
            if (end > from && text[end - 1] == '\r') --end;
            std::string para;
            // Stray carriage returns inside a line are dropped too.
            for (size_t i = from; i < end; ++i)
                if (text[i] != '\r') para += text[i];
            layParagraph(f, para, key.wrap, *out);
            if (nl == std::string::npos) break;
            from = nl + 1;
        }
        while (!out->lines.empty() && out->lines.back().empty()) {  // a closing line break adds no line
            out->lines.pop_back();
            out->widths.pop_back();
        }
        for (int w : out->widths) out->width = std::max(out->width, w);
    }
    cache[key] = out;
    return out;
}

}  // namespace ph
