"""Sound effects, synthesized: pieces, discards, wins, cues, chips, coins, dice, windows,
clicks, and the short sound of each emote."""

import numpy as np

from common import save_ogg

RATE = 22050


def t_axis(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def env(t, attack, decay):
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-np.maximum(t - attack, 0) / decay)


def tone(freq, seconds, decay=0.3, attack=0.005, harmonics=(1.0, 0.4, 0.2), detune=0.0):
    t = t_axis(seconds)
    out = np.zeros_like(t)
    for h, amp in enumerate(harmonics, start=1):
        out += amp * np.sin(2 * np.pi * freq * h * (1 + detune) * t)
    return out * env(t, attack, decay)


def noise(seconds, rng):
    return rng.standard_normal(int(seconds * RATE))


def lowpass(x, cutoff):
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def highpass(x, cutoff):
    return x - lowpass(x, cutoff)


def place(buf, clip, at):
    i = int(at * RATE)
    j = min(len(buf), i + len(clip))
    buf[i:j] += clip[: j - i]


def normalise(x, peak=0.8):
    m = np.max(np.abs(x)) or 1.0
    return x * (peak / m)


def knock(rng, pitch=900.0, seconds=0.12, body=0.7):
    """A hard wooden contact: a short filtered click and a damped body resonance."""
    t = t_axis(seconds)
    click = highpass(noise(seconds, rng), 1500) * env(t, 0.0005, 0.006)
    res = np.sin(2 * np.pi * pitch * t) * env(t, 0.001, 0.025) + 0.5 * np.sin(2 * np.pi * pitch * 2.7 * t) * env(
        t, 0.001, 0.012)
    return click * 0.6 + res * body


def get_pa(rng):
    return normalise(knock(rng, 1100, 0.12), 0.7)


def put_pa(rng):
    buf = np.zeros(int(0.3 * RATE))
    place(buf, knock(rng, 620, 0.2, 1.0), 0.0)
    place(buf, knock(rng, 700, 0.1, 0.4) * 0.3, 0.06)
    return normalise(buf, 0.85)


def chord(freqs, seconds, decay, stagger=0.0):
    buf = np.zeros(int(seconds * RATE))
    for i, f in enumerate(freqs):
        place(buf, tone(f, seconds - i * stagger, decay, harmonics=(1.0, 0.5, 0.25, 0.12)), i * stagger)
    return buf


def hu(rng):
    buf = chord([523.25, 659.25, 783.99, 1046.5], 1.4, 0.5, 0.05)
    place(buf, knock(rng, 500, 0.2, 1.0) * 0.8, 0.0)
    return normalise(buf)


def gmo(rng):
    buf = np.zeros(int(1.8 * RATE))
    for i, f in enumerate([392.0, 493.88, 587.33, 783.99, 987.77, 1174.66]):
        place(buf, tone(f, 1.2, 0.4, harmonics=(1.0, 0.4, 0.2)), i * 0.07)
    place(buf, chord([392.0, 587.33, 783.99], 1.3, 0.6), 0.45)
    shimmer = highpass(noise(1.8, rng), 6000) * env(t_axis(1.8), 0.3, 0.5) * 0.15
    return normalise(buf + shimmer)


def can_hu(rng):
    buf = np.zeros(int(0.6 * RATE))
    place(buf, tone(880, 0.4, 0.2, harmonics=(1.0, 0.3)), 0.0)
    place(buf, tone(1318.5, 0.45, 0.25, harmonics=(1.0, 0.3)), 0.12)
    return normalise(buf, 0.7)


def chips(rng):
    buf = np.zeros(int(0.9 * RATE))
    for i in range(12):
        at = 0.03 + 0.7 * (i / 12) ** 1.3 + 0.01 * rng.random()
        place(buf, knock(rng, 2200 + 800 * rng.random(), 0.06, 0.5) * (1 - i / 16), at)
    return normalise(buf, 0.75)


def coin(rng):
    buf = np.zeros(int(1.0 * RATE))
    for i, f in enumerate([2637.0, 3136.0, 3951.0, 3136.0, 4186.0]):
        place(buf, tone(f, 0.5, 0.12, harmonics=(1.0, 0.3, 0.15)), i * 0.09)
    return normalise(buf, 0.7)


def throw_dice(rng):
    buf = np.zeros(int(1.1 * RATE))
    for i in range(22):
        at = 0.02 + 0.9 * (i / 22) ** 0.8 + 0.015 * rng.random()
        place(buf, knock(rng, 1500 + 1200 * rng.random(), 0.05, 0.6) * (1 - i / 30), at)
    return normalise(buf, 0.8)


def window_show(rng):
    t = t_axis(0.35)
    sweep = np.sin(2 * np.pi * (300 * t + 1400 * t * t)) * env(t, 0.02, 0.1)
    air = lowpass(noise(0.35, rng), 3000) * env(t, 0.05, 0.08) * 0.3
    return normalise(sweep + air, 0.6)


def tile_show(rng):
    t = t_axis(0.22)
    pop = np.sin(2 * np.pi * (500 * t + 900 * t * t)) * env(t, 0.003, 0.05)
    return normalise(pop, 0.6)


