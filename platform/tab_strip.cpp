#include "platform/tab_strip.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "platform/child_window.h"
#include "platform/exception_barrier.h"
#include "platform/handles.h"
#include "platform/wide_text.h"

namespace {

const int HEADER_IMAGE_SIZE = 16;
const int TOOLTIP_MAX_WIDTH = 600;  // any width turns on multi-line tips (CR LF breaks)
const int TAB_HEADER_HEIGHT = 30;

HIMAGELIST CreateHeaderImageList()
{
    return ImageList_Create(HEADER_IMAGE_SIZE, HEADER_IMAGE_SIZE, ILC_COLOR32 | ILC_MASK, 2, 4);
}

}  // namespace

struct TabStrip::Impl {
    struct Page {
        bool stored = false;
        std::string tooltip;
        int images[3] = {-1, -1, -1};
        // The header's width when it was last measured in sight; 0 while not known (a
        // new caption, image or font may change it).
        mutable int seenWidth = 0;
    };

    // The strip's window is destroyed with its parent or with the strip, whichever goes
    // first; the tooltip is a popup owned by it and goes with it.
    UniqueWindow window;
    UniqueWindow tooltip;
    WNDPROC baseProc = nullptr;
    UniqueImageList images;
    Events events;
    std::vector<Page> pages;

    int HitTest(LPARAM lParam) const
    {
        TCHITTESTINFO hit = {};
        hit.pt.x = (short)LOWORD(lParam);
        hit.pt.y = (short)HIWORD(lParam);
        return (int)SendMessageW(window.get(), TCM_HITTEST, 0, (LPARAM)&hit);
    }

    // Tools follow the headers: one per page with a tooltip, keyed by page index. A
    // change touches only the pages it moved: an insert or delete the pages from its
    // index on, a caption the headers from its page on, a tooltip its own page; the
    // whole set is looked at again only when the headers scroll or the strip resizes.
    std::vector<bool> hasTool;        // by tool id (page index)
    std::vector<RECT> placedHeaders;  // by page index: each header when its tool was placed

    TTTOOLINFOW ToolOf(int id) const
    {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = window.get();
        tool.uId = (UINT_PTR)id;
        return tool;
    }

    // Brings the tools with ids from..last (every later one when last is -1) up to date:
    // their rectangles, and with texts also what they say and whether they exist.
    void UpdateTools(int from, bool texts, int last = -1)
    {
        if (!tooltip || !window)
            return;
        int count = (int)pages.size();
        int end = std::max(count, (int)hasTool.size());
        if ((int)hasTool.size() < end)
            hasTool.resize(end, false);
        placedHeaders.resize(count, RECT{});
        if (last >= 0)
            end = std::min(end, last + 1);
        for (int id = std::max(from, 0); id < end; ++id) {
            bool wanted = id < count && !pages[id].tooltip.empty();
            TTTOOLINFOW tool = ToolOf(id);
            if (id < count)
                placedHeaders[id] = HeaderRect(id);
            if (!wanted) {
                if (hasTool[id])
                    SendMessageW(tooltip.get(), TTM_DELTOOLW, 0, (LPARAM)&tool);
                hasTool[id] = false;
                continue;
            }
            tool.rect = placedHeaders[id];
            if (hasTool[id] && !texts) {
                SendMessageW(tooltip.get(), TTM_NEWTOOLRECTW, 0, (LPARAM)&tool);
                continue;
            }
            std::wstring text = AnsiToWide(pages[id].tooltip);
            tool.lpszText = &text[0];
            if (hasTool[id]) {
                SendMessageW(tooltip.get(), TTM_NEWTOOLRECTW, 0, (LPARAM)&tool);
                SendMessageW(tooltip.get(), TTM_UPDATETIPTEXTW, 0, (LPARAM)&tool);
            } else {
                SendMessageW(tooltip.get(), TTM_ADDTOOLW, 0, (LPARAM)&tool);
                hasTool[id] = true;
            }
        }
        if ((int)hasTool.size() > count)
            hasTool.resize(count);
    }

