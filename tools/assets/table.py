"""The table scene's art: desk, area backgrounds, turn arrows, timer bar, marks, claim
banners, the round title backdrop, action-menu buttons, hints, dice cup, dice, winds."""

import math

from PIL import Image, ImageDraw, ImageFilter

import draw as k
from common import BANNERS, SCALE, WINDS, draw_text_centered, fit_font, font, save_png

GOLD = (232, 190, 90, 255)
DARK_GOLD = (150, 106, 30, 255)


def desk():
    w, h = 1280 * SCALE, 720 * SCALE
    # opaque: the wood fills the corners, the felt is a rounded field inside
    im = Image.new("RGBA", (w, h), (92, 56, 28, 255))
    felt = k.radial_gradient(w, h, (46, 128, 88), (16, 64, 44), radius=0.8)
    rim = 26 * SCALE
    k.paste_rounded(im, felt, (rim, rim, w - 1 - rim, h - 1 - rim), 40 * SCALE)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((rim, rim, w - 1 - rim, h - 1 - rim), radius=40 * SCALE, outline=(150, 98, 48, 255),
                        width=4 * SCALE)
    # the centre where the sea lies: a faint double ring
    cx, cy = w / 2, h / 2
    r = 170 * SCALE
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=(70, 150, 110, 255), width=3 * SCALE)
    r2 = 150 * SCALE
    d.ellipse((cx - r2, cy - r2, cx + r2, cy + r2), outline=(60, 138, 100, 255), width=SCALE)
    return im


AREAS = {
    1: ((70, 170, 120), (18, 70, 60), "新手場", (120, 210, 150)),
    2: ((60, 110, 190), (16, 30, 80), "專業場", (110, 160, 230)),
    3: ((200, 60, 50), (70, 14, 20), "富豪場", (240, 190, 90)),
}


def background(area):
    top, bottom, name, accent = AREAS[area]
    w, h = 1280 * SCALE, 720 * SCALE
    im = k.linear_gradient(w, h, top, bottom)
    d = ImageDraw.Draw(im)
    # large soft shapes: hills (area 1), waves (2), clouds (3)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ld = ImageDraw.Draw(layer)
    col = accent + (60,)
    if area == 1:
        for i in range(5):
            cx = (i * 0.27 + 0.05) * w
            ld.ellipse((cx - 420 * SCALE, h * 0.62, cx + 420 * SCALE, h * 1.5), fill=col)
        for i in range(9):
            x = (i * 0.12 + 0.03) * w
            ld.rectangle((x, h * 0.05, x + 10 * SCALE, h * 0.7), fill=accent + (40,))
    elif area == 2:
        for j in range(6):
            pts = []
            base = h * (0.55 + j * 0.08)
            for x in range(0, w + 40, 40):
                pts.append((x, base + 26 * SCALE * math.sin(x / (90.0 * SCALE) + j)))
            pts += [(w, h), (0, h)]
            ld.polygon(pts, fill=accent + (34,))
    else:
        for i in range(7):
            cx = (i * 0.17 + 0.02) * w
            cy = h * (0.2 + 0.5 * ((i * 37) % 10) / 10)
            for dx, rr in ((-60, 70), (0, 100), (70, 80)):
                r = rr * SCALE
                ld.ellipse((cx + dx * SCALE - r, cy - r, cx + dx * SCALE + r, cy + r), fill=col)
    im.alpha_composite(layer)
    d = ImageDraw.Draw(im)
    # a faint watermark of the area name
    wm = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw_text_centered(ImageDraw.Draw(wm), (w * 0.5, h * 0.5), name, font("serif-bold", 220 * SCALE),
                       (255, 255, 255, 26))
    im.alpha_composite(wm)
    return im


def arrow(seat):
    im, S = k.square(48 * SCALE)
    d = ImageDraw.Draw(im)
    pts = [(S * 0.5, S * 0.92), (S * 0.12, S * 0.45), (S * 0.34, S * 0.45), (S * 0.34, S * 0.08),
           (S * 0.66, S * 0.08), (S * 0.66, S * 0.45), (S * 0.88, S * 0.45)]
    d.polygon(pts, fill=(255, 214, 64, 255), outline=(140, 80, 10, 255), width=int(S * 0.04))
    im = k.finish(im)
    # seat 0 is at the bottom: its arrow points down; seat 1 right, 2 up, 3 left
    return im.rotate(seat * 90, resample=Image.Resampling.BICUBIC)


