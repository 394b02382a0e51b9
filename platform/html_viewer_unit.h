// The HtmlViewer unit's own operation. Its address, title, status text, silent flag,
// visibility and placement are unit properties, its events WEB_EVENT_* (platform/
// form_runtime.h); the control itself is a WebView (platform/web_view.h).
#pragma once

#include "platform/types.h"

// Web-view commands of the unit: 0 forward, 1 back, 4 refresh (WebView::Command). Other
// kinds do nothing. False when view is not a loaded HtmlViewer.
bool WebViewCommand(UnitRef view, int kind);

// While the view's new-window event (WEB_EVENT_NEW_WINDOW) is raised: the address the
// control asks the new window to open, or empty when it names none (WebView::
// NewWindowAddress).
Text WebViewNewWindowAddress(UnitRef view);
