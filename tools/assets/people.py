"""People and money: built-in pictures, their frame and placeholder, chips, coin frames,
speaker frames and the muted speaker."""

import math

from PIL import Image, ImageDraw

import draw as k
from common import SCALE, draw_text_centered, font, save_png

SKINS = [(250, 214, 180), (236, 190, 150), (214, 160, 120), (250, 222, 196), (200, 146, 106), (244, 204, 170)]
HAIR = [(40, 30, 24), (110, 60, 30), (20, 20, 30), (170, 110, 50), (80, 40, 40), (140, 140, 150)]
BACKS_F = [(250, 190, 200), (255, 220, 150), (200, 230, 190), (210, 200, 250), (180, 220, 240), (250, 200, 170)]
BACKS_M = [(170, 200, 240), (190, 230, 200), (240, 220, 170), (200, 190, 230), (170, 220, 220), (220, 200, 190)]


def avatar(sex, n):
    im, S = k.square(96 * SCALE)
    d = ImageDraw.Draw(im)
    back = (BACKS_M if sex else BACKS_F)[n]
    d.rounded_rectangle((0, 0, S - 1, S - 1), radius=S * 0.12, fill=back + (255,))
    skin = SKINS[(n * 2 + sex) % 6] + (255,)
    hair = HAIR[(n + 3 * sex) % 6] + (255,)
    cx = S / 2
    # shoulders
    shirt = [(60, 90, 160), (200, 60, 60), (60, 140, 90), (120, 80, 160), (220, 150, 40), (50, 50, 60)][n]
    d.ellipse((S * 0.14, S * 0.74, S * 0.86, S * 1.3), fill=shirt + (255,))
    d.rectangle((cx - S * 0.07, S * 0.62, cx + S * 0.07, S * 0.78), fill=skin)
    # hair behind the head (long for women)
    if sex == 0:
        d.rounded_rectangle((S * 0.2, S * 0.18, S * 0.8, S * (0.8 if n % 2 == 0 else 0.64)), radius=S * 0.2,
                            fill=hair)
    head = (S * 0.27, S * 0.2, S * 0.73, S * 0.7)
    d.ellipse(head, fill=skin)
    # hair on top
    if sex == 0:
        d.chord((S * 0.24, S * 0.14, S * 0.76, S * 0.56), 180, 360, fill=hair)
        if n in (1, 4):
            d.ellipse((S * 0.62, S * 0.08, S * 0.82, S * 0.28), fill=hair)  # a bun
        if n == 3:
            d.ellipse((S * 0.64, S * 0.2, S * 0.74, S * 0.3), fill=(240, 80, 120, 255))  # a flower
    else:
        style = n % 3
        if style == 0:
            d.chord((S * 0.25, S * 0.14, S * 0.75, S * 0.52), 180, 360, fill=hair)
        elif style == 1:
            d.chord((S * 0.25, S * 0.12, S * 0.75, S * 0.5), 170, 370, fill=hair)
            d.polygon([(S * 0.3, S * 0.3), (S * 0.5, S * 0.18), (S * 0.56, S * 0.32)], fill=hair)
        else:
            d.chord((S * 0.26, S * 0.16, S * 0.74, S * 0.46), 180, 360, fill=hair)
            d.rectangle((S * 0.26, S * 0.3, S * 0.3, S * 0.42), fill=hair)
            d.rectangle((S * 0.7, S * 0.3, S * 0.74, S * 0.42), fill=hair)
    # face
    eye_y = S * 0.45
    for ex in (S * 0.41, S * 0.59):
        d.ellipse((ex - S * 0.03, eye_y - S * 0.035, ex + S * 0.03, eye_y + S * 0.035), fill=(30, 30, 40, 255))
        d.ellipse((ex - S * 0.01, eye_y - S * 0.025, ex + S * 0.005, eye_y - S * 0.01), fill=(255, 255, 255, 255))
    if sex == 0:
        for ex in (S * 0.36, S * 0.64):
            d.ellipse((ex - S * 0.04, S * 0.52, ex + S * 0.04, S * 0.56), fill=(250, 150, 150, 180))
    if sex == 1 and n == 5:
        d.chord((S * 0.36, S * 0.52, S * 0.64, S * 0.68), 0, 180, fill=hair)  # a beard
    if sex == 1 and n == 4:
        for ex in (S * 0.41, S * 0.59):  # glasses
            d.ellipse((ex - S * 0.07, eye_y - S * 0.06, ex + S * 0.07, eye_y + S * 0.06), outline=(30, 30, 30, 255),
                      width=int(S * 0.015))
    d.arc((S * 0.43, S * 0.5, S * 0.57, S * 0.62), 20, 160, fill=(170, 60, 60, 255), width=int(S * 0.02))
    return k.finish(im)


def frame():
    im, S = k.square(100 * SCALE)
    d = ImageDraw.Draw(im)
    # white so the scene's blue or red colour tints it
    d.rounded_rectangle((S * 0.01, S * 0.01, S * 0.99, S * 0.99), radius=S * 0.14, outline=(255, 255, 255, 255),
                        width=int(S * 0.05))
    d.rounded_rectangle((S * 0.05, S * 0.05, S * 0.95, S * 0.95), radius=S * 0.11, outline=(210, 210, 210, 255),
                        width=int(S * 0.012))
    return k.finish(im)


def placeholder():
    im, S = k.square(96 * SCALE)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, S - 1, S - 1), radius=S * 0.12, fill=(120, 130, 140, 255))
    d.ellipse((S * 0.33, S * 0.18, S * 0.67, S * 0.52), fill=(200, 205, 210, 255))
    d.ellipse((S * 0.16, S * 0.58, S * 0.84, S * 1.2), fill=(200, 205, 210, 255))
    return k.finish(im)


