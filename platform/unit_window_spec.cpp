/*
 * Turns a unit's stored settings into the values a window creation call needs, touching no window
 * itself. Flags shared by the kinds are gathered first, then one switch on the kind adds the class
 * name and its own style bits. The text starts as the caption; edit boxes replace it with their
 * content, and picture kinds and panels clear it. The two helpers supply the static control's type
 * bits, for label alignment and for pictures.
 */
#include "platform/unit_window_spec.h"

namespace {

DWORD LabelAlignment(const UnitData& data)
{
    if (data.align == TextAlign::Right)
        return SS_RIGHT;
    if (data.align == TextAlign::Centre)
        return SS_CENTER;
    // Wrapping is asked about only for left-aligned text, because SS_RIGHT and SS_CENTER wrap by
    // themselves. A right-aligned label with wordWrap off therefore still gets SS_RIGHT.
    return data.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
}

DWORD PictureStyle(UnitPicture picture)
{
    switch (picture) {
    case UnitPicture::Icon:
        return SS_ICON;
    case UnitPicture::Bitmap:
        return SS_BITMAP;
    default:
        return 0;
    }
}

}  // namespace

UnitWindowSpec UnitWindowSpecFor(const UnitData& data, UnitPicture picture)
{
    UnitWindowSpec spec;
    spec.style = WS_CHILD | WS_CLIPSIBLINGS;
    if (!data.hidden)
        spec.style |= WS_VISIBLE;
    if (data.disabled)
        spec.style |= WS_DISABLED;
    if (data.tabStop)
        spec.style |= WS_TABSTOP;
    spec.text = data.caption;

    switch (data.kind) {
    case UnitKind::Menu:
    case UnitKind::MenuItem:
    case UnitKind::Timer:
    case UnitKind::HtmlViewer:
    case UnitKind::PageControl:
        // A fresh spec is returned so that the style bits and caption gathered above are dropped
        // along with the class: the caller gets a null class, zero styles and empty text.
        return UnitWindowSpec();
    case UnitKind::EditBox:
        spec.className = "EDIT";
        spec.text = data.content;
        spec.style |= data.multiLine ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : ES_AUTOHSCROLL;
        if (data.vScroll)
            spec.style |= WS_VSCROLL;
        if (data.readOnly)
            spec.style |= ES_READONLY;
        if (data.border == EditBorder::Default)
            spec.exStyle |= WS_EX_CLIENTEDGE;
        else if (data.border == EditBorder::Single)
            spec.style |= WS_BORDER;
        break;
    case UnitKind::Label:
        spec.className = "STATIC";
        spec.style |= LabelAlignment(data) | SS_NOPREFIX;
        if (data.vCentre)
            spec.style |= SS_CENTERIMAGE;
        break;
    case UnitKind::TransLabel:
    case UnitKind::HyperLinker:
        spec.className = "STATIC";
        spec.style |= SS_OWNERDRAW | SS_NOTIFY;
        break;
    case UnitKind::PicBox:
        spec.className = "STATIC";
        spec.text.clear();
        // With no decoded picture PictureStyle adds 0, so the control keeps the plain static type.
        spec.style |= SS_NOTIFY | SS_CENTERIMAGE | SS_REALSIZECONTROL | PictureStyle(picture);
        break;
    case UnitKind::PicBtn:
        spec.className = "BUTTON";
        spec.text.clear();
        spec.style |= BS_OWNERDRAW;
        break;
    case UnitKind::GroupBox:
        spec.className = "BUTTON";
        spec.style |= BS_GROUPBOX;
        break;
    case UnitKind::Button:
        spec.className = "BUTTON";
        spec.style |= BS_PUSHBUTTON;
        break;
    case UnitKind::CheckBox:
        spec.className = "BUTTON";
        spec.style |= BS_AUTOCHECKBOX | (data.flat ? BS_FLAT : 0);
        break;
    case UnitKind::RadioBox:
        spec.className = "BUTTON";
        spec.style |= BS_AUTORADIOBUTTON | (data.flat ? BS_FLAT : 0);
        break;
    case UnitKind::DrawPanel:
        spec.className = DRAW_PANEL_CLASS_NAME;
        spec.text.clear();
        spec.style |= WS_CLIPCHILDREN;
        break;
    }
    return spec;
}
