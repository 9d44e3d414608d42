"""The lobby's art: game logo, area logos and tiles with the recommend mark and railing,
room tiles with their seat pictures, the news strip, the free-chip picture, the top bar and
its figure plates, and the leaderboard window, detail card and cells."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import draw as k
import material as m
from common import SCALE, add_sprite, draw_text_centered, font
from table import ribbon

AREA = [
    ("新手場", (60, 170, 110), (14, 80, 54)),
    ("專業場", (60, 120, 210), (16, 36, 106)),
    ("富豪場", (220, 70, 50), (100, 16, 16)),
]


def game_logo():
    """The game's name in gold letters edged in dark red over a lacquer ribbon that carries
    the subtitle, with a red piece at each side."""
    w, h = 520 * SCALE, 180 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    band = ribbon(400 * SCALE, 56 * SCALE, (190, 40, 32), (96, 12, 12), "logo/ribbon", body=(0.1, 0.9, 0.1, 0.76),
                  drop=0.18)
    im.alpha_composite(band, ((w - band.width) // 2, int(h * 0.66)))
    big = k.canvas(w, h)
    W, H = big.size
    d = ImageDraw.Draw(big)
    draw_text_centered(d, (W / 2, H * 0.82), "五十六張 象棋麻將", font("sans-bold", int(H * 0.12)),
                       (255, 240, 200, 255))
    im.alpha_composite(k.finish(big))
    letters = k.canvas(w, h)
    fnt = font("serif-bold", int(H * 0.52))
    draw_text_centered(ImageDraw.Draw(letters), (W / 2, H * 0.36), "泰莎羅", fnt, (255, 255, 255, 255),
                       stroke=int(H * 0.04), stroke_fill=(255, 255, 255, 255))
    edge = k.finish(letters).getchannel("A")
    face = k.canvas(w, h)
    draw_text_centered(ImageDraw.Draw(face), (W / 2, H * 0.36), "泰莎羅", fnt, (255, 255, 255, 255))
    face = k.finish(face).getchannel("A")
    im.alpha_composite(m.glow(m.layer((110, 20, 10), edge), 3 * SCALE, (255, 200, 80), 0.6))
    im.alpha_composite(m.layer(m.gold(w, int(h * 0.62), "logo/letters").resize((w, h)), face))
    m.bevel(im, face, 1.5 * SCALE, 0.5, 0.35)
    for side in (-1, 1):
        piece = _piece_emblem(96 * SCALE, "帥" if side < 0 else "將", f"logo/piece{side}",
                              (178, 24, 24, 255) if side < 0 else (30, 26, 24, 255))
        im.alpha_composite(piece, (int(w / 2 + side * 206 * SCALE - piece.width / 2), int(h * 0.36 - piece.height / 2)))
    return m.drop_shadow(im, (0, 3 * SCALE), 3 * SCALE, 0.5)


def app_icon():
    """The window's and the desktop's icon, square: the logo's red piece 帥 on a tile of the
    logo ribbon's lacquer, edged in the logo letters' gold."""
    size = 256
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    edge = m.rounded_mask(size, size, (6, 6, size - 6, size - 6), 44)
    im.alpha_composite(m.layer(m.gold(size, size, "icon/edge"), edge))
    body = m.rounded_mask(size, size, (16, 16, size - 16, size - 16), 36)
    im.alpha_composite(m.layer(m.lacquer(size, size, (190, 40, 32), (96, 12, 12), "icon/body"), body))
    m.bevel(im, body, 3, 0.4, 0.5)
    m.inner_shadow(im, body, 6, 0.5)
    piece = _piece_emblem(220, "帥", "icon/piece")
    im.alpha_composite(piece, ((size - piece.width) // 2, (size - piece.height) // 2))
    return im


def area_logo(i):
    """The room panel's heading for an area: its name and one to three stars on a ribbon in
    the area's colour."""
    name, light, dark = AREA[i]
    w, h = 320 * SCALE, 96 * SCALE
    im = ribbon(w, h, light, dark, f"logo{i}", body=(0.1, 0.9, 0.12, 0.78), drop=0.16)
    big = k.canvas(w, h)
    d = ImageDraw.Draw(big)
    W, H = big.size
    for j in range(i + 1):
        cx = W * 0.2 + (j - i / 2) * W * 0.055
        d.polygon(k.star(cx, H * 0.45, H * 0.13, H * 0.055), fill=m.GOLD_LIGHT + (255,), outline=m.GOLD_DARK + (255,))
    draw_text_centered(d, (W * 0.58, H * 0.45), name, font("serif-bold", int(H * 0.42)), (255, 248, 224, 255),
                       stroke=int(H * 0.025), stroke_fill=(40, 10, 0, 255))
    im.alpha_composite(k.finish(big))
    return m.drop_shadow(im, (0, 2 * SCALE), 2 * SCALE, 0.5)


