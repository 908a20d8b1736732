// The record file format: one Save as a data-contract XML document.
//
//   <Save xmlns:i="…XMLSchema-instance" xmlns="<contract prefix>Zephlo">
//     <boolDictionary xmlns:a="<arrays namespace>">
//       <a:KeyValueOfstringboolean><a:Key>boolKey</a:Key><a:Value>false</a:Value></a:KeyValueOfstringboolean>
//     </boolDictionary>
//     <floatDictionary> … KeyValueOfstringfloat …
//     <intDictionary> … KeyValueOfstringint …
//     <stringDictionary> … KeyValueOfstringstring …
//   </Save>
//
// The writer puts the maps in that (ordinal) order and each map's entries in
// its own order. The reader goes by local names and resolved namespaces, so
// files from other writers of the layout read too: any prefixes, with or
// without a declaration, indented or not.
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "crosspromo/game_item.h"

namespace Zephlo {

namespace {

// Written in full by Serialize. Deserialize accepts other namespaces too, as long as they end in
// the word Zephlo.
constexpr const char* kContractNamespace = "urn:playhouse:data-contract:Zephlo";
constexpr const char* kArraysNamespace = "urn:playhouse:data-contract:arrays";
constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

std::string floatText(float v) {
    // The schema spells these NaN, INF and -INF, while to_chars would write "nan" and "inf", which
    // parseValue refuses.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[32];
    // Without a precision to_chars gives the shortest text that reads back as the same float, such
    // as "0.1" for 0.1f. That fits well within 32 characters, so ec needs no check.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

template <class V>
std::string valueText(const V& v) {
    if constexpr (std::is_same_v<V, bool>)
        return v ? "true" : "false";
    else if constexpr (std::is_same_v<V, float>)
        return floatText(v);
    else if constexpr (std::is_same_v<V, int32_t>)
        return std::to_string(v);
    else
        return v;
}

template <class V>
void writeMap(pugi::xml_node root, const char* name, const char* entryName, const OrderedMap<V>& map) {
    pugi::xml_node m = root.append_child(name);
    // Declares the prefix on the map's element, so the a: names of its entries resolve. An empty
    // map still gets its element, just without entries.
    m.append_attribute("xmlns:a") = kArraysNamespace;
    std::string entry = std::string("a:") + entryName;
    for (const auto& [key, value] : map.entries()) {
        pugi::xml_node e = m.append_child(entry.c_str());
        // The text is set unescaped; pugixml escapes characters such as & and < when the document
        // is saved.
        e.append_child("a:Key").text().set(key.c_str());
        e.append_child("a:Value").text().set(valueText(value).c_str());
    }
}

// ---------------------------------------------------------------- reading

std::string_view localName(pugi::xml_node n) {
    std::string_view name = n.name();
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace the element's prefix (or the default) stands for there.
std::string_view namespaceOf(pugi::xml_node n) {
    std::string_view name = n.name();
    size_t colon = name.find(':');
    // "a:Key" looks for the attribute "xmlns:a", and a name without a prefix, such as "Save", for
    // plain "xmlns".
    std::string attr = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    // Starts at the element itself and climbs, so the nearest declaration wins, as XML scoping
    // demands. The walk ends at the document node, and an undeclared prefix gives an empty view.
    for (pugi::xml_node at = n; at && at.type() == pugi::node_element; at = at.parent())
        if (pugi::xml_attribute a = at.attribute(attr.c_str())) return a.value();
    return {};
}

bool isNil(pugi::xml_node n) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        size_t colon = name.find(':');
        // Any prefix will do, but there must be one: "i:nil" counts, a bare "nil" does not. The
        // first such attribute decides.
        if (colon != std::string_view::npos && name.substr(colon + 1) == "nil")
            return std::strcmp(a.value(), "true") == 0 || std::strcmp(a.value(), "1") == 0;
    }
    return false;
}

pugi::xml_node childNamed(pugi::xml_node parent, std::string_view local) {
    // Looks at direct children and returns the first match. The empty node returned otherwise
    // tests as false, which is how readMap notices a missing part.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == local) return c;
    return {};
}

std::string_view trimmed(std::string_view s) {
    const char* ws = " \t\r\n";
    // Works on the four blanks XML knows and returns a view into s. For "  7\n" b is 2 and the
    // last non-blank is 2 as well, so the length is 1.
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool parseValue(std::string_view text, bool nil, int32_t& out) {
    text = trimmed(text);
    if (nil || text.empty()) return false;
    // from_chars does not take a leading plus sign, though the schema allows one.
    if (text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12x" stops early and fails, and 2147483648 fails as out of
    // range. The caller throws on false, so what out holds then does not matter.
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseValue(std::string_view text, bool nil, float& out) {
    text = trimmed(text);
    if (nil || text.empty()) return false;
    // The special values are matched before the character filter below, which would turn their
    // letters away.
    if (text == "INF" || text == "+INF") return out = INFINITY, true;
    if (text == "-INF") return out = -INFINITY, true;
    if (text == "NaN") return out = NAN, true;
    if (text.front() == '+') text.remove_prefix(1);
    // Only the decimal forms of the schema: no hex, no "inf" spelled otherwise.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' || c == 'E' ||
              c == '+'))
            return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The filter lets through shapes such as "1.5.2"; from_chars stops after "1.5", so the end
    // test refuses them. A number too large for a float, such as 1e50, fails through ec.
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseValue(std::string_view text, bool nil, bool& out) {
    text = trimmed(text);
    if (nil) return false;
    // Case matters: "True" is refused, and so is an empty Value.
    if (text == "true" || text == "1") return out = true, true;
    if (text == "false" || text == "0") return out = false, true;
    return false;
}

bool parseValue(std::string_view text, bool nil, std::string& out) {
    // A text is not trimmed, since its blanks are content. A nil Value and an empty one both
    // become the empty string.
    out = nil ? std::string() : std::string(text);
    return true;
}

template <class V>
void readMap(pugi::xml_node root, const char* name, const char* entryName, const char* typeWord,
             OrderedMap<V>& out, std::string_view source) {
    pugi::xml_node m = childNamed(root, name);
    if (!m) return;  // a map the file does not have holds nothing
    // The lambda always throws, so the code after each call may rely on the condition having been
    // met.
    auto fail = [&](const std::string& what) {
        throw CacheError("cross-promo cache " + std::string(source) + ": " + name + ": " + what);
    };
    for (pugi::xml_node e = m.first_child(); e; e = e.next_sibling()) {
        // Skips comments and text between the entries.
        if (e.type() != pugi::node_element) continue;
        if (localName(e) != entryName)
            fail("entry \"" + std::string(localName(e)) + "\" where " + entryName + " belongs");
        // Key and Value are found by name, so their order is free and other children of the entry
        // are ignored.
        pugi::xml_node k = childNamed(e, "Key"), v = childNamed(e, "Value");
        if (!k) fail("an entry without its Key");
        std::string key = k.text().get();
        if (!v) fail("entry \"" + key + "\" without its Value");
        V value{};
        // An element without text reads as "", which is a valid text but not a valid number or
        // yes/no.
        if (!parseValue(v.text().get(), isNil(v), value))
            fail("entry \"" + key + "\": Value \"" + v.text().get() + "\" is not " + typeWord);
        if (out.contains(key)) fail("entry \"" + key + "\" appears twice");
        out.set(key, std::move(value));
    }
}

}  // namespace

std::string Utils::Serialize(const Save& obj) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Save");
    root.append_attribute("xmlns:i") = kSchemaInstanceNamespace;
    root.append_attribute("xmlns") = kContractNamespace;
    // Alphabetical order of the element names. readMap finds each map by name and would accept
    // another order.
    writeMap(root, "boolDictionary", "KeyValueOfstringboolean", obj.boolDictionary);
    writeMap(root, "floatDictionary", "KeyValueOfstringfloat", obj.floatDictionary);
    writeMap(root, "intDictionary", "KeyValueOfstringint", obj.intDictionary);
    writeMap(root, "stringDictionary", "KeyValueOfstringstring", obj.stringDictionary);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // Readers turn a raw carriage return into a line feed; written as a
    // reference it stays one. Unindented output has none of its own.
    std::string text = out.str();
    // The search resumes behind the five characters just inserted: "a\rb" becomes "a&#13;b" and
    // continues at the b. It runs on the saved text because pugixml would escape the & if the
    // reference were set as a value.
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 5))
        text.replace(at, 1, "&#13;");
    return text;
}

