#!/usr/bin/python3
"""Makes the program's pictures: the command icons of the ribbon, the status
bar, the palettes, the task window and the consoles, the sub-window buttons,
slider grooves and handles, the mouse cursors of the palette modes and tools,
and a few small images.

Every picture is drawn as SVG. Palette symbols are the glyphs of the music
font Velmar12 that the palette tool inserts; the other icons are pictograms
with a short label, the label's letters taken as outlines from the DejaVu
fonts, so no picture depends on the fonts of the machine that shows it.
A labelled command icon is drawn a second time with its German label under
icons/ger/ (the program shows those when it runs in German); the labels are
words of the German catalogues in Resources/translations, checked there.
Pictures named .png are rendered from their SVG by the renderer program
given with --render (one process for all of them).

    make_icons.py --list                   the resource paths, one a line
    make_icons.py --out DIR --render PROG  writes every picture under DIR

A file whose content is already what would be written is left untouched, so
a rebuild changes only the pictures whose drawing changed.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MUSIC_FONT = os.path.join(ROOT, "Resources", "fonts", "Velmar12.ttf")
DEJAVU_FOLDER = "/usr/share/fonts/truetype/dejavu"

# Colours of the states: the light theme's blue for normal pictures, white
# for pressed ones and for the dark theme, grey for disabled ones.
BLUE = "#0b74c3"
# The pixel sizes of the program icon that desktops look for.
APP_ICON_SIDES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
HOVER_BLUE = "#1f5074"
WHITE = "#ffffff"
GREY = "#939393"
DARK_INK = "#dddddd"
DARK_GREY = "#777777"
FRAME_GREY = "#8f8f8f"

# ---------------------------------------------------------------- the catalogue
#
# Each entry: folder, extension, size (w, h), state set, and the pictures as
# (stem, drawing). The state set names the file suffixes and the colours.

STATES = {
    # colour, white, grey: the command icons
    "cwg": [("_color", BLUE, None), ("_white", WHITE, None), ("_grey", GREY, None)],
    "cw": [("_color", BLUE, None), ("_white", WHITE, None)],
    "g": [("_grey", GREY, None)],
    "w": [("_white", WHITE, None)],
    "cg": [("_color", BLUE, None), ("_grey", GREY, None)],
    "cwg_nogrey": [("_color", BLUE, None), ("_white", WHITE, None)],
    # up, over, down, grey: buttons drawn with their own background
    "uodg": [("_up", BLUE, None), ("_over", HOVER_BLUE, None), ("_down", WHITE, BLUE), ("_grey", GREY, None)],
    "uodg_dark": [("_up", DARK_INK, None), ("_over", WHITE, None), ("_down", WHITE, BLUE), ("_grey", DARK_GREY, None)],
    "uog": [("_up", BLUE, None), ("_over", HOVER_BLUE, None), ("_grey", GREY, None)],
    "d": [("_down", WHITE, BLUE)],
    # the voice buttons of the light (LM) and dark (DM) themes
    "voices_lm": [("_up_over_LM", BLUE, None), ("_down_LM", WHITE, BLUE), ("_grey_LM", GREY, None)],
    "voices_dm": [("_up_over_DM", DARK_INK, None), ("_down_DM", WHITE, BLUE), ("_grey_DM", DARK_GREY, None)],
    # the status bar's dark pictures
    "upover_grey": [("_up_over", DARK_INK, None), ("_grey", DARK_GREY, None)],
    # check-box pictures of the console
    "option": [("_on", BLUE, "check"), ("_off", BLUE, "box"), ("_over", HOVER_BLUE, "box"), ("_grey", GREY, "box")],
    "single": [("", BLUE, None)],
    "single_dark": [("", DARK_INK, None)],
}

# Sizes of the places the pictures are shown in.
RIBBON = (44, 44)
UNDO = (33, 45)
NARROW = (15, 45)
PALETTE_LS = (30, 30)
PALETTE_STD = (31, 31)
PALETTE_TALL = (31, 46)
PALETTE_WIDE = (69, 31)
STATUS = (30, 20)
TRANSPORT = (29, 27)
TITLE_BUTTON = (30, 28)
TASK = (48, 48)

# Pictograms with labels: stem -> (pictogram, label).
TOOLBAR_PICTURES = {
    "Open": ("folder", "Open"), "Save": ("disk", "Save"), "Scan": ("scanner", "Scan"),
    "Recognize": ("recognize", "Recog."), "New": ("page_plus", "New"), "Print Preview": ("preview", "Preview"),
    "XML_Save": ("page_text", "XML"), "Burn to CD": ("disc", "CD"), "Export to MP3": ("wave", "MP3"),
    "Send to Notation App": ("page_arrow", "Send"),
    "Page Setup": ("page_setup", "Setup"), "NarrowButton": ("down_small", ""), "Redo": ("redo", "Redo"),
    "Undo": ("undo", "Undo"), "Reset Workspace": ("reset", "Reset"), "Tile Windows": ("tiles", "Tile"),
    "All Voices Black": ("voices_black", "Voices"), "System Manager": ("staff", "Systems"),
    "Score Structure": ("bracket", "Structure"), "Hidden Objects": ("eye", "Hidden"),
    "Hidden Objects_hidden": ("eye_closed", "Hidden"), "Unify Key Time": ("key_time", "Unify"),
    "Auto Space": ("spacing", "Spacing"), "Auto Beam": ("beam", "Beams"),
    "NarrowButtonLeft": ("left_small", ""), "NarrowButtonRight": ("right_small", ""),
    "Show Voices": ("voices", "Voices"), "Voice 1 Overide": ("voice1", "Voice 1"),
    "Voice 2 Overide": ("voice2", "Voice 2"), "Voice 3 Overide": ("voice3", "Voice 3"),
    "Voice 4 Overide": ("voice4", "Voice 4"),
    "Print": ("printer", "Print"), "Zoom": ("magnifier", "Zoom"), "Crop Region": ("crop", "Crop"),
    "Deskew": ("deskew", "Deskew"), "Select Region": ("select_region", "Select"), "Invert Color": ("invert", "Invert"),
    "Delete Page": ("trash", "Delete"), "Free Draw": ("pencil", "Brush"), "Line Draw": ("line", "Line"),
    "Line Width": ("line_width", "Width"), "Erase": ("black_white", "B/W"), "Rotate Left": ("rotate_left", "Left"),
    "Rotate Right": ("rotate_right", "Right"), "Adjust Gray": ("grey_steps", "Convert"),
    "Cut": ("scissors", "Cut"), "Copy": ("copy", "Copy"), "Paste": ("clipboard", "Paste"),
    "Velocity": ("bars", "Velocity"), "Tempo": ("metronome", "Tempo"), "MIDIView": ("piano", "MIDI"),
    "ShuttleToggle": ("shuttle", "Shuttle"), "RecordNewROZ": ("record", "Score"),
    "RecordNewTrack": ("record", "Track"), "RecordDrumTrack": ("record", "Drums"), "Console": ("faders", "Console"),
    "Nav_Karaoke": ("microphone", "Karaoke"), "Nav_MIDI": ("piano", "MIDI"), "Nav_Open": ("folder", "Open"),
    "Nav_Recognize": ("recognize", "Recog."), "Nav_Record": ("record", "Record"), "Nav_Scan": ("scanner", "Scan"),
    "Nav_Score": ("note", "Score"), "Nav_Tile": ("tiles", "Tile"),
    "pp_printer": ("printer", "Print"), "pp_hand": ("move", "Hand"), "pp_zoom": ("magnifier", "Zoom"),
    "pp_pagesetup": ("page_setup", "Setup"),
    "Reposition": ("move", "Hand"), "Selector": ("cursor", "Select"), "Back Page": ("left", "Prev"),
    "Next Page": ("right", "Next"), "Properties": ("sliders", "Props"), "Insert": ("plus", "Insert"),
    "Delete": ("cross", "Delete"), "Transpose": ("transpose", "Transp."), "Text Edit": ("text_t", "Text"),
    "Lyric Edit": ("lyric", "Lyric"), "Chord Symbols": ("chord", "Chord"), "DeleteTrack": ("cross", "Track"),
    "Drum Pattern": ("drum", "Drums"), "Playback Console": ("faders", "Console"), "VST Sounds": ("plug", "VST"),
    "Karaoke": ("microphone", "Karaoke"), "Instrument Change": ("instrument", "Program"),
    "View MIDI": ("overview", "Overview"), "Piano_Roll": ("piano", "Piano"), "Event_List": ("list", "Events"),
    "ClosePrintPreview": ("close_preview", "Close"), "MiniConsole": ("mini_console", "Mini"),
}

TASK_PICTURES = {
    "Task_BrowseFiles": ("folder", "Browse"), "Task_ImageEdit": ("image", "Image"),
    "Task_ImportMidiFile": ("piano", "MIDI"), "Task_MidiScore": ("note", "MIDI"), "Task_New": ("page_plus", "New"),
    "Task_OpenRecent": ("clock", "Recent"), "Task_Recog": ("recognize", "Recog."), "Task_Scan": ("scanner", "Scan"),
    "Task_Help": ("help", "Help"),
}

# The German labels of the labelled pictures: stem -> (the English text of
# the command in the menus or its tool tip, the label). The label is a word
# of that text's German translation (Resources/translations), so that the
# ribbon and the menus name a command alike; a "|" marks where a label too
# long for one line may break, a "." ends a shortened word.
GERMAN_LABELS = {
    "Open": ("Open", "Öffnen"), "Save": ("Save", "Speichern"), "Scan": ("Scan", "Scannen"),
    "Recognize": ("Recognition", "Erkennung"), "New": ("New", "Neu"),
    "Print Preview": ("Print Preview", "Seiten|ansicht"), "XML_Save": ("Save as MusicXML...", "XML"),
    "Burn to CD": ("Burn to CD", "CD"), "Export to MP3": ("Save as MP3...", "MP3"),
    "Send to Notation App": ("Export MIDI", "Export."),
    "Page Setup": ("&Page Setup...", "Ein|richten"), "Redo": ("&Redo", "Wieder|holen"),
    "Undo": ("&Undo", "Rück|gängig"), "Reset Workspace": ("Reset Workspace", "Zurück|setzen"),
    "Tile Windows": ("&Tile", "Neben|einander"), "All Voices Black": ("Black Voices", "Stimmen"),
    "System Manager": ("&System Manager...", "System"), "Score Structure": ("Score Structure...", "Struktur"),
    "Hidden Objects": ("&Hidden Symbols", "Verborgen"), "Hidden Objects_hidden": ("&Hidden Symbols", "Verborgen"),
    "Unify Key Time": ("&Unify Signatures...\tU", "Verein|heitl."), "Auto Space": ("Auto-Spacing", "Abstände"),
    "Auto Beam": ("Auto-Beaming", "Balken"), "Show Voices": ("Voice Visibility", "Stimmen"),
    "Voice 1 Overide": ("Voice 1", "Stimme 1"), "Voice 2 Overide": ("Voice 2", "Stimme 2"),
    "Voice 3 Overide": ("Voice 3", "Stimme 3"), "Voice 4 Overide": ("Voice 4", "Stimme 4"),
    "Print": ("&Print...", "Drucken"), "Zoom": ("&Zoom", "Zoom"), "Crop Region": ("&Crop", "Zu|schneiden"),
    "Deskew": ("&Deskew", "Gerade|richten"), "Select Region": ("&Selection", "Auswahl"),
    "Invert Color": ("&Invert", "Inver|tieren"), "Delete Page": ("Delete Pa&ge", "Löschen"),
    "Free Draw": ("&Brush", "Pinsel"), "Line Draw": ("&Line", "Linie"), "Line Width": ("&Line Width", "Stärke"),
    "Erase": ("Black / White Toggle", "Schwarz/|Weiß"), "Rotate Left": ("&Left", "Links"),
    "Rotate Right": ("&Right", "Rechts"), "Adjust Gray": ("Convert To B/W", "Um|wandeln"),
    "Cut": ("Cu&t", "Aus|schneiden"), "Copy": ("&Copy", "Kopieren"), "Paste": ("&Paste", "Einfügen"),
    "Velocity": ("&Velocity", "Anschlag"), "Tempo": ("Tempo", "Tempo"), "MIDIView": ("MIDI Views", "MIDI"),
    "ShuttleToggle": ("S&huttle on", "Shuttle"), "RecordNewROZ": ("Score Properties...", "Partitur"),
    "RecordNewTrack": ("Record New Track", "Spur"), "RecordDrumTrack": ("Create Drum Track", "Schlag|zeug"),
    "Console": ("Playback Console", "Konsole"), "Nav_Karaoke": ("Karaoke View", "Karaoke"),
    "Nav_MIDI": ("New &MIDI", "MIDI"), "Nav_Open": ("Open", "Öffnen"), "Nav_Recognize": ("Recognition", "Erkennung"),
    "Nav_Record": ("Record", "Aufnahme"), "Nav_Scan": ("Scan", "Scannen"), "Nav_Score": ("Score Properties...", "Partitur"),
    "Nav_Tile": ("&Tile", "Neben|einander"), "pp_printer": ("&Print...", "Drucken"), "pp_hand": ("&Hand\tShift+H", "Hand"),
    "pp_zoom": ("&Zoom", "Zoom"), "pp_pagesetup": ("&Page Setup...", "Ein|richten"),
    "Reposition": ("&Hand\tShift+H", "Hand"), "Selector": ("S&elect\tO", "Auswählen"),
    "Back Page": ("&Previous Page", "Vorherige"), "Next Page": ("&Next Page", "Nächste"),
    "Properties": ("&Properties\tEsc", "Eigen|schaften"), "Insert": ("&Insert\tC", "Einfügen"),
    "Delete": ("Delete by &Group\tX", "Löschen"), "Transpose": ("&Transpose...", "Transp."),
    "Text Edit": ("Text (Shift+T)", "Text"), "Lyric Edit": ("&Lyrics...", "Liedtext"),
    "Chord Symbols": ("Chord Symbols", "Akkord"), "DeleteTrack": ("Delete &Track", "Spur"),
    "Drum Pattern": ("Automatic Drum Track...", "Schlag|zeug"), "Playback Console": ("Playback Console", "Konsole"),
    "VST Sounds": ("VST Sounds", "VST"), "Karaoke": ("&Karaoke View", "Karaoke"),
    "Instrument Change": ("Pro&gram Change...", "Programm"), "View MIDI": ("&Overview", "Übersicht"),
    "Piano_Roll": ("&Piano Roll", "Klavier"), "Event_List": ("&Event List", "Ereignis|liste"),
    "ClosePrintPreview": ("&Close", "Schließen"), "MiniConsole": ("Toggle Mini Console", "Mini"),
    "Task_BrowseFiles": ("Browse...", "Durch|suchen"), "Task_ImageEdit": ("&Image View", "Bild"),
    "Task_ImportMidiFile": ("New &MIDI", "MIDI"), "Task_MidiScore": ("Convert MIDI to &ROZ...", "MIDI"),
    "Task_New": ("New", "Neu"), "Task_OpenRecent": ("Recent ROZ Files", "Zuletzt"),
    "Task_Recog": ("Recognition", "Erkennung"), "Task_Scan": ("Scan", "Scannen"), "Task_Help": ("&Help", "Hilfe"),
}

STATUS_PICTURES = {
    "NewPage": "layout_pages", "Horizontal": "layout_horizontal", "Vertical": "layout_vertical",
    "FacingDouble": "layout_facing", "Long": "layout_long",
}

# Palette symbols: stem -> drawing. A drawing is a list of items:
#   ("g", byte, x, y[, scale])  a glyph of Velmar12 (staff spaces, y down, baseline at y)
#   ("gv", byte, x, y[, scale])  the same glyph upside down (a flag of a stem pointing down)
#   ("t", text, x, y, size, style)  a label (style "sans", "bold", "serif", "dyn" for dynamics)
#   ("l", x1, y1, x2, y2, width)  a line
#   ("r", x, y, w, h)  a filled rectangle
#   ("staff", x1, x2)  five staff lines from x1 to x2 (lines at y -2 .. 2)
#   ("box", x, y, w, h, width)  an outlined rectangle
#   ("arc", x1, x2, y, rise, width)  a slur or tie


def note(head, flags=0, stem=True, x=0.0, dot=False, grace=False):
    items = []
    scale = 0.6 if grace else 1.0
    items.append(("g", head, x, 0.5, scale))
    if stem:
        sx = x + 1.18 * scale
        items.append(("l", sx, 0.5 - 0.2 * scale, sx, 0.5 - 3.5 * scale, 0.12))
        if flags:
            items.append(("g", 0x45 + flags, sx - 0.06, 0.5 - 3.0 * scale, scale))
    if dot:
        items.append(("g", 0x42, x + 1.9, 0.5))
    return items


def staff_with(items, x1=-0.5, x2=3.5):
    return [("staff", x1, x2)] + items


def key_signature(count, sharp):
    sharp_steps = [-2, -0.5, -2.5, -1, 0.5, -1.5, 0]
    flat_steps = [0, -1.5, 0.5, -1, 1, -0.5, 1.5]
    steps = sharp_steps if sharp else flat_steps
    items = [("g", 0x6F, 0, 1.0)]
    for i in range(count):
        items.append(("g", 0x72 if sharp else 0x74, 2.9 + i * 1.0, steps[i]))
    return staff_with(items, -0.3, 3.4 + max(count, 1) * 1.0)


def time_signature(top, bottom):
    items = []
    for row, number, baseline in ((0, top, 0.0), (1, bottom, 2.0)):
        digits = str(number)
        for i, d in enumerate(digits):
            items.append(("g", 0x30 + int(d), i * 1.6 - (len(digits) - 1) * 0.8, baseline))
    return staff_with(items, -1.2, 2.4)


def barline(kind):
    items = [("staff", -1.5, 3.5)]
    thin = lambda x: ("l", x, -2, x, 2, 0.16)
    thick = lambda x: ("r", x, -2, 0.5, 4)
    dots = lambda x: [("g", 0x42, x, -0.5 + 0.33), ("g", 0x42, x, 0.5 + 0.33)]
    if kind == "single":
        items.append(thin(1))
    elif kind == "double":
        items += [thin(0.7), thin(1.3)]
    elif kind == "end":
        items += [thin(0.4), thick(1.0)]
    elif kind == "repeat_start":
        items += [thick(0.2), thin(1.0)] + dots(1.4)
    elif kind == "repeat_end":
        items += dots(0.2) + [thin(1.3), thick(1.7)]
    elif kind == "repeat_both":
        items += dots(-0.3) + [thin(0.7), thick(1.1), thin(1.9)] + dots(2.2)
    elif kind == "dashed":
        for y in (-2, -1, 0, 1):
            items.append(("l", 1, y + 0.15, 1, y + 0.75, 0.16))
    return items


def label_only(text, style="bold"):
    return [("t", text, 0, 0, 1.0, style)]


def dynamic(text):
    return [("t", text, 0, 0, 1.0, "dyn")]


def circled(n, filled=False):
    return [("g", (0xBA if filled else 0x81) + n - 1, 0, 0)]


def tuplet(number):
    return [("l", 0, -1.2, 0, -0.6, 0.12), ("l", 0, -1.2, 1.3, -1.2, 0.12), ("l", 3.2, -1.2, 4.5, -1.2, 0.12),
            ("l", 4.5, -1.2, 4.5, -0.6, 0.12), ("t", str(number), 2.25, -0.6, 1.4, "serif_italic")] + \
        note(0x4D, 0, True, 0.0)[0:2] + [("g", 0x4D, 1.7, 0.5), ("l", 2.88, 0.3, 2.88, -1.0, 0.12)] + \
        [("g", 0x4D, 3.35, 0.5), ("l", 4.53, 0.3, 4.53, -1.0, 0.12)]


PALETTE_PICTURES = {
    # Notes: breve to 128th, cluster, beams, grace notes, ties, dots, parenthesis
    "nuta01": [("g", 0x45, 0, 0.5)], "nuta02": [("g", 0x44, 0, 0.5)], "nuta03": note(0x4F),
    "nuta04": note(0x4D), "nuta05": note(0x4D, 1), "nuta06": note(0x4D, 2), "nuta07": note(0x4D, 3),
    "nuta09": note(0x4D, 4), "nuta10": note(0x4D, 5),
    "nuta11": [("g", 0x4D, 0, 0.5), ("g", 0x4D, 0, -0.5), ("g", 0x4D, 0, -1.5), ("l", 1.18, 0.3, 1.18, -4.5, 0.12)],
    "nuta12": note(0x4D)[:2] + [("r", 1.12, -3.05, 2.0, 0.5), ("l", 3.1, -3.05, 3.1, -2.5, 0.12)],
    "nuta13": [("r", -1.2, -3.05, 2.4, 0.5)] + note(0x4D),
    "nuta14": [("r", -1.0, -3.05, 3.8, 0.5)] + note(0x4D),
    "nuta15": note(0x4D, 1, grace=True),
    "acciaccatura": note(0x4D, 1, grace=True) + [("l", 0.3, -0.8, 1.6, -2.2, 0.1)],
    "appoggiatura": note(0x4D, 1, grace=True),
    "nuta16": note(0x4D) + [("g", 0x42, 1.9, 0.5)],
    "nuta17": note(0x4D) + [("g", 0x42, 1.9, 0.5), ("g", 0x42, 2.7, 0.5)],
    "nuta18": [("g", 0x4D, 0, 0.5), ("g", 0x4D, 3, 0.5), ("arc", 0.6, 3.6, 1.3, 0.8, 0.14)],
    "nuta19": [("g", 0x4D, 0, 0.5), ("g", 0x4D, 0, -0.5), ("g", 0x4D, 3, 0.5), ("g", 0x4D, 3, -0.5),
               ("arc", 0.6, 3.6, 1.3, 0.8, 0.14), ("arc", 0.6, 3.6, -1.3, -0.8, 0.14)],
    "nuta25": [("t", "(", -0.6, 1.0, 1.6, "serif"), ("g", 0x4D, 0, 0.5), ("t", ")", 1.7, 1.0, 1.6, "serif")],
    # Accidentals
    "nuta20": [("g", 0x72, 0, 0)], "nuta21": [("g", 0x73, 0, 0)], "nuta22": [("g", 0x74, 0, 0)],
    "nuta23": [("g", 0x75, 0, 0)], "nuta24": [("g", 0x76, 0, 0)],
    # Rests: multimeasure, breve .. 128th
    "r01": [("g", 0x7B, 0, 0), ("t", "4", 1.0, -1.2, 1.3, "bold")], "r02": [("g", 0x62, 0, 0)],
    "r03": [("g", 0x61, 0, 0)], "r04": [("g", 0x63, 0, 0)], "r05": [("g", 0x64, 0, 0)],
    "r06": [("g", 0x65, 0, 0)], "r07": [("g", 0x66, 0, 0)], "r08": [("g", 0x67, 0, 0)],
    "r09": [("g", 0x68, 0, 0)], "r10": [("g", 0x69, 0, 0)],
    # Articulations and ornaments
    "n01": [("g", 0x4D, 0, 0.5), ("g", 0x4D, 3, 0.5), ("arc", 0.4, 3.8, -0.6, -1.0, 0.14)],
    "n02": [("g", 0x79, 0, 0)], "n03": [("g", 0x7C, 0, 0)], "n04": [("g", 0x42, 0, 0)],
    "n05": [("g", 0x50, 0, 0)], "n06": [("g", 0x53, 0, 0)], "n07": [("g", 0x51, 0, 0)],
    "n08": [("g", 0x9B, 0, 0)], "n12": [("g", 0x78, 0, 0)], "n13": [("g", 0x77, 0, 0)],
    "n14": note(0x4F) + [("g", 0x8F, 1.18, -1.6)], "n16": note(0x4F) + [("g", 0x90, 1.18, -1.6)],
    "n17": note(0x4F) + [("g", 0x91, 1.18, -1.6)], "n18": note(0x4F) + [("g", 0x92, 1.18, -1.6)],
    "n22": [("g", 0x44, 0, 0.5), ("g", 0x44, 3.2, 0.5), ("r", 1.3, -0.45, 1.7, 0.35)],
    "n23": [("g", 0x44, 0, 0.5), ("g", 0x44, 3.2, 0.5), ("r", 1.3, -0.85, 1.7, 0.35), ("r", 1.3, -0.05, 1.7, 0.35)],
    "n24": [("g", 0x44, 0, 0.5), ("g", 0x44, 3.2, 0.5), ("r", 1.3, -1.25, 1.7, 0.3), ("r", 1.3, -0.6, 1.7, 0.3),
            ("r", 1.3, 0.05, 1.7, 0.3)],
    "n25": [("g", 0x44, 0, 0.5), ("g", 0x44, 3.2, 0.5), ("r", 1.3, -1.5, 1.7, 0.3), ("r", 1.3, -0.95, 1.7, 0.3),
            ("r", 1.3, -0.4, 1.7, 0.3), ("r", 1.3, 0.15, 1.7, 0.3)],
    "n19": [("g", 0x60, 0, 1.5)], "n20": [("g", 0x4D, 0, 1.5), ("g", 0x4D, 3.5, -1.5), ("l", 1.4, 0.8, 3.4, -0.8, 0.14)],
    # Expressions
    "n21": [("t", "espr.", 0, 0, 1.0, "serif_italic")], "tt28": [("g", 0x4B, 0, 0), ("l", 3.2, 0.2, 5.5, 0.2, 0.14)],
    "tt37": [("g", 0x4B, 0, 0), ("l", 3.2, 0.2, 4.6, 0.2, 0.14), ("l", 4.6, 0.2, 5.1, -0.6, 0.14),
             ("l", 5.1, -0.6, 5.6, 0.2, 0.14)],
    "tt35": [("g", 0x4B, 0, 0)], "tt33": [("g", 0x59, 0, 0)], "tt29": [("g", 0xB1, 0, 0)], "tt30": [("g", 0xB2, 0, 0)],
    # Clefs (c04 the percussion clef)
    "c01": staff_with([("g", 0x6F, 0, 1.0)], -0.3, 3.0), "c02": staff_with([("g", 0x70, 0, -1.0)], -0.3, 3.0),
    "c03": staff_with([("g", 0x71, 0, 0)], -0.3, 3.0), "c04": staff_with([("g", 0xB3, 0, 0)], -0.3, 3.0),
    "c05": staff_with([("g", 0x6F, 0, 1.0), ("g", 0x2E, 0.9, -4.4)], -0.3, 3.0),
    "c06": staff_with([("g", 0x6F, 0, 1.0), ("g", 0x2E, 0.9, 4.6)], -0.3, 3.0),
    "c07": staff_with([("g", 0x70, 0, -1.0), ("g", 0x2E, 0.9, -2.6)], -0.3, 3.0),
    "c08": staff_with([("g", 0x70, 0, -1.0), ("g", 0x2E, 0.9, 3.8)], -0.3, 3.0),
    "c11": staff_with([("g", 0x71, 0, -1.0)], -0.3, 3.0), "c12": staff_with([("g", 0x71, 0, 1.0)], -0.3, 3.0),
    "c13": staff_with([("g", 0x71, 0, 2.0)], -0.3, 3.0),
    # Ottavas
    "c09": [("t", "8va", 0, 0, 1.0, "serif_italic"), ("l", 2.6, -0.4, 4.4, -0.4, 0.1), ("l", 4.4, -0.4, 4.4, 0.3, 0.1)],
    "c10": [("t", "8vb", 0, 0, 1.0, "serif_italic"), ("l", 2.6, -0.4, 4.4, -0.4, 0.1), ("l", 4.4, -0.4, 4.4, -1.1, 0.1)],
    # Time signatures: common, cut, 2/2, 2/4, 3/4, 4/4, 3/8, 6/8, custom
    "s01": staff_with([("g", 0x6A, 0, 0)], -0.8, 2.0), "s02": staff_with([("g", 0x6B, 0, 0)], -0.8, 2.0),
    "s03": time_signature(2, 2), "s04": time_signature(2, 4), "s05": time_signature(3, 4),
    "s06": time_signature(4, 4), "s07": time_signature(3, 8), "s08": time_signature(6, 8),
    "s09": staff_with([("t", "?", 0.6, -0.1, 1.6, "bold"), ("t", "?", 0.6, 1.9, 1.6, "bold")], -0.5, 2.0),
    # Key signatures: C, G .. C# (even numbers), F .. Cb (odd numbers)
    "s10": key_signature(0, True),
    **{"s%d" % (12 + 2 * i): key_signature(i + 1, True) for i in range(7)},
    **{"s%d" % (11 + 2 * i): key_signature(i + 1, False) for i in range(7)},
    # Barlines and repeats
    "b20": barline("single"), "b01": barline("double"), "b02": barline("repeat_start"), "b03": barline("repeat_end"),
    "b04": barline("repeat_both"), "b05": barline("end"), "b06": barline("repeat_start"), "b07": barline("repeat_end"),
    "b08": label_only("1.\u2014"), "b09": label_only("D.S. al Coda"), "b10": label_only("D.C. al Fine"),
    "b11": label_only("D.S. al Fine"), "b12": label_only("D.C."), "b13": label_only("D.S."),
    "b14": label_only("D.C. al Coda"), "b15": label_only("D.S. al Coda"), "b16": [("g", 0x7E, 0, 0)],
    "b17": label_only("Fine"), "b18": [("g", 0x7D, 0, 0)], "b19": label_only("To Coda"),
    # Tempo
    "t01": label_only("Lento"), "t02": label_only("Largo"), "t03": label_only("Adagio"), "t04": label_only("Andante"),
    "t05": label_only("Allegro"), "t06": label_only("Allegretto"), "t07": label_only("Presto"),
    "t08": label_only("Prestissimo"), "t09": label_only("rit.", "serif_italic"),
    "t10": label_only("accel.", "serif_italic"), "t11": label_only("decel.", "serif_italic"),
    "t12": [("g", 0x3E, 0, 0), ("t", "= 120", 4.6, 0, 1.3, "sans")], "t13": label_only("a tempo", "serif_italic"),
    # Dynamics
    "d01": label_only("cresc.", "serif_italic"), "d02": label_only("decresc.", "serif_italic"),
    "d03": dynamic("pppp"), "d04": dynamic("ppp"), "d05": dynamic("pp"), "d06": dynamic("p"), "d07": dynamic("mp"),
    "d08": dynamic("fp"), "d09": dynamic("mf"), "d10": dynamic("f"), "d11": dynamic("ff"), "d12": dynamic("fff"),
    "d13": dynamic("ffff"), "d14": dynamic("sfp"), "d15": dynamic("sfz"),
    "d16": [("l", 0, 0, 6, -1, 0.14), ("l", 0, 0, 6, 1, 0.14)], "d17": [("l", 0, -1, 6, 0, 0.14), ("l", 0, 1, 6, 0, 0.14)],
    # Tuplets
    "rytm01": tuplet(2), "rytm02": tuplet(3), "rytm03": tuplet(4), "rytm04": tuplet(5), "rytm05": tuplet(6),
    "rytm07": tuplet(7), "rytm08": tuplet("n"),
    # Text tools: text, lyric, chord, nudge, rehearsal mark, fingerings, breath
    "tt01": label_only("T", "serif"), "tt02": label_only("la", "serif_italic"), "tt31": label_only("C7", "bold"),
    "tt32": [("l", 0, 0, 3, 0, 0.2), ("l", 2.2, -0.7, 3, 0, 0.2), ("l", 2.2, 0.7, 3, 0, 0.2), ("l", 0, 0, 0.8, -0.7, 0.2),
             ("l", 0, 0, 0.8, 0.7, 0.2)],
    "Rehearsal_Mark": [("box", -1.0, -3.2, 3.4, 3.9, 0.16), ("t", "A", 0.7, 0, 1.6, "bold")],
    "tt04": circled(1), "tt06": circled(2), "tt08": circled(3), "tt10": circled(4), "tt12": circled(5),
    "tt16": circled(6), "tt19": circled(7), "tt21": circled(8), "tt23": circled(9), "tt26": circled(10),
    "tt05": circled(1, True), "tt07": circled(2, True), "tt09": circled(3, True), "tt11": circled(4, True),
    "tt15": circled(5, True), "tt18": circled(6, True), "tt20": circled(7, True), "tt22": circled(8, True),
    "tt24": circled(9, True), "tt27": circled(10, True), "tt34": [("g", 0x21, 0, 0)],
    # The palette bar's last-used and selector buttons
    "LastSelected": [("g", 0x4D, 0, 0.5), ("l", 1.18, 0.3, 1.18, -3.0, 0.12), ("t", "\u21ba", 2.0, 0.5, 1.6, "bold")],
    "openSelector": [("box", 0, -3, 4, 4, 0.16), ("l", 0, -1, 4, -1, 0.12), ("l", 2, -3, 2, 1, 0.12)],
}

# Palette folders: stems and the size of their buttons in the symbol selector.
PALETTE_FOLDERS = [
    ("Notes", PALETTE_STD, ["nuta01", "nuta02", "nuta03", "nuta04", "nuta05", "nuta06", "nuta07", "nuta09", "nuta10",
                            "nuta11", "nuta12", "nuta13", "nuta14", "nuta15", "nuta16", "nuta17", "nuta18", "nuta19",
                            "nuta25", "acciaccatura", "appoggiatura"], False),
    ("Accidentals", PALETTE_STD, ["nuta20", "nuta21", "nuta22", "nuta23", "nuta24"], False),
    ("Rests", PALETTE_STD, ["r%02d" % i for i in range(1, 11)], False),
    ("Articulations", PALETTE_STD, ["n01", "n02", "n03", "n04", "n05", "n06", "n07", "n08", "n12", "n13", "n14", "n16",
                                    "n17", "n18", "n19", "n20", "n22", "n23", "n24", "n25"], False),
    ("Expressions", PALETTE_STD, ["n21", "tt28", "tt29", "tt30", "tt33", "tt35", "tt37"], False),
    ("Clefs", PALETTE_TALL, ["c01", "c02", "c03", "c04", "c05", "c06", "c07", "c08", "c11", "c12", "c13"], True),
    ("Ottavas", PALETTE_TALL, ["c09", "c10"], True),
    ("TimeSignatures", PALETTE_TALL, ["s%02d" % i for i in range(1, 10)], True),
    ("KeySignatures", PALETTE_TALL, ["s%d" % i for i in range(10, 25)], True),
    ("BarlinesRepeats", None, ["b%02d" % i for i in range(1, 21)], True),
    ("Tempo", PALETTE_WIDE, ["t%02d" % i for i in range(1, 14)], True),
    ("Dynamics", PALETTE_WIDE, ["d%02d" % i for i in range(1, 18)], True),
    ("Tuplets", PALETTE_STD, ["rytm01", "rytm02", "rytm03", "rytm04", "rytm05", "rytm07", "rytm08"], False),
    ("TextTools", PALETTE_STD, ["Rehearsal_Mark", "tt01", "tt02", "tt04", "tt05", "tt06", "tt07", "tt08", "tt09",
                                "tt10", "tt11", "tt12", "tt15", "tt16", "tt18", "tt19", "tt20", "tt21", "tt22", "tt23",
                                "tt24", "tt26", "tt27", "tt31", "tt32", "tt34"], False),
]
# Barlines shown on tall buttons; the others (words and signs) on wide ones.
TALL_BARLINES = {"b01", "b02", "b03", "b04", "b05", "b06", "b07", "b20"}

# The cursors of the palette tools over the score, under the names the
# program's cursor map gives them: each shows the palette symbol of its tool
# (stem here, its picture above). A name's "_ins" cursor inserts, its "_del"
# cursor deletes. The rehearsal-mark tool shares the text tool's cursor.
TOOL_CURSOR_SYMBOLS = {
    "1NN000": "nuta01", "1NN001": "nuta02", "1NN002": "nuta03", "1NN004": "nuta04", "1NN008": "nuta05",
    "1NN016": "nuta06", "1NN032": "nuta07", "1NN064": "nuta09", "1NN128": "nuta10", "1NCLUST": "nuta11",
    "1NTIE": "nuta18", "1NTIEMU": "nuta19", "1NACCS": "nuta20", "1NACCSD": "nuta21", "1NACCF": "nuta22",
    "1NACCFD": "nuta23", "1NACCN": "nuta24", "1RR000": "r02", "1RR001": "r03", "1RR002": "r04", "1RR004": "r05",
    "1RR008": "r06", "1RR016": "r07", "1RR032": "r08", "1RR064": "r09", "1RR128": "r10", "1RCUSTM": "r01",
    "1NDOT": "nuta16", "1NDotDbl": "nuta17", "1AStacc": "n04", "1APortat": "n05", "1ALegato": "n01",
    "1AAccent": "n06", "1AAccInv": "n07", "1AFermat": "n03", "1ATrill": "n08", "1AMorden": "n12", "1AMorInv": "n13",
    "1ATrem1": "n14", "1ATrem2": "n16", "1ATrem3": "n17", "1ATrem4": "n18", "1CTREBL": "c01", "1CBASS": "c02",
    "1CMEZZO": "c12", "1CALTO": "c03", "1CTENOR": "c11", "1CTREBLA": "c05", "1CTREBLB": "c06", "1CBASSA": "c07",
    "1CBASSB": "c08", "1BSIMPL": "b20", "1BDBL": "b01", "1BEND": "b05", "1BRLEFT": "b02", "1BRRGHT": "b03",
    "1BRDBL": "b04", "1BRDC": "b12", "1BRDCAF": "b10", "1BRDS": "b13", "1BRDCAS": "b09", "1BRFine": "b17",
    "1BRSegno": "b16", "1BAREPB": "b06", "1BAREPE": "b07", "1ERdsaf": "b11", "1ERCoda": "b18", "1ERToCod": "b19",
    "1ERMea": "b08", "1SC": "s01", "1SCX": "s02", "1S22": "s03", "1S24": "s04", "1S34": "s05", "1S44": "s06",
    "1S38": "s07", "1S68": "s08", "1SSharp0": "s10", "1SSharp1": "s12", "1SSharp2": "s14", "1SSharp3": "s16",
    "1SSharp4": "s18", "1SSharp5": "s20", "1SSharp6": "s22", "1SSharp7": "s24", "1SFlat1": "s11", "1SFlat2": "s13",
    "1SFlat3": "s15", "1SFlat4": "s17", "1SFlat5": "s19", "1SFlat6": "s21", "1SFlat7": "s23", "1SCUSTM": "s09",
    "1G23": "rytm01", "1G32": "rytm02", "1G43": "rytm03", "1G54": "rytm04", "1G64": "rytm05", "1GMN": "rytm08",
    "1DHarLft": "d16", "1DHarRgt": "d17", "1DCresc": "d01", "1DDecres": "d02", "1Dppp": "d04", "1Dpp": "d05",
    "1Dp": "d06", "1Dmp": "d07", "1Dmf": "d09", "1Df": "d10", "1Dff": "d11", "1Dfff": "d12", "1EDsfp": "d14",
    "1EDsfz": "d15", "1TLento": "t01", "1TLargo": "t02", "1TAdagio": "t03", "1TAndant": "t04", "1TAllegr": "t05",
    "1TAllegt": "t06", "1TPresto": "t07", "1TPresti": "t08", "1ETRIT": "t09", "1ETACCEL": "t10", "1ETMARK": "t12",
    "1EText": "tt01", "1ELyric": "tt02", "1EGuch": "tt31", "1EPEDP": "tt35", "1EPEDA": "tt33", "1EPEDV": "tt28",
    "1EPEDN": "tt37", "1ECIRC01": "tt04", "1ECIRC02": "tt06", "1ECIRC03": "tt08", "1ECIRC04": "tt10",
    "1ECIRC05": "tt12", "1ECIRC06": "tt16", "1ECIRC07": "tt19", "1ECIRC08": "tt21", "1ECIRC09": "tt23",
    "1ECIRC10": "tt26", "1EALT8A": "c09", "1EALT8B": "c10", "1EGRUPP": "n02", "1EBOWGUP": "tt29", "1EBOWGDN": "tt30",
    "1EBREATH": "tt34", "1ETDECEL": "t11", "1ECPERC": "c04", "1Dpppp": "d03", "1Dffff": "d13", "1AArpgio": "n19",
    "1AGlissndo": "n20", "1br_dc": "b14", "1br_ds": "b15", "1G72": "rytm07", "1TATempo": "t13",
    "1AExpression": "n21", "1AaTrem1": "n22", "1AaTrem2": "n23", "1AaTrem3": "n24", "1AaTrem4": "n25",
    "1CSOPRANO": "c13",
}
# Durations of the notes that turn their stems (from the half note) and of
# those that go under a beam (from the eighth): name part, note head, flags.
NOTE_VALUES = [("002", 0x4F, 0), ("004", 0x4D, 0), ("008", 0x4D, 1), ("016", 0x4D, 2), ("032", 0x4D, 3),
               ("064", 0x4D, 4), ("128", 0x4D, 5)]
# The note cursors' name prefixes: with the stem up under the right, middle
# and left beam; with the stem down alone and under the three beams.
BEAMED_UP = {"2NN": "right", "3NN": "middle", "4NN": "left"}
STEM_DOWN = {"5NN": None, "6NN": "right", "7NN": "middle", "8NN": "left"}


def note_with_stem(head, flags, down, beam=None):
    """A note as the note cursors show it: the stem down on the left of the
    head when asked (its flags mirrored), else up on the right; under a beam
    the flags become that many beams, reaching right, both ways or left."""
    sign = 1 if down else -1
    sx = 0.06 if down else 1.18
    length = 3.5 + 0.75 * max(0, flags - 2) if beam else 3.5
    tip = 0.5 + sign * length
    items = [("g", head, 0, 0.5), ("l", sx, 0.5 + sign * 0.2, sx, tip, 0.12)]
    if beam:
        left, right = {"right": (0.0, 2.2), "middle": (-1.6, 1.6), "left": (-2.2, 0.0)}[beam]
        for n in range(flags):
            y = tip - sign * 0.75 * n
            items.append(("r", sx + left - 0.06, y - 0.5 if down else y, right - left + 0.12, 0.5))
    elif flags:
        items.append(("gv" if down else "g", 0x45 + flags, sx - 0.06, 0.5 + sign * 3.0))
    return items


TRANSLATIONS_FOLDER = os.path.join(ROOT, "Resources", "translations")


def german_texts():
    """The German translations of the program's English texts, by English text:
    the menus', the dialog forms' and the string table's (whose command texts
    also give their tool tip, the line after the description, as a text of
    its own)."""
    import xml.etree.ElementTree as ET
    texts = {}
    for name in sorted(os.listdir(TRANSLATIONS_FOLDER)):
        if not name.endswith(".ts"):
            continue
        for message in ET.parse(os.path.join(TRANSLATIONS_FOLDER, name)).getroot().iter("message"):
            source, translation = message.findtext("source") or "", message.findtext("translation") or ""
            texts.setdefault(source, []).append(translation)
            if source.count("\n") == 1 and translation.count("\n") == 1:
                texts.setdefault(source.split("\n")[1], []).append(translation.split("\n")[1])
    return texts


def german_labels():
    """The German label of each labelled picture's stem, each checked against
    the German text of its command: a label the translations no longer hold
    stops the build, so that a retranslated menu cannot leave the ribbon
    naming the command otherwise."""
    texts = german_texts()
    labels = {}
    for stem, (english, label) in GERMAN_LABELS.items():
        word = label.replace("|", "").rstrip(".").lower()
        german = [t.replace("&", "").split("\t")[0].lower() for t in texts.get(english, [])]
        if not german:
            sys.exit("make_icons.py: no German text of %r (the label of %s) in %s" % (english, stem, TRANSLATIONS_FOLDER))
        if not any(word in t for t in german):
            sys.exit("make_icons.py: the German label %r of %s is not a word of %r" % (label, stem, german[0]))
        labels[stem] = label
    return labels


# The interface languages other than English whose pictures differ: a
# labelled picture of one is kept under icons/<code>/ at the English one's path.
PICTURE_LANGUAGES = ("ger",)


def catalogue():
    """Every picture: (resource path, width, height, drawing kind, spec, colour, background)."""
    pictures = []

    german = german_labels()

    def add(folder, stem, ext, size, states, kind, spec):
        for suffix, colour, background in STATES[states]:
            path = ("%s/%s%s.%s" % (folder, stem, suffix, ext) if folder else "%s%s.%s" % (stem, suffix, ext))
            pictures.append(("icons/" + path, size, kind, spec, colour, background))
            # Only a label that is drawn (on a tall enough picture) has a German picture.
            if kind == "pictogram" and spec[1] and size[1] >= LABEL_MIN_HEIGHT and stem in german:
                pictures.append(("icons/ger/" + path, size, kind, (spec[0], german[stem]), colour, background))

    # Ribbon and tool bars
    for folder, stems in [
        ("toolbars/input_output", ["Open", "Save", "Scan", "Recognize", "New", "Print Preview", "XML_Save",
                                   "Burn to CD", "Export to MP3", "Send to Notation App"]),
        ("toolbars/tools", ["Page Setup", "Reset Workspace", "Tile Windows", "All Voices Black",
                            "System Manager", "Score Structure", "Hidden Objects", "Hidden Objects_hidden",
                            "Unify Key Time", "Auto Space", "Auto Beam"]),
        ("toolbars/image_editor", ["Print", "Zoom", "Crop Region", "Deskew", "Select Region", "Invert Color",
                                   "Delete Page", "Free Draw", "Line Draw", "Line Width", "Erase", "Rotate Left",
                                   "Rotate Right", "Adjust Gray"]),
        ("toolbars", ["Cut", "Copy", "Paste"]),
        ("toolbars/note_editor", ["Reposition", "Selector", "Back Page", "Next Page", "Properties", "Insert",
                                  "Delete", "Transpose", "Text Edit", "Lyric Edit", "Chord Symbols"]),
        ("toolbars/playback", ["Drum Pattern", "Playback Console", "VST Sounds", "Karaoke", "Instrument Change",
                               "View MIDI", "Piano_Roll", "Event_List"]),
        ("toolbars/print_preview", ["ClosePrintPreview"]),
        ("miniconsole", ["MiniConsole"]),
    ]:
        for stem in stems:
            add(folder, stem, "svg", RIBBON, "cwg", "pictogram", TOOLBAR_PICTURES[stem])
    for stem in ["Console", "Velocity", "Tempo", "MIDIView", "ShuttleToggle", "RecordDrumTrack", "RecordNewROZ",
                 "RecordNewTrack", "Nav_Karaoke", "Nav_MIDI", "Nav_Open", "Nav_Recognize", "Nav_Record", "Nav_Scan",
                 "Nav_Score", "Nav_Tile", "pp_printer", "pp_hand", "pp_zoom", "pp_pagesetup"]:
        add("toolbars", stem, "png", RIBBON, "cwg", "pictogram", TOOLBAR_PICTURES[stem])
    add("toolbars/note_editor", "DeleteTrack", "png", RIBBON, "cwg", "pictogram", TOOLBAR_PICTURES["DeleteTrack"])
    add("toolbars/note_editor", "Undo", "svg", UNDO, "cg", "pictogram", TOOLBAR_PICTURES["Undo"])
    add("toolbars/tools", "Undo", "svg", UNDO, "w", "pictogram", TOOLBAR_PICTURES["Undo"])
    # Redo stands in a 33 x 45 group button as Undo does.
    add("toolbars/tools", "Redo", "svg", UNDO, "cwg", "pictogram", TOOLBAR_PICTURES["Redo"])
    for stem in ["NarrowButton", "NarrowButtonLeft", "NarrowButtonRight"]:
        add("toolbars/tools", stem, "svg", NARROW, "cwg", "pictogram", TOOLBAR_PICTURES[stem])
    for stem in ["Show Voices", "Voice 1 Overide", "Voice 2 Overide", "Voice 3 Overide", "Voice 4 Overide"]:
        add("toolbars/tools", stem, "svg", RIBBON, "voices_lm", "pictogram", TOOLBAR_PICTURES[stem])
        add("toolbars/tools", stem, "svg", RIBBON, "voices_dm", "pictogram", TOOLBAR_PICTURES[stem])

    # Status bar page-layout buttons: PNG for the light theme, SVG for the dark one.
    for stem, pictogram in STATUS_PICTURES.items():
        add("statusbar", stem, "png", STATUS, "uodg", "pictogram", (pictogram, ""))
        add("statusbar", stem, "svg", STATUS, "upover_grey", "pictogram", (pictogram, ""))

    # Task window
    for stem, picture in TASK_PICTURES.items():
        add("task_window", stem, "svg", TASK, "cwg", "pictogram", picture)
    add("task_window", "Task_CloseWindow", "svg", (16, 16), "uodg", "pictogram", ("cross_plain", ""))

    # Guitar-chord diagram editor
    for stem, pictogram in [("guch_dot", "fret_dot"), ("guch_x", "cross_plain"), ("guch_arc", "barre"),
                            ("guch_fret", "fret_number"), ("guch_copy", "copy"), ("guch_paste", "clipboard")]:
        add("guch", stem, "svg", PALETTE_LS, "cwg", "pictogram", (pictogram, ""))

    # Palettes
    for folder, size, stems, with_ls in PALETTE_FOLDERS:
        for stem in stems:
            own = size or (PALETTE_TALL if stem in TALL_BARLINES else PALETTE_WIDE)
            add("palettes/" + folder, stem, "svg", own, "cwg", "palette", PALETTE_PICTURES[stem])
            if with_ls:
                add("palettes/" + folder, stem + "_ls", "svg", PALETTE_LS, "cwg", "palette", PALETTE_PICTURES[stem])
    add("palettes", "LastSelected", "svg", PALETTE_LS, "cwg", "palette", PALETTE_PICTURES["LastSelected"])
    add("palettes", "openSelector", "svg", PALETTE_LS, "cwg", "palette", PALETTE_PICTURES["openSelector"])
    add("palettes", "empty_small", "png", PALETTE_LS, "single", "empty", None)
    add("palettes", "empty_large", "png", RIBBON, "single", "empty", None)

    # Mini console: transport buttons, fader and position slider
    for stem, pictogram in [("play", "play"), ("stop", "stop"), ("rewind", "rewind")]:
        add("miniconsole", stem, "svg", TRANSPORT, "uodg", "pictogram", (pictogram, ""))
        add("miniconsole", stem + "DM", "svg", TRANSPORT, "uodg_dark", "pictogram", (pictogram, ""))
    add("miniconsole", "faderBar", "svg", (120, 26), "single", "groove", None)
    add("miniconsole", "faderBarDM", "svg", (120, 26), "single_dark", "groove", None)
    add("miniconsole", "faderBarMeasure", "svg", (180, 14), "single", "groove", None)
    add("miniconsole", "faderBarMeasureDM", "svg", (180, 14), "single_dark", "groove", None)
    add("miniconsole", "faderKnob", "svg", (29, 20), "uog", "handle", "rect")
    add("miniconsole", "faderKnob", "svg", (29, 20), "d", "handle", "rect")
    add("miniconsole", "faderKnobDM", "svg", (29, 20), "uodg_dark", "handle", "rect")
    add("miniconsole", "roundKnob", "svg", (14, 14), "uodg", "handle", "round")
    add("miniconsole", "roundKnobDM", "svg", (14, 14), "uodg_dark", "handle", "round")

    # MIDI console: transport, check boxes, header buttons, combo arrow, sliders
    for stem, pictogram in [("play", "play"), ("stop", "stop"), ("rewind", "rewind")]:
        add("midiconsole", stem, "svg", (24, 24), "uodg", "pictogram", (pictogram, ""))
        add("midiconsole", stem + "DM", "svg", (24, 24), "uodg_dark", "pictogram", (pictogram, ""))
    add("midiconsole", "option", "svg", (16, 16), "option", "option", None)
    for stem, colour, mark in [("option_onDM", DARK_INK, "check"), ("option_offDM", DARK_INK, "box"),
                               ("option_overDM", WHITE, "box"), ("option_greyDM", DARK_GREY, "box")]:
        pictures.append(("icons/midiconsole/%s.svg" % stem, (16, 16), "option", None, colour, mark))
    for stem, pictogram, size in [("btnSettings", "gear", (20, 20)), ("btnLock", "lock", (20, 20)),
                                  ("btnDefaultTempo", "metronome", (20, 20)),
                                  ("btnRestoreDefaults", "reset", (20, 20)), ("arrow", "combo_arrow", (8, 6))]:
        add("midiconsole", stem, "svg", size, "uodg", "pictogram", (pictogram, ""))
        if stem in ("btnSettings", "btnLock", "arrow"):
            add("midiconsole", stem + "DM", "svg", size, "uodg_dark", "pictogram", (pictogram, ""))
    add("midiconsole", "faderBar", "svg", (130, 16), "single", "groove", None)
    add("midiconsole", "faderBarDM", "svg", (130, 16), "single_dark", "groove", None)
    add("midiconsole", "faderKnob", "svg", (12, 16), "uodg", "handle", "rect")
    add("midiconsole", "faderKnobDM", "svg", (12, 16), "uodg_dark", "handle", "rect")
    add("midiconsole", "faderKnob_ChannelSlot", "svg", (10, 16), "uodg", "handle", "rect")
    add("midiconsole", "faderKnob_ChannelSlotDM", "svg", (10, 16), "uodg_dark", "handle", "rect")

    # MDI sub-window title-bar buttons
    for stem, pictogram in [("minimize_window", "minimise"), ("maximize_window", "maximise"),
                            ("close_window", "cross_plain"), ("restore_window", "restore")]:
        for suffix, colour, background in [("_up", "#3a393a", None), ("_over", "#3a393a", "#c8c8c8"),
                                           ("_down", WHITE, BLUE), ("_grey", GREY, None)]:
            pictures.append(("icons/sub_window/%s%s.svg" % (stem, suffix), TITLE_BUTTON, "pictogram",
                             (pictogram, ""), colour, background))

    # Small images of the views
    for path, size, pictogram in [
        ("icons/PBComBtU.png", (16, 16), "play"), ("icons/PBComBtM.png", (16, 16), "stop"),
        ("icons/PBComBtD.png", (16, 16), "rewind"), ("icons/guch/MOUSE.PNG", (32, 32), "cursor"),
        ("icons/other/BRIGHTNS.PNG", (16, 16), "sun"), ("icons/other/DARKNESS.PNG", (16, 16), "moon"),
        ("icons/other/StepRec.png", (16, 16), "record"), ("icons/other/kara_ball.svg", (16, 16), "ball"),
        ("icons/other/kara_ball2.png", (16, 16), "ball"), ("icons/other/arrow.png", (16, 16), "right"),
        ("icons/other/TIFF.png", (32, 32), "image"), ("icons/other/ROZ.png", (32, 32), "note"),
        ("icons/other/macclose_color.png", (16, 16), "cross_plain"),
        ("icons/other/macclose_white.png", (16, 16), "cross_plain"),
        ("icons/other/PBScVTr.png", (16, 16), "up"), ("icons/other/PBScVTh.png", (16, 16), "down"),
        # The four panels of the chord library's management dialog.
        ("icons/GuchAExp.png", (48, 48), "disk"), ("icons/GuchAImp.png", (48, 48), "folder"),
        ("icons/GuchARes.png", (48, 48), "reset"), ("icons/GuchAClr.png", (48, 48), "trash"),
    ]:
        colour = WHITE if "_white" in path else BLUE
        pictures.append((path, size, "pictogram", (pictogram, ""), colour, None))

    # The welcome dialog's banners and the About box's, one per interface
    # language, and the maker's logo under the About box's version line.
    for code, greeting in BANNER_GREETINGS.items():
        pictures.append(("logo/QV64_Ballader_Welcome_Banner_%s.svg" % code, (450, 132), "banner", greeting, WHITE, BLUE))
    for code, motto in ABOUT_MOTTOS.items():
        pictures.append(("logo/QV64_Ballader_banner_%s.png" % code, (560, 150), "banner", motto, WHITE, BLUE))
    pictures.append(("logo/CADORIX.png", (180, 44), "maker_logo", "CADORIX", BLUE, None))

    # The cursors of the palette modes: 32 x 32, black strokes on a white
    # halo so that they show on the page and on the grey around it.
    for name, pictogram, hot in [("Zoom", "magnifier", (10, 10)), ("DelAny", "cross_plain", (16, 16)),
                                 ("Paste", "clipboard", (4, 4)), ("Shape", "move", (16, 16)),
                                 ("SelBmp", "select_region", (4, 4)), ("HidSym", "eye", (16, 16)),
                                 ("GRCT", "pencil", (4, 28)), ("hand1", "hand_open", (15, 15)),
                                 ("hand2", "hand_closed", (15, 15))]:
        pictures.append(("cursors/palettes/%s.cur" % name, (32, 32), "cursor", (pictogram, hot), "#000000", WHITE))

    # The cursors of the palette tools: the tool's symbol under an arrow whose
    # tip (1, 1) is the hot spot; deleting adds a cross. Notes also show their
    # stem turned down and their beams. The whole and the half rest, one
    # block alike at this size, show the line they hang from or sit on.
    tool_cursors = [(name, PALETTE_PICTURES[stem] + ([("l", -0.5, 0, 2.0, 0, 0.12)] if stem in ("r03", "r04") else []))
                    for name, stem in TOOL_CURSOR_SYMBOLS.items()]
    tool_cursors += [(prefix + value, note_with_stem(head, flags, False, beam))
                     for prefix, beam in BEAMED_UP.items() for value, head, flags in NOTE_VALUES if flags]
    tool_cursors.append(("ProgramChange", "instrument"))
    for name, symbol in tool_cursors:
        for suffix, deleting in [("_ins", False), ("_del", True)]:
            if name == "ProgramChange":
                suffix += "UP"
            pictures.append(("cursors/palettes/%s%s.cur" % (name, suffix), (32, 32), "tool_cursor",
                             ((symbol, deleting), (1, 1)), "#000000", WHITE))
    # Only inserting turns a stem down; the fp dynamic's insert cursor has a
    # name of its own.
    inserting = [(prefix + value, note_with_stem(head, flags, True, beam))
                 for prefix, beam in STEM_DOWN.items() for value, head, flags in NOTE_VALUES if beam is None or flags]
    inserting.append(("id_ins1_", PALETTE_PICTURES["d08"]))
    for name, symbol in inserting:
        pictures.append(("cursors/palettes/%s_ins.cur" % name, (32, 32), "tool_cursor", ((symbol, False), (1, 1)),
                         "#000000", WHITE))
    pictures.append(("cursors/palettes/1Dfp_del.cur", (32, 32), "tool_cursor", ((PALETTE_PICTURES["d08"], True), (1, 1)),
                     "#000000", WHITE))

    # The task window's title bar: its ground, stretched to the window's
    # width, and the logo drawn on its left end.
    pictures.append(("icons/task_window/TaskWindowTitleBar.svg", (480, 110), "title_ground", None, WHITE, "#3c4650"))
    pictures.append(("icons/task_window/TaskWindowLogo.svg", (110, 107), "title_logo", None, WHITE, None))

    # The program's icon: the windows' icon, and the desktop's in the sizes of
    # the icon theme (installed from here into share/icons/hicolor).
    pictures.append(("icons/app/quavermill.svg", (128, 128), "app_icon", None, WHITE, BLUE))
    for side in APP_ICON_SIDES:
        pictures.append(("icons/app/quavermill_%d.png" % side, (side, side), "app_icon", None, WHITE, BLUE))
    return pictures


# ---------------------------------------------------------------- drawing

class Outlines:
    """Glyph outlines of one font as SVG path data, y pointing down, 1 unit a pixel at size 1."""

    def __init__(self, path, by_byte=False):
        from fontTools.ttLib import TTFont
        self.font = TTFont(path)
        self.glyphs = self.font.getGlyphSet()
        self.units = self.font["head"].unitsPerEm
        if by_byte:
            self.cmap = {code - 0xF000: name for code, name in self.font["cmap"].getcmap(3, 0).cmap.items()}
        else:
            self.cmap = self.font.getBestCmap()
        self.cache = {}

    def glyph(self, key):
        if key not in self.cache:
            from fontTools.pens.boundsPen import BoundsPen
            from fontTools.pens.svgPathPen import SVGPathPen
            name = self.cmap.get(key)
            if name is None:
                self.cache[key] = ("", 0, None)
            else:
                pen = SVGPathPen(self.glyphs)
                self.glyphs[name].draw(pen)
                bounds = BoundsPen(self.glyphs)
                self.glyphs[name].draw(bounds)
                self.cache[key] = (pen.getCommands(), self.glyphs[name].width, bounds.bounds)
        return self.cache[key]


class Fonts:
    def __init__(self):
        self.music = Outlines(MUSIC_FONT, by_byte=True)
        self.text = {style: Outlines(os.path.join(DEJAVU_FOLDER, name)) for style, name in {
            "sans": "DejaVuSans.ttf", "bold": "DejaVuSans-Bold.ttf", "serif": "DejaVuSerif.ttf",
            "serif_bold": "DejaVuSerif-Bold.ttf"}.items()}


class Scene:
    """Filled shapes in one coordinate system, with their bounds, fitted into a picture at the end."""

    def __init__(self):
        self.parts = []  # (svg element text with {ink} placeholder, bounds)

    def add(self, element, bounds):
        self.parts.append((element, bounds))

    def bounds(self):
        boxes = [b for _, b in self.parts if b]
        if not boxes:
            return (0, 0, 1, 1)
        return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


def fmt(value):
    text = "%.5f" % value
    return text.rstrip("0").rstrip(".") if "." in text else text


def add_outline(scene, outlines, key, x, y, size, skew=0.0, mirrored=False):
    """An outline glyph with its origin at (x, y), size pixels (or staff units)
    per em; mirrored turns it upside down about its baseline."""
    commands, advance, bounds = outlines.glyph(key)
    scale = size / outlines.units
    if commands:
        flip = 1 if mirrored else -1
        transform = "matrix(%s %s %s %s %s %s)" % (fmt(scale), 0, fmt(-skew * scale), fmt(flip * scale), fmt(x), fmt(y))
        x0, y0, x1, y1 = bounds
        top, bottom = (y + y0 * scale, y + y1 * scale) if mirrored else (y - y1 * scale, y - y0 * scale)
        box = (x + min(x0, x0 + skew * y0, x1 + skew * y1) * scale, top, x + max(x1, x1 + skew * y1) * scale, bottom)
        scene.add('<path transform="%s" d="%s"/>' % (transform, commands), box)
    return advance * scale


def add_text(scene, fonts, text, x, y, size, style, centred=True):
    """A label whose baseline starts at (x, y), or is centred on x."""
    skew = 0.0
    if style == "dyn":
        style, skew = "serif_bold", 0.25
    elif style == "serif_italic":
        style, skew = "serif", 0.2
    outlines = fonts.text[style]
    scale = size / outlines.units
    width = sum(outlines.glyph(ord(c))[1] for c in text) * scale
    pen_x = x - width / 2 if centred else x
    for c in text:
        pen_x += add_outline(scene, outlines, ord(c), pen_x, y, size, skew)
    return width


def add_line(scene, x1, y1, x2, y2, width):
    scene.add('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="{ink}" stroke-width="%s" stroke-linecap="butt" fill="none"/>'
              % (fmt(x1), fmt(y1), fmt(x2), fmt(y2), fmt(width)),
              (min(x1, x2) - width / 2, min(y1, y2) - width / 2, max(x1, x2) + width / 2, max(y1, y2) + width / 2))


def draw_palette(fonts, spec):
    """A palette symbol in staff spaces: glyph size 1760/300 staff spaces per em."""
    scene = Scene()
    em = 1760.0 / 300.0
    for item in spec:
        kind = item[0]
        if kind in ("g", "gv"):
            scale = item[4] if len(item) > 4 else 1.0
            add_outline(scene, fonts.music, item[1], item[2], item[3], em * scale, mirrored=kind == "gv")
        elif kind == "t":
            _, text, x, y, size, style = item
            add_text(scene, fonts, text, x, y, 2.2 * size, style)
        elif kind == "l":
            add_line(scene, *item[1:])
        elif kind == "r":
            _, x, y, w, h = item
            scene.add('<rect x="%s" y="%s" width="%s" height="%s"/>' % (fmt(x), fmt(y), fmt(w), fmt(h)),
                      (x, y, x + w, y + h))
        elif kind == "staff":
            for line in range(-2, 3):
                add_line(scene, item[1], line, item[2], line, 0.1)
        elif kind == "box":
            _, x, y, w, h, width = item
            scene.add('<rect x="%s" y="%s" width="%s" height="%s" fill="none" stroke="{ink}" stroke-width="%s"/>'
                      % (fmt(x), fmt(y), fmt(w), fmt(h), fmt(width)), (x, y, x + w, y + h))
        elif kind == "arc":
            _, x1, x2, y, rise, width = item
            scene.add('<path d="M%s %s Q%s %s %s %s" fill="none" stroke="{ink}" stroke-width="%s"/>'
                      % (fmt(x1), fmt(y), fmt((x1 + x2) / 2), fmt(y + rise * 2), fmt(x2), fmt(y), fmt(width)),
                      (x1, min(y, y + rise), x2, max(y, y + rise)))
    return scene


def fit(scene, width, height, margin, max_scale=None):
    """The transform that centres the scene in the picture, scaled to fit inside the margin."""
    x0, y0, x1, y1 = scene.bounds()
    w, h = max(x1 - x0, 1e-6), max(y1 - y0, 1e-6)
    scale = min((width - 2 * margin) / w, (height - 2 * margin) / h)
    if max_scale:
        scale = min(scale, max_scale)
    dx = (width - w * scale) / 2 - x0 * scale
    dy = (height - h * scale) / 2 - y0 * scale
    return "translate(%s %s) scale(%s)" % (fmt(dx), fmt(dy), fmt(scale))


# Pictograms on a 24 x 24 grid, drawn with strokes of the ink colour.
S = 'fill="none" stroke="{ink}" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"'
F = 'fill="{ink}"'
PICTOGRAMS = {
    "folder": '<path %s d="M3 7h6l2 2h10v10H3z"/>' % S,
    "disk": '<path %s d="M4 4h13l3 3v13H4z"/><rect %s x="8" y="4" width="7" height="5"/><rect %s x="7" y="13" width="10" height="7"/>' % (S, S, S),
    "scanner": '<rect %s x="3" y="11" width="18" height="7" rx="1"/><path %s d="M5 11l12-6"/><path %s d="M6 15h8"/>' % (S, S, S),
    "recognize": '<path %s d="M5 3h10l4 4v14H5z"/><ellipse %s cx="10" cy="15" rx="2.2" ry="1.6"/><path %s d="M12 15V8l3 2"/>' % (S, F, S),
    "page_plus": '<path %s d="M5 3h10l4 4v14H5z"/><path %s d="M12 10v7M8.5 13.5h7"/>' % (S, S),
    "page_text": '<path %s d="M5 3h10l4 4v14H5z"/><path %s d="M8 10h8M8 13h8M8 16h5"/>' % (S, S),
    "page_arrow": '<path %s d="M5 3h10l4 4v14H5z"/><path %s d="M8 13h8M13 10l3 3-3 3"/>' % (S, S),
    "page_setup": '<path %s d="M5 3h10l4 4v14H5z"/><path %s d="M8 8v10M16 8v10M8 8h8"/>' % (S, S),
    "preview": '<path %s d="M4 3h10l4 4v6"/><path %s d="M4 3v18h8"/><circle %s cx="16" cy="17" r="3"/><path %s d="M18.2 19.2L21 22"/>' % (S, S, S, S),
    "disc": '<circle %s cx="12" cy="12" r="9"/><circle %s cx="12" cy="12" r="2.5"/>' % (S, S),
    "wave": '<path %s d="M2 12h3l2-6 3 12 3-14 3 16 2-8h4"/>' % S,
    "down_small": '<path %s d="M8 11l4 4 4-4"/>' % S,
    "left_small": '<path %s d="M14 7l-5 5 5 5"/>' % S,
    "right_small": '<path %s d="M10 7l5 5-5 5"/>' % S,
    "undo": '<path %s d="M9 6L4 11l5 5"/><path %s d="M4 11h10a6 6 0 0 1 0 12h-3"/>' % (S, S),
    "redo": '<path %s d="M15 6l5 5-5 5"/><path %s d="M20 11H10a6 6 0 0 0 0 12h3"/>' % (S, S),
    "reset": '<path %s d="M5 12a7 7 0 1 0 2-5"/><path %s d="M4 3v5h5"/>' % (S, S),
    "tiles": '<rect %s x="3" y="4" width="8" height="7"/><rect %s x="13" y="4" width="8" height="7"/><rect %s x="3" y="13" width="8" height="7"/><rect %s x="13" y="13" width="8" height="7"/>' % (S, S, S, S),
    "staff": '<path %s d="M3 6h18M3 9h18M3 12h18M3 15h18M3 18h18"/>' % S.replace('stroke-width="2"', 'stroke-width="1.3"'),
    "bracket": '<path %s d="M6 3H4v18h2"/><path %s d="M9 6h12M9 10h12M9 14h12M9 18h12"/>' % (S, S.replace('stroke-width="2"', 'stroke-width="1.3"')),
    "eye": '<path %s d="M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z"/><circle %s cx="12" cy="12" r="3"/>' % (S, F),
    "eye_closed": '<path %s d="M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z"/><path %s d="M4 20L20 4"/>' % (S, S),
    "key_time": '<path %s d="M4 8h7M4 14h7M6 5v12M9 4v12"/><path %s d="M14 5h4l-4 6h5M17 13v8"/>' % (S, S),
    "spacing": '<path %s d="M3 12h18M6 9l-3 3 3 3M18 9l3 3-3 3M12 5v14"/>' % S,
    "beam": '<path %s d="M7 18V6l11-2v12"/><path %s d="M7 6l11-2v3L7 9z"/><ellipse %s cx="5" cy="18" rx="2.5" ry="2"/><ellipse %s cx="16" cy="16" rx="2.5" ry="2"/>' % (S, F, F, F),
    "voices": '<ellipse %s cx="7" cy="17" rx="3" ry="2.2"/><path %s d="M10 17V4"/><ellipse %s cx="16" cy="12" rx="3" ry="2.2" fill-opacity="0.55"/><path %s d="M19 12V2" stroke-opacity="0.55"/>' % (F, S, F, S),
    "voices_black": '<ellipse %s cx="7" cy="17" rx="3" ry="2.2"/><path %s d="M10 17V4"/><ellipse %s cx="16" cy="12" rx="3" ry="2.2"/><path %s d="M19 12V2"/>' % (F, S, F, S),
    "voice1": '<ellipse %s cx="8" cy="16" rx="3.5" ry="2.5"/><path %s d="M11.5 16V3"/><path %s d="M16 9l2-2v12"/>' % (F, S, S),
    "voice2": '<ellipse %s cx="8" cy="16" rx="3.5" ry="2.5"/><path %s d="M11.5 16V3"/><path %s d="M15 9a2.5 2.5 0 0 1 5 0c0 3-5 5-5 10h5"/>' % (F, S, S),
    "voice3": '<ellipse %s cx="8" cy="16" rx="3.5" ry="2.5"/><path %s d="M11.5 16V3"/><path %s d="M15 7h5l-3 4a3 3 0 1 1-2 5"/>' % (F, S, S),
    "voice4": '<ellipse %s cx="8" cy="16" rx="3.5" ry="2.5"/><path %s d="M11.5 16V3"/><path %s d="M19 19V7l-5 8h6"/>' % (F, S, S),
    "printer": '<path %s d="M7 9V3h10v6"/><rect %s x="3" y="9" width="18" height="8" rx="1"/><path %s d="M7 14h10v7H7z"/>' % (S, S, S),
    "magnifier": '<circle %s cx="10" cy="10" r="6"/><path %s d="M15 15l6 6"/>' % (S, S),
    "crop": '<path %s d="M6 2v16h16"/><path %s d="M2 6h16v16"/>' % (S, S),
    "deskew": '<path %s d="M7 3l12 3-3 15-12-3z"/><path %s d="M2 22h20"/>' % (S, S),
    "select_region": '<rect %s x="3" y="5" width="18" height="14" stroke-dasharray="3 2"/>' % S,
    "invert": '<circle %s cx="12" cy="12" r="9"/><path %s d="M12 3a9 9 0 0 1 0 18z"/>' % (S, F),
    "trash": '<path %s d="M4 6h16M9 6V3h6v3M6 6l1 15h10l1-15"/>' % S,
    "pencil": '<path %s d="M4 20l1-5L16 4l4 4L9 19z"/><path %s d="M14 6l4 4"/>' % (S, S),
    "line": '<path %s d="M4 20L20 4"/>' % S,
    "line_width": '<path %s d="M3 5h18"/><path %s d="M3 11h18" stroke-width="3"/><rect %s x="3" y="16" width="18" height="5"/>' % (S.replace('stroke-width="2"', 'stroke-width="1"'), S.replace(' stroke-width="2"', ''), F),
    "black_white": '<rect %s x="3" y="3" width="18" height="18"/><path %s d="M3 3h18L3 21z"/>' % (S, F),
    "rotate_left": '<path %s d="M7 8a7 7 0 1 1-1 9"/><path %s d="M3 4v5h5"/>' % (S, S),
    "rotate_right": '<path %s d="M17 8a7 7 0 1 0 1 9"/><path %s d="M21 4v5h-5"/>' % (S, S),
    "grey_steps": '<rect %s x="3" y="6" width="6" height="12" fill-opacity="0.3"/><rect %s x="9" y="6" width="6" height="12" fill-opacity="0.65"/><rect %s x="15" y="6" width="6" height="12"/>' % (F, F, F),
    "scissors": '<circle %s cx="6" cy="18" r="3"/><circle %s cx="18" cy="18" r="3"/><path %s d="M8 16L18 3M16 16L6 3"/>' % (S, S, S),
    "copy": '<rect %s x="8" y="8" width="12" height="13" rx="1"/><path %s d="M5 16H4V3h12v2"/>' % (S, S),
    "clipboard": '<rect %s x="5" y="5" width="14" height="17" rx="1"/><rect %s x="9" y="2" width="6" height="4" rx="1"/>' % (S, S),
    "bars": '<rect %s x="4" y="12" width="3" height="9"/><rect %s x="10.5" y="6" width="3" height="15"/><rect %s x="17" y="9" width="3" height="12"/>' % (F, F, F),
    "metronome": '<path %s d="M8 3h8l4 18H4z"/><path %s d="M12 17L17 6"/>' % (S, S),
    "piano": '<rect %s x="2" y="4" width="20" height="16"/><path %s d="M7 4v16M12 4v16M17 4v16"/><rect %s x="5.5" y="4" width="3" height="9"/><rect %s x="15.5" y="4" width="3" height="9"/><rect %s x="10.5" y="4" width="3" height="9"/>' % (S, S.replace('stroke-width="2"', 'stroke-width="1.2"'), F, F, F),
    "shuttle": '<circle %s cx="12" cy="12" r="9"/><path %s d="M9 8l6 4-6 4z"/>' % (S, F),
    "record": '<circle %s cx="12" cy="12" r="7"/>' % F,
    "faders": '<path %s d="M6 3v18M12 3v18M18 3v18"/><rect %s x="3.5" y="12" width="5" height="3"/><rect %s x="9.5" y="6" width="5" height="3"/><rect %s x="15.5" y="15" width="5" height="3"/>' % (S.replace('stroke-width="2"', 'stroke-width="1.2"'), F, F, F),
    "mini_console": '<rect %s x="2" y="6" width="20" height="12" rx="2"/><path %s d="M6 9l4 3-4 3z"/><path %s d="M13 12h6"/>' % (S, F, S),
    "microphone": '<rect %s x="9" y="2" width="6" height="11" rx="3"/><path %s d="M5 11a7 7 0 0 0 14 0M12 18v4M8 22h8"/>' % (S, S),
    "note": '<ellipse %s cx="8" cy="17" rx="4" ry="3"/><path %s d="M12 17V3l6 3"/>' % (F, S),
    "move": '<path %s d="M12 2v20M2 12h20M12 2l-3 3M12 2l3 3M12 22l-3-3M12 22l3-3M2 12l3-3M2 12l3 3M22 12l-3-3M22 12l-3 3"/>' % S,
    "cursor": '<path %s d="M5 2v17l4-4 3 7 3-1-3-7h6z"/>' % S,
    "hand_open": '<path %s d="M7 13V6.5a1.5 1.5 0 0 1 3 0V12V4.5a1.5 1.5 0 0 1 3 0V12V5.5a1.5 1.5 0 0 1 3 0V12V8.5a1.5 1.5 0 0 1 3 0V15c0 4-3 7-7 7h-1c-3 0-4.5-1.5-6-4l-2.5-4.5a1.5 1.5 0 0 1 2.5-1.5L7 14"/>' % S,
    "hand_closed": '<path %s d="M7 12V10.5a1.5 1.5 0 0 1 3 0V12V9.5a1.5 1.5 0 0 1 3 0V12V9.5a1.5 1.5 0 0 1 3 0V12V10.5a1.5 1.5 0 0 1 3 0V15c0 4-3 7-7 7h-1c-3 0-6-2.5-6-6v-2.5a1.5 1.5 0 0 1 3 0"/>' % S,
    "left": '<path %s d="M15 4l-8 8 8 8"/>' % S,
    "right": '<path %s d="M9 4l8 8-8 8"/>' % S,
    "up": '<path %s d="M4 15l8-8 8 8"/>' % S,
    "down": '<path %s d="M4 9l8 8 8-8"/>' % S,
    "sliders": '<path %s d="M4 6h16M4 12h16M4 18h16"/><circle %s cx="8" cy="6" r="2.2"/><circle %s cx="15" cy="12" r="2.2"/><circle %s cx="10" cy="18" r="2.2"/>' % (S.replace('stroke-width="2"', 'stroke-width="1.3"'), F, F, F),
    "plus": '<path %s d="M12 4v16M4 12h16"/>' % S,
    "cross": '<path %s d="M5 5l14 14M19 5L5 19"/>' % S,
    "cross_plain": '<path %s d="M6 6l12 12M18 6L6 18"/>' % S,
    "transpose": '<path %s d="M7 20V4M4 7l3-3 3 3M17 4v16M14 17l3 3 3-3"/>' % S,
    "text_t": '<path %s d="M5 5h14M12 5v15"/>' % S,
    "lyric": '<path %s d="M4 20V4M9 20h-5"/><path %s d="M20 20v-6a4 4 0 1 0-1 3"/>' % (S, S),
    "chord": '<rect %s x="5" y="3" width="14" height="18"/><path %s d="M5 8h14M5 13h14M10 3v18M14 3v18"/><circle %s cx="10" cy="10.5" r="1.6"/><circle %s cx="14" cy="15.5" r="1.6"/>' % (S, S.replace('stroke-width="2"', 'stroke-width="1"'), F, F),
    "drum": '<ellipse %s cx="12" cy="8" rx="9" ry="3.5"/><path %s d="M3 8v8c0 2 4 3.5 9 3.5s9-1.5 9-3.5V8"/><path %s d="M6 2l4 5M18 2l-4 5"/>' % (S, S, S),
    "plug": '<path %s d="M9 2v6M15 2v6M6 8h12v5a6 6 0 0 1-12 0zM12 19v3"/>' % S,
    "instrument": '<path %s d="M14 3l7 7-9 9-4 1-3-3 1-4z"/><path %s d="M3 21l4-4"/>' % (S, S),
    "overview": '<rect %s x="3" y="4" width="18" height="16"/><path %s d="M6 8h6M9 12h8M5 16h7"/>' % (S, S),
    "list": '<path %s d="M8 6h13M8 12h13M8 18h13"/><circle %s cx="4" cy="6" r="1.4"/><circle %s cx="4" cy="12" r="1.4"/><circle %s cx="4" cy="18" r="1.4"/>' % (S, F, F, F),
    "close_preview": '<path %s d="M5 3h10l4 4v14H5z"/><path %s d="M9 11l6 6M15 11l-6 6"/>' % (S, S),
    "image": '<rect %s x="3" y="4" width="18" height="16"/><path %s d="M3 17l5-5 4 4 3-3 6 6"/><circle %s cx="16" cy="9" r="1.8"/>' % (S, S, F),
    "clock": '<circle %s cx="12" cy="12" r="9"/><path %s d="M12 7v5l4 2"/>' % (S, S),
    "help": '<circle %s cx="12" cy="12" r="9"/><path %s d="M9.5 9a2.5 2.5 0 1 1 3.5 2.3c-.8.4-1 1-1 1.7V14"/><circle %s cx="12" cy="17.5" r="1.2"/>' % (S, S, F),
    "fret_dot": '<path %s d="M4 4v16M9 4v16M15 4v16M20 4v16M4 4h16M4 10h16M4 16h16"/><circle %s cx="12" cy="13" r="2.8"/>' % (S.replace('stroke-width="2"', 'stroke-width="1"'), F),
    "barre": '<path %s d="M4 4v16M9 4v16M15 4v16M20 4v16M4 4h16M4 10h16M4 16h16"/><rect %s x="3" y="11" width="18" height="4" rx="2"/>' % (S.replace('stroke-width="2"', 'stroke-width="1"'), F),
    "fret_number": '<path %s d="M4 4v16M9 4v16M15 4v16M20 4v16M4 4h16M4 10h16M4 16h16"/><path %s d="M1 11h2v6"/>' % (S.replace('stroke-width="2"', 'stroke-width="1"'), S.replace('stroke-width="2"', 'stroke-width="1.2"')),
    "play": '<path %s d="M7 4l13 8-13 8z"/>' % F,
    "stop": '<rect %s x="5" y="5" width="14" height="14"/>' % F,
    "rewind": '<path %s d="M4 4h2.5v16H4z"/><path %s d="M20 4v16L7 12z"/>' % (F, F),
    "gear": '<circle %s cx="12" cy="12" r="4"/><path %s d="M12 2v4M12 18v4M2 12h4M18 12h4M5 5l3 3M16 16l3 3M19 5l-3 3M8 16l-3 3"/>' % (S, S),
    "lock": '<rect %s x="5" y="11" width="14" height="10" rx="1"/><path %s d="M8 11V7a4 4 0 0 1 8 0v4"/>' % (S, S),
    "combo_arrow": '<path %s d="M2 6l10 12 10-12z"/>' % F,
    "minimise": '<path %s d="M6 17h12"/>' % S,
    "maximise": '<rect %s x="6" y="6" width="12" height="12"/>' % S,
    "restore": '<rect %s x="5" y="9" width="10" height="10"/><path %s d="M9 9V5h10v10h-4"/>' % (S, S),
    "sun": '<circle %s cx="12" cy="12" r="4"/><path %s d="M12 2v3M12 19v3M2 12h3M19 12h3M5 5l2 2M17 17l2 2M19 5l-2 2M7 17l-2 2"/>' % (F, S),
    "moon": '<path %s d="M15 3a9 9 0 1 0 6 13A8 8 0 0 1 15 3z"/>' % F,
    "ball": '<circle %s cx="12" cy="12" r="8"/>' % F,
    "layout_pages": '<rect %s x="4" y="3" width="16" height="18"/><path %s d="M8 8h8M8 12h8M8 16h5"/>' % (S, S),
    "layout_horizontal": '<rect %s x="2" y="5" width="9" height="14"/><rect %s x="13" y="5" width="9" height="14"/>' % (S, S),
    "layout_vertical": '<rect %s x="5" y="2" width="14" height="9"/><rect %s x="5" y="13" width="14" height="9"/>' % (S, S),
    "layout_facing": '<path %s d="M12 5v15M12 5C9 3 5 3 2 4v15c3-1 7-1 10 1 3-2 7-2 10-1V4c-3-1-7-1-10 1z"/>' % S,
    "layout_long": '<rect %s x="7" y="1" width="10" height="22"/><path %s d="M9 6h6M9 10h6M9 14h6M9 18h6"/>' % (S, S),
}


# The greeting of each welcome banner and the motto of each About banner,
# by language code.
BANNER_GREETINGS = {"eng": "Welcome", "ger": "Willkommen"}
ABOUT_MOTTOS = {"eng": "Scan \u00b7 Edit \u00b7 Play", "ger": "Scannen \u00b7 Bearbeiten \u00b7 Abspielen"}


def draw_banner(fonts, width, height, phrase_text, ink, background):
    """A banner: a staff with a treble clef and a phrase on the left, the
    product's name and a greeting or motto on the right, on a blue ground."""
    body = ('<defs><linearGradient id="ground" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="#07497b"/></linearGradient></defs>'
            '<rect x="0" y="0" width="%d" height="%d" fill="url(#ground)"/>' % (background, width, height))
    phrase = [("staff", -0.5, 13.5), ("g", 0x6F, 0, 1.0)] + note(0x4D, 0, True, 3.2) + \
        note(0x4D, 1, True, 5.6) + note(0x4F, 0, True, 8.2) + \
        [("l", 11.5, -2, 11.5, 2, 0.14), ("l", 12.9, -2, 12.9, 2, 0.14), ("r", 13.1, -2.05, 0.4, 4.1)]
    staff = draw_palette(fonts, phrase)
    x0, y0, x1, y1 = staff.bounds()
    scale = min(190.0 / (x1 - x0), 84.0 / (y1 - y0))
    dx = 22 - x0 * scale
    dy = height / 2.0 - (y0 + y1) / 2.0 * scale
    body += '<g fill="%s" opacity="0.9" transform="translate(%s %s) scale(%s)">%s</g>' % (
        ink, fmt(dx), fmt(dy), fmt(scale), "".join(p.replace("{ink}", ink) for p, _ in staff.parts))
    words = Scene()
    add_text(words, fonts, "Quavermill 64 ZR", 0, 0, 28.0, "bold", centred=False)
    add_text(words, fonts, "Ballader Edition", 0, 26, 15.0, "sans", centred=False)
    add_text(words, fonts, phrase_text, 0, 58, 20.0, "serif_italic", centred=False)
    wx0, wy0, wx1, wy1 = words.bounds()
    wscale = min(1.0, (width - 238.0 - 16.0) / (wx1 - wx0))
    body += '<g fill="%s" transform="translate(%s %s) scale(%s)">%s</g>' % (
        ink, fmt(238 - wx0 * wscale), fmt(height / 2.0 - (wy0 + wy1) / 2.0 * wscale), fmt(wscale),
        "".join(p.replace("{ink}", ink) for p, _ in words.parts))
    return svg_document(width, height, body)


