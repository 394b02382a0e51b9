// The form runtime: forms created from the forms block in the program's resources, their
// units on real Win32 controls, events raised into the application's handlers by name,
// the message loop with idle events, and the program's start and end.
//
// Forms and units are named by UnitRef constants generated from the forms data
// ("forms/form_ids.h", from the kestow_forms library): `BrowserForm` is a form,
// `BrowserForm_TabStrip` one of its units. Everything here runs on the UI thread.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/event_numbers.h"
#include "platform/types.h"

// ---- Start and end -------------------------------------------------------------------

// Starts the runtime once: COM (single-threaded apartment), the common controls, GDI+ and
// the forms block read from the program's resources. A missing or damaged forms block is
// a fatal runtime error. Later calls do nothing.
void StartFormRuntime();

// The program's entry through the runtime (call it from WinMain): StartFormRuntime, then
// programEntry, then the exit routine if it has not run yet. Returns programEntry's result,
// which WinMain returns as the exit code.
int RunProgram(int (*programEntry)());

// Registers the exit routine. The runtime runs it exactly once when the program ends:
// through EndProgram, after programEntry returns (the message loop ended because the last
// form window closed), or through a fatal runtime error. A later registration replaces
// an earlier one.
void SetExitRoutine(void (*routine)());

// Runs the exit routine (once) and ends the process with exitCode. Never returns.
[[noreturn]] void EndProgram(int exitCode);

// The runtime's sleep: waits ms milliseconds without dispatching messages.
void Delay(int ms);

// ---- Event handlers ------------------------------------------------------------------

struct EventArgs {
    std::vector<int> values;
    int operator[](size_t i) const { return i < values.size() ? values[i] : 0; }
};

// A handler's answer: empty when the handler answers nothing (void), otherwise its value
// (bool as 0 or 1). An empty answer lets a close go on, lets a new window open and asks
// for no further idle time.
using EventResult = std::optional<int>;
using EventHandler = std::function<EventResult(const EventArgs&)>;

// Adapts an ordinary function such as `void BrowserForm_TabStrip_TabPressed(int index)`
// or `bool BrowserForm_WebView_NewWindow()`: its int parameters take the event's
// arguments in order (missing ones are 0); a void result is no answer.
namespace form_runtime_detail {
template <typename R, typename... A, size_t... I>
EventResult CallWithArgs(R (*fn)(A...), const EventArgs& args, std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>) {
        fn(static_cast<A>(args[I])...);
        return std::nullopt;
    } else {
        return static_cast<int>(fn(static_cast<A>(args[I])...));
    }
}
}  // namespace form_runtime_detail

template <typename R, typename... A>
EventHandler MakeEventHandler(R (*fn)(A...))
{
    return [fn](const EventArgs& args) -> EventResult {
        return form_runtime_detail::CallWithArgs(fn, args, std::index_sequence_for<A...>{});
    };
}

struct NamedHandler {
    const char* name;
    EventHandler handler;
};

// Registers handlers under the names the forms data binds events to. Call it at start,
// before the first form loads; a later registration of a name replaces the earlier one.
// A bound name without a registered handler makes its event do nothing.
void RegisterEventHandlers(std::initializer_list<NamedHandler> handlers);
void RegisterEventHandler(const char* name, EventHandler handler);

// { "MainFrameForm_Window_Created", MakeEventHandler(&MainFrameForm_Window_Created) }
#define KESTOW_EVENT_HANDLER(fn)                                                                                       \
    NamedHandler                                                                                                       \
    {                                                                                                                  \
#fn, MakeEventHandler(&fn)                                                                                     \
    }

// The handler names the stored forms bind events to that have no registered handler,
// each once, in the order of the forms data. Their events do nothing; a program checks its
// handler table against its forms with this (a misspelt name in a form shows up here).
std::vector<std::string> UnregisteredHandlerNames();

// The unit whose event is being handled (the innermost one when events nest); a form
// for window events; {0, 0} outside any event.
UnitRef EventSourceUnit();

// ---- Forms ---------------------------------------------------------------------------

