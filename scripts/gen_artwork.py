#!/usr/bin/python3
"""Generates every picture of Kestow's theme: the caption-button strip, the main
frame's skin, the toolbar images, the form pictures and the program icon.

    /usr/bin/python3 scripts/gen_artwork.py            # writes into the repository
    /usr/bin/python3 scripts/gen_artwork.py --out DIR  # writes the same tree under DIR

Needs Debian's python3-pil (Pillow 9) and the CJK font package fonts-wqy-zenhei (the
Go button's label); the WEB label uses fonts-dejavu-core. The output is committed, so a
build never runs this script. The output is deterministic: no timestamps, no random
numbers, and every file is written from explicit bytes or with fixed encoder settings.

The theme: one light, cool chrome (light from above), one blue accent with green and
gold as second colours, glyphs drawn at four times their size and reduced for smooth
edges. Everything is drawn from the palette below.
"""

import argparse
import io
import math
import os
import struct
import sys
import zlib

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor

ZENHEI = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# ---------------------------------------------------------------- palette

CHROME_TOP = (248, 251, 255)
CHROME = (224, 233, 244)          # the frame's body colour; also the skin's back colour
CHROME_LINE = (186, 202, 224)     # separators and field borders
CHROME_SHADE = (204, 217, 234)
PAGE = (255, 255, 255)
STATUS = (233, 239, 247)

BLUE_LIGHT = (120, 186, 248)
BLUE = (52, 132, 228)
BLUE_DEEP = (28, 96, 192)
BLUE_INK = (20, 70, 150)
SKY = (214, 231, 250)
SKY_DEEP = (196, 218, 245)

GREEN_LIGHT = (124, 212, 120)
GREEN = (52, 168, 76)
GREEN_DEEP = (30, 120, 52)

GOLD_LIGHT = (255, 222, 110)
GOLD = (246, 180, 40)
GOLD_DEEP = (206, 132, 18)

RED = (226, 72, 62)
RED_DEEP = (168, 38, 32)

GLYPH = (62, 86, 122)       # caption glyphs on light ground
GREY = (104, 110, 120)      # neutral glyphs


# ---------------------------------------------------------------- drawing toolkit

def hi(v):
    """A 1x coordinate as a supersampled one."""
    return v * SS


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c0, c1, t):
    n = max(len(c0), len(c1))
    c0 = tuple(c0) + (255,) * (n - len(c0))
    c1 = tuple(c1) + (255,) * (n - len(c1))
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c0, c1))


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def stops_lut(stops):
    """256 RGBA entries for a gradient given as [(t, colour)], t in 0..1."""
    stops = [(t, rgba(c) if len(c) == 3 else tuple(c)) for t, c in stops]
    out = []
    for v in range(256):
        t = v / 255.0
        if t <= stops[0][0]:
            out.append(stops[0][1])
            continue
        if t >= stops[-1][0]:
            out.append(stops[-1][1])
            continue
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                out.append(mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 0))
                break
    return out


def colourise(gray, stops):
    lut = stops_lut(stops)
    bands = [gray.point([lut[v][i] for v in range(256)]) for i in range(4)]
    return Image.merge("RGBA", bands)


def ramp_v(size, y0, y1, stops):
    """Vertical gradient over an image of hi-res size, t = 0 at hi-res row y0, 1 at y1."""
    w, h = size
    col = Image.new("L", (1, h))
    span = max(1e-6, y1 - y0)
    col.putdata([max(0, min(255, int(round((y + 0.5 - y0) / span * 255)))) for y in range(h)])
    return colourise(col.resize((w, h), Image.NEAREST), stops)


def ramp_h(size, x0, x1, stops):
    w, h = size
    row = Image.new("L", (w, 1))
    span = max(1e-6, x1 - x0)
    row.putdata([max(0, min(255, int(round((x + 0.5 - x0) / span * 255)))) for x in range(w)])
    return colourise(row.resize((w, h), Image.NEAREST), stops)


