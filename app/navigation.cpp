#include "app/navigation.h"

#include <windows.h>
#include <wininet.h>

#include "app/blacklist.h"
#include "app/layout.h"
#include "app/program_globals.h"
#include "forms/form_ids.h"
#include "platform/command_line.h"
#include "platform/form_runtime.h"
#include "platform/text_ops.h"

namespace {

// WinINet's INTERNET_PROXY_INFO with ANSI texts, whatever UNICODE says: 12 bytes.
struct ProxyOptionRecord {
    DWORD dwAccessType;
    const char* lpszProxy;
    const char* lpszProxyBypass;
};

Text AddressBoxText()
{
    return ReadUnitText(AddressBarPopup_AddressEdit, UnitProperty::Content);
}

void SetAddressBoxText(const Text& text)
{
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::Content, text);
}

}  // namespace

bool HasAddressScheme(const Text& text)
{
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !isLetter(text[0]))
        return false;
    size_t colon = 1;
    while (colon < text.size() &&
           (isLetter(text[colon]) || isDigit(text[colon]) || text[colon] == '+' || text[colon] == '-' ||
            text[colon] == '.'))
        ++colon;
    if (colon >= text.size() || text[colon] != ':')
        return false;
    // Digits up to the end, a "/", "?" or "#" make it a port: "localhost:8080/x".
    size_t end = colon + 1;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    bool port = end > colon + 1 && (end == text.size() || text[end] == '/' || text[end] == '?' || text[end] == '#');
    return !port;
}

Text NormaliseAddress(const Text& text)
{
    // Blanks around an address are typing, not address: with them in front no scheme
    // would be seen, and the prefix would go before the blanks.
    Text address = TrimText(text);
    if (address.empty() || HasAddressScheme(address))
        return address;
    return ADDRESS_SCHEME_PREFIX + address;
}

bool IsCommandLineAddress(const Text& argument)
{
    return TextLength(argument) >= 4 && FindText(TextLeft(argument, 4), "http", 1, true) == 1;
}

Text ProxyOptionString(const Text& proxy)
{
    return "ftp= " + proxy + ";http= " + proxy + ";https= " + proxy + ";socks= " + proxy;
}

void NavigateToAddress()
{
    Text text = AddressBoxText();
    Text address = NormaliseAddress(text);
    if (address.empty())
        return;  // nothing typed: "http://" alone would only show an error page
    if (address != text)
        SetAddressBoxText(address);
    int page = ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
    if (page < 0 || page >= (int)TabWebViews.size())
        return;  // the new-tab page has no view
    UnitRef view = TabWebViews[page];
    // Read back: the box holds what is navigated, and the write navigates also when the
    // address is unchanged, so Go on the same address reloads it.
    WriteUnitProperty(view, UnitProperty::Address, AddressBoxText());
    SetUnitFocus(view);
}

void ApplyProxySetting()
{
    Text option = ProxyOptionString(ProxyAddress);
    ProxyOptionRecord record = {INTERNET_OPEN_TYPE_PROXY, option.c_str(), ""};
    InternetSetOptionA(nullptr, INTERNET_OPTION_PROXY, &record, sizeof(record));
    InternetSetOptionA(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
}

void BrowserForm_Window_Created()
{
    MakeWindowColourKeyed(UnitWindowHandle(BrowserForm), COLOUR_KEY);
    WriteUnitProperty(BrowserForm, UnitProperty::BackColour, (int)COLOUR_KEY);
    TabWebViews.push_back(BrowserForm_WebView);

    std::vector<Text> args = GetCommandLineArgs();
    if (!args.empty()) {
        if (IsCommandLineAddress(args[0])) {
            SetAddressBoxText(args[0]);
            SetUnitFocus(BrowserForm_WebView);
            NavigateToAddress();
        } else {
            ProxyAddress = args[0];
            // An empty first argument ("") names no proxy; applying it would give every
            // scheme a proxy without a host and no page would ever load.
            if (!ProxyAddress.empty())
                ApplyProxySetting();
            if (args.size() >= 2) {
                SetAddressBoxText(args[1]);
                SetUnitFocus(BrowserForm_WebView);
                NavigateToAddress();
            }
        }
    }
    if (AddressBoxText().empty()) {
        SetAddressBoxText(HOME_PAGE_LITERAL);
        NavigateToAddress();
    }
    WriteUnitProperty(BrowserForm, UnitProperty::WindowState, 3);
    LoadBlacklist();
}

void BrowserForm_Window_FirstActivated()
{
    HomePageAddress = HOME_PAGE_LITERAL;
}

void AddressBarPopup_AddressEdit_KeyUp(int keyCode, int modifiers)
{
    if (keyCode == VK_RETURN)
        NavigateToAddress();
}

void AddressBarPopup_AddressEdit_LostFocus()
{
    SelectAllOnNextClick = true;
}

void AddressBarPopup_AddressEdit_LeftButtonUp(int x, int y, int modifiers)
{
    if (!SelectAllOnNextClick)
        return;
    if (ReadUnitNumber(AddressBarPopup_AddressEdit, UnitProperty::SelectionLength) != 0)
        return;
    // The edit box selects a length that does not fit behind the caret from the start,
    // so the text's length selects all of it.
    WriteUnitProperty(AddressBarPopup_AddressEdit, UnitProperty::SelectionLength, TextLength(AddressBoxText()));
    SelectAllOnNextClick = false;
}
