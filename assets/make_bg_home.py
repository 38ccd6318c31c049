#!/usr/bin/env python3
"""Draws the app's background picture, a night bay, as a binary PPM on stdout.

    python3 make_bg_home.py | convert ppm:- -quality 82 bg_home.jpg

Deterministic (fixed seed), no dependencies beyond the standard library.
"""
import math
import random
import sys

W, H = 585, 1266
HORIZON = int(H * 0.58)
rng = random.Random(9021)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


SKY = [(0.0, (8, 12, 38)), (0.45, (26, 34, 88)), (0.8, (70, 62, 130)), (1.0, (150, 110, 150))]


def sky(y):
    t = y / HORIZON
    for (t0, c0), (t1, c1) in zip(SKY, SKY[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return SKY[-1][1]


def ridge(x, base, amp, seed):
    return base - amp * (0.55 * math.sin(x / 97.0 + seed) + 0.3 * math.sin(x / 41.0 + 2 * seed)
                         + 0.15 * math.sin(x / 17.0 + 3 * seed))


MOON = (W * 0.72, H * 0.16, 46)
stars = [(rng.randrange(W), rng.randrange(int(HORIZON * 0.8)), rng.random()) for _ in range(260)]
lights = [(rng.randrange(W), rng.random()) for _ in range(40)]

px = [[list(sky(min(y, HORIZON))) for x in range(W)] for y in range(HORIZON + 1)]

# Moon with a soft glow.
mx, my, mr = MOON
for y in range(max(0, int(my - 6 * mr)), int(my + 6 * mr)):
    for x in range(max(0, int(mx - 6 * mr)), min(W, int(mx + 6 * mr))):
        d = math.hypot(x - mx, y - my)
        c = px[y][x]
        if d < mr:
            shade = 0.9 + 0.1 * (1 - d / mr)
            px[y][x] = [250 * shade, 240 * shade, 210 * shade]
        else:
            g = math.exp(-(d - mr) / (1.6 * mr)) * 0.55
            px[y][x] = [c[0] + (240 - c[0]) * g, c[1] + (225 - c[1]) * g, c[2] + (200 - c[2]) * g]

for x, y, b in stars:
    if math.hypot(x - mx, y - my) < 3 * mr:
        continue
    v = 150 + 105 * b
    px[y][x] = [v, v, min(255, v + 20)]
    if b > 0.85:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if 0 <= x + dx < W and 0 <= y + dy < HORIZON:
                c = px[y + dy][x + dx]
                px[y + dy][x + dx] = [(c[0] + v) / 2, (c[1] + v) / 2, (c[2] + v) / 2]

# Two ranges of hills, the nearer one darker, and town lights along the shore.
for x in range(W):
    far = ridge(x, HORIZON - 70, 60, 1.3)
    near = ridge(x, HORIZON - 18, 38, 4.1)
    for y in range(int(far), HORIZON + 1):
        px[y][x] = list(mix(px[y][x], (34, 36, 78), 0.85))
    for y in range(int(near), HORIZON + 1):
        px[y][x] = [14, 16, 36]
for x, b in lights:
    for dy in range(3):
        y = HORIZON - 3 - dy - int(b * 6)
        px[y][x] = [255, 200 - 40 * b, 120]

out = sys.stdout.buffer
out.write(b"P6 %d %d 255\n" % (W, H))
rows = []
for y in range(H):
    if y <= HORIZON:
        row = px[y]
    else:
        # Water: the sky mirrored, darker and rippled, with the moon's path on it.
        depth = (y - HORIZON) / (H - HORIZON)
        src = HORIZON - (y - HORIZON) * 0.6
        row = []
        for x in range(W):
            ripple = 3.0 * math.sin(y * 0.35 + math.sin(x * 0.05) * 2.0)
            sx = int(min(W - 1, max(0, x + ripple)))
            sy = int(min(HORIZON, max(0, src + ripple)))
            c = px[sy][sx]
            k = 0.55 - 0.35 * depth
            c = [c[0] * k + 6, c[1] * k + 9, c[2] * k + 22]
            path = math.exp(-((x - mx) / (18 + 60 * depth)) ** 2)
            sparkle = 0.5 + 0.5 * math.sin(y * 1.7 + x * 0.11)
            g = path * (0.5 - 0.35 * depth) * sparkle
            row.append([c[0] + (240 - c[0]) * g, c[1] + (225 - c[1]) * g, c[2] + (190 - c[2]) * g])
    rows.append(bytes(int(max(0, min(255, v))) for c in row for v in c))
out.write(b"".join(rows))
