// How an address becomes a page: the one navigation every "go" path ends in, the
// address box's keys and clicks, the command line read when the browsing area is
// created, and the process-wide proxy.
#pragma once

#include "platform/types.h"

// Scheme prefix given to an address that has no ":" anywhere in it.
constexpr const char* ADDRESS_SCHEME_PREFIX = "http://";

// The address box's text as it is navigated: "http://" + text when text has no ":".
Text NormaliseAddress(const Text& text);

// The WinINet proxy option string for proxy (host and port, used whole).
Text ProxyOptionString(const Text& proxy);

// Navigates the current tab's web view to the address box's text (prefixing "http://"
// in the box when it has no scheme) and gives the view the focus. Does nothing when the
// current page has no web view (the new-tab page).
void NavigateToAddress();

// Applies ProxyAddress as the proxy of every WinINet connection of this process that
// uses the preconfigured settings, the web views' included.
void ApplyProxySetting();

void BrowserForm_Window_Created();
void BrowserForm_Window_FirstActivated();
void AddressBarPopup_AddressEdit_KeyUp(int keyCode, int modifiers);
void AddressBarPopup_AddressEdit_LostFocus();
void AddressBarPopup_AddressEdit_LeftButtonUp(int x, int y, int modifiers);
