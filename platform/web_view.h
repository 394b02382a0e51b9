// The operating system's WebBrowser control, hosted in a child window of ours through
// our own COM container (client site, in-place site and frame), with its
// DWebBrowserEvents2 sink. This is what the form runtime's HtmlViewer unit wraps.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <memory>
#include <string>

class WebView {
public:
    // Web-view commands as the HtmlViewer unit numbers them.
    enum Command { COMMAND_FORWARD = 0, COMMAND_BACK = 1, COMMAND_REFRESH = 4 };

    struct Events {
        std::function<void()> statusTextChanged;   // unit event 6
        std::function<void()> titleChanged;        // unit event 7
        std::function<bool()> newWindowRequested;  // unit event 9: false cancels the separate window
    };

    // Creates the host window as a child of parent at rect (parent client pixels) and
    // activates the control in place. Null when the control cannot be created. A new
    // window starts below its siblings; onTop puts it above them before it is shown.
    static std::unique_ptr<WebView> Create(HWND parent, const RECT& rect, int controlId = 0, bool onTop = false);
    // A new view with this one's parent, bounds, visibility, silent flag and events, but
    // no history, above its siblings: what the HtmlViewer unit's copy makes. Null when it
    // cannot be created.
    std::unique_ptr<WebView> Copy() const;
    // The live view whose host window is window, or null.
    static WebView* FromWindow(HWND window);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    HWND Window() const;  // the host window (the unit's window)
    void SetEvents(Events events);

    // Texts are ANSI (the program's code page). Navigate also reloads an unchanged address.
    bool Navigate(const std::string& address);
    std::string Address() const;     // the control's current location
    std::string Title() const;       // the last reported title
    std::string StatusText() const;  // the last reported status text
    // While newWindowRequested runs: the address the control asks the new window to
    // open (NewWindow3's bstrUrl). Empty for a NewWindow2, which names none, and
    // outside the event.
    std::string NewWindowAddress() const;
    void SetSilent(bool silent);
    bool Silent() const;
    void RunCommand(int command);  // Command values; others do nothing

    void SetBounds(const RECT& rect);  // parent client pixels
    RECT Bounds() const;               // parent client pixels
    void SetVisible(bool visible);
    bool Visible() const;
    void Focus();

    // Lets the control see keyboard messages before the message loop translates them
    // (IOleInPlaceActiveObject::TranslateAccelerator). True when it consumed the message.
    bool PreTranslateMessage(MSG* msg);

    // The sink's own entry, as the control calls it: DWebBrowserEvents2::Invoke.
    HRESULT InvokeEvent(DISPID dispId, DISPPARAMS* params);
    // The DWebBrowserEvents2 sink advised on the control, and the control itself
    // (borrowed; null when the control could not be created).
    IDispatch* EventSink() const;
    IUnknown* Control() const;

    struct Host;  // the container's state; opaque outside web_view.cpp

private:
    WebView();
    std::unique_ptr<Host> host;
};

// Every live web view gets a look at each message before the message loop dispatches it.
bool WebViewPreTranslateMessage(MSG* msg);

// Host-side COM objects (client sites and sinks) not yet released by their controls: 0
// once every view is destroyed and the controls have let go of them.
int WebViewHostObjectCount();
