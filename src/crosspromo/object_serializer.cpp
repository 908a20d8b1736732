/*
 * Turns records into framed byte strings and back, and bytes into Base64 text and back. Writing
 * runs from a Contract through a Writer, which appends to one string, to frame, which puts the
 * header in front. Reading goes the other way: unframe checks the header and hands out a view of
 * the payload, and a Reader consumes that view from the front. The payload carries no field names
 * or type tags, so each Contract's read must take values in exactly the order its write put them.
 * Malformed input ends in an ObjectFormatError.
 */
#include "crosspromo/object_serializer.h"

#include <cstring>

namespace Zephlo {

// ---------------------------------------------------------------- Base64

namespace Base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // The step through unsigned char keeps bytes from 0x80 up from being sign-extended, which
    // would set the bits of their neighbours in n.
    auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes become 24 bits, read off as four 6-bit indices from the top. "Man" is
        // 0x4D616E, giving 19, 22, 5, 46 and so "TWFu".
        uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(n >> s) & 63];
    }
    size_t left = bytes.size() - i;
    // One or two bytes left over are filled up with zero bits, and '=' stands for the missing
    // bytes: "M" becomes "TQ==", "Ma" becomes "TWE=".
    if (left) {
        uint32_t n = at(i) << 16 | (left == 2 ? at(i + 1) << 8 : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += left == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string decode(std::string_view text) {
    if (text.size() % 4 != 0) throw ObjectFormatError("Base64: the length is not a multiple of four");
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t n = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int v = sextet(c);
            // Padding counts only in the third or fourth place of the last group. Elsewhere '='
            // fails as a bad character, because sextet gives -1 for it, and once a pad was seen a
            // normal character fails too, so "TQ=x" is refused.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v = 0;
            } else if (v < 0 || pad) {
                throw ObjectFormatError("Base64: bad character at " + std::to_string(i + k));
            }
            n = n << 6 | static_cast<uint32_t>(v);
        }
        // Four sextets fill 24 bits, so the top byte needs no mask. Each pad drops one byte from
        // the end: "TQ==" has two and yields just "M".
        out += static_cast<char>(n >> 16);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xff);
        if (pad < 1) out += static_cast<char>(n & 0xff);
    }
    return out;
}

}  // namespace Base64

// ---------------------------------------------------------------- payload

namespace BinaryObject {

namespace {
constexpr char kMagic[4] = {'Z', 'P', 'O', 'B'};

void put32(std::string& out, uint32_t v) {
    // Low byte first, whatever the machine's own byte order: 258 is written as 02 01 00 00.
    for (int s = 0; s < 32; s += 8) out += static_cast<char>((v >> s) & 0xff);
}
uint32_t get32(std::string_view b) {
    uint32_t v = 0;
    // Starts at the highest byte, the last of the four. The view must hold at least four bytes;
    // callers make sure through take or a size check.
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[static_cast<size_t>(k)]);
    return v;
}
}  // namespace

void Writer::i32(int32_t v) { put32(bytes, static_cast<uint32_t>(v)); }
void Writer::f32(float v) {
    uint32_t u;
    // Copies the bit pattern instead of converting the number, so 1.0f is stored as 0x3F800000.
    // Reader::f32 reverses it the same way.
    std::memcpy(&u, &v, 4);
    put32(bytes, u);
}
void Writer::boolean(bool v) { bytes += v ? '\1' : '\0'; }
void Writer::text(std::string_view v) {
    // The length goes first and there is no terminator, so a text may contain zero bytes.
    count(v.size());
    bytes.append(v);
}
void Writer::count(size_t n) { put32(bytes, static_cast<uint32_t>(n)); }

