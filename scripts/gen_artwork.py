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

    def fill(self, mask, paint):
        if isinstance(paint, tuple):
            src = Image.new("RGBA", self.size, rgba(paint) if len(paint) == 3 else paint)
        else:
            src = paint
        a = src.getchannel("A")
        if mask is not None:
            # Partial mask values scale the paint's alpha: the anti-aliased edges.
            a = multiply(a, mask)
        layer = src.copy()
        layer.putalpha(a)
        self.img.alpha_composite(layer)

    def shadow(self, mask, offset=(0, 1), blur=1.0, colour=(0, 0, 0), alpha=70, clip=None):
        m = mask.filter(ImageFilter.GaussianBlur(hi(blur))) if blur > 0 else mask
        m = shift(m, hi(offset[0]), hi(offset[1]))
        if clip is not None:
            m = multiply(m, clip)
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
    """A stroke along pts with round joins: each segment as its own quadrilateral and a
    disc at every joint, so thick strokes have no hairline gaps where segments meet."""
    m = mask or c.mask()
    d = ImageDraw.Draw(m)
    r = width / 2.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy)
        if n == 0:
            continue
        nx, ny = -dy / n * r, dx / n * r
        d.polygon([pt((x0 + nx, y0 + ny)), pt((x1 + nx, y1 + ny)), pt((x1 - nx, y1 - ny)), pt((x0 - nx, y0 - ny))],
                  fill=255)
    joints = pts[1:-1] + ([pts[0], pts[-1]] if caps else [])
    for x, y in joints:
        m_circle(c, x, y, r, m)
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
        w = max(1.4, 2.7 * s)
        pts = []
        for i in range(181):
            t = math.radians(i * 2.0)
            x, y = rx * math.cos(t), ry * math.sin(t)
            a = math.radians(tilt)
            pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a), math.sin(t)))
        run = []
        for p in pts:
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
    # The orbit's shadow falls on the globe only, not on the orbit's own back half.
    c.shadow(front, offset=(0, 0.5 * s), blur=0.5 * s, colour=BLUE_INK, alpha=120, clip=globe)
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
    for x in (24, 27.5):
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


# ---------------------------------------------------------------- toolbar images

def glossy(c, shape, top, bottom, rim, y0, y1, gloss=150, shadow=True):
    """Fills a shape the theme's way: soft shadow below, vertical body gradient, a gloss
    on the upper half and a darker rim, all lit from above."""
    if shadow:
        c.shadow(shape, offset=(0, 1.0), blur=1.0, colour=(16, 40, 80), alpha=80)
    c.fill(shape, vgrad(c, top, bottom, y0, y1))
    if gloss:
        inner = erode(shape, 1.4)
        mid = y0 + (y1 - y0) * 0.52
        c.fill(multiply(inner, m_rect(c, 0, y0, c.w, mid)),
               ramp_v(c.size, hi(y0), hi(mid), [(0, (255, 255, 255, gloss)), (1, (255, 255, 255, 20))]))
    c.fill(edge(shape, 1.0), rgba(rim, 230))


def arrow_shape(c, tip_x, cx_y, length, head_h, shaft_h, head_len, direction):
    """A chunky arrow with rounded corners. direction -1 points left, +1 right."""
    d = direction
    tail_x = tip_x - d * length
    neck_x = tip_x - d * head_len
    pts = [(tip_x, cx_y), (neck_x, cx_y - head_h / 2), (neck_x, cx_y - shaft_h / 2),
           (tail_x, cx_y - shaft_h / 2), (tail_x, cx_y + shaft_h / 2), (neck_x, cx_y + shaft_h / 2),
           (neck_x, cx_y + head_h / 2)]
    m = m_poly(c, pts)
    # Round every corner a little: blur and threshold at the mid level.
    m = m.filter(ImageFilter.GaussianBlur(hi(1.1))).point(lambda v: 0 if v < 100 else min(255, (v - 100) * 4))
    return m


def nav_arrow(w, h, direction):
    c = Canvas(w, h)
    cy = h / 2.0 + 0.5
    if direction < 0:
        m = arrow_shape(c, 4, cy, 49, 34, 16, 23, -1)
    else:
        m = arrow_shape(c, w - 4, cy, 49, 33, 15.5, 22.5, +1)
    glossy(c, m, BLUE_LIGHT, BLUE_DEEP, BLUE_INK, cy - 17, cy + 17, gloss=170)
    return c.result()


