"""Classification windows of the engine's networks, cut the way the program's
callers cut them, labelled from the truth of engraved pages.

Every network gets its positives from the symbols it answers for and its
"none of these" windows (code 171) from boxes around other symbols, placed
the way its caller places a window around a candidate. Window geometry
follows the callers: the notehead window of three staff spaces, the
solid-notehead square of 3S + 1, the flag square of the staff height at the
stem, the trill square of twice the sign's larger side, and so on.
"""
from __future__ import annotations

import math
import random

# Class codes of every network in output order (as compiled into the engine).
NETWORKS = {
    "all": list(range(34, 60)) + list(range(66, 92)) + list(range(17, 27)) + list(range(2, 8)) + [13]
    + list(range(9, 13)) + list(range(14, 17)) + list(range(27, 34)) + list(range(60, 66)) + list(range(92, 96)),
    "dotNet": [15, 171],
    "flagNet": [202, 203, 204, 205, 206, 171],
    "musicalSymbolsNet": list(range(96, 113)) + list(range(114, 167)),
    "digitRecognitionNet": list(range(17, 27)),
    "noteheadsNet": [169, 170, 171],
    "pedalsNet": [158, 159, 171],
    "restsNet": [114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171],
    "semicircleTimeSignNet": [125, 126, 171],
    "shortTieNet": [207, 208, 171],
    "SimileMarkNet": [193, 171],
    "SingleDigitsNet": [18, 19, 20, 21, 22, 171],
    "solidNoteheadsNet": [169, 170, 171],
    "stemMiddlesNet": [191, 171],
    "stemNotesLinesNet": [169, 171],
    "stemNotesSpacesNet": [169, 171],
    "timeSignNumbersNet": [173, 174, 175, 176, 177, 178, 179, 180, 183, 171],
    "TrillNet": [201, 171],
    "wholeNotesNet": [97, 171],
    "wholeNotesOnLinesNet": [97, 171],
    "wholeNotesOnSpacesNet": [97, 171],
}
REJECT = 171

# Truth classes -> musical-symbols codes. Codes with a fixed meaning take the
# symbols they name; the codes the engine leaves open take families of other
# engraved shapes, so that the network has somewhere to put them.
MUSICAL_SYMBOLS = {
    "notehead_filled": 96, "notehead_whole": 97, "notehead_half": 98,
    "clef_G": 99, "clef_G8vb": 99, "clef_F": 100, "clef_C": 101, "clef_percussion": 102,
    "augmentation_dot": 103, "staccato": 103, "accent": 104, "tenuto": 105,
    "marcato_above": 106, "marcato_below": 106, "fermata_above": 107, "fermata_below": 107,
    "staccatissimo_wedge_above": 108, "staccatissimo_wedge_below": 108, "staccatissimo": 108,
    "flag_8th_up": 109, "flag_8th_down": 109, "flag_16th_up": 110, "flag_16th_down": 110,
    "flag_32nd_up": 110, "flag_32nd_down": 110, "flag_64th_up": 110, "flag_64th_down": 110,
    "dynamic_p": 111,
    "rest_whole": 112, "rest_half": 112, "rest_quarter": 114, "rest_8th": 115, "rest_16th": 116,
    "rest_32nd": 117, "rest_64th": 118, "rest_128th": 119,
    "sharp": 120, "flat": 121, "natural": 122, "double_flat": 123, "double_sharp": 124,
    "timesig_common": 125, "timesig_cut": 126,
    "dynamic_f": 133, "dynamic_pp": 134, "dynamic_ff": 135, "dynamic_mf": 136, "dynamic_mp": 136,
    "dynamic_sf": 137, "dynamic_sfz": 137, "dynamic_fp": 137, "tuplet_3": 138, "tuplet_5": 138,
    "tuplet_6": 138, "notehead_x": 139, "notehead_x_half": 139, "notehead_x_whole": 139,
    "repeat_dot": 140, "bracket_top": 141, "bracket_bottom": 141, "segno": 142, "coda": 143,
    "clef_tab": 144, "dynamic_ppp": 145, "dynamic_fff": 145, "trill": 146, "simile": 147,
    "mordent": 148, "turn": 149, "fermata_short": 150, "notehead_double_whole": 151, "breath": 157,
    "pedal_down": 158, "pedal_up": 159,
    # the same signs as the engravers name glyphs the truth has no class for:
    # short fermatas and the comma breath mark (SMuFL code points, LilyPond glyph names)
    "glyph_E4C4": 150, "glyph_E4C5": 150, "glyph_scripts.ushortfermata": 150,
    "glyph_scripts.dshortfermata": 150, "glyph_E4CE": 157, "glyph_scripts.rcomma": 157,
}
WHOLE_TIME_SIGNATURES = {
    (2, 2): 127, (2, 4): 128, (3, 4): 129, (4, 4): 130, (3, 8): 131, (6, 8): 132, (1, 2): 152,
    (5, 8): 153, (7, 8): 154, (9, 8): 155, (12, 8): 156, (5, 4): 160, (6, 4): 161, (7, 4): 162,
    (2, 1): 163, (4, 1): 164, (3, 2): 165, (4, 2): 166,
}
FLAG_COUNT = {"8th": 1, "16th": 2, "32nd": 3, "64th": 4, "128th": 5}
REST_CODES = {"rest_quarter": 114, "rest_8th": 115, "rest_16th": 116, "rest_32nd": 117,
              "rest_whole": 194, "rest_half": 194, "rest_quarter_classical": 195}