std::string_view Reader::take(size_t n) {
    // The bounds check that the reading methods rely on. The view returned points into the
    // caller's buffer and is valid no longer than that buffer.
    if (n > rest_.size()) throw ObjectFormatError("binary object: cut short");
    std::string_view out = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return out;
}
int32_t Reader::i32() { return static_cast<int32_t>(get32(take(4))); }
float Reader::f32() {
    uint32_t u = get32(take(4));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
bool Reader::boolean() {
    char c = take(1)[0];
    if (c != 0 && c != 1) throw ObjectFormatError("binary object: a yes/no byte that is neither 0 nor 1");
    return c == 1;
}
// The inner take reads the length, the outer one that many bytes; both are checked. The result is
// a copy and may outlive the buffer.
std::string Reader::text() { return std::string(take(get32(take(4)))); }
size_t Reader::count(size_t smallestEntry) {
    size_t n = get32(take(4));
    // Dividing avoids the overflow that n * smallestEntry could have. With 12 bytes left and
    // entries of at least 5, a count of 3 is refused before the loop starts. Zero turns the check
    // off.
    if (smallestEntry && n > rest_.size() / smallestEntry)
        throw ObjectFormatError("binary object: more entries than bytes to hold them");
    return n;
}

namespace {
template <class V>
void writeValue(Writer& w, const V& v) {
    if constexpr (std::is_same_v<V, int32_t>) w.i32(v);
    else if constexpr (std::is_same_v<V, float>) w.f32(v);
    else if constexpr (std::is_same_v<V, bool>) w.boolean(v);
    else w.text(v);
}
template <class V>
void readValue(Reader& r, V& v) {
    if constexpr (std::is_same_v<V, int32_t>) v = r.i32();
    else if constexpr (std::is_same_v<V, float>) v = r.f32();
    else if constexpr (std::is_same_v<V, bool>) v = r.boolean();
    else v = r.text();
}
template <class V>
void writeMap(Writer& w, const OrderedMap<V>& m) {
    w.count(m.size());
    for (const auto& [k, v] : m.entries()) {
        w.text(k);
        writeValue(w, v);
    }
}
template <class V>
void readMap(Reader& r, OrderedMap<V>& m) {
    size_t n = r.count(5);  // the smallest entry: an empty key and a yes/no
    for (size_t i = 0; i < n; ++i) {
        std::string key = r.text();
        V v{};
        readValue(r, v);
        // Checked before set, so a repeated key fails the whole read instead of replacing or
        // merging a value.
        if (m.contains(key)) throw ObjectFormatError("binary object: the key \"" + key + "\" appears twice");
        m.set(key, std::move(v));
    }
}
}  // namespace

void Contract<Save>::write(Writer& w, const Save& v) {
    // This order is part of the format and differs from the XML record's, which is alphabetical.
    // Changing it here means changing read below and kVersion.
    writeMap(w, v.intDictionary);
    writeMap(w, v.floatDictionary);
    writeMap(w, v.stringDictionary);
    writeMap(w, v.boolDictionary);
}
Save Contract<Save>::read(Reader& r) {
    Save s = Save::empty();
    readMap(r, s.intDictionary);
    readMap(r, s.floatDictionary);
    readMap(r, s.stringDictionary);
    readMap(r, s.boolDictionary);
    return s;
}

void Contract<CrossMarketing>::write(Writer& w, const CrossMarketing& v) {
    CrossMarketing copy = v;
    // The names visitFields passes are ignored and just the values are written, so the order of
    // the visit is the layout. Reordering the fields there would change the format.
    visitFields(copy, [&](const char*, auto& field) { writeValue(w, field); });
}
CrossMarketing Contract<CrossMarketing>::read(Reader& r) {
    CrossMarketing v;
    visitFields(v, [&](const char*, auto& field) { readValue(r, field); });
    return v;
}

void Contract<GamesID>::write(Writer& w, const GamesID& v) {
    GamesID copy = v;
    visitFields(copy, [&](const char*, auto& field) { writeValue(w, field); });
    // Written by hand after the visited fields, so read takes it last as well.
    w.boolean(v.isInstalled);
}
GamesID Contract<GamesID>::read(Reader& r) {
    GamesID v;
    visitFields(v, [&](const char*, auto& field) { readValue(r, field); });
    v.isInstalled = r.boolean();
    return v;
}

void Contract<CrossPromoGameItem>::write(Writer& w, const CrossPromoGameItem& v) {
    // The two parts follow each other without a header or length of their own; the second starts
    // where the first one's read stops.
    Contract<CrossMarketing>::write(w, v.crossMarketingData);
    Contract<GamesID>::write(w, v.gamesIDData);
}
CrossPromoGameItem Contract<CrossPromoGameItem>::read(Reader& r) {
    CrossPromoGameItem v;
    v.crossMarketingData = Contract<CrossMarketing>::read(r);
    v.gamesIDData = Contract<GamesID>::read(r);
    return v;
}

// ---------------------------------------------------------------- framing

std::string frame(const char* typeName, std::string payload) {
    // Checked first, so the payload length surely fits the 32-bit field below.
    if (payload.size() > kMaxPayload) throw ObjectFormatError("binary object: too large to write");
    // kMagic has no terminating zero, hence the explicit length.
    std::string out(kMagic, 4);
    out += static_cast<char>(kVersion);
    size_t nameLength = std::strlen(typeName);
    // One byte holds the length, so a type name may have at most 255 characters. "Zephlo.Save" has
    // 11, which makes its header 4 + 1 + 1 + 11 + 4 = 21 bytes.
    out += static_cast<char>(nameLength);
    out.append(typeName, nameLength);
    put32(out, static_cast<uint32_t>(payload.size()));
    out += payload;
    return out;
}

std::string_view unframe(std::string_view bytes, const char* typeName) {
    // Six bytes cover the magic, the version and the name length, so the reads at 4 and 5 below
    // stay inside the buffer.
    if (bytes.size() < 6 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        throw ObjectFormatError("binary object: not one of ours");
    if (static_cast<uint8_t>(bytes[4]) != kVersion)
        throw ObjectFormatError("binary object: version " + std::to_string(static_cast<uint8_t>(bytes[4])) +
                                " is not known");
    size_t nameLength = static_cast<uint8_t>(bytes[5]);
    if (bytes.size() < 6 + nameLength + 4) throw ObjectFormatError("binary object: cut short");
    std::string_view name = bytes.substr(6, nameLength);
    if (name != typeName)
        throw ObjectFormatError("binary object: a " + std::string(name) + " where a " + typeName + " belongs");
    // The length must match the remaining bytes exactly. The payload returned is a view into
    // bytes, not a copy.
    size_t length = get32(bytes.substr(6 + nameLength, 4));
    std::string_view payload = bytes.substr(6 + nameLength + 4);
    if (length > kMaxPayload) throw ObjectFormatError("binary object: too large");
    if (length > payload.size()) throw ObjectFormatError("binary object: cut short");
    if (length < payload.size()) throw ObjectFormatError("binary object: bytes beyond its end");
    return payload;
}

}  // namespace BinaryObject

}  // namespace Zephlo
