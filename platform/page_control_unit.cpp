// The PageControl unit: a TabStrip created for the form's unit with its stored pages and
// header images, its properties, events and page operations.
#include "platform/page_control_unit.h"

#include <windows.h>
#include <commctrl.h>

#include "platform/dib_section.h"
#include "platform/form_internal.h"
#include "platform/image_list.h"

namespace runtime {

namespace {

// Adds a picture to the header list; a picture that is missing or cannot be read takes
// its place as a blank image, so the images after it keep their stored indexes.
void AddHeaderImage(ByteSet& list, const ByteSet& picture, int width, int height)
{
    // On failure ImageListAddPicture leaves the list's bytes as they were, so the blank below
    // takes exactly the index the picture would have had.
    if (!picture.empty() && ImageListAddPicture(list, picture) >= 0)
        return;
    UniqueImageList images(ImageListFromBytes(list));
    if (!images)
        return;
    void* bits = nullptr;
    UniqueGdiObject blank = CreateTopDownDib(width, height, &bits);
    if (blank) {
        ImageList_Add(images.get(), static_cast<HBITMAP>(blank.get()), nullptr);
        list = ImageListToBytes(images.get());
    }
}

}  // namespace

bool CreatePageControl(Unit& unit, HWND container, const RECT& rect, HFONT font)
{
    unit.container = container;
    unit.tabStrip = TabStrip::Create(container, rect, font, 0);
    if (!unit.tabStrip)
        return false;
    unit.window = unit.tabStrip->Window();
    const UnitData& data = *unit.data;
    if (data.hidden)
        ShowWindow(unit.window, SW_HIDE);
    if (data.disabled)
        EnableWindow(unit.window, FALSE);

    Unit* self = &unit;
    TabStrip::Events events;
    events.currentChanged = [self] { RaiseUnitEvent(*self, TAB_EVENT_CURRENT_CHANGED); };
    events.headersMoved = [self] { RaiseUnitEvent(*self, TAB_EVENT_HEADERS_MOVED); };
    events.headerPressed = [self](int index) { RaiseUnitEvent(*self, TAB_EVENT_HEADER_PRESSED, EventArgs{{index}}); };
    events.headerRightReleased = [self](int index) {
        RaiseUnitEvent(*self, TAB_EVENT_HEADER_RIGHT_RELEASED, EventArgs{{index}});
    };
    events.doubleClicked = [self](int x, int y, int flags) {
        RaiseUnitEvent(*self, UNIT_EVENT_DOUBLE_CLICK, EventArgs{{x, y, flags}});
    };
    unit.tabStrip->SetEvents(std::move(events));

    if (!data.headerImages.empty()) {
        UniqueImageList empty(
            ImageList_Create(data.headerImageWidth, data.headerImageHeight, ILC_COLOR32 | ILC_MASK, 2, 4));
        ByteSet list = ImageListToBytes(empty.get());
        for (const std::string& picture : data.headerImages)
            AddHeaderImage(list, PictureBytes(picture), data.headerImageWidth, data.headerImageHeight);
        if (!list.empty())
            unit.tabStrip->SetHeaderImageList(list);
    }
    for (size_t i = 0; i < data.pages.size(); ++i) {
        const PageData& page = data.pages[i];
        int index =
            unit.tabStrip->TabInsert(page.caption, static_cast<int>(i), page.image, page.image, page.image, true);
        if (index >= 0 && !page.tooltip.empty())
            unit.tabStrip->TabSetTooltip(index, page.tooltip);
    }
    if (unit.tabStrip->TabCount() > 0 && unit.tabStrip->CurrentPage() < 0)
        unit.tabStrip->SetCurrentPage(0);
    return true;
}

PropertyValue ReadPageControlProperty(Unit& unit, UnitProperty property, bool& handled)
{
    // Handled tells the caller whether the property belongs to this unit kind, not whether the
    // access worked. It stays true when the strip is missing, so the caller gets an empty value;
    // only a property outside the switch sets it to false.
    handled = true;
    if (!unit.tabStrip)
        return PropertyValue();
    switch (property) {
    case UnitProperty::CurrentPage:
        return unit.tabStrip->CurrentPage();
    case UnitProperty::HeaderImageList:
        return unit.tabStrip->HeaderImageList();
    default:
        handled = false;
        return PropertyValue();
    }
}

bool WritePageControlProperty(Unit& unit, UnitProperty property, const PropertyValue& value, bool& handled)
{
    handled = true;
    if (!unit.tabStrip)
        return false;
    switch (property) {
    case UnitProperty::CurrentPage:
        // Setting the page reports true whatever number was given, while the image list below
        // passes on the strip's own verdict.
        unit.tabStrip->SetCurrentPage(value.Number());
        return true;
    case UnitProperty::HeaderImageList:
        return unit.tabStrip->SetHeaderImageList(value.Bytes());
    default:
        handled = false;
        return false;
    }
}

}  // namespace runtime