NOTEHEADS = {"notehead_filled": 169, "notehead_half": 170, "notehead_whole": 170}
TEXT_CLASSES = {"title", "subtitle", "composer", "part_name", "tempo_text", "lyric", "chord_symbol",
                "text_direction", "measure_number", "fret_number", "ending_number", "text"}


def label(net, code):
    return NETWORKS[net].index(code)


def xywh(symbol):
    x0, y0, x1, y1 = symbol["bbox"]
    return x0, y0, x1 - x0, y1 - y0


def centre(box):
    x, y, w, h = box
    return (2 * x + w - 1) // 2, (2 * y + h - 1) // 2


def square(cx, cy, side):
    return cx - side // 2, cy - side // 2, side, side


def notehead_window(box, s):
    """The square classification window around a notehead box: 3 spaces."""
    x, y, w, h = box
    half = s * 3 // 2
    return (2 * x + w - 1) // 2 - half, (2 * y + h - 1) // 2 - half, 2 * half, 2 * half


class Staff:
    def __init__(self, record):
        self.record = record
        self.space = max(2, int(round(record["staff_space"])))
        self.x_left, self.x_right = record["x_left"], record["x_right"]

    def lines_at(self, x):
        left, right = self.record["line_y"], self.record["line_y_right"]
        span = max(1.0, self.x_right - self.x_left)
        t = min(1.0, max(0.0, (x - self.x_left) / span))
        return [a + (b - a) * t for a, b in zip(left, right)]

    def height_at(self, x):
        ys = self.lines_at(x)
        return int(round(ys[-1] - ys[0])) + 1

    def position_y(self, x, p):
        """y of stave position p (0 the top line, one per half space downward)."""
        ys = self.lines_at(x)
        step = (ys[-1] - ys[0]) / max(1, len(ys) - 1) / 2.0
        return ys[0] + p * step

    def position_of(self, x, y):
        ys = self.lines_at(x)
        step = (ys[-1] - ys[0]) / max(1, len(ys) - 1) / 2.0
        return int(round((y - ys[0]) / step)) if step > 0 else 0


def merge_dynamic_letters(symbols):
    """Verovio draws a dynamic it has no single glyph for (sffz, sfp, rfz, ...)
    letter by letter, and the truth lists each letter glyph with its own
    box: an f inside sffz would become a window of a lone forte. Letters
    that abut on one staff become one word with the union box, as the
    LilyPond truth gives them (dynamic_sffz)."""
    letters = sorted((s for s in symbols if s["class"].startswith("dynamic_")), key=lambda s: s["bbox"][0])
    words = []  # [members]
    for s in letters:
        x0, y0, x1, y1 = s["bbox"]
        for members in words:
            w0, v0, w1, v1 = union(members)
            if members[0].get("staff") == s.get("staff") and \
                    min(y1, v1) - max(y0, v0) >= 0.5 * min(y1 - y0, v1 - v0) and \
                    x0 - w1 <= 0.25 * max(y1 - y0, v1 - v0):
                members.append(s)
                break
        else:
            words.append([s])
    words = [m for m in words if len(m) > 1]
    if not words:
        return symbols
    merged = {id(s) for m in words for s in m}
    return [s for s in symbols if id(s) not in merged] + [
        dict(m[0], bbox=union(m), **{"class": "dynamic_" + "".join(s["class"][len("dynamic_"):] for s in m)})
        for m in words]


def union(symbols):
    return [min(s["bbox"][0] for s in symbols), min(s["bbox"][1] for s in symbols),
            max(s["bbox"][2] for s in symbols), max(s["bbox"][3] for s in symbols)]


class Page:
    """The truth of one page with the lookups the windows need."""

    def __init__(self, truth):
        self.truth = truth
        self.width, self.height = truth["width"], truth["height"]
        self.staves = [Staff(s) for s in truth["staves"]]
        # Verovio lets a tall system run past the page's foot (41c: staves
        # down to y 5065 on a page 3300 high); the truth keeps what lies
        # there, the image does not, and their windows came out black.
        self.symbols = merge_dynamic_letters([s for s in truth["symbols"] if self.holds(s["bbox"])])
        self.by_class = {}
        for s in self.symbols:
            self.by_class.setdefault(s["class"], []).append(s)

    def staff_of(self, symbol):
        i = symbol.get("staff")
        if i is None or i >= len(self.staves) or not self.staves:
            return None
        return self.staves[i]

    def holds(self, bbox):
        """Whether a truth box [x0, y0, x1, y1] lies whole on the page image."""
        x0, y0, x1, y1 = bbox
        return 0 <= x0 < x1 <= self.width and 0 <= y0 < y1 <= self.height

    def inside(self, box):
        x, y, w, h = box
        return x >= 0 and y >= 0 and x + w <= self.width and y + h <= self.height and w > 0 and h > 0

    def of(self, *classes):
        out = []
        for c in classes:
            out.extend(self.by_class.get(c, []))
        return out


