// The binary object serialiser and its Base64 text (standard alphabet, with
// padding), behind Utilities::SerializeObject / DeserializeObject.
//
// The format is our own and holds one record, never a general object graph:
//
//   "ZPOB"  version (1 byte, 1)  type name length (1 byte)  type name
//   payload length (4 bytes, little-endian)  payload
//
// Payload: int32 and float32 as 4 little-endian bytes, bool as one byte 0 or
// 1, a text as its 4-byte length and its bytes, a map as its 4-byte entry
// count and its entries (key, value). Records write their fields in
// declaration order. Reading checks every length against what is left, so a
// wrong type, a short or oversized buffer, trailing bytes or bad Base64 is an
// ObjectFormatError, never an over-read.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/utilities.h"
#include "crosspromo/game_item.h"

namespace Zephlo {

struct ObjectFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace Base64 {
std::string encode(std::string_view bytes);
// Throws ObjectFormatError for characters outside the alphabet, a length
// that is not a multiple of four or padding in the wrong place.
std::string decode(std::string_view text);
}  // namespace Base64

namespace BinaryObject {
inline constexpr uint8_t kVersion = 1;
// Larger payloads are refused before anything is read.
inline constexpr size_t kMaxPayload = 4u << 20;

class Writer {
public:
    void i32(int32_t v);
    void f32(float v);
    void boolean(bool v);
    void text(std::string_view v);
    void count(size_t n);
    std::string bytes;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    int32_t i32();
    float f32();
    bool boolean();
    std::string text();
    size_t count(size_t smallestEntry);  // refuses counts the bytes left cannot hold
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view take(size_t n);
    std::string_view rest_;
};

// One specialisation per type the format carries: its name and payload.
template <class T>
struct Contract;

template <>
struct Contract<Save> {
    static constexpr const char* name = "Zephlo.Save";
    static void write(Writer& w, const Save& v);
    static Save read(Reader& r);
};
template <>
struct Contract<CrossMarketing> {
    static constexpr const char* name = "Zephlo.CrossMarketing";
    static void write(Writer& w, const CrossMarketing& v);
    static CrossMarketing read(Reader& r);
};
template <>
struct Contract<GamesID> {
    static constexpr const char* name = "Zephlo.GamesID";
    static void write(Writer& w, const GamesID& v);
    static GamesID read(Reader& r);
};
template <>
struct Contract<CrossPromoGameItem> {
    static constexpr const char* name = "Zephlo.CrossPromoGameItem";
    static void write(Writer& w, const CrossPromoGameItem& v);
    static CrossPromoGameItem read(Reader& r);
};

std::string frame(const char* typeName, std::string payload);
// The payload of a framed object of `typeName`; ObjectFormatError otherwise.
std::string_view unframe(std::string_view bytes, const char* typeName);

template <class T>
std::string write(const T& obj) {
    Writer w;
    Contract<T>::write(w, obj);
    return frame(Contract<T>::name, std::move(w.bytes));
}

template <class T>
T read(std::string_view bytes) {
    Reader r(unframe(bytes, Contract<T>::name));
    T out = Contract<T>::read(r);
    if (!r.atEnd()) throw ObjectFormatError("binary object: bytes left over after the " + std::string(Contract<T>::name));
    return out;
}
}  // namespace BinaryObject

template <class T>
std::string Utilities::SerializeObject(const T& obj) {
    return Base64::encode(BinaryObject::write(obj));
}

template <class T>
T Utilities::DeserializeObject(const std::string& str) {
    // Base64 of the largest accepted object, with room for its header.
    if (str.size() > (BinaryObject::kMaxPayload + 512) / 3 * 4 + 4)
        throw ObjectFormatError("binary object: the text is too long");
    return BinaryObject::read<T>(Base64::decode(str));
}

}  // namespace Zephlo
