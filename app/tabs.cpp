#include "app/tabs.h"

#include <windows.h>

#include <algorithm>

#include "app/blacklist.h"
#include "app/layout.h"
#include "app/program_globals.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "platform/html_viewer_unit.h"
#include "platform/page_control_unit.h"
#include "platform/text_ops.h"

namespace {

// A new view's settings, in this order: silent before the first navigation, so the
// page's first script error shows no dialog.
void StartNewView(UnitRef view, const Text& address)
{
    WriteUnitProperty(view, UnitProperty::Silent, true);
    WriteUnitProperty(view, UnitProperty::Address, address);
    WriteUnitProperty(view, UnitProperty::Visible, true);
    WriteUnitProperty(view, UnitProperty::Width, ReadUnitNumber(BrowserForm_WebView, UnitProperty::Width));
    WriteUnitProperty(view, UnitProperty::Height, ReadUnitNumber(BrowserForm_WebView, UnitProperty::Height));
    ClipBrowserFormToFrame();
}

// Opens a page with a new view at the new-tab page's index, which is
// TabWebViews.size(): the view first, then its header. When either cannot be made,
// neither stays, so that every page keeps its own view.
bool InsertTab(UnitRef& view)
{
    int page = (int)TabWebViews.size();
    if (!CopyUnit(BrowserForm_WebView, view))
        return false;
    int inserted = TabInsert(BrowserForm_TabStrip, NEW_TAB_CAPTION, page, 0, 0, 0);
    if (inserted != page) {
        if (inserted >= 0)
            TabDelete(BrowserForm_TabStrip, inserted);
        DestroyUnit(view);
        return false;
    }
    TabWebViews.push_back(view);
    return true;
}

// The new tab is current and the new-tab page right of it: both stay in sight, so that
// the next tab opens with one more press there.
void ShowNewTabPage()
{
    TabShowHeader(BrowserForm_TabStrip, TabCount(BrowserForm_TabStrip) - 1);
}

// Raises view above the other views.
void RaiseView(UnitRef view)
{
    SetUnitZOrder(view, 1);
}

void SelectAllAddressText()
{
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::SelectionLength,
                      TextLength(ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content)));
}

}  // namespace

Text BrowserWindowTitle(const Text& pageTitle, const Text& proxy)
{
    if (proxy.empty())
        return pageTitle + WINDOW_TITLE_SUFFIX;
    return pageTitle + " - " + proxy + WINDOW_TITLE_SUFFIX;
}

void SetBrowserTitleFrom(UnitRef view)
{
    WriteUnitProperty(BrowserForm, UnitProperty::Caption,
                      BrowserWindowTitle(ReadUnitText(view, UnitProperty::Title), ProxyAddress));
}

bool IsAddressForNewTab(const Text& address)
{
    if (StartsWithIgnoringCase(address, "http:") || StartsWithIgnoringCase(address, "https:") ||
        StartsWithIgnoringCase(address, "ftp:"))
        return true;
    return address.size() == 11 && StartsWithIgnoringCase(address, "about:blank");
}

int TabCloseButtonLeft(int headerRight, int stripLeft)
{
    return (int)((double)headerRight + stripLeft - (TAB_WIDTH - TAB_CLOSE_OFFSET));
}

void BrowserForm_TabStrip_TabPressed(int index)
{
    if (index == TabCount(BrowserForm_TabStrip) - 1) {
        UnitRef view;
        if (InsertTab(view)) {
            WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, index);
            ShowNewTabPage();
            StartNewView(view, HOME_PAGE_LITERAL);
        }
    }
    if (index < 0 || index >= (int)TabWebViews.size())
        return;
    UnitRef view = TabWebViews[index];
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, ReadUnitText(view, UnitProperty::Address));
    if (ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content) == HOME_PAGE_LITERAL) {
        // The home page is where one types the next address: the box takes the keys.
        SetUnitFocus(AddressBarPopup_AddressEdit);
        SelectAllAddressText();
    } else {
        SetUnitFocus(view);
    }
    RaiseView(view);
    SetBrowserTitleFrom(view);
}

