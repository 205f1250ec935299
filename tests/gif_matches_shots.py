#!/usr/bin/env python3
"""Reads a moving picture with Pillow and holds it against the runner's shots.

Usage: gif_matches_shots.py FILE.gif HUNDREDTH:SHOT.png ...

Each shot, made as large as the movie shows it (a 360x400 text screen's dots 3 pixels
wide and 2 tall, a 320x200 graphics screen's pixels 3 wide and 4 tall between borders of
60 columns in the shot's colour 0), must be, colour for colour, the picture the GIF shows
at its hundredth of a second (the frames laid over one another as Pillow lays them). Prints the number of
frames and the sum of their delays in hundredths; exits 1 at the first shot that differs.
"""
import sys

from PIL import Image


def as_shown(shot):
    if shot.size == (360, 400):
        return shot.resize((1080, 800), Image.NEAREST)
    if shot.size != (320, 200):
        raise ValueError(f"a shot of {shot.size}")
    framed = Image.new("P", (1080, 800), 0)
    framed.putpalette(shot.getpalette())
    framed.paste(shot.resize((960, 800), Image.NEAREST), (60, 0))
    return framed


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    shots = []
    for entry in argv[2:]:
        hundredth, path = entry.split(":", 1)
        shots.append((int(hundredth), path))
    shots.sort()

    movie = Image.open(argv[1])
    if movie.format != "GIF" or movie.size != (1080, 800):
        print(f"{argv[1]}: not a 1080x800 GIF", file=sys.stderr)
        return 1
    frames = getattr(movie, "n_frames", 1)
    start = 0
    next_shot = 0
    for index in range(frames):
        movie.seek(index)
        # Pillow gives delays in milliseconds; the file holds hundredths.
        delay = movie.info.get("duration", 0) // 10
        last = index == frames - 1
        shown = movie.convert("RGB").tobytes()
        while next_shot < len(shots) and (last or shots[next_shot][0] < start + delay):
            hundredth, path = shots[next_shot]
            if hundredth < start:
                print(f"shot {path} at {hundredth} comes before frame {index}", file=sys.stderr)
                return 1
            with Image.open(path) as shot:
                if as_shown(shot).convert("RGB").tobytes() != shown:
                    print(f"frame {index} (from {start}) is not the shot {path} at {hundredth}",
                          file=sys.stderr)
                    return 1
            next_shot += 1
        start += delay
    print(f"frames {frames} hundredths {start}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
