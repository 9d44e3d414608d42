"""Materials and framed shapes for the lobby and table art: seeded noise, felt, lacquered
wood, a bevel that lights any shape from the top left, and framed panels whose border is
even all round and whose centre is one flat colour, so that a window can draw them in
nine slices at any size."""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import draw as k
from common import stable_seed

LIGHT = np.array([-0.6, -0.8])  # light from the top left, image y grows downwards

# The shared palette: the gold of the dialog frames and the pieces' rims, the lacquer red
# of the banners, the cream of the dialogs, and the dark wood of the table's rim.
GOLD = (232, 190, 90)
GOLD_LIGHT = (255, 236, 160)
GOLD_DARK = (150, 106, 30)
CREAM = (252, 243, 222)
LACQUER = (150, 28, 24)
LACQUER_DARK = (72, 10, 10)
WOOD = (110, 52, 26)
WOOD_DARK = (52, 22, 10)
INK = (40, 24, 12)


def rng(name):
    return np.random.default_rng(stable_seed(name))


def value_noise(w, h, cell, name, octaves=3):
    """Smooth noise in 0..1, `cell` pixels between the random knots of the first octave."""
    r = rng(name)
    out = np.zeros((h, w), np.float32)
    amp, total = 1.0, 0.0
    for _ in range(octaves):
        gw, gh = max(2, int(w / cell) + 2), max(2, int(h / cell) + 2)
        knots = Image.fromarray(r.random((gh, gw), dtype=np.float32), "F")
        out += np.asarray(knots.resize((w, h), Image.Resampling.BICUBIC)) * amp
        total += amp
        amp *= 0.5
        cell = max(1.0, cell / 2)
    return np.clip(out / total, 0.0, 1.0)


def grain(w, h, name, amount):
    """Per-pixel grain in -amount..amount."""
    return (rng(name + "/grain").random((h, w), dtype=np.float32) - 0.5) * 2 * amount


def to_image(rgb, alpha=None):
    arr = np.clip(rgb, 0, 255).round().astype(np.uint8)
    im = Image.fromarray(arr, "RGB").convert("RGBA")
    if alpha is not None:
        im.putalpha(alpha if isinstance(alpha, Image.Image) else Image.fromarray(alpha))
    return im


def mix(a, b, t):
    """Blends colour arrays or tuples a -> b by t (an array of shape (h, w) or a number)."""
    a = np.asarray(a, np.float32)
    b = np.asarray(b, np.float32)
    t = np.asarray(t, np.float32)
    if t.ndim == 2:
        t = t[..., None]
    return a * (1 - t) + b * t


def vignette(w, h, cx=0.5, cy=0.5, inner=0.35, outer=0.95):
    """0 in the middle rising to 1 at the corners (elliptical, by the picture's own aspect)."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.sqrt(((x / w - cx) * 2) ** 2 + ((y / h - cy) * 2) ** 2) / np.sqrt(2)
    return np.clip((d - inner) / (outer - inner), 0, 1) ** 1.6


def felt(w, h, centre, edge, name, fibre=7.0):
    """Billiard-cloth green: a lit middle, darker edges, mottling and fine fibres."""
    v = vignette(w, h, inner=0.05, outer=1.05)
    rgb = mix(centre, edge, v)
    mottle = value_noise(w, h, 90, name + "/mottle", 3) - 0.5
    rgb += mottle[..., None] * 16
    fibres = grain(w, h, name, fibre)
    # fibres lie at a slant: each grain smeared along the diagonal
    streak = sum(np.roll(np.roll(fibres, i, axis=0), i, axis=1) for i in range(4)) / 2
    rgb += (fibres * 0.6 + streak * 0.8)[..., None]
    return to_image(rgb)


def wood(w, h, light, dark, name, horizontal=True):
    """Lacquered wood: long grain lines with knots of colour, under a clear coat."""
    gw, gh = (w, h) if horizontal else (h, w)
    lines = value_noise(max(8, gw // 24), gh, 3.0, name + "/lines", 2)
    lines = np.asarray(Image.fromarray(lines, "F").resize((gw, gh), Image.Resampling.BICUBIC))
    warp = value_noise(gw, gh, 160, name + "/warp", 2)
    t = 0.5 + 0.5 * np.sin((lines * 9 + warp * 5) * np.pi)
    t = t * 0.7 + value_noise(gw, gh, 60, name + "/tone", 2) * 0.3
    if not horizontal:
        t = t.T
    rgb = mix(dark, light, t)
    rgb += grain(w, h, name, 4)[..., None]
    return to_image(rgb)


def lacquer(w, h, light, dark, name):
    """A smooth lacquer with a soft sheen across its top and a faint cloudiness."""
    y = np.linspace(0, 1, h, dtype=np.float32)[:, None]
    t = np.broadcast_to(np.clip(y * 1.1, 0, 1), (h, w))
    rgb = mix(light, dark, t)
    rgb += (value_noise(w, h, 120, name, 2) - 0.5)[..., None] * 14
    rgb += grain(w, h, name, 2.5)[..., None]
    return to_image(rgb)


def gold(w, h, name="gold"):
    """Brushed gold, bright along the top of the picture."""
    y = np.linspace(0, 1, h, dtype=np.float32)[:, None]
    t = np.broadcast_to(0.5 + 0.5 * np.cos(y * np.pi * 1.6), (h, w))
    rgb = mix(GOLD_DARK, GOLD_LIGHT, t * 0.85 + 0.1)
    rgb += grain(w, h, name, 5)[..., None] * 0.6
    return to_image(rgb)


# ---------------------------------------------------------------- shapes


def mask(w, h, paint):
    """An antialiased L mask w x h: paint(draw, W, H, s) draws in white on a canvas k.F
    times larger, s being the factor from final pixels to drawing pixels."""
    m = Image.new("L", (w * k.F, h * k.F), 0)
    paint(ImageDraw.Draw(m), w * k.F, h * k.F, k.F)
    return m.resize((w, h), Image.Resampling.BOX)


def rounded_mask(w, h, box, r):
    return mask(w, h, lambda d, W, H, s: d.rounded_rectangle([v * s for v in box], radius=r * s, fill=255))


def ring_mask(outer, inner):
    """The part of `outer` that `inner` does not cover."""
    a = np.asarray(outer, np.int16) - np.asarray(inner, np.int16)
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8), "L")


def layer(fill, m):
    """A picture of the mask's size: `fill` (a colour or a picture) seen through the mask."""
    if isinstance(fill, Image.Image):
        im = fill.copy()
    else:
        im = Image.new("RGBA", m.size, tuple(fill[:3]) + (255,))
    a = np.asarray(im.getchannel("A"), np.float32) * np.asarray(m, np.float32) / 255
    im.putalpha(Image.fromarray(a.round().astype(np.uint8)))
    return im


