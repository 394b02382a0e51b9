#include "engine/drawing.h"

#include "platform/gdiplus_api.h"

#include "engine/pixel_blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

void SetClipRectF(GpGraphics* graphics, const RectF& rect, CombineMode mode)
{
    // The clip takes the full width and height, unlike FillRectF, which stops a pixel short.
    GdipSetClipRect(graphics, rect.x, rect.y, rect.width, rect.height, mode);
}

void SetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode)
{
    GdipSetClipPath(graphics, path, mode);
}

void ResetClip(GpGraphics* graphics)
{
    GdipResetClip(graphics);
}

// Gives an empty pen when GDI+ refuses to make one.
UniquePen CreatePenArgb(Argb argb, float width, GpUnit unit)
{
    UniquePen pen;
    if (GdipCreatePen1(argb, width, unit, pen.put()) != Ok)
        pen.reset();
    return pen;
}

UniqueBrush CreateSolidBrushArgb(Argb argb)
{
    GpSolidFill* fill = nullptr;
    if (GdipCreateSolidFill(argb, &fill) != Ok)
        return UniqueBrush();
    // The raw pointer passes to its owner here, so the caller frees the brush by letting the
    // result go.
    return UniqueBrush(fill);
}

namespace {

constexpr double LARGE_OUTLINE_AREA = 128 * 128;
constexpr double PI = 3.14159265358979323846;

// Coordinates stay double until this call, so sums such as x + w - 1 are rounded to float just
// once.
void Line(GpGraphics* graphics, GpPen* pen, double x1, double y1, double x2, double y2)
{
    GdipDrawLine(graphics, pen, float(x1), float(y1), float(x2), float(y2));
}

// Pixel centres lie on whole coordinates, so pixel edges lie halfway between them. Pieces
// of an outline meet on a pixel edge: where they met on a pixel's centre, that pixel
// belonged to both and was blended twice.
double PixelEdgeAfter(double v)
{
    return std::floor(v + 0.5) + 0.5;
}

double PixelEdgeBefore(double v)
{
    return std::floor(v + 0.5) - 0.5;
}

// Outlines go on in their straight and curved pieces: GDI+ strokes a closed figure by
// filling its whole bounding box, which for an outline around a window costs ten times as
// much as the pieces of the same figure. The pieces tile the stroke of the closed figure,
// so every pixel of the outline is blended once.
void Outline(GpGraphics* graphics, const RectF& rect, Argb colour, float width, bool dashed)
{
    UniquePen pen = CreatePenArgb(colour, width);
    const double x = rect.x, y = rect.y, right = double(rect.x) + rect.width - 1,
                 bottom = double(rect.y) + rect.height - 1, half = width / 2.0;
    // A dashed outline stays one figure so that its dashes run round the corners, a small
    // one is cheaper that way, and one too narrow for its pen has no pieces that do not overlap.
    if (dashed || double(rect.width) * rect.height <= LARGE_OUTLINE_AREA || right - x <= width ||
        bottom - y <= width) {
        if (dashed)
            GdipSetPenDashStyle(pen.get(), DashStyleDash);
        GdipDrawRectangle(graphics, pen.get(), float(x), float(y), float(right - x), float(bottom - y));
        return;
    }
    // The top and bottom lines take the corners as the closed figure's mitred joins do;
    // the sides run between them.
    Line(graphics, pen.get(), x - half, y, right + half, y);
    Line(graphics, pen.get(), right, y + half, right, bottom - half);
    Line(graphics, pen.get(), right + half, bottom, x - half, bottom);
    Line(graphics, pen.get(), x, bottom - half, x, y + half);
}

// One corner of CreateRoundRectPath's figure as an open figure of its own: from the pixel
// edge on the straight before the arc, round the arc, to the pixel edge on the straight after it.
void OutlineCorner(GpGraphics* graphics, GpPen* pen, double fromX, double fromY, double boxX, double boxY,
                   float diameter, float startAngle, double toX, double toY)
{
    UniquePath path;
    if (GdipCreatePath(FillModeAlternate, path.put()) != Ok)
        return;
    const double r = diameter / 2.0, start = startAngle * PI / 180, end = (startAngle + 90) * PI / 180;
    GdipAddPathLine(path.get(), float(fromX), float(fromY), float(boxX + r + r * std::cos(start)),
                    float(boxY + r + r * std::sin(start)));
    GdipAddPathArc(path.get(), float(boxX), float(boxY), diameter, diameter, startAngle, 90);
    GdipAddPathLine(path.get(), float(boxX + r + r * std::cos(end)), float(boxY + r + r * std::sin(end)), float(toX),
                    float(toY));
    GdipDrawPath(graphics, pen, path.get());
}

// The figure of CreateRoundRectPath: four arcs joined by four lines, each arc going on with
// the ends of its two lines up to the first pixel edge, the lines with the rest. False when
// the lines are too short to leave anything between the corners.
bool OutlineRoundRect(GpGraphics* graphics, GpPen* pen, const RectF& rect, float diameter)
{
    const double x = rect.x, y = rect.y, right = double(rect.x) + rect.width - 1,
                 bottom = double(rect.y) + rect.height - 1, d = diameter, r = diameter / 2.0;
    const double left1 = PixelEdgeAfter(x + r), right1 = PixelEdgeBefore(right - r);
    const double top1 = PixelEdgeAfter(y + r), bottom1 = PixelEdgeBefore(bottom - r);
    if (left1 > right1 || top1 > bottom1)
        return false;
    OutlineCorner(graphics, pen, x, top1, x, y, diameter, 180, left1, y);
    if (left1 < right1)
        Line(graphics, pen, left1, y, right1, y);
    OutlineCorner(graphics, pen, right1, y, right - d, y, diameter, 270, right, top1);
    if (top1 < bottom1)
        Line(graphics, pen, right, top1, right, bottom1);
    OutlineCorner(graphics, pen, right, bottom1, right - d, bottom - d, diameter, 0, right1, bottom);
    if (left1 < right1)
        Line(graphics, pen, right1, bottom, left1, bottom);
    OutlineCorner(graphics, pen, left1, bottom, x, bottom - d, diameter, 90, x, bottom1);
    if (top1 < bottom1)
        Line(graphics, pen, x, bottom1, x, top1);
    return true;
}

}  // namespace

