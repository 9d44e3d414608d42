"""Shared helpers of the asset generators: fonts, PNG and audio writing, the catalogue."""

import hashlib
import os
import subprocess
import tempfile
import wave

import numpy as np
from PIL import Image, ImageDraw, ImageFont

# Sprites are drawn at twice their size on the 1280 x 720 reference canvas.
SCALE = 2

# Piece codes 1..14 as the server numbers them: 1-7 red, 8-14 black.
FACES = "帥仕相俥傌炮兵將士象車馬包卒"
FACE_PINYIN = [
    "shuai4", "shi4", "xiang4", "ju1", "ma3", "pao4", "bing1",
    "jiang4", "shi4", "xiang4", "ju1", "ma3", "bao1", "zu2",
]
# Claim banners 0..6.
BANNERS = ["吃", "碰", "槓", "暗槓", "胡", "自摸", "聽"]
BANNER_PINYIN = ["chi1", "peng4", "gang4", "an4 gang4", "hu2", "zi4 mo1", "ting1"]
WINDS = "東南西北"
WIND_PINYIN = ["dong1", "nan2", "xi1", "bei3"]


class Catalogue:
    """Collects one line per generated resource: kind, path, role and, for a frame that
    windows stretch, its nine-slice border in pixels as "left,bottom,right,top"."""

    def __init__(self, root):
        self.root = root
        self.rows = []

    def add(self, kind, path, role, border=None):
        self.rows.append((kind, path, role, border) if border else (kind, path, role))

    def merge(self, rows):
        self.rows.extend(rows)

    def write(self):
        kinds = {"sprite-folder": 0, "sprite": 1, "clip": 2, "music": 3, "text": 4}
        rows = sorted(self.rows, key=lambda r: (kinds[r[0]], r[1]))
        seen = set()
        with open(os.path.join(self.root, "catalogue.tsv"), "w", encoding="utf-8") as f:
            f.write("# kind\tpath\trole\tborder\n")
            for kind, path, role, *border in rows:
                if (kind, path) in seen:
                    raise ValueError(f"duplicate catalogue entry {kind} {path}")
                seen.add((kind, path))
                f.write("\t".join([kind, path, role] + border) + "\n")


def ensure_dir(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


def _fc_file(pattern):
    out = subprocess.run(
        ["fc-match", "-f", "%{file}\n%{index}\n%{family}", pattern],
        check=True, capture_output=True, text=True,
    ).stdout.split("\n")
    return out[0], int(out[1] or 0), out[2]


_font_cache = {}


def font(kind, size):
    """A font by role: 'sans', 'sans-bold', 'serif-bold', 'kai'. Found through fontconfig."""
    patterns = {
        "sans": "Noto Sans CJK TC",
        "sans-bold": "Noto Sans CJK TC:bold",
        "serif-bold": "Noto Serif CJK TC:bold",
        "kai": "AR PL UKai TW",
    }
    key = (kind, size)
    if key not in _font_cache:
        path, index, family = _fc_file(patterns[kind])
        wanted = patterns[kind].split(":")[0]
        if wanted not in family:
            raise RuntimeError(f"font '{wanted}' not installed (fontconfig gave {family})")
        _font_cache[key] = ImageFont.truetype(path, size, index=index)
    return _font_cache[key]


def draw_text_centered(draw, center, text, fnt, fill, stroke=0, stroke_fill=None, spacing=4):
    """Centres the ink of the text (not the line box) on the point."""
    box = draw.multiline_textbbox((0, 0), text, font=fnt, stroke_width=stroke, spacing=spacing, align="center")
    w, h = box[2] - box[0], box[3] - box[1]
    x = center[0] - w / 2 - box[0]
    y = center[1] - h / 2 - box[1]
    draw.multiline_text((x, y), text, font=fnt, fill=fill, stroke_width=stroke,
                        stroke_fill=stroke_fill, spacing=spacing, align="center")


def fit_font(draw, text, kind, max_w, max_h, start):
    size = start
    while size > 6:
        f = font(kind, size)
        box = draw.multiline_textbbox((0, 0), text, font=f)
        if box[2] - box[0] <= max_w and box[3] - box[1] <= max_h:
            return f
        size -= 2
    return font(kind, 6)


def save_png(im, root, path, dither=False, exact=False):
    """Writes assets/<path>.png, as a palette PNG when that is smaller. dither: an opaque
    picture with smooth gradients, reduced to 256 colours with error diffusion so that the
    gradients do not band. exact: every colour and alpha kept (a cut-out of a dithered picture
    that must match it)."""
    full = os.path.join(root, path + ".png")
    ensure_dir(full)
    if exact:
        data = _encode(im.convert("RGBA"))
    elif dither:
        rgb = im.convert("RGB")
        palette = rgb.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        data = _encode(rgb.quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG))
    else:
        im = im.convert("RGBA")
        colours = im.getcolors(257)
        q = im.quantize(colors=len(colours) if colours is not None else 256, method=Image.Quantize.FASTOCTREE,
                        dither=Image.Dither.NONE)
        q = _keep_clear(im, q)
        data = min([_encode(im), _encode(q)], key=len)
    with open(full, "wb") as f:
        f.write(data)
    return full