template <>
std::optional<Save> Utils::Deserialize<Save>(std::string_view xmlString, std::string_view source) {
    // Blank text is not an error: it gives no Save, while damaged text throws.
    if (trimmed(xmlString).empty()) return std::nullopt;
    // Returns the error for the caller to throw, unlike the lambda of the same name in readMap,
    // which throws by itself.
    auto fail = [&](const std::string& what) -> CacheError {
        return CacheError("cross-promo cache " + std::string(source) + ": " + what);
    };
    pugi::xml_document doc;
    // A Value of only blanks is kept; blanks between elements are not.
    pugi::xml_parse_result parsed = doc.load_buffer(xmlString.data(), xmlString.size(),
                                                    pugi::parse_default | pugi::parse_ws_pcdata_single,
                                                    pugi::encoding_utf8);
    if (!parsed) {
        throw fail(std::string("not a readable XML document (") + parsed.description() + " at byte " +
                   std::to_string(parsed.offset) + ")");
    }
    // Takes the first element, passing over a comment in front of it. ns below points into doc or
    // is empty, so it must not be used after doc is gone.
    pugi::xml_node root = doc.document_element();
    std::string_view ns = namespaceOf(root);
    constexpr std::string_view kType = "Zephlo";
    // The namespace must end in Zephlo as a word of its own: "urn:x:Zephlo" passes, "urn:MyZephlo"
    // does not. The equal-size case is tested first because no character precedes the word then,
    // and the index would wrap around.
    bool contractNamespace = ns.size() >= kType.size() && ns.substr(ns.size() - kType.size()) == kType &&
                             (ns.size() == kType.size() || !std::isalnum(static_cast<unsigned char>(
                                                               ns[ns.size() - kType.size() - 1])));
    if (localName(root) != "Save" || !contractNamespace)
        throw fail("the root element is \"" + std::string(root.name()) + "\" in \"" + std::string(ns) +
                   "\", not a Save record of Zephlo");
    // Maps absent from the file keep the state Save::empty() gives them.
    Save save = Save::empty();
    readMap(root, "boolDictionary", "KeyValueOfstringboolean", "true or false", save.boolDictionary, source);
    readMap(root, "floatDictionary", "KeyValueOfstringfloat", "a number", save.floatDictionary, source);
    readMap(root, "intDictionary", "KeyValueOfstringint", "a whole number", save.intDictionary, source);
    readMap(root, "stringDictionary", "KeyValueOfstringstring", "a text", save.stringDictionary, source);
    return save;
}

}  // namespace Zephlo