def click(rng):
    return normalise(knock(rng, 2400, 0.05, 0.4), 0.55)


def feeling_default(rng):
    buf = np.zeros(int(0.45 * RATE))
    place(buf, tone(660, 0.2, 0.07), 0.0)
    place(buf, tone(990, 0.25, 0.09), 0.12)
    return normalise(buf, 0.6)


def start_game(rng):
    """A gong: inharmonic partials with a slow decay and a soft mallet."""
    t = t_axis(2.2)
    partials = [(110, 1.0), (162, 0.6), (231, 0.45), (297, 0.3), (408, 0.2)]
    sig = sum(a * np.sin(2 * np.pi * f * t * (1 + 0.002 * np.sin(2 * np.pi * 3 * t))) for f, a in partials)
    mallet = np.zeros_like(t)
    hit = knock(rng, 180, 0.2, 0.6)
    mallet[: len(hit)] = hit
    return normalise(sig * env(t, 0.01, 0.8) + 0.3 * mallet, 0.8)


def hu_tai_show(rng):
    buf = np.zeros(int(1.2 * RATE))
    for i in range(14):  # a short roll on a small drum
        place(buf, knock(rng, 420 + 10 * rng.random(), 0.12, 0.9) * (0.3 + i / 20), i * 0.045)
    t = t_axis(0.6)
    crash = highpass(noise(0.6, rng), 3000) * env(t, 0.002, 0.25) * 0.6
    place(buf, crash + tone(523.25, 0.6, 0.3)[: len(crash)], 0.63)
    return normalise(buf, 0.8)


def voice_start(rng):
    return normalise(tone(1046.5, 0.18, 0.08, harmonics=(1.0, 0.2)), 0.55)


def free_chip_show(rng):
    buf = np.zeros(int(0.9 * RATE))
    for i, f in enumerate([1318.5, 1568.0, 2093.0, 2637.0]):
        place(buf, tone(f, 0.4, 0.12, harmonics=(1.0, 0.3)), i * 0.07)
    buf += highpass(noise(0.9, rng), 7000) * env(t_axis(0.9), 0.05, 0.25) * 0.1
    return normalise(buf, 0.7)


EFFECTS = [
    ("Sound/GetPa", "GetPa_AudioClip", get_pa),
    ("Sound/PutPa", "PutPa_AudioClip", put_pa),
    ("Sound/Hu", "Hu_AudioClip", hu),
    ("Sound/GMo", "GMo_AudioClip", gmo),
    ("Sound/CanHu", "Can_Hu_AudioClip", can_hu),
    ("Sound/Chips", "Show_Chip_AudioClip", chips),
    ("Sound/Coin", "TFreeChip_Window.GetCoin_AudioClip", coin),
    ("Sound/ThrowDice", "TDiceCup.ThrowDice_AudioClip", throw_dice),
    ("Sound/WindowShow", "Show_AudioClip", window_show),
    ("Sound/TileShow", "TAreaPlayer_Button.Show_AudioClip", tile_show),
    ("Sound/Click", "Click_AudioClip", click),
    ("Sound/Feeling", "TFeeling_Image.Show_AudioClip", feeling_default),
    ("Sound/StartGame", "TStart_Game_Window.Show_AudioClip", start_game),
    ("Sound/HuTaiShow", "THuTai_Window.Show_AudioClip", hu_tai_show),
    ("Sound/VoiceStart", "TVoice_Window.Show_AudioClip", voice_start),
    ("Sound/FreeChipShow", "TFreeChip_Window.Show_AudioClip", free_chip_show),
]

# A scale and a rhythm per emote, so every emote has a sound of its own.
SCALE = [261.63, 293.66, 329.63, 392.0, 440.0, 523.25, 587.33, 659.25, 783.99, 880.0]


def emote_clip(root, path, idx):
    rng = np.random.default_rng(1000 + idx)
    notes = 2 + idx % 3
    step = 0.09 + 0.03 * (idx % 4)
    buf = np.zeros(int((notes * step + 0.35) * RATE))
    for j in range(notes):
        f = SCALE[(idx * 3 + j * (1 + idx % 4)) % len(SCALE)]
        if idx % 5 == 2:  # a falling line for the sad and sour ones
            f = SCALE[(9 - j * 2 - idx % 3) % len(SCALE)]
        place(buf, tone(f, 0.3, 0.08 + 0.02 * (idx % 3), harmonics=(1.0, 0.5 * (idx % 2), 0.2)), j * step)
    if idx >= 20:  # thrown emotes land with a thud
        place(buf, knock(rng, 300 + 40 * idx, 0.2, 1.0) * 0.8, notes * step)
    save_ogg(normalise(buf, 0.6), RATE, root, path, quality=2)


def generate(root, cat):
    for i, (path, role, fn) in enumerate(EFFECTS):
        rng = np.random.default_rng(i + 1)
        save_ogg(fn(rng), RATE, root, path, quality=3)
        cat.add("clip", path, role)
