"""The sample music: six short loops built from a chord progression and a few instruments.

A loop is `bars` bars long. Each part (pad, arpeggio, bass, melody, bells, shaker) is rendered into
its own mono buffer that wraps around the loop's end, so a note still ringing at the end sounds at
the start of the next pass: the loop has no seam. The parts are panned into stereo, given a
ping-pong echo that also wraps, brought to the target loudness and kept under the peak ceiling.
"""

import random

import synth

RATE = 44100
TARGET_LUFS = -14.0
CEILING_DB = -2.0  # sample peak before encoding (the encoder adds a little)

# ==== instruments (mono, into one part's buffer) ====================================================

PAD_TABLE = synth.harmonic_table(((1, 1.0), (2, 0.32), (3, 0.14), (4, 0.05)))
PLUCK_BRIGHT = synth.harmonic_table(tuple((h, 1.0 / h ** 1.25) for h in range(1, 11)))
PLUCK_MELLOW = synth.harmonic_table(((1, 1.0), (2, 0.35), (3, 0.12)))
BASS_TABLE = synth.harmonic_table(((1, 1.0), (2, 0.28), (3, 0.06)))
PIANO_TABLE = synth.harmonic_table(((1, 1.0), (2, 0.45), (3, 0.22), (4, 0.12), (5, 0.06), (6, 0.03)))

MUSIC_BOX = ((1.0, 1.0, 1.0), (2.0, 0.25, 0.5), (3.0, 0.08, 0.3), (4.1, 0.05, 0.2))
CELESTA = ((1.0, 1.0, 1.0), (2.0, 0.4, 0.55), (2.76, 0.12, 0.35), (5.4, 0.05, 0.2))


class Loop:
    """The time grid of one loop and the mono buffers of its parts."""

    def __init__(self, bpm, beats_per_bar, bars):
        self.beat = 60.0 / bpm
        self.beats_per_bar = beats_per_bar
        self.bars = bars
        self.beats = beats_per_bar * bars
        self.length = int(round(self.beats * self.beat * RATE))
        self.parts = []  # (buffer, left gain, right gain)

    def part(self, pan=0.0, level=1.0):
        """A new part's buffer; pan -1 (left) .. 1 (right) with a constant-power law."""
        buf = [0.0] * self.length
        angle = (pan + 1.0) * 0.25 * synth.math.pi
        self.parts.append((buf, level * synth.math.cos(angle), level * synth.math.sin(angle)))
        return buf

    def at(self, beat):
        return int(round(beat * self.beat * RATE))

    def seconds(self, beats):
        return beats * self.beat

    def mix(self):
        left = [0.0] * self.length
        right = [0.0] * self.length
        for buf, gl, gr in self.parts:
            for i, v in enumerate(buf):
                if v:
                    left[i] += v * gl
                    right[i] += v * gr
        return left, right


def pad(loop, buf_l, buf_r, tones, beat, beats, amp):
    """A soft held chord: each tone twice, detuned either way into the two buffers (a wide pad)."""
    secs = loop.seconds(beats)
    for t in tones:
        f = synth.midi_to_hz(t)
        for buf, cents, phase in ((buf_l, -6.0, 0.0), (buf_r, 6.0, 0.37)):
            synth.add_tone(buf, loop.at(beat), f, secs, RATE, PAD_TABLE, amp, attack=min(0.8, secs * 0.4),
                           decay=secs * 3.0, release=0.9, sustain=0.6, detune_cents=cents, phase=phase)


def pluck(loop, buf, midi, beat, amp, ring=0.55, bright=0.6):
    """A plucked string: a bright attack that dies fast over a mellow body."""
    f = synth.midi_to_hz(midi)
    start = loop.at(beat)
    synth.add_tone(buf, start, f, ring * 2.0, RATE, PLUCK_BRIGHT, amp * bright, attack=0.003, decay=0.09,
                   release=0.08)
    synth.add_tone(buf, start, f, ring * 2.0, RATE, PLUCK_MELLOW, amp * (1.0 - bright * 0.5), attack=0.004,
                   decay=ring, release=0.12)