    RECT HeaderRect(int index) const
    {
        RECT rect = {};
        SendMessageW(window.get(), TCM_GETITEMRECT, index, (LPARAM)&rect);
        if (rect.right > rect.left && rect.left >= 0 && index >= 0 && index < (int)pages.size())
            pages[index].seenWidth = rect.right - rect.left;
        return rect;
    }

    void ForgetWidths()
    {
        for (Page& page : pages)
            page.seenWidth = 0;
    }

    // After a change at page from: the pages before it keep their headers unless the
    // strip scrolled (or unscrolled), which moves them all; the header just before the
    // change tells.
    void PagesChangedFrom(int from, bool texts)
    {
        bool scrolled = KeepHeadersFilling();
        int probe = std::min(from, (int)pages.size()) - 1;
        bool moved = false;
        if (probe >= 0 && probe < (int)placedHeaders.size()) {
            RECT now = HeaderRect(probe);
            moved = !EqualRect(&now, &placedHeaders[probe]);
        }
        UpdateTools(moved || scrolled ? 0 : from, texts);
        if (scrolled)
            RaiseHeadersMoved();
    }

    // ---- Scrolling. The system control scrolls its headers a header at a time and
    // shows them from its first shown header on, but lets its arrows and its own
    // selection go on scrolling until a single header is left in sight with empty strip
    // behind it. The strip keeps the headers filling the strip instead: never scrolled
    // further than to show the last header wholly. Headers scrolled out to the left have
    // no rectangle to measure, so a scroll to the left is tried and taken back when it
    // pushes the last header out of sight.

    HWND Arrows() const { return FindWindowExW(window.get(), nullptr, UPDOWN_CLASSW, nullptr); }
    bool ArrowsShown() const
    {
        HWND arrows = Arrows();
        return arrows && IsWindowVisible(arrows);
    }

    int ClientRight() const
    {
        RECT client = {};
        GetClientRect(window.get(), &client);
        return client.right;
    }

    // Where headers can be seen: up to the arrows while they show.
    int HeadersRight() const
    {
        HWND arrows = Arrows();
        if (!arrows || !IsWindowVisible(arrows))
            return ClientRight();
        RECT r = {};
        GetWindowRect(arrows, &r);
        MapWindowPoints(nullptr, window.get(), reinterpret_cast<POINT*>(&r), 2);
        return r.left;
    }

    bool InSight(int index) const
    {
        RECT r = HeaderRect(index);
        return r.right > r.left && r.left >= 0;
    }

