"""Symbol class vocabulary of the truth files.

Glyph classes come from the music font's code points (both engravers use
fonts laid out by the Standard Music Font Layout), so the same shape has the
same class whichever engraver drew it. Shapes drawn as lines or curves and
text get the classes of DRAWN_CLASSES and TEXT_CLASSES.
"""
from __future__ import annotations

GLYPH_CLASSES = {
    # clefs
    0xE050: "clef_G", 0xE051: "clef_G15mb", 0xE052: "clef_G8vb", 0xE053: "clef_G8va", 0xE054: "clef_G15ma",
    0xE05C: "clef_C", 0xE05D: "clef_C8vb", 0xE062: "clef_F", 0xE063: "clef_F15mb", 0xE064: "clef_F8vb",
    0xE065: "clef_F8va", 0xE066: "clef_F15ma",
    0xE07A: "clef_G", 0xE07B: "clef_C", 0xE07C: "clef_F",  # smaller clefs of a clef change
    0xE069: "clef_percussion", 0xE06A: "clef_percussion", 0xE06D: "clef_tab", 0xE06E: "clef_tab",
    # noteheads
    0xE0A0: "notehead_double_whole", 0xE0A2: "notehead_whole", 0xE0A3: "notehead_half",
    0xE0A4: "notehead_filled", 0xE0A7: "notehead_x_whole", 0xE0A8: "notehead_x_half",
    0xE0A9: "notehead_x", 0xE0B5: "notehead_x_whole", 0xE0B6: "notehead_x_half",
    0xE0B7: "notehead_x_half",
    # flags
    0xE240: "flag_8th_up", 0xE241: "flag_8th_down", 0xE242: "flag_16th_up",
    0xE243: "flag_16th_down", 0xE244: "flag_32nd_up", 0xE245: "flag_32nd_down",
    0xE246: "flag_64th_up", 0xE247: "flag_64th_down",
    # rests
    0xE4E2: "rest_double_whole", 0xE4E3: "rest_whole", 0xE4E4: "rest_half",
    0xE4E5: "rest_quarter", 0xE4E6: "rest_8th", 0xE4E7: "rest_16th", 0xE4E8: "rest_32nd",
    0xE4E9: "rest_64th", 0xE4EE: "rest_multi_bar",
    # accidentals
    0xE260: "flat", 0xE261: "natural", 0xE262: "sharp", 0xE263: "double_sharp",
    0xE264: "double_flat", 0xE26A: "accidental_paren_left", 0xE26B: "accidental_paren_right",
    # time signatures
    **{0xE080 + d: "timesig_%d" % d for d in range(10)},
    0xE08A: "timesig_common", 0xE08B: "timesig_cut",
    # dots and articulations
    0xE1E7: "augmentation_dot",
    0xE4A0: "accent", 0xE4A1: "accent", 0xE4A2: "staccato", 0xE4A3: "staccato",
    0xE4A4: "tenuto", 0xE4A5: "tenuto", 0xE4A6: "staccatissimo", 0xE4A7: "staccatissimo",
    0xE4A8: "staccatissimo_wedge_above", 0xE4A9: "staccatissimo_wedge_below",
    0xE4AA: "staccatissimo_stroke", 0xE4AB: "staccatissimo_stroke",
    0xE4AC: "marcato_above", 0xE4AD: "marcato_below",
    0xE4C0: "fermata_above", 0xE4C1: "fermata_below",
    # dynamics
    0xE520: "dynamic_p", 0xE521: "dynamic_m", 0xE522: "dynamic_f", 0xE523: "dynamic_r",
    0xE524: "dynamic_s", 0xE525: "dynamic_z", 0xE526: "dynamic_n",
    0xE52A: "dynamic_ppp", 0xE52B: "dynamic_pp", 0xE52C: "dynamic_mp", 0xE52D: "dynamic_mf",
    0xE52E: "dynamic_pf", 0xE52F: "dynamic_ff", 0xE530: "dynamic_fff", 0xE534: "dynamic_fp",
    0xE535: "dynamic_fz", 0xE536: "dynamic_sf", 0xE537: "dynamic_sfp", 0xE539: "dynamic_sfz",
    0xE53C: "dynamic_rf", 0xE53D: "dynamic_rfz",
    # repeats and navigation
    0xE040: "repeat_left", 0xE041: "repeat_right", 0xE043: "repeat_dots", 0xE044: "repeat_dot",
    0xE045: "dal_segno", 0xE046: "da_capo", 0xE047: "segno", 0xE048: "coda",
    # system brackets
    0xE000: "brace", 0xE002: "bracket", 0xE003: "bracket_top", 0xE004: "bracket_bottom",
    # tuplet numbers
    **{0xE880 + d: "tuplet_%d" % d for d in range(10)},
}

# Glyphs of the same shape whose engraved name differs only by placement.
PLACEMENT = {0xE4A0: "above", 0xE4A1: "below", 0xE4A2: "above", 0xE4A3: "below",
             0xE4A4: "above", 0xE4A5: "below", 0xE4A6: "above", 0xE4A7: "below",
             0xE4AA: "above", 0xE4AB: "below"}

