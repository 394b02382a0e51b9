// The form runtime's own records of loaded forms and their units, and the operations its
// files share (the runtime's state, forms and their windows, events, the loop, the units
// and their kinds). Not for the application: it names units through
// platform/form_runtime.h.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/form_runtime.h"
#include "platform/handles.h"
#include "platform/forms_data.h"
#include "platform/tab_strip.h"
#include "platform/web_view.h"
#include "platform/window_bindings.h"

namespace runtime {

// The window property that leads from a unit's window to its Unit.
inline constexpr const char* UNIT_PROPERTY = "kestow_unit";
// Timer ids of Timer units on their form's window; well away from the small ids and the
// MAKELONG(window, element) ids the skin engine sets on the same window.
inline constexpr UINT_PTR TIMER_ID_BASE = 0x4B570000;
// Command ids of menu items: MENU_ITEM_ID_BASE + the item's unit id.
inline constexpr UINT MENU_ITEM_ID_BASE = 0xA000;

struct Form;

struct Unit {
    Form* form = nullptr;
    const UnitData* data = nullptr;  // stored settings (a copy shares its source's)
    uint32_t id = 0;
    UnitKind kind = UnitKind::Label;
    bool copied = false;
    HWND window = nullptr;
    HWND container = nullptr;    // the window the unit's window lives in
    WNDPROC baseProc = nullptr;  // the control's own procedure, when subclassed
    UniqueGdiObject font;        // null: the runtime's default font
    COLORREF textColour = 0;
    bool hasTextColour = false;
    COLORREF backColour = 0;    // DrawPanel
    UniqueGdiObject backBrush;  // DrawPanel
    UniqueGdiObject bitmap;     // PicBox/PicBtn picture
    UniqueIcon icon;            // PicBox picture from an icon file
    int interval = 0;           // Timer
    HMENU menu = nullptr;       // Menu (owned through menuOwner), MenuItem: its menu
    UniqueMenu menuOwner;
    bool linkVisited = false, linkHover = false;
    std::unique_ptr<WebView> webView;
    std::unique_ptr<TabStrip> tabStrip;
};

struct Form {
    const FormData* data = nullptr;
    HWND window = nullptr;
    std::vector<std::unique_ptr<Unit>> units;
    COLORREF backColour = 0;
    UniqueGdiObject backBrush;  // solid back colour, or the tiled background picture
    UniqueGdiObject background;
    UniqueIcon bigIcon, smallIcon;
    bool eventsLive = false;
    bool activated = false;
    bool unloadPosted = false;
    // Loaded while its owner was still hidden: it appears when the owner does, so that it
    // is never seen at another place first.
    bool showWithOwner = false;
    bool minimised = false;  // as the last placement left it
    int busy = 0;  // handlers of this form running now
    uint32_t nextCopyId = 1000;

    Unit* FindUnit(uint32_t id) const;
    Unit* FindUnitByWindow(HWND window) const;
};

// The loaded form with that id, or null.
Form* FindLoadedForm(uint32_t formId);
// Runs the registered exit routine unless it has run already.
void RunExitRoutineOnce();
// Reads and parses the forms block; a missing or damaged one is a fatal error.
void LoadFormsBlock();

// form_window.cpp: registers the form's window class and returns its name; empty on
// failure.
Text RegisterFormClass(const FormData& form);
// The form's background brush: its tiled picture, or its back colour.
void ApplyBackground(Form& form);
// Destroys the form's window, or once the running handlers have returned.
void RequestUnload(Form& form);

// The form whose window (or any window inside it) is window; null for none.
Form* FormOfWindow(HWND window);
// The unit ref names, or null; a unit of a form that is not loaded is a fatal error.
Unit* RequireUnit(UnitRef ref);
Form* RequireForm(UnitRef ref);

EventResult RaiseEvent(Form& form, uint32_t unitId, int event, EventArgs args = {});
EventResult RaiseUnitEvent(Unit& unit, int event, EventArgs args = {});

// message_loop.cpp: one message as the loops hand it on (the modal loop too).
void DispatchLoopMessage(MSG& msg);

// The runtime's default unit font (borrowed).
HFONT DefaultFont();
// The unit's own font, or the default font (borrowed).
HFONT UnitFont(const Unit& unit);
// A font for a unit's stored font setting; null when it has none.
UniqueGdiObject CreateUnitFont(const FontData& font);
// Picture resources of the forms block; empty when missing.
ByteSet PictureBytes(const std::string& name);
// Decoded pictures; null when the bytes are empty or cannot be decoded.
UniqueGdiObject DecodePictureBitmap(const ByteSet& bytes, COLORREF background, int* width = nullptr,
                                    int* height = nullptr);
UniqueIcon DecodeIcon(const ByteSet& bytes, int size);

// unit_creation.cpp, unit_subclass.cpp, draw_panel.cpp, owner_drawing.cpp,
// container_messages.cpp and unit_properties.cpp: the units of a form.
void CreateUnits(Form& form);
void DestroyUnitWindows(Form& form);
// The unit of each unit window the runtime handles messages for (subclassed controls and
// draw panels), found on every message; BindUnitWindow also sets the window's property.
WindowBindings<Unit>& UnitWindows();
void BindUnitWindow(Unit& unit);
// Routes the unit's control window through the runtime's procedure.
void SubclassUnit(Unit& unit);
// A single-line edit box that reaches past the edge of its container (the address box
// past its popup's) keeps its text and caret in the part that shows: its right margin
// covers what the container clips. Run when the box or its container changes size.
void KeepEditTextInSight(Unit& unit);
bool RegisterPanelClass();
void DrawOwnerDrawn(Unit& unit, const DRAWITEMSTRUCT& item);
void PaintGroupBox(Unit& unit, HDC dc);
// A see-through label's text changed: the see-through labels above it that show it redraw.
void InvalidateSeeThroughAbove(Unit& unit);
bool HandleUnitMessage(Form& form, HWND container, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
PropertyValue ReadProperty(Unit& unit, UnitProperty property);
bool WriteProperty(Unit& unit, UnitProperty property, const PropertyValue& value);
// The brush a control inside container paints its background with (form or DrawPanel),
// with the brush origin of hdc set so that a tiled picture lines up with the form's.
HBRUSH ContainerBrush(Form& form, HWND container, HWND control, HDC hdc);
RECT UnitRect(const Unit& unit);  // container client pixels
bool SetUnitRect(Unit& unit, const RECT& rect);

// html_viewer_unit.cpp and page_control_unit.cpp.
bool CreateHtmlViewer(Unit& unit, HWND container, const RECT& rect);
PropertyValue ReadHtmlViewerProperty(Unit& unit, UnitProperty property, bool& handled);
bool WriteHtmlViewerProperty(Unit& unit, UnitProperty property, const PropertyValue& value, bool& handled);
bool CreatePageControl(Unit& unit, HWND container, const RECT& rect, HFONT font);
PropertyValue ReadPageControlProperty(Unit& unit, UnitProperty property, bool& handled);
bool WritePageControlProperty(Unit& unit, UnitProperty property, const PropertyValue& value, bool& handled);

}  // namespace runtime
