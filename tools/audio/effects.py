"""The sample sound effects: short interface sounds and the story's effects, mono at 22050 Hz.

Each maker returns one list of samples; the caller brings it to the effect's peak level. An effect
starts at once (no lead-in silence) and ends in silence, so it can be cut or repeated cleanly.
"""

import math
import random

import synth

RATE = 22050

SINE = synth.harmonic_table(synth.SINE)
SOFT = synth.harmonic_table(((1, 1.0), (2, 0.3), (3, 0.1)))
HOLLOW = synth.harmonic_table(((1, 1.0), (3, 0.33), (5, 0.12), (7, 0.05)))  # a soft square

GLASS = ((1.0, 1.0, 1.0), (2.0, 0.35, 0.5), (3.0, 0.12, 0.3), (4.16, 0.06, 0.2))
SMALL_BELL = ((1.0, 1.0, 1.0), (2.32, 0.55, 0.7), (4.25, 0.35, 0.45), (6.63, 0.18, 0.3), (9.38, 0.08, 0.2))
COIN = ((1.0, 1.0, 1.0), (2.41, 0.45, 0.5), (3.95, 0.25, 0.35), (5.9, 0.1, 0.2))


HEADROOM = 3.0  # seconds of room after an effect's planned length, so no ringing tail wraps around


def buffer(seconds):
    """Room for an effect of about `seconds`; `tail` cuts it to where the sound has died away."""
    return [0.0] * int((seconds + HEADROOM) * RATE)


def at(seconds):
    return int(seconds * RATE)


def hz(name):
    return synth.midi_to_hz(synth.note(name))


def tone(out, start, name_or_hz, seconds, amp, table=SOFT, attack=0.004, decay=0.08, release=0.05):
    f = hz(name_or_hz) if isinstance(name_or_hz, str) else name_or_hz
    synth.add_tone(out, at(start), f, seconds, RATE, table, amp, attack=attack, decay=decay, release=release)


def chime(out, start, name, amp, decay=0.35, partials=GLASS):
    synth.add_bell(out, at(start), hz(name), RATE, amp, decay, partials)


def noise_burst(rng, seconds, low, high, attack=0.005, curve=2.0):
    """Band-limited noise (high-passed at `low`, low-passed at `high`) that rises and dies away."""
    n = int(seconds * RATE)
    x = synth.white_noise(n, rng)
    x = synth.biquad(x, "highpass", low, 0.707, RATE)
    x = synth.biquad(x, "lowpass", high, 0.707, RATE)
    a = max(1, int(attack * RATE))
    for i in range(n):
        x[i] *= min(1.0, i / a) * (1.0 - i / n) ** curve
    return x


def whoosh(rng, seconds, f0, f1, q=1.2, amp=1.0):
    """Noise through a band-pass that sweeps from f0 to f1, under a rise-and-fall envelope."""
    n = int(seconds * RATE)
    x = synth.white_noise(n, rng)
    out = [0.0] * n
    x1 = x2 = y1 = y2 = 0.0
    for i in range(n):
        t = i / n
        f = f0 * (f1 / f0) ** t
        w0 = synth.TWO_PI * f / RATE
        alpha = math.sin(w0) / (2.0 * q)
        a0 = 1.0 + alpha
        b0, b2 = alpha / a0, -alpha / a0
        a1, a2 = -2.0 * math.cos(w0) / a0, (1.0 - alpha) / a0
        y = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x[i], y1, y
        out[i] = y * amp * math.sin(math.pi * t) ** 1.5
    return out


def tail(out, seconds=0.02, floor_db=-48.0):
    """Ends the effect where it has fallen under `floor_db` below its peak for good, but no later
    than the length planned with `buffer`; the last `seconds` fade to silence (an effect that still
    rings at its planned end fades over its last third instead)."""
    planned = len(out) - int(HEADROOM * RATE)
    limit = synth.peak(out) * 10.0 ** (floor_db / 20.0)
    end = len(out)
    while end > 1 and abs(out[end - 1]) <= limit:
        end -= 1
    if end > planned:
        end = planned
        seconds = max(seconds, planned / RATE / 3.0)
    out = out[:max(end, at(seconds) + 1)]
    return synth.fade(out, RATE, fade_out=seconds)


# ==== interface sounds ==============================================================================

def join(rng):
    """Welcome: a rising four-note chime."""
    out = buffer(1.1)
    for i, name in enumerate(("C6", "E6", "G6", "C7")):
        chime(out, i * 0.07, name, 0.5 - 0.05 * i, decay=0.35)
    return tail(out, 0.1)