def ramp_radial(size, cx, cy, r, stops):
    """Radial gradient, t = distance from (cx, cy) / r, all in hi-res pixels."""
    w, h = size
    d = max(2, int(round(2 * r)))
    disc = Image.radial_gradient("L").resize((d, d), Image.BILINEAR)
    field = Image.new("L", (w, h), 255)
    field.paste(disc, (int(round(cx - d / 2)), int(round(cy - d / 2))))
    # Outside the pasted square the field is 255 (t = 1); the square's own corners are
    # clamped at 255 by the gradient already.
    return colourise(field, stops)


class Canvas:
    """An RGBA picture drawn at SS times its size; coordinates are given at 1x."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.size = (w * SS, h * SS)
        self.img = Image.new("RGBA", self.size, (0, 0, 0, 0))

    def mask(self):
        return Image.new("L", self.size, 0)

    def fill(self, mask, paint, opacity=1.0):
        if isinstance(paint, tuple):
            src = Image.new("RGBA", self.size, rgba(paint) if len(paint) == 3 else paint)
        else:
            src = paint
        a = src.getchannel("A")
        if mask is not None:
            # Partial mask values scale the paint's alpha: the anti-aliased edges.
            a = multiply(a, mask)
        if opacity < 1.0:
            a = a.point(lambda v: int(round(v * opacity)))
        layer = src.copy()
        layer.putalpha(a)
        self.img.alpha_composite(layer)

    def shadow(self, mask, offset=(0, 1), blur=1.0, colour=(0, 0, 0), alpha=70):
        m = mask.filter(ImageFilter.GaussianBlur(hi(blur))) if blur > 0 else mask
        m = shift(m, hi(offset[0]), hi(offset[1]))
        self.fill(m, rgba(colour, alpha))

    def paste(self, other, x=0, y=0):
        self.img.alpha_composite(other.img, (hi(x), hi(y)))

    def result(self):
        return self.img.resize((self.w, self.h), Image.BOX)


def multiply(a, b):
    from PIL import ImageChops
    return ImageChops.multiply(a, b)


def subtract(a, b):
    from PIL import ImageChops
    return ImageChops.subtract(a, b)


def union(a, b):
    from PIL import ImageChops
    return ImageChops.lighter(a, b)


def shift(mask, dx, dy):
    out = Image.new(mask.mode, mask.size, 0)
    out.paste(mask, (int(round(dx)), int(round(dy))))
    return out


# Shapes, each drawn into an L mask; box coordinates are continuous 1x coordinates, so
# (0, 0, 4, 2) covers exactly the 4 x 2 pixels at the origin.

def m_rect(c, x0, y0, x1, y1, mask=None):
    m = mask or c.mask()
    ImageDraw.Draw(m).rectangle([round(hi(x0)), round(hi(y0)), round(hi(x1)) - 1, round(hi(y1)) - 1], fill=255)
    return m


def m_rrect(c, x0, y0, x1, y1, r, mask=None):
    m = mask or c.mask()
    ImageDraw.Draw(m).rounded_rectangle(
        [round(hi(x0)), round(hi(y0)), round(hi(x1)) - 1, round(hi(y1)) - 1],
        radius=hi(r), fill=255)
    return m


def m_ellipse(c, x0, y0, x1, y1, mask=None):
    m = mask or c.mask()
    ImageDraw.Draw(m).ellipse([round(hi(x0)), round(hi(y0)), round(hi(x1)) - 1, round(hi(y1)) - 1], fill=255)
    return m


def m_circle(c, cx, cy, r, mask=None):
    return m_ellipse(c, cx - r, cy - r, cx + r, cy + r, mask)


def pt(p):
    return (hi(p[0]) - 0.5, hi(p[1]) - 0.5)


def m_poly(c, pts, mask=None):
    m = mask or c.mask()
    ImageDraw.Draw(m).polygon([pt(p) for p in pts], fill=255)
    return m


def m_line(c, pts, width, mask=None, caps=True):
    m = mask or c.mask()
    d = ImageDraw.Draw(m)
    d.line([pt(p) for p in pts], fill=255, width=max(1, int(round(hi(width)))), joint="curve")
    if caps:
        r = hi(width) / 2
        for p in (pts[0], pts[-1]):
            x, y = pt(p)
            d.ellipse([x - r + 0.5, y - r + 0.5, x + r - 0.5, y + r - 0.5], fill=255)
    return m


def m_arc(c, cx, cy, r, a0, a1, width, mask=None, caps=True):
    """A stroked arc of centre-line radius r from angle a0 to a1 (degrees, clockwise
    from 3 o'clock, as the screen's y axis points down)."""
    pts = []
    steps = max(8, int(abs(a1 - a0) / 3))
    for i in range(steps + 1):
        a = math.radians(lerp(a0, a1, i / steps))
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return m_line(c, pts, width, mask, caps)


def m_ring(c, cx, cy, r_out, r_in, mask=None):
    m = mask or c.mask()
    outer = m_circle(c, cx, cy, r_out)
    inner = m_circle(c, cx, cy, r_in)
    return union(m, subtract(outer, inner))


def m_text(c, x, y, text, font_path, px, index=0, anchor="la", mask=None):
    m = mask or c.mask()
    font = ImageFont.truetype(font_path, int(round(hi(px))), index=index)
    ImageDraw.Draw(m).text((hi(x), hi(y)), text, font=font, fill=255, anchor=anchor)
    return m


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        pts.append(polar(cx, cy, r, rot + i * 180.0 / n))
    return pts


def vgrad(c, top, bottom, y0=0, y1=None):
    """A vertical gradient paint over the canvas, 1x rows y0..y1."""
    y1 = c.h if y1 is None else y1
    return ramp_v(c.size, hi(y0), hi(y1), [(0, top), (1, bottom)])


def vgrad_stops(c, stops, y0=0, y1=None):
    y1 = c.h if y1 is None else y1
    return ramp_v(c.size, hi(y0), hi(y1), stops)


def erode(mask, px):
    """Shrinks a mask by px (1x pixels) for inner outlines and highlights."""
    k = int(round(hi(px))) * 2 + 1
    return mask.filter(ImageFilter.MinFilter(k)) if k > 1 else mask


def edge(mask, px):
    """The band of the mask within px (1x) of its edge: an outline that follows it."""
    return subtract(mask, erode(mask, px))


# ---------------------------------------------------------------- writers

def png_bytes(img):
    """An 8-bit RGBA PNG, written without any time or text chunk."""
    assert img.mode == "RGBA"
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=False, compress_level=9)
    return buf.getvalue()


def ico_bmp_entry(img, bpp):
    """One icon image as a DIB: BITMAPINFOHEADER, bottom-up XOR rows, AND mask."""
    w, h = img.size
    px = img.load()
    xor = bytearray()
    row_bytes = ((w * bpp + 31) // 32) * 4
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b, a = px[x, y]
            if bpp == 32:
                row += bytes((b, g, r, a))
            else:
                row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        xor += row
    mask_row = ((w + 31) // 32) * 4
    andm = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(w):
            if px[x, y][3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        andm += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bpp, 0, len(xor) + len(andm), 0, 0, 0, 0)
    return bytes(header + xor + andm)


def ico_bytes(entries):
    """entries: [(size, bpp, data)], data a DIB or a PNG stream."""
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for size, bpp, data in entries:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, bpp, len(data), offset)
        offset += len(data)
    for _, _, data in entries:
        out += data
    return bytes(out)


def lzw_gif(indices, min_code_size):
    """GIF's variable-length LZW over a list of palette indices, as data sub-blocks."""
    clear = 1 << min_code_size
    eoi = clear + 1
    codes = []
    table = {}
    next_code = eoi + 1
    width = min_code_size + 1

    out_bits = []  # (code, width)

    def reset():
        nonlocal table, next_code, width
        table = {(i,): i for i in range(clear)}
        next_code = eoi + 1
        width = min_code_size + 1

    reset()
    out_bits.append((clear, width))
    prefix = ()
    for v in indices:
        cand = prefix + (v,)
        if cand in table:
            prefix = cand
            continue
        out_bits.append((table[prefix], width))
        if next_code < 4096:
            table[cand] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            out_bits.append((clear, width))
            reset()
        prefix = (v,)
    if prefix:
        out_bits.append((table[prefix], width))
    out_bits.append((eoi, width))

    acc = 0
    nbits = 0
    data = bytearray()
    for code, w in out_bits:
        acc |= code << nbits
        nbits += w
        while nbits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        data.append(acc & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def gif_bytes(indices, w, h, palette, transparent_index):
    """A GIF89a of one image with a global colour table and a transparent index."""
    bits = max(1, (len(palette) - 1).bit_length())
    size = 1 << bits
    pal = list(palette) + [(0, 0, 0)] * (size - len(palette))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0)
    for r, g, b in pal:
        out += bytes((r, g, b))
    # Graphic control extension: no disposal, transparent colour flag set.
    out += bytes((0x21, 0xF9, 4, 0x01, 0, 0, transparent_index, 0))
    out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    out += lzw_gif(indices, max(2, bits))
    out += b"\x3B"
    return bytes(out)


