// The GDI+ flat API as the program calls it. GDI+'s own RectF would collide with the
// engine's, so only the names in use are brought in.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

using namespace Gdiplus::DllExports;

using Gdiplus::ARGB;
using Gdiplus::BitmapData;
using Gdiplus::ColorMatrix;
using Gdiplus::CombineMode;
using Gdiplus::GdiplusStartupInput;
using Gdiplus::GpBitmap;
using Gdiplus::GpBrush;
using Gdiplus::GpFont;
using Gdiplus::GpFontFamily;
using Gdiplus::GpGraphics;
using Gdiplus::GpImage;
using Gdiplus::GpImageAttributes;
using Gdiplus::GpLineGradient;
using Gdiplus::GpPath;
using Gdiplus::GpPen;
using Gdiplus::GpSolidFill;
using Gdiplus::GpStringFormat;
using Gdiplus::GpUnit;
using Gdiplus::LinearGradientMode;
using Gdiplus::PixelFormat;
using Gdiplus::PropertyItem;
using Gdiplus::RotateFlipType;
using Gdiplus::StringAlignment;
using Gdiplus::StringTrimming;

using Gdiplus::ColorAdjustTypeBitmap;
using Gdiplus::ColorMatrixFlagsDefault;
using Gdiplus::CombineModeExclude;
using Gdiplus::CombineModeReplace;
using Gdiplus::DashStyleDash;
using Gdiplus::FillModeAlternate;
using Gdiplus::FlushIntentionSync;
using Gdiplus::FontStyleRegular;
using Gdiplus::ImageLockModeWrite;
using Gdiplus::LinearGradientModeHorizontal;
using Gdiplus::LinearGradientModeVertical;
using Gdiplus::Ok;
using Gdiplus::SmoothingModeAntiAlias;
using Gdiplus::TextRenderingHintAntiAliasGridFit;
using Gdiplus::UnitPixel;
using Gdiplus::UnitWorld;
using Gdiplus::WrapModeTileFlipXY;