def confirm(rng):
    """Yes: two quick rising notes."""
    out = buffer(0.35)
    tone(out, 0.0, "E6", 0.05, 0.5, decay=0.05)
    tone(out, 0.06, "B6", 0.12, 0.55, decay=0.07, release=0.04)
    return tail(out)


def cancel(rng):
    """No / back: two falling, softer notes."""
    out = buffer(0.35)
    tone(out, 0.0, "A5", 0.05, 0.5, decay=0.05)
    tone(out, 0.07, "E5", 0.12, 0.45, decay=0.07, release=0.05)
    return tail(out)


def toast(rng):
    """A message appears: a little upward pop and a soft ding."""
    out = buffer(0.45)
    synth.add_sweep(out, 0, 500.0, 1400.0, 0.05, RATE, 0.35)
    chime(out, 0.03, "G6", 0.35, decay=0.15)
    return tail(out, 0.05)


def reward(rng):
    """A reward: a quick sparkling run up and a shimmer."""
    out = buffer(1.3)
    for i, name in enumerate(("C6", "E6", "G6", "C7", "E7")):
        chime(out, i * 0.055, name, 0.42, decay=0.28 + 0.06 * i)
    sparkle = noise_burst(rng, 0.9, 6000.0, 10000.0, attack=0.2, curve=2.5)
    synth.mix_into(out, sparkle, at(0.15), gain=0.08)
    return tail(out, 0.1)


def purchase(rng):
    """A purchase: two bright coin strikes and a little rattle."""
    out = buffer(0.9)
    synth.add_bell(out, 0, 1800.0, RATE, 0.45, 0.12, COIN)
    synth.add_bell(out, at(0.08), 2400.0, RATE, 0.5, 0.25, COIN)
    rattle = noise_burst(rng, 0.12, 3000.0, 8000.0, attack=0.002, curve=3.0)
    synth.mix_into(out, rattle, 0, gain=0.15)
    return tail(out, 0.1)


def shop(rng):
    """The shop opens: a few glass chimes of a pentatonic scale."""
    out = buffer(1.3)
    names = ("D6", "E6", "G6", "A6", "B6", "D7")
    t = 0.0
    for _ in range(5):
        chime(out, t, rng.choice(names), 0.28 + 0.08 * rng.random(), decay=0.4)
        t += 0.05 + 0.06 * rng.random()
    return tail(out, 0.15)


def episode(rng):
    """An episode is picked: a soft swish and a mellow note."""
    out = buffer(0.6)
    synth.mix_into(out, whoosh(rng, 0.25, 1200.0, 3500.0, amp=0.35), 0)
    tone(out, 0.05, "G5", 0.2, 0.35, table=SOFT, attack=0.01, decay=0.15, release=0.1)
    tone(out, 0.05, "D6", 0.2, 0.2, table=SINE, attack=0.01, decay=0.12, release=0.08)
    return tail(out, 0.05)


def episode_into(rng):
    """Into the episode: a rising rush that opens onto a warm chord."""
    out = buffer(1.8)
    synth.mix_into(out, whoosh(rng, 0.7, 300.0, 4000.0, q=0.9, amp=0.5), 0)
    for name in ("C5", "E5", "G5", "C6"):
        synth.add_tone(out, at(0.5), hz(name), 0.4, RATE, SOFT, 0.16, attack=0.08, decay=0.5, release=0.35)
    chime(out, 0.55, "G6", 0.22, decay=0.5)
    return tail(out, 0.15)


def choice(rng):
    """A choice is pressed: a small wooden click with a pitch."""
    out = buffer(0.25)
    click = noise_burst(rng, 0.012, 1500.0, 6000.0, attack=0.0005, curve=2.0)
    synth.mix_into(out, click, 0, gain=0.35)
    tone(out, 0.0, "A5", 0.05, 0.45, table=SOFT, attack=0.002, decay=0.04, release=0.03)
    return tail(out)


def locked(rng):
    """Locked: two short, low, muted buzzes."""
    out = buffer(0.45)
    for start in (0.0, 0.16):
        tone(out, start, 196.0, 0.1, 0.45, table=HOLLOW, attack=0.004, decay=0.09, release=0.03)
        tone(out, start, 207.7, 0.1, 0.25, table=HOLLOW, attack=0.004, decay=0.09, release=0.03)
    return synth.biquad(tail(out), "lowpass", 1800.0, 0.707, RATE)


def diary(rng):
    """The diary opens: a page flick and two music-box notes."""
    out = buffer(1.1)
    synth.mix_into(out, paper_flick(rng, 0.18), 0, gain=0.5)
    chime(out, 0.1, "E6", 0.32, decay=0.45, partials=GLASS)
    chime(out, 0.28, "B5", 0.3, decay=0.5, partials=GLASS)
    return tail(out, 0.1)


