// A tab strip on the system tab control ("SysTabControl32") with per-page tooltips and
// a header image list that can be read and written as bytes. This is what the form
// runtime's PageControl unit wraps.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/image_list.h"
#include "platform/types.h"

class TabStrip {
public:
    struct Events {
        std::function<void()> currentChanged;                        // unit event 0
        std::function<void(int index)> headerPressed;                // unit event 2: left button down, before selecting
        std::function<void(int index)> headerRightReleased;          // unit event 4
        std::function<void(int x, int y, int flags)> doubleClicked;  // unit event -3
        // The headers moved without a change of the current page: the user scrolled them
        // with the arrows, the strip was resized, or a change of the pages scrolled them.
        std::function<void()> headersMoved;
    };

    // Creates the strip as a child of parent at rect, with the given font (borrowed).
    static std::unique_ptr<TabStrip> Create(HWND parent, const RECT& rect, HFONT font = nullptr, int controlId = 0);
    ~TabStrip();
    TabStrip(const TabStrip&) = delete;
    TabStrip& operator=(const TabStrip&) = delete;

    HWND Window() const;
    void SetEvents(Events events);

    int TabCount() const;
    // Inserts at index (clamped to 0..count); later pages move one place right. Returns
    // the new page's index, or -1. Pages added with stored = true (the form's own pages)
    // cannot be deleted.
    int TabInsert(const std::string& caption, int index, int image1, int image2, int image3, bool stored = false);
    bool TabDelete(int index);
    bool TabSetCaption(int index, const std::string& caption);
    std::string TabCaption(int index) const;
    bool TabSetTooltip(int index, const std::string& tooltip);  // multi-line with CR LF
    std::string TabTooltip(int index) const;
    bool TabSetImages(int index, int image1, int image2, int image3);
    int TabImage(int index) const;  // the image the header shows
    // The page's header in the strip's client pixels (TCM_GETITEMRECT); empty when there
    // is no such page.
    RECT TabHeaderRect(int index) const;
    // Where headers can be seen and pressed, in the strip's client pixels: the header row,
    // left of the scroll arrows while they show.
    RECT HeaderArea() const;
    // Scrolls the headers so that the page's header lies wholly in the header area.
    void ShowHeader(int index);

    int CurrentPage() const;         // -1 when there is no page
    void SetCurrentPage(int index);  // selects and raises currentChanged

    ByteSet HeaderImageList() const;  // the image list as bytes
    bool SetHeaderImageList(const ByteSet& bytes);
    int HeaderImageCount() const;

    void SetBounds(const RECT& rect);
    RECT Bounds() const;  // parent client pixels

private:
    TabStrip();
    struct Impl;
    std::unique_ptr<Impl> impl;
};
