"""Ink boxes of SVG <text> elements, measured with the fonts the rasteriser
uses (found through fontconfig), for texts that the engraver gives no box."""
from __future__ import annotations

import functools
import os
import subprocess

from PIL import ImageFont

SVG_NS = "{http://www.w3.org/2000/svg}"
MEASURE_SIZE = 400  # fonts are measured at this pixel size and scaled


@functools.lru_cache(maxsize=None)
def font_file(family: str, italic: bool, bold: bool, font_dir: str | None = None) -> str | None:
    if font_dir:
        for ext in (".woff2", ".otf", ".ttf"):
            path = os.path.join(font_dir, family + ext)
            if os.path.exists(path):
                return path
    pattern = family + (":italic" if italic else "") + (":bold" if bold else "")
    try:
        out = subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True,
                             text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    return out or None


@functools.lru_cache(maxsize=None)
def _font(path: str):
    return ImageFont.truetype(path, MEASURE_SIZE)


def _size(value, inherited):
    if value is None:
        return inherited
    try:
        return float(value.replace("px", ""))
    except ValueError:
        return inherited


def text_runs(text_el, inherited_style):
    """Chunks of a <text>: each (x, y, anchor, [(string, style)])."""
    chunks = []
    style0 = dict(inherited_style)
    style0.update(_style_of(text_el, style0))
    x = float(text_el.get("x", 0) or 0)
    y = float(text_el.get("y", 0) or 0)
    chunks.append([x, y, text_el.get("text-anchor", style0.get("anchor", "start")), []])

    def visit(el, style):
        nonlocal chunks
        st = dict(style)
        st.update(_style_of(el, style))
        if el is not text_el and (el.get("x") is not None or el.get("y") is not None):
            cx = float(el.get("x", chunks[-1][0]))
            cy = float(el.get("y", chunks[-1][1]))
            chunks.append([cx, cy, el.get("text-anchor", st.get("anchor", "start")), []])
        if el.text and el.text.strip("\n\t"):
            chunks[-1][3].append((el.text, st))
        for child in el:
            if child.tag in (SVG_NS + "tspan",):
                visit(child, st)
            if child.tail and child.tail.strip("\n\t "):
                chunks[-1][3].append((child.tail, st))

    visit(text_el, style0)
    return chunks


def _style_of(el, inherited):
    st = {}
    if el.get("font-family"):
        st["family"] = el.get("font-family").split(",")[0].strip().strip("'\"")
    if el.get("font-style"):
        st["italic"] = el.get("font-style") == "italic"
    if el.get("font-weight"):
        st["bold"] = el.get("font-weight") == "bold"
    if el.get("font-size") is not None:
        st["size"] = _size(el.get("font-size"), inherited.get("size", 0))
    if el.get("text-anchor"):
        st["anchor"] = el.get("text-anchor")
    return st


def inherited_style(el):
    """Font style set on the ancestors of an element."""
    chain = []
    node = el.getparent()
    while node is not None:
        chain.append(node)
        node = node.getparent()
    style = {"family": "Times", "italic": False, "bold": False, "size": 16.0}
    for node in reversed(chain):
        style.update(_style_of(node, style))
    return style


def text_ink_box(text_el, font_dir=None):
    """Ink box (x0, y0, x1, y1) of a <text> in its own user units, and its
    visible string; None when it has no visible character."""
    boxes = []
    content = []
    for x, y, anchor, runs in text_runs(text_el, inherited_style(text_el)):
        pen = 0.0
        parts = []
        for string, st in runs:
            if st.get("size", 0) <= 0 or not string:
                continue
            path = font_file(st.get("family", "Times"), st.get("italic", False),
                             st.get("bold", False), font_dir)
            if path is None:
                continue
            font = _font(path)
            k = st["size"] / MEASURE_SIZE
            ink = font.getbbox(string, anchor="ls")
            if string.strip():
                parts.append((pen + ink[0] * k, ink[1] * k, pen + ink[2] * k, ink[3] * k))
                content.append(string)
            pen += font.getlength(string) * k
        if not parts:
            continue
        shift = {"start": 0.0, "middle": -pen / 2, "end": -pen}.get(anchor, 0.0)
        for b in parts:
            boxes.append((x + shift + b[0], y + b[1], x + shift + b[2], y + b[3]))
    if not boxes:
        return None, ""
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes)), "".join(content)
