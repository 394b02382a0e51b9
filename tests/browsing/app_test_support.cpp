/*
 * Drives the browser's real forms from tests. Reports travel from a helper through
 * RaiseThroughSink, which packs the arguments for IDispatch and invokes the sink of the unit's web
 * view, so the program's handlers run inside the call. Navigation goes the other way: the address
 * is written to the unit and messages are pumped until the view reports it. The forms must be
 * loaded before the other helpers have anything to act on.
 */
#include "browsing/app_test_support.h"

#include <exdisp.h>
#include <exdispid.h>

#include <vector>

#include "app/navigation.h"
#include "app/page_info.h"
#include "app/program.h"
#include "app/tabs.h"
#include "browsing/test_window.h"
#include "forms/form_ids.h"
#include "platform/form_runtime.h"
#include "platform/web_view.h"
#include "support/new_window_args.h"

void LoadBrowsingForms()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the work starts, so a call arriving while the forms load or messages are pumped
    // returns instead of loading them twice.
    loaded = true;
    // Handlers are registered before any form loads, because the browser form's created handler
    // runs as part of loading it.
    RegisterProgramHandlers();
    StartFormRuntime();
    LoadForm(AddressBarPopup);
    LoadForm(StatusTextPopup);
    LoadForm(BrowserForm);
    PumpFor(200);
}

bool PumpFor(DWORD ms, bool (*done)())
{
    if (!done)
        return browsing_test::PumpMessages(ms);
    return browsing_test::PumpMessages(ms, done);
}

WebView* ViewOf(UnitRef view)
{
    return WebView::FromWindow(UnitWindowHandle(view));
}

namespace {

HRESULT RaiseThroughSink(UnitRef view, DISPID id, std::vector<VARIANTARG>& args)
{
    WebView* webView = ViewOf(view);
    if (!webView || !webView->EventSink())
        return E_FAIL;
    // Invoke reads positional arguments from last to first, so callers fill args in reverse of the
    // event's declared order.
    DISPPARAMS params = {args.data(), nullptr, (UINT)args.size(), 0};
    return webView->EventSink()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                        nullptr);
}

void RaiseText(UnitRef view, DISPID id, const std::wstring& text)
{
    std::vector<VARIANTARG> args(1);
    VariantInit(&args[0]);
    args[0].vt = VT_BSTR;
    // The string stays the caller's under COM rules for by-value arguments, hence the free after
    // Invoke.
    args[0].bstrVal = SysAllocStringLen(text.data(), (UINT)text.size());
    RaiseThroughSink(view, id, args);
    SysFreeString(args[0].bstrVal);
}

}  // namespace

void ReportTitle(UnitRef view, const std::wstring& title)
{
    RaiseText(view, DISPID_TITLECHANGE, title);
}

void ReportStatusText(UnitRef view, const std::wstring& text)
{
    RaiseText(view, DISPID_STATUSTEXTCHANGE, text);
}

bool RequestNewWindow(UnitRef view)
{
    IDispatch* newWindow = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<VARIANTARG> args = NewWindow2Args(&cancel, &newWindow);
    RaiseThroughSink(view, DISPID_NEWWINDOW2, args);
    // The handler writes through the by-reference argument. With no view or sink nothing is
    // raised, and the initial VARIANT_FALSE yields false.
    return cancel == VARIANT_TRUE;
}

bool RequestNewWindow3(UnitRef view, const std::wstring& url, const std::wstring& context)
{
    IDispatch* newWindow = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // Last argument first: bstrUrl, bstrUrlContext, dwFlags, Cancel, ppDisp.
    std::vector<VARIANTARG> args(5);
    for (auto& a : args)
        VariantInit(&a);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocStringLen(url.data(), (UINT)url.size());
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocStringLen(context.data(), (UINT)context.size());
    args[2].vt = VT_I4;
    args[2].lVal = 0x2;  // NWMF_USERINITED
    args[3].vt = VT_BYREF | VT_BOOL;
    args[3].pboolVal = &cancel;
    args[4].vt = VT_BYREF | VT_DISPATCH;
    args[4].ppdispVal = &newWindow;
    RaiseThroughSink(view, DISPID_NEWWINDOW3, args);
    SysFreeString(args[0].bstrVal);
    SysFreeString(args[1].bstrVal);
    return cancel == VARIANT_TRUE;
}

Text AddressBox()
{
    return ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content);
}
void SetAddressBox(const Text& text)
{
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, text);
}
int CurrentPage()
{
    return ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
}

namespace {
// PumpFor takes a plain function pointer, which cannot capture, so the awaited view and address
// live here; one wait at a time.
UnitRef waitedView;
std::string waitedAddress;
bool ReportsWaitedAddress()
{
    WebView* view = ViewOf(waitedView);
    return view && view->Address() == waitedAddress;
}
}  // namespace

bool NavigateAndWait(UnitRef view, const std::string& address, DWORD ms)
{
    WriteUnitProperty(view, UnitProperty::Address, address);
    waitedView = view;
    waitedAddress = address;
    return PumpFor(ms, ReportsWaitedAddress);
}