def draw_maker_logo(fonts, width, height, name, ink):
    """The maker's logo: its name in capitals over a thin rule."""
    scene = Scene()
    add_text(scene, fonts, name, 0, 0, 30.0, "bold", centred=False)
    x0, _, x1, _ = scene.bounds()
    add_line(scene, x0, 8, x1, 8, 2.5)
    body = '<g fill="%s" transform="%s">%s</g>' % (
        ink, fit(scene, width, height, 4), "".join(p.replace("{ink}", ink) for p, _ in scene.parts))
    return svg_document(width, height, body)


def draw_title_ground(width, height, ink, background):
    """The task window's title bar: a slate ground darkening downwards with
    five faint staff lines running across it, so that it stretches cleanly."""
    body = ('<defs><linearGradient id="slate" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#4a5763"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            '<rect x="0" y="0" width="%d" height="%d" fill="url(#slate)"/>' % (background, width, height))
    gap = 9.0
    top = height / 2.0 - 2 * gap
    body += '<g stroke="%s" stroke-width="1" opacity="0.12">%s</g>' % (
        ink, "".join('<path d="M0 %sH%d"/>' % (fmt(top + i * gap), width) for i in range(5)))
    return svg_document(width, height, body)


def draw_title_logo(fonts, width, height, ink):
    """The task window's logo: a treble clef and a quaver in a ring."""
    return svg_document(width, height, title_logo_body(fonts, width, height, ink))


def draw_app_icon(fonts, side, ink, ground):
    """The program's icon for the desktop and its windows: the task window's
    logo on a rounded square, drawn on a 128-unit grid whatever the pixel
    size, so that the ring keeps its proportions down to 16 pixels."""
    grid = 128
    body = '<rect x="4" y="4" width="120" height="120" rx="24" fill="%s"/>' % ground
    body += title_logo_body(fonts, grid, grid, ink)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
            % (side, side, grid, grid, body))


