// UiWindow: the engine's object for one skinned top-level window. The window already
// exists; Create takes it over (skin, styles, registry entry, back buffers, window
// procedure, caption buttons, icon element) and Destroy gives it back.
#pragma once

#include "platform/gdiplus_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/back_buffer.h"
#include "engine/caption_button.h"
#include "platform/handles.h"
#include "engine/image.h"
#include "engine/picture.h"
#include "engine/pixel_blend.h"
#include "engine/text_layer.h"
#include "platform/types.h"

enum FrameStyleKind : int {
    FRAME_SQUARE = 0,
    FRAME_SKIN = 1,           // the whole window is the skin (nine-grid); no frame, caption or region
    FRAME_ROUND_DEFAULT = 5,  // any other value: rounded, the value being the corner diameter
};

enum CloseAnimation : int {
    CLOSE_ANIM_NONE = 0,
    CLOSE_ANIM_FADE = 1,
    CLOSE_ANIM_ZOOM = 2,
    CLOSE_ANIM_WIPE_RIGHT = 3,
    CLOSE_ANIM_WIPE_LEFT = 4,
    CLOSE_ANIM_WIPE_DOWN = 5,
    CLOSE_ANIM_WIPE_UP = 6,
};

constexpr const char* WINDOW_OBJECT_PROPERTY = "addr_wnd";

// Application callbacks; an empty one is none.
using ElementEvent = std::function<void(HWND hwnd, int elementId, UiElement* element, int kind)>;
// -1 lets the engine go on; any other value is the message's result.
using MessageHook = std::function<LRESULT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)>;
using PaintHook = std::function<void(HWND hwnd, Gdiplus::GpGraphics* graphics, HDC dc, int width, int height)>;
using SizeEvent = std::function<void(HWND hwnd, int width, int height)>;
// -1 lets the engine go on; any other value ends its handling of the key and is returned.
using KeyHook = std::function<int(HWND hwnd, int focusedElementId, int code, LPARAM lParam)>;

// Why the engine focus moves; each reason has its own side effects (FocusEffectsFor).
enum class FocusReason {
    Press,            // a left press on an enabled, focusable element
    Tab,              // Tab: to the next element that qualifies, or to none
    Program,          // UiWindow::FocusElement
    BackgroundPress,  // a press on the background blurs a blur-on-background element
    SystemFocusLost,  // the window lost the system focus while it stays active
};

struct FocusEffects {
    bool repaintOldWhenSame;  // the element losing the focus is repainted even when it also gains it
    bool blurEvent;           // onBlur for the element that loses the focus
    bool repaintNew;          // the element gaining the focus is repainted focused
    bool focusEvent;          // onFocus for the element gaining the focus
    int focusCue;             // focusCueVisible afterwards; -1 leaves it
    bool systemFocus;         // the system keyboard focus moves to the window
    bool hover;               // the element gaining the focus also counts as hovered
};
FocusEffects FocusEffectsFor(FocusReason reason);

// How an element came to be clicked.
enum class ClickSource {
    Mouse,  // released over the element that held the press
    Key,    // Enter, Space or its access key: repainted afterwards
};

struct AccessKeyEntry {
    uint8_t key = 0;
    int elementId = 0;
};

class UiWindow;
// The UiWindow skinning hwnd, or null.
UiWindow* FindUiWindow(HWND hwnd);

class UiWindow {
public:
    UiWindow() = default;
    ~UiWindow();
    UiWindow(const UiWindow&) = delete;
    UiWindow& operator=(const UiWindow&) = delete;

