"""Small sound-synthesis kit for the sample sounds: oscillators, envelopes, filters, loudness, files.

Everything works on plain Python lists of floats (one list per channel, full scale +-1.0) so that
only the standard library is needed. Randomness always comes from a random.Random with a fixed
seed handed in by the caller, so the same call gives the same samples.
"""

import math
import struct
import subprocess
import wave

TWO_PI = 2.0 * math.pi
TABLE_BITS = 13
TABLE_SIZE = 1 << TABLE_BITS  # samples of one cycle of a wavetable
TABLE_MASK = TABLE_SIZE - 1


# ==== pitch =========================================================================================

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi_to_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def note(name):
    """MIDI number of a note name such as "C4", "F#3" or "Bb5" (C4 = 60)."""
    pitch = NOTE_NAMES[name[0].upper()]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pitch += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return pitch + 12 * (int(rest) + 1)


# Chord qualities as semitones above the root.
CHORD_QUALITIES = {
    "": (0, 4, 7),
    "m": (0, 3, 7),
    "7": (0, 4, 7, 10),
    "maj7": (0, 4, 7, 11),
    "m7": (0, 3, 7, 10),
    "sus2": (0, 2, 7),
    "sus4": (0, 5, 7),
    "7sus4": (0, 5, 7, 10),
    "add9": (0, 4, 7, 14),
    "madd9": (0, 3, 7, 14),
    "m9": (0, 3, 7, 10, 14),
    "maj9": (0, 4, 7, 11, 14),
    "6": (0, 4, 7, 9),
}


def chord(symbol, octave=3):
    """Chord tones (MIDI numbers, ascending) of a symbol such as "Am7", "F#m", "G/B" or "Csus4".

    The root sits in `octave`; a slash bass is put below the root.
    """
    bass = None
    if "/" in symbol:
        symbol, bass_name = symbol.split("/")
        bass = NOTE_NAMES[bass_name[0]] + (1 if bass_name[1:2] == "#" else -1 if bass_name[1:2] == "b" else 0)
    root = NOTE_NAMES[symbol[0]]
    quality = symbol[1:]
    if quality[:1] in ("#", "b"):
        root += 1 if quality[0] == "#" else -1
        quality = quality[1:]
    base = root + 12 * (octave + 1)
    tones = [base + step for step in CHORD_QUALITIES[quality]]
    if bass is not None:
        low = bass + 12 * (octave + 1)
        while low >= base:
            low -= 12
        tones.insert(0, low)
    return tones


SCALES = {
    "major": (0, 2, 4, 5, 7, 9, 11),
    "minor": (0, 2, 3, 5, 7, 8, 10),
    "dorian": (0, 2, 3, 5, 7, 9, 10),
}


def scale_notes(key_root, mode, low, high):
    """MIDI numbers of the scale of `key_root` (a pitch class) in `mode` between low and high."""
    steps = SCALES[mode]
    return [n for n in range(low, high + 1) if (n - key_root) % 12 in steps]


# ==== wavetables and oscillators ====================================================================

_TABLES = {}


def harmonic_table(partials):
    """One cycle of a sum of harmonics, `partials` a tuple of (harmonic number, amplitude); cached.

    The table is scaled so that its peak is 1.
    """
    key = tuple(partials)
    table = _TABLES.get(key)
    if table is None:
        table = [0.0] * TABLE_SIZE
        for harmonic, amplitude in partials:
            step = TWO_PI * harmonic / TABLE_SIZE
            for i in range(TABLE_SIZE):
                table[i] += amplitude * math.sin(step * i)
        peak = max(abs(v) for v in table) or 1.0
        table = [v / peak for v in table]
        _TABLES[key] = table
    return table


SINE = ((1, 1.0),)


