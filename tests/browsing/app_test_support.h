// The browsing handlers over the real forms: the runtime started once with the
// handlers of navigation, tabs and page info bound, the three browsing forms loaded
// once (hiding or destroying a shown top-level window costs Wine seconds), and the
// web views' reports raised through their sinks exactly as the control raises them.
#pragma once

#include <windows.h>

#include <string>

#include "platform/types.h"

// Starts the runtime, binds the handlers and loads AddressBarPopup, StatusTextPopup and
// BrowserForm (once per process).
void LoadBrowsingForms();

// Dispatches messages for ms milliseconds, or until done() is true.
bool PumpFor(DWORD ms, bool (*done)() = nullptr);

// The unit's web view, or null.
class WebView* ViewOf(UnitRef view);

// Raises the view's title change or status text change through its sink.
void ReportTitle(UnitRef view, const std::wstring& title);
void ReportStatusText(UnitRef view, const std::wstring& text);
// Raises NewWindow2 through the view's sink; returns whether the window was cancelled.
bool RequestNewWindow(UnitRef view);
// Raises NewWindow3 with the address the new window is to open; returns whether the
// window was cancelled.
bool RequestNewWindow3(UnitRef view, const std::wstring& url, const std::wstring& context = L"");

// The address box's text, writing it, and the tab strip's current page.
Text AddressBox();
void SetAddressBox(const Text& text);
int CurrentPage();

// Navigates the view and waits until it reports address (at most ms milliseconds).
bool NavigateAndWait(UnitRef view, const std::string& address, DWORD ms = 3000);
