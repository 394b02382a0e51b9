/*
 * Wraps the GDI+ flat calls on one string format. InitGenericTypographic makes the handle that the
 * setters and Align work on; without a handle the setters return false and Align returns 0.
 */
#include "engine/string_format.h"

bool UiStringFormat::InitGenericTypographic()
{
    // Released first, so that failing to get the generic format leaves the holder empty, not with
    // an older format still in use.
    Dispose();
    // GDI+ may hand out one shared generic format; the copy is this holder's own.
    UniqueStringFormat generic;
    if (GdipStringFormatGetGenericTypographic(generic.put()) != Ok)
        return false;
    return GdipCloneStringFormat(generic.get(), format_.put()) == Ok;
}

bool UiStringFormat::SetAlign(int align)
{
    return format_ && GdipSetStringFormatAlign(format_.get(), StringAlignment(align)) == Ok;
}

bool UiStringFormat::SetTrimming(int trimming)
{
    return format_ && GdipSetStringFormatTrimming(format_.get(), StringTrimming(trimming)) == Ok;
}

bool UiStringFormat::SetHotkeyPrefix(int prefix)
{
    return format_ && GdipSetStringFormatHotkeyPrefix(format_.get(), prefix) == Ok;
}

bool UiStringFormat::SetFlags(int flags)
{
    return format_ && GdipSetStringFormatFlags(format_.get(), flags) == Ok;
}

int UiStringFormat::Align() const
{
    StringAlignment align = Gdiplus::StringAlignmentNear;
    if (!format_ || GdipGetStringFormatAlign(format_.get(), &align) != Ok)
        return 0;
    return int(align);
}