def jpeg_bytes(img, quality=92):
    buf = io.BytesIO()
    img.convert("RGB").save(buf, format="JPEG", quality=quality, optimize=False,
                            progressive=False, subsampling=0, dpi=(96, 96))
    return buf.getvalue()


# ---------------------------------------------------------------- caption buttons

CAPTION_H = 19           # the rows (2 .. 20) that the engine takes from every cell
STRIP_W, STRIP_H = 729, 20

# (kind, cell width, normal x) in the engine's order; hover = normal + width + 1,
# pressed = hover + width + 1, and one clear column follows every cell.
CAPTION_CELLS = [
    ("close", 39, 0),
    ("maximise", 28, 120),
    ("restore", 28, 207),
    ("minimise", 28, 294),
    ("menu", 28, 381),
    ("skin", 28, 468),
    ("feedback", 28, 555),
    ("settings", 28, 642),
]

GROUNDS = {
    # look: (top, bottom, border, highlight alpha, glyph)
    "light": ((232, 242, 253), (204, 223, 246), (170, 196, 230), 170, GLYPH),
    "blue": ((104, 170, 240), (56, 128, 222), (38, 100, 190), 110, (255, 255, 255)),
    "deep": ((38, 98, 184), (30, 84, 164), (20, 62, 130), 0, (236, 244, 255)),
    "red": ((238, 100, 90), (214, 60, 52), (176, 40, 34), 110, (255, 255, 255)),
    "darkred": ((172, 42, 36), (148, 30, 26), (112, 20, 18), 0, (255, 236, 234)),
}