void DrawFrameRect(GpGraphics* graphics, const RectF& rect, uint32_t style, std::optional<Argb> colour, float width)
{
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    switch (style) {
    case FRAME_RECT_SUNKEN: {
        UniquePen dark = CreatePenArgb(0xA0000000, width);
        Line(graphics, dark.get(), x, y, x + w - 1, y);
        Line(graphics, dark.get(), x, y, x, y + h - 1);
        // The light pen has half the width of the dark one and is drawn second, so it lies over
        // the dark lines where they meet at the corners.
        UniquePen light = CreatePenArgb(0xF5FFFFFF, width / 2);
        Line(graphics, light.get(), x, y + h - 1, x + w - 1, y + h - 1);
        Line(graphics, light.get(), x + w - 1, y, x + w - 1, y + h - 1);
        break;
    }
    case FRAME_RECT_RAISED: {
        UniquePen light = CreatePenArgb(0xF5FFFFFF, width / 2);
        // The light lines stop one pixel early, leaving the top-right and bottom-left corners to
        // the dark pen.
        Line(graphics, light.get(), x, y, x + w - 2, y);
        Line(graphics, light.get(), x, y, x, y + h - 2);
        UniquePen dark = CreatePenArgb(0xA8000000, width);
        Line(graphics, dark.get(), x, y + h - 1, x + w - 1, y + h - 1);
        // This ends a pixel above the bottom line, so the translucent dark colour is not laid
        // twice on the shared corner.
        Line(graphics, dark.get(), x + w - 1, y, x + w - 1, y + h - 2);
        break;
    }
    case FRAME_RECT_FLAT:
        Outline(graphics, rect, colour.value_or(FRAME_RECT_FLAT_COLOUR), width, false);
        break;
    case FRAME_RECT_DASHED:
        Outline(graphics, rect, colour.value_or(FRAME_RECT_DASHED_COLOUR), width, true);
        break;
    default:
        // Any other style value is itself the ARGB colour of a plain outline; the colour argument
        // is not used then.
        Outline(graphics, rect, style, width, false);
        break;
    }
}

// Only the arcs are added: GDI+ joins each to the end of the one before with a straight line, and
// closing the figure adds the left side. The result is empty if no path can be made.
UniquePath CreateRoundRectPath(const RectF& rect, float diameter)
{
    UniquePath path;
    if (GdipCreatePath(FillModeAlternate, path.put()) != Ok)
        return UniquePath();
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height, d = diameter;
    GdipAddPathArc(path.get(), float(x), float(y), float(d), float(d), 180, 90);
    GdipAddPathArc(path.get(), float(x + w - d - 1), float(y), float(d), float(d), 270, 90);
    GdipAddPathArc(path.get(), float(x + w - d - 1), float(y + h - d - 1), float(d), float(d), 0, 90);
    GdipAddPathArc(path.get(), float(x), float(y + h - d - 1), float(d), float(d), 90, 90);
    GdipClosePathFigure(path.get());
    return path;
}

