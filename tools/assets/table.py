"""The table scene's art: desk, area backgrounds, turn arrows, timer bar, marks, claim
banners, the round title backdrop, action-menu buttons, hints, dice cup, dice, winds."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import draw as k
import material as m
from common import BANNERS, SCALE, WINDS, add_sprite, draw_text_centered, fit_font, font

GOLD = (232, 190, 90, 255)
DARK_GOLD = (150, 106, 30, 255)


def desk():
    """The table seen from above: a dark lacquered wooden rim with a gold bead around a green
    felt. Opaque; the rim is even all round so the desk can be drawn in nine slices over a
    screen of any shape (the tray in the middle is a picture of its own, desk_tray)."""
    w, h = 1280 * SCALE, 720 * SCALE
    rim = DESK_RIM * SCALE
    im = m.wood(w, h, m.WOOD, m.WOOD_DARK, "desk/rim")
    sheen = m.vignette(w, h, cy=0.0, inner=0.0, outer=1.2)
    im.alpha_composite(m.layer((255, 220, 170), Image.fromarray(((1 - sheen) * 40).astype("uint8"))))
    frame = m.rounded_mask(w, h, (0, 0, w, h), 0)
    inner_r = DESK_CORNER * SCALE
    bead_out = m.rounded_mask(w, h, (rim - 7 * SCALE, rim - 7 * SCALE, w - rim + 7 * SCALE, h - rim + 7 * SCALE),
                              inner_r + 7 * SCALE)
    field = m.rounded_mask(w, h, (rim, rim, w - rim, h - rim), inner_r)
    rim_mask = m.ring_mask(frame, bead_out)
    m.bevel(im, rim_mask, 6 * SCALE, 0.5, 0.6)
    im.alpha_composite(m.layer(m.gold(w, h, "desk/bead"), m.ring_mask(bead_out, field)))
    m.bevel(im, m.ring_mask(bead_out, field), 2 * SCALE, 0.6, 0.5)
    cloth = m.felt(w, h, (40, 132, 92), (12, 62, 44), "desk/felt")
    im.paste(cloth, (0, 0), field)
    m.inner_shadow(im, field, 18 * SCALE, 0.7)
    return im


# The desk's wooden rim and the felt's corner radius, in reference pixels: together the
# border of its nine slices.
DESK_RIM = 36
DESK_CORNER = 34


# The tray's size and corner radius in reference pixels: the wall (56 in a ring) and the sea
# lie inside.
TRAY_W, TRAY_H = 560, 480
TRAY_CORNER = 30


def desk_tray():
    """The tray that lies in the middle of the desk at its own size whatever the screen's shape:
    the desk's own felt with the tray drawn into it, cut out along the tray's rounded edge, so
    that on a desk of the reference shape it shows exactly as it would drawn into the desk."""
    w, h = 1280 * SCALE, 720 * SCALE
    cloth = m.felt(w, h, (40, 132, 92), (12, 62, 44), "desk/felt")
    _desk_tray(cloth, w, h)
    box = _tray_box(w, h)
    im = cloth.convert("RGB").convert("RGBA")
    im.putalpha(m.rounded_mask(w, h, box, TRAY_CORNER * SCALE))
    return im.crop(tuple(int(v) for v in box))


def _tray_box(w, h):
    tw, th = TRAY_W * SCALE, TRAY_H * SCALE
    x0, y0 = (w - tw) / 2, (h - th) / 2
    return (x0, y0, x0 + tw, y0 + th)


def _desk_tray(cloth, w, h):
    """The middle of the felt: a slightly darker square tray with a stitched edge, gold
    corner knots and a faint medallion, where the wall is built and the sea is laid."""
    box = _tray_box(w, h)
    tray = m.rounded_mask(w, h, box, TRAY_CORNER * SCALE)
    shade = m.layer((0, 30, 18), Image.fromarray((np.asarray(tray, np.float32) * 0.22).astype("uint8")))
    cloth.alpha_composite(shade)
    m.inner_shadow(cloth, tray, 8 * SCALE, 0.35)
    d = ImageDraw.Draw(cloth)
    stitch = (150, 200, 160, 150)
    inset = 12 * SCALE
    _dashed_rounded(d, (box[0] + inset, box[1] + inset, box[2] - inset, box[3] - inset), 22 * SCALE, stitch,
                    2 * SCALE, 9 * SCALE)
    r = 22 * SCALE
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        # on the stitched corner's arc, halfway round
        ax = (box[0] + inset + r) if sx < 0 else (box[2] - inset - r)
        ay = (box[1] + inset + r) if sy < 0 else (box[3] - inset - r)
        _corner_knot(d, ax + sx * r * 0.7071, ay + sy * r * 0.7071)
    cx, cy = w / 2, h / 2
    medal = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    md = ImageDraw.Draw(medal)
    for r, width in ((120, 3), (108, 1), (60, 2)):
        md.ellipse((cx - r * SCALE, cy - r * SCALE, cx + r * SCALE, cy + r * SCALE),
                   outline=(170, 220, 180, 40), width=width * SCALE)
    for i in range(8):
        a = i * math.pi / 4
        r0, r1 = 66 * SCALE, 104 * SCALE
        md.line((cx + r0 * math.cos(a), cy + r0 * math.sin(a), cx + r1 * math.cos(a), cy + r1 * math.sin(a)),
                fill=(170, 220, 180, 34), width=2 * SCALE)
    draw_text_centered(md, (cx, cy), "泰", font("serif-bold", 70 * SCALE), (170, 220, 180, 44))
    cloth.alpha_composite(medal)


def _dashed_rounded(d, box, r, fill, width, dash):
    """Stitches along a rounded rectangle: short dashes with gaps of the same length."""
    x0, y0, x1, y1 = box
    pts = []
    for (cx, cy, a0) in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for s in range(0, 91, 3):
            a = math.radians(a0 + s)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    pts.append(pts[0])
    carry, on = 0.0, True
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        seg = math.hypot(bx - ax, by - ay)
        t = 0.0
        while t < seg:
            step = min(dash - carry, seg - t)
            if on:
                f0, f1 = t / seg, (t + step) / seg
                d.line((ax + (bx - ax) * f0, ay + (by - ay) * f0, ax + (bx - ax) * f1, ay + (by - ay) * f1), fill=fill,
                       width=width)
            t += step
            carry += step
            if carry >= dash - 1e-6:
                carry, on = 0.0, not on


def _corner_knot(d, cx, cy):
    """A small gold diamond knot with four petals."""
    s = 9 * SCALE
    d.polygon([(cx, cy - s), (cx + s, cy), (cx, cy + s), (cx - s, cy)], fill=m.GOLD + (200,))
    d.polygon([(cx, cy - s * 0.5), (cx + s * 0.5, cy), (cx, cy + s * 0.5), (cx - s * 0.5, cy)],
              fill=m.GOLD_DARK + (220,))


AREAS = {
    1: ((54, 150, 108), (8, 46, 36), "新手場", (150, 230, 170)),
    2: ((56, 108, 186), (8, 20, 62), "專業場", (150, 190, 250)),
    3: ((176, 44, 36), (52, 6, 10), "富豪場", (250, 200, 110)),
}


def background(area):
    """Behind an area's lobby and table: a lit middle in the area's colour over a lattice of
    interlocking coins, clouds rising at the lower corners and a dark vignette. Opaque."""
    top, bottom, _name, accent = AREAS[area]
    w, h = 1280 * SCALE, 720 * SCALE
    v = m.vignette(w, h, cy=0.38, inner=0.0, outer=1.15)
    rgb = m.mix(top, bottom, v)
    rgb += (m.value_noise(w, h, 220, f"bg{area}/tone", 3) - 0.5)[..., None] * 18
    rgb += m.grain(w, h, f"bg{area}", 2.0)[..., None]
    im = m.to_image(rgb)
    im.alpha_composite(_coin_lattice(w, h, accent, 110 * SCALE))
    im.alpha_composite(_rays(w, h, accent))
    for side in (-1, 1):
        im.alpha_composite(_cloud_bank(w, h, side, accent, f"bg{area}/cloud{side}"))
    dark = m.vignette(w, h, cy=0.45, inner=0.45, outer=1.25)
    im.alpha_composite(m.layer((0, 0, 0), Image.fromarray((dark * 190).astype("uint8"))))
    return im


def _coin_lattice(w, h, colour, step):
    """Interlocking circles (the old coin pattern) in thin lines, fading towards the bottom."""
    lat = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(lat)
    r = step / math.sqrt(2)
    for j in range(-1, int(h / step) + 2):
        for i in range(-1, int(w / step) + 2):
            cx, cy = i * step, j * step
            d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=colour + (255,), width=2 * SCALE)
    fade = np.linspace(34, 8, h, dtype=np.float32)[:, None] * np.ones((1, w), np.float32)
    a = np.asarray(lat.getchannel("A"), np.float32) * fade / 255
    lat.putalpha(Image.fromarray(a.astype("uint8")))
    return lat


def _rays(w, h, colour):
    """Soft light falling from above the middle of the picture."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    ang = np.arctan2(x - w / 2, y + h * 0.35)
    beams = (0.5 + 0.5 * np.cos(ang * 18)) ** 6
    fall = np.clip(1 - y / (h * 0.9), 0, 1) ** 1.5
    a = beams * fall * 40
    return m.layer(colour, Image.fromarray(a.astype("uint8")))