def add_sprite(root, cat, path, role, picture, dither=False, exact=False):
    """Writes a sprite and its catalogue line. picture: an image, or an image and its
    nine-slice border in pixels (the frames that windows stretch): one width for every
    side, or (left, bottom, right, top)."""
    im, border = picture if isinstance(picture, tuple) else (picture, None)
    save_png(im, root, path, dither=dither, exact=exact)
    if isinstance(border, int):
        border = (border,) * 4
    cat.add("sprite", path, role, ",".join(str(int(b)) for b in border) if border else None)


def _keep_clear(im, q):
    """The palette picture q of im, with im's fully transparent pixels kept fully transparent:
    the quantizer can merge them with faint shadow colours, which would lay a faint haze over
    the whole rectangle of the sprite. Left as it is when it has no such pixel."""
    import numpy as np

    clear = np.asarray(im.getchannel("A")) == 0
    if not clear.any() or not (np.asarray(q.convert("RGBA").getchannel("A"))[clear] > 0).any():
        return q
    index = np.array(q)
    if index.max() >= 255:  # make room for the clear entry: one colour fewer
        q = im.quantize(colors=255, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
        index = np.array(q)
    n = int(index.max()) + 1
    index[clear] = n
    out = Image.fromarray(index.astype(np.uint8), "P")
    out.putpalette(q.getpalette("RGBA")[:n * 4] + [0, 0, 0, 0], "RGBA")
    return out


def _encode(im):
    import io

    buf = io.BytesIO()
    im.save(buf, format="PNG", optimize=True)
    return buf.getvalue()


def stable_seed(text):
    return int.from_bytes(hashlib.sha256(text.encode("utf-8")).digest()[:4], "little")


# ---------------------------------------------------------------- audio


def write_wav(path, samples, rate, channels=1):
    """samples: float array in -1..1, shape (n,) or (n, channels)."""
    ensure_dir(path)
    data = np.clip(samples, -1.0, 1.0)
    pcm = (data * 32767.0).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def encode_ogg(wav_path, root, path, quality):
    """Encodes a 16-bit WAV to assets/<path>.ogg with a serial derived from the path, so
    a rerun writes the same bytes."""
    full = os.path.join(root, path + ".ogg")
    ensure_dir(full)
    subprocess.run(
        ["oggenc", "-Q", "-q", str(quality), "-s", str(stable_seed(path) & 0x7FFFFFFF),
         "--discard-comments", "-o", full, wav_path],
        check=True,
    )
    return full


def save_ogg(samples, rate, root, path, quality=3, channels=1):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "clip.wav")
        write_wav(wav, samples, rate, channels)
        return encode_ogg(wav, root, path, quality)


def read_wav(path):
    with wave.open(path, "rb") as w:
        n = w.getnframes()
        ch = w.getnchannels()
        rate = w.getframerate()
        raw = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    if ch > 1:
        raw = raw.reshape(-1, ch).mean(axis=1)
    return raw, rate