    // Skins the existing top-level window hwnd. Without backColor the skin's pixel at 85 %
    // of its width and height gives it; without captionStyle the defaults (icon, text,
    // close, and maximise/minimise as the window style has them). Refuses, and changes
    // nothing, when hwnd is not a window or is skinned already. True when it was skinned.
    bool Create(HWND hwnd, const ByteSet& skinBytes, std::optional<COLORREF> backColor = std::nullopt,
                std::optional<int> captionStyle = std::nullopt, int alpha = -1, int stretchSkin = 0,
                int frameStyle = FRAME_ROUND_DEFAULT, int elementFade = 1, int fixedSize = 0, int dragFlags = 0,
                int fadeSkinEdges = 1, RECT nineGridCenter = RECT{});
    void Initialise(HWND hwnd, int stretchSkin, int elementFade, int alpha);
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The element index the message concerned goes to *elementIndex (left alone otherwise).
    void DispatchMouse(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int* elementIndex = nullptr);
    void Destroy(HWND hwnd);
    void OnSize(HWND hwnd, int cx, int cy);
    void OnTimer(HWND hwnd, UINT_PTR id, LPARAM lParam);
    int OnKeyDown(HWND hwnd, int key, LPARAM lParam);
    void OnKeyUp(HWND hwnd, int key, LPARAM lParam);
    int OnChar(HWND hwnd, int ch, LPARAM lParam);
    void OnSysKeyDown(HWND hwnd, int vk);
    int SetAccessKey(int elementId, int ch);
    void OnMouseWheel(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool HandleResizeBorder(HWND hwnd, UINT msg, LPARAM lParam);
    // Recomposes everything and presents it (or starts the fade-in); false without a window DC.
    bool Redraw(const ByteSet* skinBytes = nullptr, std::optional<COLORREF> backColor = std::nullopt,
                bool fadeIn = false);
    Gdiplus::GpImage* SkinImageHandle(std::optional<Gdiplus::GpImage*> image = std::nullopt);
    void DrawCaptionText(const Text& text, bool restoreBackground = false, bool present = false);
    void LayoutCaptionButtons(int margin);
    void Close();
    void RepaintElements(std::optional<int> elementId = std::nullopt, int present = 0);
    int Alpha(std::optional<int> value = std::nullopt);
    int SkinStretch(std::optional<int> value = std::nullopt);
    int FrameStyle(std::optional<int> value = std::nullopt, bool redraw = true);
    int CaptionButtonCommand(int buttonKind, int op, intptr_t value);
    int CaptionButtonKind(int elementId) const;
    int Resizable(std::optional<int> value = std::nullopt);
    int Draggable(std::optional<int> value = std::nullopt);
    void FocusElement(int elementId);
    void SetCloseAnimation(int type) { closeAnimation = type; }
    void ShowAnimated(int animate);
    int ElementFade(std::optional<int> value = std::nullopt);
    void SetMessageHook(MessageHook hook = nullptr) { messageHook = std::move(hook); }
    void SetPaintHook(PaintHook hook) { paintHook = std::move(hook); }
    void SetAfterPaintHook(PaintHook hook) { afterPaintHook = std::move(hook); }
    void SetSizeEvent(SizeEvent event) { onSize = std::move(event); }
    void SetMouseLeaveEvent(ElementEvent event) { onMouseLeave = std::move(event); }
    void SetMouseEnterEvent(ElementEvent event) { onMouseEnter = std::move(event); }
    void SetLeftDownEvent(ElementEvent event) { onLeftDown = std::move(event); }
    void SetLeftUpEvent(ElementEvent event) { onLeftUp = std::move(event); }
    void SetClickEvent(ElementEvent event) { onClick = std::move(event); }
    void SetDoubleClickEvent(ElementEvent event) { onDoubleClick = std::move(event); }
    void SetRightDownEvent(ElementEvent event) { onRightDown = std::move(event); }
    void SetRightUpEvent(ElementEvent event) { onRightUp = std::move(event); }
    void SetKeyDownHook(KeyHook hook) { keyDownHook = std::move(hook); }
    void SetKeyUpHook(KeyHook hook) { keyUpHook = std::move(hook); }
    void SetCharHook(KeyHook hook) { charHook = std::move(hook); }
    void SetFocusEvent(ElementEvent event) { onFocus = std::move(event); }
    void SetBlurEvent(ElementEvent event) { onBlur = std::move(event); }
    // Binds the object to the window (property "addr_wnd" and the record's owner).
    WNDPROC AttachHwnd(HWND hwnd);

    bool IsSkinned() const { return prevWndProc != nullptr; }
    HWND Hwnd() const;
    WindowRecord* Record() const;
    // Calls an element callback for element index i of this window, when both exist.
    // False when the window is no longer skinned by this object afterwards (a callback may
    // destroy it): the caller must then touch nothing of it.
    bool RaiseElementEvent(const ElementEvent& event, HWND hwnd, int elementIndex) const;
    // True while hwnd is skinned by this very object; safe after a callback ran.
    bool StillSkins(HWND hwnd) const { return IsWindow(hwnd) && FindUiWindow(hwnd) == this; }
    // The one way the engine focus moves: to newIndex (0 for none), with the side effects
    // of reason. False when a callback on the way took the window's skin away.
    bool MoveFocus(HWND hwnd, int newIndex, FocusReason reason);
    // The one way an element is clicked: UIM_CLICK, the system menu for the icon element
    // (mouse), onClick, and for keys a repaint. False as for MoveFocus.
    bool ClickElement(HWND hwnd, int elementIndex, ClickSource source, LPARAM lParam = 0);
    // Ends a press held by an element: the element is repainted without its pressed look.
    void EndPress(HWND hwnd);
    // The hovered element goes back to its resting look (the pointer left it).
    void LeaveHoveredElement(HWND hwnd);
    // While an element is hovered or pressed, a timer checks that the pointer is still over
    // the window and the press still held. The system's leave notification is not enough:
    // Wine looks for the pointer among the tracked window and its children only, so a
    // window of the program lying over it (the popups glued to the frame) still counts as
    // this window, and a quick jump leaves no move behind to ask again; nor does a release
    // over another window ever reach this one.
    void WatchPointer(HWND hwnd);
    void CheckPointer(HWND hwnd);

    // The window's state, as the engine's operations share it.
    WNDPROC prevWndProc = nullptr;
    int windowIndex = 0;
    int focusedIndex = 0;
    int hoveredIndex = 0;
    int pressedIndex = 0;
    int inputLock = 0;
    COLORREF backColor = 0;
    int mouseCaptured = 0;
    int frameStyle = 0;
    int focusCueVisible = 0;
    UniqueWindow tooltip;
    int fadeAlpha = 0;
    int captionStyle = 0;
    UiImage skinImage;
    PicturePixels skinPixels;  // the skin's pixels, read for drawing it at natural size
    // The skin's colour at its back-colour sample point, read as the skin stores it: once
    // the skin is premultiplied, a see-through pixel has lost its colour.
    COLORREF skinBackColour = 0;
    TextLayer captionLayer;    // the caption's text and glow, kept until they change
    UiImage captionIcon;       // the window icon as a picture, kept while the icon stays
    HICON captionIconSource = nullptr;
    SIZE size{};
    HMENU systemMenu = nullptr;
    std::vector<std::unique_ptr<UiCaptionButton>> captionButtons;
    UiPicture iconElement;
    std::vector<AccessKeyEntry> accessKeys;
    RECT nineGridCenter{};
    int closeAnimation = CLOSE_ANIM_NONE;
    int fixedSize = 0;
    int dragFlags = 0;
    int fadeSkinEdges = 0;
    ElementEvent onMouseEnter, onMouseLeave, onLeftDown, onLeftUp, onClick, onRightDown, onRightUp, onDoubleClick;
    SizeEvent onSize;
    KeyHook keyDownHook;
    PaintHook paintHook;
    MessageHook messageHook;
    ElementEvent onFocus, onBlur;
    KeyHook keyUpHook, charHook;
    PaintHook afterPaintHook;
    int trackingMouseLeave = 0;
    int pointerWatched = 0;  // the pointer check timer runs

    // The buffers: compose (the largest trackable window size, made once), background and
    // layered (the window size, rebuilt on every resize; layered only for layered windows).
    // The region last given to the window (SetRoundWindowRegion's arguments).
    struct WindowShape {
        int width = 0, height = 0, margin = -1, corner = -1;
        bool operator==(const WindowShape& o) const
        {
            return width == o.width && height == o.height && margin == o.margin && corner == o.corner;
        }
    } appliedShape;

    WindowDc windowDc;
    BackBuffer composeBuffer;
    BackBuffer backgroundBuffer;
    BackBuffer layeredBuffer;

private:
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT PassOn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, WNDPROC previous);
    LRESULT HookOrFixed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT fixedResult);
    void OpenSystemMenu(HWND hwnd, LPARAM lParam);
    void OnLeftPress(HWND hwnd, WPARAM wParam, LPARAM lParam);
    void OnFadeInTick(HWND hwnd);
    // Loads the skin, samples its back colour and premultiplies it for drawing.
    void LoadSkin(const ByteSet& bytes);
    void SampleSkinBackColour();
};