def glyph_close(c, cx, cy):
    m = m_line(c, [(cx - 4, cy - 4), (cx + 4, cy + 4)], 1.6)
    return m_line(c, [(cx + 4, cy - 4), (cx - 4, cy + 4)], 1.6, m)


def glyph_maximise(c, cx, cy):
    x0, y0, x1, y1 = cx - 5, cy - 4, cx + 5, cy + 4
    m = m_rect(c, x0, y0, x1, y1)
    return subtract(m, m_rect(c, x0 + 1, y0 + 2, x1 - 1, y1 - 1))


def glyph_restore(c, cx, cy):
    # The back window shows its top and right edges above and beside the front one.
    bx0, by0, bx1, by1 = cx - 2, cy - 5, cx + 5, cy + 1
    back = subtract(m_rect(c, bx0, by0, bx1, by1), m_rect(c, bx0 + 1, by0 + 2, bx1 - 1, by1 - 1))
    fx0, fy0, fx1, fy1 = cx - 5, cy - 2, cx + 2, cy + 4
    front_box = m_rect(c, fx0 - 1, fy0 - 1, fx1 + 1, fy1 + 1)
    back = subtract(back, front_box)
    front = subtract(m_rect(c, fx0, fy0, fx1, fy1), m_rect(c, fx0 + 1, fy0 + 2, fx1 - 1, fy1 - 1))
    return union(back, front)


def glyph_minimise(c, cx, cy):
    return m_rect(c, cx - 5, cy + 2, cx + 5, cy + 4)


