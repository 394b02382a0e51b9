// The runtime's text operations. Texts are ANSI in the process's code page (936 for the
// program's own texts); every length and position is in bytes. A text ends at its first
// zero byte, whatever the std::string holds beyond it.
//
// Character boundaries follow the ANSI code page's lead bytes (IsDBCSLeadByteEx): a lead
// byte and the byte after it are one character; a lead byte that is the last byte of the
// text stands alone.
#pragma once

#include "platform/types.h"

// commdlg.h, which windows.h brings in, defines FindText as a macro for its Find dialog.
// windows.h is taken in here first so that the macro can be removed for good.
#include <windows.h>
#ifdef FindText
#undef FindText
#endif

// Removes leading and trailing blanks: ASCII 0x20 and the full-width blank "　"
// (0xA1 0xA1 as one character). Blanks inside the text stay.
Text TrimText(const Text& text);

// The first n bytes (the whole text when n is at least its length, empty when n <= 0).
// The cut is by bytes: a double-byte character that straddles it keeps its lead byte.
Text TextLeft(const Text& text, int n);

// The last n bytes (the whole text when n is at least its length, empty when n <= 0).
// The cut is by bytes: a double-byte character that straddles it keeps its trail byte.
Text TextRight(const Text& text, int n);

// Length in bytes.
int TextLength(const Text& text);

// 1-based byte position of the first occurrence of sought at or after byte position
// start, or -1. A match starts and ends only at character boundaries, so a trail byte
// followed by the next character's lead byte is never matched. With ignoreCase, ASCII
// letters compare without regard to case; every other byte compares exactly. An empty
// sought text is found at the first character boundary at or after start, provided that
// lies inside a non-empty text. start below 1 counts as 1; beyond the text finds nothing.
int FindText(const Text& text, const Text& sought, int start = 1, bool ignoreCase = false);

// Whether text starts with prefix, ASCII letters compared without regard to case and every
// other character exactly.
bool StartsWithIgnoringCase(const Text& text, const Text& prefix);

// The text with its ASCII letters in lower case; the bytes of double-byte characters stay,
// trail bytes included.
Text FoldAsciiCase(const Text& text);

// The longest head of text, in bytes, of at most maxBytes bytes that ends on a character
// boundary (0 when maxBytes <= 0).
int CharacterBoundaryAtOrBefore(const Text& text, int maxBytes);

// The text without ASCII blanks (0x20) and full-width blanks (0xA1 0xA1). Only whole
// characters are removed; tabs, line breaks and every other byte stay.
Text RemoveAllSpaces(const Text& text);

// The bytes up to the first zero byte, as a text (all of them when there is none).
Text ToText(const ByteSet& bytes);

// Byte index (0-based) of the first single-byte character of text that is one of the
// bytes in anyOf, or Text::npos; trail bytes are never taken.
size_t FindFirstCharacterOf(const Text& text, const char* anyOf);

// Byte index (0-based) of the last single-byte character of text that is one of the
// bytes in anyOf, or Text::npos. A trail byte is never taken: in code page 936 a
// double-byte character can end in 0x5C, the backslash.
size_t FindLastCharacterOf(const Text& text, const char* anyOf);
