#!/usr/bin/env python3
"""Figures from a present log (QM_PRESENT_LOG): the intervals between pictures and the
time from a key to the picture that shows it.

Usage: bench/pacing_figures.py LOG FROM TO [SENT]
  Only the log's lines FROM to TO (counted from 1) are read: the stretch measured.
  SENT: a file of the times, in nanoseconds on the system's clock, at which the keys
  were sent; then also the time from a key's sending to the picture that shows it.
Prints one line of key=value pairs: presents, the two fullest 1 ms bins of the intervals
with their shares, the share within 1 ms of a frame and within 2 ms of two frames (a
frame that showed nothing new), the median and the 99th percentile of |interval - 27.4627 ms| and the 99th percentile of
the distance from a whole number of frames, the
time from a key to the picture that shows it at p50 and p90, all in milliseconds, and
the keys whose frame changed nothing (a move blocked by a brick), which show no picture,
and with SENT the time from a key's sending to its picture at p50 and p90. The time from
the key taken says how soon a picture follows once the program has the key; the time
from the key sent includes the wait for the frame that takes it, as a player sees it.
"""
import bisect
import sys

FRAME_MS = 16 * 2048 / 1193180 * 1000


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, int(p / 100 * len(values)))]


def main():
    path, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    sent = []
    if len(sys.argv) > 4:
        with open(sys.argv[4], encoding="ascii") as times:
            sent = sorted(int(line) / 1e9 for line in times if line.strip())
    presents, latencies, unseen, from_sent = [], [], 0, []
    with open(path, encoding="ascii") as log:
        for number, line in enumerate(log, 1):
            if number < first or number > last:
                continue
            fields = line.split()
            if fields and fields[0] == "present":
                presents.append(float(fields[1]) * 1000)
            elif fields and fields[0] == "key" and fields[2] == "-":
                unseen += 1
            elif fields and fields[0] == "key":
                latencies.append((float(fields[2]) - float(fields[1])) * 1000)
                # The key is the last one sent before its picture: they go a quarter of
                # a second apart, and each is shown within a few frames.
                at = bisect.bisect_right(sent, float(fields[3])) if len(fields) > 3 else 0
                if at > 0:
                    from_sent.append((float(fields[3]) - sent[at - 1]) * 1000)
    intervals = [b - a for a, b in zip(presents, presents[1:])]
    bins = {}
    for i in intervals:
        bins[int(i)] = bins.get(int(i), 0) + 1
    fullest = sorted(bins.items(), key=lambda kv: -kv[1])[:2] + [(-1, 0)] * 2
    share = lambda n: 100 * n / max(1, len(intervals))
    off = [abs(i - FRAME_MS) for i in intervals]
    # A frame that changes no pixel sends no picture, so an interval of two frames is on
    # time too; how far each interval lies from a whole number of frames is the pacing.
    grid = [abs(i - max(1, round(i / FRAME_MS)) * FRAME_MS) for i in intervals]
    near = share(sum(o < 1 for o in off))
    skipped = share(sum(abs(i - 2 * FRAME_MS) < 2 for i in intervals))
    print(f"presents={len(presents)} "
          f"peak={fullest[0][0]}-{fullest[0][0] + 1}ms:{share(fullest[0][1]):.1f}% "
          f"second={fullest[1][0]}-{fullest[1][0] + 1}ms:{share(fullest[1][1]):.1f}% "
          f"near={near:.1f}% skipped={skipped:.1f}% "
          f"median_off={percentile(off, 50):.3f} p99_off={percentile(off, 99):.3f} "
          f"p99_grid={percentile(grid, 99):.3f} "
          f"keys={len(latencies)} key_p50={percentile(latencies, 50):.1f} "
          f"key_p90={percentile(latencies, 90):.1f} unseen={unseen} "
          f"sent_p50={percentile(from_sent, 50):.1f} sent_p90={percentile(from_sent, 90):.1f}")


if __name__ == "__main__":
    main()
