"""Contact sheets: every sprite of a group on one PNG, for reviewing the art at a glance."""

import os
from collections import OrderedDict

from PIL import Image, ImageDraw

from common import font, save_png

SHEET_GROUPS = OrderedDict(
    [
        ("pieces", ("Pieces/",)),
        ("table", ("Desk/", "BackGround/", "Table/", "Dice/", "Wind/")),
        ("lobby", ("Lobby/",)),
        ("people", ("Avatar/", "Chips/", "Coin/", "Speaker/")),
        ("feeling", ("Feeling/",)),
        ("tofeeling", ("ToFeeling/",)),
        ("ui", ("UI/",)),
    ]
)
WIDTH = 2400


def _checker(w, h, cell=8):
    im = Image.new("RGBA", (w, h), (200, 200, 200, 255))
    d = ImageDraw.Draw(im)
    for y in range(0, h, cell):
        for x in range(0, w, cell):
            if (x // cell + y // cell) % 2:
                d.rectangle((x, y, x + cell - 1, y + cell - 1), fill=(160, 160, 160, 255))
    return im


def _sprites(root):
    rows = []
    with open(os.path.join(root, "catalogue.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            kind, path = line.rstrip("\n").split("\t")[:2]
            if kind == "sprite":
                rows.append(path)
    return rows


def _thumb(root, path, box):
    im = Image.open(os.path.join(root, path + ".png")).convert("RGBA")
    im.thumbnail((box, box), Image.Resampling.LANCZOS)
    return im


def _grid_sheet(root, paths, box, label=True):
    label_h = 18 if label else 0
    cell_w, cell_h = box + 12, box + label_h + 12
    cols = max(1, WIDTH // cell_w)
    rows = (len(paths) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * cell_w, rows * cell_h), (255, 255, 255, 255))
    d = ImageDraw.Draw(sheet)
    fnt = font("sans", 11)
    for i, path in enumerate(paths):
        x, y = (i % cols) * cell_w + 6, (i // cols) * cell_h + 6
        bg = _checker(box, box)
        th = _thumb(root, path, box)
        bg.alpha_composite(th, ((box - th.width) // 2, (box - th.height) // 2))
        sheet.paste(bg, (x, y))
        if label:
            d.text((x, y + box + 2), path[-(box // 6):], font=fnt, fill=(0, 0, 0, 255))
    return sheet


def _folder_sheet(root, paths, box):
    """One row per sprite folder, its frames in order."""
    folders = OrderedDict()
    for p in paths:
        folders.setdefault(os.path.dirname(p), []).append(p)
    per_row = (WIDTH - 120) // (box + 4)
    lines = []
    for folder, frames in folders.items():
        for start in range(0, len(frames), per_row):
            lines.append((folder if start == 0 else "", frames[start:start + per_row]))
    sheet = Image.new("RGBA", (WIDTH, len(lines) * (box + 6) + 6), (255, 255, 255, 255))
    d = ImageDraw.Draw(sheet)
    fnt = font("sans", 14)
    for r, (folder, frames) in enumerate(lines):
        y = 6 + r * (box + 6)
        d.text((6, y + box // 2 - 8), folder, font=fnt, fill=(0, 0, 0, 255))
        for c, p in enumerate(frames):
            bg = _checker(box, box)
            th = _thumb(root, p, box)
            bg.alpha_composite(th, ((box - th.width) // 2, (box - th.height) // 2))
            sheet.paste(bg, (120 + c * (box + 4), y))
    return sheet


def generate(root):
    sprites = _sprites(root)
    for name, prefixes in SHEET_GROUPS.items():
        paths = [p for p in sprites if p.startswith(prefixes)]
        if not paths:
            continue
        if name in ("feeling", "tofeeling"):
            sheet = _folder_sheet(root, paths, 56)
        else:
            sheet = _grid_sheet(root, paths, 128 if name != "table" else 160)
        save_png(sheet, root, f"sheets/{name}")