def add_tone(out, start, freq, seconds, rate, table, amplitude, attack, decay, release, sustain=0.0,
             detune_cents=0.0, phase=0.0):
    """Adds a wavetable tone to the list `out` from sample `start` (indices wrap around `out`).

    The envelope rises linearly over `attack` seconds, then falls exponentially towards `sustain`
    with a time constant of `decay` seconds until `seconds` have passed, then falls to silence
    exponentially with time constant `release` (the tone is cut after five of them).
    """
    length = len(out)
    inc = freq * (2.0 ** (detune_cents / 1200.0)) * TABLE_SIZE / rate
    pos = phase * TABLE_SIZE
    attack_n = max(1, int(attack * rate))
    hold_n = max(attack_n, int(seconds * rate))
    total = hold_n + int(5.0 * release * rate)
    decay_k = math.exp(-1.0 / (decay * rate)) if decay > 0 else 0.0
    release_k = math.exp(-1.0 / (release * rate)) if release > 0 else 0.0
    tab = table
    mask = TABLE_MASK
    idx = start % length
    # attack
    for i in range(attack_n):
        out[idx] += tab[int(pos) & mask] * amplitude * (i / attack_n)
        pos += inc
        idx += 1
        if idx == length:
            idx = 0
    # decay towards the sustain level
    level = 1.0
    for _ in range(hold_n - attack_n):
        env = sustain + (1.0 - sustain) * level
        out[idx] += tab[int(pos) & mask] * amplitude * env
        level *= decay_k
        pos += inc
        idx += 1
        if idx == length:
            idx = 0
    # The release falls exponentially, less what is left at its end, so the tone ends at zero
    # instead of stopping with a small step.
    env = sustain + (1.0 - sustain) * level
    release_n = total - hold_n
    rest = release_k ** release_n
    gain = amplitude / (1.0 - rest) if rest < 1.0 else 0.0
    floor = env * rest
    for _ in range(release_n):
        out[idx] += tab[int(pos) & mask] * gain * (env - floor)
        env *= release_k
        pos += inc
        idx += 1
        if idx == length:
            idx = 0


def add_sweep(out, start, f0, f1, seconds, rate, amplitude, table=None, attack=0.005, curve=1.0):
    """Adds a tone gliding from f0 to f1 (exponentially) with a rise-and-fall (sine) envelope."""
    table = table or harmonic_table(SINE)
    n = max(2, int(seconds * rate))
    attack_n = max(1, int(attack * rate))
    pos = 0.0
    length = len(out)
    for i in range(n):
        t = i / (n - 1)
        freq = f0 * (f1 / f0) ** t
        env = min(1.0, i / attack_n) * (1.0 - t) ** curve
        idx = (start + i) % length
        out[idx] += table[int(pos) & TABLE_MASK] * amplitude * env
        pos += freq * TABLE_SIZE / rate


def add_bell(out, start, freq, rate, amplitude, decay, partials=((1.0, 1.0, 1.0), (2.0, 0.5, 0.6),
                                                                    (2.76, 0.35, 0.45), (5.4, 0.18, 0.25),
                                                                    (8.93, 0.08, 0.15))):
    """Adds a struck bell or music-box tone: inharmonic partials (ratio, amplitude, relative decay)
    that each fall exponentially, the upper ones faster; `decay` is the time constant of the lowest.
    """
    sine = harmonic_table(SINE)
    length = len(out)
    for ratio, amp, rel in partials:
        f = freq * ratio
        if f > rate * 0.45:
            continue
        tau = decay * rel
        n = int(tau * 6.0 * rate)
        k = math.exp(-1.0 / (tau * rate))
        inc = f * TABLE_SIZE / rate
        pos = 0.0
        # as in add_tone: the exponential less what is left at the end, so the partial ends at zero
        rest = k ** n
        env = amplitude * amp / (1.0 - rest)
        floor = env * rest
        attack_n = max(1, int(0.002 * rate))
        idx = start % length
        for i in range(n):
            a = (env - floor) * (i / attack_n if i < attack_n else 1.0)
            out[idx] += sine[int(pos) & TABLE_MASK] * a
            env *= k
            pos += inc
            idx += 1
            if idx == length:
                idx = 0


# ==== noise and filters =============================================================================

def white_noise(n, rng, amplitude=1.0):
    return [amplitude * (2.0 * rng.random() - 1.0) for _ in range(n)]


