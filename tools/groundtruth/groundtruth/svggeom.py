"""Geometry of SVG elements: affine transforms and exact bounding boxes of
paths (lines, quadratic and cubic Bezier curves, arcs approximated by
sampling), polygons, rectangles and ellipses."""
from __future__ import annotations

import math
import re

Box = tuple  # (x0, y0, x1, y1)

IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)  # a b c d e f as in SVG matrix()


def multiply(m, n):
    """m applied after n (m * n)."""
    a, b, c, d, e, f = m
    a2, b2, c2, d2, e2, f2 = n
    return (a * a2 + c * b2, b * a2 + d * b2,
            a * c2 + c * d2, b * c2 + d * d2,
            a * e2 + c * f2 + e, b * e2 + d * f2 + f)


def apply(m, x, y):
    a, b, c, d, e, f = m
    return a * x + c * y + e, b * x + d * y + f


_TRANSFORM_RE = re.compile(r"(matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\)")
_NUM_RE = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def parse_transform(text: str | None):
    m = IDENTITY
    if not text:
        return m
    for name, args in _TRANSFORM_RE.findall(text):
        v = [float(x) for x in _NUM_RE.findall(args)]
        if name == "matrix":
            t = tuple(v[:6])
        elif name == "translate":
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == "scale":
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == "rotate":
            r = math.radians(v[0])
            t = (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0)
            if len(v) == 3:
                t = multiply((1, 0, 0, 1, v[1], v[2]), multiply(t, (1, 0, 0, 1, -v[1], -v[2])))
        elif name == "skewX":
            t = (1, 0, math.tan(math.radians(v[0])), 1, 0, 0)
        else:
            t = (1, math.tan(math.radians(v[0])), 0, 1, 0, 0)
        m = multiply(m, t)
    return m


def _cubic_extrema(p0, p1, p2, p3):
    """Parameter values in (0, 1) where a cubic Bezier coordinate has an extremum."""
    a = -p0 + 3 * p1 - 3 * p2 + p3
    b = 2 * (p0 - 2 * p1 + p2)
    c = p1 - p0
    ts = []
    if abs(a) < 1e-12:
        if abs(b) > 1e-12:
            ts.append(-c / b)
    else:
        disc = b * b - 4 * a * c
        if disc >= 0:
            r = math.sqrt(disc)
            ts += [(-b + r) / (2 * a), (-b - r) / (2 * a)]
    return [t for t in ts if 0 < t < 1]


def _cubic_at(p0, p1, p2, p3, t):
    u = 1 - t
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3


def path_points(d: str):
    """Points whose bounding box is the exact bounding box of the path
    outline: end points plus curve extrema (in the path's own coordinates)."""
    tokens = re.findall(r"[MmLlHhVvCcSsQqTtAaZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)
    pts = []
    i = 0
    cmd = None
    x = y = 0.0
    sx = sy = 0.0
    last_ctrl = None
    last_qctrl = None

    def num():
        nonlocal i
        v = float(tokens[i])
        i += 1
        return v

    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
            if cmd in "Zz":
                x, y = sx, sy
                last_ctrl = last_qctrl = None
                continue
        if cmd is None:
            break
        rel = cmd.islower()
        c = cmd.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        if c == "M":
            x, y = ox + num(), oy + num()
            sx, sy = x, y
            pts.append((x, y))
            cmd = "l" if rel else "L"
            last_ctrl = last_qctrl = None
        elif c == "L":
            x, y = ox + num(), oy + num()
            pts.append((x, y))
            last_ctrl = last_qctrl = None
        elif c == "H":
            x = (x if rel else 0.0) + num()
            pts.append((x, y))
            last_ctrl = last_qctrl = None
        elif c == "V":
            y = (y if rel else 0.0) + num()
            pts.append((x, y))
            last_ctrl = last_qctrl = None
        elif c in "CS":
            if c == "C":
                x1, y1 = ox + num(), oy + num()
            else:
                x1, y1 = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl else (x, y)
            x2, y2 = ox + num(), oy + num()
            x3, y3 = ox + num(), oy + num()
            for t in _cubic_extrema(x, x1, x2, x3):
                pts.append((_cubic_at(x, x1, x2, x3, t), _cubic_at(y, y1, y2, y3, t)))
            for t in _cubic_extrema(y, y1, y2, y3):
                pts.append((_cubic_at(x, x1, x2, x3, t), _cubic_at(y, y1, y2, y3, t)))
            pts.append((x3, y3))
            last_ctrl = (x2, y2)
            last_qctrl = None
            x, y = x3, y3
        elif c in "QT":
            if c == "Q":
                x1, y1 = ox + num(), oy + num()
            else:
                x1, y1 = (2 * x - last_qctrl[0], 2 * y - last_qctrl[1]) if last_qctrl else (x, y)
            x2, y2 = ox + num(), oy + num()
            # a quadratic is the cubic with controls 2/3 of the way to its control point
            cx1, cy1 = x + 2 / 3 * (x1 - x), y + 2 / 3 * (y1 - y)
            cx2, cy2 = x2 + 2 / 3 * (x1 - x2), y2 + 2 / 3 * (y1 - y2)
            for t in _cubic_extrema(x, cx1, cx2, x2) + _cubic_extrema(y, cy1, cy2, y2):
                pts.append((_cubic_at(x, cx1, cx2, x2, t), _cubic_at(y, cy1, cy2, y2, t)))
            pts.append((x2, y2))
            last_qctrl = (x1, y1)
            last_ctrl = None
            x, y = x2, y2
        elif c == "A":
            rx, ry, rot, large, sweep = num(), num(), num(), num(), num()
            ex, ey = ox + num(), oy + num()
            pts += _arc_points(x, y, rx, ry, rot, large, sweep, ex, ey)
            x, y = ex, ey
            last_ctrl = last_qctrl = None
        else:
            i += 1
    return pts


def _arc_points(x1, y1, rx, ry, rot, large, sweep, x2, y2, steps=32):
    """Samples an elliptical arc (SVG endpoint parameterisation)."""
    if rx == 0 or ry == 0:
        return [(x2, y2)]
    phi = math.radians(rot)
    cp, sp = math.cos(phi), math.sin(phi)
    dx, dy = (x1 - x2) / 2, (y1 - y2) / 2
    x1p, y1p = cp * dx + sp * dy, -sp * dx + cp * dy
    rx, ry = abs(rx), abs(ry)
    lam = x1p ** 2 / rx ** 2 + y1p ** 2 / ry ** 2
    if lam > 1:
        rx, ry = rx * math.sqrt(lam), ry * math.sqrt(lam)
    num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p
    den = rx * rx * y1p * y1p + ry * ry * x1p * x1p
    coef = math.sqrt(max(0.0, num / den)) if den else 0.0
    if large == sweep:
        coef = -coef
    cxp, cyp = coef * rx * y1p / ry, -coef * ry * x1p / rx
    cx = cp * cxp - sp * cyp + (x1 + x2) / 2
    cy = sp * cxp + cp * cyp + (y1 + y2) / 2

    def angle(ux, uy, vx, vy):
        a = math.atan2(ux * vy - uy * vx, ux * vx + uy * vy)
        return a

    t1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry)
    dt = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry)
    if not sweep and dt > 0:
        dt -= 2 * math.pi
    elif sweep and dt < 0:
        dt += 2 * math.pi
    out = []
    for k in range(steps + 1):
        t = t1 + dt * k / steps
        out.append((cx + rx * math.cos(t) * cp - ry * math.sin(t) * sp,
                    cy + rx * math.cos(t) * sp + ry * math.sin(t) * cp))
    return out