def mission(rng):
    """A mission: a small plucked fanfare with a held top note."""
    out = buffer(1.2)
    notes = (("G5", 0.0, 0.08), ("C6", 0.1, 0.08), ("E6", 0.2, 0.08), ("G6", 0.3, 0.4))
    for name, start, length in notes:
        tone(out, start, name, length, 0.34, table=SOFT, attack=0.004, decay=0.2, release=0.2)
        tone(out, start, name, length, 0.12, table=HOLLOW, attack=0.004, decay=0.08, release=0.1)
    chime(out, 0.3, "G7", 0.12, decay=0.4)
    return tail(out, 0.1)


def choice_success(rng):
    """A choice that succeeded: a bright major arpeggio topped with sparkle."""
    out = buffer(1.4)
    for i, name in enumerate(("D6", "F#6", "A6", "D7")):
        tone(out, i * 0.06, name, 0.08, 0.28, table=SOFT, attack=0.003, decay=0.25, release=0.25)
        chime(out, i * 0.06, name, 0.22, decay=0.35)
    sparkle = noise_burst(rng, 0.8, 7000.0, 10000.0, attack=0.15, curve=2.5)
    synth.mix_into(out, sparkle, at(0.2), gain=0.07)
    return tail(out, 0.1)


# ==== story effects =================================================================================

def bell(rng):
    """The shop's door bell: a small hanging bell struck a few times as the door swings."""
    out = buffer(2.4)
    strikes = ((0.0, 0.55), (0.11, 0.4), (0.24, 0.32), (0.42, 0.2), (0.66, 0.1))
    for start, amp in strikes:
        f = 2250.0 * (1.0 + 0.004 * (rng.random() - 0.5))
        synth.add_bell(out, at(start), f, RATE, amp, 0.45, SMALL_BELL)
    clapper = noise_burst(rng, 0.01, 2000.0, 8000.0, attack=0.0005)
    for start, amp in strikes:
        synth.mix_into(out, clapper, at(start), gain=amp * 0.3)
    return tail(out, 0.2)


def rain(rng):
    """A few seconds of steady rain: a soft hiss and many small drops."""
    seconds = 4.0
    n = int(seconds * RATE)
    hiss = synth.white_noise(n, rng)
    hiss = synth.biquad(hiss, "highpass", 400.0, 0.707, RATE)
    hiss = synth.biquad(hiss, "lowpass", 5000.0, 0.707, RATE)
    # a slow, uneven swell so the hiss does not sound like a machine
    phase = rng.random() * synth.TWO_PI
    out = [v * 0.18 * (0.85 + 0.15 * math.sin(synth.TWO_PI * 0.4 * i / RATE + phase)) for i, v in enumerate(hiss)]
    drop_count = int(seconds * 90)
    for _ in range(drop_count):
        start = rng.random() * (seconds - 0.05)
        f = 1800.0 + 3500.0 * rng.random()
        length = int(0.012 * RATE)
        amp = 0.08 + 0.2 * rng.random() ** 2
        k = math.exp(-1.0 / (0.003 * RATE))
        env = amp
        s = at(start)
        for i in range(length):
            out[s + i] += env * math.sin(synth.TWO_PI * f * i / RATE) * (1.0 + 0.5 * (rng.random() - 0.5))
            env *= k
    return synth.fade(out, RATE, fade_in=0.3, fade_out=0.6)


def thunder(rng):
    """Thunder: a crack, then a low rumble that rolls and fades."""
    seconds = 4.5
    n = int(seconds * RATE)
    # brown-ish noise: integrated white noise, kept from drifting
    rumble = [0.0] * n
    y = 0.0
    for i in range(n):
        y = 0.995 * y + (rng.random() - 0.5) * 0.2
        rumble[i] = y
    low = synth.biquad(rumble, "lowpass", 220.0, 0.707, RATE)
    low = synth.biquad(low, "highpass", 28.0, 0.707, RATE)
    # a rougher band around 300-900 Hz, so the rumble is heard on small speakers too
    mid = synth.biquad(synth.white_noise(n, rng), "bandpass", 500.0, 0.6, RATE)
    mid = synth.one_pole_lowpass(mid, 900.0, RATE)
    low_peak = synth.peak(low) or 1.0
    mid_peak = synth.peak(mid) or 1.0
    rumble = [a / low_peak + 0.35 * b / mid_peak for a, b in zip(low, mid)]
    # rolling bursts: a few overlapping swells of different sizes
    env = [0.0] * n
    t = 0.05
    size = 1.0
    while t < seconds - 0.8:
        length = 0.5 + rng.random() * 1.1
        s, m = at(t), at(length)
        for i in range(m):
            if s + i >= n:
                break
            u = i / m
            env[s + i] += size * math.sin(math.pi * u) ** 1.5
        t += 0.25 + rng.random() * 0.5
        size *= 0.8
    peak_env = max(env) or 1.0
    out = [r * e / peak_env for r, e in zip(rumble, env)]
    crack = noise_burst(rng, 0.35, 800.0, 6000.0, attack=0.002, curve=4.0)
    crack = [v * 0.6 for v in crack]
    scale = max(abs(v) for v in out) or 1.0
    out = [v / scale for v in out]
    synth.mix_into(out, crack, 0, gain=1.3)
    return synth.fade(out, RATE, fade_out=0.8)