def home_icon():
    c = Canvas(30, 30)
    # The house body, a chimney behind the roof, the roof and a door.
    body = m_rect(c, 7, 13, 23, 26.5)
    glossy(c, body, (255, 255, 255), (214, 226, 242), (120, 140, 170), 13, 26.5, gloss=0)
    door = m_rrect(c, 12.5, 17.5, 17.5, 26.5, 1.2)
    c.fill(door, vgrad(c, GOLD_LIGHT, GOLD_DEEP, 17.5, 26.5))
    c.fill(edge(door, 0.8), rgba(GOLD_DEEP))
    chimney = m_rect(c, 19.5, 5.5, 22.5, 11)
    glossy(c, chimney, BLUE, BLUE_DEEP, BLUE_INK, 5.5, 11, gloss=0, shadow=False)
    roof = m_line(c, [(4, 15), (15, 4.8), (26, 15)], 3.6)
    glossy(c, roof, BLUE_LIGHT, BLUE_DEEP, BLUE_INK, 3, 17, gloss=130)
    return c.result()


def circular_arrow(c, cx, cy, r, a0, a1, width, head):
    """An arc from a0 to a1 (degrees, clockwise) with an arrowhead at a1, as one mask."""
    m = m_arc(c, cx, cy, r, a0, a1 - 6, width, caps=False)
    a = math.radians(a1)
    tip_dir = (-math.sin(a), math.cos(a))  # clockwise tangent
    base = polar(cx, cy, r, a1 - 12)
    px, py = base
    tip = (px + tip_dir[0] * head * 1.1, py + tip_dir[1] * head * 1.1)
    nx, ny = math.cos(a), math.sin(a)
    pts = [tip, (px + nx * head * 0.95, py + ny * head * 0.95), (px - nx * head * 0.95, py - ny * head * 0.95)]
    m_poly(c, pts, m)
    # Soften the tail end.
    m_circle(c, *polar(cx, cy, r, a0), width / 2, m)
    return m


def refresh_icon():
    c = Canvas(30, 30)
    cx, cy, r = 15, 15.5, 9.2
    m = circular_arrow(c, cx, cy, r, -170, -38, 3.6, 4.6)
    m = union(m, circular_arrow(c, cx, cy, r, 10, 142, 3.6, 4.6))
    glossy(c, m, GREEN_LIGHT, GREEN_DEEP, GREEN_DEEP, 3, 28, gloss=120)
    return c.result()


def return_arrow_icon():
    c = Canvas(30, 30)
    # Up from the lower right, bending round to the left, the head pointing left.
    cx, cy, r = 15.5, 15.0, 7.0
    path = [(22.5, 26.0), (22.5, cy)]
    for i in range(1, 10):
        a = math.radians(-10 * i)
        path.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    m = m_line(c, path, 3.8)
    hx, hy = cx + 0.5, cy - r
    m = union(m, m_poly(c, [(hx - 9.5, hy), (hx, hy - 6.0), (hx, hy + 6.0)]))
    glossy(c, m, GREEN_LIGHT, GREEN_DEEP, GREEN_DEEP, 2, 27, gloss=120)
    return c.result()


def favorites_icon():
    # The folder keeps to the left part of its picture: the address field begins four
    # pixels before this button's right edge.
    c = Canvas(30, 30)
    back = m_poly(c, [(1.5, 7.5), (1.5, 5.5), (9.0, 5.5), (11.0, 7.5), (23.0, 7.5), (23.0, 25), (1.5, 25)])
    back = back.filter(ImageFilter.GaussianBlur(hi(0.5))).point(lambda v: 0 if v < 90 else min(255, (v - 90) * 3))
    glossy(c, back, (250, 200, 80), GOLD_DEEP, (176, 116, 12), 5.5, 25, gloss=0)
    front = m_poly(c, [(0.8, 11), (24.2, 11), (22.8, 25), (2.2, 25)])
    glossy(c, front, GOLD_LIGHT, (242, 184, 52), (190, 130, 14), 11, 25, gloss=140, shadow=False)
    star = m_poly(c, star_points(12.5, 18.2, 6.4, 2.7))
    c.shadow(star, offset=(0, 0.6), blur=0.5, colour=(150, 80, 0), alpha=120)
    c.fill(star, vgrad(c, (255, 176, 40), (226, 110, 10), 11.5, 25))
    c.fill(edge(star, 0.8), rgba((178, 86, 6), 230))
    c.fill(multiply(erode(star, 1.2), m_rect(c, 0, 11, 30, 17.5)), rgba((255, 240, 190), 90))
    return c.result()