def stem_heads(page):
    """Pairs (stem, noteheads touching it) by geometry."""
    heads = page.of("notehead_filled", "notehead_half", "notehead_x", "notehead_x_half")
    pairs = []
    for stem in page.of("stem"):
        sx0, sy0, sx1, sy1 = stem["bbox"]
        touching = []
        for h in heads:
            hx0, hy0, hx1, hy1 = h["bbox"]
            if hx0 - 2 <= sx0 and sx1 <= hx1 + 2 and hy1 >= sy0 - 2 and hy0 <= sy1 + 2 and h.get("staff") == stem.get("staff"):
                touching.append(h)
        pairs.append((stem, touching))
    return pairs


def stem_flags(page, stem):
    sx0, sy0, sx1, sy1 = stem["bbox"]
    out = []
    for f in page.of(*[c for c in page.by_class if c.startswith("flag_")]):
        fx0, fy0, fx1, fy1 = f["bbox"]
        if abs(fx0 - sx0) <= 4 and fy0 <= sy1 + 2 and fy1 >= sy0 - 2:
            out.append(f)
    return out


def near(a, b, distance):
    ax, ay = a
    bx, by = b
    return abs(ax - bx) <= distance and abs(ay - by) <= distance


class Windows:
    """Collects (network, class index, box) for one page."""

    def __init__(self, page, rng):
        self.page = page
        self.rng = rng
        self.items = []

    def add(self, net, code, box):
        box = tuple(int(v) for v in box)
        if box[2] <= 0 or box[3] <= 0:
            return
        self.items.append((net, label(net, code), box))

    # Symbols that are not the ones a network answers for, as distractors.
    def others(self, exclude, limit):
        pool = []
        for s in self.page.symbols:
            c = s["class"]
            if c in exclude or c in TEXT_CLASSES or c == "char":
                continue
            if c in ("beam", "stem", "ledger_line", "slur", "tie", "barline_thin") and self.rng.random() > 0.15:
                continue
            pool.append(s)
        self.rng.shuffle(pool)
        return pool[:limit]


def add_page_windows(page, rng, windows):
    w = Windows(page, rng)
    noteheads(page, w)
    stems(page, w)
    flags(page, w)
    dots(page, w)
    rests(page, w)
    musical_symbols(page, w)
    time_signatures(page, w)
    ties(page, w)
    whole_notes(page, w)
    glyph_nets(page, w)
    characters(page, w)
    windows.extend(w.items)


