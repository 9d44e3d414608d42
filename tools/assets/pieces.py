"""Round Chinese-chess pieces: faces 1-14, the back, the wall piece, per seat direction.

Red pieces carry one round ring, black pieces a double octagonal ring, so the two
colours differ by shape as well as by colour."""

import math

from PIL import Image, ImageDraw

from common import FACES, SCALE, draw_text_centered, font, save_png

RED = (178, 24, 24, 255)
BLACK = (28, 30, 36, 255)
FACE = (246, 231, 196, 255)
FACE_DARK = (222, 198, 150, 255)
EDGE = (150, 104, 58, 255)
EDGE_DARK = (104, 68, 34, 255)
BACK = (32, 112, 84, 255)
BACK_RIM = (214, 176, 82, 255)

F = 4  # supersampling factor

# Display sizes on the reference canvas; files are SCALE times larger.
TABLES = {
    "Hand": (64, 0),  # seat 0: hand, melds and the discard in front
    "Seat1": (40, 90),  # the seat on the right: characters face the table centre
    "Seat2": (40, 180),
    "Seat3": (40, 270),
    "Sea": (36, 0),
}


def _octagon(cx, cy, r, rot=math.pi / 8):
    return [(cx + r * math.cos(rot + k * math.pi / 4), cy + r * math.sin(rot + k * math.pi / 4)) for k in range(8)]


def _disc(size, face_fill):
    """Body of a piece drawn at F times its size: a thick edge below and the face on top.
    Gives the picture, its drawer, and the centre and radius of the face."""
    s = size * F
    im = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    pad = 0.04 * s
    thick = 0.07 * s
    d.ellipse((pad, pad + thick, s - pad, s - pad), fill=EDGE_DARK)
    d.ellipse((pad, pad + thick * 0.5, s - pad, s - pad - thick * 0.4), fill=EDGE)
    d.ellipse((pad, pad, s - pad, s - pad - thick), fill=face_fill)
    return im, d, s / 2, (s - thick) / 2, (s - 2 * pad) / 2


def _face_image(code, size, rot=0):
    """A face; rot turns the ring and character (not the piece's edge) for a seat."""
    im, d, cx, cy, r = _disc(size, FACE)
    s = im.width
    d.ellipse((cx - r * 0.86, cy - r * 0.86, cx + r * 0.86, cy + r * 0.86), fill=(250, 238, 208, 255))
    layer = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    ld = ImageDraw.Draw(layer)
    lc = s / 2
    red = code <= 7
    colour = RED if red else BLACK
    if red:
        w = max(2, int(0.045 * s))
        rr = r * 0.80
        ld.ellipse((lc - rr, lc - rr, lc + rr, lc + rr), outline=colour, width=w)
    else:
        w = max(2, int(0.03 * s))
        for rr in (r * 0.84, r * 0.72):
            ld.polygon(_octagon(lc, lc, rr), outline=colour, width=w)
    draw_text_centered(ld, (lc, lc), FACES[code - 1], font("serif-bold", int(s * 0.50)), colour)
    if rot:
        layer = layer.rotate(rot, resample=Image.Resampling.BICUBIC)
    im.alpha_composite(layer, (0, int(round(cy - lc))))
    return im.resize((size, size), Image.Resampling.LANCZOS)


def _back_image(size):
    im, d, cx, cy, r = _disc(size, BACK)
    s = im.width
    w = max(2, int(0.04 * s))
    rr = r * 0.74
    d.ellipse((cx - rr, cy - rr, cx + rr, cy + rr), outline=BACK_RIM, width=w)
    # a four-petal knot in the middle
    k = r * 0.30
    for a in range(4):
        ang = a * math.pi / 2 + math.pi / 4
        px, py = cx + k * math.cos(ang), cy + k * math.sin(ang)
        d.ellipse((px - k * 0.55, py - k * 0.55, px + k * 0.55, py + k * 0.55), outline=BACK_RIM, width=w)
    return im.resize((size, size), Image.Resampling.LANCZOS)


def _wall_image(size):
    """The wall piece: a back seen slightly from the side, taller edge."""
    w, h = size * F, size * F
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    pad = 0.06 * w
    d.ellipse((pad, h * 0.34, w - pad, h - pad), fill=EDGE_DARK)
    d.rectangle((pad, h * 0.30, w - pad, h * 0.66), fill=EDGE)
    d.ellipse((pad, pad + h * 0.06, w - pad, h * 0.62), fill=BACK)
    cx, cy = w / 2, (pad + h * 0.06 + h * 0.62) / 2
    rx, ry = (w - 2 * pad) / 2 * 0.7, (h * 0.56 - pad) / 2 * 0.7
    d.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), outline=BACK_RIM, width=int(0.05 * w))
    return im.resize((size, size), Image.Resampling.LANCZOS)


def generate(root, cat):
    for name, (display, rot) in TABLES.items():
        size = display * SCALE
        seat = {"Hand": 0, "Seat1": 1, "Seat2": 2, "Seat3": 3}.get(name)
        table = f"HandPa_Player{seat}.Pa_Sprint_ary" if seat is not None else "SeaPa.Pa_Sprint_ary"
        for code in range(15):
            im = _back_image(size) if code == 0 else _face_image(code, size, rot)
            path = f"Pieces/{name}/{code:02d}"
            save_png(im, root, path)
            cat.add("sprite", path, f"{table}[{code}]")
    size = 48 * SCALE
    for idx in range(14):
        path = f"Pieces/Score/{idx:02d}"
        save_png(_face_image(idx + 1, size), root, path)
        cat.add("sprite", path, f"THuTai_Window.Pa_Sprite_ary[{idx}]")
    save_png(_wall_image(24 * SCALE), root, "Pieces/Wall")
    cat.add("sprite", "Pieces/Wall", "TBankPa")
