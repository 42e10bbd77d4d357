#!/usr/bin/python3
"""Trains the small picture classifiers of recognition over the 183 glyph
features: the jump-sign classifier (segno 'S', coda 'C', other ink '0') and
the grace-note classifier (a grace note '1', other ink '0').

Every blob (jump) or zone (grace) that `omrdev jumpsigns --features` or
`omrdev gracenotes --features` offers on engraved pages with truth is
labelled by the truth it matches, and one-against-the-rest logistic
regressions over the features, scaled onto the training range, give each
class its weights and bias. The tables are written as
Source/Recognition/Locators/JumpSignTables.inc or GraceNoteTables.inc.

    tools/trainer/picture_classifier.py jump|grace OMRDEV CORPUS... [--held-out CORPUS...]

A corpus is a folder of pages with truth (scripts/groundtruth engrave or
generate). Pages of tests/tools/omrdev/pages/jump-signs.musicxml give the
signs (LilyPond's come in its truth as text marks: their kind is read from
the score, bar by bar); grace notes are the heads of a page narrower than
0.85 of its median head (pages of grace-notes.musicxml); any other pages
give only other ink.
"""
import glob
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The classes in the order the program's classifiers hold their tables.
KINDS = {'jump': (['C', 'S', '0'], 'jumpsigns', 'JumpSign'), 'grace': (['0', '1', '2'], 'gracenotes', 'GraceNote')}
LABELS = []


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


def grace_heads(truth_path):
    d = json.load(open(truth_path))
    symbols = d['symbols'] if isinstance(d, dict) else d
    heads = [s['bbox'] for s in symbols if s['class'].startswith('notehead')]
    if not heads:
        return []
    widths = sorted(b[2] - b[0] for b in heads)
    median = widths[len(widths) // 2]
    return [(b, '1') for b in heads if b[2] - b[0] < 0.85 * median]


def covers(zone, box):
    w = min(zone[2], box[2]) - max(zone[0], box[0])
    h = min(zone[3], box[3]) - max(zone[1], box[1])
    return w > 0 and h > 0 and 2 * w * h >= (box[2] - box[0]) * (box[3] - box[1])


def samples(omrdev, corpus, kind):
    xs, ys = [], []
    command = KINDS[kind][1]
    score_file = os.path.join(ROOT, 'tests/tools/omrdev/pages/jump-signs.musicxml')
    for tif in sorted(glob.glob(os.path.join(corpus, 'pages', '*-g4.tif'))):
        truth = tif.replace('-g4.tif', '.json')
        if not os.path.exists(truth):
            continue
        signs = truth_signs(truth, score_file) if kind == 'jump' else grace_heads(truth)
        out = subprocess.run([omrdev, command, tif, '--no-deskew', '--features'], capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            if not line.startswith('blob '):
                continue
            v = line.split()
            box = [int(t) for t in v[1:5]]
            label = '0'
            for b, sign in signs:
                if (overlap(box, b) > 0.5) if kind == 'jump' else covers(box, b):
                    label = sign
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
    if len(args) < 3 or args[0] not in KINDS:
        sys.exit(__doc__)
    kind, omrdev, rest = args[0], args[1], args[2:]
    LABELS[:] = KINDS[kind][0]
    name = KINDS[kind][2]
    held = rest[rest.index('--held-out') + 1:] if '--held-out' in rest else []
    corpora = rest[:rest.index('--held-out')] if '--held-out' in rest else rest
    xs, ys = zip(*[samples(omrdev, c, kind) for c in corpora])
    x, y = np.concatenate([a for a in xs if len(a)]), np.concatenate([a for a in ys if len(a)])
    tables = train(x, y)
    report('training', x, y, tables)
    for c in held:
        hx, hy = samples(omrdev, c, kind)
        if len(hx):
            report('held-out ' + os.path.basename(c.rstrip('/')), hx, hy, tables)
    scale, offset, w, bias = tables
    out = os.path.join(ROOT, 'Source/Recognition/Locators/%sTables.inc' % name)
    with open(out, 'w') as f:
        f.write('// Trained by tools/trainer/picture_classifier.py %s; regenerate, do not edit.\n' % kind)
        f.write(table('k%sScale' % name, scale) + table('k%sOffset' % name, offset))
        f.write(table('k%sWeights' % name, w.reshape(-1)) + table('k%sBias' % name, bias))
    print('wrote', out)


if __name__ == '__main__':
    main()
