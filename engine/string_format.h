// UiStringFormat: the holder of one GDI+ string format, made for one drawing and released
// with the holder.
#pragma once

#include "platform/gdiplus_api.h"
#include "platform/handles.h"

class UiStringFormat {
public:
    UiStringFormat() = default;
    ~UiStringFormat() { Dispose(); }
    UiStringFormat(const UiStringFormat&) = delete;
    UiStringFormat& operator=(const UiStringFormat&) = delete;

    void Dispose() { format_.reset(); }
    // A private copy of GDI+'s generic typographic format, free to change.
    bool InitGenericTypographic();
    // Each setter is true when GDI+ took the value.
    bool SetAlign(int align);
    bool SetTrimming(int trimming);
    bool SetHotkeyPrefix(int prefix);
    bool SetFlags(int flags);
    int Align() const;  // 0 when GDI+ cannot tell
    Gdiplus::GpStringFormat* Handle() const { return format_.get(); }

private:
    UniqueStringFormat format_;
};