def timer_bar(fill):
    w, h = 400 * SCALE, 16 * SCALE
    im = k.canvas(w, h)
    d = ImageDraw.Draw(im)
    W, H = w * k.F, h * k.F
    if fill:
        g = k.linear_gradient(W, H, (255, 230, 90, 255), (240, 120, 30, 255))
        k.paste_rounded(im, g, (0, 0, W - 1, H - 1), H / 2)
    else:
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H / 2, fill=(20, 20, 20, 180),
                            outline=(230, 200, 120, 255), width=int(H * 0.12))
    return k.finish(im)


def selected_frame():
    w, h = 220 * SCALE, 100 * SCALE
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    pad = 6 * SCALE
    d.rounded_rectangle((pad, pad, w - pad, h - pad), radius=16 * SCALE, outline=(255, 230, 80, 255),
                        width=5 * SCALE)
    glow = im.filter(ImageFilter.GaussianBlur(4 * SCALE))
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(glow)
    out.alpha_composite(glow)
    out.alpha_composite(im)
    return out


BANNER_COLOURS = [
    ((60, 160, 70), (20, 80, 30)),  # 吃
    ((40, 120, 200), (10, 50, 110)),  # 碰
    ((150, 70, 190), (70, 20, 100)),  # 槓
    ((90, 90, 110), (30, 30, 50)),  # 暗槓
    ((220, 50, 40), (110, 10, 10)),  # 胡
    ((240, 150, 20), (130, 60, 0)),  # 自摸
    ((20, 170, 170), (0, 80, 90)),  # 聽
]


def claim_banner(n):
    w, h = 160 * SCALE, 80 * SCALE
    im = k.canvas(w, h)
    W, H = w * k.F, h * k.F
    light, darkc = BANNER_COLOURS[n]
    g = k.linear_gradient(W, H, light + (255,), darkc + (255,))
    m = Image.new("L", (W, H), 0)
    md = ImageDraw.Draw(m)
    md.polygon([(W * 0.06, H * 0.12), (W * 0.94, H * 0.12), (W * 0.99, H * 0.5), (W * 0.94, H * 0.88),
                (W * 0.06, H * 0.88), (W * 0.01, H * 0.5)], fill=255)
    im.paste(g, (0, 0), m)
    d = ImageDraw.Draw(im)
    d.polygon([(W * 0.06, H * 0.12), (W * 0.94, H * 0.12), (W * 0.99, H * 0.5), (W * 0.94, H * 0.88),
               (W * 0.06, H * 0.88), (W * 0.01, H * 0.5)], outline=GOLD, width=int(H * 0.05))
    text = BANNERS[n]
    fnt = fit_font(d, text, "serif-bold", W * 0.8, H * 0.62, int(H * 0.62))
    draw_text_centered(d, (W / 2, H / 2), text, fnt, (255, 248, 220, 255), stroke=int(H * 0.03),
                       stroke_fill=(60, 20, 0, 255))
    return k.shadow(k.finish(im), offset=(0, 2 * SCALE), blur=2 * SCALE)


def round_backdrop():
    w, h = 480 * SCALE, 96 * SCALE
    im = k.canvas(w, h)
    W, H = w * k.F, h * k.F
    g = k.linear_gradient(W, H, (40, 10, 10, 0), (40, 10, 10, 0), horizontal=True)
    # fade at both ends, dark in the middle
    import numpy as np

    x = np.linspace(-1, 1, W)
    alpha = (np.clip(1.6 - 1.6 * np.abs(x) ** 3, 0, 1) * 210).astype(np.uint8)
    a = Image.fromarray(np.broadcast_to(alpha[None, :], (H, W)).copy(), "L")
    body = Image.new("RGBA", (W, H), (50, 14, 10, 255))
    body.putalpha(a)
    g.alpha_composite(body)
    d = ImageDraw.Draw(g)
    for y in (H * 0.08, H * 0.92):
        line = Image.new("RGBA", (W, int(H * 0.04)), GOLD)
        line.putalpha(a.resize((W, int(H * 0.04))))
        g.alpha_composite(line, (0, int(y - H * 0.02)))
    im.alpha_composite(g)
    return k.finish(im)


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
    h = 48
    im = k.canvas(w * SCALE, h * SCALE)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H / 2, fill=(0, 0, 0, 170), outline=GOLD, width=int(H * 0.06))
    fnt = fit_font(d, text, "sans-bold", W * 0.86, H * 0.6, int(H * 0.56))
    draw_text_centered(d, (W / 2, H / 2), text, fnt, (255, 236, 150, 255))
    return k.finish(im)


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
    w, h = 200 * SCALE, 84 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    # white body so the scene's blue or red tint shows through
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H * 0.2, fill=(235, 235, 235, 220),
                        outline=(255, 255, 255, 255), width=int(H * 0.04))
    return k.finish(im)