DRAWN_CLASSES = ["stem", "beam", "ledger_line", "barline_thin", "barline_thick", "tie", "slur",
                 "hairpin_crescendo", "hairpin_diminuendo", "tuplet_bracket", "ending_bracket",
                 "brace", "bracket", "lyric_hyphen", "lyric_extender", "fret_diagram"]
TEXT_CLASSES = ["title", "subtitle", "composer", "part_name", "tempo_text", "metronome_mark",
                "lyric", "chord_symbol", "text_direction", "measure_number", "fret_number",
                "ending_number", "text"]

# Symbol classes that stand for a note event of the score.
NOTEHEAD_CLASSES = {c for c in GLYPH_CLASSES.values() if c.startswith("notehead_")}
REST_CLASSES = {c for c in GLYPH_CLASSES.values() if c.startswith("rest_")}
CLEF_CLASSES = {c for c in GLYPH_CLASSES.values() if c.startswith("clef_")}
BARLINE_CLASSES = {"barline_thin", "barline_thick"}

# LilyPond's font (Emmentaler) names its glyphs; these map them onto the same classes.
LILYPOND_GLYPHS = {
    "clefs.G": "clef_G", "clefs.G_change": "clef_G", "clefs.F": "clef_F", "clefs.F_change": "clef_F",
    "clefs.C": "clef_C", "clefs.C_change": "clef_C", "clefs.percussion": "clef_percussion",
    "clefs.percussion_change": "clef_percussion", "clefs.tab": "clef_tab",
    "clefs.tab_change": "clef_tab",
    "noteheads.s0": "notehead_whole", "noteheads.s1": "notehead_half",
    "noteheads.s2": "notehead_filled", "noteheads.sM1": "notehead_double_whole",
    "noteheads.s0cross": "notehead_x_whole", "noteheads.s1cross": "notehead_x_half",
    "noteheads.s2cross": "notehead_x",
    "flags.u3": "flag_8th_up", "flags.d3": "flag_8th_down", "flags.u4": "flag_16th_up",
    "flags.d4": "flag_16th_down", "flags.u5": "flag_32nd_up", "flags.d5": "flag_32nd_down",
    "flags.u6": "flag_64th_up", "flags.d6": "flag_64th_down",
    "rests.0": "rest_whole", "rests.0o": "rest_whole", "rests.1": "rest_half",
    "rests.1o": "rest_half", "rests.2": "rest_quarter", "rests.3": "rest_8th",
    "rests.4": "rest_16th", "rests.5": "rest_32nd", "rests.6": "rest_64th",
    "rests.M1": "rest_double_whole", "rests.M1o": "rest_double_whole",
    "noteheads.sM1cross": "notehead_x_whole",
    "accidentals.sharp": "sharp", "accidentals.flat": "flat", "accidentals.natural": "natural",
    "accidentals.doublesharp": "double_sharp", "accidentals.flatflat": "double_flat",
    "timesig.C44": "timesig_common", "timesig.C22": "timesig_cut",
    "dots.dot": "augmentation_dot",
    "scripts.sforzato": "accent", "scripts.staccato": "staccato", "scripts.tenuto": "tenuto",
    "scripts.umarcato": "marcato_above", "scripts.dmarcato": "marcato_below",
    "scripts.ufermata": "fermata_above", "scripts.dfermata": "fermata_below",
    # the wedge drawn above a note points down, as the font's "Above" wedge
    "scripts.ustaccatissimo": "staccatissimo_wedge_above",
    "scripts.dstaccatissimo": "staccatissimo_wedge_below",
    "scripts.segno": "segno", "scripts.coda": "coda",
    "brackettips.up": "bracket_top", "brackettips.down": "bracket_bottom",
    **{"zero one two three four five six seven eight nine".split()[d]: "timesig_%d" % d
       for d in range(10)},
}


def glyph_class(codepoint: int) -> str:
    return GLYPH_CLASSES.get(codepoint, "glyph_%04X" % codepoint)


# Text meaning of music-font glyphs inside texts (chord symbols, part names,
# ending numbers, dynamics), so that a text's "text" reads as drawn.
TEXT_SIGNS = {"flat": "\u266d", "natural": "\u266e", "sharp": "\u266f",
              "double_sharp": "\U0001D12A", "double_flat": "\U0001D12B"}
SMUFL_TEXT_GLYPHS = {0xE260: TEXT_SIGNS["flat"], 0xE261: TEXT_SIGNS["natural"],
                     0xE262: TEXT_SIGNS["sharp"], 0xE263: TEXT_SIGNS["double_sharp"],
                     0xE264: TEXT_SIGNS["double_flat"]}
_DIGITS = "zero one two three four five six seven eight nine".split()
LILYPOND_TEXT_GLYPHS = {
    "accidentals.flat": TEXT_SIGNS["flat"], "accidentals.natural": TEXT_SIGNS["natural"],
    "accidentals.sharp": TEXT_SIGNS["sharp"], "accidentals.doublesharp": TEXT_SIGNS["double_sharp"],
    "accidentals.flatflat": TEXT_SIGNS["double_flat"],
    **{name: str(d) for d, name in enumerate(_DIGITS)},
    **{"fattened." + name: str(d) for d, name in enumerate(_DIGITS)},
    "period": ".", "comma": ",", "hyphen": "-", "plus": "+", "space": " ",
    **{letter: letter for letter in "pmfsrzn"},
}
