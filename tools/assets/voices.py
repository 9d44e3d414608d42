"""Mandarin voice clips spoken by espeak-ng (its pinyin voice reads tones correctly):
six voice sets of 21 clips, the 23 scoring announcements, totals of 台, dice totals and
the 17 round titles. Mono 22050 Hz OGG."""

import os
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from common import (BANNER_PINYIN, FACE_PINYIN, WIND_PINYIN, encode_ogg, read_wav, write_wav)

# Six voices told apart by variant, pitch and speed: sets 0 and 2 are male, the others
# female, matching the computer players' pictures (avatar 2 is the male one).
VOICE_SETS = [
    ("m3", 40, 165),
    ("f2", 62, 165),
    ("m1", 28, 150),
    ("f4", 78, 175),
    ("f5", 40, 180),
    ("f1", 36, 145),
]
ANNOUNCER = ("m4", 48, 150)

HUTAI_PINYIN = [
    "tian1 hu2", "di4 hu2", "ren2 hu2", "yi4 tiao2 long2", "shuang1 long2 bao4", "peng4 peng4 hu2",
    "jiang4 shuai4 ling3 bing1", "duan4 tou2 wei3", "er4 gang4 zi", "gang4 shang4 kai1 hua1", "qing1 yi2 se4",
    "si4 dui4 zi", "quan2 qiu2", "ban4 qiu2", "hai3 di3 lao1 yue4", "he2 di3 lao1 yu2", "men2 qing1", "zi4 mo1",
    "men2 qing1 zi4 mo1", "ting1 pai2",
    "zhuang1 jia1",  # 20: the banker line
    "lian2 zhuang1",  # 21: the consecutive-banker line
    "pi4 hu2",  # 22: a hand without scoring items
]
DIGITS = ["ling2", "yi1", "er4", "san1", "si4", "wu3", "liu4", "qi1", "ba1", "jiu3"]
NUMBER_MAX = 99
RATE = 22050


def number_pinyin(n, counted=True):
    """n (0..99) in pinyin; before a measure word 2 is liang3."""
    if n == 2 and counted:
        return "liang3"
    if n < 10:
        return DIGITS[n]
    tens, ones = divmod(n, 10)
    head = "shi2" if tens == 1 else f"{DIGITS[tens]} shi2"
    return head if ones == 0 else f"{head} {DIGITS[ones]}"


def speak(text, voice, out_wav):
    variant, pitch, speed = voice
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        subprocess.run(["espeak-ng", "-v", f"cmn-latn-pinyin+{variant}", "-p", str(pitch), "-s", str(speed), "-w",
                        raw, text], check=True)
        samples, rate = read_wav(raw)
    # trim the silence around the words, keep 30 ms either side, and match loudness
    loud = np.nonzero(np.abs(samples) > 0.01)[0]
    if len(loud) == 0:
        raise RuntimeError(f"espeak-ng said nothing for '{text}'")
    pad = int(0.03 * rate)
    samples = samples[max(0, loud[0] - pad): loud[-1] + pad]
    rms = np.sqrt(np.mean(samples ** 2))
    samples = samples * (0.12 / max(rms, 1e-6))
    peak = np.max(np.abs(samples))
    if peak > 0.95:
        samples *= 0.95 / peak
    fade = min(len(samples) // 4, int(0.01 * rate))
    samples[:fade] *= np.linspace(0, 1, fade)
    samples[-fade:] *= np.linspace(1, 0, fade)
    write_wav(out_wav, samples, rate)


def jobs():
    """(path, role, pinyin, voice) for every voice clip."""
    out = []
    for s, voice in enumerate(VOICE_SETS):
        texts = FACE_PINYIN + BANNER_PINYIN
        for i, text in enumerate(texts):
            out.append((f"Voice/Player{s}/{i:02d}", f"Player{s}_AudioClip_ary[{i}]", text, voice))
    for i, text in enumerate(HUTAI_PINYIN):
        out.append((f"Voice/HuTai/{i:02d}", f"HuTai_Name_AudioClip_ary[{i}]", text, ANNOUNCER))
    for n in range(NUMBER_MAX + 1):
        out.append((f"Voice/Number/{n:02d}", f"HuTai_Number_AudioClip_ary[{n}]", f"{number_pinyin(n)} tai2",
                    ANNOUNCER))
    for total in range(1, 19):
        out.append((f"Voice/Dice/{total:02d}", f"TDiceCup.Dice_AudioClip_ary[{total - 1}]",
                    f"{number_pinyin(total)} dian3", ANNOUNCER))
    for r in range(16):
        text = f"{WIND_PINYIN[(r // 4) % 4]} feng1 {WIND_PINYIN[r % 4]} ju2"
        out.append((f"Voice/Round/{r:02d}", f"TRound_Info_Text.AudioClip_List[{r}]", text, ANNOUNCER))
    out.append(("Voice/Round/16", "TRound_Info_Text.AudioClip_List[16]", "hai3 di3 liu2 ju2", ANNOUNCER))
    return out


def _one(root, job):
    path, _role, text, voice = job
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "v.wav")
        speak(text, voice, wav)
        encode_ogg(wav, root, path, 1)


def generate(root, cat):
    todo = jobs()
    with ThreadPoolExecutor(max_workers=6) as pool:
        list(pool.map(lambda j: _one(root, j), todo))
    for path, role, _text, _voice in todo:
        cat.add("clip", path, role)