CHIPS = [
    ("10", (230, 230, 230), (60, 60, 60)),
    ("100", (200, 40, 40), (255, 255, 255)),
    ("1K", (40, 110, 200), (255, 255, 255)),
    ("10K", (40, 150, 70), (255, 255, 255)),
    ("50K", (120, 60, 170), (255, 255, 255)),
    ("100K", (30, 30, 30), (240, 200, 90)),
]


def chip(t):
    s = 40 * SCALE
    label, body, ink = CHIPS[t]
    im = k.canvas(s, s)
    S = s * k.F
    d = ImageDraw.Draw(im)
    d.ellipse((S * 0.03, S * 0.03, S * 0.97, S * 0.97), fill=body + (255,), outline=(20, 20, 20, 255),
              width=int(S * 0.02))
    # edge marks
    for a in range(8):
        ang = a * math.pi / 4
        x, y = S / 2 + S * 0.4 * math.cos(ang), S / 2 + S * 0.4 * math.sin(ang)
        d.ellipse((x - S * 0.06, y - S * 0.06, x + S * 0.06, y + S * 0.06), fill=ink + (255,))
    d.ellipse((S * 0.22, S * 0.22, S * 0.78, S * 0.78), fill=body + (255,), outline=ink + (255,),
              width=int(S * 0.025))
    fnt = font("sans-bold", int(S * (0.26 if len(label) < 3 else 0.2)))
    draw_text_centered(d, (S / 2, S / 2), label, fnt, ink + (255,))
    return k.finish(im)


COIN_FRAMES = 8


def coin(fr):
    s = 40 * SCALE
    im = k.canvas(s, s)
    S = s * k.F
    d = ImageDraw.Draw(im)
    # a spinning coin: the width follows a cosine over the frames
    wf = abs(math.cos(math.pi * fr / COIN_FRAMES))
    wf = max(wf, 0.12)
    half = S * 0.45 * wf
    cx = S / 2
    d.ellipse((cx - half, S * 0.05, cx + half, S * 0.95), fill=(200, 140, 20, 255))
    d.ellipse((cx - half * 0.86, S * 0.1, cx + half * 0.86, S * 0.9), fill=(250, 206, 60, 255))
    if wf > 0.5:
        fnt = font("serif-bold", int(S * 0.45))
        glyph = k.canvas(s, s)
        draw_text_centered(ImageDraw.Draw(glyph), (S / 2, S / 2), "福", fnt, (190, 120, 10, 255))
        glyph = glyph.resize((max(1, int(S * wf)), S))
        im.alpha_composite(glyph, (int(cx - glyph.width / 2), 0))
    d.ellipse((cx - half * 0.5, S * 0.16, cx - half * 0.1, S * 0.3), fill=(255, 245, 200, 200))
    return k.finish(im)


def speaker(level, muted=False):
    im, S = k.square(40 * SCALE)
    d = ImageDraw.Draw(im)
    ink = (255, 255, 255, 255)
    d.rectangle((S * 0.12, S * 0.38, S * 0.28, S * 0.62), fill=ink)
    d.polygon([(S * 0.28, S * 0.38), (S * 0.5, S * 0.18), (S * 0.5, S * 0.82), (S * 0.28, S * 0.62)], fill=ink)
    if muted:
        red = (230, 40, 40, 255)
        w = int(S * 0.08)
        d.line((S * 0.6, S * 0.34, S * 0.88, S * 0.66), fill=red, width=w)
        d.line((S * 0.6, S * 0.66, S * 0.88, S * 0.34), fill=red, width=w)
    else:
        # frame 0 shows the most waves: the seat steps 2, 1, 0 while a voice plays
        for i in range(3 - level):
            r = S * (0.16 + 0.13 * i)
            d.arc((S * 0.5 - r, S * 0.5 - r, S * 0.5 + r, S * 0.5 + r), -50, 50, fill=ink, width=int(S * 0.06))
    return k.shadow(k.finish(im), offset=(0, SCALE), blur=SCALE)


def generate(root, cat):
    for sex, name, table in ((0, "Female", "Female_Sprite_List"), (1, "Male", "Male_Sprite_List")):
        for n in range(6):
            path = f"Avatar/{name}/{n}"
            save_png(avatar(sex, n), root, path)
            cat.add("sprite", path, f"TProFile_Image.{table}[{n}]")
    save_png(frame(), root, "Avatar/Frame")
    cat.add("sprite", "Avatar/Frame", "TProFile_Image.Frame_Image")
    save_png(placeholder(), root, "Avatar/Placeholder")
    cat.add("sprite", "Avatar/Placeholder", "TProFile_Image.FDefault_Sprite")
    for t in range(6):
        path = f"Chips/{t}"
        save_png(chip(t), root, path)
        cat.add("sprite", path, f"TChip_Image.Chip_Sprite_List[{t}]")
    for fr in range(COIN_FRAMES):
        path = f"Coin/{fr:02d}"
        save_png(coin(fr), root, path)
        cat.add("sprite", path, f"TCoin_Image.Coin_Sprite_List[{fr}]")
    for lv in range(3):
        path = f"Speaker/{lv}"
        save_png(speaker(lv), root, path)
        cat.add("sprite", path, f"Speaker_List[{lv}]")
    save_png(speaker(0, muted=True), root, "Speaker/Muted")
    cat.add("sprite", "Speaker/Muted", "Sperker_Diabled_Sprite")
