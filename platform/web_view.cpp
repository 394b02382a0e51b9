#include "platform/web_view.h"

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <ole2.h>

#include <algorithm>
#include <vector>

#include "platform/child_window.h"
#include "platform/exception_barrier.h"
#include "platform/handles.h"
#include "platform/process_startup.h"
#include "platform/window_class.h"
#include "platform/wide_text.h"

namespace {

const wchar_t HOST_CLASS_NAME[] = L"KestowWebViewHost";

// A NewWindow3 that follows a NewWindow2 this soon, with no other event in between,
// belongs to the same request: the control raises both for one window that the first
// answer let through, and the page must open one tab, not two.
const DWORD NEW_WINDOW_PAIR_MS = 1000;

LONG hostObjectCount = 0;

std::vector<WebView*>& LiveViews()
{
    static std::vector<WebView*> views;
    return views;
}

// The one text argument of TitleChange and StatusTextChange; a by-reference BSTR is
// accepted as well, since callers other than the control may pass one.
bool ReadTextArgument(const VARIANTARG& arg, std::string& text)
{
    if (arg.vt == VT_BSTR) {
        text = WideToAnsi(arg.bstrVal, (int)SysStringLen(arg.bstrVal));
        return true;
    }
    if (arg.vt == (VT_BSTR | VT_BYREF) && arg.pbstrVal) {
        text = WideToAnsi(*arg.pbstrVal, (int)SysStringLen(*arg.pbstrVal));
        return true;
    }
    return false;
}

// The reference count of the host's COM objects, created with one reference for their
// owner; while one lives it counts in hostObjectCount, which the leak tests read.
template <typename... Interfaces>
class HostObject : public Interfaces... {
public:
    HostObject() { InterlockedIncrement(&hostObjectCount); }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG left = InterlockedDecrement(&refs);
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~HostObject() { InterlockedDecrement(&hostObjectCount); }

private:
    LONG refs = 1;
};

}  // namespace

