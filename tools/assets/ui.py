"""The UI kit: buttons, dialog frames, spinners, toggles, sliders, input field, fader,
banner strip, lobby button icons, the voice button and window, and the how-to-play page."""

import math

import numpy as np
from PIL import Image, ImageDraw

import draw as k
import material as m
from common import SCALE, add_sprite, draw_text_centered, fit_font, font, save_png
from table import GOLD

BUTTONS = {
    "Blue": ((90, 160, 240), (30, 80, 170)),
    "Green": ((110, 210, 110), (30, 130, 50)),
    "Red": ((240, 100, 80), (170, 30, 30)),
    "Orange": ((255, 190, 80), (210, 110, 20)),
    "Gray": ((190, 190, 190), (120, 120, 120)),
}


def button(light, dark, pressed=False):
    w, h = 200 * SCALE, 64 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    top, bottom = (dark, light) if pressed else (light, dark)
    g = k.linear_gradient(W, H, top + (255,), bottom + (255,))
    k.paste_rounded(im, g, (0, 0, W - 1, H - 1), H * 0.3)
    # The rim and the shine go over the body (drawn straight onto it they
    # would replace its pixels and leave see-through holes).
    over = Image.new("RGBA", im.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H * 0.3, outline=(255, 255, 255, 200), width=int(H * 0.05))
    if not pressed:
        d.rounded_rectangle((W * 0.05, H * 0.1, W * 0.95, H * 0.42), radius=H * 0.2, fill=(255, 255, 255, 60))
    im.alpha_composite(over)
    return k.finish(im)


def close_button():
    im, S = k.square(56 * SCALE)
    d = ImageDraw.Draw(im)
    d.ellipse((S * 0.04, S * 0.04, S * 0.96, S * 0.96), fill=(200, 40, 40, 255), outline=(255, 255, 255, 255),
              width=int(S * 0.06))
    w = int(S * 0.1)
    d.line((S * 0.32, S * 0.32, S * 0.68, S * 0.68), fill=(255, 255, 255, 255), width=w)
    d.line((S * 0.32, S * 0.68, S * 0.68, S * 0.32), fill=(255, 255, 255, 255), width=w)
    return k.finish(im)


# The nine-slice border of a dialog frame, in pixels: past its corner radius.
DIALOG_BORDER = 32 * SCALE


