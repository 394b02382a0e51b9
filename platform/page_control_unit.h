// The PageControl unit's own operations: the pages of a form's tab strip. The strip
// itself is a TabStrip (platform/tab_strip.h); its current page and header image list
// are unit properties (UnitProperty::CurrentPage, UnitProperty::HeaderImageList), its
// events TAB_EVENT_* and UNIT_EVENT_DOUBLE_CLICK (platform/form_runtime.h).
#pragma once

#include <windows.h>

#include "platform/types.h"

// Number of pages, 0 when strip is not a loaded PageControl.
int TabCount(UnitRef strip);
// Inserts a page at index; that page and all later ones move one place right. Returns
// the new page's index, or -1.
int TabInsert(UnitRef strip, const Text& caption, int index, int image1 = -1, int image2 = -1, int image3 = -1);
// Deletes a page inserted while the program runs; the form's stored pages stay.
bool TabDelete(UnitRef strip, int index);
bool TabSetCaption(UnitRef strip, int index, const Text& caption);
Text TabCaption(UnitRef strip, int index);
bool TabSetTooltip(UnitRef strip, int index, const Text& tooltip);
Text TabTooltip(UnitRef strip, int index);
// Three indexes into the header image list; the header shows the first.
bool TabSetImages(UnitRef strip, int index, int image1, int image2, int image3);
int TabImage(UnitRef strip, int index);
// The page's header rectangle in the strip's client pixels; false (and an empty
// rectangle) when there is no such page or its header is scrolled out to the left.
bool TabHeaderRect(UnitRef strip, int index, RECT& rect);
// Where headers can be seen and pressed, in the strip's client pixels: left of the
// strip's scroll arrows while they show. False when strip is no loaded PageControl.
bool TabHeaderArea(UnitRef strip, RECT& area);
// Scrolls the strip's headers so that the page's header is wholly in sight.
void TabShowHeader(UnitRef strip, int index);
