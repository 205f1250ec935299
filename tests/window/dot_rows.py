#!/usr/bin/python3
"""Measures how tall each row of the screen's raster stands in a capture of the window.

Usage: dot_rows.py CAPTURE.png NATIVE.png [TOLERANCE]

NATIVE is the screen's own raster (the runner's --shot or F12's exact shot), CAPTURE the
window as the X server shows it, the picture in the largest 4:3 rectangle in its middle.
Each screen row of the capture is explained as one row of the raster, or as a blend of two
neighbouring ones, each scaled across as the window's sharp scaling does (nearest to the
first whole multiple, then linear); the screen rows each raster row takes up are summed.
Rows that look alike in every column (a blank band) cannot be told apart and share their
band's sum. Prints the raster's size, the screen rows a raster row should take, the range
of what they take and the largest difference of a screen pixel from its explanation, and
exits 1 when a row is off by more than TOLERANCE screen rows (default 0.25) or a pixel by
more than 4 of 255.
"""
import sys

from PIL import Image


def sharp_taps(count, length):
    """For each of `length` screen pixels: (first, second, weight of second in 256ths)."""
    multiple = max(1, -(-length // count))
    big = count * multiple
    taps = []
    for j in range(length):
        at = max(0, (2 * j + 1) * big - length)
        i, part = divmod(at, 2 * length)
        if i >= big - 1:
            i, part = big - 1, 0
        first = i // multiple
        second = min(i + 1, big - 1) // multiple
        weight = 0
        if second != first:
            weight = (part * 256 + length) // (2 * length)
            if weight >= 256:
                first, weight = second, 0
        taps.append((first, second if weight else first, weight))
    return taps


def letterbox(width, height):
    if width * 3 > height * 4:
        w, h = height * 4 // 3, height
    else:
        w, h = width, width * 3 // 4
    return (width - w) // 2, (height - h) // 2, w, h


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    tolerance = float(argv[3]) if len(argv) > 3 else 0.25
    capture = Image.open(argv[1]).convert("RGB")
    native = Image.open(argv[2]).convert("RGB")
    nw, nh = native.size
    x0, y0, w, h = letterbox(*capture.size)
    screen = capture.crop((x0, y0, x0 + w, y0 + h))
    px = native.load()
    across = sharp_taps(nw, w)

    # Each raster row scaled across, as flat lists of channel values.
    def scaled(row):
        out = []
        for first, second, weight in across:
            a, b = px[first, row], px[second, row]
            out.extend((a[c] * (256 - weight) + b[c] * weight) / 256 for c in range(3))
        return out

    rows = [scaled(r) for r in range(nh)]
    # Bands of raster rows that look the same all across.
    band_of = []
    bands = []  # [first row, rows, picture]
    for r in range(nh):
        if bands and rows[r] == bands[-1][2]:
            bands[-1][1] += 1
        else:
            bands.append([r, 1, rows[r]])
        band_of.append(len(bands) - 1)

    data = list(screen.getdata())
    cover = [0.0] * len(bands)
    worst_pixel = 0.0
    per_row = h / nh
    last = 0
    for y in range(h):
        seen = [v for p in data[y * w:(y + 1) * w] for v in p]
        middle = min(nh - 1, int((y + 0.5) / per_row))
        candidates = sorted({band_of[r] for r in range(max(0, middle - 2), min(nh, middle + 3))})
        # Every explanation with its largest pixel difference and how far from where the
        # row should be it puts the row, in raster rows.
        expected = (y + 0.5) / per_row
        found = []
        for k in candidates:
            a = bands[k][2]
            first, length = bands[k][0], bands[k][1]
            # As one band alone.
            err = max(abs(s - v) for s, v in zip(seen, a))
            away = max(0.0, first - expected, expected - (first + length))
            found.append((err, away, k, 0.0))
            if k + 1 < len(bands) and k + 1 in candidates:
                b = bands[k + 1][2]
                num = sum((s - v) * (u - v) for s, v, u in zip(seen, a, b))
                den = sum((u - v) * (u - v) for v, u in zip(a, b))
                t = min(1.0, max(0.0, num / den)) if den else 0.0
                err = max(abs(s - (v + t * (u - v))) for s, v, u in zip(seen, a, b))
                found.append((err, abs(bands[k + 1][0] - expected), k, t))
        # The rows go down the picture: never back above the band the row before ended in.
        found = [f for f in found if f[2] >= last] or found
        err, _, k, t = min(found)
        last = k + 1 if t > 0.5 else k
        worst_pixel = max(worst_pixel, err)
        cover[k] += 1 - t
        if t > 0:
            cover[k + 1] += t

    heights = [cover[band_of[r]] / bands[band_of[r]][1] for r in range(nh)]
    low, high = min(heights), max(heights)
    print(f"raster {nw}x{nh} in {w}x{h}: {per_row:.3f} screen rows a row, "
          f"each {low:.3f} to {high:.3f}, {len(bands)} bands told apart, "
          f"pixels within {worst_pixel:.1f}")
    off = [r for r in range(nh) if abs(heights[r] - per_row) > tolerance]
    if off:
        print(f"rows off by more than {tolerance}: {off[:20]}", file=sys.stderr)
        return 1
    if worst_pixel > 4:
        print("the capture is not the raster scaled sharp", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