// Differs from CreateRoundRectPath in its edges: the right side lies at x + w, one pixel further
// out, and the left arcs are moved by half a pixel. A 200 x 100 rectangle at 0, 0 reaches 200 on
// the right, while its left side runs from -0.5 to 99.5.
UniquePath CreateRoundClipPath(const RectF& rect, int diameter)
{
    UniquePath path;
    if (GdipCreatePath(FillModeAlternate, path.put()) != Ok)
        return UniquePath();
    const double x = rect.x, y = rect.y, w = rect.width, h = rect.height, d = diameter;
    GdipAddPathArc(path.get(), float(x + w - d), float(y), float(d), float(d), 270, 90);
    GdipAddPathArc(path.get(), float(x + w - d), float(y + h - d - 1), float(d), float(d), 0, 90);
    GdipAddPathArc(path.get(), float(x), float(y + h - d - 0.5), float(d), float(d), 90, 90);
    GdipAddPathArc(path.get(), float(x), float(y - 0.5), float(d), float(d), 180, 90);
    GdipClosePathFigure(path.get());
    return path;
}

void DrawRoundRect(GpGraphics* graphics, const RectF& rect, float diameter, std::optional<Argb> fill,
                   std::optional<Argb> outline, float outlineWidth)
{
    if (!fill && !outline)
        return;
    if (fill) {
        UniquePath path = CreateRoundRectPath(rect, diameter);
        UniqueBrush brush = CreateSolidBrushArgb(*fill);
        GdipFillPath(graphics, brush.get(), path.get());
    }
    if (outline) {
        UniquePen pen = CreatePenArgb(*outline, outlineWidth);
        // Small figures are cheaper as one path than as eight pieces; a thicker pen is
        // widened past the ends of the pieces at their joins, so it strokes the whole figure.
        if (double(rect.width) * rect.height <= LARGE_OUTLINE_AREA || outlineWidth > 1.0f ||
            !OutlineRoundRect(graphics, pen.get(), rect, diameter)) {
            UniquePath path = CreateRoundRectPath(rect, diameter);
            GdipDrawPath(graphics, pen.get(), path.get());
        }
    }
}

// Fills one pixel less each way: x 10 and width 100 cover columns 10 to 108, leaving column 109,
// where an outline of the same rectangle runs.
void FillRectF(GpGraphics* graphics, const RectF& rect, Argb argb)
{
    UniqueBrush brush = CreateSolidBrushArgb(argb);
    GdipFillRectangle(graphics, brush.get(), rect.x, rect.y, float(double(rect.width) - 1),
                      float(double(rect.height) - 1));
}

void FillLinearGradient(GpGraphics* graphics, const RectF& rect, Argb colour1, Argb colour2, LinearGradientMode mode)
{
    // The gradient spans the full rectangle but the fill stops a pixel short, so the last pixels
    // drawn do not quite reach the end colour.
    Gdiplus::RectF area(rect.x, rect.y, rect.width, rect.height);
    GpLineGradient* gradient = nullptr;
    if (GdipCreateLineBrushFromRect(&area, colour1, colour2, mode, WrapModeTileFlipXY, &gradient) != Ok)
        return;
    UniqueBrush brush(gradient);
    GdipFillRectangle(graphics, brush.get(), rect.x, rect.y, float(double(rect.width) - 1),
                      float(double(rect.height) - 1));
}

void DrawImageInRect(GpGraphics* graphics, GpImage* image, float x, float y, std::optional<float> width,
                     std::optional<float> height, bool centre)
{
    UINT iw = 0, ih = 0;
    GdipGetImageWidth(image, &iw);
    GdipGetImageHeight(image, &ih);
    // A centred image keeps its own size, and width and height only describe the box around it. A
    // 16 x 16 image in a 40 x 30 box at 0, 0 lands at 12, 7; one 50 wide starts at -5 and sticks
    // out on both sides.
    if (centre) {
        const double w = width.value_or(float(iw)), h = height.value_or(float(ih));
        GdipDrawImageRect(graphics, image, float(x + (w - iw) / 2), float(y + (h - ih) / 2), float(iw), float(ih));
        return;
    }
    // Width and height fall back to the image's own size separately, so giving just one of them
    // stretches the image.
    GdipDrawImageRect(graphics, image, x, y, width.value_or(float(iw)), height.value_or(float(ih)));
}

bool DrawImageRectF(GpGraphics* graphics, GpImage* image, const RectF& dest, std::optional<RectF> source)
{
    if (!source) {
        UINT iw = 0, ih = 0;
        GdipGetImageWidth(image, &iw);
        GdipGetImageHeight(image, &ih);
        source = MakeRectF(0, 0, iw, ih);
    }
    // The source is measured in image pixels and scaled to fill dest.
    return GdipDrawImageRectRect(graphics, image, dest.x, dest.y, dest.width, dest.height, source->x, source->y,
                                 source->width, source->height, UnitPixel, nullptr, nullptr, nullptr) == Ok;
}

