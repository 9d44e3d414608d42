"""The lobby's art: game logo, area logos and tiles with the recommend mark and railing,
room tiles with their seat pictures, the news strip, the free-chip picture."""

import math

from PIL import Image, ImageDraw

import draw as k
from common import SCALE, draw_text_centered, fit_font, font, save_png
from table import GOLD

AREA = [
    ("新手場", (60, 170, 110), (20, 90, 60)),
    ("專業場", (60, 120, 210), (20, 40, 110)),
    ("富豪場", (220, 70, 50), (110, 20, 20)),
]


def game_logo():
    w, h = 520 * SCALE, 180 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    fnt = font("serif-bold", int(H * 0.62))
    draw_text_centered(d, (W / 2, H * 0.45), "泰莎羅", fnt, (255, 214, 90, 255), stroke=int(H * 0.035),
                       stroke_fill=(110, 30, 10, 255))
    draw_text_centered(d, (W / 2, H * 0.88), "五十六張 象棋麻將", font("sans-bold", int(H * 0.14)),
                       (255, 255, 255, 255), stroke=int(H * 0.012), stroke_fill=(60, 20, 0, 255))
    return k.finish(im)


def area_logo(i):
    name, light, dark = AREA[i]
    w, h = 320 * SCALE, 96 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    g = k.linear_gradient(W, H, light + (255,), dark + (255,))
    k.paste_rounded(im, g, (0, H * 0.1, W - 1, H * 0.9), H * 0.4)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, H * 0.1, W - 1, H * 0.9), radius=H * 0.4, outline=GOLD, width=int(H * 0.05))
    for j in range(i + 1):  # one to three stars by rank
        cx = W * 0.14 + j * W * 0.07 - (i * W * 0.035)
        d.polygon(k.star(cx, H * 0.5, H * 0.16, H * 0.07), fill=GOLD)
    draw_text_centered(d, (W * 0.6, H * 0.5), name, font("serif-bold", int(H * 0.46)), (255, 255, 255, 255),
                       stroke=int(H * 0.02), stroke_fill=(40, 10, 0, 255))
    return k.finish(im)


def area_tile(i):
    name, light, dark = AREA[i]
    w, h = 300 * SCALE, 380 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    g = k.linear_gradient(W, H, light + (255,), dark + (255,))
    k.paste_rounded(im, g, (0, 0, W - 1, H - 1), W * 0.08)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=W * 0.08, outline=GOLD, width=int(W * 0.02))
    # a big piece in the middle: 兵, 馬, 帥 by area
    ch = "兵馬帥"[i]
    r = W * 0.28
    cx, cy = W / 2, H * 0.42
    d.ellipse((cx - r, cy - r + W * 0.03, cx + r, cy + r + W * 0.03), fill=(104, 68, 34, 255))
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(246, 231, 196, 255))
    d.ellipse((cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8), outline=(178, 24, 24, 255),
              width=int(r * 0.07))
    draw_text_centered(d, (cx, cy), ch, font("serif-bold", int(r * 1.0)), (178, 24, 24, 255))
    draw_text_centered(d, (W / 2, H * 0.12), name, font("serif-bold", int(H * 0.09)), (255, 255, 255, 255),
                       stroke=int(H * 0.006), stroke_fill=(40, 10, 0, 255))
    # band for the guest count and the bets, written by the scene
    d.rounded_rectangle((W * 0.08, H * 0.72, W * 0.92, H * 0.94), radius=W * 0.04, fill=(0, 0, 0, 90))
    return k.finish(im)


def recommend():
    w, h = 120 * SCALE, 120 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    # a corner sash
    d.polygon([(W * 0.3, 0), (W * 0.6, 0), (W, H * 0.4), (W, H * 0.7)], fill=(230, 40, 40, 255))
    sash = k.canvas(w, h)
    draw_text_centered(ImageDraw.Draw(sash), (W * 0.5, H * 0.5), "推薦", font("sans-bold", int(H * 0.16)),
                       (255, 255, 255, 255))
    sash = sash.rotate(-45, resample=Image.Resampling.BICUBIC, center=(W * 0.5, H * 0.5))
    im.alpha_composite(sash, (int(W * 0.15), int(-H * 0.15)))
    return k.finish(im)


def railings():
    w, h = 300 * SCALE, 380 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=W * 0.08, fill=(0, 0, 0, 120))
    bar = (120, 120, 130, 255)
    hi = (200, 200, 210, 255)
    for i in range(7):
        x = W * (0.1 + i * 0.133)
        d.rectangle((x - W * 0.018, H * 0.08, x + W * 0.018, H * 0.92), fill=bar)
        d.rectangle((x - W * 0.018, H * 0.08, x - W * 0.006, H * 0.92), fill=hi)
        d.polygon([(x - W * 0.03, H * 0.09), (x, H * 0.04), (x + W * 0.03, H * 0.09)], fill=bar)
    for y in (0.22, 0.78):
        d.rectangle((W * 0.05, H * y - H * 0.015, W * 0.95, H * y + H * 0.015), fill=bar)
    # a plate for the railing label
    d.rounded_rectangle((W * 0.15, H * 0.44, W * 0.85, H * 0.56), radius=H * 0.02, fill=(60, 20, 20, 235),
                        outline=GOLD, width=int(H * 0.006))
    return k.finish(im)