def chat_bubble():
    w, h = 240 * SCALE, 70 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H * 0.82), radius=H * 0.25, fill=(255, 255, 255, 255))
    d.polygon([(W * 0.18, H * 0.8), (W * 0.3, H * 0.8), (W * 0.16, H)], fill=(255, 255, 255, 255))
    return k.finish(im)


def dice_cup_lid():
    w, h = 160 * SCALE, 120 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    # a dome that covers the cup; the opening animation lifts it
    d.chord((W * 0.08, H * 0.02, W * 0.92, H * 1.3), 180, 360, fill=(190, 36, 36, 255))
    d.chord((W * 0.14, H * 0.08, W * 0.6, H * 1.0), 200, 280, fill=(230, 90, 80, 255))
    d.rectangle((W * 0.08, H * 0.62, W * 0.92, H * 0.7), fill=GOLD)
    d.ellipse((W * 0.44, H * 0.0, W * 0.56, H * 0.12), fill=GOLD)
    draw_text_centered(d, (W / 2, H * 0.4), "福", font("serif-bold", int(H * 0.3)), GOLD)
    return k.finish(im)


def dice_cup():
    w, h = 160 * SCALE, 120 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.ellipse((W * 0.05, H * 0.45, W * 0.95, H * 0.98), fill=(90, 40, 20, 255))
    d.ellipse((W * 0.09, H * 0.48, W * 0.91, H * 0.92), fill=(200, 40, 40, 255))
    d.ellipse((W * 0.14, H * 0.52, W * 0.86, H * 0.88), fill=(235, 225, 200, 255))
    d.ellipse((W * 0.14, H * 0.52, W * 0.86, H * 0.88), outline=GOLD, width=int(W * 0.015))
    return k.finish(im)


PIPS = {
    1: [(0.5, 0.5)],
    2: [(0.28, 0.28), (0.72, 0.72)],
    3: [(0.26, 0.26), (0.5, 0.5), (0.74, 0.74)],
    4: [(0.28, 0.28), (0.72, 0.28), (0.28, 0.72), (0.72, 0.72)],
    5: [(0.26, 0.26), (0.74, 0.26), (0.5, 0.5), (0.26, 0.74), (0.74, 0.74)],
    6: [(0.28, 0.24), (0.72, 0.24), (0.28, 0.5), (0.72, 0.5), (0.28, 0.76), (0.72, 0.76)],
}


def die(face, tilt):
    im, S = k.square(40 * SCALE)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((S * 0.08, S * 0.08, S * 0.92, S * 0.92), radius=S * 0.18, fill=(250, 250, 245, 255),
                        outline=(120, 120, 120, 255), width=int(S * 0.03))
    n = face + 1
    pip_r = S * (0.11 if n == 1 else 0.075)
    colour = (210, 30, 30, 255) if n in (1, 4) else (20, 20, 30, 255)
    for px, py in PIPS[n]:
        x = S * (0.08 + 0.84 * px)
        y = S * (0.08 + 0.84 * py)
        d.ellipse((x - pip_r, y - pip_r, x + pip_r, y + pip_r), fill=colour)
    im = k.finish(im)
    return im.rotate(tilt, resample=Image.Resampling.BICUBIC)