    int FirstShown() const
    {
        int low = 0, high = (int)pages.size() - 1;
        if (high < 0)
            return 0;
        while (low < high) {
            int middle = (low + high) / 2;
            if (InSight(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    bool LastWhollyInSight() const
    {
        RECT last = HeaderRect((int)pages.size() - 1);
        return last.right > last.left && last.right <= (FirstShown() == 0 ? ClientRight() : HeadersRight());
    }

    // Scrolls until target is the first shown header; false when nothing moved.
    bool ScrollTo(int target)
    {
        int start = FirstShown();
        for (size_t step = 0; step <= pages.size(); ++step) {
            int first = FirstShown();
            if (first == target)
                break;
            // The control steps one header towards the position it is given.
            CallWindowProcW(baseProc, window.get(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target),
                            (LPARAM)Arrows());
            if (FirstShown() == first)
                break;
        }
        return FirstShown() != start;
    }

    bool KeepHeadersFilling()
    {
        bool moved = false;
        while (!pages.empty() && FirstShown() > 0 && LastWhollyInSight()) {
            int first = FirstShown();
            // A header known to be wider than the room behind the last one, even without
            // the arrows, cannot come in: no scroll is tried and taken back.
            int width = pages[first - 1].seenWidth;
            if (width > 0 && HeaderRect((int)pages.size() - 1).right + width > ClientRight())
                break;
            if (!ScrollTo(first - 1))
                break;
            if (!LastWhollyInSight()) {
                ScrollTo(first);
                break;
            }
            moved = true;
        }
        return moved;
    }

    bool ShowHeaderOf(int index)
    {
        if (index < 0 || index >= (int)pages.size())
            return false;
        int start = FirstShown();
        if (index < start) {
            ScrollTo(index);
        } else {
            while (FirstShown() < index && HeaderRect(index).right > HeadersRight())
                if (!ScrollTo(FirstShown() + 1))
                    break;
        }
        KeepHeadersFilling();
        return FirstShown() != start;
    }

    void RaiseHeadersMoved()
    {
        if (events.headersMoved) {
            std::function<void()> call = events.headersMoved;
            call();
        }
    }

    void ShowImage(int index)
    {
        TCITEMW item = {};
        item.mask = TCIF_IMAGE;
        item.iImage = pages[index].images[0];
        SendMessageW(window.get(), TCM_SETITEMW, index, (LPARAM)&item);
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

LRESULT CALLBACK TabStrip::Impl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProcedureBehindBarrier("TabStrip::WindowProc", message,
                                        [&] { return HandleMessage(window, message, wParam, lParam); });
}

LRESULT TabStrip::Impl::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!impl)
        return DefWindowProcW(window, message, wParam, lParam);
    WNDPROC base = impl->baseProc;
    if ((message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK) && impl->tooltip) {
        // The strip hands its mouse messages to the tooltip itself. A tooltip that
        // subclasses the strip reads a window property on every message the strip gets,
        // and under Wine each read is a round trip to the window server.
        MSG relayed = {window, message, wParam, lParam};
        SendMessageW(impl->tooltip.get(), TTM_RELAYEVENT, 0, (LPARAM)&relayed);
    }
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The press is reported before the control selects the page: a press on the
        // new-tab page must be able to put a new tab in its place first.
        int index = impl->HitTest(lParam);
        if (index >= 0 && impl->events.headerPressed) {
            std::function<void(int)> call = impl->events.headerPressed;
            call(index);
            if (!IsWindow(window) || GetWindowLongPtrW(window, GWLP_USERDATA) != (LONG_PTR)impl)
                return 0;
            // The handler scrolled the headers under the pointer: the press still selects
            // the page at the index pressed, not the header that lies there now.
            if (impl->HitTest(lParam) != index) {
                int before = (int)CallWindowProcW(base, window, TCM_GETCURSEL, 0, 0);
                if (before != index && index < (int)impl->pages.size()) {
                    CallWindowProcW(base, window, TCM_SETCURSEL, index, 0);
                    if (impl->KeepHeadersFilling())
                        impl->UpdateTools(0, false);
                    if (impl->events.currentChanged) {
                        std::function<void()> changed = impl->events.currentChanged;
                        changed();
                    }
                }
                return 0;
            }
        }
        int before = (int)CallWindowProcW(base, window, TCM_GETCURSEL, 0, 0);
        LRESULT result = CallWindowProcW(base, window, message, wParam, lParam);
        int after = (int)CallWindowProcW(base, window, TCM_GETCURSEL, 0, 0);
        if (after != before && impl->KeepHeadersFilling())
            impl->UpdateTools(0, false);
        if (after != before && impl->events.currentChanged) {
            std::function<void()> call = impl->events.currentChanged;
            call();
        }
        return result;
    }
    case WM_LBUTTONDBLCLK: {
        LRESULT result = CallWindowProcW(base, window, message, wParam, lParam);
        if (impl->events.doubleClicked) {
            std::function<void(int, int, int)> call = impl->events.doubleClicked;
            call((short)LOWORD(lParam), (short)HIWORD(lParam), (int)wParam);
        }
        return result;
    }
    case WM_RBUTTONUP: {
        LRESULT result = CallWindowProcW(base, window, message, wParam, lParam);
        int index = impl->HitTest(lParam);
        if (index >= 0 && impl->events.headerRightReleased) {
            std::function<void(int)> call = impl->events.headerRightReleased;
            call(index);
        }
        return result;
    }
    case WM_HSCROLL: {
        // The arrows' press, and their release with nothing more to scroll.
        int before = impl->FirstShown();
        LRESULT result = CallWindowProcW(base, window, message, wParam, lParam);
        impl->KeepHeadersFilling();
        if (impl->FirstShown() != before) {
            impl->UpdateTools(0, false);
            impl->RaiseHeadersMoved();
        }
        return result;
    }
    case WM_SIZE:
    case WM_SETFONT: {
        if (message == WM_SETFONT)
            impl->ForgetWidths();
        LRESULT result = CallWindowProcW(base, window, message, wParam, lParam);
        impl->KeepHeadersFilling();
        impl->UpdateTools(0, false);
        impl->RaiseHeadersMoved();
        return result;
    }
    case WM_NCDESTROY: {
        // The parent may destroy us before the owner object goes.
        SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)base);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        impl->tooltip.reset();
        impl->window.release();  // being destroyed already
        return CallWindowProcW(base, window, message, wParam, lParam);
    }
    }
    return CallWindowProcW(base, window, message, wParam, lParam);
}