def blacklist_icon():
    c = Canvas(32, 33)
    # Kept clear of its left edge, where the address field ends.
    sh = shield_shape(c, 4, 1.5, 25, 30)
    c.shadow(sh, offset=(0, 1.0), blur=1.0, colour=(16, 40, 80), alpha=80)
    c.fill(sh, vgrad(c, BLUE, BLUE_INK, 1.5, 31.5))
    inner = erode(sh, 2.2)
    # White field on the right half and in the lower left quarter, blue elsewhere:
    # the shield reads as blue and white even at a glance.
    c.fill(inner, vgrad(c, (255, 255, 255), (222, 234, 248), 1.5, 31.5))
    q = union(multiply(inner, m_rect(c, 0, 0, 16.5, 14)), multiply(inner, m_rect(c, 16.5, 14, 32, 33)))
    c.fill(q, vgrad(c, BLUE_LIGHT, BLUE_DEEP, 1.5, 31.5))
    gl = multiply(erode(sh, 1.2), m_rect(c, 0, 0, 32, 14))
    c.fill(gl, ramp_v(c.size, hi(1.5), hi(14), [(0, (255, 255, 255, 110)), (1, (255, 255, 255, 10))]))
    c.fill(edge(sh, 1.0), rgba(BLUE_INK))
    return c.result()