def wind(i):
    colours = [(40, 140, 80), (200, 60, 40), (220, 220, 220), (40, 40, 60)]
    text_col = [(255, 255, 255, 255), (255, 255, 255, 255), (30, 30, 30, 255), (255, 255, 255, 255)]
    return k.text_badge(48 * SCALE, 48 * SCALE, WINDS[i], colours[i] + (255,), GOLD, text_col[i],
                        kind="serif-bold")


def generate(root, cat):
    save_png(desk(), root, "Desk/Desk", dither=True)
    cat.add("sprite", "Desk/Desk", "TDesk_Plane.Self_Image")
    for area in (1, 2, 3):
        path = f"BackGround/BackGround{area}.fw"
        save_png(background(area), root, path, dither=True)
        cat.add("sprite", path, f"TPlay_Game_Window.BackGround_Image.Area{area}")
    for seat in range(4):
        path = f"Table/Arrow{seat}"
        save_png(arrow(seat), root, path)
        cat.add("sprite", path, f"Arrow_ary[{seat}]")
    save_png(timer_bar(False), root, "Table/TimerBar_Back")
    cat.add("sprite", "Table/TimerBar_Back", "Timer_Bar.Background")
    save_png(timer_bar(True), root, "Table/TimerBar_Fill")
    cat.add("sprite", "Table/TimerBar_Fill", "Timer_Bar.Fill")
    save_png(k.text_badge(40 * SCALE, 40 * SCALE, "莊", (200, 30, 30, 255), GOLD, (255, 240, 200, 255),
                          kind="serif-bold"), root, "Table/Banker")
    cat.add("sprite", "Table/Banker", "Banker_Image")
    save_png(k.text_badge(40 * SCALE, 40 * SCALE, "聽", (20, 150, 150, 255), GOLD, (255, 255, 255, 255),
                          kind="serif-bold"), root, "Table/TenPa")
    cat.add("sprite", "Table/TenPa", "TenPa_Image")
    save_png(selected_frame(), root, "Table/Selected")
    cat.add("sprite", "Table/Selected", "Selected_Image")
    for n in range(7):
        path = f"Table/PaInfo/{n}"
        save_png(claim_banner(n), root, path)
        cat.add("sprite", path, f"TPa_Info.Sprite_ary[{n}]")
    save_png(round_backdrop(), root, "Table/RoundInfo")
    cat.add("sprite", "Table/RoundInfo", "TRound_Info_Text.Self_Image")
    for name, text, colour in MENU:
        path = f"Table/Menu/{name}"
        save_png(menu_button(text, colour), root, path)
        cat.add("sprite", path, f"{name}_Button")
    save_png(hint_ribbon("請選擇一張牌打出"), root, "Table/SelectPa_Info")
    cat.add("sprite", "Table/SelectPa_Info", "SelectPa_Info_Image")
    save_png(hint_ribbon("下一局開始時加入遊戲", 400), root, "Table/NextRound_Join")
    cat.add("sprite", "Table/NextRound_Join", "NextRound_Join_Image")
    save_png(ai_button(), root, "Table/AI")
    cat.add("sprite", "Table/AI", "AI_Button_Image")
    save_png(seat_panel(), root, "Table/SeatPanel")
    cat.add("sprite", "Table/SeatPanel", "TTessaro_Player.Self_Image")
    save_png(chat_bubble(), root, "Table/ChatBubble")
    cat.add("sprite", "Table/ChatBubble", "TTessaro_Player.Chat_Group")
    save_png(dice_cup(), root, "Table/DiceCup")
    cat.add("sprite", "Table/DiceCup", "TDiceCup.Self_Image")
    save_png(dice_cup_lid(), root, "Table/DiceCupLid")
    cat.add("sprite", "Table/DiceCupLid", "TDiceCup.Lid_Image")
    tilts = [-8, 6, 14]
    for dn in range(3):
        for face in range(6):
            path = f"Dice/Dice{dn}/{face}"
            save_png(die(face, tilts[dn]), root, path)
            cat.add("sprite", path, f"Dice{dn}.Dice_Sprite_ary[{face}]")
    for i in range(4):
        path = f"Wind/{i}"
        save_png(wind(i), root, path)
        cat.add("sprite", path, f"TStart_Game_Window.Wind_Sprite_ary[{i}]")