// The COM side of the host: client site, in-place site and frame, and the event sink.
// It is reference counted by the control, so it can outlive its WebView; Detach cuts
// the link and every later call answers as if there were no host.
class WebViewSite final : public HostObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame> {
public:
    explicit WebViewSite(WebView* owner, HWND window) : owner(owner), window(window) {}
    void Detach()
    {
        owner = nullptr;
        window = nullptr;
        activeObject.reset();
    }
    IOleInPlaceActiveObject* ActiveObject() const { return activeObject.get(); }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override
    {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND* result) override
    {
        if (!result)
            return E_POINTER;
        *result = window;
        return window ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return window ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override
    {
        if (frame) {
            *frame = this;
            AddRef();
        }
        if (document)
            *document = nullptr;
        RECT client = {};
        if (window)
            GetClientRect(window, &client);
        if (position)
            *position = client;
        if (clip)
            *clip = client;
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = window ? GetAncestor(window, GA_ROOT) : nullptr;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return window ? S_OK : E_FAIL;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override
    {
        activeObject.reset();
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override
    {
        // The control asks for a new rectangle; it lives in our window, so it gets ours.
        UniqueCom<IOleInPlaceObject> inPlace;
        if (owner && rect && window && InPlaceObject(inPlace)) {
            RECT client;
            GetClientRect(window, &client);
            inPlace->SetObjectRects(&client, &client);
        }
        return S_OK;
    }

    // IOleInPlaceUIWindow
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override
    {
        activeObject = ShareCom(owner ? object : nullptr);
        return S_OK;
    }

    // IOleInPlaceFrame
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    std::function<bool(UniqueCom<IOleInPlaceObject>&)> inPlaceObjectSource;

private:
    ~WebViewSite() override = default;
    bool InPlaceObject(UniqueCom<IOleInPlaceObject>& result)
    {
        return inPlaceObjectSource && inPlaceObjectSource(result) && result;
    }

    WebView* owner;
    HWND window;
    UniqueCom<IOleInPlaceActiveObject> activeObject;
};

// DWebBrowserEvents2: a dispatch interface only, so Invoke is all that matters.
class WebViewEventSink final : public HostObject<IDispatch> {
public:
    explicit WebViewEventSink(WebView* owner) : owner(owner) {}
    void Detach() { owner = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return CallBehindBarrier([&] { return owner ? owner->InvokeEvent(dispId, params) : S_OK; },
                                 [&] { return "网页事件接收器 Invoke（DISPID " + std::to_string(dispId) + "）"; });
    }

private:
    ~WebViewEventSink() override = default;
    WebView* owner;
};

struct WebView::Host {
    // The host window goes with the view, or earlier with its parent.
    UniqueWindow window;
    UniqueCom<WebViewSite> site;
    UniqueCom<WebViewEventSink> sink;
    UniqueCom<IOleObject> oleObject;
    UniqueCom<IWebBrowser2> browser;
    UniqueCom<IOleInPlaceObject> inPlaceObject;
    UniqueCom<IConnectionPoint> connectionPoint;
    DWORD adviseCookie = 0;

    Events events;
    std::string title;
    std::string statusText;
    std::string newWindowAddress;
    bool silent = false;

    DWORD lastNewWindow2Tick = 0;
    bool newWindow2Pending = false;
    bool newWindow2Answer = true;

    // Lets an event handler destroy the view that raised the event: the raise checks
    // this before touching the view again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void Teardown();
    void FitControl();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static bool RegisterWindowClass();
};

void WebView::Host::Teardown()
{
    if (connectionPoint) {
        connectionPoint->Unadvise(adviseCookie);
        connectionPoint.reset();
    }
    if (sink) {
        sink->Detach();
        sink.reset();
    }
    // Deactivate before closing: Close on an active object leaves its windows behind
    // on some versions of the control.
    if (inPlaceObject) {
        inPlaceObject->InPlaceDeactivate();
        inPlaceObject.reset();
    }
    browser.reset();
    if (oleObject) {
        oleObject->Close(OLECLOSE_NOSAVE);
        oleObject->SetClientSite(nullptr);
        oleObject.reset();
    }
    if (site) {
        site->Detach();
        site.reset();
    }
}

void WebView::Host::FitControl()
{
    if (!inPlaceObject || !window)
        return;
    RECT client;
    GetClientRect(window.get(), &client);
    inPlaceObject->SetObjectRects(&client, &client);
}

LRESULT CALLBACK WebView::Host::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProcedureBehindBarrier("WebView::Host::WindowProc", message,
                                        [&] { return HandleMessage(window, message, wParam, lParam); });
}

LRESULT WebView::Host::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (host)
            host->FitControl();
        return 0;
    case WM_SETFOCUS:
        // Focus given to the host belongs to the page inside it.
        if (host && host->oleObject) {
            RECT client;
            GetClientRect(window, &client);
            host->oleObject->DoVerb(OLEIVERB_UIACTIVATE, nullptr, host->site.get(), 0, window, &client);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the control paints all of it; erasing would only flicker
    case WM_DESTROY:
        // The parent can go first and take our window with it; the control must not
        // outlive the window it was activated in.
        if (host)
            host->Teardown();
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool WebView::Host::RegisterWindowClass()
{
    static bool registered = false;
    if (registered)
        return true;
    WindowClassSpec spec;
    spec.name = WideToAnsi(HOST_CLASS_NAME);
    spec.procedure = WindowProc;
    spec.wide = true;
    registered = EnsureWindowClass(spec);
    return registered;
}

WebView::WebView() : host(new Host) {}

WebView::~WebView()
{
    auto& views = LiveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    *host->alive = false;
    host->Teardown();
    // A parent destroyed first took the host window with it: the handle is stale.
    if (host->window && !IsWindow(host->window.get()))
        host->window.release();
    if (host->window)
        SetWindowLongPtrW(host->window.get(), GWLP_USERDATA, 0);
    host->window.reset();
}

std::unique_ptr<WebView> WebView::Create(HWND parent, const RECT& rect, int controlId, bool onTop)
{
    if (!parent || !StartOle() || !Host::RegisterWindowClass())
        return nullptr;
    std::unique_ptr<WebView> view(new WebView);
    Host& h = *view->host;
    // Put on top while still hidden: a visible window raised from under a stack of views
    // costs a pass over every window it passes.
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | (onTop ? 0 : WS_VISIBLE);
    h.window.reset(CreateWindowExW(0, HOST_CLASS_NAME, L"", style, rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top, parent, (HMENU)(INT_PTR)controlId, GetModuleHandleW(nullptr),
                                   nullptr));
    if (!h.window)
        return nullptr;
    if (onTop)
        SetWindowPos(h.window.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);

    h.site.reset(new WebViewSite(view.get(), h.window.get()));
    Host* hostPointer = &h;
    h.site->inPlaceObjectSource = [hostPointer](UniqueCom<IOleInPlaceObject>& result) {
        result = ShareCom(hostPointer->inPlaceObject.get());
        return true;
    };
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, PutVoid(h.oleObject))))
        return nullptr;
    if (FAILED(h.oleObject->SetClientSite(h.site.get())))
        return nullptr;
    OleSetContainedObject(h.oleObject.get(), TRUE);

