#include "app/page_info.h"

#include <windows.h>

#include <algorithm>

#include "app/program_globals.h"
#include "app/tabs.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "platform/http_fetch.h"
#include "platform/image_list.h"
#include "platform/page_control_unit.h"
#include "platform/text_ops.h"

namespace {

int PageOfView(UnitRef view)
{
    auto found = std::find(TabWebViews.begin(), TabWebViews.end(), view);
    return found == TabWebViews.end() ? -1 : (int)(found - TabWebViews.begin());
}

// The site's icon from the root of address, or the logo (image 0) when there is none:
// only addresses ending in "/" are asked, and an answer whose text holds "html" is an
// error page, not an icon.
void ShowSiteIcon(int page, const Text& address)
{
    ByteSet icon;
    if (TextRight(address, 1) == "/")
        icon = FetchUrlBytes(address + "favicon.ico");
    if (!icon.empty() && FindText(ToText(icon), "html", 1, true) == -1) {
        ByteSet list = ReadUnitProperty(BrowserForm_TabStrip, UnitProperty::HeaderImageList).Bytes();
        int image = ImageListAddPicture(list, icon);
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::HeaderImageList, list);
        TabSetImages(BrowserForm_TabStrip, page, image, image, image);
    } else {
        TabSetImages(BrowserForm_TabStrip, page, 0, 0, 0);
    }
}

}  // namespace

Text TabCaptionPadding(int length)
{
    int blanks = TAB_CAPTION_BYTES - length;
    return blanks > 0 ? Text((size_t)blanks, ' ') : Text();
}

Text TabCaptionFor(const Text& title)
{
    int length = TextLength(title);
    if (length > TAB_CAPTION_BYTES) {
        // Cut before a double-byte character that byte 19 would split: no tab shows
        // half a character.
        return title.substr(0, (size_t)CharacterBoundaryAtOrBefore(title, TAB_CAPTION_BYTES)) + "...";
    }
    return title + TabCaptionPadding(length);
}

void BrowserForm_WebView_TitleChanged()
{
    UnitRef view = EventSourceUnit();
    int page = PageOfView(view);
    if (page < 0)
        return;
    Text title = ReadUnitText(view, UnitProperty::Title);
    Text address = ReadUnitText(view, UnitProperty::Address);
    bool current = page == ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
    if (current)
        SetBrowserTitleFrom(view);
    TabSetCaption(BrowserForm_TabStrip, page, TabCaptionFor(title));
    PlaceTabCloseButton();
    TabSetTooltip(BrowserForm_TabStrip, page, title + "\r\n" + address);
    ShowSiteIcon(page, address);
    if (current) {
        WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, address);
        if (ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content) == HOME_PAGE_LITERAL) {
            SetUnitFocus(AddressBarPopup_AddressEdit);
            WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::SelectionLength, TextLength(address));
        }
    }
}

void BrowserForm_WebView_StatusTextChanged()
{
    UnitRef view = EventSourceUnit();
    WriteUnitProperty(StatusTextPopup_StatusLabel, UnitProperty::Caption, ReadUnitText(view, UnitProperty::StatusText));
}