def area_tile(i):
    """An area's tile: a gold-framed card in the area's colour over the coin lattice, its name
    on a plaque, one to three stars, a large piece on a halo, and a dark band at the bottom
    for the player count and the bets (written by the scene), marked with small icons."""
    name, light, dark = AREA[i]
    w, h = 300 * SCALE, 380 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    pad = 4 * SCALE
    outer = m.rounded_mask(w, h, (pad, pad, w - pad, h - pad * 2), 22 * SCALE)
    im.alpha_composite(m.layer(m.gold(w, h, f"tile{i}/rim"), outer))
    m.bevel(im, outer, 3 * SCALE, 0.6, 0.5)
    e = pad + 7 * SCALE
    inner = m.rounded_mask(w, h, (e, e, w - e, h - pad * 2 - 7 * SCALE), 16 * SCALE)
    v = m.vignette(w, h, cy=0.4, inner=0.0, outer=1.1)
    body = m.to_image(m.mix(light, dark, v) + (m.value_noise(w, h, 80, f"tile{i}", 2) - 0.5)[..., None] * 14)
    body.alpha_composite(_lattice(w, h, tuple(min(255, c + 90) for c in light), 50 * SCALE, 40))
    im.alpha_composite(m.layer(body, inner))
    m.inner_shadow(im, inner, 6 * SCALE, 0.6)
    emblem = _piece_emblem(210 * SCALE, "兵馬帥"[i], f"tile{i}/piece")
    im.alpha_composite(m.drop_shadow(emblem, (0, 4 * SCALE), 4 * SCALE, 0.5), ((w - emblem.width) // 2, 62 * SCALE))
    plaque = ribbon(220 * SCALE, 64 * SCALE, (250, 226, 150), (196, 140, 50), f"tile{i}/plaque",
                    body=(0.1, 0.9, 0.1, 0.78), drop=0.16)
    im.alpha_composite(plaque, ((w - plaque.width) // 2, 12 * SCALE))
    big = k.canvas(w, h)
    d = ImageDraw.Draw(big)
    W, H = big.size
    draw_text_centered(d, (W / 2, 40 * SCALE * k.F), name, font("serif-bold", 34 * SCALE * k.F), (120, 20, 14, 255))
    for j in range(i + 1):
        cx = W / 2 + (j - i / 2) * 26 * SCALE * k.F
        d.polygon(k.star(cx, 86 * SCALE * k.F, 11 * SCALE * k.F, 4.6 * SCALE * k.F), fill=m.GOLD_LIGHT + (255,),
                  outline=m.GOLD_DARK + (255,), width=SCALE * k.F)
    im.alpha_composite(k.finish(big))
    band_box = (22 * SCALE, 278 * SCALE, w - 22 * SCALE, 356 * SCALE)
    band = m.plate(band_box[2] - band_box[0], band_box[3] - band_box[1], f"tile{i}/band", (20, 12, 8, 200),
                   radius=10 * SCALE, edge_w=2 * SCALE, gloss=False)
    im.alpha_composite(band, (band_box[0], band_box[1]))
    d = ImageDraw.Draw(big := k.canvas(w, h))
    s = SCALE * k.F
    d.line((band_box[0] * k.F + 14 * s, 317 * s, band_box[2] * k.F - 14 * s, 317 * s), fill=(232, 190, 90, 120),
           width=s)
    _guest_icon(d, band_box[0] * k.F + 22 * s, 298 * s, 9 * s, (240, 220, 170, 255))
    _coin_icon(d, band_box[0] * k.F + 22 * s, 337 * s, 9 * s)
    im.alpha_composite(k.finish(big))
    return m.drop_shadow(im, (0, 3 * SCALE), 3 * SCALE, 0.5)


def recommend():
    """The recommendation: a red sash with gold edges across the tile's top left corner,
    "推薦" along it."""
    w, h = 120 * SCALE, 120 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    band = [(w * 0.74, 0), (w * 0.36, 0), (0, h * 0.36), (0, h * 0.74)]
    bm = m.mask(w, h, lambda d, W, H, s: d.polygon([(x * s, y * s) for x, y in band], fill=255))
    im.alpha_composite(m.layer(m.gold(w, h, "recommend"), bm))
    inner = [(w * 0.67, 0), (w * 0.43, 0), (0, h * 0.43), (0, h * 0.67)]
    im_in = m.mask(w, h, lambda d, W, H, s: d.polygon([(x * s, y * s) for x, y in inner], fill=255))
    im.alpha_composite(m.layer(m.lacquer(w, h, (236, 60, 44), (150, 16, 16), "recommend/body"), im_in))
    m.bevel(im, bm, 2 * SCALE, 0.5, 0.5)
    sash = k.canvas(w, h)
    W, H = sash.size
    draw_text_centered(ImageDraw.Draw(sash), (W * 0.5, H * 0.5), "推薦", font("serif-bold", int(H * 0.13)),
                       (255, 244, 200, 255), stroke=int(H * 0.01), stroke_fill=(90, 10, 0, 255))
    sash = sash.rotate(45, resample=Image.Resampling.BICUBIC, center=(W * 0.5, H * 0.5))
    im.alpha_composite(k.finish(sash), (int(-w * 0.225), int(-h * 0.225)))
    return m.drop_shadow(im, (SCALE, 2 * SCALE), 2 * SCALE, 0.5)


def railings():
    """The bars over an area the player may not enter: a dark veil, iron bars lit from the
    left, two cross rails, a padlock and a plate for the railing's label."""
    w, h = 300 * SCALE, 380 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    veil = m.rounded_mask(w, h, (4 * SCALE, 4 * SCALE, w - 4 * SCALE, h - 8 * SCALE), 22 * SCALE)
    im.alpha_composite(m.layer((0, 0, 0), veil.point(lambda v: v * 140 // 255)))
    iron = m.to_image(m.mix((190, 192, 200), (70, 72, 80),
                            np.linspace(0, 1, w, dtype=np.float32)[None, :] * np.ones((h, 1), np.float32)))

    def bars(d, W, H, s):
        for n in range(7):
            x = (0.1 + n * 0.133) * W
            bw = 0.036 * W
            d.rounded_rectangle((x - bw / 2, H * 0.07, x + bw / 2, H * 0.93), radius=bw / 2, fill=255)
            d.polygon([(x - bw, H * 0.08), (x, H * 0.03), (x + bw, H * 0.08)], fill=255)
        for y in (0.2, 0.8):
            d.rounded_rectangle((W * 0.05, H * (y - 0.016), W * 0.95, H * (y + 0.016)), radius=H * 0.01, fill=255)

    bm = m.mask(w, h, bars)
    im.alpha_composite(m.drop_shadow(m.layer(iron, bm), (3 * SCALE, 3 * SCALE), 3 * SCALE, 0.6))
    m.bevel(im, bm, 2 * SCALE, 0.7, 0.6)
    plate_w, plate_h = 200 * SCALE, 50 * SCALE
    p = m.plate(plate_w, plate_h, "railings/plate", (70, 18, 16, 240), radius=8 * SCALE, edge_w=3 * SCALE)
    pad = 4 * SCALE
    label_y = h * 0.5 - 20 * SCALE  # where the scene writes the railing's label
    im.alpha_composite(m.drop_shadow(p, (0, 2 * SCALE), 2 * SCALE, 0.6, pad=pad),
                       ((w - plate_w) // 2 - pad, int(label_y - plate_h / 2) - pad))
    im.alpha_composite(_padlock(56 * SCALE), ((w - 56 * SCALE) // 2, int(label_y - plate_h / 2 - 62 * SCALE)))
    return im


def room_tile():
    """A room's tile: a wooden frame around cream, a square table with green felt in the
    middle (the four seat pictures go around it) and a gold plate at the top left for the
    room's number."""
    w, h = 200 * SCALE, 120 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    outer = m.rounded_mask(w, h, (SCALE, SCALE, w - SCALE, h - 3 * SCALE), 16 * SCALE)
    im.alpha_composite(m.layer(m.wood(w, h, m.WOOD, m.WOOD_DARK, "room/rim"), outer))
    m.bevel(im, outer, 2 * SCALE, 0.5, 0.6)
    e = 6 * SCALE
    inner = m.rounded_mask(w, h, (SCALE + e, SCALE + e, w - SCALE - e, h - 3 * SCALE - e), 11 * SCALE)
    im.alpha_composite(m.layer(m.felt(w, h, (255, 248, 228), (236, 220, 188), "room/paper", 2.0), inner))
    m.inner_shadow(im, inner, 4 * SCALE, 0.45)
    tb = (w * 0.36, h * 0.27, w * 0.64, h * 0.73)
    edge = m.rounded_mask(w, h, tb, 8 * SCALE)
    im.alpha_composite(m.drop_shadow(m.layer(m.wood(w, h, (150, 80, 40), (80, 36, 16), "room/table"), edge),
                                     (0, 2 * SCALE), 2 * SCALE, 0.5))
    top = m.rounded_mask(w, h, (tb[0] + 4 * SCALE, tb[1] + 4 * SCALE, tb[2] - 4 * SCALE, tb[3] - 4 * SCALE), 5 * SCALE)
    im.alpha_composite(m.layer(m.felt(w, h, (44, 140, 96), (20, 80, 56), "room/felt", 3.0), top))
    m.inner_shadow(im, top, 3 * SCALE, 0.5)
    d = ImageDraw.Draw(im)
    cx, cy = w / 2, h / 2
    d.rectangle((cx - 9 * SCALE, cy - 9 * SCALE, cx + 9 * SCALE, cy + 9 * SCALE), outline=(200, 230, 200, 120), width=SCALE)
    tag = m.plate(44 * SCALE, 26 * SCALE, "room/tag", (140, 26, 20), radius=6 * SCALE, edge_w=2 * SCALE)
    im.alpha_composite(tag, (10 * SCALE, 10 * SCALE))
    return m.drop_shadow(im, (0, 2 * SCALE), 2 * SCALE, 0.45)


def room_seat(state):
    """A seat around a room's table: 0 no data (a faint dashed ring), 1 empty (a green disc
    with a chair), 2 taken (an orange disc with a person); the discs are raised and lit."""
    size = 32 * SCALE
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    if state == 0:
        d = ImageDraw.Draw(im)
        for a in range(0, 360, 30):
            d.arc((size * 0.12, size * 0.12, size * 0.88, size * 0.88), a, a + 18, fill=(150, 140, 130, 200),
                  width=max(2, int(size * 0.07)))
        return im
    colour, rim = ((110, 196, 110), (40, 110, 40)) if state == 1 else ((240, 140, 50), (150, 70, 10))
    disc = m.mask(size, size, lambda d, W, H, s: d.ellipse((W * 0.06, H * 0.06, W * 0.94, H * 0.94), fill=255))
    body = m.to_image(m.mix(tuple(min(255, c + 50) for c in colour), colour,
                            np.linspace(0, 1, size, dtype=np.float32)[:, None] * np.ones((1, size), np.float32)))
    im.alpha_composite(m.layer(rim, disc))
    inner = m.mask(size, size, lambda d, W, H, s: d.ellipse((W * 0.13, H * 0.13, W * 0.87, H * 0.87), fill=255))
    im.alpha_composite(m.layer(body, inner))
    m.bevel(im, disc, 1.2 * SCALE, 0.6, 0.5)
    big = k.canvas(size, size)
    d = ImageDraw.Draw(big)
    S = size * k.F
    ink = (255, 255, 255, 255)
    if state == 1:
        d.rounded_rectangle((S * 0.34, S * 0.24, S * 0.66, S * 0.5), radius=S * 0.05, outline=ink, width=int(S * 0.07))
        d.line((S * 0.28, S * 0.58, S * 0.72, S * 0.58), fill=ink, width=int(S * 0.08))
        d.line((S * 0.34, S * 0.58, S * 0.34, S * 0.78), fill=ink, width=int(S * 0.07))
        d.line((S * 0.66, S * 0.58, S * 0.66, S * 0.78), fill=ink, width=int(S * 0.07))
    else:
        _guest_icon(d, S * 0.5, S * 0.46, S * 0.26, ink)
    im.alpha_composite(k.finish(big))
    return m.drop_shadow(im, (0, SCALE), SCALE, 0.5)


# The marquee's end caps are this wide (reference pixels): with their edge, its left and right
# borders for nine slices (the top and bottom ones are half its height).
MARQUEE_CAP = 44


def marquee():
    """The news strip: dark glass between a gold rim, with a lacquer cap at each end; the left
    cap holds a golden horn."""
    w, h = 960 * SCALE, 44 * SCALE
    cap = MARQUEE_CAP * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    outer = m.rounded_mask(w, h, (0, 0, w, h), h / 2)
    im.alpha_composite(m.layer(m.gold(w, h, "marquee"), outer))
    e = 2 * SCALE
    glass = m.rounded_mask(w, h, (e, e, w - e, h - e), h / 2 - e)
    g = m.to_image(m.mix((40, 26, 20), (8, 4, 4), np.linspace(0, 1, h, dtype=np.float32)[:, None] * np.ones((1, w))))
    im.alpha_composite(m.layer(g, glass).copy())
    m.inner_shadow(im, glass, 4 * SCALE, 0.7)
    for side in (0, 1):
        x0 = e if side == 0 else w - cap
        box = (x0, e, x0 + cap - e, h - e)
        cm = m.mask(w, h, lambda d, W, H, s, b=box, sd=side: (
            d.rounded_rectangle([v * s for v in b], radius=(h / 2 - e) * s, fill=255),
            d.rectangle(((b[0] + cap / 2 if sd == 0 else b[0]) * s, b[1] * s,
                         (b[2] if sd == 0 else b[2] - cap / 2) * s, b[3] * s), fill=255)))
        im.alpha_composite(m.layer(m.lacquer(w, h, (190, 40, 30), (100, 12, 12), "marquee/cap"), cm))
        m.bevel(im, cm, 1.5 * SCALE, 0.5, 0.5)
        d = ImageDraw.Draw(im)
        lx = cap - 3 * SCALE if side == 0 else w - cap + 3 * SCALE  # inside the cap (its border)
        d.line((lx, e, lx, h - e), fill=m.GOLD + (255,), width=SCALE * 2)
    d = ImageDraw.Draw(big := k.canvas(w, h))
    S = SCALE * k.F
    cx, cy = cap * k.F / 2 + 2 * S, h * k.F / 2
    d.polygon([(cx - 10 * S, cy - 5 * S), (cx - 3 * S, cy - 5 * S), (cx + 8 * S, cy - 12 * S), (cx + 8 * S, cy + 12 * S),
               (cx - 3 * S, cy + 5 * S), (cx - 10 * S, cy + 5 * S)], fill=m.GOLD_LIGHT + (255,))
    for r in (5, 9):
        d.arc((cx + 8 * S - r * S, cy - r * S, cx + 8 * S + r * S, cy + r * S), -50, 50, fill=m.GOLD_LIGHT + (255,),
              width=int(1.6 * S))
    rx = (w - cap / 2) * k.F
    d.polygon([(rx, cy - 6 * S), (rx + 6 * S, cy), (rx, cy + 6 * S), (rx - 6 * S, cy)], fill=m.GOLD_LIGHT + (255,))
    im.alpha_composite(k.finish(big))
    return im, (cap + 2 * SCALE, h // 2, cap + 2 * SCALE, h // 2)


def free_chip_picture():
    im, S = k.square(240 * SCALE)
    d = ImageDraw.Draw(im)
    # a treasure pot with coins, the coins fly from its centre
    d.ellipse((S * 0.15, S * 0.45, S * 0.85, S * 0.95), fill=(150, 40, 30, 255))
    d.ellipse((S * 0.18, S * 0.48, S * 0.82, S * 0.92), fill=(200, 60, 40, 255))
    d.ellipse((S * 0.2, S * 0.36, S * 0.8, S * 0.56), fill=(240, 190, 60, 255), outline=(160, 100, 20, 255),
              width=int(S * 0.015))
    for i in range(9):
        a = i * 0.7
        x = S * (0.5 + 0.22 * math.cos(a) * (i % 3) / 2)
        y = S * (0.4 - 0.04 * (i % 3))
        d.ellipse((x - S * 0.06, y - S * 0.03, x + S * 0.06, y + S * 0.03), fill=(255, 220, 80, 255),
                  outline=(180, 120, 20, 255), width=int(S * 0.008))
    draw_text_centered(d, (S * 0.5, S * 0.72), "福", font("serif-bold", int(S * 0.22)), (255, 214, 90, 255))
    return k.finish(im)


def _piece_emblem(size, ch, name, ink=(178, 24, 24, 255)):
    """A large piece like the table's (red unless ink says otherwise), raised on a soft golden halo."""
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    halo = m.mask(size, size, lambda d, W, H, s: d.ellipse((W * 0.12, H * 0.12, W * 0.88, H * 0.88), fill=255))
    halo = halo.filter(ImageFilter.GaussianBlur(size * 0.04))
    im.alpha_composite(m.layer((255, 226, 140), halo.point(lambda v: v * 150 // 255)))
    side = m.mask(size, size, lambda d, W, H, s: d.ellipse((W * 0.16, H * 0.19, W * 0.84, H * 0.87), fill=255))
    im.alpha_composite(m.layer((120, 76, 36), side))
    face = m.mask(size, size, lambda d, W, H, s: d.ellipse((W * 0.16, H * 0.14, W * 0.84, H * 0.82), fill=255))
    im.alpha_composite(m.layer(m.felt(size, size, (250, 238, 208), (226, 206, 166), name, 2.0), face))
    m.bevel(im, face, size * 0.02, 0.6, 0.4)
    big = k.canvas(size, size)
    d = ImageDraw.Draw(big)
    S = size * k.F
    d.ellipse((S * 0.23, S * 0.21, S * 0.77, S * 0.75), outline=ink, width=int(S * 0.022))
    draw_text_centered(d, (S / 2, S * 0.48), ch, font("serif-bold", int(S * 0.34)), ink)
    im.alpha_composite(k.finish(big))
    return im


def _guest_icon(d, cx, cy, r, fill):
    d.ellipse((cx - r * 0.45, cy - r, cx + r * 0.45, cy - r * 0.1), fill=fill)
    d.chord((cx - r * 0.85, cy - r * 0.05, cx + r * 0.85, cy + r * 1.5), 180, 360, fill=fill)


def _coin_icon(d, cx, cy, r):
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=m.GOLD + (255,), outline=m.GOLD_DARK + (255,), width=max(1, int(r * 0.16)))
    d.rectangle((cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy + r * 0.3), outline=m.GOLD_DARK + (255,),
                width=max(1, int(r * 0.14)))


def _lattice(w, h, colour, step, alpha):
    lat = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(lat)
    r = step / math.sqrt(2)
    for j in range(-1, int(h / step) + 2):
        for i in range(-1, int(w / step) + 2):
            d.ellipse((i * step - r, j * step - r, i * step + r, j * step + r), outline=colour + (alpha,), width=SCALE)
    return lat


def _padlock(size):
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    shackle = m.mask(size, size, lambda d, W, H, s: d.arc((W * 0.26, H * 0.06, W * 0.74, H * 0.62), 180, 360,
                                                          fill=255, width=int(W * 0.1)))
    sh2 = m.mask(size, size, lambda d, W, H, s: (d.rectangle((W * 0.26, H * 0.33, W * 0.36, H * 0.5), fill=255),
                                                 d.rectangle((W * 0.64, H * 0.33, W * 0.74, H * 0.5), fill=255)))
    both = Image.fromarray(np.maximum(np.asarray(shackle), np.asarray(sh2)))
    im.alpha_composite(m.layer((200, 202, 210), both))
    m.bevel(im, both, SCALE, 0.6, 0.6)
    body = m.rounded_mask(size, size, (size * 0.16, size * 0.44, size * 0.84, size * 0.96), size * 0.1)
    im.alpha_composite(m.layer(m.gold(size, size, "padlock"), body))
    m.bevel(im, body, 1.5 * SCALE, 0.6, 0.5)
    d = ImageDraw.Draw(im)
    d.ellipse((size * 0.44, size * 0.58, size * 0.56, size * 0.7), fill=(60, 30, 10, 255))
    d.polygon([(size * 0.47, size * 0.66), (size * 0.53, size * 0.66), (size * 0.55, size * 0.84), (size * 0.45, size * 0.84)],
              fill=(60, 30, 10, 255))
    return m.drop_shadow(im, (0, SCALE), 2 * SCALE, 0.6)



def leaderboard_cell(title):
    """A leaderboard row (title False) or the header with the player's own row (title True),
    1100 x 128 or 1100 x 288: a dark lacquer plate with a gold edge, a recessed frame at the
    left for the picture, a gold-ringed medallion behind the place and fine gold rules before
    the score and the date. The list tints it and fades it from black; its texts are light."""
    w, h = 1100 * SCALE, (288 if title else 128) * SCALE
    top, bottom = ((120, 30, 24), (60, 12, 10)) if title else ((74, 44, 30), (36, 20, 14))
    fill = m.to_image(m.mix(top, bottom, np.linspace(0, 1, h, dtype=np.float32)[:, None] * np.ones((1, w), np.float32))
                      + m.grain(w, h, "cell/title" if title else "cell", 2.0)[..., None])
    im = m.plate(w, h, "cell/edge", fill, radius=(22 if title else 16) * SCALE, edge_w=(4 if title else 3) * SCALE,
                 gloss=False)
    mid = h / 2 + 50 * SCALE if title else h / 2  # the row's line: the header's lies 50 below its middle
    if title:
        d = ImageDraw.Draw(im)
        d.line((60 * SCALE, 118 * SCALE, w - 60 * SCALE, 118 * SCALE), fill=m.GOLD + (150,), width=SCALE)
    well = m.rounded_mask(w, h, (58 * SCALE, mid - 54 * SCALE, 162 * SCALE, mid + 54 * SCALE), 12 * SCALE)
    im.alpha_composite(m.layer((20, 10, 6), well))
    m.inner_shadow(im, well, 5 * SCALE, 0.8)
    cx, r = 250 * SCALE, 40 * SCALE
    medal = m.mask(w, h, lambda d, W, H, s: d.ellipse(((cx - r) * s, (mid - r) * s, (cx + r) * s, (mid + r) * s),
                                                      fill=255))
    im.alpha_composite(m.layer(m.gold(w, h, "cell/medal"), medal))
    ri = r - 5 * SCALE
    core = m.mask(w, h, lambda d, W, H, s: d.ellipse(((cx - ri) * s, (mid - ri) * s, (cx + ri) * s, (mid + ri) * s),
                                                     fill=255))
    im.alpha_composite(m.layer((40, 16, 10), core))
    m.bevel(im, medal, 2 * SCALE, 0.5, 0.5)
    d = ImageDraw.Draw(im)
    for x in (700, 880):
        d.line((x * SCALE, mid - 34 * SCALE, x * SCALE, mid + 34 * SCALE), fill=m.GOLD + (110,), width=SCALE)
    return im


def leaderboard_window():
    return m.framed_panel(1200 * SCALE, 660 * SCALE, "leaderboard", radius=26 * SCALE, rim_w=18 * SCALE,
                          gold_w=3 * SCALE, margin=10 * SCALE)


def leaderboard_detail():
    """The veil behind a player's detail card, stretched over the window: plain white (the
    window colours it black and fades it in)."""
    return Image.new("RGBA", (16, 16), (255, 255, 255, 255))


def leaderboard_card():
    return m.framed_panel(640 * SCALE, 420 * SCALE, "leaderboard/card", rim=(m.WOOD, m.WOOD_DARK), radius=22 * SCALE,
                          rim_w=16 * SCALE, gold_w=3 * SCALE, margin=10 * SCALE, rim_kind="wood")


def top_bar():
    """The lobby's top bar, across the screen under the banner strip: lacquer with a fret
    pattern, a gold trim along its lower edge and a shadow below it."""
    w, h = 1280 * SCALE, 100 * SCALE
    body_h = 86 * SCALE
    im = m.lacquer(w, h, (150, 30, 26), (70, 10, 10), "topbar")
    d = ImageDraw.Draw(im)
    step = 24 * SCALE
    for x in range(0, w + step, step):  # a running key fret
        y = body_h - 22 * SCALE
        d.line((x, y, x + step * 0.7, y, x + step * 0.7, y + 10 * SCALE, x + step * 0.3, y + 10 * SCALE,
                x + step * 0.3, y + 5 * SCALE), fill=(230, 170, 90, 60), width=SCALE * 2)
    im.alpha_composite(m.gold(w, 6 * SCALE, "topbar/trim"), (0, body_h - 6 * SCALE))
    sh = np.linspace(150, 0, h - body_h, dtype=np.float32)[:, None] * np.ones((1, w), np.float32)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(im.crop((0, 0, w, body_h)), (0, 0))
    out.paste(m.layer((0, 0, 0), Image.fromarray(sh.astype(np.uint8))), (0, body_h))
    return out


def info_plate(gauge):
    """The plate behind the lobby's chips (300 x 84): dark glass with a gold edge and a round
    well at the left for the chip; and the thin gauge (200 x 12) that fills under the chips
    while they count up (the scene fills it from the left)."""
    if gauge:
        w, h = 200 * SCALE, 12 * SCALE
        body = m.rounded_mask(w, h, (0, 0, w, h), h / 2)
        g = m.to_image(m.mix((255, 240, 150), (210, 130, 20),
                             np.linspace(0, 1, h, dtype=np.float32)[:, None] * np.ones((1, w), np.float32)))
        im = m.layer(g, body)
        shine = m.rounded_mask(w, h, (h * 0.5, h * 0.12, w - h * 0.5, h * 0.45), h * 0.2)
        im.alpha_composite(m.layer((255, 255, 255), shine.point(lambda v: v * 120 // 255)))
        return im
    w, h = 300 * SCALE, 84 * SCALE
    im = m.plate(w, h, "infoplate", (24, 14, 10, 220), radius=h / 2, edge_w=3 * SCALE)
    e = 12 * SCALE
    well = m.mask(w, h, lambda d, W, H, s: d.ellipse((e * s, e * s, (h - e) * s, (h - e) * s), fill=255))
    im.alpha_composite(m.layer((60, 36, 20), well))
    m.inner_shadow(im, well, 3 * SCALE, 0.7)
    return m.drop_shadow(im, (0, SCALE), 2 * SCALE, 0.5, pad=4 * SCALE)


def generate(root, cat):
    tiles = ["NewPlayer_Button", "ProPlayer_Button", "RichPlayer_Button"]
    sprites = [("Lobby/GameLogo", "TLogin_Window.Logo", game_logo), ("UI/AppIcon", "App.Window_Icon", app_icon)]
    for i in range(3):
        sprites += [
            (f"Lobby/Logo{i}", f"TRoom_Plane.Logo_Sprite_List[{i}]", lambda i=i: area_logo(i)),
            (f"Lobby/AreaTile{i + 1}", f"TLobby_Plane.{tiles[i]}", lambda i=i: area_tile(i)),
            (f"Lobby/RoomSeat{i}", f"TRoom_Button.Guest_Sprite_ary[{i}]", lambda i=i: room_seat(i)),
        ]
    sprites += [
        ("Lobby/Recommend", "TAreaPlayer_Button.Recommend_Image", recommend),
        ("Lobby/Railings", "TAreaPlayer_Button.Railings_Image", railings),
        ("Lobby/RoomTile", "TRoom_Button.Self_Image", room_tile),
        ("Lobby/Marquee", "TMarquee_Panel.Self_Image", marquee),
        ("Lobby/FreeChip", "TFreeChip_Window.SexGirl_Image", free_chip_picture),
        ("Lobby/TopBar", "TTitle_Window.Top_Bar_Image", top_bar),
        ("Lobby/InfoPlate", "TTitle_Window.Info_Plate_Image", lambda: info_plate(False)),
        ("Lobby/ChipGauge", "TTitle_Window.Chip_Text_Image", lambda: info_plate(True)),
        ("UI/LeaderBoard/UserCell", "TLeaderBoard_User_CellView.FSelf_Image", lambda: leaderboard_cell(False)),
        ("UI/LeaderBoard/TitleCell", "TLeaderBoard_Title_CellView.FSelf_Image", lambda: leaderboard_cell(True)),
        ("UI/LeaderBoard/Window", "TLeaderBoard_Window.Self_Image", leaderboard_window),
        ("UI/LeaderBoard/Detail", "TLeaderBoard_Window.LeaderBoard_User_Image", leaderboard_detail),
        ("UI/LeaderBoard/DetailCard", "TLeaderBoard_Window.LeaderBoard_User_Group", leaderboard_card),
    ]
    for path, role, make in sprites:
        add_sprite(root, cat, path, role, make())
