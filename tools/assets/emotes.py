"""Emotes: 20 own emotes (Feeling/00..19) and 5 thrown ones (ToFeeling/00..04).

Each folder holds the frames s00, s01, ... of a looping animation at 20 frames per
second, long enough to contain the frame the picker buttons use as icon, and one
short sound a00."""

import math

import numpy as np
from PIL import Image, ImageDraw

import draw as k
import effects
from common import SCALE, draw_text_centered, font, save_png

# The picker's icon frame of each emote; every folder must hold at least that frame.
FEELING_ICON = [8, 21, 23, 31, 24, 19, 25, 24, 14, 11, 26, 20, 50, 36, 80, 27, 26, 29, 42, 37]
TOFEELING_ICON = [7, 13, 10, 9, 16]

SIZE = 64 * SCALE  # file pixels; 64 on the reference canvas
F = 3

YELLOW = (255, 210, 60, 255)
ORANGE = (235, 150, 30, 255)
INK = (70, 40, 20, 255)
RED = (230, 50, 40, 255)
PINK = (250, 120, 150, 255)
BLUE = (80, 160, 240, 255)
WHITE = (255, 255, 255, 255)


def frame_count(icon):
    return max(icon + 4, 20)


class Pen:
    """Drawing in unit coordinates (0..1) on a supersampled square."""

    def __init__(self):
        self.S = SIZE * F
        self.im = Image.new("RGBA", (self.S, self.S), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    def p(self, x, y):
        return (x * self.S, y * self.S)

    def ellipse(self, cx, cy, rx, ry=None, **kw):
        ry = rx if ry is None else ry
        self.d.ellipse((self.S * (cx - rx), self.S * (cy - ry), self.S * (cx + rx), self.S * (cy + ry)), **kw)

    def line(self, pts, fill, w):
        self.d.line([self.p(x, y) for x, y in pts], fill=fill, width=max(1, int(w * self.S)), joint="curve")

    def arc(self, cx, cy, r, a0, a1, fill, w, ry=None):
        ry = r if ry is None else ry
        self.d.arc((self.S * (cx - r), self.S * (cy - ry), self.S * (cx + r), self.S * (cy + ry)), a0, a1, fill=fill,
                   width=max(1, int(w * self.S)))

    def polygon(self, pts, **kw):
        self.d.polygon([self.p(x, y) for x, y in pts], **kw)

    def text(self, cx, cy, text, size, fill, kind="sans-bold"):
        draw_text_centered(self.d, self.p(cx, cy), text, font(kind, int(size * self.S)), fill,
                           stroke=int(0.012 * self.S), stroke_fill=(255, 255, 255, 255))

    def done(self, angle=0.0, dx=0.0, dy=0.0, scale=1.0):
        im = self.im
        if scale != 1.0:
            s = max(1, int(self.S * scale))
            small = im.resize((s, s), Image.Resampling.BICUBIC)
            im = Image.new("RGBA", (self.S, self.S), (0, 0, 0, 0))
            im.alpha_composite(small, ((self.S - s) // 2, (self.S - s) // 2))
        if angle:
            im = im.rotate(angle, resample=Image.Resampling.BICUBIC)
        if dx or dy:
            moved = Image.new("RGBA", im.size, (0, 0, 0, 0))
            moved.alpha_composite(im, (int(dx * self.S), int(dy * self.S)))
            im = moved
        return im.resize((SIZE, SIZE), Image.Resampling.LANCZOS)


def face(pen, colour=YELLOW, cx=0.5, cy=0.54, r=0.36):
    pen.ellipse(cx, cy + 0.02, r, fill=ORANGE)
    pen.ellipse(cx, cy, r, fill=colour)
    pen.ellipse(cx - r * 0.35, cy - r * 0.5, r * 0.25, r * 0.14, fill=(255, 240, 180, 255))


def eyes_dots(pen, cy=0.48, open_=1.0, dx=0.0):
    for x in (0.38, 0.62):
        pen.ellipse(x + dx, cy, 0.04, max(0.006, 0.055 * open_), fill=INK)


def eyes_happy(pen, cy=0.5):
    for x in (0.38, 0.62):
        pen.arc(x, cy, 0.06, 200, 340, INK, 0.025)


def mouth_smile(pen, cy=0.62, w=0.14, open_=0.0):
    if open_ > 0:
        pen.d.chord((pen.S * (0.5 - w), pen.S * (cy - 0.06), pen.S * (0.5 + w), pen.S * (cy + 0.06 + open_ * 0.12)),
                    0, 180, fill=(150, 40, 30, 255))
    else:
        pen.arc(0.5, cy - 0.04, w, 20, 160, INK, 0.025)


def tear(pen, x, y, s=0.05):
    pen.polygon([(x, y - s * 1.4), (x - s * 0.8, y), (x + s * 0.8, y)], fill=BLUE)
    pen.ellipse(x, y + s * 0.05, s * 0.8, fill=BLUE)


# ------------------------------------------------------------------ own emotes
# Each function draws frame i of n; t = i / n is the loop phase.


def e_smile(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    eyes_dots(pen, open_=0.15 if 0.45 < t < 0.55 else 1.0)
    mouth_smile(pen)
    return pen.done(dy=-0.04 * abs(math.sin(2 * math.pi * t)))


def e_laugh(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    eyes_happy(pen)
    mouth_smile(pen, open_=0.6 + 0.4 * abs(math.sin(4 * math.pi * t)))
    tear(pen, 0.22, 0.46 + 0.1 * ((t * 2) % 1), 0.035)
    tear(pen, 0.78, 0.46 + 0.1 * ((t * 2 + 0.5) % 1), 0.035)
    pen.text(0.82, 0.16, "哈", 0.16, RED)
    return pen.done(angle=8 * math.sin(4 * math.pi * t))


def e_cry(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    for x in (0.38, 0.62):
        pen.arc(x, 0.5, 0.06, 20, 160, INK, 0.025)
    pen.arc(0.5, 0.72, 0.09, 200, 340, INK, 0.025)
    for j in range(3):
        ph = (t * 2 + j / 3) % 1
        tear(pen, 0.34, 0.56 + ph * 0.34, 0.04)
        tear(pen, 0.66, 0.56 + ((ph + 0.5) % 1) * 0.34, 0.04)
    return pen.done()


def e_angry(i, n):
    t = i / n
    pen = Pen()
    red = (240, 90 + int(40 * math.sin(2 * math.pi * t)), 50, 255)
    face(pen, colour=red)
    pen.line([(0.3, 0.38), (0.44, 0.45)], INK, 0.03)
    pen.line([(0.7, 0.38), (0.56, 0.45)], INK, 0.03)
    eyes_dots(pen, cy=0.5)
    pen.arc(0.5, 0.72, 0.1, 200, 340, INK, 0.03)
    for j, x in enumerate((0.16, 0.84)):
        ph = (t * 2 + j * 0.5) % 1
        pen.ellipse(x, 0.3 - ph * 0.2, 0.04 + 0.05 * ph, fill=(230, 230, 230, int(255 * (1 - ph))))
    return pen.done(dx=0.015 * math.sin(10 * math.pi * t))


def e_love(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    beat = 1 + 0.2 * abs(math.sin(4 * math.pi * t))
    for x in (0.38, 0.62):
        pen.polygon([(px / pen.S, py / pen.S) for px, py in k.heart(x * pen.S, 0.48 * pen.S, 0.13 * beat * pen.S)],
                    fill=RED)
    mouth_smile(pen)
    for j in range(3):
        ph = (t + j / 3) % 1
        x = 0.2 + 0.3 * j
        pts = k.heart(x * pen.S, (0.3 - ph * 0.28) * pen.S, 0.08 * pen.S)
        pen.polygon([(px / pen.S, py / pen.S) for px, py in pts], fill=PINK[:3] + (int(255 * (1 - ph)),))
    return pen.done()


def e_cool(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    pen.d.rounded_rectangle((pen.S * 0.26, pen.S * 0.42, pen.S * 0.48, pen.S * 0.54), radius=pen.S * 0.04, fill=INK)
    pen.d.rounded_rectangle((pen.S * 0.52, pen.S * 0.42, pen.S * 0.74, pen.S * 0.54), radius=pen.S * 0.04, fill=INK)
    pen.line([(0.46, 0.45), (0.54, 0.45)], INK, 0.02)
    mouth_smile(pen, w=0.1)
    sx = 0.28 + 0.45 * t
    pen.polygon([(x / pen.S, y / pen.S) for x, y in k.star(sx * pen.S, 0.45 * pen.S, 0.045 * pen.S, 0.015 * pen.S, 4)],
                fill=WHITE)
    return pen.done()


def e_sleepy(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    for x in (0.38, 0.62):
        pen.line([(x - 0.05, 0.5), (x + 0.05, 0.5)], INK, 0.022)
    pen.ellipse(0.5, 0.68, 0.04, 0.03 + 0.02 * math.sin(2 * math.pi * t), fill=(150, 40, 30, 255))
    for j in range(3):
        ph = (t + j / 3) % 1
        pen.text(0.7 + 0.12 * ph, 0.32 - 0.25 * ph, "Z", 0.08 + 0.08 * ph, (90, 120, 220, int(255 * (1 - ph))))
    return pen.done(angle=6 * math.sin(2 * math.pi * t))


def e_surprise(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    for x in (0.38, 0.62):
        pen.ellipse(x, 0.46, 0.06, fill=WHITE, outline=INK, width=int(0.015 * pen.S))
        pen.ellipse(x, 0.46, 0.025, fill=INK)
    pen.ellipse(0.5, 0.7, 0.06, 0.08, fill=(150, 40, 30, 255))
    if (i // 3) % 2 == 0:
        pen.text(0.84, 0.2, "!", 0.22, RED)
    return pen.done(scale=1.0 + 0.06 * abs(math.sin(2 * math.pi * t)))


def e_wink(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    pen.ellipse(0.38, 0.48, 0.04, 0.055, fill=INK)
    pen.arc(0.62, 0.5, 0.06, 200, 340, INK, 0.025)
    mouth_smile(pen, open_=0.3)
    r = 0.06 + 0.03 * math.sin(2 * math.pi * t)
    pen.polygon([(x / pen.S, y / pen.S) for x, y in k.star(0.82 * pen.S, 0.22 * pen.S, r * pen.S, r * 0.45 * pen.S)],
                fill=(255, 200, 0, 255), outline=ORANGE)
    return pen.done()


def e_shy(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    eyes_happy(pen)
    a = int(120 + 120 * abs(math.sin(2 * math.pi * t)))
    for x in (0.3, 0.7):
        pen.ellipse(x, 0.6, 0.07, 0.04, fill=(250, 110, 110, a))
    pen.arc(0.5, 0.64, 0.05, 20, 160, INK, 0.02)
    return pen.done(angle=-6 * abs(math.sin(2 * math.pi * t)))


def e_sweat(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    eyes_dots(pen)
    pen.line([(0.42, 0.68), (0.58, 0.68)], INK, 0.025)
    tear(pen, 0.76, 0.3 + 0.25 * t, 0.05)
    return pen.done()


def e_dizzy(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    for x in (0.38, 0.62):
        for j in range(3):
            r = 0.02 + j * 0.02
            a0 = int(360 * t * 2 + j * 90) % 360
            pen.arc(x, 0.48, r, a0, a0 + 270, INK, 0.012)
    pen.ellipse(0.5, 0.7, 0.05, 0.035, fill=(150, 40, 30, 255))
    for j in range(3):
        a = 2 * math.pi * (t + j / 3)
        x, y = 0.5 + 0.3 * math.cos(a), 0.16 + 0.05 * math.sin(a)
        pen.polygon([(px / pen.S, py / pen.S) for px, py in k.star(x * pen.S, y * pen.S, 0.05 * pen.S, 0.02 * pen.S)],
                    fill=(255, 230, 0, 255))
    return pen.done(angle=10 * math.sin(2 * math.pi * t))


def e_praise(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    eyes_happy(pen)
    mouth_smile(pen, open_=0.4)
    s = 0.2 + 0.05 * abs(math.sin(2 * math.pi * t * 2))
    pen.text(0.78, 0.2, "讚", s, RED)
    return pen.done()


def e_kiss(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    pen.ellipse(0.38, 0.48, 0.04, 0.055, fill=INK)
    pen.arc(0.62, 0.5, 0.06, 200, 340, INK, 0.025)
    pen.ellipse(0.5, 0.68, 0.035, 0.03, fill=RED)
    ph = t
    x = 0.55 + 0.3 * ph
    y = 0.62 - 0.4 * ph
    pts = k.heart(x * pen.S, y * pen.S, (0.06 + 0.1 * ph) * pen.S)
    pen.polygon([(px / pen.S, py / pen.S) for px, py in pts], fill=RED[:3] + (int(255 * (1 - ph * 0.7)),))
    return pen.done()


def e_rich(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    for x in (0.38, 0.62):
        pen.ellipse(x, 0.47, 0.07, fill=(250, 206, 60, 255), outline=(190, 120, 10, 255), width=int(0.012 * pen.S))
        pen.text(x, 0.47, "$", 0.09, (190, 120, 10, 255))
    mouth_smile(pen, open_=0.5)
    for j in range(4):
        ph = (t * 2 + j / 4) % 1
        x = 0.14 + 0.24 * j
        pen.ellipse(x, -0.05 + ph * 1.1, 0.045, 0.03, fill=(250, 206, 60, 255), outline=(190, 120, 10, 255),
                    width=int(0.008 * pen.S))
    return pen.done()


def e_think(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    eyes_dots(pen, dx=0.03 * math.sin(2 * math.pi * t))
    pen.line([(0.44, 0.7), (0.58, 0.66)], INK, 0.022)
    for j in range(2):
        ph = (t + j / 2) % 1
        pen.text(0.74 + 0.1 * j, 0.3 - 0.18 * ph, "?", 0.12 + 0.06 * ph, (60, 90, 200, int(255 * (1 - ph * 0.6))))
    return pen.done()


def e_tongue(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    eyes_happy(pen)
    pen.line([(0.38, 0.64), (0.62, 0.64)], INK, 0.025)
    sway = 0.03 * math.sin(4 * math.pi * t)
    pen.ellipse(0.5 + sway, 0.72, 0.07, 0.08, fill=PINK)
    pen.line([(0.5 + sway, 0.66), (0.5 + sway, 0.76)], (200, 70, 100, 255), 0.012)
    return pen.done()


def e_sick(i, n):
    t = i / n
    pen = Pen()
    face(pen, colour=(160, 210, 90, 255))
    for x in (0.38, 0.62):
        pen.line([(x - 0.05, 0.45), (x + 0.05, 0.51)], INK, 0.022)
        pen.line([(x - 0.05, 0.51), (x + 0.05, 0.45)], INK, 0.022)
    pen.arc(0.5, 0.72, 0.08, 200, 340, INK, 0.025)
    return pen.done(angle=4 * math.sin(6 * math.pi * t), scale=1 - 0.04 * abs(math.sin(2 * math.pi * t)))


def e_devil(i, n):
    t = i / n
    pen = Pen()
    purple = (150, 70, 200, 255)
    pen.polygon([(0.22, 0.3), (0.2, 0.08), (0.36, 0.22)], fill=purple)
    pen.polygon([(0.78, 0.3), (0.8, 0.08), (0.64, 0.22)], fill=purple)
    face(pen, colour=(190, 110, 230, 255))
    pen.line([(0.3, 0.4), (0.44, 0.46)], INK, 0.025)
    pen.line([(0.7, 0.4), (0.56, 0.46)], INK, 0.025)
    eyes_dots(pen, cy=0.5)
    grin = 0.12 + 0.04 * math.sin(2 * math.pi * t)
    pen.d.chord((pen.S * (0.5 - grin), pen.S * 0.58, pen.S * (0.5 + grin), pen.S * 0.76), 0, 180, fill=WHITE,
                outline=INK, width=int(0.012 * pen.S))
    return pen.done()


def e_party(i, n):
    t = i / n
    pen = Pen()
    face(pen)
    eyes_happy(pen)
    mouth_smile(pen, open_=0.5)
    pen.polygon([(0.36, 0.22), (0.5, -0.04), (0.64, 0.22)], fill=(60, 160, 230, 255))
    rng = np.random.default_rng(19)
    cols = [RED, BLUE, (60, 190, 90, 255), (255, 200, 0, 255), PINK]
    for j in range(14):
        x0, speed, c = rng.random(), 0.6 + 0.6 * rng.random(), cols[j % len(cols)]
        y = ((t * speed + rng.random()) % 1) * 1.1 - 0.05
        x = x0 + 0.03 * math.sin(2 * math.pi * (t + j * 0.1))
        pen.d.rectangle((pen.S * x, pen.S * y, pen.S * (x + 0.03), pen.S * (y + 0.018)), fill=c)
    return pen.done()


FEELINGS = [e_smile, e_laugh, e_cry, e_angry, e_love, e_cool, e_sleepy, e_surprise, e_wink, e_shy, e_sweat, e_dizzy,
            e_praise, e_kiss, e_rich, e_think, e_tongue, e_sick, e_devil, e_party]

# ------------------------------------------------------------------ thrown emotes


def t_tomato(i, n):
    t = i / n
    pen = Pen()
    if t < 0.5:
        s = 0.22
        pen.ellipse(0.5, 0.55, s, s * 0.9, fill=RED)
        pen.ellipse(0.42, 0.46, s * 0.3, s * 0.2, fill=(255, 140, 130, 255))
        pen.polygon([(0.5, 0.34), (0.42, 0.28), (0.5, 0.31), (0.58, 0.28)], fill=(60, 160, 60, 255))
        return pen.done(angle=360 * t * 2)
    ph = (t - 0.5) * 2
    r = 0.2 + 0.2 * ph
    for j in range(9):
        a = j * 2 * math.pi / 9
        pen.ellipse(0.5 + r * math.cos(a), 0.55 + r * 0.7 * math.sin(a), 0.06, fill=RED)
    pen.ellipse(0.5, 0.55, 0.2, 0.14, fill=(210, 30, 30, 255))
    return pen.done()


def t_flower(i, n):
    t = i / n
    pen = Pen()
    pen.line([(0.5, 0.55), (0.52, 0.95)], (60, 150, 60, 255), 0.03)
    pen.ellipse(0.6, 0.78, 0.07, 0.03, fill=(70, 170, 70, 255))
    bloom = min(1.0, t * 3)
    for j in range(6):
        a = j * math.pi / 3 + t * 2 * math.pi
        r = 0.12 * bloom
        pen.ellipse(0.5 + r * math.cos(a), 0.42 + r * math.sin(a), 0.09 * (0.4 + 0.6 * bloom), fill=PINK)
    pen.ellipse(0.5, 0.42, 0.07, fill=(255, 210, 60, 255))
    return pen.done()


def t_bomb(i, n):
    t = i / n
    pen = Pen()
    if t < 0.65:
        pen.ellipse(0.46, 0.6, 0.24, fill=(40, 40, 50, 255))
        pen.ellipse(0.38, 0.52, 0.06, 0.04, fill=(120, 120, 140, 255))
        pen.line([(0.6, 0.4), (0.7, 0.26), (0.76, 0.2)], (150, 110, 60, 255), 0.02)
        if i % 2 == 0:
            pen.polygon([(x / pen.S, y / pen.S) for x, y in k.star(0.78 * pen.S, 0.18 * pen.S, 0.07 * pen.S,
                                                                  0.03 * pen.S, 6)], fill=(255, 180, 0, 255))
        return pen.done(scale=1 + 0.05 * math.sin(t * 40))
    ph = (t - 0.65) / 0.35
    pen.polygon([(x / pen.S, y / pen.S) for x, y in k.star(0.5 * pen.S, 0.55 * pen.S, (0.2 + 0.25 * ph) * pen.S,
                                                          (0.1 + 0.12 * ph) * pen.S, 10)],
                fill=(255, 140, 0, int(255 * (1 - ph * 0.5))))
    pen.polygon([(x / pen.S, y / pen.S) for x, y in k.star(0.5 * pen.S, 0.55 * pen.S, (0.12 + 0.15 * ph) * pen.S,
                                                          (0.06 + 0.08 * ph) * pen.S, 8)], fill=(255, 240, 120, 255))
    pen.text(0.5, 0.55, "砰", 0.16, RED)
    return pen.done()


def t_egg(i, n):
    t = i / n
    pen = Pen()
    if t < 0.55:
        pen.ellipse(0.5, 0.55, 0.16, 0.21, fill=(255, 250, 235, 255), outline=(200, 180, 150, 255),
                    width=int(0.01 * pen.S))
        return pen.done(angle=720 * t)
    ph = (t - 0.55) / 0.45
    pen.ellipse(0.5, 0.62, 0.22 + 0.08 * ph, 0.12 + 0.03 * ph, fill=(255, 255, 250, 255))
    pen.ellipse(0.5, 0.6, 0.09, 0.07, fill=(255, 190, 30, 255))
    for x in (0.22, 0.78):
        pen.polygon([(x, 0.5 - 0.1 * ph), (x + 0.06, 0.44 - 0.1 * ph), (x + 0.1, 0.52 - 0.1 * ph)],
                    fill=(255, 250, 235, 255), outline=(200, 180, 150, 255))
    return pen.done()


def t_heart(i, n):
    t = i / n
    pen = Pen()
    beat = 1 + 0.18 * abs(math.sin(3 * math.pi * t))
    pts = k.heart(0.5 * pen.S, 0.52 * pen.S, 0.42 * beat * pen.S)
    pen.polygon([(px / pen.S, py / pen.S) for px, py in pts], fill=RED)
    pen.ellipse(0.38, 0.42, 0.05, 0.03, fill=(255, 170, 170, 255))
    sparkle = 0.05 + 0.03 * math.sin(2 * math.pi * t)
    pen.polygon([(x / pen.S, y / pen.S) for x, y in k.star(0.66 * pen.S, 0.4 * pen.S, sparkle * pen.S,
                                                          sparkle * 0.35 * pen.S, 4)], fill=WHITE)
    return pen.done()


TOFEELINGS = [t_tomato, t_flower, t_bomb, t_egg, t_heart]


def _folder(root, cat, name, idx, fn, icon, table):
    folder = f"{name}/{idx:02d}"
    n = frame_count(icon)
    for i in range(n):
        path = f"{folder}/s{i:02d}"
        save_png(fn(i, n), root, path)
        cat.add("sprite", path, f"{table}[{idx}][{i}]")
    cat.add("sprite-folder", folder, f"{table}[{idx}]")
    effects.emote_clip(root, f"{folder}/a00", idx + (20 if name == "ToFeeling" else 0))
    cat.add("clip", f"{folder}/a00", f"{table}[{idx}].FAudioClip_ary[0]")


def generate(root, cat):
    for idx, fn in enumerate(FEELINGS):
        _folder(root, cat, "Feeling", idx, fn, FEELING_ICON[idx], "Feeling")
    for idx, fn in enumerate(TOFEELINGS):
        _folder(root, cat, "ToFeeling", idx, fn, TOFEELING_ICON[idx], "ToFeeling")
