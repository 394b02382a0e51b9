// Putting a skin image into a rectangle: nine-grid stretching and the layered skin.
#pragma once

#include <array>

#include "engine/drawing.h"

class UiImage;

// The fade band of a skin side: 100 pixels when the side exceeds 100, else half of it.
int FadeBand(int side);

struct NineGridPiece {
    RectF source;
    RectF dest;
};
// The nine pieces, row by row from the top-left, for an image of width x height and
// centre (image pixels) drawn into dest. Sizes are not clamped here.
std::array<NineGridPiece, 9> NineGridPieces(int width, int height, const RectF& dest, const RectF& centre);
// Draws the pieces that have a positive size; one of zero or negative size (a destination
// smaller than the corners) is left out, never drawn mirrored.
void DrawNineGrid(GpGraphics* graphics, GpImage* image, const RectF& dest, const RectF& centre);

// The skin inside a rectangular (clipDiameter 0) or rounded clip: stretched, at natural
// size, or at natural size melting into the opaque back colour along its right and bottom
// edges; always through the caller's attributes. Leaves no clip behind.
void DrawSkinImage(GpGraphics* graphics, const UiImage& skin, const RectF& rect, int clipDiameter, Argb backColour,
                   bool stretch = false, Gdiplus::GpImageAttributes* attributes = nullptr, bool fadeEdges = false);