def one_pole_lowpass(samples, cutoff, rate):
    a = math.exp(-TWO_PI * cutoff / rate)
    b = 1.0 - a
    y = 0.0
    out = [0.0] * len(samples)
    for i, x in enumerate(samples):
        y = b * x + a * y
        out[i] = y
    return out


def one_pole_highpass(samples, cutoff, rate):
    low = one_pole_lowpass(samples, cutoff, rate)
    return [x - l for x, l in zip(samples, low)]


def biquad(samples, kind, freq, q, rate, gain_db=0.0):
    """Filters with an RBJ-cookbook biquad: kind "lowpass", "highpass", "bandpass", "highshelf"."""
    w0 = TWO_PI * freq / rate
    cos_w, sin_w = math.cos(w0), math.sin(w0)
    alpha = sin_w / (2.0 * q)
    if kind == "lowpass":
        b0, b1, b2 = (1 - cos_w) / 2, 1 - cos_w, (1 - cos_w) / 2
        a0, a1, a2 = 1 + alpha, -2 * cos_w, 1 - alpha
    elif kind == "highpass":
        b0, b1, b2 = (1 + cos_w) / 2, -(1 + cos_w), (1 + cos_w) / 2
        a0, a1, a2 = 1 + alpha, -2 * cos_w, 1 - alpha
    elif kind == "bandpass":
        b0, b1, b2 = alpha, 0.0, -alpha
        a0, a1, a2 = 1 + alpha, -2 * cos_w, 1 - alpha
    elif kind == "highshelf":
        a = 10.0 ** (gain_db / 40.0)
        sq = 2.0 * math.sqrt(a) * alpha
        b0 = a * ((a + 1) + (a - 1) * cos_w + sq)
        b1 = -2 * a * ((a - 1) + (a + 1) * cos_w)
        b2 = a * ((a + 1) + (a - 1) * cos_w - sq)
        a0 = (a + 1) - (a - 1) * cos_w + sq
        a1 = 2 * ((a - 1) - (a + 1) * cos_w)
        a2 = (a + 1) - (a - 1) * cos_w - sq
    else:
        raise ValueError(kind)
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    x1 = x2 = y1 = y2 = 0.0
    out = [0.0] * len(samples)
    for i, x in enumerate(samples):
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


def mix_into(out, samples, start=0, gain=1.0):
    """Adds `samples` into `out` from `start`, wrapping around the end of `out`."""
    length = len(out)
    idx = start % length
    for v in samples:
        out[idx] += v * gain
        idx += 1
        if idx == length:
            idx = 0


def circular_echo(left, right, rate, delay_seconds, feedback, wet, spread_seconds=0.011):
    """A soft stereo echo on a loop: every repeat wraps around the end, so the loop stays seamless.

    Each side repeats the other's echo (a ping-pong) after `delay_seconds`, times `feedback`, with a
    little high cut on every repeat; the result is dry + wet * echo. Two passes over the loop bring
    the echo to its steady state.
    """
    n = len(left)
    d = int(delay_seconds * rate)
    d2 = d + int(spread_seconds * rate)
    el = [0.0] * n
    er = [0.0] * n
    damp = 0.35  # share of the previous repeat sample mixed in: a gentle low-pass
    for _ in range(2):
        pl = pr = 0.0
        for i in range(n):
            src_l = el[(i - d) % n]
            src_r = er[(i - d2) % n]
            vl = left[(i - d) % n] + feedback * src_r
            vr = right[(i - d2) % n] + feedback * src_l
            pl = (1.0 - damp) * vl + damp * pl
            pr = (1.0 - damp) * vr + damp * pr
            el[i] = pl
            er[i] = pr
    return ([a + wet * b for a, b in zip(left, el)], [a + wet * b for a, b in zip(right, er)])


def fade(samples, rate, fade_in=0.0, fade_out=0.0):
    n = len(samples)
    a = int(fade_in * rate)
    b = int(fade_out * rate)
    for i in range(min(a, n)):
        samples[i] *= i / a
    for i in range(min(b, n)):
        samples[n - 1 - i] *= i / b
    return samples


# ==== levels ========================================================================================

def peak(*channels):
    return max(max((abs(v) for v in c), default=0.0) for c in channels)