// Loads and shows the start form (no owner, not modal).
bool LoadStartForm(UnitRef form);
// Loads form from the forms block, owned by owner ({0, 0}: none) and, when modal, runs
// until it is unloaded with its owner disabled. Raises created, moved and resized, then
// shows it. A form that is already loaded is restored if minimised and brought forward
// instead; no second copy is made. False when form names no stored form.
bool LoadForm(UnitRef form, UnitRef owner = {}, bool modal = false);
// Unloads (destroys) a loaded form and the forms it owns, without its may-close event.
bool UnloadForm(UnitRef form);
bool IsFormLoaded(UnitRef form);

// Runs the message loop until the last form window has closed (or WM_QUIT arrives). Live
// web views see keyboard messages first; Esc closes a form whose stored setting says so;
// once per idle period (the queue became empty after messages other than paints, system
// timers and unmoved mouse moves) every loaded form's idle event is raised.
void RunMessageLoop();

// ---- Units ---------------------------------------------------------------------------

enum class UnitProperty {
    Left,
    Top,
    Width,
    Height,  // forms: screen pixels, outer size; units: container client pixels
    Visible,
    Enabled,
    Caption,          // form title, label/button/check/link text, tab strip: none
    Content,          // EditBox text
    BackColour,       // COLORREF; forms and DrawPanel
    TextColour,       // COLORREF; Label, TransLabel, CheckBox, RadioBox
    WindowState,      // forms: 1 normal, 2 minimised, 3 maximised
    SelectionStart,   // EditBox, 0-based byte offset
    SelectionLength,  // EditBox, bytes
    Interval,         // Timer, ms; 0 stops it
    Checked,          // CheckBox, RadioBox: 0 or 1
    Address,          // HtmlViewer: writing navigates (also to the same address)
    Title,            // HtmlViewer (read)
    StatusText,       // HtmlViewer (read)
    Silent,           // HtmlViewer
    CurrentPage,      // PageControl: 0-based, -1 none; writing selects and raises event 0
    HeaderImageList,  // PageControl: the image-list stream as bytes
};

// A property's value: a number, a text or bytes, whichever the property holds.
class PropertyValue {
public:
    PropertyValue() = default;
    PropertyValue(int number) : number_(number) {}
    PropertyValue(bool flag) : number_(flag ? 1 : 0) {}
    PropertyValue(unsigned int number) : number_(static_cast<int>(number)) {}
    PropertyValue(long number) : number_(static_cast<int>(number)) {}
    PropertyValue(unsigned long number) : number_(static_cast<int>(number)) {}
    PropertyValue(const char* text) : text_(text ? text : "") {}
    PropertyValue(Text text) : text_(std::move(text)) {}
    PropertyValue(ByteSet bytes) : bytes_(std::move(bytes)) {}

    int Number() const { return number_; }
    const Text& AsText() const { return text_; }
    const ByteSet& Bytes() const { return bytes_; }

private:
    int number_ = 0;
    Text text_;
    ByteSet bytes_;
};

// Reading or writing a unit of a form that is not loaded is a fatal runtime error. A
// property the unit's kind does not have reads as an empty value and writes as false.
PropertyValue ReadUnitProperty(UnitRef unit, UnitProperty property);
bool WriteUnitProperty(UnitRef unit, UnitProperty property, const PropertyValue& value);
inline int ReadUnitNumber(UnitRef unit, UnitProperty property)
{
    return ReadUnitProperty(unit, property).Number();
}
inline Text ReadUnitText(UnitRef unit, UnitProperty property)
{
    return ReadUnitProperty(unit, property).AsText();
}

// The unit's (or form's) window; null for units without one (Timer, menu) and for units
// of forms that are not loaded.
HWND UnitWindowHandle(UnitRef unit);

// Gives the unit (or form) the keyboard focus.
bool SetUnitFocus(UnitRef unit);
// Moves the unit's window to the top (1) or the bottom (0) of its siblings.
bool SetUnitZOrder(UnitRef unit, int position);

// Makes a new unit of the same kind, container, settings and event bindings as source,
// placed where source is, and writes its reference to target. Only HtmlViewer units can
// be copied. Its events reach the same handlers; EventSourceUnit names the copy.
bool CopyUnit(UnitRef source, UnitRef& target);
// Destroys a unit made by CopyUnit, or unloads a form (unit id 0; when that form is
// handling an event, right after the handler returns). Stored units cannot be destroyed.
bool DestroyUnit(UnitRef unit);

// Opens a menu unit of form as a popup menu at the mouse position and returns when it
// closes. A chosen item raises its clicked event.
bool PopupMenu(UnitRef form, UnitRef menu);