void PlaceTabCloseButton()
{
    int current = ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
    // No page is current only while a tab closes, between its header's going and the
    // selection of the one before, which places the button: hidden meanwhile, it would
    // only be shown again.
    if (current < 0)
        return;
    int stripLeft = ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::Left);
    // The header's own rectangle: the font decides the header widths, and a button
    // placed by a fixed width drifts off its tab.
    RECT header = {}, area = {};
    bool found = TabHeaderRect(BrowserForm_TabStrip, current, header) && TabHeaderArea(BrowserForm_TabStrip, area);
    int width = ReadUnitNumber(BrowserForm_TabCloseButton, UnitProperty::Width);
    // Never over the strip's arrows: a header that reaches under them keeps its button
    // while the button still fits on its right end.
    int left = std::min(TabCloseButtonLeft(header.right, stripLeft), (int)area.right + stripLeft - width);
    bool inSight = found && header.left >= area.left &&
        left - stripLeft >= header.right - (TAB_WIDTH - TAB_CLOSE_OFFSET) - width;
    bool shown = ReadUnitNumber(BrowserForm_TabCloseButton, UnitProperty::Visible) != 0;
    if (!inSight) {
        // Scrolled out of sight: a button left standing would lie over another tab or
        // the arrows and close the tab the user cannot see.
        if (shown)
            WriteUnitProperty(BrowserForm_TabCloseButton, UnitProperty::Visible, false);
        return;
    }
    // Each title change places it again, mostly where it is already.
    if (ReadUnitNumber(BrowserForm_TabCloseButton, UnitProperty::Left) != left)
        WriteUnitProperty(BrowserForm_TabCloseButton, UnitProperty::Left, left);
    if (!shown)
        WriteUnitProperty(BrowserForm_TabCloseButton, UnitProperty::Visible, true);
}

void BrowserForm_TabStrip_CurrentTabChanged()
{
    PlaceTabCloseButton();
}

void BrowserForm_TabStrip_DoubleClick(int x, int y, int flags)
{
    int current = ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
    int count = TabCount(BrowserForm_TabStrip);
    // The first tab and the new-tab page stay.
    if (current <= 0 || current >= count - 1 || current >= (int)TabWebViews.size())
        return;
    // Taking a view away makes every view under it repaint, however covered. When the
    // closing view lies right over the one that stays, it is hidden without a redraw and
    // only the view that stays is painted again; otherwise the view that stays is raised
    // first, so that the closing one covers nothing when it goes.
    HWND closing = UnitWindowHandle(TabWebViews[current]);
    HWND staying = UnitWindowHandle(TabWebViews[current - 1]);
    if (closing && staying && GetWindow(closing, GW_HWNDNEXT) == staying) {
        SetWindowPos(closing, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        RedrawWindow(staying, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    } else {
        RaiseView(TabWebViews[current - 1]);
    }
    DestroyUnit(TabWebViews[current]);
    TabWebViews.erase(TabWebViews.begin() + current);
    TabDelete(BrowserForm_TabStrip, current);
    WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, current - 1);
    BrowserForm_TabStrip_TabPressed(current - 1);
}

void BrowserForm_TabCloseButton_Clicked()
{
    BrowserForm_TabStrip_DoubleClick(0, 0, 0);
}

void BrowserForm_TabStrip_TabRightReleased(int index)
{
    // The menu's entries have no action; choosing one or dismissing it changes nothing.
    PopupMenu(BrowserForm, BrowserForm_TabContextMenu);
}

bool BrowserForm_WebView_NewWindow()
{
    UnitRef view = EventSourceUnit();
    // The address the control hands with the request; a request that names none (a bare
    // NewWindow2) opens the link the page last reported in the status text.
    Text address = WebViewNewWindowAddress(view);
    if (address.empty())
        address = ReadUnitText(view, UnitProperty::StatusText);
    if (IsAddressForNewTab(address))
        OpenInNewTab(address);
    return false;
}

void OpenInNewTab(Text& address)
{
    UnitRef view;
    if (!InsertTab(view))
        return;
    WriteUnitProperty(BrowserForm_TabStrip, UnitProperty::CurrentPage, (int)TabWebViews.size() - 1);
    ShowNewTabPage();
    StartNewView(view, address);
    RaiseView(view);
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, ReadUnitText(view, UnitProperty::Address));
    SetBrowserTitleFrom(view);
    StartBlacklistCheck(view, address);
}
