#!/usr/bin/env python3
"""Makes the sample sounds: the music loops (OGG Vorbis) and the sound effects (WAV).

    tools/audio/make_sounds.py [--out RESOURCES_FOLDER] [NAME ...]

Music goes to Sounds/BGM/<name>.ogg and effects to Sounds/SFX/<name>.wav under the resources
folder (default: resources/ of this tree), where the game's built-in resources are read. Without
names every sound is made; with names, only those. Everything is synthesised here with the standard
library and fixed seeds; the ffmpeg program (with libvorbis) encodes the music.
"""

import argparse
import multiprocessing
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects  # noqa: E402
import music  # noqa: E402
import synth  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources"))


def make_music(job):
    name, out = job
    maker, seed = music.TRACKS[name]
    channels = maker(seed)
    path = os.path.join(out, "Sounds", "BGM", name + ".ogg")
    synth.write_ogg(path, channels, music.RATE, random.Random(seed * 7919))
    return path


def make_effect(job):
    name, out = job
    maker, seed, peak_db = effects.EFFECTS[name]
    samples = maker(random.Random(seed))
    (samples,) = synth.normalise_peak([samples], peak_db)
    path = os.path.join(out, "Sounds", "SFX", name + ".wav")
    synth.write_wav(path, [samples], effects.RATE, random.Random(seed * 7919))
    print("  %-14s %4.2f s  peak %5.1f dBFS" % (name, len(samples) / effects.RATE, synth.db(synth.peak(samples))))
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=DEFAULT_OUT, help="the resources folder")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1), help="sounds made at once")
    parser.add_argument("names", nargs="*", help="only these sounds (file names without extension)")
    args = parser.parse_args()

    wanted = set(args.names)
    unknown = wanted - set(music.TRACKS) - set(effects.EFFECTS)
    if unknown:
        parser.error("unknown sound: " + ", ".join(sorted(unknown)))
    tracks = [n for n in music.TRACKS if not wanted or n in wanted]
    sounds = [n for n in effects.EFFECTS if not wanted or n in wanted]
    os.makedirs(os.path.join(args.out, "Sounds", "BGM"), exist_ok=True)
    os.makedirs(os.path.join(args.out, "Sounds", "SFX"), exist_ok=True)

    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        music_done = pool.map_async(make_music, [(n, args.out) for n in tracks])
        effect_paths = pool.map(make_effect, [(n, args.out) for n in sounds])
        music_paths = music_done.get()
    for path in music_paths + effect_paths:
        print(os.path.relpath(path, args.out), os.path.getsize(path), "bytes")


if __name__ == "__main__":
    main()