    RECT client;
    GetClientRect(h.window.get(), &client);
    if (FAILED(h.oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, h.site.get(), 0, h.window.get(), &client)))
        return nullptr;
    if (!QueryInto(h.oleObject.get(), h.browser) || !QueryInto(h.oleObject.get(), h.inPlaceObject))
        return nullptr;
    h.inPlaceObject->SetObjectRects(&client, &client);

    UniqueCom<IConnectionPointContainer> container;
    if (QueryInto(h.oleObject.get(), container) &&
        SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, h.connectionPoint.put()))) {
        h.sink.reset(new WebViewEventSink(view.get()));
        if (FAILED(h.connectionPoint->Advise(h.sink.get(), &h.adviseCookie))) {
            h.connectionPoint.reset();
            h.sink->Detach();
            h.sink.reset();
        }
    }
    SetWindowLongPtrW(h.window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&h));
    LiveViews().push_back(view.get());
    if (onTop)
        ShowWindow(h.window.get(), SW_SHOWNA);  // activated in place while hidden, shown once
    return view;
}

std::unique_ptr<WebView> WebView::Copy() const
{
    if (!host->window)
        return nullptr;
    std::unique_ptr<WebView> copy =
        Create(GetParent(host->window.get()), Bounds(), GetDlgCtrlID(host->window.get()), true);
    if (!copy)
        return nullptr;
    copy->SetSilent(Silent());
    copy->SetVisible(Visible());
    copy->SetEvents(host->events);
    return copy;
}

WebView* WebView::FromWindow(HWND window)
{
    for (WebView* view : LiveViews())
        if (view->host->window.get() == window)
            return view;
    return nullptr;
}

IDispatch* WebView::EventSink() const
{
    return host->sink.get();
}

IUnknown* WebView::Control() const
{
    return host->oleObject.get();
}

int WebViewHostObjectCount()
{
    return (int)hostObjectCount;
}

HWND WebView::Window() const
{
    return host->window.get();
}

void WebView::SetEvents(Events events)
{
    host->events = std::move(events);
}

bool WebView::Navigate(const std::string& address)
{
    if (!host->browser)
        return false;
    UniqueBstr url = MakeBstr(AnsiToWide(address));
    VARIANT empty;
    VariantInit(&empty);
    // Navigate, not a property write: it loads again also when the address is the
    // one already shown, which is what Go on an unchanged address must do.
    return SUCCEEDED(host->browser->Navigate(url.get(), &empty, &empty, &empty, &empty));
}

std::string WebView::Address() const
{
    if (!host->browser)
        return std::string();
    UniqueBstr location;
    if (FAILED(host->browser->get_LocationURL(location.put())) || !location)
        return std::string();
    return WideToAnsi(location.get(), (int)SysStringLen(location.get()));
}

std::string WebView::Title() const
{
    return host->title;
}

std::string WebView::StatusText() const
{
    return host->statusText;
}

std::string WebView::NewWindowAddress() const
{
    return host->newWindowAddress;
}

void WebView::SetSilent(bool silent)
{
    host->silent = silent;
    if (host->browser)
        host->browser->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
}

bool WebView::Silent() const
{
    VARIANT_BOOL value = VARIANT_FALSE;
    if (host->browser && SUCCEEDED(host->browser->get_Silent(&value)))
        return value != VARIANT_FALSE;
    return host->silent;
}

void WebView::RunCommand(int command)
{
    if (!host->browser)
        return;
    switch (command) {
    case COMMAND_FORWARD:
        host->browser->GoForward();
        break;
    case COMMAND_BACK:
        host->browser->GoBack();
        break;
    case COMMAND_REFRESH:
        host->browser->Refresh();
        break;
    default:
        break;
    }
}

void WebView::SetBounds(const RECT& rect)
{
    SetChildWindowBounds(host->window.get(), rect);
}

RECT WebView::Bounds() const
{
    return ChildWindowBounds(host->window.get());
}