def piano(loop, buf, midi, beat, amp, ring=1.1):
    f = synth.midi_to_hz(midi)
    start = loop.at(beat)
    synth.add_tone(buf, start, f, ring * 2.5, RATE, PIANO_TABLE, amp * 0.55, attack=0.004, decay=0.18,
                   release=0.2)
    synth.add_tone(buf, start, f, ring * 2.5, RATE, PLUCK_MELLOW, amp * 0.6, attack=0.006, decay=ring,
                   release=0.3)


def bass(loop, buf, midi, beat, beats, amp):
    synth.add_tone(buf, loop.at(beat), synth.midi_to_hz(midi), loop.seconds(beats) * 0.92, RATE, BASS_TABLE,
                   amp, attack=0.012, decay=0.6, release=0.12, sustain=0.45)


def bell(loop, buf, midi, beat, amp, decay=0.9, partials=MUSIC_BOX):
    synth.add_bell(buf, loop.at(beat), synth.midi_to_hz(midi), RATE, amp, decay, partials)


def shaker(loop, buf, beat, amp, rng):
    """A soft shaker hit: a burst of high, band-limited noise."""
    n = int(0.06 * RATE)
    noise = synth.biquad(synth.white_noise(n, rng), "bandpass", 7000.0, 0.9, RATE)
    for i in range(n):
        t = i / n
        noise[i] *= amp * min(1.0, i / 80.0) * (1.0 - t) ** 3
    synth.mix_into(buf, noise, loop.at(beat))


# ==== patterns ======================================================================================

def chord_at(progression, beat):
    """The (symbol, start beat, beats) of the chord that sounds at `beat`."""
    pos = 0.0
    for symbol, beats in progression:
        if pos <= beat < pos + beats:
            return symbol, pos, beats
        pos += beats
    symbol, beats = progression[-1]
    return symbol, pos - beats, beats


def each_chord(progression):
    pos = 0.0
    for symbol, beats in progression:
        yield symbol, pos, beats
        pos += beats


def arpeggio(loop, buf, progression, pattern, octave, amp, play, step_beats=0.5):
    """Plays chord tones by index (into the chord and its octave above) in a repeating pattern."""
    total_steps = int(loop.beats / step_beats)
    for s in range(total_steps):
        index = pattern[s % len(pattern)]
        if index is None:
            continue
        beat = s * step_beats
        symbol, _, _ = chord_at(progression, beat)
        tones = synth.chord(symbol, octave)
        tones = [t for t in tones if t - tones[0] < 12] if "/" not in symbol else tones[1:]
        ladder = tones + [t + 12 for t in tones] + [t + 24 for t in tones]
        accent = 1.0 if s % int(loop.beats_per_bar / step_beats) == 0 else 0.8
        play(loop, buf, ladder[index], beat, amp * accent)


