// What control window a unit's stored settings make: its window class, styles, extended
// styles and initial text. A pure function of the unit's data, so the whole table of
// kinds and settings is tested without a window.
#pragma once

#include <windows.h>

#include "platform/forms_data.h"

// The runtime's own class for DrawPanel units.
inline constexpr const char* DRAW_PANEL_CLASS_NAME = "KestowDrawPanel";

// What a PicBox's picture decoded to: it shows an icon or a bitmap, whichever it holds.
enum class UnitPicture { None, Icon, Bitmap };

struct UnitWindowSpec {
    const char* className = nullptr;  // null: the unit has no control window of this kind
    DWORD style = 0;
    DWORD exStyle = 0;
    Text text;
};

// Timer, Menu and MenuItem units have no window, HtmlViewer and PageControl units build
// their own: for those the class is null.
UnitWindowSpec UnitWindowSpecFor(const UnitData& data, UnitPicture picture = UnitPicture::None);