namespace {

// The premultiplied colours of a fade band along its length.
std::vector<uint32_t> FadeRamp(int length, COLORREF colour)
{
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    // The length must be at least 2, which both callers check first: a length of 0 would turn into
    // a huge size.
    std::vector<uint32_t> ramp(static_cast<size_t>(length - 1));
    for (size_t i = 0; i < ramp.size(); ++i) {
        // The gradient's colour at the pixel's centre, premultiplied as AlphaBlend takes it.
        const uint32_t a = uint32_t((254.0 * (double(i) + 0.5)) / length + 0.5);
        // For length 100 the alpha climbs from 1 to 250. Scaling by a / 255 keeps each channel at
        // or below its alpha, as premultiplied pixels require.
        ramp[i] = a << 24 | (red * a / 255) << 16 | (green * a / 255) << 8 | (blue * a / 255);
    }
    return ramp;
}

}  // namespace

// Builds a ramp one pixel thick and lets AlphaBlend stretch it across the band, which goes from
// nearly clear at the top or left to nearly opaque at the other end. Like FillRectF it leaves out
// the last row and column: a vertical 20 x 100 band draws 19 x 99.
void FillFadeBand(HDC dc, const RectF& rect, COLORREF colour, bool vertical)
{
    const int x = int(rect.x), y = int(rect.y), width = int(rect.width), height = int(rect.height);
    const int length = vertical ? height : width;
    const int across = vertical ? width - 1 : height - 1;
    if (length <= 1 || across <= 0)
        return;
    const int drawn = length - 1;
    const std::vector<uint32_t> ramp = FadeRamp(length, colour);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = vertical ? 1 : drawn;
    info.bmiHeader.biHeight = vertical ? -drawn : 1;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueMemoryDc rampDc(CreateCompatibleDC(dc));
    UniqueGdiObject rampBitmap(CreateDIBSection(rampDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!rampDc || !rampBitmap)
        return;
    // One copy serves both directions: with 32-bit pixels a row one pixel wide has no padding, so
    // the ramp lies in memory without gaps.
    std::copy(ramp.begin(), ramp.end(), static_cast<uint32_t*>(bits));
    ScopedSelect select(rampDc.get(), rampBitmap.get());
    // The constant alpha of 255 leaves the ramp's own alpha as the only weight.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (vertical)
        AlphaBlend(dc, x, y, across, drawn, rampDc.get(), 0, 0, 1, drawn, blend);
    else
        AlphaBlend(dc, x, y, drawn, across, rampDc.get(), 0, 0, drawn, 1, blend);
}

void FillFadeBand(BackBuffer& target, const RectF& rect, COLORREF colour, bool vertical)
{
    // Blended in the buffer's memory: AlphaBlend under Wine costs about as much for the
    // two bands of a skin as drawing the whole skin once more.
    if (!target.Row(0) || !target.DrawsPlainly()) {
        // Going through the DC respects its clipping and origin, which writing to memory would
        // bypass.
        FillFadeBand(target.Dc(), rect, colour, vertical);
        return;
    }
    // These sizes must follow the same rules as in the DC version, so that a band covers the same
    // pixels by either way.
    const int x = int(rect.x), y = int(rect.y), width = int(rect.width), height = int(rect.height);
    const int length = vertical ? height : width;
    const int across = vertical ? width - 1 : height - 1;
    if (length <= 1 || across <= 0)
        return;
    const std::vector<uint32_t> ramp = FadeRamp(length, colour);
    const int drawn = length - 1;
    const int bandWidth = vertical ? across : drawn, bandHeight = vertical ? drawn : across;
    // Row hands out bare pointers, so the band is cut to the buffer before any pixel is touched.
    const int left = std::max(x, 0), right = std::min(x + bandWidth, target.Width());
    const int top = std::max(y, 0), bottom = std::min(y + bandHeight, target.Height());
    if (left >= right || top >= bottom)
        return;
    const uint8_t* table = KeptLevelsTable();
    // Looked up once per ramp step here, not once per pixel in the loops.
    std::vector<const uint8_t*> kept(ramp.size());
    for (size_t i = 0; i < ramp.size(); ++i)
        kept[i] = KeptLevels(table, ramp[i]);
    // The loops read the pixels they blend over, so earlier drawing has to be in memory by now.
    target.Flush();
    for (int row = top; row < bottom; ++row) {
        uint32_t* line = target.Row(row);
        if (vertical) {
            // Counted from y, not top, so a band cut off above keeps its shading: with y at -10
            // the first visible row uses step 10.
            const size_t step = size_t(row - y);
            for (int column = left; column < right; ++column)
                line[column] = BlendOver(kept[step], line[column], ramp[step]);
        } else {
            for (int column = left; column < right; ++column) {
                // Along a horizontal band the step changes with each column, counted from the
                // uncut x.
                const size_t step = size_t(column - x);
                line[column] = BlendOver(kept[step], line[column], ramp[step]);
            }
        }
    }
}