def room_tile():
    w, h = 200 * SCALE, 120 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H * 0.14, fill=(250, 240, 215, 255), outline=(150, 100, 50, 255),
                        width=int(H * 0.03))
    # a small table in the middle, the four seat pictures go around it
    d.ellipse((W * 0.38, H * 0.3, W * 0.62, H * 0.7), fill=(40, 120, 80, 255), outline=(110, 70, 30, 255),
              width=int(H * 0.02))
    return k.finish(im)


def room_seat(state):
    im, S = k.square(32 * SCALE)
    d = ImageDraw.Draw(im)
    if state == 0:  # no room data
        d.ellipse((S * 0.1, S * 0.1, S * 0.9, S * 0.9), outline=(150, 150, 150, 200), width=int(S * 0.06))
        d.line((S * 0.3, S * 0.5, S * 0.7, S * 0.5), fill=(150, 150, 150, 200), width=int(S * 0.08))
    elif state == 1:  # empty seat: an empty chair
        d.ellipse((S * 0.08, S * 0.08, S * 0.92, S * 0.92), fill=(120, 200, 120, 255), outline=(40, 110, 40, 255),
                  width=int(S * 0.05))
        d.rounded_rectangle((S * 0.32, S * 0.24, S * 0.68, S * 0.5), radius=S * 0.05, outline=(255, 255, 255, 255),
                            width=int(S * 0.07))
        d.line((S * 0.28, S * 0.58, S * 0.72, S * 0.58), fill=(255, 255, 255, 255), width=int(S * 0.08))
        d.line((S * 0.34, S * 0.58, S * 0.34, S * 0.78), fill=(255, 255, 255, 255), width=int(S * 0.07))
        d.line((S * 0.66, S * 0.58, S * 0.66, S * 0.78), fill=(255, 255, 255, 255), width=int(S * 0.07))
    else:  # occupied: a person
        d.ellipse((S * 0.08, S * 0.08, S * 0.92, S * 0.92), fill=(230, 120, 40, 255), outline=(140, 60, 10, 255),
                  width=int(S * 0.05))
        d.ellipse((S * 0.37, S * 0.2, S * 0.63, S * 0.46), fill=(255, 255, 255, 255))
        d.chord((S * 0.24, S * 0.5, S * 0.76, S * 0.98), 180, 360, fill=(255, 255, 255, 255))
    return k.finish(im)


def marquee():
    w, h = 800 * SCALE, 40 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H / 2, fill=(0, 0, 0, 150), outline=(230, 190, 90, 200),
                        width=int(H * 0.05))
    # a small horn at the left
    d.polygon([(H * 0.4, H * 0.38), (H * 0.75, H * 0.2), (H * 0.75, H * 0.8), (H * 0.4, H * 0.62)],
              fill=(255, 214, 90, 255))
    return k.finish(im)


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


def generate(root, cat):
    save_png(game_logo(), root, "Lobby/GameLogo")
    cat.add("sprite", "Lobby/GameLogo", "TLogin_Window.Logo")
    for i in range(3):
        save_png(area_logo(i), root, f"Lobby/Logo{i}")
        cat.add("sprite", f"Lobby/Logo{i}", f"TRoom_Plane.Logo_Sprite_List[{i}]")
        save_png(area_tile(i), root, f"Lobby/AreaTile{i + 1}")
        tile = ["NewPlayer_Button", "ProPlayer_Button", "RichPlayer_Button"][i]
        cat.add("sprite", f"Lobby/AreaTile{i + 1}", f"TLobby_Plane.{tile}")
        save_png(room_seat(i), root, f"Lobby/RoomSeat{i}")
        cat.add("sprite", f"Lobby/RoomSeat{i}", f"TRoom_Button.Guest_Sprite_ary[{i}]")
    save_png(recommend(), root, "Lobby/Recommend")
    cat.add("sprite", "Lobby/Recommend", "TAreaPlayer_Button.Recommend_Image")
    save_png(railings(), root, "Lobby/Railings")
    cat.add("sprite", "Lobby/Railings", "TAreaPlayer_Button.Railings_Image")
    save_png(room_tile(), root, "Lobby/RoomTile")
    cat.add("sprite", "Lobby/RoomTile", "TRoom_Button.Self_Image")
    save_png(marquee(), root, "Lobby/Marquee")
    cat.add("sprite", "Lobby/Marquee", "TMarquee_Panel.Self_Image")
    save_png(free_chip_picture(), root, "Lobby/FreeChip")
    cat.add("sprite", "Lobby/FreeChip", "TFreeChip_Window.SexGirl_Image")
