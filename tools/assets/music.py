"""The music tracks: short pieces of our own from a small additive synthesizer, each at
least 30 s, loudness-matched. Stereo 32 kHz OGG."""

import math

import numpy as np

from common import save_ogg

RATE = 32000
TARGET_RMS = 0.1  # every track is scaled to the same gated loudness


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


class Mix:
    def __init__(self, seconds):
        self.n = int(seconds * RATE)
        self.buf = np.zeros((self.n, 2))

    def add(self, sig, at, pan=0.0, gain=1.0):
        i = int(at * RATE)
        if i >= self.n:
            return
        j = min(self.n, i + len(sig))
        left = math.cos((pan + 1) * math.pi / 4) * gain
        right = math.sin((pan + 1) * math.pi / 4) * gain
        self.buf[i:j, 0] += sig[: j - i] * left
        self.buf[i:j, 1] += sig[: j - i] * right


def _t(seconds):
    return np.arange(max(1, int(seconds * RATE))) / RATE


def adsr(t, a, d, s, r, length):
    e = np.where(t < a, t / max(a, 1e-4), s + (1 - s) * np.exp(-(t - a) / max(d, 1e-4)))
    rel = np.clip(1 - (t - length) / max(r, 1e-4), 0, 1)
    return e * np.where(t > length, rel, 1.0)


def piano(f, length):
    t = _t(length + 0.4)
    sig = sum(a * np.sin(2 * np.pi * f * h * t) * np.exp(-t * (2.5 + h * 1.2)) for h, a in
              ((1, 1.0), (2, 0.5), (3, 0.25), (4, 0.12), (5, 0.06)))
    return sig * adsr(t, 0.004, 0.3, 0.0, 0.15, length) * 0.5


def epiano(f, length):
    t = _t(length + 0.5)
    mod = np.sin(2 * np.pi * f * 2 * t) * 1.2 * np.exp(-t * 3)
    sig = np.sin(2 * np.pi * f * t + mod) * np.exp(-t * 1.3)
    return sig * adsr(t, 0.005, 0.5, 0.3, 0.3, length) * 0.5


def marimba(f, length):
    t = _t(0.6)
    sig = np.sin(2 * np.pi * f * t) * np.exp(-t * 7) + 0.3 * np.sin(2 * np.pi * f * 4 * t) * np.exp(-t * 25)
    return sig * 0.6


def steel(f, length):
    t = _t(max(length, 0.5) + 0.3)
    sig = (np.sin(2 * np.pi * f * t) + 0.5 * np.sin(2 * np.pi * f * 2.01 * t) * np.exp(-t * 3)
           + 0.3 * np.sin(2 * np.pi * f * 3.02 * t) * np.exp(-t * 5) + 0.15 * np.sin(2 * np.pi * f * 4.1 * t) * np.exp(
               -t * 8))
    return sig * np.exp(-t * 2.2) * adsr(t, 0.002, 1, 1, 0.1, length + 0.2) * 0.45


def bass(f, length):
    t = _t(length + 0.1)
    sig = np.sin(2 * np.pi * f * t) + 0.35 * np.sin(2 * np.pi * f * 2 * t) + 0.12 * np.sin(2 * np.pi * f * 3 * t)
    return sig * adsr(t, 0.006, 0.25, 0.55, 0.06, length) * 0.6


def pad(f, length):
    t = _t(length + 0.6)
    sig = sum(np.sin(2 * np.pi * f * (1 + d) * t + p) for d, p in ((0, 0), (0.004, 1.0), (-0.004, 2.0)))
    sig += 0.3 * np.sin(2 * np.pi * f * 2 * t)
    return sig * adsr(t, 0.25, 0.5, 0.8, 0.5, length) * 0.18


def brass(f, length):
    t = _t(length + 0.1)
    bright = 1 - np.exp(-t * 20)
    sig = sum((0.8 / h) * bright ** (h * 0.5) * np.sin(2 * np.pi * f * h * t) for h in range(1, 7))
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t) * np.clip(t * 3, 0, 1)
    return sig * vib * adsr(t, 0.03, 0.2, 0.7, 0.08, length) * 0.35


def flute(f, length):
    t = _t(length + 0.15)
    vib = np.sin(2 * np.pi * 5 * t) * 0.006 * np.clip(t * 2, 0, 1)
    sig = np.sin(2 * np.pi * f * t * (1 + vib)) + 0.15 * np.sin(4 * np.pi * f * t)
    return sig * adsr(t, 0.05, 0.2, 0.8, 0.1, length) * 0.45


