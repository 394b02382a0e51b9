#include "app/main_frame.h"

#include "app/layout.h"
#include "app/navigation.h"
#include "app/program_globals.h"
#include "app/toolbar_images.h"
#include "engine/caption_button.h"
#include "engine/window_registry.h"
#include "forms/form_ids.h"
#include "platform/dll_calls.h"
#include "platform/files.h"
#include "platform/form_runtime.h"
#include "platform/html_viewer_unit.h"
#include "platform/process_startup.h"
#include "platform/resources.h"

namespace {

// Web-view commands of the HtmlViewer unit.
constexpr int WEB_VIEW_FORWARD = 0;
constexpr int WEB_VIEW_BACK = 1;
constexpr int WEB_VIEW_REFRESH = 4;

// The current tab's web view. False on a page without one (the new-tab page, or before
// the first view exists), so a command there does nothing instead of reading past the
// list of views.
bool CurrentTabWebView(UnitRef& view)
{
    int page = ReadUnitNumber(BrowserForm_TabStrip, UnitProperty::CurrentPage);
    if (page < 0 || page >= static_cast<int>(TabWebViews.size()))
        return false;
    view = TabWebViews[static_cast<size_t>(page)];
    return true;
}

// Back, forward and refresh act on the page the user sees, as Go and Home do.
void CommandOnCurrentView(int command)
{
    UnitRef view;
    if (CurrentTabWebView(view))
        WebViewCommand(view, command);
}

void GoHome()
{
    UnitRef view;
    if (!CurrentTabWebView(view))
        return;
    WriteUnitProperty(view, UnitProperty::Address, HomePageAddress);
    SetUnitFocus(view);
}

void OnCaptionButtonClicked(int elementId)
{
    switch (SkinnedWindow(1).CaptionButtonKind(elementId)) {
    case CAPTION_CLOSE:
        // The button has posted WM_CLOSE already; ending here, before it is handled,
        // skips the close animation and runs the exit routine.
        EndProgram(0);
    case CAPTION_SETTINGS:
        LoadForm(SettingsForm, UnitRef{}, false);
        break;
    default:
        break;  // maximise and minimise are the engine's own; the others have no command
    }
}

void OnToolbarButtonClicked(int elementId)
{
    // Ids are read from the buttons at each click: an id is stable only while its
    // button lives. Every comparison is made, except that the blacklist ends the click.
    if (elementId == ToolbarButton(GO_BUTTON).Id())
        NavigateToAddress();
    if (elementId == ToolbarButton(BACK_BUTTON).Id())
        CommandOnCurrentView(WEB_VIEW_BACK);
    if (elementId == ToolbarButton(FORWARD_BUTTON).Id())
        CommandOnCurrentView(WEB_VIEW_FORWARD);
    if (elementId == ToolbarButton(HOME_BUTTON).Id())
        GoHome();
    if (elementId == ToolbarButton(REFRESH_BUTTON).Id())
        CommandOnCurrentView(WEB_VIEW_REFRESH);
    if (elementId == ToolbarButton(BLACKLIST_BUTTON).Id()) {
        LoadForm(PromptForm, UnitRef{}, false);
        return;
    }
    if (elementId == ToolbarButton(ABOUT_BUTTON).Id())
        LoadForm(AboutForm, UnitRef{}, false);
}

// The fade-in makes the frame layered for its frames and ordinary again; Wine maps it
// anew on the way and, without a window manager to honour ownership, stacks it over the
// forms it owns. They are put back above it, in the order they were loaded.
void KeepOwnedFormsAboveFrame()
{
    for (UnitRef form : {AddressBarPopup, StatusTextPopup, BrowserForm})
        SetWindowPos(UnitWindowHandle(form), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

ToolbarButtonPlace ToolbarButtonPlaceFor(int element, int frameWidth)
{
    switch (element) {
    case BACK_BUTTON:
        return {20, 20, 60, 50, TOOLBAR_IMAGE_BACK};
    case FORWARD_BUTTON:
        return {75, 18, 60, 50, TOOLBAR_IMAGE_FORWARD};
    case HOME_BUTTON:
        return {130, 18, 30, 40, TOOLBAR_IMAGE_HOME};
    case REFRESH_BUTTON:
        return {162, 22, 30, 40, TOOLBAR_IMAGE_REFRESH};
    case GO_BUTTON:
        return {static_cast<int>(static_cast<double>(frameWidth) - 100.0), 25, 40, 25, TOOLBAR_IMAGE_GO};
    case RETURN_ARROW_BUTTON:
        return {193, 18, 30, 40, TOOLBAR_IMAGE_RETURN_ARROW};
    case FAVORITES_BUTTON:
        return {224, 18, 30, 40, TOOLBAR_IMAGE_FAVORITES};
    case BLACKLIST_BUTTON:
        return {333, 18, 30, 40, TOOLBAR_IMAGE_BLACKLIST};
    case ABOUT_BUTTON:
        return {600, 25, 60, 30, TOOLBAR_IMAGE_ABOUT};
    default:
        return {0, 0, 0, 0, 0};
    }
}

ByteSet ToolbarImageBytes(int resourceId)
{
    ByteSet bytes;
    ReadDataResource(MAKEINTRESOURCEA(resourceId), bytes);
    return bytes;
}

void SetUpSkinAndToolbar()
{
    const Text directory = ProgramDirectory();
    // Nothing depends on the pack: a missing or damaged one changes nothing below.
    Globals->resourcePack.Unpack(directory + "\\Resource\\Resu.rdb", Globals->resourcePackParts,
                                 Globals->resourcePackMessage);
    MainFrameHandle = UnitWindowHandle(MainFrameForm);

    UiWindow& frame = SkinnedWindow(1);
    // The skin is drawn for the stored size; a larger (maximised) frame lays it out anew
    // around the forms glued to it.
    frame.SetPaintHook(&FitSkinToFrame);
    // The glue runs on moves; a size that changes without a move (the window manager can
    // maximise in two steps, the second only a pixel narrower) needs it as much, and so
    // does the frame's margin, which goes with maximising and restoring.
    frame.SetSizeEvent([](HWND, int, int) { MainFrameForm_Window_Moved(); });
    // Back colour and alpha absent: the skin gives the colour, and the frame stays an
    // ordinary window. Fixed size; a press on the background drags it.
    frame.Create(MainFrameHandle, ReadFileBytes(directory + "\\Resource\\skin.png"), std::nullopt,
                 MAIN_FRAME_CAPTION_STYLE, -1, 0, MAIN_FRAME_FRAME_STYLE, 1, 1, 0, 1);
    frame.ShowAnimated(1);
    KeepOwnedFormsAboveFrame();
    frame.SetCloseAnimation(CLOSE_ANIM_WIPE_UP);
    SetDllLoadDirectory(directory + "\\plugins\\");
    // A missing sound library is the one fatal error of the start; a device that will not
    // start only answers 0.
    Globals->resourcePack.InitSound();
    frame.SetClickEvent(&OnFrameElementClicked);

    int frameWidth = ReadUnitNumber(MainFrameForm, UnitProperty::Width);
    for (int element = BACK_BUTTON; element <= ABOUT_BUTTON; ++element) {
        ToolbarButtonPlace place = ToolbarButtonPlaceFor(element, frameWidth);
        ToolbarButton(element).Create(MainFrameHandle, "", place.x, place.y, place.width, place.height, 0,
                                      ToolbarImageBytes(place.imageResource), 1);
    }
}

void OnFrameElementClicked(HWND, int elementId, UiElement*, int kind)
{
    if (kind == ELEMENT_KIND_CAPTION_BUTTON)
        OnCaptionButtonClicked(elementId);
    else if (kind == ELEMENT_KIND_BUTTON)
        OnToolbarButtonClicked(elementId);
}