TabStrip::TabStrip() : impl(new Impl) {}

TabStrip::~TabStrip()
{
    impl->window.reset();  // WM_NCDESTROY takes the tooltip along
    impl->tooltip.reset();
}

std::unique_ptr<TabStrip> TabStrip::Create(HWND parent, const RECT& rect, HFONT font, int controlId)
{
    if (!parent)
        return nullptr;
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    std::unique_ptr<TabStrip> strip(new TabStrip);
    Impl& s = *strip->impl;
    // Never takes the focus: the pages' web views and the address box keep it.
    s.window.reset(CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_FOCUSNEVER,
                                   rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                   (HMENU)(INT_PTR)controlId, GetModuleHandleW(nullptr), nullptr));
    if (!s.window)
        return nullptr;
    s.images.reset(CreateHeaderImageList());
    if (!s.images)
        return nullptr;
    SendMessageW(s.window.get(), TCM_SETIMAGELIST, 0, (LPARAM)s.images.get());
    // Headers tall enough to hold the form's tab close button (16 pixels, 12 below the
    // strip's top), and to end where the pages' views begin.
    SendMessageW(s.window.get(), TCM_SETITEMSIZE, 0, MAKELPARAM(0, TAB_HEADER_HEIGHT));
    if (font)
        SendMessageW(s.window.get(), WM_SETFONT, (WPARAM)font, FALSE);

    s.tooltip.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, s.window.get(), nullptr,
                                    GetModuleHandleW(nullptr), nullptr));
    if (s.tooltip)
        SendMessageW(s.tooltip.get(), TTM_SETMAXTIPWIDTH, 0, TOOLTIP_MAX_WIDTH);

    SetWindowLongPtrW(s.window.get(), GWLP_USERDATA, (LONG_PTR)&s);
    s.baseProc = (WNDPROC)SetWindowLongPtrW(s.window.get(), GWLP_WNDPROC, (LONG_PTR)Impl::WindowProc);
    return strip;
}

HWND TabStrip::Window() const
{
    return impl->window.get();
}

void TabStrip::SetEvents(Events events)
{
    impl->events = std::move(events);
}

int TabStrip::TabCount() const
{
    return (int)impl->pages.size();
}

int TabStrip::TabInsert(const std::string& caption, int index, int image1, int image2, int image3, bool stored)
{
    if (!impl->window)
        return -1;
    int count = TabCount();
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    std::wstring text = AnsiToWide(caption);
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = &text[0];
    if (text.empty()) {
        static wchar_t none[] = L"";
        item.pszText = none;
    }
    item.iImage = image1;
    int at = (int)SendMessageW(impl->window.get(), TCM_INSERTITEMW, index, (LPARAM)&item);
    if (at < 0)
        return -1;
    Impl::Page page;
    page.stored = stored;
    page.images[0] = image1;
    page.images[1] = image2;
    page.images[2] = image3;
    impl->pages.insert(impl->pages.begin() + at, page);
    impl->PagesChangedFrom(at, true);
    return at;
}

bool TabStrip::TabDelete(int index)
{
    if (!impl->window || index < 0 || index >= TabCount() || impl->pages[index].stored)
        return false;
    if (!SendMessageW(impl->window.get(), TCM_DELETEITEM, index, 0))
        return false;
    impl->pages.erase(impl->pages.begin() + index);
    impl->PagesChangedFrom(index, true);
    return true;
}

bool TabStrip::TabSetCaption(int index, const std::string& caption)
{
    if (!impl->window || index < 0 || index >= TabCount())
        return false;
    std::wstring text = AnsiToWide(caption);
    static wchar_t none[] = L"";
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text.empty() ? none : &text[0];
    impl->pages[index].seenWidth = 0;
    bool done = SendMessageW(impl->window.get(), TCM_SETITEMW, index, (LPARAM)&item) != 0;
    impl->PagesChangedFrom(index, false);  // a new caption moves the headers after it
    return done;
}