namespace {

// The reference is resolved afresh on each call and the pointer is not kept, so a form unloaded
// between two calls gives null instead of a stale strip. An unknown unit, or one of another kind,
// gives null as well.
TabStrip* StripOf(UnitRef ref)
{
    runtime::Form* form = runtime::FindLoadedForm(ref.formId);
    runtime::Unit* unit = form ? form->FindUnit(ref.unitId) : nullptr;
    return unit && unit->tabStrip ? unit->tabStrip.get() : nullptr;
}

// Calls call on the strip unit names, or gives none when it names no tab strip.
template <typename Result, typename Call>
Result OnStrip(UnitRef ref, Result none, Call call)
{
    TabStrip* strip = StripOf(ref);
    // Result is deduced from none, and the strip's answer is cast to it: a none of -1 makes the
    // whole call return int, Text() makes it return Text.
    return strip ? static_cast<Result>(call(*strip)) : none;
}

}  // namespace

int TabCount(UnitRef strip)
{
    return OnStrip(strip, 0, [&](TabStrip& s) { return s.TabCount(); });
}

int TabInsert(UnitRef strip, const Text& caption, int index, int image1, int image2, int image3)
{
    // The closing false marks the page as added while the program runs, which is what lets
    // TabDelete remove it later.
    return OnStrip(strip, -1, [&](TabStrip& s) { return s.TabInsert(caption, index, image1, image2, image3, false); });
}

bool TabDelete(UnitRef strip, int index)
{
    return OnStrip(strip, false, [&](TabStrip& s) { return s.TabDelete(index); });
}

bool TabSetCaption(UnitRef strip, int index, const Text& caption)
{
    return OnStrip(strip, false, [&](TabStrip& s) { return s.TabSetCaption(index, caption); });
}

Text TabCaption(UnitRef strip, int index)
{
    return OnStrip(strip, Text(), [&](TabStrip& s) { return s.TabCaption(index); });
}

bool TabSetTooltip(UnitRef strip, int index, const Text& tooltip)
{
    return OnStrip(strip, false, [&](TabStrip& s) { return s.TabSetTooltip(index, tooltip); });
}

Text TabTooltip(UnitRef strip, int index)
{
    return OnStrip(strip, Text(), [&](TabStrip& s) { return s.TabTooltip(index); });
}

bool TabSetImages(UnitRef strip, int index, int image1, int image2, int image3)
{
    return OnStrip(strip, false, [&](TabStrip& s) { return s.TabSetImages(index, image1, image2, image3); });
}

int TabImage(UnitRef strip, int index)
{
    return OnStrip(strip, -1, [&](TabStrip& s) { return s.TabImage(index); });
}

bool TabHeaderRect(UnitRef strip, int index, RECT& rect)
{
    TabStrip* s = StripOf(strip);
    // The caller's rect is overwritten in every case, so no old value survives a failure. The
    // width then decides the result: left 10 and right 80 give true, an all-zero rectangle gives
    // false.
    rect = s ? s->TabHeaderRect(index) : RECT{};
    return rect.right > rect.left;
}

bool TabHeaderArea(UnitRef strip, RECT& area)
{
    TabStrip* s = StripOf(strip);
    area = s ? s->HeaderArea() : RECT{};
    return area.right > area.left;
}

void TabShowHeader(UnitRef strip, int index)
{
    if (TabStrip* s = StripOf(strip))
        s->ShowHeader(index);
}