def go_button():
    c = Canvas(40, 20)
    body = m_rrect(c, 1, 1, 39, 19, 4)
    c.shadow(body, offset=(0, 0.8), blur=0.6, colour=(16, 40, 80), alpha=70)
    c.fill(body, vgrad(c, (98, 166, 240), (36, 108, 208), 1, 19))
    inner = erode(body, 1)
    c.fill(multiply(inner, m_rect(c, 0, 1, 40, 10)),
           ramp_v(c.size, hi(1), hi(10), [(0, (255, 255, 255, 120)), (1, (255, 255, 255, 25))]))
    c.fill(edge(body, 1), rgba(BLUE_INK, 235))
    img = c.result()
    # The label is rendered at its own size with the font's hinting, which keeps the
    # strokes of the two characters sharp at twelve pixels.
    label = Image.new("L", (40, 20), 0)
    font = ImageFont.truetype(ZENHEI, 12, index=0)
    d = ImageDraw.Draw(label)
    bbox = d.textbbox((0, 0), "跳转", font=font)
    tx = (40 - (bbox[2] - bbox[0])) // 2 - bbox[0]
    ty = (20 - (bbox[3] - bbox[1])) // 2 - bbox[1]
    d.text((tx, ty), "跳转", font=font, fill=255)
    shadow = Image.new("RGBA", (40, 20), (10, 40, 100, 0))
    shadow.putalpha(shift(label, 0, 1).point(lambda v: v * 110 // 255))
    img.alpha_composite(shadow)
    white = Image.new("RGBA", (40, 20), (255, 255, 255, 0))
    white.putalpha(label)
    img.alpha_composite(white)
    return img


def about_word():
    c = Canvas(60, 22)
    font_px = 17
    m = m_text(c, 30, 11.5, "WEB", DEJAVU_BOLD, font_px, anchor="mm")
    outline = m.filter(ImageFilter.MaxFilter(int(hi(1.2)) * 2 + 1))
    c.shadow(outline, offset=(0, 1.0), blur=0.8, colour=(16, 40, 80), alpha=60)
    c.fill(outline, rgba(BLUE_DEEP, 235))
    c.fill(m, vgrad(c, (196, 230, 255), (110, 184, 248), 3, 19))
    c.fill(multiply(m, m_rect(c, 0, 0, 60, 10.5)), rgba((255, 255, 255), 90))
    return c.result()


TOOLBAR = [
    # file, fixed size, painter
    ("back.png", (57, 44), lambda: nav_arrow(57, 44, -1)),
    ("forward.png", (57, 43), lambda: nav_arrow(57, 43, +1)),
    ("home.png", (30, 30), home_icon),
    ("refresh.png", (30, 30), refresh_icon),
    ("go.png", (40, 20), go_button),
    ("return_arrow.png", (30, 30), return_arrow_icon),
    ("favorites.png", (30, 30), favorites_icon),
    ("blacklist.png", (32, 33), blacklist_icon),
    ("about.png", (60, 22), about_word),
]


# ---------------------------------------------------------------- the main frame's skin

# The engine draws the skin at its natural size at the frame margin (5, 5) and fades its
# right and bottom 100 pixels into the back colour, which it samples at 85 % of the
# skin's width and height. The skin is therefore 100 pixels wider and taller than the
# frame's visible 775 x 557: the fade falls outside the frame at its own size and only
# shows when the frame is maximised, where it melts the layout into the plain chrome.
SKIN_W, SKIN_H = 880, 660
FRAME_MARGIN = 5

# Places over the frame, in frame (window) pixels; the skin's own pixels are these
# minus the margin.
ADDRESS_FIELD = (248, 28, 636, 55)   # around the address popup at (250, 30), 384 x 23
TOOLBAR_BOTTOM = 90                  # the browser form's rule lies at 90 and 91
PAGE_TOP = 128                       # the web view's top
STATUS_TOP = 544                     # two rows above the status popup at 546
STATUS_BOTTOM = 562                  # the frame's region ends at 562


def skin():
    m = FRAME_MARGIN
    w, h = SKIN_W, SKIN_H
    img = Image.new("RGBA", (w, h), rgba(CHROME))
    d = ImageDraw.Draw(img)

    def band(y0, y1, top, bottom):
        """A vertical gradient over whole rows, in frame coordinates."""
        for y in range(y0, y1):
            t = (y - y0) / max(1, (y1 - y0 - 1))
            d.line([(0, y - m), (w - 1, y - m)], fill=mix(top, bottom, t))

    def hline(y, colour, x0=0, x1=None):
        x1 = w if x1 is None else x1
        d.line([(x0 - m if x0 else 0, y - m), (x1 - m - 1, y - m)], fill=rgba(colour) if len(colour) == 3 else colour)

    # Caption and toolbar: light from above, the top rows brightest.
    band(m, TOOLBAR_BOTTOM, CHROME_TOP, CHROME)
    # The rule between the toolbar and the tabs, drawn as the browser form draws its own.
    hline(TOOLBAR_BOTTOM, CHROME_LINE)
    hline(TOOLBAR_BOTTOM + 1, (250, 252, 255))
    # Tab row: the plain chrome the tabs stand on.
    band(TOOLBAR_BOTTOM + 2, PAGE_TOP, (232, 239, 248), CHROME)
    # The page well behind the web view.
    d.rectangle([0, PAGE_TOP - 1 - m, w - 1, STATUS_TOP - 1 - m], fill=rgba((196, 208, 226)))
    d.rectangle([1, PAGE_TOP - m, w - 1, STATUS_TOP - 2 - m], fill=rgba(PAGE))
    # Status line.
    band(STATUS_TOP, STATUS_BOTTOM, (240, 244, 250), STATUS)
    hline(STATUS_TOP, CHROME_LINE)
    hline(STATUS_TOP + 1, (252, 253, 255))

    # The address field: a recessed white well, shaded inside along its top and lit
    # along its lower outside edge.
    c = Canvas(w, 80)
    x0, y0, x1, y1 = (v - m for v in ADDRESS_FIELD)
    lip = m_rrect(c, x0, y0 + 1, x1, y1 + 1, 4)
    field = m_rrect(c, x0, y0, x1, y1, 4)
    c.fill(subtract(lip, field), rgba((255, 255, 255), 200))
    c.fill(field, rgba((255, 255, 255)))
    inner = erode(field, 1)
    c.fill(subtract(inner, shift(inner, 0, hi(1))), rgba((0, 30, 80), 28))
    c.fill(subtract(inner, shift(inner, 0, hi(2))), rgba((0, 30, 80), 12))
    c.fill(edge(field, 1), rgba((150, 172, 204)))
    img.alpha_composite(c.result(), (0, 0))

    # Everything from the fade's start on is the back colour, so that the engine's
    # sample at 85 % finds exactly the chrome.
    d.rectangle([0, STATUS_BOTTOM - m, w - 1, h - 1], fill=rgba(CHROME))
    return img


# ---------------------------------------------------------------- the files

def build():
    """Every generated file as {repository path: bytes}."""
    files = {}
    files["engine/res/caption_buttons.png"] = png_bytes(caption_strip())
    files["Resource/skin.png"] = png_bytes(skin())
    for name, size, paint in TOOLBAR:
        img = paint()
        assert img.size == size, name
        files["app/res/toolbar/" + name] = png_bytes(img)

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

    # The skin pack carries the pictures that make up the main frame's look: the skin,
    # the caption strip and the toolbar, in that order.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import pack_skin
    parts = [files["Resource/skin.png"], files["engine/res/caption_buttons.png"]]
    parts += [files["app/res/toolbar/" + name] for name, _, _ in TOOLBAR]
    files["Resource/Resu.rdb"] = pack_skin.pack(parts)
    return files


# ---------------------------------------------------------------- contact sheet

def frame_preview(files, width=784, height=566, maximised=False):
    """The main frame as the engine composes it, with the address bar, tabs, page and
    status line laid over it where the browser puts them: for judging the theme."""
    m = 0 if maximised else FRAME_MARGIN
    W, H = width, height
    sk = Image.open(io.BytesIO(files["Resource/skin.png"])).convert("RGBA")
    back = sk.getpixel((int(sk.width * 0.85), int(sk.height * 0.85)))[:3]
    img = Image.new("RGBA", (W, H), rgba(back))
    img.alpha_composite(sk, (m, m)) if sk.width + m <= W and sk.height + m <= H else \
        img.alpha_composite(sk.crop((0, 0, min(sk.width, W - m), min(sk.height, H - m))), (m, m))
    # The fade bands, as the engine lays them.
    bw = 100 if sk.width > 100 else sk.width // 2
    bh = 100 if sk.height > 100 else sk.height // 2
    over = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    po = over.load()
    for y in range(sk.height + m - bh + 1, min(H, sk.height + m)):
        a = int(255 * (y - (sk.height + m - bh + 1)) / bh)
        for x in range(m, min(W, sk.width + m)):
            po[x, y] = rgba(back, a)
    img.alpha_composite(over)
    over = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    po = over.load()
    for x in range(sk.width + m - bw + 1, min(W, sk.width + m)):
        a = int(255 * (x - (sk.width + m - bw + 1)) / bw)
        for y in range(m, min(H, sk.height + m)):
            po[x, y] = rgba(back, a)
    img.alpha_composite(over)
    d = ImageDraw.Draw(img)
    # Frame lines.
    d.rounded_rectangle([m, m, W - m - 1, H - m - 1], radius=3, outline=(0, 0, 0, 120))
    d.rounded_rectangle([m + 1, m + 1, W - m - 2, H - m - 2], radius=2, outline=(255, 255, 255, 70))
    # Icon and title.
    ico = logo(16)
    img.alpha_composite(ico, (m + 6, m + 6))
    font = ImageFont.truetype(ZENHEI, 12)
    d.text((m + 28, m + 6 + 2), "Quenby安全浏览器", font=font, fill=(0, 0, 0, 225))
    # Caption buttons, right to left: close, maximise, minimise, menu, skin, feedback, settings.
    strip = Image.open(io.BytesIO(files["engine/res/caption_buttons.png"])).convert("RGBA")
    x = W - m - 3 - 39
    img.alpha_composite(strip.crop((0, 2, 39, 21)), (x, m + 1))
    for nx in (207 if maximised else 120, 294, 381, 468, 555, 642):
        x -= 28
        img.alpha_composite(strip.crop((nx, 2, nx + 28, 21)), (x, m + 1))
    # Toolbar buttons: picture centred in (x + 4, y + 4, w - 8, its height).
    ax, aw = 250, W - 400
    places = {"back.png": (20, 20, 60), "forward.png": (75, 18, 60), "home.png": (130, 18, 30),
              "refresh.png": (162, 22, 30), "go.png": (ax + aw + 31, 25, 40),
              "return_arrow.png": (193, 18, 30), "favorites.png": (224, 18, 30),
              "blacklist.png": (ax + aw, 18, 30), "about.png": (W - 80, 25, 60)}
    for name, (bx, by, bwid) in places.items():
        pic = Image.open(io.BytesIO(files["app/res/toolbar/" + name])).convert("RGBA")
        px_ = bx + 4 + (bwid - 8 - pic.width) // 2
        img.alpha_composite(pic, (px_, by + 4))
    # Address edit: a white box with a one-pixel frame, cut off at the popup's right edge.
    d.rectangle([ax, 30, ax + aw - 1, 51], fill=(255, 255, 255, 255))
    d.rectangle([ax, 30, ax + aw + 8, 51], outline=(100, 100, 100, 255))
    img.paste(img.crop((ax + aw, 30, ax + aw + 9, 52)).point(lambda v: v), (ax + aw, 30))
    d.text((ax + 4, 34), "http://www.kestow.example/", font=ImageFont.truetype(ZENHEI, 13), fill=(0, 0, 0, 255))
    # Browser form: its rule, one tab and the new-tab tab, the page.
    bx, by = 3, 80
    d.line([(bx + 1, by + 10), (W - 1, by + 10)], fill=(160, 160, 160, 255))
    d.line([(bx + 1, by + 11), (W - 1, by + 11)], fill=(255, 255, 255, 255))
    d.rectangle([bx + 1 + 2, by + 14 + 2, bx + 1 + 150, by + 14 + 33], fill=(252, 252, 252, 255), outline=(150, 160, 175, 255))
    img.alpha_composite(logo(16), (bx + 10, by + 14 + 10))
    d.text((bx + 30, by + 14 + 11), "空白页", font=font, fill=(0, 0, 0, 255))
    d.rectangle([bx + 152, by + 14 + 4, bx + 180, by + 14 + 33], fill=(236, 236, 236, 255), outline=(150, 160, 175, 255))
    img.alpha_composite(Image.open(io.BytesIO(files["forms/pictures/tab_new.png"])).convert("RGBA"), (bx + 158, by + 14 + 10))
    d.rectangle([bx + 1, by + 48, bx + 1 + W - 9, by + 48 + H - 80 - 48 - 22 - 1], fill=(255, 255, 255, 255), outline=(130, 135, 144, 255))
    # Status line text.
    d.text((1 + 8, H - 20 + 2), "完成", font=font, fill=(0, 0, 0, 255))
    # The window region: everything outside the rounded frame shows the desktop.
    region = Image.new("L", (W, H), 0)
    ImageDraw.Draw(region).rounded_rectangle([m, m, W - m, H - m], radius=2, fill=255)
    desk = Image.new("RGBA", (W, H), (58, 110, 165, 255))
    return Image.composite(img, desk, region)


def contact_sheet(files, path):
    pics = []
    for name in sorted(files):
        data = files[name]
        if name.endswith("Resu.rdb") or name.endswith("skin.png"):
            continue
        try:
            im = Image.open(io.BytesIO(data))
            frames = [im]
            if name.endswith(".ico"):
                frames = []
                for size in sorted(im.info.get("sizes", {im.size})):
                    im.size = size
                    frames.append(im.copy())
            for f in frames:
                pics.append((name, f.convert("RGBA")))
        except Exception:
            continue
    frame = frame_preview(files)
    sheet_w = frame.width + 20
    font = ImageFont.truetype(DEJAVU_BOLD.replace("-Bold", ""), 11)
    rows = []
    x, y, row_h = 10, 10, 0
    for name, im in pics:
        pw = max(im.width, 60)
        if x + pw > sheet_w - 10:
            x, y = 10, y + row_h + 24
            row_h = 0
        rows.append((name, im, x, y))
        x += pw + 14
        row_h = max(row_h, min(im.height, 300))
    top = y + row_h + 30
    sheet = Image.new("RGBA", (sheet_w, top + frame.height + 20), (236, 238, 242, 255))
    d = ImageDraw.Draw(sheet)
    for name, im, x, y in rows:
        sheet.alpha_composite(im.crop((0, 0, im.width, min(im.height, 300))), (x, y))
        d.text((x, y + min(im.height, 300) + 2), "%s %dx%d" % (os.path.basename(name), im.width, im.height),
               font=font, fill=(60, 60, 60, 255))
    sheet.alpha_composite(frame, (10, top))
    sheet.save(path)
    root, ext = os.path.splitext(path)
    frame_preview(files, 1024, 768, maximised=True).save(root + "-maximised" + ext)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                    help="root of the tree to write (default: the repository)")
    ap.add_argument("--sheet", metavar="PNG", help="also write a contact sheet of everything")
    args = ap.parse_args()
    files = build()
    if args.sheet:
        contact_sheet(files, args.sheet)
    for path, data in sorted(files.items()):
        full = os.path.join(args.out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        print("%-36s %7d bytes" % (path, len(data)))


if __name__ == "__main__":
    main()
