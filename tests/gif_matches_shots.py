#!/usr/bin/env python3
"""Reads a moving picture with Pillow and holds it against the runner's shots.

Usage: gif_matches_shots.py FILE.gif HUNDREDTH:SHOT.png ...

Each shot must be, colour for colour, the picture the GIF shows at its hundredth of a
second (the frames laid over one another as Pillow lays them). Prints the number of
frames and the sum of their delays in hundredths; exits 1 at the first shot that differs.
"""
import sys

from PIL import Image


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
    if movie.format != "GIF" or movie.size != (320, 200):
        print(f"{argv[1]}: not a 320x200 GIF", file=sys.stderr)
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
                if shot.convert("RGB").tobytes() != shown:
                    print(f"frame {index} (from {start}) is not the shot {path} at {hundredth}",
                          file=sys.stderr)
                    return 1
            next_shot += 1
        start += delay
    print(f"frames {frames} hundredths {start}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