def box_of_points(points, m=IDENTITY, pad=0.0) -> Box | None:
    if not points:
        return None
    tp = [apply(m, x, y) for x, y in points]
    xs = [p[0] for p in tp]
    ys = [p[1] for p in tp]
    # stroke padding scales with the transform
    scale = math.sqrt(abs(m[0] * m[3] - m[1] * m[2])) if pad else 0.0
    p = pad * scale
    return (min(xs) - p, min(ys) - p, max(xs) + p, max(ys) + p)


def union(boxes) -> Box | None:
    boxes = [b for b in boxes if b is not None]
    if not boxes:
        return None
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def points_attr(text: str):
    v = [float(x) for x in _NUM_RE.findall(text or "")]
    return list(zip(v[0::2], v[1::2]))


def element_points(el):
    """Outline points of a drawing element in its own coordinates, and the
    stroke half-width to pad them with (0 for filled shapes)."""
    tag = el.tag.rsplit("}", 1)[-1]
    stroke = float(el.get("stroke-width", "0") or 0)
    filled_none = el.get("fill") == "none"
    if tag == "path":
        pts = path_points(el.get("d", ""))
    elif tag in ("polygon", "polyline"):
        pts = points_attr(el.get("points"))
    elif tag == "rect":
        x, y = float(el.get("x", 0)), float(el.get("y", 0))
        w, h = float(el.get("width", 0)), float(el.get("height", 0))
        pts = [(x, y), (x + w, y + h)]
    elif tag in ("ellipse", "circle"):
        cx, cy = float(el.get("cx", 0)), float(el.get("cy", 0))
        rx = float(el.get("rx", el.get("r", 0)))
        ry = float(el.get("ry", el.get("r", 0)))
        pts = [(cx - rx, cy - ry), (cx + rx, cy + ry)]
    elif tag == "line":
        pts = [(float(el.get("x1", 0)), float(el.get("y1", 0))),
               (float(el.get("x2", 0)), float(el.get("y2", 0)))]
    else:
        return [], 0.0
    has_stroke = stroke > 0 and (el.get("stroke") not in ("none",) or filled_none)
    if not has_stroke:
        return pts, 0.0
    h = stroke / 2
    if len(pts) == 2 and el.get("stroke-linecap", "butt") == "butt":
        (x0, y0), (x1, y1) = pts
        if y0 == y1:  # horizontal line: the stroke widens it vertically only
            return [(x0, y0 - h), (x1, y1 + h)], 0.0
        if x0 == x1:
            return [(x0 - h, y0), (x1 + h, y1)], 0.0
    return pts, h
