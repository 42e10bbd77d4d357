"""Rasterising SVG pages and writing TIFF images."""
from __future__ import annotations

import io
import os
import subprocess

import numpy as np
from PIL import Image

BILEVEL_THRESHOLD = 128


def fontconfig_env(font_dir: str | None) -> dict:
    """Environment for rsvg-convert that also sees the fonts in font_dir."""
    env = dict(os.environ)
    if not font_dir:
        return env
    conf = os.path.join(font_dir, "fonts.conf")
    if not os.path.exists(conf):
        with open(conf, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                    "<fontconfig>\n"
                    '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                    "  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n"
                    % (os.path.abspath(font_dir), os.path.abspath(os.path.join(font_dir, "cache"))))
    env["FONTCONFIG_FILE"] = conf
    return env


def rasterize_svg(svg_path: str, width: int, height: int, env=None) -> np.ndarray:
    """Renders an SVG page to an 8-bit grey array of the given size (white paper)."""
    png = subprocess.run(["rsvg-convert", "--width", str(width), "--height", str(height),
                          "--background-color", "white", "--format", "png", "--", svg_path],
                         check=True, capture_output=True, env=env).stdout
    img = Image.open(io.BytesIO(png))
    img.load()
    if img.mode in ("RGBA", "LA"):
        bg = Image.new("RGBA", img.size, (255, 255, 255, 255))
        bg.alpha_composite(img.convert("RGBA"))
        img = bg
    return np.asarray(img.convert("L"), dtype=np.uint8)


def to_bilevel(grey: np.ndarray, threshold=BILEVEL_THRESHOLD) -> np.ndarray:
    """True where there is ink."""
    return grey < threshold


def write_tiff_g4(ink: np.ndarray, path: str, dpi: int):
    """Bilevel TIFF, CCITT group 4, black ink on white (min-is-white)."""
    img = Image.fromarray(np.where(ink, 0, 255).astype(np.uint8)).convert("1")
    img.save(path, format="TIFF", compression="group4", dpi=(dpi, dpi))


def write_tiff_grey(grey: np.ndarray, path: str, dpi: int):
    """8-bit grey TIFF (min-is-black), LZW-compressed."""
    Image.fromarray(grey).save(path, format="TIFF", compression="tiff_lzw", dpi=(dpi, dpi))


def read_ink(path: str) -> np.ndarray:
    """Ink mask of a bilevel or grey TIFF."""
    img = Image.open(path)
    if img.mode == "1":
        return ~np.asarray(img, dtype=bool)
    return np.asarray(img.convert("L")) < BILEVEL_THRESHOLD