// Where a skin of width x height gives the default back colour: 85 % of each side,
// truncated toward zero. Counted in whole numbers, since 0.85 has no exact binary form and
// W * 0.85 falls just short of a whole result (748 for 880) in wider float registers.
POINT BackColourSamplePoint(int width, int height);

// The window-procedure helpers.
void AddWindowStyle(HWND hwnd, LONG bits, bool extended = false);
HICON GetWindowIcon(HWND hwnd);
Text GetWindowTextString(HWND hwnd);
void SetRoundWindowRegion(HWND hwnd, int width, int height, int margin, int corner);
// left, top, width and height of the work area (right - left + 1, bottom - top + 1);
// false leaves area as it was.
struct WorkArea {
    int left = 0, top = 0, width = 0, height = 0;
};
bool GetWorkArea(WorkArea& area);
BOOL TrackMouseLeave(HWND hwnd, DWORD flags);
// The timer of the pointer check; neither an element timer nor the fade-in.
constexpr UINT_PTR POINTER_CHECK_TIMER_ID = 444661;
constexpr UINT POINTER_CHECK_INTERVAL = 100;  // milliseconds
// Whether the left button (the one the WM_LBUTTON messages name) is down: as far as the
// messages this thread has taken say (GetKeyState), or as the mouse is now (GetAsyncKeyState).
bool LeftButtonDownByMessages();
bool LeftButtonDownNow();
// Gives hwnd the system keyboard focus; the window that had it is told first.
void MoveSystemFocusTo(HWND hwnd);
void PaintFromBackBuffer(HWND hwnd, HDC composeDc);
// The resize zone (a WMSZ_ code, 0 for none) of a client point of a cx x cy window; sets
// the zone's cursor.
int GetResizeBorderCode(LPARAM lParam, int cx, int cy);
// The minimum tracking width for a caption row of buttonCount buttons.
int MinimumTrackWidth(int buttonCount, int captionStyle);
// The placement the engine forces on a window shown with the marked flags; false when
// the rule does not apply.
bool ApplyPlacementRule(WINDOWPOS& pos, int screenWidth, int screenHeight);
// Plays a close animation to its end; the window is left open.
void PlayCloseAnimation(int windowIndex, int type);
