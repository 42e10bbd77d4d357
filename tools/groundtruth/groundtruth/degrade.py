"""Scan-like degradation of a clean grey page, reproducible from a seed.

degrade(grey, seed, dpi) returns the degraded grey page, its bilevel version
(thresholded with a threshold that varies slowly over the page), the
parameters used, and the affine map from clean to degraded pixel
coordinates so that truth boxes can follow the page.
"""
from __future__ import annotations

import io
import math

import numpy as np
from PIL import Image, ImageFilter


def _smooth_field(rng, shape, cells, low, high):
    """A slowly varying field over the page: bilinear interpolation of a
    coarse random grid."""
    h, w = shape
    grid = rng.uniform(low, high, size=(cells + 1, cells + 1)).astype(np.float32)
    coarse = Image.fromarray(grid, mode="F")
    return np.asarray(coarse.resize((w, h), Image.BILINEAR), dtype=np.float32)


def degrade_params(seed: int, dpi: int) -> dict:
    rng = np.random.default_rng(seed)
    scale = dpi / 300.0
    return {
        "seed": seed,
        "skew_degrees": float(np.round(rng.uniform(-1.2, 1.2), 3)),
        "blur_sigma_px": float(np.round(rng.uniform(0.3, 1.1) * scale, 3)),
        "illumination_drop": float(np.round(rng.uniform(0.0, 0.25), 3)),
        "threshold_range": [int(rng.integers(100, 130)), int(rng.integers(140, 185))],
        "speckle_per_megapixel": int(rng.integers(20, 400)),
        "dropout_per_megapixel": int(rng.integers(0, 300)),
        "speckle_radius_px": float(np.round(rng.uniform(0.6, 1.8) * scale, 2)),
        "jpeg_quality": int(rng.integers(25, 70)),
        "noise_sigma": float(np.round(rng.uniform(2, 10), 2)),
    }


def skew_matrix(params, width, height):
    """Affine map (a b c d e f, as for SVG) from clean to degraded pixel
    coordinates: a rotation by the skew angle about the page centre."""
    t = math.radians(params["skew_degrees"])
    cx, cy = width / 2.0, height / 2.0
    c, s = math.cos(t), math.sin(t)
    # rotate counter-clockwise on screen for positive angles (y downward)
    return (c, -s, s, c, cx - c * cx - s * cy, cy + s * cx - c * cy)


def degrade(grey: np.ndarray, seed: int, dpi: int):
    params = degrade_params(seed, dpi)
    rng = np.random.default_rng([seed, 1])
    h, w = grey.shape
    img = Image.fromarray(grey)

    # skew: PIL rotates counter-clockwise by the angle given, about the centre
    img = img.rotate(params["skew_degrees"], resample=Image.BICUBIC, expand=False, fillcolor=255)
    img = img.filter(ImageFilter.GaussianBlur(params["blur_sigma_px"]))
    page = np.asarray(img, dtype=np.float32)

    # uneven illumination: darker paper in places
    light = 1.0 - _smooth_field(rng, (h, w), 4, 0.0, params["illumination_drop"])
    page = page * light

    # speckle (dark dots) and dropouts (white dots in ink)
    yy, xx = np.mgrid[-3:4, -3:4]
    r = params["speckle_radius_px"]
    disk = (xx * xx + yy * yy) <= r * r
    for count, value in ((params["speckle_per_megapixel"], 30.0),
                         (params["dropout_per_megapixel"], 250.0)):
        n = int(count * w * h / 1e6)
        ys = rng.integers(3, h - 3, size=n)
        xs = rng.integers(3, w - 3, size=n)
        for y, x in zip(ys, xs):
            region = page[y - 3:y + 4, x - 3:x + 4]
            if value > 128 and region.mean() > 128:
                continue  # dropouts only where there is ink
            region[disk] = value
    page += rng.normal(0.0, params["noise_sigma"], size=page.shape).astype(np.float32)
    page = np.clip(page, 0, 255).astype(np.uint8)

    # compression artefacts
    buf = io.BytesIO()
    Image.fromarray(page).save(buf, format="JPEG", quality=params["jpeg_quality"])
    buf.seek(0)
    page = np.asarray(Image.open(buf).convert("L"), dtype=np.uint8)

    low, high = params["threshold_range"]
    threshold = _smooth_field(rng, (h, w), 3, low, high)
    ink = page.astype(np.float32) < threshold
    return page, ink, params, skew_matrix(params, w, h)