INSTRUMENTS = {"piano": piano, "epiano": epiano, "marimba": marimba, "steel": steel, "bass": bass, "pad": pad,
               "brass": brass, "flute": flute}


class Drums:
    def __init__(self, seed):
        self.rng = np.random.default_rng(seed)

    def kick(self):
        t = _t(0.35)
        f = 50 + 90 * np.exp(-t * 30)
        return np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t * 9) * 0.9

    def snare(self):
        t = _t(0.2)
        n = self.rng.standard_normal(len(t))
        return (0.6 * n * np.exp(-t * 25) + 0.4 * np.sin(2 * np.pi * 190 * t) * np.exp(-t * 30)) * 0.6

    def hat(self, open_=False):
        t = _t(0.25 if open_ else 0.05)
        n = self.rng.standard_normal(len(t))
        n = np.diff(n, prepend=0)
        return n * np.exp(-t * (12 if open_ else 80)) * 0.18

    def clave(self):
        t = _t(0.08)
        return np.sin(2 * np.pi * 2500 * t) * np.exp(-t * 60) * 0.35

    def conga(self, high=True):
        t = _t(0.3)
        f = (320 if high else 220) * (1 + 0.3 * np.exp(-t * 40))
        return np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t * 12) * 0.5

    def cowbell(self):
        t = _t(0.2)
        return (np.sign(np.sin(2 * np.pi * 560 * t)) + np.sign(np.sin(2 * np.pi * 845 * t))) * np.exp(-t * 18) * 0.07

    def shaker(self):
        t = _t(0.08)
        n = np.diff(self.rng.standard_normal(len(t)), prepend=0)
        return n * np.sin(np.pi * np.clip(t / 0.08, 0, 1)) * 0.09

    def ride(self):
        t = _t(0.6)
        n = np.diff(self.rng.standard_normal(len(t)), prepend=0)
        return (n * 0.5 + 0.3 * np.sin(2 * np.pi * 3200 * t)) * np.exp(-t * 6) * 0.09


# Chords as semitone offsets from the key's root.
CHORDS = {
    "I": (0, 4, 7), "ii": (2, 5, 9), "iii": (4, 7, 11), "IV": (5, 9, 12), "V": (7, 11, 14), "vi": (9, 12, 16),
    "i": (0, 3, 7), "iv": (5, 8, 12), "V7": (7, 11, 14, 17), "VI": (8, 12, 15), "VII": (10, 14, 17),
    "I7": (0, 4, 7, 10), "IV7": (5, 9, 12, 15), "Imaj7": (0, 4, 7, 11), "ii7": (2, 5, 9, 12), "vi7": (9, 12, 16, 19),
    "iii7": (4, 7, 11, 14), "VI7": (9, 13, 16, 19), "iv7": (5, 8, 12, 15), "i7": (0, 3, 7, 10),
}
MAJOR = (0, 2, 4, 5, 7, 9, 11)
MINOR = (0, 2, 3, 5, 7, 8, 10)
BLUES = (0, 3, 5, 6, 7, 10)


