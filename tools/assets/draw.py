"""Small drawing kit shared by the art generators."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from common import draw_text_centered, fit_font, font

F = 4  # supersampling factor


def canvas(w, h):
    return Image.new("RGBA", (w * F, h * F), (0, 0, 0, 0))


def square(px):
    """A square canvas for a picture px file pixels wide, and its side in drawing pixels."""
    return canvas(px, px), px * F


def finish(im):
    return im.resize((im.width // F, im.height // F), Image.Resampling.LANCZOS)


def linear_gradient(w, h, top, bottom, horizontal=False):
    t = np.linspace(0.0, 1.0, w if horizontal else h)
    a = np.array(top, dtype=np.float64)
    b = np.array(bottom, dtype=np.float64)
    line = a[None, :] * (1 - t[:, None]) + b[None, :] * t[:, None]
    if horizontal:
        arr = np.broadcast_to(line[None, :, :], (h, w, len(top)))
    else:
        arr = np.broadcast_to(line[:, None, :], (h, w, len(top)))
    mode = "RGBA" if len(top) == 4 else "RGB"
    return Image.fromarray(np.ascontiguousarray(arr).round().astype(np.uint8), mode).convert("RGBA")


def radial_gradient(w, h, inner, outer, cx=0.5, cy=0.5, radius=0.75):
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    d = np.sqrt(((x / w - cx) * (w / h)) ** 2 + (y / h - cy) ** 2) / radius
    d = np.clip(d, 0, 1)[..., None]
    a = np.array(inner, dtype=np.float64)
    b = np.array(outer, dtype=np.float64)
    arr = a * (1 - d) + b * d
    mode = "RGBA" if len(inner) == 4 else "RGB"
    return Image.fromarray(arr.round().astype(np.uint8), mode).convert("RGBA")


def paste_rounded(im, fill_im, box, radius):
    """Pastes fill_im (same size as im) onto im through a rounded-rectangle mask."""
    m = Image.new("L", im.size, 0)
    ImageDraw.Draw(m).rounded_rectangle(box, radius=radius, fill=255)
    im.paste(fill_im, (0, 0), m)


def rounded(draw, box, r, fill=None, outline=None, width=1):
    draw.rounded_rectangle(box, radius=r, fill=fill, outline=outline, width=width)


def shadow(im, offset=(0, 3), blur=4, alpha=110):
    """A soft drop shadow under the opaque parts of im (same size, full-size pixels)."""
    a = im.getchannel("A").point(lambda v: v * alpha // 255)
    sh = Image.new("RGBA", im.size, (0, 0, 0, 0))
    sh.putalpha(a)
    sh = sh.filter(ImageFilter.GaussianBlur(blur))
    out = Image.new("RGBA", im.size, (0, 0, 0, 0))
    out.alpha_composite(sh, (offset[0], offset[1]))
    out.alpha_composite(im)
    return out


def text_badge(w, h, text, fill, rim, text_fill, kind="sans-bold", shape="circle", rim_w=0.06, size=None):
    """A round or rounded-rectangle badge with centred text, drawn at display size x F."""
    im = canvas(w, h)
    d = ImageDraw.Draw(im)
    W, H = w * F, h * F
    rw = max(2, int(min(W, H) * rim_w))
    if shape == "circle":
        d.ellipse((rw / 2, rw / 2, W - rw / 2, H - rw / 2), fill=fill, outline=rim, width=rw)
    else:
        rounded(d, (rw / 2, rw / 2, W - rw / 2, H - rw / 2), min(W, H) * 0.3, fill=fill, outline=rim, width=rw)
    fnt = font(kind, size * F) if size else fit_font(d, text, kind, W * 0.72, H * 0.66, int(H * 0.7))
    draw_text_centered(d, (W / 2, H / 2), text, fnt, text_fill)
    return finish(im)


def star(cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    pts = []
    for k in range(points * 2):
        r = r_out if k % 2 == 0 else r_in
        a = rot + k * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart(cx, cy, size):
    pts = []
    for k in range(64):
        t = 2 * math.pi * k / 64
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 34, cy - y * size / 34))
    return pts