def melody_line(rng, loop, progression, key_root, mode, low, high, rhythms):
    """A melody as (beat, beats, midi) notes.

    `rhythms` gives, for every bar in turn, a list of (beat in bar, beats) onsets. Notes on a bar's
    strong beats take a chord tone near the previous note; the others move a step or two along the
    scale. The last note of the loop lands on a tone of the first chord, so the loop closes.
    """
    scale = synth.scale_notes(key_root, mode, low, high)
    notes = []
    prev = scale[len(scale) // 2]
    strong = (0.0, 2.0) if loop.beats_per_bar == 4 else (0.0,)
    for bar in range(loop.bars):
        onsets = rhythms[bar % len(rhythms)]
        for i, (offset, beats) in enumerate(onsets):
            beat = bar * loop.beats_per_bar + offset
            symbol, _, _ = chord_at(progression, beat)
            last = bar == loop.bars - 1 and i == len(onsets) - 1
            if last:
                symbol = progression[0][0]
            pcs = {t % 12 for t in synth.chord(symbol, 4)}
            if offset in strong or last or beats >= 1.5:
                options = sorted((n for n in scale if n % 12 in pcs), key=lambda n: abs(n - prev))
                choice = options[0] if (rng.random() < 0.6 or len(options) < 2) else options[1]
            else:
                where = scale.index(min(scale, key=lambda n: abs(n - prev)))
                step = rng.choice((-2, -1, -1, 1, 1, 2))
                if where + step < 0 or where + step >= len(scale):
                    step = -step
                choice = scale[where + step]
            notes.append((beat, beats, choice))
            prev = choice
    return notes


def finish(loop, echo_beats, feedback, wet, name):
    left, right = loop.mix()
    left, right = synth.circular_echo(left, right, RATE, loop.seconds(echo_beats), feedback, wet)
    channels = [left, right]
    lufs = synth.loudness_lufs(channels, RATE)
    channels = synth.scale(channels, 10.0 ** ((TARGET_LUFS - lufs) / 20.0))
    channels = synth.loop_limiter(channels, RATE, CEILING_DB)
    final = synth.loudness_lufs(channels, RATE)
    print("  %-12s %5.1f s  %6.1f LUFS  peak %5.1f dBFS" % (name, loop.length / RATE, final,
                                                             synth.db(synth.peak(*channels))))
    return channels


# ==== the tracks ====================================================================================

def intro(seed):
    """The title music: hopeful, D major, a plucked arpeggio under a music-box tune."""
    rng = random.Random(seed)
    loop = Loop(bpm=76, beats_per_bar=4, bars=8)
    prog = [("D", 4), ("A/C#", 4), ("Bm7", 4), ("G", 4), ("D/F#", 4), ("G", 4), ("Em7", 4), ("Asus4", 2), ("A", 2)]
    pl, pr = loop.part(-0.7, 0.9), loop.part(0.7, 0.9)
    for symbol, beat, beats in each_chord(prog):
        pad(loop, pl, pr, synth.chord(symbol, 3)[-3:], beat, beats, 0.11)
    arp = loop.part(-0.25)
    arpeggio(loop, arp, prog, (0, 1, 2, 3, 2, 1, 3, 2), 4, 0.16, pluck)
    low = loop.part(0.0)
    for symbol, beat, beats in each_chord(prog):
        root = synth.chord(symbol, 2)[0]
        bass(loop, low, root, beat, beats / 2, 0.30)
        bass(loop, low, root, beat + beats / 2, beats / 2, 0.24)
    tune = loop.part(0.3)
    rhythms = [[(0, 1.5), (1.5, 0.5), (2, 2)], [(0, 1), (1, 1), (2, 1.5), (3.5, 0.5)],
               [(0, 1.5), (1.5, 0.5), (2, 1), (3, 1)], [(0, 3)]]
    for beat, beats, midi in melody_line(rng, loop, prog, 2, "major", synth.note("D5"), synth.note("D6"), rhythms):
        bell(loop, tune, midi, beat, 0.23, decay=0.5 + 0.25 * beats, partials=MUSIC_BOX)
    return finish(loop, 0.75, 0.35, 0.30, "INTRO")


def lobby(seed):
    """The lobby: calm and friendly, F major, soft plucks and a light bell line."""
    rng = random.Random(seed)
    loop = Loop(bpm=84, beats_per_bar=4, bars=8)
    prog = [("Fmaj7", 4), ("Dm7", 4), ("Bbmaj7", 4), ("C7sus4", 4),
            ("Fmaj7", 4), ("Am7", 4), ("Bbmaj7", 4), ("C7sus4", 2), ("C", 2)]
    pl, pr = loop.part(-0.6, 0.8), loop.part(0.6, 0.8)
    for symbol, beat, beats in each_chord(prog):
        pad(loop, pl, pr, synth.chord(symbol, 3)[1:], beat, beats, 0.085)
    arp = loop.part(0.35)
    arpeggio(loop, arp, prog, (0, None, 2, 1, None, 3, 2, None), 4, 0.17,
             lambda lp, b, m, bt, a: pluck(lp, b, m, bt, a, ring=0.4, bright=0.5))
    low = loop.part(0.0)
    for symbol, beat, beats in each_chord(prog):
        root = synth.chord(symbol, 2)[0]
        for off, length in ((0, 1.5), (1.5, 0.5), (2, 2)):
            if off < beats:
                bass(loop, low, root + (7 if off == 1.5 else 0), beat + off, min(length, beats - off), 0.27)
    tune = loop.part(-0.3)
    rhythms = [[(0, 1), (1, 1), (2, 2)], [(0.5, 0.5), (1, 1), (2, 1), (3, 1)],
               [(0, 1), (1, 1), (2, 2)], [(0, 2), (2, 2)]]
    for beat, beats, midi in melody_line(rng, loop, prog, 5, "major", synth.note("C5"), synth.note("C6"), rhythms):
        bell(loop, tune, midi, beat, 0.2, decay=0.45 + 0.2 * beats, partials=CELESTA)
    return finish(loop, 0.5, 0.3, 0.25, "LOBBY")


def shop(seed):
    """The lantern shop: warm and calm, a slow C major waltz with a music box."""
    rng = random.Random(seed)
    loop = Loop(bpm=90, beats_per_bar=3, bars=16)
    symbols = ["Cmaj7", "Am7", "Dm7", "G7", "Cmaj7", "Fmaj7", "Dm7", "G7"]
    prog = [(s, 6) for s in symbols]
    pl, pr = loop.part(-0.5, 0.8), loop.part(0.5, 0.8)
    for symbol, beat, beats in each_chord(prog):
        pad(loop, pl, pr, synth.chord(symbol, 3)[1:], beat, beats, 0.085)
    low = loop.part(0.0)
    comp = loop.part(-0.3)
    for symbol, beat, beats in each_chord(prog):
        root = synth.chord(symbol, 2)[0]
        upper = synth.chord(symbol, 4)[1:]
        for bar in range(int(beats // 3)):
            b = beat + bar * 3
            bass(loop, low, root + (7 if bar % 2 else 0), b, 1.0, 0.30)
            for off in (1, 2):
                for t in upper:
                    pluck(loop, comp, t, b + off, 0.055, ring=0.25, bright=0.35)
    tune = loop.part(0.35)
    rhythms = [[(0, 2), (2, 1)], [(0, 1), (1, 1), (2, 1)], [(0, 2), (2, 1)], [(0, 3)]]
    for beat, beats, midi in melody_line(rng, loop, prog, 0, "major", synth.note("E5"), synth.note("E6"), rhythms):
        bell(loop, tune, midi, beat, 0.24, decay=0.55 + 0.2 * beats, partials=MUSIC_BOX)
    return finish(loop, 1.0, 0.3, 0.22, "bgm_shop")


def rain(seed):
    """Rain on the harbour: melancholy, A minor, a slow piano over strings."""
    rng = random.Random(seed)
    loop = Loop(bpm=66, beats_per_bar=4, bars=8)
    prog = [("Am", 4), ("F", 4), ("C", 4), ("G", 4), ("Am", 4), ("F", 4), ("Dm", 4), ("E7", 4)]
    pl, pr = loop.part(-0.7, 0.9), loop.part(0.7, 0.9)
    for symbol, beat, beats in each_chord(prog):
        pad(loop, pl, pr, synth.chord(symbol, 3), beat, beats, 0.09)
    keys = loop.part(-0.2)
    arpeggio(loop, keys, prog, (0, 2, 1, 2, 3, 2, 1, 2), 3, 0.15,
             lambda lp, b, m, bt, a: piano(lp, b, m, bt, a, ring=0.9))
    low = loop.part(0.0)
    for symbol, beat, beats in each_chord(prog):
        bass(loop, low, synth.chord(symbol, 2)[0], beat, beats, 0.26)
    tune = loop.part(0.25)
    rhythms = [[(0, 2), (2, 1.5), (3.5, 0.5)], [(0, 3), (3, 1)], [(0, 1), (1, 1), (2, 2)], [(0, 4)]]
    for beat, beats, midi in melody_line(rng, loop, prog, 9, "minor", synth.note("E5"), synth.note("E6"), rhythms):
        piano(loop, tune, midi, beat, 0.24, ring=0.6 + 0.3 * beats)
    return finish(loop, 1.5, 0.4, 0.32, "bgm_rain")


def night(seed):
    """The night: soft and mysterious, E minor, deep pads and stray bells."""
    rng = random.Random(seed)
    loop = Loop(bpm=60, beats_per_bar=4, bars=8)
    prog = [("Em9", 8), ("Cmaj7", 8), ("Am9", 8), ("B7sus4", 4), ("B7", 4)]
    pl, pr = loop.part(-0.8, 0.9), loop.part(0.8, 0.9)
    for symbol, beat, beats in each_chord(prog):
        pad(loop, pl, pr, synth.chord(symbol, 3)[1:], beat, beats, 0.085)
    low = loop.part(0.0)
    for symbol, beat, beats in each_chord(prog):
        root = synth.chord(symbol, 2)[0]
        bass(loop, low, root, beat, beats, 0.24)
    pulse = loop.part(-0.35)
    arpeggio(loop, pulse, prog, (0, None, None, 2, None, None, 1, None), 3, 0.13,
             lambda lp, b, m, bt, a: pluck(lp, b, m, bt, a, ring=0.7, bright=0.25))
    sparks = loop.part(0.45)
    beat = 0.5
    while beat < loop.beats:
        symbol, _, _ = chord_at(prog, beat)
        tones = synth.chord(symbol, 5)
        bell(loop, sparks, rng.choice(tones), beat, 0.14 + 0.05 * rng.random(), decay=1.4, partials=CELESTA)
        beat += rng.choice((1.5, 2.0, 2.5, 3.0))
    tune = loop.part(-0.1)
    rhythms = [[(1, 3)], [(0, 2), (2, 2)], [(0, 4)], [(2, 2)]]
    for beat, beats, midi in melody_line(rng, loop, prog, 4, "minor", synth.note("B4"), synth.note("B5"), rhythms):
        piano(loop, tune, midi, beat, 0.17, ring=1.2)
    return finish(loop, 1.5, 0.45, 0.38, "bgm_night")


def bright(seed):
    """A bright day: cheerful, G major, bouncing bass, off-beat chords, a shaker."""
    rng = random.Random(seed)
    loop = Loop(bpm=116, beats_per_bar=4, bars=16)
    symbols = ["G", "D", "Em", "C", "G", "D", "C", "D"]
    prog = [(s, 8) for s in symbols]
    pl, pr = loop.part(-0.6, 0.7), loop.part(0.6, 0.7)
    for symbol, beat, beats in each_chord(prog):
        pad(loop, pl, pr, synth.chord(symbol, 3), beat, beats, 0.06)
    low = loop.part(0.0)
    stabs = loop.part(0.3)
    for symbol, beat, beats in each_chord(prog):
        root = synth.chord(symbol, 2)[0]
        for b in range(int(beats)):
            bass(loop, low, root + (12 if b % 2 else 0), beat + b, 0.8, 0.26)
            for t in synth.chord(symbol, 4):
                pluck(loop, stabs, t, beat + b + 0.5, 0.06, ring=0.15, bright=0.7)
    hats = loop.part(-0.4)
    for s in range(int(loop.beats * 2)):
        shaker(loop, hats, s * 0.5, 0.09 if s % 2 else 0.05, rng)
    tune = loop.part(-0.15)
    rhythms = [[(0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 0.5), (3, 1)],
               [(0, 1.5), (1.5, 0.5), (2, 2)],
               [(0, 0.5), (0.5, 0.5), (1, 0.5), (1.5, 0.5), (2, 1), (3, 1)],
               [(0, 2), (2, 1), (3, 1)]]
    for beat, beats, midi in melody_line(rng, loop, prog, 7, "major", synth.note("D5"), synth.note("D6"), rhythms):
        pluck(loop, tune, midi, beat, 0.22, ring=0.3 + 0.2 * beats, bright=0.8)
    return finish(loop, 0.75, 0.25, 0.2, "bgm_bright")


# The music files: file name -> (maker, seed).
TRACKS = {
    "INTRO": (intro, 11),
    "LOBBY": (lobby, 12),
    "bgm_shop": (shop, 13),
    "bgm_rain": (rain, 14),
    "bgm_night": (night, 15),
    "bgm_bright": (bright, 16),
}
