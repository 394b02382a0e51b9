// How an address becomes a page: the one navigation every "go" path ends in, the
// address box's keys and clicks, the command line read when the browsing area is
// created, and the process-wide proxy.
#pragma once

#include "platform/types.h"

// Scheme prefix given to an address that names no scheme of its own.
constexpr const char* ADDRESS_SCHEME_PREFIX = "http://";

// True when text begins with a scheme of its own ("http:", "HTTPS:", "about:", "mailto:",
// "ftp:", ...): a letter, then letters, digits, "+", "-" or ".", then ":" that is not the
// start of a port. "localhost:8080", "127.0.0.1:8000/x" and "host:81" are a host and a
// port, not a scheme.
bool HasAddressScheme(const Text& text);

// The address box's text as it is navigated: without the blanks around it, and then
// "http://" + text when it names no scheme, the text as typed otherwise; an empty (or
// all-blank) text gives an empty text.
Text NormaliseAddress(const Text& text);

// True when a command-line argument is an address to open rather than a proxy: it
// begins with "http", in any case.
bool IsCommandLineAddress(const Text& argument);

// The WinINet proxy option string for proxy (host and port, used whole).
Text ProxyOptionString(const Text& proxy);

// Navigates the current tab's web view to the address box's text (in the box as
// NormaliseAddress gives it) and gives the view the focus. Does nothing when the box
// holds no more than blanks or the current page has no web view (the new-tab page).
void NavigateToAddress();

// Applies ProxyAddress as the proxy of every WinINet connection of this process that
// uses the preconfigured settings, the web views' included.
void ApplyProxySetting();

void BrowserForm_Window_Created();
void BrowserForm_Window_FirstActivated();
void AddressBarPopup_AddressEdit_KeyUp(int keyCode, int modifiers);
void AddressBarPopup_AddressEdit_LostFocus();
void AddressBarPopup_AddressEdit_LeftButtonUp(int x, int y, int modifiers);