def _cloud_bank(w, h, side, colour, name):
    """Auspicious clouds at a lower corner: puffs of overlapping circles on a flat foot,
    outlined, with a curl in each puff."""
    r = m.rng(name)
    fill_m = Image.new("L", (w, h), 0)
    fd = ImageDraw.Draw(fill_m)
    curls = []
    for n in range(3):
        cx = (w * 0.06 + n * 190 * SCALE + r.integers(0, 30) * SCALE)
        cx = cx if side < 0 else w - cx
        cy = h * (0.86 - 0.07 * ((n + 1) % 2)) + r.integers(0, 20) * SCALE
        size = (64 - n * 8) * SCALE
        for dx, dy, rr in ((-1.1, 0.1, 0.62), (-0.35, -0.35, 0.8), (0.5, -0.15, 0.7), (1.15, 0.15, 0.55)):
            x, y, rad = cx + dx * size, cy + dy * size, rr * size
            fd.ellipse((x - rad, y - rad, x + rad, y + rad), fill=255)
            curls.append((x, y, rad))
        fd.rounded_rectangle((cx - 1.6 * size, cy, cx + 1.6 * size, cy + 0.6 * size), radius=0.3 * size, fill=255)
    edge = m.ring_mask(fill_m.filter(ImageFilter.MaxFilter(2 * SCALE + 1)), fill_m)
    out = m.layer(tuple(int(c * 0.35) for c in colour), fill_m.point(lambda v: v * 60 // 255))
    out.alpha_composite(m.layer(colour, edge.point(lambda v: v * 120 // 255)))
    d = ImageDraw.Draw(out)
    for x, y, rad in curls:
        d.arc((x - rad * 0.5, y - rad * 0.5, x + rad * 0.5, y + rad * 0.5), 150, 420, fill=colour + (90,),
              width=2 * SCALE)
    return out


def arrow(seat):
    """The turn arrow by the seat whose turn it is: a gold arrow with a dark edge, lit from the
    top left, on a warm glow. Seat 0 is at the bottom: its arrow points down; 1 right, 2 up,
    3 left."""
    size = 48 * SCALE
    pts = [(0.5, 0.9), (0.14, 0.46), (0.35, 0.46), (0.35, 0.1), (0.65, 0.1), (0.65, 0.46), (0.86, 0.46)]
    outer = m.mask(size, size, lambda d, W, H, s: d.polygon([(x * W, y * H) for x, y in pts], fill=255))
    inner = outer.filter(ImageFilter.MinFilter(2 * SCALE + 1))
    im = m.layer((110, 50, 10), outer)
    body = m.to_image(m.mix((255, 240, 130), (244, 166, 24),
                            np.linspace(0, 1, size, dtype=np.float32)[:, None] * np.ones((1, size), np.float32)))
    im.alpha_composite(m.layer(body, inner))
    m.bevel(im, inner, 2 * SCALE, 0.6, 0.5)
    im = m.glow(im, 3 * SCALE, (255, 200, 60), 0.7)
    # drawn pointing down; turned for the other seats
    return im.rotate(seat * 90, resample=Image.Resampling.BICUBIC)


def timer_bar(fill):
    """The turn timer: a dark groove with a gold rim and tick marks, and the fill that lies in
    it, red at the left end through amber to green at the right, so that the bar turns red as
    it runs down. Both are the same size and lie on top of each other."""
    w, h = 400 * SCALE, 16 * SCALE
    if fill:
        inset = 3 * SCALE
        body = m.rounded_mask(w, h, (inset, inset, w - inset, h - inset), (h - 2 * inset) / 2)
        t = np.linspace(0, 1, w, dtype=np.float32)[None, :] * np.ones((h, 1), np.float32)
        rgb = np.where((t < 0.5)[..., None], m.mix((214, 48, 30), (250, 190, 40), t * 2),
                       m.mix((250, 190, 40), (80, 200, 80), (t - 0.5) * 2))
        y = np.linspace(0, 1, h, dtype=np.float32)[:, None]
        rgb = rgb * (1.08 - 0.3 * y)[..., None]
        im = m.layer(m.to_image(rgb), body)
        shine = m.rounded_mask(w, h, (inset * 3, inset * 1.3, w - inset * 3, h * 0.45), h * 0.15)
        im.alpha_composite(m.layer((255, 255, 255), shine.point(lambda v: v * 110 // 255)))
        return im
    im = m.groove(w, h, "timer", (22, 14, 10, 255), rim=2 * SCALE)
    d = ImageDraw.Draw(im)
    for i in range(1, 10):
        x = w * i / 10
        d.line((x, h * 0.3, x, h * 0.7), fill=(255, 230, 160, 50), width=SCALE)
    return im


def selected_frame():
    """The frame around the seat whose turn it is: a glowing double gold line with a diamond
    at each corner; the middle is empty and the border even, for nine slices."""
    w, h = 220 * SCALE, 100 * SCALE
    pad = 7 * SCALE
    r = 18 * SCALE
    outer = m.rounded_mask(w, h, (pad, pad, w - pad, h - pad), r)
    inner = m.rounded_mask(w, h, (pad + 4 * SCALE, pad + 4 * SCALE, w - pad - 4 * SCALE, h - pad - 4 * SCALE),
                           r - 4 * SCALE)
    line = m.layer(m.gold(w, h, "selected"), m.ring_mask(outer, inner))
    thin_o = m.rounded_mask(w, h, (pad + 6 * SCALE, pad + 6 * SCALE, w - pad - 6 * SCALE, h - pad - 6 * SCALE),
                            r - 6 * SCALE)
    thin_i = m.rounded_mask(w, h, (pad + 7 * SCALE, pad + 7 * SCALE, w - pad - 7 * SCALE, h - pad - 7 * SCALE),
                            r - 7 * SCALE)
    line.alpha_composite(m.layer((255, 240, 170), m.ring_mask(thin_o, thin_i)))
    d = ImageDraw.Draw(line)
    s = 7 * SCALE
    for cx, cy in ((pad + 5 * SCALE, pad + 5 * SCALE), (w - pad - 5 * SCALE, pad + 5 * SCALE),
                   (pad + 5 * SCALE, h - pad - 5 * SCALE), (w - pad - 5 * SCALE, h - pad - 5 * SCALE)):
        d.polygon([(cx, cy - s), (cx + s, cy), (cx, cy + s), (cx - s, cy)], fill=m.GOLD_LIGHT + (255,),
                  outline=m.GOLD_DARK + (255,))
    return m.glow(line, 4 * SCALE, (255, 210, 80), 0.9), 34 * SCALE


BANNER_COLOURS = [
    ((70, 170, 80), (20, 80, 30)),  # 吃
    ((50, 130, 210), (12, 50, 110)),  # 碰
    ((160, 80, 200), (70, 20, 100)),  # 槓
    ((96, 96, 120), (30, 30, 50)),  # 暗槓
    ((226, 56, 44), (110, 10, 10)),  # 胡
    ((246, 156, 30), (140, 60, 0)),  # 自摸
    ((30, 176, 176), (0, 80, 90)),  # 聽
]


def claim_banner(n):
    """A claim banner: its word on a ribbon in the claim's colour, with a soft shadow."""
    w, h = 160 * SCALE, 80 * SCALE
    light, darkc = BANNER_COLOURS[n]
    im = ribbon(w, h, light, darkc, f"banner{n}")
    text = BANNERS[n]
    big = k.canvas(w, h)
    d = ImageDraw.Draw(big)
    W, H = big.size
    fnt = fit_font(d, text, "serif-bold", W * 0.62, H * 0.5, int(H * 0.52))
    draw_text_centered(d, (W / 2, H * 0.46), text, fnt, (255, 246, 214, 255), stroke=int(H * 0.035),
                       stroke_fill=(50, 16, 0, 255))
    im.alpha_composite(m.glow(k.finish(big), 3 * SCALE, (255, 220, 120), 0.5))
    return m.drop_shadow(im, (0, 2 * SCALE), 2 * SCALE, 0.5)


def round_backdrop():
    """The round title's backdrop: a long lacquer-red ribbon with gold edges and cloud curls
    near its ends; the round's name is written across its plain middle."""
    w, h = 480 * SCALE, 96 * SCALE
    im = ribbon(w, h, (186, 40, 32), (96, 12, 12), "round", body=(0.1, 0.9, 0.14, 0.74), drop=0.18)
    d = ImageDraw.Draw(im)
    for side in (-1, 1):
        cx = w / 2 + side * w * 0.33
        cy = h * 0.44
        for i, rr in enumerate((14, 9)):
            r = rr * SCALE
            x = cx + side * i * 13 * SCALE
            d.arc((x - r, cy - r, x + r, cy + r), 140 if side < 0 else -40, 400 if side < 0 else 220,
                  fill=m.GOLD + (210,), width=2 * SCALE)
        d.line((w / 2 + side * w * 0.18, cy, cx - side * 16 * SCALE, cy), fill=m.GOLD + (170,), width=SCALE)
    return m.drop_shadow(im, (0, 3 * SCALE), 3 * SCALE, 0.5)


MENU = [
    ("Eat", "吃", (60, 160, 70)),
    ("Pon", "碰", (40, 120, 200)),
    ("Gun", "槓", (150, 70, 190)),
    ("AGun", "暗槓", (90, 90, 110)),
    ("Hu", "胡", (220, 50, 40)),
    ("GMo", "自摸", (240, 150, 20)),
    ("TenPa", "聽", (20, 170, 170)),
    ("Cancel", "過", (120, 120, 120)),
]


def menu_button(text, colour):
    im, S = k.square(88 * SCALE)
    g = k.radial_gradient(S, S, tuple(min(255, c + 70) for c in colour) + (255,), colour + (255,), cy=0.35,
                          radius=0.7)
    m = Image.new("L", (S, S), 0)
    ImageDraw.Draw(m).ellipse((S * 0.04, S * 0.04, S * 0.96, S * 0.96), fill=255)
    im.paste(g, (0, 0), m)
    d = ImageDraw.Draw(im)
    d.ellipse((S * 0.04, S * 0.04, S * 0.96, S * 0.96), outline=(255, 240, 200, 255), width=int(S * 0.05))
    fnt = fit_font(d, text, "serif-bold", S * 0.7, S * 0.5, int(S * 0.5))
    draw_text_centered(d, (S / 2, S / 2), text, fnt, (255, 255, 255, 255), stroke=int(S * 0.02),
                       stroke_fill=(40, 20, 0, 255))
    return k.shadow(k.finish(im), offset=(0, 2 * SCALE), blur=2 * SCALE)


def hint_ribbon(text, w=360):
    """A hint over the table: dark glass between gold rims with a diamond at each end."""
    h = 48 * SCALE
    W = w * SCALE
    im = m.plate(W, h, "hint", (16, 10, 8, 205), radius=h / 2, edge_w=3 * SCALE)
    big = k.canvas(W, h)
    d = ImageDraw.Draw(big)
    BW, BH = big.size
    for x in (BH * 0.5, BW - BH * 0.5):
        s = BH * 0.12
        d.polygon([(x, BH / 2 - s), (x + s, BH / 2), (x, BH / 2 + s), (x - s, BH / 2)], fill=m.GOLD + (255,))
    fnt = fit_font(d, text, "sans-bold", BW - BH * 1.6, BH * 0.6, int(BH * 0.5))
    draw_text_centered(d, (BW / 2, BH / 2), text, fnt, (255, 236, 150, 255))
    im.alpha_composite(k.finish(big))
    return m.drop_shadow(im, (0, SCALE), 2 * SCALE, 0.5, pad=4 * SCALE)


def score_plate():
    """The plate a seat's score change blinks on, over the seat's chips: dark glass between gold
    rims, so that a gain in yellow and a loss in red both stand out on a red or a blue seat."""
    w, h = 180 * SCALE, 44 * SCALE
    im = m.plate(w, h, "score", (16, 10, 8, 225), radius=h / 2, edge_w=3 * SCALE)
    return m.drop_shadow(im, (0, SCALE), 2 * SCALE, 0.5, pad=4 * SCALE)


def ai_button():
    im, S = k.square(72 * SCALE)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((S * 0.05, S * 0.05, S * 0.95, S * 0.95), radius=S * 0.2, fill=(40, 70, 120, 255),
                        outline=(200, 220, 255, 255), width=int(S * 0.04))
    # a small robot head
    d.rounded_rectangle((S * 0.25, S * 0.22, S * 0.75, S * 0.58), radius=S * 0.08, fill=(220, 230, 245, 255))
    d.ellipse((S * 0.33, S * 0.33, S * 0.43, S * 0.43), fill=(40, 70, 120, 255))
    d.ellipse((S * 0.57, S * 0.33, S * 0.67, S * 0.43), fill=(40, 70, 120, 255))
    d.line((S * 0.5, S * 0.22, S * 0.5, S * 0.12), fill=(220, 230, 245, 255), width=int(S * 0.04))
    d.ellipse((S * 0.46, S * 0.08, S * 0.54, S * 0.16), fill=(255, 120, 80, 255))
    draw_text_centered(d, (S / 2, S * 0.77), "託管", font("sans-bold", int(S * 0.2)), (255, 255, 255, 255))
    return k.finish(im)


def seat_panel():
    """A seat's plate, drawn in greys so that the scene's blue or red tint colours it: a
    silver rim with a bevel, a dark glass body, a recessed well on the left for the picture
    and a fine rule between the name and the chips on the right."""
    w, h = 200 * SCALE, 84 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    outer = m.rounded_mask(w, h, (SCALE, SCALE, w - SCALE, h - 2 * SCALE), 18 * SCALE)
    rim = m.to_image(m.mix((250, 250, 250), (170, 170, 176),
                           np.linspace(0, 1, h, dtype=np.float32)[:, None] * np.ones((1, w), np.float32)))
    im.alpha_composite(m.layer(rim, outer))
    m.bevel(im, outer, 2 * SCALE, 0.6, 0.5)
    e = 4 * SCALE
    inner = m.rounded_mask(w, h, (SCALE + e, SCALE + e, w - SCALE - e, h - 2 * SCALE - e), 14 * SCALE)
    glass = m.to_image(m.mix((96, 96, 104), (34, 34, 40),
                             np.linspace(0, 1, h, dtype=np.float32)[:, None] * np.ones((1, w), np.float32)))
    im.alpha_composite(m.layer(glass, inner))
    m.inner_shadow(im, inner, 4 * SCALE, 0.6)
    # the seat view puts its picture at the left (a third of the height in from the left edge)
    well = m.rounded_mask(w, h, (7 * SCALE, 8 * SCALE, 77 * SCALE, 75 * SCALE), 10 * SCALE)
    im.alpha_composite(m.layer((18, 18, 22), well))
    m.inner_shadow(im, well, 4 * SCALE, 0.8)
    d = ImageDraw.Draw(im)
    d.line((84 * SCALE, 41 * SCALE, 188 * SCALE, 41 * SCALE), fill=(200, 200, 205, 150), width=SCALE)
    sheen = m.rounded_mask(w, h, (SCALE + e * 2, SCALE + e * 1.5, w - SCALE - e * 2, h * 0.42), 10 * SCALE)
    im.alpha_composite(m.layer((255, 255, 255), sheen.point(lambda v: v * 22 // 255)))
    return m.drop_shadow(im, (0, SCALE), 1.5 * SCALE, 0.6)


# The chat bubble's border in reference pixels (its tail lies inside the left and bottom ones).
CHAT_BORDER = 32


def chat_bubble():
    """A speech bubble with its tail at the lower left. White, so the scene's colour sets its
    tint; a brighter rim and a softer body show through any tint. The tail lies inside the
    left and bottom borders, so the bubble stretches in nine slices."""
    w, h = 240 * SCALE, 70 * SCALE
    body_b = h - 12 * SCALE
    r = 14 * SCALE
    rim = 3 * SCALE

    def bubble(e):
        def paint(d, W, H, s):
            d.rounded_rectangle((e * s, e * s, W - e * s, (body_b - e) * s), radius=(r - e) * s, fill=255)
            d.polygon([((10 * SCALE + e) * s, (body_b - r) * s), ((30 * SCALE - e) * s, (body_b - e) * s),
                       ((6 * SCALE + e) * s, H - e * 1.6 * s)], fill=255)
        return m.mask(w, h, paint)

    shape, inner = bubble(0), bubble(rim)
    im = m.layer((255, 255, 255), shape)
    a = np.asarray(shape, np.float32) - np.asarray(inner, np.float32) * 0.22
    im.putalpha(Image.fromarray(np.clip(a, 0, 255).astype(np.uint8)))
    return im, CHAT_BORDER * SCALE


def chat_bubble_flipped(flip):
    """The chat bubble mirrored for the seats whose picture lies elsewhere: its tail at the
    lower right (left-right flip) or at the upper left (top-bottom flip). The border is the
    same on every side, so the nine slices still hold the tail."""
    im, border = chat_bubble()
    return im.transpose(flip), border


def dice_cup_lid():
    """The dome that covers the dice: red lacquer with a gold band, a gold knob and a 福
    medallion, lit from the top left. The opening animation lifts it."""
    w, h = 160 * SCALE, 120 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    dome = m.mask(w, h, lambda d, W, H, s: d.chord((W * 0.08, H * 0.08, W * 0.92, H * 1.3), 180, 360, fill=255))
    body = m.lacquer(w, h, (214, 56, 44), (110, 14, 14), "cup/lid")
    im.alpha_composite(m.layer(body, dome))
    hl = m.mask(w, h, lambda d, W, H, s: d.chord((W * 0.18, H * 0.16, W * 0.55, H * 0.9), 195, 265, fill=255))
    im.alpha_composite(m.layer((255, 255, 255), hl.point(lambda v: v * 80 // 255)))
    m.bevel(im, dome, 4 * SCALE, 0.4, 0.6)
    band = m.mask(w, h, lambda d, W, H, s: d.rectangle((W * 0.08, H * 0.6, W * 0.92, H * 0.7), fill=255))
    band = Image.fromarray(np.minimum(np.asarray(band), np.asarray(dome)))
    im.alpha_composite(m.layer(m.gold(w, h, "cup/band"), band))
    knob = m.mask(w, h, lambda d, W, H, s: d.ellipse((W * 0.43, 0, W * 0.57, H * 0.16), fill=255))
    im.alpha_composite(m.layer(m.gold(w, h, "cup/knob"), knob))
    m.bevel(im, knob, 2 * SCALE, 0.6, 0.5)
    medal = m.mask(w, h, lambda d, W, H, s: d.ellipse((W * 0.4, H * 0.24, W * 0.6, H * 0.51), fill=255))
    im.alpha_composite(m.layer(m.gold(w, h, "cup/medal"), medal))
    big = k.canvas(w, h)
    draw_text_centered(ImageDraw.Draw(big), (w * k.F / 2, h * k.F * 0.375), "福",
                       font("serif-bold", int(h * k.F * 0.2)), (140, 20, 16, 255))
    im.alpha_composite(k.finish(big))
    return m.drop_shadow(im, (0, 2 * SCALE), 2 * SCALE, 0.5)


def dice_cup():
    """The cup's tray: a red lacquer bowl with a gold lip and a cream felt floor, wide enough
    for the three dice that the cup lays just below its middle."""
    w, h = 160 * SCALE, 120 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    base = m.mask(w, h, lambda d, W, H, s: d.ellipse((W * 0.04, H * 0.34, W * 0.96, H * 0.98), fill=255))
    im.alpha_composite(m.layer(m.lacquer(w, h, (180, 40, 34), (80, 10, 10), "cup/base"), base))
    m.bevel(im, base, 3 * SCALE, 0.4, 0.6)
    lip = m.mask(w, h, lambda d, W, H, s: d.ellipse((W * 0.09, H * 0.37, W * 0.91, H * 0.9), fill=255))
    im.alpha_composite(m.layer(m.gold(w, h, "cup/lip"), lip))
    floor = m.mask(w, h, lambda d, W, H, s: d.ellipse((W * 0.13, H * 0.41, W * 0.87, H * 0.86), fill=255))
    im.alpha_composite(m.layer(m.felt(w, h, (246, 236, 210), (214, 196, 160), "cup/floor", 3.0), floor))
    m.inner_shadow(im, floor, 5 * SCALE, 0.5)
    return m.drop_shadow(im, (0, 2 * SCALE), 3 * SCALE, 0.5)


# Windows of the table: the waiting window, the start-of-game window and the scoring window,
# with their sizes in reference pixels.


PIPS = {
    1: [(0.5, 0.5)],
    2: [(0.28, 0.28), (0.72, 0.72)],
    3: [(0.26, 0.26), (0.5, 0.5), (0.74, 0.74)],
    4: [(0.28, 0.28), (0.72, 0.28), (0.28, 0.72), (0.72, 0.72)],
    5: [(0.26, 0.26), (0.74, 0.26), (0.5, 0.5), (0.26, 0.74), (0.74, 0.74)],
    6: [(0.28, 0.24), (0.72, 0.24), (0.28, 0.5), (0.72, 0.5), (0.28, 0.76), (0.72, 0.76)],
}


def die(face, tilt):
    """One die: ivory with rounded edges lit from the top left, pips sunk into its face
    (red for one and four)."""
    size = 40 * SCALE
    im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    body = m.rounded_mask(size, size, (size * 0.08, size * 0.08, size * 0.92, size * 0.92), size * 0.2)
    ivory = m.to_image(m.mix((255, 253, 246), (222, 214, 196),
                             np.linspace(0, 1, size, dtype=np.float32)[:, None] * np.ones((1, size), np.float32)))
    im.alpha_composite(m.layer(ivory, body))
    m.bevel(im, body, 2.5 * SCALE, 0.7, 0.45)
    n = face + 1
    pip_r = size * (0.11 if n == 1 else 0.075)
    colour = (200, 26, 26) if n in (1, 4) else (24, 22, 30)

    def pips(d, W, H, s):
        for px, py in PIPS[n]:
            x, y = W * (0.08 + 0.84 * px), H * (0.08 + 0.84 * py)
            d.ellipse((x - pip_r * s, y - pip_r * s, x + pip_r * s, y + pip_r * s), fill=255)

    pm = m.mask(size, size, pips)
    im.alpha_composite(m.layer(colour, pm))
    m.inner_shadow(im, pm, max(2, SCALE * 2), 0.7)
    im = m.drop_shadow(im, (SCALE, 2 * SCALE), 1.5 * SCALE, 0.5)
    return im.rotate(tilt, resample=Image.Resampling.BICUBIC)


def wind(i):
    """A seat's wind in the start window: a gold coin badge, green, red, white or black."""
    colours = [(40, 140, 80), (200, 50, 36), (226, 222, 210), (40, 40, 56)]
    ink = [(255, 244, 210), (255, 244, 210), (40, 30, 20), (255, 244, 210)]
    return seat_badge(WINDS[i], colours[i], 48, ink[i])


def ribbon(w, h, light, darkc, name, body=(0.14, 0.86, 0.12, 0.80), drop=0.16):
    """A banner ribbon w x h: a bevelled body with a gold edge, and behind each end a darker
    tail, lower down, cut in a swallowtail. body: its left, right, top and bottom as
    fractions; drop: how far the tails sit below the body."""
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    bl, br, bt, bb = body[0] * w, body[1] * w, body[2] * h, body[3] * h
    tt, tb = bt + drop * h, min(h * 0.98, bb + drop * h)
    notch = w * 0.05
    tail_col = tuple(int(c * 0.6) for c in darkc)
    for side in (-1, 1):
        if side < 0:
            pts = [(bl + w * 0.06, tt), (w * 0.01, tt), (w * 0.01 + notch, (tt + tb) / 2), (w * 0.01, tb),
                   (bl + w * 0.06, tb)]
        else:
            pts = [(br - w * 0.06, tt), (w * 0.99, tt), (w * 0.99 - notch, (tt + tb) / 2), (w * 0.99, tb),
                   (br - w * 0.06, tb)]
        tm = m.mask(w, h, lambda d, W, H, s, p=pts: d.polygon([(x * s, y * s) for x, y in p], fill=255))
        im.alpha_composite(m.layer(m.lacquer(w, h, darkc, tail_col, name + "/tail"), tm))
        m.bevel(im, tm, 2 * SCALE, 0.25, 0.4)
        # the fold where the tail meets the body, in shade
        fx = bl + w * 0.06 if side < 0 else br - w * 0.06
        fold = [(bl if side < 0 else br, bb), (fx, bb), (fx, tb)]
        fm = m.mask(w, h, lambda d, W, H, s, p=fold: d.polygon([(x * s, y * s) for x, y in p], fill=255))
        im.alpha_composite(m.layer(tuple(int(c * 0.35) for c in darkc), fm))
    outer = m.rounded_mask(w, h, (bl, bt, br, bb), h * 0.05)
    im.alpha_composite(m.layer(m.gold(w, h, name + "/edge"), outer))
    e = max(2, int(h * 0.045))
    inner = m.rounded_mask(w, h, (bl + e, bt + e, br - e, bb - e), h * 0.03)
    im.alpha_composite(m.layer(m.lacquer(w, h, light, darkc, name), inner))
    m.bevel(im, outer, max(2, e), 0.5, 0.5)
    sheen = m.rounded_mask(w, h, (bl + e * 2, bt + e * 1.6, br - e * 2, bt + (bb - bt) * 0.45), h * 0.03)
    im.alpha_composite(m.layer((255, 255, 255), sheen.point(lambda v: v * 46 // 255)))
    return im


def seat_badge(text, colour, size=40, ink=(255, 244, 210)):
    """A small round badge (banker, ready, a seat's wind): a bevelled gold coin with a
    coloured middle and the character on it."""
    w = size * SCALE
    im = Image.new("RGBA", (w, w), (0, 0, 0, 0))
    outer = m.mask(w, w, lambda d, W, H, s: d.ellipse((W * 0.04, H * 0.04, W * 0.96, H * 0.96), fill=255))
    im.alpha_composite(m.layer(m.gold(w, w, "badge"), outer))
    inner = m.mask(w, w, lambda d, W, H, s: d.ellipse((W * 0.14, H * 0.14, W * 0.86, H * 0.86), fill=255))
    body = m.to_image(m.mix(tuple(min(255, c + 50) for c in colour), colour,
                            np.linspace(0, 1, w, dtype=np.float32)[:, None] * np.ones((1, w), np.float32)))
    im.alpha_composite(m.layer(body, inner))
    m.bevel(im, outer, 1.5 * SCALE, 0.6, 0.5)
    big = k.canvas(w, w)
    dark = sum(ink) < 300
    draw_text_centered(ImageDraw.Draw(big), (w * k.F / 2, w * k.F * 0.5), text,
                       font("serif-bold", int(w * k.F * 0.46)), tuple(ink) + (255,), stroke=int(w * k.F * 0.02),
                       stroke_fill=(255, 250, 235, 255) if dark else (40, 10, 0, 255))
    im.alpha_composite(k.finish(big))
    return m.drop_shadow(im, (0, SCALE), SCALE, 0.5)


TABLE_WINDOWS = [
    ("Table/Window/WaitJoin", "TWait_Join_Window.Boarder_Object", (760, 440)),
    ("Table/Window/StartGame", "TStart_Game_Window.Border_Object", (760, 440)),
    ("Table/Window/HuTai", "THuTai_Window.Border_Object", (860, 600)),
]


def table_window(path, size):
    return m.framed_panel(size[0] * SCALE, size[1] * SCALE, path, radius=26 * SCALE, rim_w=18 * SCALE,
                          gold_w=3 * SCALE, margin=10 * SCALE)


def player_slot():
    """A player's place in the waiting and start windows: a cream card with a gold edge and a
    recessed frame for the picture at its top."""
    w, h = 160 * SCALE, 220 * SCALE
    im = m.plate(w, h, "slot", (255, 250, 236), radius=14 * SCALE, edge_w=3 * SCALE, gloss=False)
    well = m.rounded_mask(w, h, (22 * SCALE, 14 * SCALE, w - 22 * SCALE, 130 * SCALE), 12 * SCALE)
    im.alpha_composite(m.layer((226, 210, 180), well))
    m.inner_shadow(im, well, 5 * SCALE, 0.5)
    band = m.rounded_mask(w, h, (10 * SCALE, 140 * SCALE, w - 10 * SCALE, 176 * SCALE), 8 * SCALE)
    im.alpha_composite(m.layer((120, 40, 24), band))
    return m.drop_shadow(im, (0, 2 * SCALE), 3 * SCALE, 0.45, pad=6 * SCALE)


def listing_line(total):
    """One line of the scoring listing: a pale band fading out at both ends (the total and the
    points on a warmer band with a gold rule)."""
    w, h = 560 * SCALE, 32 * SCALE
    x = np.linspace(-1, 1, w, dtype=np.float32)
    a = np.clip(1.5 - 1.5 * np.abs(x) ** 4, 0, 1)[None, :] * np.ones((h, 1), np.float32)
    colour = (250, 214, 130) if total else (230, 200, 160)
    band = m.layer(colour, Image.fromarray((a * (170 if total else 90)).astype(np.uint8)))
    if total:
        d = ImageDraw.Draw(band)
        for y in (SCALE, h - 2 * SCALE):
            d.line((w * 0.08, y, w * 0.92, y), fill=m.GOLD_DARK + (200,), width=SCALE)
    return band


def generate(root, cat):
    add_sprite(root, cat, "Desk/Desk", "TDesk_Plane.Self_Image", (desk(), (DESK_RIM + DESK_CORNER) * SCALE), dither=True)
    add_sprite(root, cat, "Desk/Tray", "TDesk_Plane.Tray_Image", desk_tray(), exact=True)
    for area in (1, 2, 3):
        add_sprite(root, cat, f"BackGround/BackGround{area}.fw", f"TPlay_Game_Window.BackGround_Image.Area{area}",
                   background(area), dither=True)
    sprites = [(f"Table/Arrow{seat}", f"Arrow_ary[{seat}]", lambda seat=seat: arrow(seat)) for seat in range(4)]
    sprites += [
        ("Table/TimerBar_Back", "Timer_Bar.Background", lambda: timer_bar(False)),
        ("Table/TimerBar_Fill", "Timer_Bar.Fill", lambda: timer_bar(True)),
        ("Table/Banker", "Banker_Image", lambda: seat_badge("莊", (196, 30, 28))),
        ("Table/TenPa", "TenPa_Image", lambda: seat_badge("聽", (20, 140, 140))),
        ("Table/Selected", "Selected_Image", selected_frame),
    ]
    sprites += [(f"Table/PaInfo/{n}", f"TPa_Info.Sprite_ary[{n}]", lambda n=n: claim_banner(n)) for n in range(7)]
    sprites.append(("Table/RoundInfo", "TRound_Info_Text.Self_Image", round_backdrop))
    sprites += [(f"Table/Menu/{name}", f"{name}_Button", lambda t=text, c=colour: menu_button(t, c))
                for name, text, colour in MENU]
    sprites += [
        ("Table/SelectPa_Info", "SelectPa_Info_Image", lambda: hint_ribbon("請選擇一張牌打出")),
        ("Table/NextRound_Join", "NextRound_Join_Image", lambda: hint_ribbon("下一局開始時加入遊戲", 400)),
        ("Table/AI", "AI_Button_Image", ai_button),
        ("Table/SeatPanel", "TTessaro_Player.Self_Image", seat_panel),
        ("Table/ScoreFlash", "TTessaro_Player.Add_Score_Text", score_plate),
        ("Table/ChatBubble", "TTessaro_Player.Chat_Group", chat_bubble),
        ("Table/ChatBubble_Right", "TTessaro_Player.Chat_Group.Tail_Right",
         lambda: chat_bubble_flipped(Image.Transpose.FLIP_LEFT_RIGHT)),
        ("Table/ChatBubble_Top", "TTessaro_Player.Chat_Group.Tail_Top",
         lambda: chat_bubble_flipped(Image.Transpose.FLIP_TOP_BOTTOM)),
        ("Table/DiceCup", "TDiceCup.Self_Image", dice_cup),
        ("Table/DiceCupLid", "TDiceCup.Lid_Image", dice_cup_lid),
    ]
    tilts = [-8, 6, 14]
    sprites += [(f"Dice/Dice{dn}/{face}", f"Dice{dn}.Dice_Sprite_ary[{face}]", lambda f=face, t=tilts[dn]: die(f, t))
                for dn in range(3) for face in range(6)]
    sprites += [(f"Wind/{i}", f"TStart_Game_Window.Wind_Sprite_ary[{i}]", lambda i=i: wind(i)) for i in range(4)]
    sprites += [(path, role, lambda p=path, s=size: table_window(p, s)) for path, role, size in TABLE_WINDOWS]
    sprites += [
        ("Table/Window/PlayerSlot", "TWait_Join_Window.Slot_Image", player_slot),
        ("Table/Window/HuTai_Line", "THuTai_Window.Line_Image", lambda: listing_line(False)),
        ("Table/Window/HuTai_Total", "THuTai_Window.Total_Image", lambda: listing_line(True)),
    ]
    for path, role, make in sprites:
        add_sprite(root, cat, path, role, make())
