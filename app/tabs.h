// The browsing area's tabs: one web view per tab, all stacked on the first view's
// rectangle with the current one on top, and a last "new tab" page that has none.
// TabWebViews[i] is the view of page i; it has TabCount - 1 elements at all times.
#pragma once

#include "platform/types.h"

constexpr const char* NEW_TAB_CAPTION = "新建选项卡         ";
constexpr int TAB_WIDTH = 143;
constexpr int TAB_CLOSE_OFFSET = 130;
constexpr const char* WINDOW_TITLE_SUFFIX = " - Corvel浏览器";

// The browsing area's window title for a page title: title + " - " + proxy + suffix,
// or title + suffix without a proxy.
Text BrowserWindowTitle(const Text& pageTitle, const Text& proxy);
// Writes BrowserForm's caption from view's title and ProxyAddress.
void SetBrowserTitleFrom(UnitRef view);

// True for the addresses a page may open in a new tab: http:, https: and ftp:
// addresses and about:blank. Anything else (a local file, a script) opens nothing.
bool IsAddressForNewTab(const Text& address);

// The close button's x for the current tab's header (its right edge in the strip's
// client pixels) and the strip's left: 13 pixels in from the header's right end, where a
// 143-pixel header puts it at 130.
int TabCloseButtonLeft(int headerRight, int stripLeft);

// Puts the close button on the current tab's header; a caption change moves the
// headers, so it is placed again after one.
void PlaceTabCloseButton();

void BrowserForm_TabStrip_TabPressed(int index);
void BrowserForm_TabStrip_CurrentTabChanged();
void BrowserForm_TabStrip_DoubleClick(int x, int y, int flags);
void BrowserForm_TabCloseButton_Clicked();
void BrowserForm_TabStrip_TabRightReleased(int index);
bool BrowserForm_WebView_NewWindow();
void OpenInNewTab(Text& address);