def glyph_menu(c, cx, cy):
    # A drop-down box: a framed field with its arrow.
    x0, y0, x1, y1 = cx - 6.5, cy - 4.5, cx + 6.5, cy + 4.5
    frame = subtract(m_rrect(c, x0, y0, x1, y1, 1.5), m_rrect(c, x0 + 1.2, y0 + 1.2, x1 - 1.2, y1 - 1.2, 0.8))
    arrow = m_poly(c, [(cx - 3.2, cy - 1.2), (cx + 3.2, cy - 1.2), (cx, cy + 2.2)])
    return union(frame, arrow)


def glyph_skin(c, cx, cy):
    pts = [(-2.7, -5.5), (-8.0, -2.9), (-6.3, 0.9), (-4.6, 0.1), (-4.6, 5.5), (4.6, 5.5),
           (4.6, 0.1), (6.3, 0.9), (8.0, -2.9), (2.7, -5.5), (1.6, -4.0), (0.0, -3.4), (-1.6, -4.0)]
    return m_poly(c, [(cx + x, cy + y) for x, y in pts])


def glyph_feedback(c, cx, cy):
    x0, y0, x1, y1 = cx - 6.5, cy - 5, cx + 6.5, cy + 3.2
    body = m_rrect(c, x0, y0, x1, y1, 2.6)
    tail = m_poly(c, [(cx - 3.6, y1 - 1), (cx - 0.6, y1 - 1), (cx - 4.4, cy + 6.2)])
    shape = union(body, tail)
    inner = union(m_rrect(c, x0 + 1.3, y0 + 1.3, x1 - 1.3, y1 - 1.3, 1.4),
                  m_poly(c, [(cx - 3.0, y1 - 1.6), (cx - 1.6, y1 - 1.6), (cx - 3.5, cy + 4.0)]))
    m = subtract(shape, inner)
    for dx in (-3, 0, 3):
        m_circle(c, cx + dx, cy - 1.0, 0.95, m)
    return m


def glyph_gear(c, cx, cy, r_out=6.4, r_mid=4.7, r_hole=1.9, teeth=8):
    pts = []
    step = 360.0 / teeth
    for i in range(teeth):
        a = i * step - 90
        for da, r in ((-step * 0.26, r_mid), (-step * 0.16, r_out), (step * 0.16, r_out), (step * 0.26, r_mid)):
            pts.append(polar(cx, cy, r, a + da))
    m = m_poly(c, pts)
    m = union(m, m_circle(c, cx, cy, r_mid + 0.2))
    return subtract(m, m_circle(c, cx, cy, r_hole))


GLYPHS = {
    "close": glyph_close, "maximise": glyph_maximise, "restore": glyph_restore,
    "minimise": glyph_minimise, "menu": glyph_menu, "skin": glyph_skin,
    "feedback": glyph_feedback, "settings": glyph_gear,
}


def caption_cell(kind, width, look):
    top, bottom, border, hl, glyph_colour = GROUNDS[look]
    c = Canvas(width, CAPTION_H)
    # The ground keeps one clear pixel at each side so that neighbouring buttons, which
    # the engine lays edge to edge, read as separate keys.
    ground = m_rrect(c, 1, 1, width - 1, CAPTION_H - 1, 3)
    c.fill(ground, vgrad(c, top, bottom, 1, CAPTION_H - 1))
    c.fill(edge(ground, 1), rgba(border))
    if hl:
        inner = erode(ground, 1)
        c.fill(subtract(inner, shift(inner, 0, hi(1))), rgba((255, 255, 255), hl))
    else:
        # Pressed: light falls on the lower lip, the top edge is in shade.
        inner = erode(ground, 1)
        c.fill(subtract(inner, shift(inner, 0, hi(1))), rgba((0, 0, 0), 60))
    if kind == "close" and look == "light":
        glyph_colour = GREY
    cx, cy = width / 2.0, CAPTION_H / 2.0
    g = GLYPHS[kind](c, cx, cy)
    if glyph_colour[0] > 200:
        c.shadow(g, offset=(0, 1), blur=0, colour=(0, 0, 0), alpha=70)
    else:
        c.shadow(g, offset=(0, 1), blur=0, colour=(255, 255, 255), alpha=150)
    c.fill(g, rgba(glyph_colour))
    return c.result()


