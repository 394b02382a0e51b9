// Thin drawing operations over the GDI+ flat API. Each creates and deletes its own pens,
// brushes and paths; the Create... operations hand the new object to the caller.
// Outlines and fills of a rectangle cover (x, y, width - 1, height - 1).
#pragma once

#include "platform/gdiplus_api.h"

#include <optional>

#include "engine/back_buffer.h"
#include "engine/colour.h"
#include "engine/geometry.h"
#include "platform/handles.h"

enum FrameRectStyle : uint32_t {
    FRAME_RECT_SUNKEN = 1,
    FRAME_RECT_RAISED = 2,
    FRAME_RECT_FLAT = 3,
    FRAME_RECT_DASHED = 4,
    // Any other value is the ARGB colour of a flat outline.
};

constexpr Argb FRAME_RECT_FLAT_COLOUR = 0xFE646464;
constexpr Argb FRAME_RECT_DASHED_COLOUR = 0x5A000000;

void SetClipRectF(GpGraphics* graphics, const RectF& rect, Gdiplus::CombineMode mode = Gdiplus::CombineModeReplace);
void SetClipPath(GpGraphics* graphics, Gdiplus::GpPath* path, Gdiplus::CombineMode mode = Gdiplus::CombineModeReplace);
void ResetClip(GpGraphics* graphics);

UniquePen CreatePenArgb(Argb argb, float width = 1.0f, Gdiplus::GpUnit unit = Gdiplus::UnitWorld);
UniqueBrush CreateSolidBrushArgb(Argb argb);

// style is a FrameRectStyle or, for any other value, the outline's ARGB colour; colour
// only serves the flat and dashed styles.
void DrawFrameRect(GpGraphics* graphics, const RectF& rect, uint32_t style, std::optional<Argb> colour = std::nullopt,
                   float width = 1.0f);

// The drawing form spans x .. x + w - 1; the clipping form reaches x + w and puts its left
// arcs half a pixel out. The two are not interchangeable.
UniquePath CreateRoundRectPath(const RectF& rect, float diameter);
UniquePath CreateRoundClipPath(const RectF& rect, int diameter);
void DrawRoundRect(GpGraphics* graphics, const RectF& rect, float diameter, std::optional<Argb> fill,
                   std::optional<Argb> outline, float outlineWidth = 1.0f);

void FillRectF(GpGraphics* graphics, const RectF& rect, Argb argb);
void FillLinearGradient(GpGraphics* graphics, const RectF& rect, Argb colour1, Argb colour2,
                        Gdiplus::LinearGradientMode mode = Gdiplus::LinearGradientModeVertical);

// The same fill as FillLinearGradient from colour at alpha 0 to colour at alpha 254 over
// rect, covering (x, y, width - 1, height - 1), drawn on a DC by GDI: a one-pixel ramp
// stretched across the band with AlphaBlend, which costs a fraction of GDI+'s gradient.
void FillFadeBand(HDC dc, const RectF& rect, COLORREF colour, bool vertical);
// The same band into a back buffer, blended in its memory (through its DC while the DC is
// clipped or its origin moved).
void FillFadeBand(BackBuffer& target, const RectF& rect, COLORREF colour, bool vertical);

// Natural size centred in (x, y, width, height) when centre is set; otherwise at (x, y)
// with the given size, or the natural size where none is given.
void DrawImageInRect(GpGraphics* graphics, GpImage* image, float x, float y, std::optional<float> width = std::nullopt,
                     std::optional<float> height = std::nullopt, bool centre = false);
// The source part (the whole image when absent) scaled into dest; true on success.
bool DrawImageRectF(GpGraphics* graphics, GpImage* image, const RectF& dest,
                    std::optional<RectF> source = std::nullopt);
