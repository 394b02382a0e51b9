// The HtmlViewer unit: a WebView created for the form's unit, its properties and events.
#include "platform/html_viewer_unit.h"

#include "platform/form_internal.h"

namespace runtime {

// Fills in the unit step by step, and the order matters: the silent flag, visibility and events
// are all in place before Navigate, so the start page loads under them. On failure it returns
// false with unit.container already set but unit.window untouched.
bool CreateHtmlViewer(Unit& unit, HWND container, const RECT& rect)
{
    unit.container = container;
    // A copy goes on top of the views already there, where it is shown next.
    unit.webView = WebView::Create(container, rect, 0, unit.copied);
    if (!unit.webView)
        return false;
    unit.window = unit.webView->Window();
    const UnitData& data = *unit.data;
    unit.webView->SetSilent(data.silent);
    if (data.hidden)
        unit.webView->SetVisible(false);

    // The unit owns the view, so the view never calls back into a unit that is gone.
    Unit* self = &unit;
    // Each lambda keeps the unit's raw address, so the unit must stay at that address for as long
    // as its view exists.
    WebView::Events events;
    events.statusTextChanged = [self] { RaiseUnitEvent(*self, WEB_EVENT_STATUS_TEXT_CHANGED); };
    events.titleChanged = [self] { RaiseUnitEvent(*self, WEB_EVENT_TITLE_CHANGED); };
    // Only an explicit answer of 0 makes this false; no answer, or any other number such as 1,
    // makes it true.
    events.newWindowRequested = [self] {
        EventResult answer = RaiseUnitEvent(*self, WEB_EVENT_NEW_WINDOW);
        return !(answer && *answer == 0);
    };
    unit.webView->SetEvents(std::move(events));
    if (!data.startAddress.empty())
        unit.webView->Navigate(data.startAddress);
    return true;
}

// A unit without a view still counts as handled and reads as an empty value; handled turns false
// only for a property outside this switch, Visible included.
PropertyValue ReadHtmlViewerProperty(Unit& unit, UnitProperty property, bool& handled)
{
    handled = true;
    if (!unit.webView)
        return PropertyValue();
    switch (property) {
    case UnitProperty::Address:
        return unit.webView->Address();
    case UnitProperty::Title:
        return unit.webView->Title();
    case UnitProperty::StatusText:
        return unit.webView->StatusText();
    case UnitProperty::Silent:
        return unit.webView->Silent();
    default:
        handled = false;
        return PropertyValue();
    }
}

bool WriteHtmlViewerProperty(Unit& unit, UnitProperty property, const PropertyValue& value, bool& handled)
{
    handled = true;
    if (!unit.webView)
        return false;
    switch (property) {
    case UnitProperty::Address:
        return unit.webView->Navigate(value.AsText());
    case UnitProperty::Silent:
        unit.webView->SetSilent(value.Number() != 0);
        return true;
    case UnitProperty::Visible:
        unit.webView->SetVisible(value.Number() != 0);
        return true;
    // Read-only here: handled stays true, so the caller sees a refused write and not an unknown
    // property.
    case UnitProperty::Title:
    case UnitProperty::StatusText:
        return false;
    default:
        handled = false;
        return false;
    }
}

}  // namespace runtime

// The view is looked up afresh by form and unit id on each call, so a UnitRef to an unloaded form
// gives false and no stale pointer is used.
bool WebViewCommand(UnitRef view, int kind)
{
    runtime::Form* form = runtime::FindLoadedForm(view.formId);
    runtime::Unit* unit = form ? form->FindUnit(view.unitId) : nullptr;
    if (!unit || !unit->webView)
        return false;
    unit->webView->RunCommand(kind);
    return true;
}

Text WebViewNewWindowAddress(UnitRef view)
{
    runtime::Form* form = runtime::FindLoadedForm(view.formId);
    runtime::Unit* unit = form ? form->FindUnit(view.unitId) : nullptr;
    if (!unit || !unit->webView)
        return Text();
    return unit->webView->NewWindowAddress();
}