def caption_strip():
    strip = Image.new("RGBA", (STRIP_W, STRIP_H), (0, 0, 0, 0))
    for kind, width, x in CAPTION_CELLS:
        looks = ("light", "red", "darkred") if kind == "close" else ("light", "blue", "deep")
        for i, look in enumerate(looks):
            strip.alpha_composite(caption_cell(kind, width, look), (x + i * (width + 1), 2))
    return strip


# ---------------------------------------------------------------- the program logo

def logo_canvas(size, detail=None):
    """The program logo: a blue globe circled by a gold orbit, lit from the upper left.
    detail (0 .. 1) thins out the globe's grid at small sizes."""
    c = Canvas(size, size)
    s = size / 32.0  # the logo is designed on a 32-pixel grid
    detail = (1.0 if size >= 48 else 0.6 if size >= 32 else 0.0) if detail is None else detail
    cx, cy, r = 16 * s, 16.4 * s, 11.6 * s

    # The orbit: a tilted ellipse ring whose back half passes behind the globe.
    def orbit_mask(front):
        m = c.mask()
        rx, ry, tilt = 15.2 * s, 5.6 * s, -24.0
        w = max(1.3, 2.3 * s)
        pts = []
        for i in range(181):
            t = math.radians(i * 2.0)
            x, y = rx * math.cos(t), ry * math.sin(t)
            a = math.radians(tilt)
            pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a), math.sin(t)))
        segs = [p for p in pts]
        run = []
        for p in segs:
            if (p[2] >= 0) == front:
                run.append((p[0], p[1]))
            elif run:
                if len(run) > 1:
                    m_line(c, run, w, m, caps=False)
                run = []
        if len(run) > 1:
            m_line(c, run, w, m, caps=False)
        return m

    gold = vgrad(c, GOLD_LIGHT, GOLD_DEEP, 2 * s, 30 * s)
    back = orbit_mask(False)
    c.fill(back, gold)

    globe = m_circle(c, cx, cy, r)
    c.shadow(globe, offset=(0, 0.6 * s), blur=0.8 * s, alpha=70)
    c.fill(globe, ramp_radial(c.size, hi(cx - 4.5 * s), hi(cy - 5.5 * s), hi(r * 1.75),
                              [(0, (150, 206, 255)), (0.45, BLUE), (1, BLUE_INK)]))
    if detail > 0:
        grid = c.mask()
        lw = max(0.9, 0.9 * s)
        for k in (-0.55, 0.0, 0.55):
            # parallels
            yy = cy + k * r
            half = math.sqrt(max(0.0, r * r - (k * r) ** 2))
            m_line(c, [(cx - half, yy), (cx + half, yy)], lw, grid, caps=False)
        for k in (0.42, 0.85):
            m = c.mask()
            rx = r * k
            ImageDraw.Draw(m).ellipse([hi(cx - rx), hi(cy - r), hi(cx + rx), hi(cy + r)], outline=255,
                                      width=max(1, int(round(hi(lw)))))
            grid = union(grid, m)
        m_line(c, [(cx, cy - r), (cx, cy + r)], lw, grid, caps=False)
        grid = multiply(grid, erode(globe, 0.6 * s))
        c.fill(grid, rgba((200, 230, 255), int(110 * detail)))
    # The highlight: a soft crescent of light on the upper left of the globe.
    hl = multiply(m_ellipse(c, cx - r * 0.78, cy - r * 0.92, cx + r * 0.42, cy - r * 0.02), globe)
    c.fill(hl, ramp_v(c.size, hi(cy - r), hi(cy), [(0, (255, 255, 255, 150)), (1, (255, 255, 255, 0))]))
    c.fill(edge(globe, max(0.7, 0.6 * s)), rgba(BLUE_INK, 200))

    front = orbit_mask(True)
    c.shadow(front, offset=(0, 0.5 * s), blur=0.5 * s, colour=BLUE_INK, alpha=120)
    c.fill(front, gold)
    return c


def logo(size):
    return logo_canvas(size).result()


# ---------------------------------------------------------------- small form pictures

