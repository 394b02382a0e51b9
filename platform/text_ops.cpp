/*
 * Text helpers for byte strings in the system's ANSI code page, where a character may take one or
 * two bytes. The public functions cut a Text at its first zero byte through Visible, and ToText
 * does the same for raw bytes. Those that compare or classify characters walk from the start by
 * CharacterLength, since a byte alone does not show whether it is a trail byte; TextLeft,
 * TextRight and TextLength count plain bytes. FindText takes and gives 1-based positions with -1
 * for a miss, the other two finders 0-based ones with Text::npos.
 */
#include "platform/text_ops.h"

#include <windows.h>

#include <cstring>
#include <string_view>

namespace {

// A Text ends at its first zero byte.
std::string_view Visible(const Text& text)
{
    // The view borrows the text's buffer, so it must not outlive or survive a change of that text.
    return std::string_view(text.c_str(), std::strlen(text.c_str()));
}

bool IsLeadByte(unsigned char byte)
{
    return byte >= 0x80 && IsDBCSLeadByteEx(CP_ACP, byte);
}

// Byte length of the character that starts at position i.
size_t CharacterLength(std::string_view text, size_t i)
{
    // A lead byte that ends the text counts as one byte, so a walk never steps past the end.
    if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
        return 2;
    return 1;
}

// Length of the blank character at position i (ASCII blank or full-width blank), or 0.
size_t BlankLength(std::string_view text, size_t i)
{
    if (text[i] == ' ')
        return 1;
    if (CharacterLength(text, i) == 2 && text.compare(i, 2, "\xA1\xA1") == 0)
        return 2;
    return 0;
}

unsigned char FoldAscii(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Whether sought occurs at position at of text, character by character: a double-byte
// character only matches the same two bytes, so a match can never end inside one.
bool MatchesAt(std::string_view text, size_t at, std::string_view sought, bool ignoreCase)
{
    size_t i = 0;
    size_t j = at;
    while (i < sought.size()) {
        if (j >= text.size())
            return false;
        size_t soughtLength = CharacterLength(sought, i);
        size_t textLength = CharacterLength(text, j);
        if (soughtLength != textLength)
            return false;
        if (soughtLength == 1) {
            auto a = static_cast<unsigned char>(sought[i]);
            auto b = static_cast<unsigned char>(text[j]);
            if (ignoreCase ? FoldAscii(a) != FoldAscii(b) : a != b)
                return false;
        } else if (sought.compare(i, 2, text.substr(j, 2)) != 0) {
            return false;
        }
        i += soughtLength;
        j += textLength;
    }
    return true;
}

}  // namespace

Text TrimText(const Text& text)
{
    std::string_view visible = Visible(text);
    size_t begin = 0;
    while (begin < visible.size()) {
        size_t blank = BlankLength(visible, begin);
        if (blank == 0)
            break;
        begin += blank;
    }
    // The end is found walking forward: only a walk from the start knows which bytes are
    // trail bytes, and 0xA1 is both a lead and a trail byte in code page 936.
    size_t end = begin;
    // For "a", a space and a full-width blank, end becomes 1 after the "a" and stays there through
    // both blanks, giving "a". A text of blanks alone leaves begin and end at its size, so the
    // result is empty.
    for (size_t i = begin; i < visible.size();) {
        size_t length = CharacterLength(visible, i);
        if (BlankLength(visible, i) == 0)
            end = i + length;
        i += length;
    }
    return Text(visible.substr(begin, end - begin));
}

Text TextLeft(const Text& text, int n)
{
    std::string_view visible = Visible(text);
    if (n <= 0)
        return Text();
    // n counts bytes, so the cut may fall inside a double-byte character;
    // CharacterBoundaryAtOrBefore gives a count that does not.
    return Text(visible.substr(0, static_cast<size_t>(n)));
}

Text TextRight(const Text& text, int n)
{
    std::string_view visible = Visible(text);
    if (n <= 0)
        return Text();
    size_t count = static_cast<size_t>(n);
    if (count >= visible.size())
        return Text(visible);
    return Text(visible.substr(visible.size() - count));
}

int TextLength(const Text& text)
{
    return static_cast<int>(Visible(text).size());
}

int FindText(const Text& text, const Text& sought, int start, bool ignoreCase)
{
    std::string_view haystack = Visible(text);
    std::string_view needle = Visible(sought);
    size_t from = start < 1 ? 0 : static_cast<size_t>(start) - 1;
    // The walk starts at 0 even when from is larger, to stay on character boundaries. With a
    // double-byte character followed by "b" and start 2, from is 1: position 0 is skipped, 2 comes
    // next, and finding "b" there returns 3.
    for (size_t i = 0; i < haystack.size(); i += CharacterLength(haystack, i)) {
        if (i < from)
            continue;
        if (haystack.size() - i < needle.size())
            return -1;
        if (MatchesAt(haystack, i, needle, ignoreCase))
            return static_cast<int>(i) + 1;
    }
    return -1;
}

bool StartsWithIgnoringCase(const Text& text, const Text& prefix)
{
    return MatchesAt(Visible(text), 0, Visible(prefix), true);
}

Text FoldAsciiCase(const Text& text)
{
    std::string_view visible = Visible(text);
    Text folded(visible);
    for (size_t i = 0; i < folded.size();) {
        size_t length = CharacterLength(visible, i);
        // A trail byte can have the value of an ASCII capital, and folding it would turn the
        // character into another one.
        if (length == 1)
            folded[i] = static_cast<char>(FoldAscii(static_cast<unsigned char>(folded[i])));
        i += length;
    }
    return folded;
}

int CharacterBoundaryAtOrBefore(const Text& text, int maxBytes)
{
    std::string_view visible = Visible(text);
    size_t position = 0;
    while (position < visible.size()) {
        size_t next = position + CharacterLength(visible, position);
        // With "a" and a double-byte character, maxBytes 2 stops at 1, because the next boundary
        // is 3. A negative limit gives 0.
        if (maxBytes < 0 || next > static_cast<size_t>(maxBytes))
            break;
        position = next;
    }
    return static_cast<int>(position);
}

Text RemoveAllSpaces(const Text& text)
{
    std::string_view visible = Visible(text);
    Text result;
    result.reserve(visible.size());
    for (size_t i = 0; i < visible.size();) {
        size_t blank = BlankLength(visible, i);
        if (blank > 0) {
            i += blank;
            continue;
        }
        size_t length = CharacterLength(visible, i);
        result.append(visible.substr(i, length));
        i += length;
    }
    return result;
}

Text ToText(const ByteSet& bytes)
{
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0)
        ++length;
    if (length == 0)
        return Text();
    return Text(reinterpret_cast<const char*>(bytes.data()), length);
}

size_t FindFirstCharacterOf(const Text& text, const char* anyOf)
{
    std::string_view visible = Visible(text);
    std::string_view wanted(anyOf);
    for (size_t i = 0; i < visible.size(); i += CharacterLength(visible, i))
        if (CharacterLength(visible, i) == 1 && wanted.find(visible[i]) != std::string_view::npos)
            return i;
    return Text::npos;
}

size_t FindLastCharacterOf(const Text& text, const char* anyOf)
{
    std::string_view visible = Visible(text);
    std::string_view wanted(anyOf);
    size_t last = Text::npos;
    for (size_t i = 0; i < visible.size();) {
        size_t length = CharacterLength(visible, i);
        // In code page 936 a trail byte can equal the backslash, so only single-byte characters
        // count; SplitValuePath relies on this to split a path at a real separator.
        if (length == 1 && wanted.find(visible[i]) != std::string_view::npos)
            last = i;
        i += length;
    }
    return last;
}