def title_logo_body(fonts, width, height, ink):
    side = min(width, height)
    cx, cy = width / 2.0, height / 2.0
    radius = side / 2.0 - 10
    body = '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="3" opacity="0.85"/>' % (
        fmt(cx), fmt(cy), fmt(radius), ink)
    scene = draw_palette(fonts, [("g", 0x6F, 0, 1.0)] + note(0x4D, 1, True, 2.4))
    x0, y0, x1, y1 = scene.bounds()
    scale = min(radius * 1.25 / (x1 - x0), radius * 1.45 / (y1 - y0))
    body += '<g fill="%s" transform="translate(%s %s) scale(%s)">%s</g>' % (
        ink, fmt(cx - (x0 + x1) / 2.0 * scale), fmt(cy - (y0 + y1) / 2.0 * scale), fmt(scale),
        "".join(p.replace("{ink}", ink) for p, _ in scene.parts))
    return body


def draw_tool_cursor(fonts, symbol, deleting, ink, halo):
    """A palette tool's cursor (32 x 32): the symbol (a palette drawing, or a
    pictogram's name) in ink on a halo of one pixel, right of and below an
    arrow pointing at (1, 1); a wide symbol (a word) stands under the arrow
    across the whole width. Deleting adds a cross at the top right."""
    if isinstance(symbol, str):
        inner = '<g transform="translate(9 9) scale(0.9583)">%s</g>' % PICTOGRAMS[symbol]
    else:
        scene = draw_palette(fonts, symbol)
        x0, y0, x1, y1 = scene.bounds()
        wide = (x1 - x0) > 1.6 * (y1 - y0)
        left, top, width, height = (0, 15, 32, 17) if wide else (9, 9, 23, 23)
        margin, max_scale = 1.5, 5.0
        scale = min((width - 2 * margin) / max(x1 - x0, 1e-6), (height - 2 * margin) / max(y1 - y0, 1e-6), max_scale)
        # At this size a stem or staff line would be thinner than a pixel and
        # vanish in a two-colour cursor: every stroke is at least one pixel.
        thickened = re.sub(r'stroke-width="([0-9.]+)"',
                           lambda m: 'stroke-width="%s"' % fmt(max(float(m.group(1)), 1.0 / scale)),
                           "".join(p for p, _ in scene.parts))
        inner = '<g transform="translate(%d %d)"><g fill="{ink}" transform="%s">%s</g></g>' % (
            left, top, fit(scene, width, height, margin, max_scale), thickened)
    body = "".join('<g transform="translate(%d %d)">%s</g>' % (dx, dy, inner.replace("{ink}", halo))
                   for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy)
    body += inner.replace("{ink}", ink)
    body += '<path d="M1.5 1.5V13.5l3-3 2 4 2-1-2-4h4z" fill="%s" stroke="%s" stroke-width="1"/>' % (halo, ink)
    if deleting:
        for colour, width in [(halo, 4), (ink, 2)]:
            body += '<path d="M23 2l7 7M30 2l-7 7" stroke="%s" stroke-width="%d" stroke-linecap="round"/>' % (
                colour, width)
    return body


