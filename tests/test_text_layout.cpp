// Line layout on input no scene author meant: boxes narrower than a glyph,
// no room at all, empty and broken text, odd font sizes and spacings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/text_layout.h"

namespace {

// Only spaces, line feeds and carriage returns go; a tab stays. Working byte by byte is harmless
// to multi-byte UTF-8, since those three values do not occur inside a longer sequence.
std::string withoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\r') out += c;
    return out;
}

TEST(LineLayoutEdges, AnyBoxLaysOutEveryByteOnce) {
    // Texts holding a NUL or broken bytes are built with an explicit length, because the
    // one-argument constructor would stop at the first NUL: "a\0b" must arrive as three bytes.
    struct Case {
        const char* name;
        std::string text;
        int px, wrap;
        std::vector<std::string> lines;  // empty: only nothing lost is checked
    } cases[] = {
        {"NarrowerThanOneGlyph", "ab", 40, 5, {"a", "b"}},
        {"OneGlyph", "a", 40, 1, {"a"}},
        {"WideGlyphsInATinyBox", "一二三", 30, 2, {"一", "二", "三"}},
        {"SpacesInATinyBox", "a b  c", 40, 3, {"a", "b", "c"}},
        {"ZeroWidthBreaksOnlyAtLineEnds", "ab cd\nef", 20, 0, {"ab cd", "ef"}},
        {"NegativeWidthBreaksOnlyAtLineEnds", "ab cd", 20, -7, {"ab cd"}},
        {"BrokenUtf8", std::string("a\xff\xc3(b\xe4\xb8", 7), 30, 3, {}},
        {"TruncatedSequenceAtTheEnd", std::string("\xe4\xb8\x80\xe4", 4), 30, 1, {}},
        {"LoneContinuationBytes", std::string("\x80\x80\x80", 3), 30, 1, {}},
        {"OverlongBlankIsNoBlank", std::string("a\xc0\x89\xe0\x80\xa0" "b", 7), 30, 1, {}},
        {"SurrogateAndBeyondUnicode", std::string("\xed\xa0\x80\xf4\x90\x80\x80", 7), 30, 1, {}},
        {"EmbeddedNul", std::string("a\0b", 3), 30, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = ph::layoutText(c.text, c.px, c.wrap);
        // A fatal check ends the whole test, so the cases after the failing one do not run.
        ASSERT_FALSE(l->lines.empty()) << "the fonts are installed";
        ASSERT_EQ(l->widths.size(), l->lines.size());
        if (!c.lines.empty()) {
            EXPECT_EQ(l->lines, c.lines);
        }
        std::string joined;
        for (const std::string& line : l->lines) joined += line;
        // Blanks may vanish at a break, so they are taken out on both sides: "ab cd" and "ef" join
        // to "ab cdef", and both sides compare as "abcdef". Broken bytes must come back unchanged
        // and in order.
        EXPECT_EQ(withoutBlanks(joined), withoutBlanks(c.text));
        EXPECT_GT(l->height(), 0);
    }
}

TEST(LineLayoutEdges, NothingToLayOutGivesNoLines) {
    struct Case {
        const char* name;
        std::string text;
        int px;
    } cases[] = {
        {"Empty", "", 20},
        {"OnlyALineEnd", "\n", 20},
        {"ZeroSize", "ab", 0},
        {"NegativeSize", "ab", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = ph::layoutText(c.text, c.px, 10);
        EXPECT_TRUE(l->lines.empty());
        EXPECT_EQ(l->height(), 0);
    }
}

TEST(LineLayoutEdges, OutlandishSpacingKeepsTheHeightFinite) {
    // 3000 line ends with one letter after them make 3001 lines, all empty but the last.
    std::string many(3000, '\n');
    many += "a";
    for (float spacing : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(spacing);
        auto l = ph::layoutText(many, 200, 0, spacing);
        ASSERT_EQ(l->lines.size(), 3001u);
        EXPECT_GT(l->lineStep, 0);
        // A height that overflowed to a negative number would fail here.
        EXPECT_GE(l->height(), l->lineHeight);
    }
}

}  // namespace