def tab_new_page():
    """16 x 16: a new page (folded corner) with a gold star."""
    c = Canvas(16, 16)
    page = m_poly(c, [(2.5, 1), (10, 1), (13.5, 4.5), (13.5, 15), (2.5, 15)])
    c.shadow(page, offset=(0, 0.6), blur=0.5, alpha=60)
    c.fill(page, vgrad(c, (255, 255, 255), (232, 240, 250), 1, 15))
    c.fill(edge(page, 1), rgba((132, 150, 176)))
    fold = m_poly(c, [(9.5, 1), (13.5, 5), (9.5, 5)])
    c.fill(fold, vgrad(c, (214, 226, 242), (188, 204, 226), 1, 5))
    c.fill(edge(fold, 0.8), rgba((132, 150, 176)))
    for y in (7, 9.5):
        c.fill(m_rect(c, 4.5, y, 9, y + 1), rgba((176, 192, 214)))
    star = m_poly(c, star_points(10.6, 11.0, 5.2, 2.2))
    c.shadow(star, offset=(0, 0.5), blur=0.4, colour=GOLD_DEEP, alpha=120)
    c.fill(star, vgrad(c, GOLD_LIGHT, GOLD, 6, 16))
    c.fill(edge(star, 0.7), rgba(GOLD_DEEP, 220))
    return c.result()


def tab_close_gif():
    """16 x 16 GIF: a grey x on white; white is the transparent colour."""
    c = Canvas(16, 16)
    x = m_line(c, [(4.5, 4.5), (11.5, 11.5)], 1.9)
    x = m_line(c, [(11.5, 4.5), (4.5, 11.5)], 1.9, x)
    c.fill(x, rgba(GREY))
    img = c.result()
    # Flatten onto white with few grey levels: the unit keys out white, so every pixel
    # that is not exactly white stays visible.
    levels = [(255, 255, 255)]
    for k in range(1, 8):
        levels.append(mix((255, 255, 255), GREY, k / 7.0)[:3])
    px = img.load()
    indices = []
    for y in range(16):
        for x_ in range(16):
            a = px[x_, y][3] / 255.0
            k = int(round(a * 7))
            indices.append(k)
    return gif_bytes(indices, 16, 16, levels, 0)


def shield_shape(c, x0, y0, w, h):
    """A heater shield in the box (x0, y0, w, h): straight top with soft shoulders,
    curving to a point at the bottom."""
    pts = []
    top = y0 + h * 0.12
    pts.append((x0 + w * 0.5, y0))
    # right half: shoulder, flank, point
    for i in range(0, 11):
        t = i / 10.0
        pts.append((x0 + w * (0.5 + 0.5 * t), y0 + (top - y0) * t * t * 0.9 + (h * 0.02 if i else 0)))
    for i in range(1, 21):
        t = i / 20.0
        # flank from the shoulder down to the point, as a quarter-ellipse bulge
        x = x0 + w * (0.5 + 0.5 * math.cos(t * math.pi / 2) ** 0.8)
        y = top + (y0 + h - top) * math.sin(t * math.pi / 2) ** 1.4
        pts.append((x, y))
    right = pts[1:]
    left = [(2 * (x0 + w * 0.5) - x, y) for x, y in reversed(right)]
    return m_poly(c, [pts[0]] + right + left)


def shield_ico_image():
    """16 x 16: the About form's shield, green with a white tick."""
    c = Canvas(16, 16)
    sh = shield_shape(c, 2, 1, 12, 14.2)
    c.shadow(sh, offset=(0, 0.5), blur=0.5, alpha=60)
    c.fill(sh, vgrad(c, GREEN_LIGHT, GREEN_DEEP, 1, 15))
    c.fill(edge(sh, 0.8), rgba(GREEN_DEEP))
    tick = m_line(c, [(5.0, 8.2), (7.2, 10.4), (11.0, 5.6)], 1.7)
    c.fill(tick, rgba((255, 255, 255)))
    return c.result()