std::string TabStrip::TabCaption(int index) const
{
    if (!impl->window || index < 0 || index >= TabCount())
        return std::string();
    wchar_t buffer[1024] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = (int)(sizeof(buffer) / sizeof(buffer[0]));
    if (!SendMessageW(impl->window.get(), TCM_GETITEMW, index, (LPARAM)&item))
        return std::string();
    return WideToAnsi(item.pszText ? item.pszText : buffer);
}

bool TabStrip::TabSetTooltip(int index, const std::string& tooltip)
{
    if (index < 0 || index >= TabCount())
        return false;
    impl->pages[index].tooltip = tooltip;
    impl->UpdateTools(index, true, index);
    return true;
}

std::string TabStrip::TabTooltip(int index) const
{
    if (index < 0 || index >= TabCount())
        return std::string();
    return impl->pages[index].tooltip;
}

bool TabStrip::TabSetImages(int index, int image1, int image2, int image3)
{
    if (!impl->window || index < 0 || index >= TabCount())
        return false;
    Impl::Page& page = impl->pages[index];
    page.images[0] = image1;
    page.images[1] = image2;
    page.images[2] = image3;
    page.seenWidth = 0;
    impl->ShowImage(index);
    return true;
}

int TabStrip::TabImage(int index) const
{
    if (!impl->window || index < 0 || index >= TabCount())
        return -1;
    TCITEMW item = {};
    item.mask = TCIF_IMAGE;
    if (!SendMessageW(impl->window.get(), TCM_GETITEMW, index, (LPARAM)&item))
        return -1;
    return item.iImage;
}

RECT TabStrip::TabHeaderRect(int index) const
{
    RECT rect = {};
    if (impl->window && index >= 0 && index < TabCount())
        SendMessageW(impl->window.get(), TCM_GETITEMRECT, index, (LPARAM)&rect);
    return rect;
}

RECT TabStrip::HeaderArea() const
{
    RECT area = {};
    if (!impl->window)
        return area;
    area.right = impl->HeadersRight();
    area.bottom = impl->pages.empty() ? TAB_HEADER_HEIGHT : impl->HeaderRect(impl->FirstShown()).bottom;
    return area;
}

void TabStrip::ShowHeader(int index)
{
    if (!impl->window || !impl->ShowHeaderOf(index))
        return;
    impl->UpdateTools(0, false);
    impl->RaiseHeadersMoved();
}

int TabStrip::CurrentPage() const
{
    if (!impl->window)
        return -1;
    return (int)SendMessageW(impl->window.get(), TCM_GETCURSEL, 0, 0);
}

void TabStrip::SetCurrentPage(int index)
{
    if (!impl->window || index < 0 || index >= TabCount())
        return;
    SendMessageW(impl->window.get(), TCM_SETCURSEL, index, 0);
    impl->PagesChangedFrom((int)impl->pages.size(), false);  // selecting can scroll the headers
    if (impl->events.currentChanged) {
        std::function<void()> call = impl->events.currentChanged;
        call();
    }
}

ByteSet TabStrip::HeaderImageList() const
{
    return ImageListToBytes(impl->images.get());
}

bool TabStrip::SetHeaderImageList(const ByteSet& bytes)
{
    HIMAGELIST list = ImageListFromBytes(bytes);
    if (!list)
        return false;
    if (impl->window)
        SendMessageW(impl->window.get(), TCM_SETIMAGELIST, 0, (LPARAM)list);
    impl->images.reset(list);
    impl->ForgetWidths();
    if (impl->window)
        InvalidateRect(impl->window.get(), nullptr, TRUE);
    return true;
}

int TabStrip::HeaderImageCount() const
{
    return impl->images ? ImageList_GetImageCount(impl->images.get()) : 0;
}

void TabStrip::SetBounds(const RECT& rect)
{
    SetChildWindowBounds(impl->window.get(), rect);
}

RECT TabStrip::Bounds() const
{
    return ChildWindowBounds(impl->window.get());
}