def melody_phrase(rng, chord_tones, scale, root, beats, density, low=72, high=88):
    """A phrase of (beat, length, midi) notes: chord tones on strong beats, steps between."""
    notes = []
    pitches = sorted({root + 12 * o + s for o in range(-1, 3) for s in scale if low <= root + 12 * o + s <= high})
    cur = pitches[len(pitches) // 2]
    b = 0.0
    while b < beats - 0.25:
        length = rng.choice([0.5, 0.5, 1.0, 0.25, 1.5] if density > 0.5 else [1.0, 1.0, 2.0, 0.5])
        if rng.random() < 0.15:
            b += length
            continue
        strong = abs(b - round(b)) < 1e-6
        if strong:
            targets = [p for p in pitches if (p - root) % 12 in [c % 12 for c in chord_tones]]
            cur = min(targets, key=lambda p: abs(p - cur) + rng.random() * 4)
        else:
            i = pitches.index(cur) if cur in pitches else 0
            i = int(np.clip(i + rng.choice([-2, -1, 1, 1, 2]), 0, len(pitches) - 1))
            cur = pitches[i]
        notes.append((b, min(length, beats - b), cur))
        b += length
    return notes


class Song:
    def __init__(self, seed, bpm, key, mode, progression, bars_per_chord=1, beats=4, swing=0.0, seconds=36.0):
        self.rng = np.random.default_rng(seed)
        self.drums = Drums(seed)
        self.bpm, self.key, self.beats, self.swing = bpm, key, beats, swing
        self.scale = mode
        self.beat = 60.0 / bpm
        bar = self.beat * beats
        chords_needed = math.ceil(seconds / (bar * bars_per_chord))
        reps = math.ceil(chords_needed / len(progression))
        self.chords = (progression * reps)[: chords_needed + (-chords_needed) % len(progression)]
        self.bars_per_chord = bars_per_chord
        self.bars = len(self.chords) * bars_per_chord
        self.length = self.bars * bar + 1.5
        self.mix = Mix(self.length)

    def time(self, bar, beat):
        frac = beat - math.floor(beat)
        if self.swing and abs(frac - 0.5) < 1e-6:
            beat = math.floor(beat) + 0.5 + self.swing
        return (bar * self.beats + beat) * self.beat

    def chord_at(self, bar):
        return CHORDS[self.chords[bar // self.bars_per_chord]]

    def note(self, inst, bar, beat, length_beats, midi, pan=0.0, gain=1.0):
        sig = INSTRUMENTS[inst](midi_hz(midi), length_beats * self.beat)
        self.mix.add(sig, self.time(bar, beat), pan, gain)

    def hit(self, sound, bar, beat, pan=0.0, gain=1.0):
        self.mix.add(sound, self.time(bar, beat), pan, gain)

    def melody(self, inst, density=0.6, pan=0.0, gain=1.0, low=72, high=88, form="AABA"):
        """Phrases of two bars, repeated in the given form so the tune can be recognised."""
        phrases = {}
        for p in range(0, self.bars, 2):
            letter = form[(p // 2) % len(form)]
            key = (letter, (p // 2) // len(form) % 2)
            if key not in phrases:
                tones = self.chord_at(p)
                phrases[key] = melody_phrase(self.rng, tones, self.scale, self.key + 12, self.beats * 2, density,
                                             low, high)
            for b, ln, m in phrases[key]:
                self.note(inst, p + int(b // self.beats), b % self.beats, ln, m, pan, gain)

    def render(self, fade_out=1.5):
        buf = self.mix.buf
        n = len(buf)
        f = int(fade_out * RATE)
        buf[n - f:] *= np.linspace(1, 0, f)[:, None]
        return buf


def loudness_match(buf):
    """Scales to a common gated RMS (400 ms blocks, quiet blocks left out), then softens the
    few peaks above 0.7 so nothing clips."""
    mono = buf.mean(axis=1)
    block = int(0.4 * RATE)
    blocks = np.array([np.sqrt(np.mean(mono[i:i + block] ** 2)) for i in range(0, len(mono) - block, block)])
    gate = blocks > (blocks.max() * 0.1)
    level = np.sqrt(np.mean(blocks[gate] ** 2))
    out = buf * (TARGET_RMS / max(level, 1e-9))
    mag = np.abs(out)
    knee = 0.7
    soft = knee + (1 - knee) * np.tanh((mag - knee) / (1 - knee))
    return np.sign(out) * np.where(mag > knee, soft, mag)


# ------------------------------------------------------------------ the tracks


def son_montuno(seed, bpm, key, prog, lead, seconds=36):
    s = Song(seed, bpm, key, MAJOR, prog, seconds=seconds)
    clave = [(0, 0), (0, 1.5), (0, 3), (1, 1), (1, 2)]
    for bar in range(s.bars):
        ch = s.chord_at(bar)
        root = s.key - 12 + ch[0]
        # tumbao bass: the "and" of two and beat four
        s.note("bass", bar, 1.5, 0.5, root, gain=0.9)
        s.note("bass", bar, 3, 1.0, root + 7 if root + 7 < s.key + 2 else root - 5, gain=0.9)
        # piano montuno
        for i, b in enumerate([0, 0.5, 1.5, 2, 3, 3.5]):
            tone = ch[i % len(ch)]
            s.note("piano", bar, b, 0.45, s.key + 12 + tone, pan=-0.3, gain=0.5)
            s.note("piano", bar, b, 0.45, s.key + tone, pan=-0.3, gain=0.35)
        for cb, b in clave:
            if bar % 2 == cb:
                s.hit(s.drums.clave(), bar, b, pan=0.4)
        for b, hi in ((0.5, True), (1.5, True), (2.5, True), (3, False), (3.5, False)):
            s.hit(s.drums.conga(hi), bar, b, pan=0.5, gain=0.8)
        for b in np.arange(0, 4, 0.5):
            s.hit(s.drums.shaker(), bar, b, pan=-0.6, gain=0.9 if b % 1 == 0 else 0.6)
    s.melody(lead, density=0.65, pan=0.15, gain=0.9)
    return s.render()


def salsa(seed):
    s = Song(seed, 96, 57, MINOR, ["i", "iv", "V7", "i"], seconds=36)
    for bar in range(s.bars):
        ch = s.chord_at(bar)
        root = s.key - 12 + ch[0]
        s.note("bass", bar, 1.5, 0.5, root, gain=0.9)
        s.note("bass", bar, 3, 1.0, root + 7 - 12 if ch[0] > 4 else root + 7, gain=0.8)
        for b in (0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5):
            tone = ch[int(b * 2) % len(ch)]
            s.note("piano", bar, b, 0.4, s.key + 12 + tone, pan=-0.35, gain=0.4 if b % 1 else 0.55)
        for b in (0, 1, 2, 3):
            s.hit(s.drums.cowbell(), bar, b, pan=0.5)
        s.hit(s.drums.conga(False), bar, 3.5, pan=0.4)
        s.hit(s.drums.conga(True), bar, 1.5, pan=0.4)
        s.hit(s.drums.kick(), bar, 0, gain=0.6)
        s.hit(s.drums.kick(), bar, 2.5, gain=0.4)
    s.melody("brass", density=0.7, pan=0.2, gain=0.8, low=69, high=84, form="ABAC")
    return s.render()


def jazz_blues(seed):
    prog = ["I7", "IV7", "I7", "I7", "IV7", "IV7", "I7", "I7", "V7", "IV7", "I7", "V7"]
    s = Song(seed, 112, 53, BLUES, prog, swing=0.17, seconds=40)
    for bar in range(s.bars):
        ch = s.chord_at(bar)
        root = s.key - 12 + ch[0]
        walk = [root, root + ch[1] - ch[0], root + 7, root + 9 if bar % 2 else root + 10]
        for b in range(4):
            s.note("bass", bar, b, 0.9, walk[b], gain=0.85)
        for b in (1.5, 3):
            for tone in ch[1:]:
                s.note("epiano", bar, b, 0.6, s.key + tone, pan=-0.3, gain=0.35)
        for b in (0, 1, 1.5, 2, 3, 3.5):
            s.hit(s.drums.ride(), bar, b, pan=0.45)
        for b in (1, 3):
            s.hit(s.drums.hat(), bar, b, pan=0.3)
        s.hit(s.drums.kick(), bar, 0, gain=0.35)
    s.melody("flute", density=0.55, pan=0.1, gain=0.8, low=65, high=84, form="AAB")
    return s.render()


def lofi(seed):
    s = Song(seed, 78, 51, MAJOR, ["Imaj7", "vi7", "ii7", "V7"], seconds=37)
    for bar in range(s.bars):
        ch = s.chord_at(bar)
        for tone in ch:
            s.note("pad", bar, 0, 3.9, s.key + tone, pan=-0.2, gain=0.8)
        for b in (0, 1.5, 2.5):
            for tone in ch:
                s.note("epiano", bar, b, 0.8, s.key + 12 + tone, pan=0.25, gain=0.18)
        s.note("bass", bar, 0, 1.5, s.key - 12 + ch[0], gain=0.8)
        s.note("bass", bar, 2.5, 1.0, s.key - 12 + ch[0] + 7, gain=0.6)
        s.hit(s.drums.kick(), bar, 0, gain=0.6)
        s.hit(s.drums.kick(), bar, 2.5, gain=0.5)
        s.hit(s.drums.snare(), bar, 1, gain=0.4)
        s.hit(s.drums.snare(), bar, 3, gain=0.4)
        for b in np.arange(0, 4, 0.5):
            s.hit(s.drums.hat(), bar, b, pan=0.35, gain=0.6)
    s.melody("epiano", density=0.4, pan=0.0, gain=0.7, low=70, high=86)
    return s.render(2.0)


def bossa(seed):
    s = Song(seed, 128, 50, MINOR, ["i7", "iv7", "VII", "Imaj7"], bars_per_chord=2, seconds=38)
    for bar in range(s.bars):
        ch = s.chord_at(bar)
        root = s.key - 12 + ch[0]
        s.note("bass", bar, 0, 1.4, root, gain=0.8)
        s.note("bass", bar, 1.5, 0.5, root + 7, gain=0.6)
        s.note("bass", bar, 2, 1.4, root + 7, gain=0.8)
        s.note("bass", bar, 3.5, 0.5, root, gain=0.6)
        for b in ((0, 1.5, 3) if bar % 2 == 0 else (0.5, 2, 3.5)):
            for tone in ch:
                s.note("epiano", bar, b, 0.5, s.key + tone + 12, pan=-0.35, gain=0.22)
        for b in np.arange(0, 4, 0.5):
            s.hit(s.drums.shaker(), bar, b, pan=0.5, gain=0.8)
        for b in ((0, 1.5, 3) if bar % 2 == 0 else (1, 2.5)):
            s.hit(s.drums.clave(), bar, b, pan=-0.5, gain=0.5)
        s.hit(s.drums.kick(), bar, 0, gain=0.4)
        s.hit(s.drums.kick(), bar, 2, gain=0.35)
    s.melody("flute", density=0.45, pan=0.15, gain=0.75, low=67, high=84, form="AB")
    return s.render()


def calypso(seed, bpm, key, prog, seconds=36, lr=False):
    s = Song(seed, bpm, key, MAJOR, prog, seconds=seconds)
    for bar in range(s.bars):
        ch = s.chord_at(bar)
        root = s.key - 12 + ch[0]
        for b, off in ((0, 0), (1.5, 7), (2, 7), (3, 0), (3.5, 4)):
            s.note("bass", bar, b, 0.45, root + off, gain=0.8)
        for b in (0.5, 1.5, 2.5, 3.5):
            pan = (-0.7 if (bar + int(b)) % 2 else 0.7) if lr else -0.3
            for tone in ch[:3]:
                s.note("steel", bar, b, 0.3, s.key + 12 + tone, pan=pan, gain=0.22)
        s.hit(s.drums.kick(), bar, 0, gain=0.6)
        s.hit(s.drums.kick(), bar, 2, gain=0.6)
        s.hit(s.drums.snare(), bar, 1, gain=0.3)
        s.hit(s.drums.snare(), bar, 3, gain=0.3)
        for b in np.arange(0, 4, 0.5):
            s.hit(s.drums.shaker(), bar, b, pan=0.4, gain=0.8)
        s.hit(s.drums.cowbell(), bar, 0.5, pan=0.6, gain=0.5)
    s.melody("steel", density=0.65, pan=0.1, gain=0.9, low=72, high=91, form="AABA")
    return s.render()


def finale(seed):
    """The round-over piece: a steel-drum cadence that moves between left and right."""
    s = Song(seed, 116, 55, MAJOR, ["I", "IV", "V", "I", "vi", "IV", "V", "I"], seconds=34)
    for bar in range(s.bars):
        ch = s.chord_at(bar)
        root = s.key - 12 + ch[0]
        s.note("bass", bar, 0, 1.8, root, gain=0.8)
        s.note("bass", bar, 2, 1.8, root + 7, gain=0.7)
        for i, b in enumerate(np.arange(0, 4, 0.5)):
            tone = ch[i % len(ch)]
            s.note("marimba", bar, b, 0.4, s.key + 12 + tone, pan=-0.8 if i % 2 == 0 else 0.8, gain=0.45)
        for tone in ch:
            s.note("pad", bar, 0, 3.8, s.key + tone, gain=0.6)
        s.hit(s.drums.kick(), bar, 0, gain=0.5)
        s.hit(s.drums.hat(True), bar, 2, pan=0.5, gain=0.8)
    s.melody("steel", density=0.5, pan=0.0, gain=0.9, low=72, high=91, form="AB")
    # the closing chord, rolled from left to right
    last = s.bars - 1
    for i, tone in enumerate(CHORDS["I"] + (12, 16, 19)):
        s.note("steel", last, i * 0.25, 3.5, s.key + 12 + tone, pan=-0.9 + i * 0.36, gain=0.5)
    return s.render(1.0)


TRACKS = [
    ("bgm/Cuban_Sandwich", "TTitle_Window.Music", lambda: son_montuno(11, 100, 48, ["I", "IV", "V", "IV"], "marimba")),
    ("bgm/Puerto_Rico_Me_Llama", "Bgm_ary[0]", lambda: salsa(12)),
    ("bgm/Da_Jazz_Blues", "Bgm_ary[1]", lambda: jazz_blues(13)),
    ("bgm/Neck_Pillow", "Bgm_ary[2]", lambda: lofi(14)),
    ("bgm/SEXY 2", "Event_Wait_Join.Music", lambda: bossa(15)),
    ("bgm/CARIBEAN 1", "TenPa_Music[0]", lambda: calypso(16, 120, 53, ["I", "IV", "V", "I"])),
    ("bgm/CARIBEAN 2", "TenPa_Music[1]", lambda: calypso(17, 132, 55, ["vi", "IV", "I", "V"], lr=False)),
    ("bgm/FX CARIBEAN 2 L+R FIN", "Event_RoundOver.Music", lambda: finale(18)),
]


def generate(root, cat):
    for path, role, make in TRACKS:
        buf = loudness_match(make())
        save_ogg(buf, RATE, root, path, quality=1, channels=2)
        cat.add("music", path, role)
