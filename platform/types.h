// The value types every layer shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A counted byte array: file contents, pictures, downloads. Empty is a valid value.
using ByteSet = std::vector<unsigned char>;

// An 8-bit, zero-terminated text in the ANSI code page (936 for the program's own texts).
using Text = std::string;

// Names a form (unitId 0) or one of its units. Forms are known by fixed ids.
struct UnitRef {
    uint32_t formId = 0;
    uint32_t unitId = 0;
    bool operator==(const UnitRef& other) const { return formId == other.formId && unitId == other.unitId; }
    bool operator!=(const UnitRef& other) const { return !(*this == other); }
};