def clock(rng):
    """A clock: four tick-tocks of a wooden escapement, two a second."""
    out = buffer(2.2)
    for i in range(4):
        start = i * 0.5
        f = 2200.0 if i % 2 == 0 else 1700.0
        synth.add_bell(out, at(start), f, RATE, 0.45, 0.018, ((1.0, 1.0, 1.0), (1.58, 0.5, 0.6), (2.9, 0.3, 0.4)))
        click = noise_burst(rng, 0.008, 2500.0, 9000.0, attack=0.0003, curve=2.0)
        synth.mix_into(out, click, at(start), gain=0.5)
    return tail(out, 0.05)


def wings(rng):
    """The moth spirit's wings: a soft flutter that swells and settles, with a faint glimmer."""
    seconds = 1.4
    n = int(seconds * RATE)
    air = synth.white_noise(n, rng)
    air = synth.biquad(air, "bandpass", 900.0, 0.8, RATE)
    out = buffer(seconds)
    flap_hz = 13.0
    for i in range(n):
        t = i / RATE
        u = i / n
        swell = math.sin(math.pi * u) ** 0.8
        flap = max(0.0, math.sin(synth.TWO_PI * flap_hz * t)) ** 2
        out[i] = air[i] * swell * (0.25 + 0.75 * flap)
    for j, name in enumerate(("A6", "E7", "C#7")):
        chime(out, 0.25 + 0.3 * j, name, 0.05, decay=0.3)
    return tail(out, 0.05)


def paper_flick(rng, seconds):
    """A quick crinkle: sparse noise grains, high-passed, under a short envelope."""
    n = int(seconds * RATE)
    x = [0.0] * n
    for i in range(n):
        if rng.random() < 0.25:
            x[i] = 2.0 * rng.random() - 1.0
    x = synth.biquad(x, "highpass", 1500.0, 0.707, RATE)
    x = synth.biquad(x, "lowpass", 9000.0, 0.707, RATE)
    for i in range(n):
        u = i / n
        x[i] *= min(1.0, u * 10.0) * (1.0 - u) ** 1.5
    return x


def paper(rng):
    """Paper: a letter unfolded, a few rustles of different lengths."""
    out = buffer(1.0)
    t = 0.0
    for length in (0.18, 0.12, 0.26, 0.1):
        synth.mix_into(out, paper_flick(rng, length), at(t), gain=0.6 + 0.4 * rng.random())
        t += length * (0.7 + 0.4 * rng.random())
    return tail(out, 0.05)


# The effect files: file name -> (maker, seed, peak in dBFS).
EFFECTS = {
    "JOIN": (join, 101, -3.0),
    "CONFIRM": (confirm, 102, -4.0),
    "CANCEL": (cancel, 103, -5.0),
    "TOASTSTRING": (toast, 104, -5.0),
    "REWARD": (reward, 105, -3.0),
    "PURCHASE": (purchase, 106, -3.0),
    "SHOP": (shop, 107, -4.0),
    "EPISODE": (episode, 108, -4.0),
    "EPISODE_INTO": (episode_into, 109, -3.0),
    "CHOICE": (choice, 110, -5.0),
    "LOCKED": (locked, 111, -4.0),
    "DIARY": (diary, 112, -4.0),
    "MISSION": (mission, 113, -3.0),
    "CHOICE_SUCCESS": (choice_success, 114, -3.0),
    "sfx_bell": (bell, 201, -3.0),
    "sfx_rain": (rain, 202, -8.0),
    "sfx_thunder": (thunder, 203, -1.5),
    "sfx_clock": (clock, 204, -3.0),
    "sfx_wings": (wings, 205, -6.0),
    "sfx_paper": (paper, 206, -6.0),
}
