#!/usr/bin/python3
"""Checks that a change from numbers to names changed no number.

    /usr/bin/python3 tools/ids/check_same_numbers.py BASE Source/Ids/Tools.ids ...

For every C++ file of Source/ and tests/ that differs from the commit BASE, the
old and the working tree's text are compared token by token after each name of
the tables (and each constant the old headers or the file itself defined as such
a number) is written as its number, and comments, the includes of Ids/ headers
and the definitions of such constants are dropped. Prints the files whose tokens
still differ, with the first difference (those are the places to read by hand),
and exits 1 when there are any."""
import difflib
import re
import subprocess
import sys

if len(sys.argv) < 3:
    sys.exit(__doc__)
base, tables = sys.argv[1], sys.argv[2:]
names = {}
for t in tables:
    for line in open(t):
        f = line.split('#')[0].split()
        if len(f) == 2:
            names[f[0]] = int(f[1], 0) if re.match(r'(0x[0-9a-fA-F]+|\d+)$', f[1]) else names[f[1]]
# constants that headers define as numbers, at BASE and in the working tree
HEADER_CONSTANT = r'^\s*(inline|static) constexpr (int|UINT|unsigned int|PropertyId|DWORD|StringId) [A-Za-z][A-Za-z0-9_]+ = [0-9]+u?;'
def header_constants(*where):
    text = subprocess.run(['git', 'grep', '-hE', HEADER_CONSTANT, *where, '--', 'Source/*.h'],
                          capture_output=True, text=True).stdout
    found = {}
    for l in text.splitlines():
        m = re.search(r'constexpr (?:int|UINT|unsigned int|PropertyId|DWORD|StringId) ([A-Za-z][A-Za-z0-9_]+) = ([0-9]+)u?;', l)
        found.setdefault(m.group(1), int(m.group(2)))
    return {k: v for k, v in found.items() if k in names or k.startswith(('ID_TOOL_', 'IDS_', 'PROP_', 'kProp'))}
old_view = dict(names); old_view.update(header_constants(base))
new_view = dict(names)
for k, v in header_constants().items():
    new_view.setdefault(k, v)
TOK = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|[A-Za-z_]\w*|0[xX][0-9a-fA-F]+|\d+|\S')
def strip(text):
    text = re.sub(r'(?<=\d)u\b', '', text)
    text = re.sub(r'//[^\n]*|/\*.*?\*/', ' ', text, flags=re.S)
    return '\n'.join(l for l in text.split('\n') if not re.match(r'\s*#include "Ids/', l))
DECL = re.compile(r'(?:(?:inline|static)\s+)*constexpr\s+(?:int|UINT|unsigned int|StringId|PropertyId|DWORD)\s+(\w+)\s*=\s*(\w+)\s*;|^\s*(\w+)\s*=\s*(\w+)\s*,', re.M)
def tokens(text, names):
    text = strip(text)
    local = {}
    def value(v):
        if v in names: return names[v]
        if v in local: return local[v]
        if re.match(r'\d+$', v): return int(v)
        return None
    for m in DECL.finditer(text):
        n, v = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
        val = value(v)
        if val is None: continue
        if n in names or n.startswith(('IDS_', 'ID_TOOL_', 'PROP_', 'kProp')) or v in names \
                or (16384 <= val < 65536 and (n.startswith('k') or n.startswith('TOOL_'))):
            local[n] = val
    text = DECL.sub(lambda m: '' if (m.group(1) or m.group(3)) in local else m.group(0), text)
    text = re.sub(r'enum \w+ \{\s*\}\s*;', '', text)
    text = re.sub(r'namespace \{\s*\}', '', text)
    text = re.sub(r'\b(?:C\w+::)+(?=(?:PROP_|IDS_|ID_TOOL_|kProp)\w)', '', text)
    out = []
    for t in TOK.findall(text):
        if t in names: out.append(str(names[t]))
        elif t in local: out.append(str(local[t]))
        else: out.append(t)
    return out
files = subprocess.run(['git', 'diff', '--name-only', base, '--', 'Source', 'tests'], capture_output=True, text=True).stdout.split()
bad = 0
for f in files:
    if not re.search(r'\.(cpp|h)$', f): continue
    shown = subprocess.run(['git', 'show', f'{base}:{f}'], capture_output=True, text=True)
    if shown.returncode != 0:
        continue  # a new file: nothing to compare
    old = shown.stdout
    new = open(f).read()
    a, b = tokens(old, old_view), tokens(new, new_view)
    if a != b:
        bad += 1
        d = [x for x in difflib.unified_diff(a, b, lineterm='', n=3)][2:14]
        print('DIFF', f, ' '.join(d))
print(len(files), 'files changed,', bad, 'with other tokens')
sys.exit(1 if bad else 0)