void WebView::SetVisible(bool visible)
{
    if (host->window)
        ShowWindow(host->window.get(), visible ? SW_SHOWNA : SW_HIDE);
}

bool WebView::Visible() const
{
    return host->window && (GetWindowLongW(host->window.get(), GWL_STYLE) & WS_VISIBLE);
}

void WebView::Focus()
{
    if (!host->window)
        return;
    SetFocus(host->window.get());  // WM_SETFOCUS passes it on to the control's own window
}

bool WebView::PreTranslateMessage(MSG* msg)
{
    if (!msg || !host->window || !host->site)
        return false;
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return false;
    if (msg->hwnd != host->window.get() && !IsChild(host->window.get(), msg->hwnd))
        return false;
    UniqueCom<IOleInPlaceActiveObject> active = ShareCom(host->site->ActiveObject());
    if (!active && host->browser)
        QueryInto(host->browser.get(), active);
    // Tab, arrows, Ctrl+C and the like: the page's own keys, handled before the message
    // loop's TranslateMessage and the dialog navigation could take them.
    return active && active->TranslateAccelerator(msg) == S_OK;
}

HRESULT WebView::InvokeEvent(DISPID dispId, DISPPARAMS* params)
{
    std::weak_ptr<bool> alive = host->alive;
    auto raise = [&](const std::function<void()>& handler) {
        if (!handler)
            return;
        std::function<void()> call = handler;  // the handler may replace or destroy ours
        call();
    };
    if (dispId != DISPID_NEWWINDOW3)
        host->newWindow2Pending = false;
    switch (dispId) {
    case DISPID_STATUSTEXTCHANGE: {
        if (!params || params->cArgs < 1 || !ReadTextArgument(params->rgvarg[0], host->statusText))
            return E_INVALIDARG;
        raise(host->events.statusTextChanged);
        return S_OK;
    }
    case DISPID_TITLECHANGE: {
        if (!params || params->cArgs < 1 || !ReadTextArgument(params->rgvarg[0], host->title))
            return E_INVALIDARG;
        raise(host->events.titleChanged);
        return S_OK;
    }
    case DISPID_NEWWINDOW2:
    case DISPID_NEWWINDOW3: {
        // Arguments arrive last first: NewWindow2 (ppDisp, Cancel) puts Cancel at 0,
        // NewWindow3 (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl) at cArgs - 2.
        unsigned needed = dispId == DISPID_NEWWINDOW2 ? 2 : 5;
        if (!params || params->cArgs < needed)
            return E_INVALIDARG;
        VARIANTARG& cancelArg = params->rgvarg[params->cArgs - 2];
        if (cancelArg.vt != (VT_BOOL | VT_BYREF) || !cancelArg.pboolVal)
            return E_INVALIDARG;
        bool allow = true;
        DWORD now = GetTickCount();
        if (dispId == DISPID_NEWWINDOW3 && host->newWindow2Pending &&
            now - host->lastNewWindow2Tick < NEW_WINDOW_PAIR_MS) {
            allow = host->newWindow2Answer;
            host->newWindow2Pending = false;
        } else {
            // NewWindow3 names the address it opens; NewWindow2 does not, and its handler
            // falls back on the last status text.
            std::string target;
            if (dispId == DISPID_NEWWINDOW3)
                ReadTextArgument(params->rgvarg[0], target);
            host->newWindowAddress = target;
            std::function<bool()> call = host->events.newWindowRequested;
            if (call)
                allow = call();
            if (alive.expired()) {
                if (!allow)
                    *cancelArg.pboolVal = VARIANT_TRUE;
                return S_OK;
            }
            host->newWindowAddress.clear();
            host->newWindow2Pending = dispId == DISPID_NEWWINDOW2;
            host->newWindow2Answer = allow;
            host->lastNewWindow2Tick = now;
        }
        if (!allow)
            *cancelArg.pboolVal = VARIANT_TRUE;
        return S_OK;
    }
    default:
        return S_OK;
    }
}

bool WebViewPreTranslateMessage(MSG* msg)
{
    // Copy: a view's accelerator can run script that closes a tab.
    std::vector<WebView*> views = LiveViews();
    for (WebView* view : views) {
        auto& live = LiveViews();
        if (std::find(live.begin(), live.end(), view) == live.end())
            continue;
        if (view->PreTranslateMessage(msg))
            return true;
    }
    return false;
}