def browser_form_icon():
    """32 x 32: the browser window's icon, the globe on a window tile. Opaque inside the
    tile, since a 24-bit icon has only its one-bit mask for transparency."""
    c = Canvas(32, 32)
    tile = m_rrect(c, 1, 2, 31, 30, 4)
    c.fill(tile, vgrad(c, (252, 253, 255), (222, 232, 245), 2, 30))
    bar = multiply(m_rect(c, 1, 2, 31, 8), tile)
    c.fill(bar, vgrad(c, BLUE_LIGHT, BLUE, 2, 8))
    c.fill(edge(tile, 1), rgba(BLUE_DEEP))
    for i, x in enumerate((24, 27.5)):
        m_circle(c, x, 5, 1.1, None)
        c.fill(m_circle(c, x, 5, 1.1), rgba((255, 255, 255), 220))
    g = logo_canvas(20, detail=0.6)
    c.paste(g, 6, 9)
    img = c.result()
    # The tile's own edge decides the mask; the inside is fully opaque.
    px = img.load()
    out = Image.new("RGBA", img.size)
    po = out.load()
    for y in range(32):
        for x in range(32):
            r, gg, b, a = px[x, y]
            if a >= 128:
                # flatten the anti-aliased rim onto the page colour it would show on
                k = a / 255.0
                po[x, y] = (int(round(r * k + 255 * (1 - k))), int(round(gg * k + 255 * (1 - k))),
                            int(round(b * k + 255 * (1 - k))), 255)
            else:
                po[x, y] = (0, 0, 0, 0)
    return out


def background_tile():
    """700 x 300: the About and Settings forms' tiled ground. Light and quiet, and
    seamless in both directions, since the About form is taller than the tile."""
    w, h = 700, 300
    img = Image.new("RGB", (w, h))
    px = img.load()
    base = (244, 248, 253)
    for y in range(h):
        for x in range(w):
            u, v = x / w, y / h
            # Soft diagonal swells; whole periods across the tile keep the edges seamless.
            s = (math.sin(2 * math.pi * (2 * u + v)) * 0.55
                 + math.sin(2 * math.pi * (3 * u - 2 * v) + 1.3) * 0.30
                 + math.sin(2 * math.pi * (1 * u + 3 * v) + 0.4) * 0.15)
            # A faint ribbon of light running with the swells.
            ribbon = math.exp(-((math.sin(2 * math.pi * (2 * u + v) + 0.9)) ** 2) * 6.0)
            r = base[0] + s * 6.0 + ribbon * 3.0
            g = base[1] + s * 4.5 + ribbon * 3.0
            b = base[2] + s * 2.0 + ribbon * 2.0
            px[x, y] = (max(0, min(255, int(round(r)))), max(0, min(255, int(round(g)))),
                        max(0, min(255, int(round(b)))))
    return img


# ---------------------------------------------------------------- the files

def build():
    """Every generated file as {repository path: bytes}."""
    files = {}
    files["engine/res/caption_buttons.png"] = png_bytes(caption_strip())

    files["forms/pictures/main_frame.ico"] = ico_bytes([(128, 32, ico_bmp_entry(logo(128), 32))])
    files["forms/pictures/browser_form.ico"] = ico_bytes([(32, 24, ico_bmp_entry(browser_form_icon(), 24))])
    files["forms/pictures/tab_logo.png"] = png_bytes(logo(16))
    files["forms/pictures/tab_new.png"] = png_bytes(tab_new_page())
    files["forms/pictures/tab_close.gif"] = tab_close_gif()
    files["forms/pictures/shield.ico"] = ico_bytes([(16, 32, ico_bmp_entry(shield_ico_image(), 32))])
    files["forms/pictures/background.jpg"] = jpeg_bytes(background_tile())

    # The program's own icon: small sizes as DIBs (every Windows reads those), the large
    # one as PNG, as Windows Vista and later expect for 256 pixels.
    entries = [(n, 32, ico_bmp_entry(logo(n), 32)) for n in (16, 32, 48)]
    entries.append((256, 32, png_bytes(logo(256))))
    files["app/res/kestow.ico"] = ico_bytes(entries)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                    help="root of the tree to write (default: the repository)")
    args = ap.parse_args()
    for path, data in sorted(build().items()):
        full = os.path.join(args.out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        print("%-36s %7d bytes" % (path, len(data)))


if __name__ == "__main__":
    main()
