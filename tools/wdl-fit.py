#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fits the win/draw/loss model of search/wdl.cpp to the positions that
zarn-wdl-data prints, by maximum likelihood, and draws the fitted curves.

    python3 tools/wdl-fit.py DATA [--svg doc/wdl.svg]

DATA has one position a line, "score material ply result" (centipawns and
result from the side to move's view, result 1, 0 or -1); lines starting with
'#' are comments. Mate scores are left out: the model calls them certain.

The model, as search/wdl.cpp computes it: with m the material held within
MATERIAL_LOW..MATERIAL_HIGH and x = m / MATERIAL_HIGH,
    a(m) = c0 + c1 x + c2 x^2 + c3 x^3     centre, centipawns
    b(m) = d0 + d1 x + d2 x^2 + d3 x^3     spread, centipawns
    win  = 1 / (1 + exp(-(s - a) / b))
    loss = 1 / (1 + exp(-(-s - a) / b))
    draw = 1 - win - loss
The eight coefficients are fitted by BFGS on the log-likelihood of the
results; the script prints them as the table to paste into search/wdl.cpp,
the log-likelihood per position against simpler models, and observed
against predicted frequencies by score bucket and by material band.

Plain Python 3: no numpy needed.
"""

import math
import sys

MATERIAL_LOW = 10   # pawn units; search/wdl.cpp WdlMaterialLow
MATERIAL_HIGH = 78  # search/wdl.cpp WdlMaterialHigh
SCORE_CAP = 4000    # centipawns; search/wdl.cpp WdlScoreCap
MATE_BOUND = 29000  # search/values.h MateBound
DEGREE = 3          # of both polynomials


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def read_data(path):
    """Cells {(score, material): [wins, draws, losses]} and the count read."""
    cells = {}
    positions = 0
    with open(path) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            score, material, _ply, result = (int(w) for w in line.split())
            if abs(score) > MATE_BOUND:
                continue
            key = (clamp(score, -SCORE_CAP, SCORE_CAP), clamp(material, MATERIAL_LOW, MATERIAL_HIGH))
            cell = cells.setdefault(key, [0, 0, 0])
            cell[1 - result] += 1
            positions += 1
    return cells, positions


def poly(c, x):
    v = 0.0
    for coefficient in reversed(c):
        v = v * x + coefficient
    return v


def sigmoid(z):
    if z >= 0:
        return 1.0 / (1.0 + math.exp(-z))
    e = math.exp(z)
    return e / (1.0 + e)


def chances(params, score, material, degree=DEGREE):
    x = clamp(material, MATERIAL_LOW, MATERIAL_HIGH) / MATERIAL_HIGH
    a = poly(params[:degree + 1], x)
    b = poly(params[degree + 1:], x)
    w = sigmoid((score - a) / b)
    l = sigmoid((-score - a) / b)
    return w, 1.0 - w - l, l


def log_likelihood(params, cells, degree, gradient=False):
    """The log-likelihood of the results and, when asked, its gradient;
    -inf where the parameters leave the model's domain (a <= 0 or b <= 0)."""
    n = degree + 1
    total = 0.0
    grad = [0.0] * (2 * n)
    for (s, m), (nw, nd, nl) in cells.items():
        x = m / MATERIAL_HIGH
        a = poly(params[:n], x)
        b = poly(params[n:], x)
        if a <= 0 or b <= 0:
            return -math.inf, grad
        zw = (s - a) / b
        zl = (-s - a) / b
        w = sigmoid(zw)
        l = sigmoid(zl)
        d = 1.0 - w - l
        if w <= 0 or l <= 0 or d <= 0:
            # Only far out on a curve, where its cell's own results decide.
            w, l, d = max(w, 1e-300), max(l, 1e-300), max(d, 1e-300)
        total += nw * math.log(w) + nd * math.log(d) + nl * math.log(l)
        if not gradient:
            continue
        dw_a = -w * (1 - w) / b
        dw_b = dw_a * zw
        dl_a = -l * (1 - l) / b
        dl_b = dl_a * zl
        g_a = nw * dw_a / w + nl * dl_a / l - nd * (dw_a + dl_a) / d
        g_b = nw * dw_b / w + nl * dl_b / l - nd * (dw_b + dl_b) / d
        p = 1.0
        for i in range(n):
            grad[i] += g_a * p
            grad[n + i] += g_b * p
            p *= x
    return total, grad


def bfgs(cells, start, degree, iterations=500):
    """Maximises the log-likelihood from `start`: BFGS on its negative with a
    backtracking line search."""
    k = len(start)
    p = list(start)
    f, g = log_likelihood(p, cells, degree, True)
    f, g = -f, [-v for v in g]
    h = [[1e-4 if i == j else 0.0 for j in range(k)] for i in range(k)]  # inverse Hessian
    for _ in range(iterations):
        step = [-sum(h[i][j] * g[j] for j in range(k)) for i in range(k)]
        slope = sum(step[i] * g[i] for i in range(k))
        if slope >= 0:  # not a descent direction: start the curvature again
            h = [[1e-4 if i == j else 0.0 for j in range(k)] for i in range(k)]
            step = [-1e-4 * v for v in g]
            slope = sum(step[i] * g[i] for i in range(k))
        t = 1.0
        while True:
            q = [p[i] + t * step[i] for i in range(k)]
            fq, gq = log_likelihood(q, cells, degree, True)
            fq, gq = -fq, [-v for v in gq]
            if fq <= f + 1e-4 * t * slope or t < 1e-12:
                break
            t *= 0.5
        if t < 1e-12:
            break
        s = [q[i] - p[i] for i in range(k)]
        y = [gq[i] - g[i] for i in range(k)]
        sy = sum(s[i] * y[i] for i in range(k))
        improvement = f - fq
        p, f, g = q, fq, gq
        if sy > 1e-12:
            hy = [sum(h[i][j] * y[j] for j in range(k)) for i in range(k)]
            yhy = sum(y[i] * hy[i] for i in range(k))
            for i in range(k):
                for j in range(k):
                    h[i][j] += ((sy + yhy) * s[i] * s[j]) / (sy * sy) - (hy[i] * s[j] + s[i] * hy[j]) / sy
        if improvement < 1e-9 and max(abs(v) for v in g) < 1e-3:
            break
    return p, -f


def fit(cells, degree):
    start = [100.0] + [0.0] * degree + [100.0] + [0.0] * degree
    return bfgs(cells, start, degree)


def null_log_likelihood(cells):
    """The results' frequencies alone, with no score."""
    totals = [sum(c[i] for c in cells.values()) for i in range(3)]
    n = sum(totals)
    return sum(t * math.log(t / n) for t in totals if t)


def score_buckets(cells, params, width=50, reach=600):
    """(low, count, observed w/d/l, predicted w/d/l) per score bucket."""
    rows = []
    for low in range(-reach, reach, width):
        count = 0
        obs = [0, 0, 0]
        pred = [0.0, 0.0, 0.0]
        for (s, m), c in cells.items():
            if low <= s < low + width:
                total = sum(c)
                count += total
                for i in range(3):
                    obs[i] += c[i]
                p = chances(params, s, m)
                for i in range(3):
                    pred[i] += total * p[i]
        if count:
            rows.append((low, count, [o / count for o in obs], [v / count for v in pred]))
    return rows


MATERIAL_BANDS = [(10, 24), (25, 44), (45, 64), (65, 78)]  # pawn units, both ends included


def band_buckets(cells, band, width=50, reach=600, least=25):
    """Observed frequencies per score bucket of the positions in a material
    band: (mid score, count, w, d, l), buckets with at least `least` positions."""
    rows = []
    for low in range(-reach, reach, width):
        obs = [0, 0, 0]
        for (s, m), c in cells.items():
            if low <= s < low + width and band[0] <= m <= band[1]:
                for i in range(3):
                    obs[i] += c[i]
        n = sum(obs)
        if n >= least:
            rows.append((low + width / 2, n, obs[0] / n, obs[1] / n, obs[2] / n))
    return rows


def cpp_table(params):
    n = DEGREE + 1

    def row(values):
        return '{' + ', '.join('%.2f' % v for v in values) + '}'

    return ('constexpr double wdlCentre[4] = %s;\nconstexpr double wdlSpread[4] = %s;'
            % (row(params[:n]), row(params[n:])))


def write_svg(path, cells, params):
    panel_w, panel_h = 380, 240
    left, top, gap = 50, 40, 60
    width = left + 2 * (panel_w + gap)
    height = top + 2 * (panel_h + gap + 20) + 30
    reach = 600
    colours = ['#2e7d32', '#757575', '#c62828']  # win, draw, loss
    names = ['win', 'draw', 'loss']
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
           'font-size="12">' % (width, height),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="%d" y="22" font-size="15">Zarn: win, draw and loss chances of the side to move '
           'by score and material</text>' % left]
    for k, band in enumerate(MATERIAL_BANDS):
        ox = left + (k % 2) * (panel_w + gap)
        oy = top + (k // 2) * (panel_h + gap + 20)
        mid = (band[0] + band[1]) // 2

        def px(s):
            return ox + (s + reach) / (2 * reach) * panel_w

        def py(p):
            return oy + (1 - p) * panel_h

        out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#999"/>'
                   % (ox, oy, panel_w, panel_h))
        out.append('<text x="%d" y="%d">material %d..%d (curves at %d)</text>' % (ox + 5, oy + 15, band[0],
                                                                                  band[1], mid))
        for p in (0.25, 0.5, 0.75):
            out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#eee"/>' % (ox, py(p), ox + panel_w, py(p)))
        for s in range(-reach, reach + 1, 200):
            out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#eee"/>' % (px(s), oy, px(s), oy + panel_h))
            out.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' % (px(s), oy + panel_h + 14, s))
        for p in (0, 0.5, 1):
            out.append('<text x="%d" y="%.1f" text-anchor="end">%d%%</text>' % (ox - 4, py(p) + 4, round(p * 100)))
        for i in range(3):
            points = ' '.join('%.1f,%.1f' % (px(s), py(chances(params, s, mid)[i]))
                              for s in range(-reach, reach + 1, 10))
            out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2"/>' % (points, colours[i]))
        for s, n, w, d, l in band_buckets(cells, band):
            for i, v in enumerate((w, d, l)):
                out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s" fill-opacity="0.6"><title>%d positions'
                           '</title></circle>' % (px(s), py(v), colours[i], n))
    ly = height - 14
    for i in range(3):
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"/>'
                   % (left + i * 110, ly - 4, left + i * 110 + 24, ly - 4, colours[i]))
        out.append('<text x="%d" y="%d">%s</text>' % (left + i * 110 + 30, ly, names[i]))
    out.append('<text x="%d" y="%d">lines: the model; dots: games (50 cp buckets); score in centipawns</text>'
               % (left + 340, ly))
    out.append('</svg>')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != '--svg'):
        print(__doc__.split('\n\n')[1], file=sys.stderr)
        return 2
    cells, positions = read_data(argv[1])
    if positions == 0:
        print('wdl-fit: no positions in %s' % argv[1], file=sys.stderr)
        return 1
    params, ll = fit(cells, DEGREE)
    constant, ll_constant = fit(cells, 0)
    ll_null = null_log_likelihood(cells)
    print('positions: %d (%d distinct score and material pairs)' % (positions, len(cells)))
    print('log-likelihood per position: results alone %.4f, one curve for all material %.4f, fitted %.4f'
          % (ll_null / positions, ll_constant / positions, ll / positions))
    print('log-likelihood: %.1f' % ll)
    print('one curve for all material: a = %.2f, b = %.2f' % (constant[0], constant[1]))
    print()
    print(cpp_table(params))
    print()
    print('material  centre a  spread b   (centipawns)')
    for m in range(MATERIAL_LOW, MATERIAL_HIGH + 1, 4):
        x = m / MATERIAL_HIGH
        print('%8d  %8.1f  %8.1f' % (m, poly(params[:DEGREE + 1], x), poly(params[DEGREE + 1:], x)))
    print()
    print('score bucket   positions   observed w/d/l %      predicted w/d/l %')
    for low, count, obs, pred in score_buckets(cells, params):
        print('%5d..%-5d  %9d   %5.1f %5.1f %5.1f     %5.1f %5.1f %5.1f'
              % (low, low + 50, count, *(100 * v for v in obs), *(100 * v for v in pred)))
    print()
    print('material band  positions   observed w/d/l %      predicted w/d/l %')
    for band in MATERIAL_BANDS:
        obs = [0, 0, 0]
        pred = [0.0, 0.0, 0.0]
        for (s, m), c in cells.items():
            if band[0] <= m <= band[1]:
                p = chances(params, s, m)
                for i in range(3):
                    obs[i] += c[i]
                    pred[i] += sum(c) * p[i]
        n = sum(obs)
        if n:
            print('%5d..%-5d  %9d   %5.1f %5.1f %5.1f     %5.1f %5.1f %5.1f'
                  % (band[0], band[1], n, *(100 * v / n for v in obs), *(100 * v / n for v in pred)))
    if len(argv) == 4:
        write_svg(argv[3], cells, params)
        print('\nplot written to %s' % argv[3])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
