// The text operations on code page 936 texts: byte lengths and positions, cuts that
// split double-byte characters where the callers expect it, and searches and blank
// removal that never treat a trail byte as the start of a character.
#include "platform/text_ops.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// GBK bytes spelled out where the boundaries matter:
//   "中" D6 D0, "文" CE C4, "啊" B0 A1, full-width blank A1 A1, "“" A1 B0,
//   "丄" 81 41 (trail byte is 'A'), "乤" 81 61 (trail byte is 'a').
const char* const ZHONG = "\xD6\xD0";
const char* const WEN = "\xCE\xC4";
const char* const A_CHAR = "\xB0\xA1";
const char* const WIDE_BLANK = "\xA1\xA1";

TEST(TextOps, RunsUnderCodePage936)
{
    ASSERT_EQ(GetACP(), 936u);
    // The literals of the program are compiled to GBK.
    EXPECT_EQ(Text("中文"), Text(ZHONG) + WEN);
}

TEST(TextOps, TrimText)
{
    struct Case {
        Text input;
        Text expected;
    };
    const Case cases[] = {
        {"  abc  ", "abc"},
        {"", ""},
        {"   ", ""},
        {"a b", "a b"},
        {Text(WIDE_BLANK) + " abc " + WIDE_BLANK + WIDE_BLANK, "abc"},
        {Text(WIDE_BLANK) + WIDE_BLANK, ""},
        {Text(" ") + WIDE_BLANK + "我的程序标识" + WIDE_BLANK + " ", "我的程序标识"},
        // Blanks inside the text stay.
        {Text("a") + WIDE_BLANK + "b", Text("a") + WIDE_BLANK + "b"},
        // 啊 followed by a full-width blank: the blank goes, 啊 (whose trail byte is A1) stays.
        {Text(A_CHAR) + WIDE_BLANK, A_CHAR},
        // 啊 then a lone A1 at the very end: the last two bytes look like a full-width
        // blank, but they are a trail byte and a lone lead byte.
        {Text(A_CHAR) + "\xA1", Text(A_CHAR) + "\xA1"},
        // “ (A1 B0) then a full-width blank.
        {Text("\xA1\xB0") + WIDE_BLANK, "\xA1\xB0"},
        // Only blanks are trimmed, not tabs or line breaks.
        {"\tabc\r\n", "\tabc\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TrimText(c.input), c.expected);
    }
}

TEST(TextOps, TextLeftAndTextRightCutByBytes)
{
    struct Case {
        Text input;
        int n;
        Text left;
        Text right;
    };
    const Case cases[] = {
        {"abc", 2, "ab", "bc"},
        {"abc", 3, "abc", "abc"},
        {"abc", 50, "abc", "abc"},
        {"abc", 0, "", ""},
        {"abc", -4, "", ""},
        {"", 3, "", ""},
        {"http://host/", 1, "h", "/"},
        // A double-byte character straddling the cut is split: the left cut keeps its
        // lead byte, the right cut its trail byte.
        {Text("a") + ZHONG + "b", 2, "a\xD6",
         "\xD0"
         "b"},
        {Text(ZHONG) + WEN, 1, "\xD6", "\xC4"},
        {Text(ZHONG) + WEN, 2, ZHONG, WEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " / " + std::to_string(c.n));
        EXPECT_EQ(TextLeft(c.input, c.n), c.left);
        EXPECT_EQ(TextRight(c.input, c.n), c.right);
    }
}

TEST(TextOps, TextLengthCountsBytesUpToTheFirstZero)
{
    EXPECT_EQ(TextLength(""), 0);
    EXPECT_EQ(TextLength("abc"), 3);
    EXPECT_EQ(TextLength("中文a"), 5);
    EXPECT_EQ(TextLength(Text("ab\0cd", 5)), 2);
    EXPECT_EQ(TextLeft(Text("ab\0cd", 5), 5), "ab");
}

TEST(TextOps, FindText)
{
    struct Case {
        Text text;
        Text sought;
        int start;
        bool ignoreCase;
        int expected;
    };
    const Case cases[] = {
        {"abc", "b", 1, false, 2},
        {"abc", "d", 1, false, -1},
        {"abc", "abcd", 1, false, -1},
        {"127.0.0.1:8080", ":", 1, false, 10},
        {"www.example.com", ":", 1, false, -1},
        // Empty sought text: found at position 1 of a non-empty text, never in an empty one.
        {"abc", "", 1, false, 1},
        {"", "", 1, false, -1},
        {"", "a", 1, false, -1},
        // Start positions.
        {"abcabc", "c", 4, false, 6},
        {"abcabc", "abc", 2, false, 4},
        {"abc", "a", 0, false, 1},
        {"abc", "a", -3, false, 1},
        {"abc", "a", 4, false, -1},
        {"abc", "", 3, false, 3},
        {"abc", "", 4, false, -1},
        // Case: ASCII letters only, and only when asked.
        {"HTTP://A.COM/x", "a.com", 1, true, 8},
        {"HTTP://A.COM/x", "a.com", 1, false, -1},
        {"xn--aBc", "ABC", 1, true, 5},
        // A trail byte and the next lead byte are not a character: 中文 holds D0 CE in
        // its middle, and 啊 + full-width blank holds A1 A1 from byte 2.
        {Text(ZHONG) + WEN, "\xD0\xCE", 1, false, -1},
        {Text(A_CHAR) + WIDE_BLANK, WIDE_BLANK, 1, false, 3},
        {Text(A_CHAR) + A_CHAR, "\xA1\xB0", 1, true, -1},
        // Folding never touches a trail byte: 丄 (81 41) is not 乤 (81 61), and the 'A'
        // inside 丄 is not the letter a.
        {"\x81\x41", "\x81\x61", 1, true, -1},
        {"\x81\x41", "a", 1, true, -1},
        {"x\x81\x41", "\x81\x41", 1, true, 2},
        // A match cannot end inside a double-byte character either.
        {ZHONG, "\xD6", 1, false, -1},
        // A start inside a double-byte character moves on to the next character.
        {Text(ZHONG) + "a" + ZHONG, ZHONG, 2, false, 4},
        {Text(ZHONG) + "a", "", 2, false, 3},
        {Text("网址") + "abc", "ABC", 1, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.sought + " / " + std::to_string(c.start) + (c.ignoreCase ? " / nocase" : ""));
        EXPECT_EQ(FindText(c.text, c.sought, c.start, c.ignoreCase), c.expected);
    }
    EXPECT_EQ(FindText("abc", "c"), 3);
}

TEST(TextOps, RemoveAllSpaces)
{
    struct Case {
        Text input;
        Text expected;
    };
    const Case cases[] = {
        {"", ""},
        {" a b ", "ab"},
        {Text("a") + WIDE_BLANK + "b" + WIDE_BLANK, "ab"},
        {"http://a/\r\n http://b/ \t", "http://a/\r\nhttp://b/\t"},
        {Text(A_CHAR) + WIDE_BLANK + " ", A_CHAR},
        // 啊 then “: the bytes A1 A1 in the middle are a trail byte and a lead byte.
        {Text(A_CHAR) + "\xA1\xB0", Text(A_CHAR) + "\xA1\xB0"},
        {Text(A_CHAR) + "\xA1", Text(A_CHAR) + "\xA1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(RemoveAllSpaces(c.input), c.expected);
    }
}

TEST(TextOps, ToTextStopsAtTheFirstZeroByte)
{
    EXPECT_EQ(ToText({}), "");
    EXPECT_EQ(ToText({'a', 'b'}), "ab");
    EXPECT_EQ(ToText({'a', 'b', 0, 'c'}), "ab");
    // An icon file starts with zero bytes, so its text form is empty.
    EXPECT_EQ(ToText({0, 0, 1, 0, 'h', 't', 'm', 'l'}), "");
    EXPECT_EQ(ToText({0xD6, 0xD0, 0xCE, 0xC4}), "中文");
}

TEST(TextOps, FindFirstAndLastCharacterOfSkipTrailBytes)
{
    struct Case {
        Text text;
        const char* anyOf;
        size_t expected;  // the last
        size_t first;
    };
    const Case cases[] = {
        {"C:\\Kestow\\Kestow.exe", "\\", 9, 2},
        {"C:\\Kestow/Kestow.exe", "\\/", 9, 2},
        {"Kestow.exe", "\\/", Text::npos, Text::npos},
        {"", "\\", Text::npos, Text::npos},
        // 癨 is B0 5C: the backslash in it is a trail byte.
        {"C:\\\xB0\x5C", "\\", 2, 2},
        {"C:\\\xB0\x5C\\x", "\\", 5, 2},
        {"\xB0\x5C\\", "\\", 2, 2},
        {"&Go", "&", 0, 0},
        {"a&b&c", "&", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindLastCharacterOf(c.text, c.anyOf), c.expected);
        EXPECT_EQ(FindFirstCharacterOf(c.text, c.anyOf), c.first);
    }
}

TEST(TextOps, CaseFoldingAndPrefixesTouchOnlyAsciiCharacters)
{
    struct Case {
        Text text;
        Text prefix;
        bool startsWith;
        Text folded;
    };
    const Case cases[] = {
        {"HTTP://Host/", "http:", true, "http://host/"},
        {"about:blank", "About:Blank", true, "about:blank"},
        {"ftp", "ftp:", false, "ftp"},
        {"", "", true, ""},
        {"x", "", true, "x"},
        // 丄 (81 41) and 乤 (81 61) differ only in a trail byte that looks like 'A' and 'a':
        // neither folds into the other.
        {"\x81\x41Z", "\x81\x61z", false, "\x81\x41z"},
        {Text(ZHONG) + "ABC", Text(ZHONG) + "ab", true, Text(ZHONG) + "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StartsWithIgnoringCase(c.text, c.prefix), c.startsWith);
        EXPECT_EQ(FoldAsciiCase(c.text), c.folded);
    }
}

TEST(TextOps, CharacterBoundaryAtOrBeforeNeverSplitsACharacter)
{
    struct Case {
        Text text;
        int maxBytes;
        int expected;
    };
    const Case cases[] = {
        {"abcdef", 4, 4},
        {"abc", 10, 3},
        {"abc", 0, 0},
        {"abc", -1, 0},
        {Text("a") + ZHONG + WEN, 2, 1},
        {Text("a") + ZHONG + WEN, 3, 3},
        {Text(ZHONG) + WEN, 3, 2},
        // A lead byte at the very end stands alone.
        {Text("ab") + "\xD6", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CharacterBoundaryAtOrBefore(c.text, c.maxBytes), c.expected);
    }
}

}  // namespace
