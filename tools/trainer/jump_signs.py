#!/usr/bin/python3
"""Trains the jump-sign classifier (segno 'S', coda 'C', other ink '0').

Every blob that `omrdev jumpsigns --features` offers on engraved pages with
truth is labelled by the truth box it matches (segno, coda, or neither), and
one-against-the-rest logistic regressions over the 183 glyph features, scaled
onto the training range, give each class its weights and bias. The tables are
written as Source/Recognition/Locators/JumpSignTables.inc.

    tools/trainer/jump_signs.py OMRDEV CORPUS... [--held-out CORPUS...]

A corpus is a folder of pages with truth (scripts/groundtruth engrave or
generate); pages of tests/tools/omrdev/pages/jump-signs.musicxml give the
signs, any other pages give only other ink. LilyPond's signs come in its
truth as text marks: their kind is read from the score, bar by bar.
"""
import glob
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LABELS = ['C', 'S', '0']


def bar_kinds(score_path):
    kinds = {}
    if not os.path.exists(score_path):
        return kinds
    for m in ET.parse(score_path).getroot().iter('measure'):
        for d in m.iter('direction-type'):
            if d.find('segno') is not None:
                kinds[int(m.get('number'))] = 'S'
            elif d.find('coda') is not None:
                kinds[int(m.get('number'))] = 'C'
    return kinds


def truth_signs(truth_path, scores):
    d = json.load(open(truth_path))
    symbols = d['symbols'] if isinstance(d, dict) else d
    signs = []
    for s in symbols:
        if s['class'] in ('segno', 'coda'):
            signs.append((s['bbox'], 'S' if s['class'] == 'segno' else 'C'))
    if not signs and 'jump-signs' in os.path.basename(truth_path):
        kinds = bar_kinds(scores)
        for s in symbols:
            if s['class'] == 'text' and s.get('measure') in kinds:
                signs.append((s['bbox'], kinds[s['measure']]))
    return signs


def overlap(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    if w <= 0 or h <= 0:
        return 0.0
    inter = w * h
    return inter / float((a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter)


def samples(omrdev, corpus):
    xs, ys = [], []
    score_file = os.path.join(ROOT, 'tests/tools/omrdev/pages/jump-signs.musicxml')
    for tif in sorted(glob.glob(os.path.join(corpus, 'pages', '*-g4.tif'))):
        truth = tif.replace('-g4.tif', '.json')
        if not os.path.exists(truth):
            continue
        signs = truth_signs(truth, score_file)
        out = subprocess.run([omrdev, 'jumpsigns', tif, '--no-deskew', '--features'], capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            if not line.startswith('blob '):
                continue
            v = line.split()
            box = [int(t) for t in v[1:5]]
            label = '0'
            for b, kind in signs:
                if overlap(box, b) > 0.5:
                    label = kind
            xs.append([float(t) for t in v[5:]])
            ys.append(LABELS.index(label))
    return np.array(xs), np.array(ys)


def train(x, y, steps=4000, rate=0.5, l2=1e-3):
    lo, hi = x.min(axis=0), x.max(axis=0)
    span = np.where(hi > lo, hi - lo, 1.0)
    scale, offset = 1.0 / span, -lo / span
    f = x * scale + offset
    w = np.zeros((f.shape[1], 3))
    b = np.zeros(3)
    for c in range(3):
        t = (y == c).astype(float)
        # The rare classes weigh as much as the other ink.
        weight = np.where(t > 0, 0.5 / max(t.sum(), 1), 0.5 / max((1 - t).sum(), 1))
        wc, bc = np.zeros(f.shape[1]), 0.0
        for _ in range(steps):
            p = 1 / (1 + np.exp(-(f @ wc + bc)))
            g = (p - t) * weight
            wc -= rate * (f.T @ g + l2 * wc)
            bc -= rate * g.sum()
        w[:, c], b[c] = wc, bc
    return scale, offset, w, -b


def classify(x, scale, offset, w, bias):
    s = (x * scale + offset) @ w - bias
    best = np.argmax(s, axis=1)
    return np.where(s[np.arange(len(s)), best] > 0, best, 2)


def report(name, x, y, tables):
    got = classify(x, *tables)
    for c, label in enumerate(LABELS):
        n = (y == c).sum()
        print('%s %s: %d of %d right, %d taken for it wrongly' % (name, label, ((got == c) & (y == c)).sum(), n,
                                                                  ((got == c) & (y != c)).sum()))


def table(name, values, per=4):
    rows = ['    ' + ', '.join('%.9g' % v for v in values[i:i + per]) + ',' for i in range(0, len(values), per)]
    return 'const double %s[%d] = {\n%s\n};\n' % (name, len(values), '\n'.join(rows))


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    omrdev, rest = args[0], args[1:]
    held = rest[rest.index('--held-out') + 1:] if '--held-out' in rest else []
    corpora = rest[:rest.index('--held-out')] if '--held-out' in rest else rest
    xs, ys = zip(*[samples(omrdev, c) for c in corpora])
    x, y = np.concatenate([a for a in xs if len(a)]), np.concatenate([a for a in ys if len(a)])
    tables = train(x, y)
    report('training', x, y, tables)
    for c in held:
        hx, hy = samples(omrdev, c)
        if len(hx):
            report('held-out ' + os.path.basename(c.rstrip('/')), hx, hy, tables)
    scale, offset, w, bias = tables
    out = os.path.join(ROOT, 'Source/Recognition/Locators/JumpSignTables.inc')
    with open(out, 'w') as f:
        f.write('// Trained by tools/trainer/jump_signs.py; regenerate, do not edit.\n')
        f.write(table('kJumpSignScale', scale) + table('kJumpSignOffset', offset))
        f.write(table('kJumpSignWeights', w.reshape(-1)) + table('kJumpSignBias', bias))
    print('wrote', out)


if __name__ == '__main__':
    main()