def noteheads(page, w):
    heads = [s for s in page.of(*NOTEHEADS) if page.staff_of(s)]
    centres = [centre(xywh(h)) for h in page.of("notehead_filled", "notehead_half", "notehead_whole",
                                                "notehead_x", "notehead_x_half")]
    for h in heads:
        s = page.staff_of(h).space
        box = xywh(h)
        code = NOTEHEADS[h["class"]]
        w.add("noteheadsNet", code, notehead_window(box, s))
        cx, cy = centre(box)
        side = 3 * s + 1
        w.add("solidNoteheadsNet", code, (cx - side // 2, cy - side // 2, side, side))
    # Candidates that are not noteheads: other symbols, and points of stems
    # and beams away from any head.
    for o in w.others(set(NOTEHEADS) | {"notehead_x", "notehead_x_half", "notehead_x_whole"}, 3 * len(heads) // 4 + 10):
        st = page.staff_of(o)
        if not st:
            continue
        box = xywh(o)
        c = centre(box)
        if any(near(c, hc, st.space * 0.6) for hc in centres):
            continue
        w.add("noteheadsNet", REJECT, notehead_window(box, st.space))
        side = 3 * st.space + 1
        w.add("solidNoteheadsNet", REJECT, (c[0] - side // 2, c[1] - side // 2, side, side))


def stems(page, w):
    pairs = stem_heads(page)
    for stem, heads in pairs:
        st = page.staff_of(stem)
        if not st:
            continue
        s = st.space
        box = xywh(stem)
        cx, cy = centre(box)
        if box[3] > 2 * s:
            # The middle of a stem, and a little up or down along it.
            for dy in (0, w.rng.randint(-box[3] // 4, box[3] // 4)):
                w.add("stemMiddlesNet", 191, square(cx, cy + dy, 3 * s))
        # Noteheads beside the stem, by line or space.
        stem_cx = cx
        hw = 0
        for h in heads:
            if h["class"] not in ("notehead_filled", "notehead_half"):
                continue
            hb = xywh(h)
            hw = max(hw, hb[2])
            p = h.get("staff_position")
            if p is None:
                continue
            hcx = centre(hb)[0]
            bx = hb[0] + hb[2] - s if hcx < stem_cx else hb[0]
            net = "stemNotesLinesNet" if p % 2 == 0 else "stemNotesSpacesNet"
            w.add(net, 169, notehead_window((bx, hb[1], s, hb[3]), s))
        # Positions along the stem without a head.
        if not heads or hw == 0:
            continue
        head_ps = {h.get("staff_position") for h in heads}
        top, bottom = box[1], box[1] + box[3]
        p0 = st.position_of(cx, top)
        p1 = st.position_of(cx, bottom)
        for p in range(p0, p1 + 1):
            if any(hp is not None and abs(hp - p) <= 1 for hp in head_ps):
                continue
            if w.rng.random() < 0.5:
                continue
            y = int(round(st.position_y(cx, p)))
            side = w.rng.choice((0, 1))
            bx = box[0] - s if side == 0 else box[0]
            net = "stemNotesLinesNet" if p % 2 == 0 else "stemNotesSpacesNet"
            w.add(net, REJECT, notehead_window((bx, y - s // 2, s, s), s))
    # Vertical strokes that are not stems.
    for o in page.of("barline_thin", "barline_thick", "sharp", "natural", "flat", "clef_G", "clef_F", "clef_C",
                     "rest_quarter", "rest_8th", "timesig_4", "timesig_2", "brace", "tenuto", "accent",
                     "notehead_filled", "notehead_half", "ledger_line", "augmentation_dot", "fermata_above"):
        st = page.staff_of(o)
        if not st or (o["class"] in ("notehead_filled",) and w.rng.random() < 0.9):
            continue
        cx, cy = centre(xywh(o))
        w.add("stemMiddlesNet", REJECT, square(cx, cy, 3 * st.space))
    for beam in page.of("beam"):
        st = page.staff_of(beam)
        if st and w.rng.random() < 0.15:
            cx, cy = centre(xywh(beam))
            w.add("stemMiddlesNet", REJECT, square(cx, cy, 3 * st.space))
    stroke_rejects(page, w)


# Symbols whose upright strokes the stem pass's scan takes for stems it
# cannot settle and asks the stem-middle network about: letters of words,
# digits, dynamics and the long strokes of clefs.
STROKE_SYMBOLS = ("char", "dynamic_p", "dynamic_f", "dynamic_pp", "dynamic_ff", "dynamic_mf", "dynamic_mp",
                  "dynamic_sf", "dynamic_sfz", "dynamic_fp", "dynamic_ppp", "dynamic_fff", "clef_G", "clef_G8vb",
                  "clef_F", "clef_C", "fingering", "tuplet_3", "tuplet_5", "tuplet_6") + tuple(
                      "timesig_%d" % d for d in range(10))


def stroke_rejects(page, w):
    """Windows the stem pass cuts around a stroke of a symbol that is no
    stem: centred at a column of the symbol and a row of it (a clef's stroke
    is as long as the staff). A random generator of its own, so that the
    windows drawn after these stay as they were."""
    rng = random.Random("stroke-rejects-%d-%d" % (page.width, len(page.symbols)))
    for o in page.of(*STROKE_SYMBOLS):
        st = page.staff_of(o)
        if not st or (o["class"] == "char" and rng.random() < 0.5):
            continue
        x0, y0, x1, y1 = o["bbox"]
        cx = rng.randint(x0, max(x0, x1 - 1))
        cy = rng.randint(y0, max(y0, y1 - 1)) if o["class"].startswith("clef") else (y0 + y1) // 2
        w.add("stemMiddlesNet", REJECT, square(cx, cy, 3 * st.space))


def flags(page, w):
    for stem, heads in stem_heads(page):
        st = page.staff_of(stem)
        if not st or not heads:
            continue
        sb = xywh(stem)
        scx = centre(sb)[0]
        side = st.height_at(scx)
        fl = stem_flags(page, stem)
        if fl:
            count = max(FLAG_COUNT.get(f["class"].split("_")[1], 0) for f in fl)
            union = [min(f["bbox"][0] for f in fl), min(f["bbox"][1] for f in fl),
                     max(f["bbox"][2] for f in fl), max(f["bbox"][3] for f in fl)]
            fcy = (union[1] + union[3] - 1) // 2
            if 1 <= count <= 5:
                w.add("flagNet", 201 + count, (scx - side // 2, fcy - side // 2, side, side))
        elif w.rng.random() < 0.5:
            # Where the flags would hang: the end of the stem away from its heads.
            heads_cy = sum(centre(xywh(h))[1] for h in heads) / len(heads)
            stem_cy = sb[1] + sb[3] / 2
            fcy = sb[1] + st.space * 3 // 2 if heads_cy > stem_cy else sb[1] + sb[3] - st.space * 3 // 2
            w.add("flagNet", REJECT, (scx - side // 2, int(fcy) - side // 2, side, side))


def dots(page, w):
    dots_ = page.of("augmentation_dot")
    for d in dots_:
        st = page.staff_of(d)
        if st:
            cx, cy = centre(xywh(d))
            w.add("dotNet", 15, square(cx, cy, st.height_at(cx)))
    dot_centres = [centre(xywh(d)) for d in dots_ + page.of("staccato", "repeat_dot")]
    for o in w.others({"augmentation_dot", "staccato", "repeat_dot"}, len(dots_) + 10):
        st = page.staff_of(o)
        if not st:
            continue
        cx, cy = centre(xywh(o))
        if any(near((cx, cy), c, st.space // 2) for c in dot_centres):
            continue
        w.add("dotNet", REJECT, square(cx, cy, st.height_at(cx)))
    # Beside noteheads without a dot.
    for h in page.of("notehead_filled", "notehead_half"):
        st = page.staff_of(h)
        if not st or w.rng.random() > 0.15:
            continue
        x, y, ww, hh = xywh(h)
        cx, cy = x + ww + st.space * 2 // 3, y + hh // 2 + w.rng.choice((0, -st.space // 2))
        if any(near((cx, cy), c, st.space // 2) for c in dot_centres):
            continue
        w.add("dotNet", REJECT, square(cx, cy, st.height_at(cx)))


def rests(page, w):
    rest_list = [r for r in page.of(*REST_CODES) if page.staff_of(r)]
    for r in rest_list:
        st = page.staff_of(r)
        box = xywh(r)
        cx, cy = centre(box)
        side = st.height_at(cx)
        w.add("restsNet", REST_CODES[r["class"]], square(cx, cy, side))
        if r["class"] in ("rest_quarter", "rest_8th") and box[3] > st.space:
            # A quarter or eighth rest found in two pieces: the block is its
            # upper or lower part (197, 198 of a quarter rest; 199, 200 of an
            # eighth rest, its hook and its slanted stem).
            upper = (box[0], box[1], box[2], box[3] * 11 // 20)
            lower = (box[0], box[1] + box[3] * 9 // 20, box[2], box[3] - box[3] * 9 // 20)
            codes = (197, 198) if r["class"] == "rest_quarter" else (199, 200)
            for code, part in zip(codes, (upper, lower)):
                pcx, pcy = centre(part)
                w.add("restsNet", code, square(pcx, pcy, side))
    for o in w.others(set(REST_CODES) | {"rest_64th"}, len(rest_list) + 20):
        st = page.staff_of(o)
        if not st:
            continue
        cx, cy = centre(xywh(o))
        w.add("restsNet", REJECT, square(cx, cy, st.height_at(cx)))


def jitter(rng, box, amount=1):
    x, y, ww, hh = box
    dx0, dy0, dx1, dy1 = (rng.randint(-amount, amount) for _ in range(4))
    return x + dx0, y + dy0, max(1, ww - dx0 + dx1), max(1, hh - dy0 + dy1)


def musical_symbols(page, w):
    for s in page.symbols:
        code = MUSICAL_SYMBOLS.get(s["class"])
        if code is None:
            continue
        if s["class"] == "notehead_filled" and w.rng.random() > 0.1:
            continue
        box = xywh(s)
        w.add("musicalSymbolsNet", code, box)
        w.add("musicalSymbolsNet", code, jitter(w.rng, box, 1))
        # Key-signature accidentals are also checked in a band three
        # positions above and below.
        st = page.staff_of(s)
        if st and s["class"] in ("sharp", "natural", "flat") and s.get("role") == "key_signature":
            d = (st.space + 1) // 3
            cx, cy = centre(box)
            p = st.position_of(cx, cy)
            y0 = int(st.position_y(cx, p - 3))
            y1 = int(st.position_y(cx, p + 3))
            w.add("musicalSymbolsNet", code, (box[0] - d, y0, box[2] + 2 * d, y1 - y0 + 1))
    for pair, code in whole_time_signatures(page):
        w.add("musicalSymbolsNet", code, pair)


def time_signature_groups(page):
    """Numeric time signatures: per staff, the digits of the upper and the lower numeral.

    A digit belongs to the signature before it when it starts within half a
    staff space of that signature's ink (the digits of a numeral abut, and the
    lower numeral lies under the upper one); a signature with only an upper or
    only a lower numeral joins a neighbour within two spaces, as the parts of
    a compound signature such as 3+2/8 do (the plus sign has no truth)."""
    digits = [s for s in page.symbols if s["class"].startswith("timesig_") and s["class"][8:].isdigit()]
    by_staff = {}
    for d in digits:
        if page.staff_of(d):
            by_staff.setdefault(d["staff"], []).append(d)
    out = []
    for staff_index, members in by_staff.items():
        st = page.staves[staff_index]
        members.sort(key=lambda m: m["bbox"][0])
        clusters = []  # [members, right edge]
        for m in members:
            if clusters and m["bbox"][0] <= clusters[-1][1] + st.space / 2:
                clusters[-1][0].append(m)
                clusters[-1][1] = max(clusters[-1][1], m["bbox"][2])
            else:
                clusters.append([[m], m["bbox"][2]])
        signatures = []
        for group, right in clusters:
            mid = middle_line(st, group)
            whole = any(centre_y(m) < mid for m in group) and any(centre_y(m) >= mid for m in group)
            if signatures and group[0]["bbox"][0] <= signatures[-1][2] + 2 * st.space and \
                    not (whole and signatures[-1][1]):
                signatures[-1][0].extend(group)
                signatures[-1][1] = True
                signatures[-1][2] = max(signatures[-1][2], right)
            else:
                signatures.append([list(group), whole, right])
        for group, _, _ in signatures:
            mid = middle_line(st, group)
            upper = sorted([m for m in group if centre_y(m) < mid], key=lambda m: m["bbox"][0])
            lower = sorted([m for m in group if centre_y(m) >= mid], key=lambda m: m["bbox"][0])
            if upper and lower:
                out.append((st, upper, lower, int(round(mid)), st.space))
    return out


def middle_line(st, members):
    x0 = min(m["bbox"][0] for m in members)
    lines = st.lines_at(x0)
    return lines[len(lines) // 2]


def centre_y(m):
    return (m["bbox"][1] + m["bbox"][3]) / 2


def numeral(members, space):
    """The number the digits write, or None for parts of a compound numeral
    (3+2: a gap wider than half a space between two digits)."""
    for a, b in zip(members, members[1:]):
        if b["bbox"][0] - a["bbox"][2] > space / 2:
            return None
    return int("".join(m["class"][8:] for m in members))


def union_box(symbols):
    x0 = min(s["bbox"][0] for s in symbols)
    y0 = min(s["bbox"][1] for s in symbols)
    x1 = max(s["bbox"][2] for s in symbols)
    y1 = max(s["bbox"][3] for s in symbols)
    return x0, y0, x1 - x0, y1 - y0


def whole_time_signatures(page):
    out = []
    for st, upper, lower, mid, space in time_signature_groups(page):
        code = WHOLE_TIME_SIGNATURES.get((numeral(upper, space), numeral(lower, space)))
        if code:
            out.append((union_box(upper + lower), code))
    return out


TIME_NUMERALS = {2: 173, 3: 174, 4: 175, 5: 176, 6: 177, 7: 178, 8: 179, 9: 180, 12: 183}


def time_numeral_windows(st, b, mid):
    u = (st.space + 1) // 4
    x, y, ww, hh = b
    upper = (x - u, y - u, ww + 2 * u, mid + u - (y - u) + 1)
    lower = (x - u, mid - u, ww + 2 * u, y + hh + u - (mid - u))
    return upper, lower


def column_runs(upper, lower):
    """The signature's digits in runs of columns that overlap, each with the
    upper and the lower digits it holds. The locator boxes a numeric
    signature by the unbroken run of inked columns it meets: a compound
    numerator (3+2, 5+3+1) over a one-digit denominator is no one box, and
    the denominator's box is its own columns and those of what stands over
    it (the middle digit or plus sign), not the whole signature's width."""
    runs = []  # [x0, x1, upper digits, lower digits]
    for m, is_upper in sorted([(m, True) for m in upper] + [(m, False) for m in lower],
                              key=lambda e: e[0]["bbox"][0]):
        x0, x1 = m["bbox"][0], m["bbox"][2]
        if runs and x0 < runs[-1][1]:
            runs[-1][1] = max(runs[-1][1], x1)
        else:
            runs.append([x0, x1, [], []])
        runs[-1][2 if is_upper else 3].append(m)
    return runs


def time_signatures(page, w):
    groups = time_signature_groups(page)
    for st, upper, lower, mid, space in groups:
        b = union_box(upper + lower)
        runs = column_runs(upper, lower)
        if len(runs) == 1:
            up, low = time_numeral_windows(st, b, mid)
            w.add("timeSignNumbersNet", TIME_NUMERALS.get(numeral(upper, space), REJECT), up)
            w.add("timeSignNumbersNet", TIME_NUMERALS.get(numeral(lower, space), REJECT), low)
        for x0, x1, run_upper, run_lower in runs if len(runs) > 1 else []:
            # Only a run with a lower numeral is boxed (the locator wants
            # ink in the lower spaces at the box's middle); over it stands
            # the numerator's digit or its plus sign, which has no truth.
            if not run_lower:
                continue
            up, low = time_numeral_windows(st, (x0, b[1], x1 - x0, b[3]), mid)
            w.add("timeSignNumbersNet", TIME_NUMERALS.get(numeral(run_upper, space), REJECT) if run_upper else REJECT, up)
            w.add("timeSignNumbersNet", TIME_NUMERALS.get(numeral(run_lower, space), REJECT), low)
        # The semicircle test sees numeric signatures too.
        semicircle(page, w, b, REJECT)
    for s in page.of("timesig_common", "timesig_cut"):
        semicircle(page, w, xywh(s), 125 if s["class"] == "timesig_common" else 126)
    # Other things at the head of a measure: clefs, key signatures, notes.
    for o in page.of("clef_G", "clef_F", "clef_C", "sharp", "flat", "natural", "notehead_filled", "notehead_half",
                     "rest_quarter", "rest_half", "rest_whole", "barline_thin", "augmentation_dot", "rest_8th"):
        st = page.staff_of(o)
        if not st or w.rng.random() > (0.05 if o["class"] == "notehead_filled" else 0.3):
            continue
        x, y, ww, hh = xywh(o)
        lines = st.lines_at(x)
        top, bottom = int(lines[0]), int(lines[-1])
        mid = int(round(lines[len(lines) // 2]))
        b = (x, top, max(ww, st.space), bottom - top + 1)
        up, low = time_numeral_windows(st, b, mid)
        w.add("timeSignNumbersNet", REJECT, up if w.rng.random() < 0.5 else low)
        semicircle(page, w, (x, y, ww, hh), REJECT)


def semicircle(page, w, c, code):
    st = None
    for s in page.staves:
        lines = s.lines_at(c[0])
        if lines[0] - s.space <= c[1] + c[3] / 2 <= lines[-1] + s.space:
            st = s
            break
    if not st:
        return
    lines = st.lines_at(c[0])
    top = int(round(lines[0]))
    staff_h = int(round(lines[-1])) - top + 1
    x, y, ww, hh = c
    e = staff_h - ww
    if e > 0:
        x, ww = x - e // 2, ww + e
    w.add("semicircleTimeSignNet", code, (x, top, ww, staff_h))


def tie_direction(page_image, box):
    """207 for a tie below the notes (middle lower than the ends), 208 for one above."""
    if page_image is None:
        return None
    x, y, ww, hh = box
    import numpy as np
    region = page_image[y:y + hh, x:x + ww] < 128
    if region.size == 0 or not region.any():
        return None
    cols = region.shape[1]
    def mean_row(c0, c1):
        part = region[:, c0:c1]
        rows = np.nonzero(part)[0]
        return rows.mean() if rows.size else None
    ends = [mean_row(0, max(1, cols // 6)), mean_row(cols - max(1, cols // 6), cols)]
    middle = mean_row(cols * 2 // 5, max(cols * 2 // 5 + 1, cols * 3 // 5))
    if middle is None or None in ends:
        return None
    return 207 if middle > sum(ends) / 2 else 208


def ties(page, w):
    arcs = [s for s in page.of("tie", "slur") if page.staff_of(s)]
    for a in arcs:
        st = page.staff_of(a)
        box = xywh(a)
        cx, cy = centre(box)
        side = st.height_at(cx)
        if box[2] > 3 * side // 2:
            continue
        code = tie_direction(page.image, box)
        if code:
            w.add("shortTieNet", code, square(cx, cy, side))
    for o in w.others({"tie", "slur"}, len(arcs) + 10):
        st = page.staff_of(o)
        if st:
            cx, cy = centre(xywh(o))
            w.add("shortTieNet", REJECT, square(cx, cy, st.height_at(cx)))


def whole_notes(page, w):
    for h in page.of("notehead_whole"):
        st = page.staff_of(h)
        if not st:
            continue
        box = xywh(h)
        w.add("wholeNotesNet", 97, box)
        w.add("wholeNotesNet", 97, jitter(w.rng, box, 2))
        cx, cy = centre(box)
        side = 2 * (3 * st.space // 2)
        p = h.get("staff_position", st.position_of(cx, cy))
        w.add("wholeNotesOnLinesNet" if p % 2 == 0 else "wholeNotesOnSpacesNet", 97, square(cx, cy, side))
    for o in w.others({"notehead_whole", "notehead_double_whole"}, 40):
        st = page.staff_of(o)
        if not st:
            continue
        box = xywh(o)
        if box[2] > 4 * st.space or box[3] > 4 * st.space:
            continue
        w.add("wholeNotesNet", REJECT, box)
        cx, cy = centre(box)
        side = 2 * (3 * st.space // 2)
        p = st.position_of(cx, cy)
        w.add("wholeNotesOnLinesNet" if p % 2 == 0 else "wholeNotesOnSpacesNet", REJECT, square(cx, cy, side))
    for h in page.of("notehead_half"):
        st = page.staff_of(h)
        if not st:
            continue
        box = xywh(h)
        w.add("wholeNotesNet", REJECT, box)
        cx, cy = centre(box)
        p = h.get("staff_position", 0)
        side = 2 * (3 * st.space // 2)
        w.add("wholeNotesOnLinesNet" if p % 2 == 0 else "wholeNotesOnSpacesNet", REJECT, square(cx, cy, side))


def glyph_nets(page, w):
    """Pedal marks, trills, measure repeats and fingering digits."""
    pedal_codes = {"pedal_down": 158, "pedal_up": 159}
    for s in page.of(*pedal_codes):
        w.add("pedalsNet", pedal_codes[s["class"]], pedal_window(xywh(s)))
    for o in page.of("dynamic_p", "dynamic_f", "dynamic_mf", "dynamic_mp", "dynamic_pp", "dynamic_ff",
                     "dynamic_sf", "dynamic_sfz", "dynamic_fp", "fermata_below", "fermata_above", "fermata_short",
                     "breath", "accent", "rest_quarter", "clef_F", "trill", "segno", "coda"):
        w.add("pedalsNet", REJECT, pedal_window(xywh(o)))
    for s in page.of("trill"):
        w.add("TrillNet", 201, trill_window(xywh(s)))
    for o in page.of("dynamic_p", "dynamic_f", "dynamic_mf", "dynamic_mp", "dynamic_sf", "dynamic_fp",
                     "fermata_above", "accent", "marcato_above", "tuplet_3", "pedal_down", "mordent", "turn",
                     "segno", "coda", "staccatissimo_wedge_above", "tenuto"):
        w.add("TrillNet", REJECT, trill_window(xywh(o)))
    for s in page.of("simile"):
        st = page.staff_of(s)
        if st:
            cx, cy = centre(xywh(s))
            w.add("SimileMarkNet", 193, square(cx, cy, st.height_at(cx) + 1))
    for o in w.others({"simile"}, 30):
        st = page.staff_of(o)
        if st:
            cx, cy = centre(xywh(o))
            lines = st.lines_at(cx)
            w.add("SimileMarkNet", REJECT, square(cx, int((lines[0] + lines[-1]) / 2), st.height_at(cx) + 1))
    # Every tuplet number a probe near a note may meet, not only 3, 5 and 6
    # (the suite's 2, 4 and 7 gave no window at all); a number past 5, or
    # of two digits, is none of these.
    for s in page.of("fingering", *TUPLET_NUMBERS):
        digit = int(s.get("text") or s["class"].split("_")[1])
        code = 17 + digit if 1 <= digit <= 5 else REJECT
        w.add("SingleDigitsNet", code, digit_probe(xywh(s)))
    for o in page.of("augmentation_dot", "staccato", "accent", "tenuto", "sharp", "flat", "natural",
                     "rest_8th", "notehead_filled", "fermata_above", "staccatissimo_wedge_above"):
        if w.rng.random() < (0.03 if o["class"] == "notehead_filled" else 0.3):
            w.add("SingleDigitsNet", REJECT, digit_probe(xywh(o)))


TUPLET_NUMBERS = tuple("tuplet_%d" % n for n in range(1, 20))


def pedal_window(box):
    x, y, ww, hh = box
    m = max(ww, hh)
    if ww <= hh:
        x -= (hh - ww) // 2
    else:
        y -= (ww - hh) // 2
    g = m // 8
    return x - g, y - g, m + 2 * g, m + 2 * g


def trill_window(box):
    x, y, ww, hh = box
    k = 2 * max(ww, hh)
    cx, cy = (2 * x - 1 + ww) // 2, (2 * y - 1 + hh) // 2
    return cx - k // 2, cy - k // 2, k, k


def digit_probe(box):
    x, y, ww, hh = box
    a = (6 * max(ww, hh) + 2) // 4
    cx, cy = (2 * x + ww - 1) // 2, (2 * y + hh - 1) // 2
    return cx - a // 2, cy - a // 2, a, a


def has_ink(image, box):
    """Whether the box holds a pixel darker than 128 (what the text
    recogniser takes as ink)."""
    x, y, ww, hh = box
    x0, y0 = max(0, x), max(0, y)
    return bool((image[y0:y + hh, x0:x + ww] < 128).any())


def characters(page, w):
    """Single characters with their tight boxes (from the text segmentation).
    A character with no ink in its box on the image the windows are cut from
    (page.cut_image: a thin mark that a scan-like copy's blur and threshold
    wiped out, a backtick or an underscore at a small size) gives no window:
    the program cuts characters from their ink and never sees one there, and
    a white window labelled as a character teaches nothing. The random
    numbers are drawn all the same, so that the other windows stay as
    they were."""
    image = getattr(page, "cut_image", None)
    for s in page.of("char"):
        ch = s["text"]
        code = ord(ch) - 31
        if code in NETWORKS["all"]:
            box = xywh(s)
            inked = image is None or has_ink(image, box)
            if inked:
                w.add("all", code, box)
            if w.rng.random() < 0.5:
                jittered = jitter(w.rng, box, 1)
                if inked:
                    w.add("all", code, jittered)
            if inked and 17 <= code <= 26:
                w.add("digitRecognitionNet", code, box)
                digit = code - 17
                w.add("SingleDigitsNet", 17 + digit if 1 <= digit <= 5 else REJECT, digit_probe(box))