# Labels are drawn on pictures at least this tall; a label on two lines
# stands its second line this far below the first.
LABEL_MIN_HEIGHT = 40
LABEL_LINE_STEP = 8.5
# A label that would have to shrink below this to fit one line breaks at its
# "|" instead, so that long German words stay as legible as the English ones.
LABEL_MIN_SCALE = 0.85


def label_lines(fonts, label, width):
    """The lines of a label: one if it fits (or may not break), else two,
    broken at its "|" with a hyphen unless the first part ends in one or in "/"."""
    whole = label.replace("|", "")
    if "|" not in label or add_text(Scene(), fonts, whole, 0, 0, 9.0, "sans") * LABEL_MIN_SCALE <= width:
        return [whole]
    first, rest = label.split("|", 1)
    return [first if first.endswith(("-", "/")) else first + "-", rest.replace("|", "")]


def svg_document(width, height, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
            % (width, height, width, height, body))


def draw(fonts, size, kind, spec, ink, background):
    width, height = size
    body = ""
    if kind == "pictogram":
        pictogram, label = spec
        if background:
            body += '<rect x="0" y="0" width="%d" height="%d" rx="%s" fill="%s"/>' % (
                width, height, fmt(min(width, height) / 5), background)
        label_height = 0
        if label and height >= LABEL_MIN_HEIGHT:
            lines = label_lines(fonts, label, width - 2)
            scene = Scene()
            for row, line in enumerate(lines):
                add_text(scene, fonts, line, 0, row * LABEL_LINE_STEP, 9.0, "sans")
            x0, y0, x1, y1 = scene.bounds()
            scale = min(1.0, (width - 2) / max(x1 - x0, 1e-6))
            label_height = 11 if len(lines) == 1 else 11 + LABEL_LINE_STEP
            body += '<g fill="%s" transform="translate(%s %s) scale(%s)">%s</g>' % (
                ink, fmt(width / 2), fmt(height - 3 - (len(lines) - 1) * LABEL_LINE_STEP * scale), fmt(scale),
                "".join(p for p, _ in scene.parts))
        area_w, area_h = width, height - label_height
        side = min(area_w, area_h) * (0.78 if label_height else 0.8)
        if kind == "pictogram" and pictogram == "combo_arrow":
            side = min(width, height)
        scale = side / 24.0
        dx = (area_w - 24 * scale) / 2
        dy = (area_h - 24 * scale) / 2 + (1 if label_height else 0)
        if pictogram == "combo_arrow":
            body += '<g transform="translate(0 0) scale(%s %s)">%s</g>' % (
                fmt(width / 24.0), fmt(height / 24.0), PICTOGRAMS[pictogram].replace("{ink}", ink))
        else:
            body += '<g transform="translate(%s %s) scale(%s)">%s</g>' % (
                fmt(dx), fmt(dy), fmt(scale), PICTOGRAMS[pictogram].replace("{ink}", ink))
    elif kind == "palette":
        scene = draw_palette(fonts, spec)
        transform = fit(scene, width, height, 3 if width < 40 and height < 40 else 4, max_scale=width / 6.0 * 1.3)
        body += '<g fill="%s" transform="%s">%s</g>' % (
            ink, transform, "".join(p.replace("{ink}", ink) for p, _ in scene.parts))
    elif kind == "groove":
        mid = height / 2.0
        body += '<rect x="2" y="%s" width="%d" height="4" rx="2" fill="%s"/>' % (fmt(mid - 2), width - 4, ink)
    elif kind == "handle":
        if spec == "round":
            body += '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (
                fmt(width / 2), fmt(height / 2), fmt(min(width, height) / 2 - 0.5), ink)
        else:
            body += '<rect x="0.5" y="0.5" width="%s" height="%s" rx="2" fill="%s"/>' % (
                fmt(width - 1), fmt(height - 1), ink)
            body += '<path d="M%s 3V%s" stroke="%s" stroke-width="1"/>' % (
                fmt(width / 2), fmt(height - 3), WHITE if background is None else ink)
        if background:
            body = '<rect x="0" y="0" width="%d" height="%d" rx="2" fill="%s"/>' % (width, height, background) + \
                body.replace('fill="%s"' % ink, 'fill="%s"' % WHITE)
    elif kind == "option":
        body += '<rect x="1.5" y="1.5" width="13" height="13" rx="2" fill="none" stroke="%s" stroke-width="1.5"/>' % ink
        if background == "check":
            body += '<path d="M4 8l3 3 5-6" fill="none" stroke="%s" stroke-width="2"/>' % ink
    elif kind == "banner":
        return draw_banner(fonts, width, height, spec, ink, background)
    elif kind == "cursor":
        pictogram = PICTOGRAMS[spec[0]]
        halo = pictogram.replace('stroke-width="2"', 'stroke-width="5"').replace("{ink}", background)
        body += '<g transform="translate(3 3) scale(1.0833)">%s%s</g>' % (halo, pictogram.replace("{ink}", ink))
    elif kind == "tool_cursor":
        body += draw_tool_cursor(fonts, *spec[0], ink, background)
    elif kind == "title_ground":
        return draw_title_ground(width, height, ink, background)
    elif kind == "title_logo":
        return draw_title_logo(fonts, width, height, ink)
    elif kind == "app_icon":
        return draw_app_icon(fonts, width, ink, background)
    elif kind == "maker_logo":
        return draw_maker_logo(fonts, width, height, spec, ink)
    elif kind == "empty":
        pass
    return svg_document(width, height, body)