def db(value):
    return 20.0 * math.log10(max(value, 1e-12))


def scale(channels, gain):
    return [[v * gain for v in c] for c in channels]


def normalise_peak(channels, peak_db):
    p = peak(*channels)
    return scale(channels, 10.0 ** (peak_db / 20.0) / p) if p > 0 else channels


def loudness_lufs(channels, rate):
    """Integrated loudness (K-weighted, 400 ms blocks with absolute and relative gates)."""
    weighted = []
    for c in channels:
        # the two stages of the K weighting: a high shelf around 1.7 kHz and a 38 Hz high pass
        shelf = biquad(c, "highshelf", 1681.97, 0.7071752, rate, gain_db=3.99984)
        weighted.append(biquad(shelf, "highpass", 38.1355, 0.5003270, rate))
    block = int(0.4 * rate)
    hop = int(0.1 * rate)
    n = len(weighted[0])
    powers = []
    for start in range(0, max(1, n - block + 1), hop):
        total = 0.0
        for c in weighted:
            seg = c[start:start + block]
            total += sum(v * v for v in seg) / max(1, len(seg))
        powers.append(total)

    def to_lufs(p):
        return -0.691 + 10.0 * math.log10(max(p, 1e-20))

    gated = [p for p in powers if to_lufs(p) > -70.0]
    if not gated:
        return -120.0
    relative = to_lufs(sum(gated) / len(gated)) - 10.0
    gated = [p for p in gated if to_lufs(p) > relative]
    return to_lufs(sum(gated) / len(gated))


def loop_limiter(channels, rate, ceiling_db, release_seconds=0.08, attack_seconds=0.002):
    """Keeps every sample under the ceiling with a smooth gain (a peak limiter over a loop).

    The gain a sample needs is never exceeded; after a peak the gain recovers with the release time,
    and ahead of a peak it falls with the attack time (a backward pass), so there is no step. Both
    passes wrap around the loop, so its seam gets the same treatment as the rest.
    """
    ceiling = 10.0 ** (ceiling_db / 20.0)
    n = len(channels[0])
    need = [1.0] * n
    for i in range(n):
        p = max(abs(c[i]) for c in channels)
        if p > ceiling:
            need[i] = ceiling / p
    if min(need) >= 1.0:
        return channels
    rel = 1.0 - math.exp(-1.0 / (release_seconds * rate))
    att = 1.0 - math.exp(-1.0 / (attack_seconds * rate))
    forward = [1.0] * n
    g = 1.0
    for _ in range(2):
        for i in range(n):
            g = g + (1.0 - g) * rel
            if need[i] < g:
                g = need[i]
            forward[i] = g
    gain = [1.0] * n
    g = 1.0
    for _ in range(2):
        for i in range(n - 1, -1, -1):
            g = g + (1.0 - g) * att
            if forward[i] < g:
                g = forward[i]
            gain[i] = g
    return [[c[i] * gain[i] for i in range(n)] for c in channels]


# ==== files =========================================================================================

def to_pcm16(channels, rng):
    """Interleaved 16-bit little-endian PCM with a triangular dither (so quiet tails fade cleanly)."""
    frames = len(channels[0])
    out = bytearray()
    pack = struct.Struct("<h").pack
    for i in range(frames):
        for c in channels:
            v = c[i] * 32767.0 + (rng.random() - rng.random())
            iv = int(round(v))
            iv = 32767 if iv > 32767 else (-32768 if iv < -32768 else iv)
            out += pack(iv)
    return bytes(out)


def write_wav(path, channels, rate, rng):
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(to_pcm16(channels, rng))


def write_ogg(path, channels, rate, rng, quality=2):
    """Encodes with the ffmpeg program's libvorbis encoder (PCM through a pipe)."""
    cmd = ["ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", str(rate), "-ac", str(len(channels)),
           "-i", "-", "-c:a", "libvorbis", "-q:a", str(quality), "-map_metadata", "-1",
           "-fflags", "+bitexact", "-flags:a", "+bitexact", path]
    subprocess.run(cmd, input=to_pcm16(channels, rng), check=True)