def dialog(w, h):
    im = k.canvas(w * SCALE, h * SCALE)
    W, H = im.size
    d = ImageDraw.Draw(im)
    r = 28 * SCALE * k.F
    # a flat body: a gradient this large would band in a palette PNG
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=r, fill=(252, 243, 222, 255))
    e = 6 * SCALE * k.F
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=r, outline=(130, 70, 30, 255), width=e)
    d.rounded_rectangle((e * 1.6, e * 1.6, W - 1 - e * 1.6, H - 1 - e * 1.6), radius=r * 0.7, outline=GOLD,
                        width=max(2, e // 3))
    return k.finish(im)


def busy_dot():
    im, S = k.square(24 * SCALE)
    ImageDraw.Draw(im).ellipse((S * 0.1, S * 0.1, S * 0.9, S * 0.9), fill=(255, 255, 255, 255))
    return k.finish(im)


def busy_centre():
    im, S = k.square(96 * SCALE)
    d = ImageDraw.Draw(im)
    d.ellipse((S * 0.1, S * 0.1, S * 0.9, S * 0.9), fill=(246, 231, 196, 255), outline=(178, 24, 24, 255),
              width=int(S * 0.05))
    draw_text_centered(d, (S / 2, S / 2), "帥", font("serif-bold", int(S * 0.45)), (178, 24, 24, 255))
    return k.finish(im)


def loading_bar(i):
    """One of the 12 spokes of the small spinner; white, the code colours it."""
    im, S = k.square(48 * SCALE)
    d = ImageDraw.Draw(im)
    a = math.radians(i * 30 - 90)
    c = S / 2
    x0, y0 = c + S * 0.22 * math.cos(a), c + S * 0.22 * math.sin(a)
    x1, y1 = c + S * 0.44 * math.cos(a), c + S * 0.44 * math.sin(a)
    d.line((x0, y0, x1, y1), fill=(255, 255, 255, 255), width=int(S * 0.09))
    for x, y in ((x0, y0), (x1, y1)):
        r = S * 0.045
        d.ellipse((x - r, y - r, x + r, y + r), fill=(255, 255, 255, 255))
    return k.finish(im)


def toggle(on):
    w, h = 96 * SCALE, 48 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H / 2, fill=(70, 190, 90, 255) if on else (150, 150, 150, 255),
                        outline=(255, 255, 255, 255), width=int(H * 0.06))
    cx = W - H / 2 if on else H / 2
    d.ellipse((cx - H * 0.38, H * 0.12, cx + H * 0.38, H * 0.88), fill=(255, 255, 255, 255))
    # a mark that does not rely on colour: a tick when on, a ring when off
    mx = H * 0.55 if on else W - H * 0.55
    if on:
        d.line((mx - H * 0.16, H * 0.5, mx - H * 0.04, H * 0.64, mx + H * 0.18, H * 0.34), fill=(255, 255, 255, 255),
               width=int(H * 0.09), joint="curve")
    else:
        d.ellipse((mx - H * 0.14, H * 0.36, mx + H * 0.14, H * 0.64), outline=(255, 255, 255, 255), width=int(H * 0.07))
    return k.finish(im)


def checkbox(on):
    im, S = k.square(48 * SCALE)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((S * 0.06, S * 0.06, S * 0.94, S * 0.94), radius=S * 0.16, fill=(255, 255, 255, 255),
                        outline=(130, 70, 30, 255), width=int(S * 0.07))
    if on:
        d.line((S * 0.24, S * 0.5, S * 0.44, S * 0.72, S * 0.78, S * 0.28), fill=(40, 150, 60, 255),
               width=int(S * 0.12), joint="curve")
    return k.finish(im)


def slider_part(part):
    """The slider (volume settings, the table's timer): a dark groove with a gold rim, a glossy
    amber fill that is the same all along (a slider stretches it) and a gold-rimmed knob."""
    if part == "Handle":
        size = 48 * SCALE
        im = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        outer = m.mask(size, size, lambda d, W, H, s: d.ellipse((W * 0.08, H * 0.08, W * 0.92, H * 0.92), fill=255))
        im.alpha_composite(m.layer(m.gold(size, size, "slider/knob"), outer))
        inner = m.mask(size, size, lambda d, W, H, s: d.ellipse((W * 0.2, H * 0.2, W * 0.8, H * 0.8), fill=255))
        im.alpha_composite(m.layer((250, 242, 222), inner))
        m.bevel(im, outer, 2 * SCALE, 0.6, 0.5)
        m.inner_shadow(im, inner, 3 * SCALE, 0.4)
        return m.drop_shadow(im, (0, SCALE), 1.5 * SCALE, 0.5)
    w, h = 400 * SCALE, 20 * SCALE
    if part == "Back":
        return m.groove(w, h, "slider/rim", rim=2 * SCALE)
    e = 3 * SCALE
    body = m.rounded_mask(w, h, (e, e, w - e, h - e), h / 2 - e)
    y = np.linspace(0, 1, h, dtype=np.float32)[:, None] * np.ones((1, w), np.float32)
    im = m.layer(m.to_image(m.mix((255, 226, 110), (226, 126, 22), y)), body)
    shine = m.rounded_mask(w, h, (h * 0.5, e * 1.4, w - h * 0.5, h * 0.46), h * 0.15)
    im.alpha_composite(m.layer((255, 255, 255), shine.point(lambda v: v * 110 // 255)))
    return im


def input_field():
    w, h = 400 * SCALE, 56 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H * 0.22, fill=(255, 255, 255, 255), outline=(150, 110, 70, 255),
                        width=int(H * 0.05))
    d.rounded_rectangle((W * 0.02, H * 0.1, W * 0.98, H * 0.3), radius=H * 0.1, fill=(230, 230, 230, 255))
    return k.finish(im)


def plain(colour, s=16):
    return Image.new("RGBA", (s, s), colour)


ICONS = [
    ("HowToPlay", "說明", (60, 140, 200)),
    ("Option", "設定", (110, 110, 130)),
    ("Back", "離開", (200, 70, 60)),
    ("BuyChip", "購點", (230, 150, 30)),
    ("FreeChip", "免費", (60, 170, 90)),
    ("LeaderBoard", "排行", (160, 90, 200)),
    ("ProFile", "個人", (40, 160, 170)),
    ("MoreGame", "更多", (230, 100, 150)),
    ("Rate", "評分", (240, 190, 40)),
    ("Feeling", "表情", (235, 120, 60)),
]


def icon_button(label, colour):
    im, S = k.square(80 * SCALE)
    g = k.radial_gradient(S, S, tuple(min(255, c + 60) for c in colour) + (255,), colour + (255,), cy=0.3)
    k.paste_rounded(im, g, (S * 0.04, S * 0.04, S * 0.96, S * 0.96), S * 0.24)
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((S * 0.04, S * 0.04, S * 0.96, S * 0.96), radius=S * 0.24, outline=(255, 255, 255, 230),
                        width=int(S * 0.04))
    draw_text_centered(d, (S / 2, S / 2), label, font("sans-bold", int(S * 0.3)), (255, 255, 255, 255),
                       stroke=int(S * 0.015), stroke_fill=(0, 0, 0, 160))
    return k.finish(im)


def microphone(big):
    im, S = k.square((160 if big else 72) * SCALE)
    d = ImageDraw.Draw(im)
    if not big:
        d.ellipse((S * 0.04, S * 0.04, S * 0.96, S * 0.96), fill=(230, 120, 40, 255), outline=(255, 255, 255, 255),
                  width=int(S * 0.05))
    ink = (255, 255, 255, 255)
    d.rounded_rectangle((S * 0.4, S * 0.2, S * 0.6, S * 0.56), radius=S * 0.1, fill=ink)
    d.arc((S * 0.3, S * 0.3, S * 0.7, S * 0.66), 0, 180, fill=ink, width=int(S * 0.05))
    d.line((S * 0.5, S * 0.66, S * 0.5, S * 0.78), fill=ink, width=int(S * 0.05))
    d.line((S * 0.38, S * 0.8, S * 0.62, S * 0.8), fill=ink, width=int(S * 0.05))
    return k.finish(im)


def voice_window():
    w, h = 300 * SCALE, 240 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, W - 1, H - 1), radius=H * 0.12, fill=(0, 0, 0, 190), outline=(255, 255, 255, 160),
                        width=int(H * 0.015))
    mic = microphone(True)
    big = mic.resize((mic.width * k.F, mic.height * k.F))
    im.alpha_composite(big, (int((W - big.width) / 2), int(H * 0.02)))
    draw_text_centered(d, (W / 2, H * 0.8), "放開按鈕即送出", font("sans-bold", int(H * 0.08)), (255, 255, 255, 255))
    return k.finish(im)


def chat_info(beside=False):
    """The talk button's hint: a bubble above the button with its tip pointing down at it, or beside
    it (to its left) with the tip pointing right."""
    w, h = 220 * SCALE, 64 * SCALE
    im = k.canvas(w, h)
    W, H = im.size
    d = ImageDraw.Draw(im)
    body = (0, H * 0.11, W * 0.92, H * 0.89) if beside else (0, 0, W - 1, H * 0.78)
    d.rounded_rectangle(body, radius=H * 0.2, fill=(255, 250, 210, 255), outline=(200, 140, 40, 255),
                        width=int(H * 0.04))
    if beside:
        d.polygon([(W * 0.91, H * 0.36), (W * 0.91, H * 0.64), (W - 1, H * 0.5)], fill=(200, 140, 40, 255))
    else:
        d.polygon([(W * 0.78, H * 0.74), (W * 0.9, H * 0.74), (W * 0.88, H)], fill=(200, 140, 40, 255))
    centre = ((body[0] + body[2]) / 2, (body[1] + body[3]) / 2) if beside else (W / 2, H * 0.39)
    draw_text_centered(d, centre, "按住說話", font("sans-bold", int(H * 0.34)), (120, 60, 10, 255))
    return k.finish(im)


def voice_busy():
    im, S = k.square(72 * SCALE)
    ImageDraw.Draw(im).ellipse((S * 0.04, S * 0.04, S * 0.96, S * 0.96), fill=(255, 255, 255, 140))
    return k.finish(im)


HOW_TO_PLAY = [
    ("h", "遊戲說明"),
    ("p", "泰莎羅是四人玩的象棋麻將：共 56 張棋子，紅黑兩色各七種，每種四張。"),
    ("p", "紅色：帥 仕 相 俥 傌 炮 兵（圓形單框）　黑色：將 士 象 車 馬 包 卒（八角雙框）"),
    ("h2", "組合"),
    ("l", "順子：帥仕相、俥傌炮、將士象、車馬包，必須同一顏色；紅黑混合或兵卒都不算順子。"),
    ("l", "刻子：三張相同的棋子（兵兵兵、卒卒卒也算）。"),
    ("l", "槓：四張相同的棋子，算作一組。"),
    ("l", "對子：兩張相同的棋子；帥與將也可以成為一對。"),
    ("h2", "胡牌"),
    ("l", "兩組加一對（八張），或四個對子（四對子）。吃碰槓亮出的組合最多兩組，也算在手牌之內。"),
    ("h2", "一局的進行"),
    ("l", "每人先拿七張牌，莊家先摸牌。輪到自己時摸一張、打一張。"),
    ("l", "輪到自己時也可以：宣告聽牌（打出後即成聽牌）、暗槓、加槓，或自摸胡牌。"),
    ("l", "別人打出一張牌後：任何人可以胡、碰或槓；只有下家可以吃。優先順序：胡 > 槓、碰 > 吃。"),
    ("l", "碰或吃之後要打出一張；槓之後從牌尾補摸一張。"),
    ("l", "聽牌之後不能再換牌：摸到的牌只能胡或暗槓，否則自動打出。"),
    ("l", "出牌限時 15 秒，吃碰限時 8 秒；時間到或開啟託管時由電腦代打。"),
    ("l", "牌摸完而沒有人胡牌，就是海底流局。"),
    ("h2", "計分（台）"),
    ("p", "每位付款者支付：底 ×（1 + 總台數）。放槍由打出那張牌的人支付；自摸則三家都要支付。"),
    ("t", [("天胡", 8), ("地胡", 4), ("人胡", 2), ("一條龍", 4), ("雙龍抱", 4), ("碰碰胡", 2), ("將帥領兵", 2),
           ("斷頭尾", 1), ("二槓子", 2), ("槓上開花", 2), ("清一色", 1), ("四對子", 1), ("全求", 2), ("半求", 1),
           ("海底撈月", 1), ("河底撈魚", 1), ("門清", 1), ("自摸", 1), ("門清自摸", 3), ("聽牌", 1)]),
    ("l", "天胡、地胡、人胡不再另計門清、自摸、門清自摸與聽牌；碰碰胡與四對子、將帥領兵與斷頭尾不能同時計算。"),
    ("l", "莊家：莊家胡牌或付款時加 1 台；連莊 N 次再加 2N 台（連N拉N）。"),
    ("l", "莊家胡牌或流局時連莊，否則由下家做莊。"),
    ("h2", "場次"),
    ("l", "新手場：底 100，點數必須多於 100。"),
    ("l", "專業場：底 1,000，點數至少 10,000。"),
    ("l", "富豪場：底 10,000，點數至少 100,000。"),
    ("p", "新玩家有 10,000 點。觀看影片可以領取免費點數，每天最多五次。每個場次有三十個房間，一場遊戲為四局。"),
]


def how_to_play():
    width = 1120 * SCALE
    margin = 40 * SCALE
    fonts = {
        "h": font("serif-bold", 40 * SCALE),
        "h2": font("sans-bold", 28 * SCALE),
        "p": font("sans", 22 * SCALE),
        "l": font("sans", 22 * SCALE),
    }
    probe = ImageDraw.Draw(Image.new("RGBA", (8, 8)))
    lines = []  # (kind, text or table, height)

    def wrap(text, fnt, maxw):
        out, cur = [], ""
        for ch in text:
            if probe.textlength(cur + ch, font=fnt) > maxw and cur:
                out.append(cur)
                cur = ch
            else:
                cur += ch
        if cur:
            out.append(cur)
        return out

    y_total = margin
    for kind, content in HOW_TO_PLAY:
        if kind == "t":
            rows = (len(content) + 3) // 4
            lines.append((kind, content, rows * 40 * SCALE + 16 * SCALE))
            y_total += rows * 40 * SCALE + 16 * SCALE
            continue
        fnt = fonts[kind]
        indent = 34 * SCALE if kind == "l" else 0
        step = int(fnt.size * 1.55)
        for i, part in enumerate(wrap(content, fnt, width - 2 * margin - indent)):
            lines.append((kind, (part, i == 0, indent), step))
            y_total += step
        y_total += 8 * SCALE if kind in ("h", "h2") else 2 * SCALE
    height = y_total + margin
    im = dialog(width // SCALE, height // SCALE)
    d = ImageDraw.Draw(im)
    y = margin
    for kind, content, step in lines:
        if kind == "t":
            cw = (width - 2 * margin) // 4
            for i, (name, tai) in enumerate(content):
                cx = margin + (i % 4) * cw
                cy = y + (i // 4) * 40 * SCALE
                d.rounded_rectangle((cx + 4 * SCALE, cy + 4 * SCALE, cx + cw - 4 * SCALE, cy + 36 * SCALE),
                                    radius=8 * SCALE, fill=(255, 255, 255, 255), outline=(200, 160, 100, 255),
                                    width=SCALE)
                d.text((cx + 14 * SCALE, cy + 8 * SCALE), name, font=fonts["p"], fill=(60, 30, 10, 255))
                t = f"{tai} 台"
                tw = d.textlength(t, font=fonts["p"])
                d.text((cx + cw - 14 * SCALE - tw, cy + 8 * SCALE), t, font=fonts["p"], fill=(178, 24, 24, 255))
            y += step
            continue
        text, first, indent = content
        fnt = fonts[kind]
        colour = {"h": (150, 30, 20, 255), "h2": (120, 60, 10, 255)}.get(kind, (40, 30, 20, 255))
        if kind == "h":
            tw = d.textlength(text, font=fnt)
            d.text(((width - tw) / 2, y), text, font=fnt, fill=colour)
        else:
            if kind == "l" and first:
                r = 5 * SCALE
                cy = y + fnt.size * 0.6
                d.ellipse((margin + 12 * SCALE - r, cy - r, margin + 12 * SCALE + r, cy + r), fill=(178, 24, 24, 255))
            d.text((margin + indent, y), text, font=fnt, fill=colour)
        y += step
        if kind in ("h", "h2") and first:
            y += 8 * SCALE
    return im


def generate(root, cat):
    for name, (light, dark) in BUTTONS.items():
        save_png(button(light, dark), root, f"UI/Button_{name}")
        cat.add("sprite", f"UI/Button_{name}", f"Button.{name}")
        save_png(button(light, dark, True), root, f"UI/Button_{name}_Pressed")
        cat.add("sprite", f"UI/Button_{name}_Pressed", f"Button.{name}.Pressed")
    save_png(close_button(), root, "UI/Button_Close")
    cat.add("sprite", "UI/Button_Close", "Close_Button")
    # The frames keep their rounded corners and double rule at any size.
    add_sprite(root, cat, "UI/Dialog", "Border_Object", (dialog(640, 400), DIALOG_BORDER))
    add_sprite(root, cat, "UI/Dialog_Small", "Border_Object.Small", (dialog(460, 260), DIALOG_BORDER))
    add_sprite(root, cat, "UI/Panel", "Border_Object.Large", (dialog(1000, 600), DIALOG_BORDER))
    save_png(busy_dot(), root, "UI/Busy/Dot")
    cat.add("sprite", "UI/Busy/Dot", "TBusy_Window.FBusyindicator_Image_List")
    save_png(busy_centre(), root, "UI/Busy/Center")
    cat.add("sprite", "UI/Busy/Center", "TBusy_Window.Loading_Image")
    for i in range(12):
        path = f"UI/Loading/{i:02d}"
        save_png(loading_bar(i), root, path)
        cat.add("sprite", path, f"TBusy_Image.Loading_Image_ary[{i}]")
    for on in (False, True):
        tag = "On" if on else "Off"
        save_png(toggle(on), root, f"UI/Toggle_{tag}")
        cat.add("sprite", f"UI/Toggle_{tag}", f"Toggle.{tag}")
        save_png(checkbox(on), root, f"UI/Check_{tag}")
        cat.add("sprite", f"UI/Check_{tag}", f"Toggle.Check.{tag}")
    for part in ("Back", "Fill", "Handle"):
        save_png(slider_part(part), root, f"UI/Slider_{part}")
        cat.add("sprite", f"UI/Slider_{part}", f"Slider.{part}")
    save_png(input_field(), root, "UI/InputField")
    cat.add("sprite", "UI/InputField", "InputField")
    save_png(plain((0, 0, 0, 255)), root, "UI/Fader")
    cat.add("sprite", "UI/Fader", "TFader_Image.FSelf_Image")
    save_png(plain((255, 255, 255, 255)), root, "UI/Backdrop")
    cat.add("sprite", "UI/Backdrop", "window backdrops, tinted by their colour")
    # A message window darkens its backdrop to opaque black as it opens: the
    # picture itself lets 40 % of the lobby show through.
    save_png(plain((255, 255, 255, 153)), root, "UI/Shade")
    cat.add("sprite", "UI/Shade", "TMessage_Window.FSelf_Image")
    save_png(k.linear_gradient(64, 52 * SCALE, (30, 20, 16, 255), (10, 6, 4, 255)), root, "UI/BannerStrip")
    cat.add("sprite", "UI/BannerStrip", "TAD_Image")
    for name, label, colour in ICONS:
        path = f"UI/Icon/{name}"
        save_png(icon_button(label, colour), root, path)
        role = {"MoreGame": "TMoreGame_Button", "Rate": "TRate_Button"}.get(name, f"{name}_Button")
        cat.add("sprite", path, role)
    save_png(microphone(False), root, "UI/Voice/TalkButton")
    cat.add("sprite", "UI/Voice/TalkButton", "TVoice_Button.Self_Button")
    save_png(voice_window(), root, "UI/Voice/Window")
    cat.add("sprite", "UI/Voice/Window", "TVoice_Window.Border_Object")
    save_png(chat_info(), root, "UI/Voice/ChatInfo")
    cat.add("sprite", "UI/Voice/ChatInfo", "TVoice_Button.Chat_Info_Image")
    save_png(chat_info(beside=True), root, "UI/Voice/ChatInfoBeside")
    cat.add("sprite", "UI/Voice/ChatInfoBeside", "TVoice_Button.Chat_Info_Image (beside the button)")
    save_png(voice_busy(), root, "UI/Voice/Busy")
    cat.add("sprite", "UI/Voice/Busy", "TVoice_Button.Voice_Busy_Image")
    save_png(how_to_play(), root, "UI/HowToPlay")
    cat.add("sprite", "UI/HowToPlay", "THowToPlay_Window.Page")