# ---------------------------------------------------------------- files

def write_if_changed(path, data):
    try:
        with open(path, "rb") as existing:
            if existing.read() == data:
                return False
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="print the resource paths and stop")
    parser.add_argument("--out", help="the folder the pictures are written to")
    parser.add_argument("--render", help="the program that renders SVG files to PNG files")
    args = parser.parse_args()

    pictures = catalogue()
    paths = [p[0] for p in pictures]
    if len(set(paths)) != len(paths):
        sys.exit("make_icons.py: a picture is listed twice")
    if args.list:
        sys.stdout.write("".join(path + "\n" for path in paths))
        return 0
    if not args.out or not args.render:
        parser.error("--out and --render are needed")

    fonts = Fonts()
    staging = os.path.join(args.out, ".svg-of-png")
    jobs = []
    for path, size, kind, spec, ink, background in pictures:
        svg = draw(fonts, size, kind, spec, ink, background).encode("utf-8")
        target = os.path.join(args.out, path)
        if path.lower().endswith((".png", ".cur")):
            source = os.path.join(staging, path + ".svg")
            # A cursor file carries its hot spot; the staged drawing names it
            # too, so that a moved hot spot renders the cursor again.
            hot = "\t%d,%d" % spec[1] if path.lower().endswith(".cur") else ""
            if hot:
                svg = svg.replace(b"</svg>", ("<!-- hot spot %d,%d --></svg>" % spec[1]).encode("ascii"))
            # A PNG or cursor is rendered again when its drawing changed or it is missing.
            if write_if_changed(source, svg) or not os.path.exists(target):
                jobs.append((source, target, hot))
        else:
            write_if_changed(target, svg)
    if jobs:
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as job_file:
            for source, target, hot in jobs:
                job_file.write("%s\t%s%s\n" % (source, target, hot))
        try:
            subprocess.run([args.render, job_file.name], check=True)
        finally:
            os.unlink(job_file.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