def bevel(im, m, radius, light=0.55, dark=0.55):
    """Lights the shape of mask m as if raised: its top-left edges catch the light, its
    bottom-right edges fall into shade. Drawn over im (same size)."""
    height = np.asarray(m.filter(ImageFilter.GaussianBlur(radius)), np.float32) / 255
    gy, gx = np.gradient(height)
    s = -(gx * LIGHT[0] + gy * LIGHT[1]) * radius * 1.6
    inside = np.asarray(m, np.float32) / 255
    hi = np.clip(s, 0, 1) * inside * light * 255
    lo = np.clip(-s, 0, 1) * inside * dark * 255
    im.alpha_composite(layer((255, 255, 240), Image.fromarray(hi.astype(np.uint8))))
    im.alpha_composite(layer((20, 8, 0), Image.fromarray(lo.astype(np.uint8))))
    return im


def inner_shadow(im, m, depth, alpha=0.6):
    """A shadow thrown inwards from the top-left edge of the shape of mask m."""
    inv = Image.fromarray(255 - np.asarray(m), "L")
    off = Image.new("L", m.size, 255)
    off.paste(inv, (depth // 2, depth // 2))
    sh = np.asarray(off.filter(ImageFilter.GaussianBlur(depth * 0.6)), np.float32)
    sh = sh * np.asarray(m, np.float32) / 255 * alpha
    im.alpha_composite(layer((0, 0, 0), Image.fromarray(sh.astype(np.uint8))))
    return im


def drop_shadow(im, offset, blur, alpha=0.5, pad=0):
    """A soft shadow under im's opaque parts, within im's own size grown by pad on each side."""
    if pad:
        grown = Image.new("RGBA", (im.width + 2 * pad, im.height + 2 * pad), (0, 0, 0, 0))
        grown.alpha_composite(im, (pad, pad))
        im = grown
    return k.shadow(im, offset=offset, blur=blur, alpha=int(255 * alpha))


def glow(im, radius, colour, alpha=1.0):
    """A soft coloured halo around im's opaque parts, under them."""
    a = im.getchannel("A").filter(ImageFilter.GaussianBlur(radius))
    a = a.point(lambda v: min(255, int(v * 2 * alpha)))
    out = layer(colour, a)
    out.alpha_composite(im)
    return out


# ---------------------------------------------------------------- framed panels


def framed_panel(w, h, name, rim=(LACQUER, LACQUER_DARK), body=CREAM, radius=24, rim_w=18, gold_w=4,
                 margin=10, body_alpha=255, rim_kind="lacquer"):
    """A window frame w x h (final pixels): a lacquered (or wooden) rim with a bevel and a gold
    inlay around a flat body, on a soft shadow. Returns the picture and its border (the same
    on all four sides): everything outside the border's inset is the flat body colour."""
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    box = (margin, margin * 0.6, w - margin, h - margin * 1.4)
    outer = rounded_mask(w, h, box, radius)
    if rim_kind == "wood":
        rim_fill = wood(w, h, rim[0], rim[1], name + "/rim")
    else:
        rim_fill = lacquer(w, h, rim[0], rim[1], name + "/rim")
    im.alpha_composite(layer(rim_fill, outer))
    bevel(im, outer, max(2, rim_w // 3))
    g0 = rim_w * 0.45
    ring_out = rounded_mask(w, h, (box[0] + g0, box[1] + g0, box[2] - g0, box[3] - g0), radius - g0 * 0.6)
    g1 = g0 + gold_w
    ring_in = rounded_mask(w, h, (box[0] + g1, box[1] + g1, box[2] - g1, box[3] - g1), radius - g1 * 0.6)
    im.alpha_composite(layer(gold(w, h, name + "/gold"), ring_mask(ring_out, ring_in)))
    inset = rim_w
    inner = rounded_mask(w, h, (box[0] + inset, box[1] + inset, box[2] - inset, box[3] - inset),
                         max(4, radius - inset * 0.7))
    # the body's pixels replace the rim's inside the inner edge
    body_im = layer(tuple(body[:3]) + (255,), inner)
    if body_alpha < 255:
        a = np.asarray(body_im.getchannel("A"), np.float32) * body_alpha / 255
        body_im.putalpha(Image.fromarray(a.astype(np.uint8)))
    cut = np.asarray(im, np.float32)
    cut[..., 3] *= 1 - np.asarray(inner, np.float32) / 255
    im = Image.fromarray(cut.round().astype(np.uint8), "RGBA")
    im.alpha_composite(body_im)
    im = inner_shadow(im, inner, max(4, rim_w // 2), 0.35)
    _corner_brackets(im, box, rim_w, radius, name)
    im = drop_shadow(im, (0, int(margin * 0.4)), margin * 0.5, 0.55)
    border = int(margin * 1.4 + inset + max(4, radius - inset * 0.7) + rim_w // 2 + 2)
    return im, border


def _corner_brackets(im, box, rim_w, radius, name):
    """Gold brackets along the rim at the four corners of a frame, each with a diamond stud."""
    w, h = im.size
    x0, y0, x1, y1 = box
    arm, t = rim_w * 2.6, rim_w * 0.26
    inset = max(rim_w * 0.3, radius * 0.36)

    def paint(d, W, H, s):
        for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
            cx = (x0 if sx > 0 else x1) + sx * inset
            cy = (y0 if sy > 0 else y1) + sy * inset
            pts = [(cx, cy), (cx + sx * arm, cy), (cx + sx * arm, cy + sy * t), (cx + sx * t, cy + sy * t),
                   (cx + sx * t, cy + sy * arm), (cx, cy + sy * arm)]
            d.polygon([(x * s, y * s) for x, y in pts], fill=255)
            c = rim_w * 0.34
            ex, ey = cx + sx * t / 2, cy + sy * t / 2
            d.polygon([((ex) * s, (ey - c * 0.8) * s), ((ex + c * 0.8) * s, ey * s), (ex * s, (ey + c * 0.8) * s),
                       ((ex - c * 0.8) * s, ey * s)], fill=255)

    m = mask(w, h, paint)
    im.alpha_composite(layer(gold(w, h, name + "/corners"), m))
    bevel(im, m, max(1.5, rim_w / 8), 0.6, 0.5)


def plate(w, h, name, fill, edge=GOLD, radius=None, edge_w=None, gloss=True):
    """A small raised plate (name plates, count bands): a rounded body with a thin gold edge
    and a glassy sheen over its top half."""
    radius = h * 0.3 if radius is None else radius
    edge_w = max(2, h // 14) if edge_w is None else edge_w
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    outer = rounded_mask(w, h, (0, 0, w, h), radius)
    im.alpha_composite(layer(gold(w, h, name) if edge == GOLD else edge, outer))
    inner = rounded_mask(w, h, (edge_w, edge_w, w - edge_w, h - edge_w), max(1, radius - edge_w))
    im.alpha_composite(layer(fill if isinstance(fill, Image.Image) else tuple(fill), inner))
    if gloss:
        sheen = rounded_mask(w, h, (edge_w * 2, edge_w * 1.5, w - edge_w * 2, h * 0.48), radius * 0.7)
        a = np.asarray(sheen, np.float32) * np.linspace(0.2, 0.03, h, dtype=np.float32)[:, None]
        im.alpha_composite(layer((255, 255, 255), Image.fromarray(a.astype(np.uint8))))
    bevel(im, outer, max(1.5, edge_w * 0.8), 0.4, 0.4)
    return im


def groove(w, h, name, fill=(26, 16, 11, 248), rim=2):
    """A bar's track: a dark groove sunk inside a rounded gold rim rim/2 reference pixels wide."""
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    im.alpha_composite(layer(gold(w, h, name), rounded_mask(w, h, (0, 0, w, h), h / 2)))
    sunk = rounded_mask(w, h, (rim, rim, w - rim, h - rim), h / 2 - rim)
    im.alpha_composite(layer(fill, sunk))
    return inner_shadow(im, sunk, max(2, h // 8), 0.8)
