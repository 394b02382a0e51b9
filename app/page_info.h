// What the web views report while pages load: a title becomes the tab's caption,
// tooltip and site icon, the window title and the address box; a status text becomes
// the status line.
#pragma once

#include "platform/types.h"

constexpr int TAB_CAPTION_BYTES = 19;

// trunc(19 - length) blanks; empty when that is 0 or less.
Text TabCaptionPadding(int length);
// A title as a tab caption: up to 19 bytes + "..." when longer (never half a double-
// byte character), otherwise the title padded with blanks to 19 bytes.
Text TabCaptionFor(const Text& title);

void BrowserForm_WebView_TitleChanged();
// True while a site-icon download asked by a title change has not been shown yet.
bool SiteIconDownloadsPending();
void BrowserForm_WebView_StatusTextChanged();
