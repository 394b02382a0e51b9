#include "app/page_info.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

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

// The header images of the icons accepted so far, one per distinct icon file, and the
// files that were refused (an HTML answer, a picture the list cannot take), so that a
// page changing its title over and over neither grows the list nor decodes again.
// Keyed by a digest; the accepted bytes are kept to tell a digest's twin apart.
struct KnownIcon {
    ByteSet bytes;
    int image;  // 0 (the logo) for a refused file
};
std::multimap<unsigned long long, KnownIcon>& KnownIcons()
{
    static std::multimap<unsigned long long, KnownIcon> icons;
    return icons;
}

unsigned long long IconDigest(const ByteSet& bytes)
{
    unsigned long long hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash ^ bytes.size();
}

// The header image for a downloaded icon file: an index added once per distinct file,
// or 0, the logo, for an empty download, an error page (its text holds "html" in any
// case) or a picture the list cannot take.
int HeaderImageForIcon(const ByteSet& icon)
{
    if (icon.empty() || FindText(ToText(icon), "html", 1, true) != -1)
        return 0;
    unsigned long long digest = IconDigest(icon);
    auto range = KnownIcons().equal_range(digest);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.bytes == icon)
            return it->second.image;
    ByteSet list = ReadUnitProperty(BrowserForm_TabStrip, UnitProperty::HeaderImageList).Bytes();
    int image = ImageListAddPicture(list, icon);
    if (image > 0)
        WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::HeaderImageList, list);
    else
        image = 0;  // never -1 on to the header: the logo instead
    KnownIcons().insert({digest, {icon, image}});
    return image;
}

// One icon download at a time per view: a title change while one is under way asks
// again once it ends, and only the answer to the latest request is shown.
struct IconRequests {
    UnitRef view;
    unsigned latest = 0;  // the ticket of the newest request
    bool running = false;
    bool waiting = false;
    Text waitingUrl;
};
std::vector<IconRequests>& ViewIconRequests()
{
    static std::vector<IconRequests> requests;
    return requests;
}

IconRequests& IconRequestsOf(UnitRef view)
{
    auto& all = ViewIconRequests();
    for (IconRequests& r : all)
        if (r.view == view)
            return r;
    all.push_back(IconRequests());
    all.back().view = view;
    return all.back();
}

void StartIconDownload(UnitRef view, const Text& url);

// Back on the UI thread: the icon goes to the tab it was asked for, if that tab is still
// open and has asked for nothing newer since.
void IconDownloaded(UnitRef view, unsigned ticket, const ByteSet& icon)
{
    IconRequests& requests = IconRequestsOf(view);
    requests.running = false;
    int page = PageOfView(view);
    if (page < 0) {
        auto& all = ViewIconRequests();
        all.erase(std::remove_if(all.begin(), all.end(), [&](const IconRequests& r) { return r.view == view; }),
                  all.end());
        return;  // its tab was closed meanwhile
    }
    if (requests.waiting) {
        requests.waiting = false;
        StartIconDownload(view, requests.waitingUrl);
        return;
    }
    if (ticket != requests.latest)
        return;
    int image = HeaderImageForIcon(icon);
    TabSetImages(BrowserForm_TabStrip, page, image, image, image);
}

void StartIconDownload(UnitRef view, const Text& url)
{
    IconRequests& requests = IconRequestsOf(view);
    requests.running = true;
    unsigned ticket = requests.latest;
    // Through the user's proxy, like the pages themselves.
    FetchUrlBytesInBackground(url, ProxyAddress,
                              [view, ticket](const ByteSet& icon) { IconDownloaded(view, ticket, icon); });
}

// The site's icon from the root of address, or the logo (image 0) when there is none:
// only addresses ending in "/" are asked. The download runs on a worker, so a stalled
// server holds nothing but its own tab's icon; the tab keeps the icon it shows until
// the answer comes.
void ShowSiteIcon(UnitRef view, int page, const Text& address)
{
    // Views whose tabs are gone and that wait for nothing are forgotten.
    auto& all = ViewIconRequests();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const IconRequests& r) { return !r.running && PageOfView(r.view) < 0; }),
              all.end());
    IconRequests& requests = IconRequestsOf(view);
    ++requests.latest;
    requests.waiting = false;
    if (TextRight(address, 1) != "/") {
        TabSetImages(BrowserForm_TabStrip, page, 0, 0, 0);
        return;
    }
    Text url = address + "favicon.ico";
    if (requests.running) {
        requests.waiting = true;
        requests.waitingUrl = url;
        return;
    }
    StartIconDownload(view, url);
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
    ShowSiteIcon(view, page, address);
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
    Text status = ReadUnitText(view, UnitProperty::StatusText);
    // A load reports the same text many times over; the see-through label repaints what
    // lies under it on every write, so the same text is not written again.
    if (ReadUnitText(StatusTextPopup_StatusLabel, UnitProperty::Caption) != status)
        WriteUnitProperty(StatusTextPopup_StatusLabel, UnitProperty::Caption, status);
}

bool SiteIconDownloadsPending()
{
    for (const IconRequests& r : ViewIconRequests())
        if (r.running || r.waiting)
            return true;
    return false;
}
