#!/usr/bin/python3
"""Checks the words the user reads: the string catalogue, the forms' texts and
their German translations.

    /usr/bin/python3 check_catalogue_words.py language REPO
    /usr/bin/python3 check_catalogue_words.py spelling REPO
    /usr/bin/python3 check_catalogue_words.py addresses REPO

language: every word must be a word of English or German, as the word lists
of text recognition know them (Resources/data/dictionaries), or one of the
names and music words below. A name that reads as no language (a code name
left in a dialog's title) fails.

spelling: the English texts pass hunspell's en_US dictionary (Debian's
hunspell and hunspell-en-us), less the music words it does not know.

addresses: no text and no source file of the program names a made-up web or
mail address (a host under the reserved .example or .invalid names): the
help is the read-me and the manual page installed with the program.

Each prints each offending word with where it stands, and exit 1.
"""

import collections
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# Words of music, of this program and of its file formats that neither word
# list knows; each is spelt as musicians and the formats spell it.
KNOWN_WORDS = {
    # this program and its formats
    'Quavermill', 'README', 'ROZ', 'MusicXML', 'MIDI', 'SMPTE', 'PDF', 'TIFF', 'TIF', 'BMP', 'PNG', 'JPEG', 'JPG',
    'MP3', 'WAV', 'FLAC', 'VST', 'GM', 'GS', 'XG', 'SANE', 'TWAIN', 'OMR', 'dpi', 'ppi', 'kbit', 'Cadorix',
    'mxl', 'xml', 'mid', 'midi', 'wav', 'mp', 'roz', 'tif', 'tiff', 'bmp', 'png', 'pdf', 'txt', 'ly',
    'CPU', 'RAM', 'USB', 'URL', 'SoundFont', 'sf2', 'FluidSynth', 'ALSA', 'Ctrl', 'Alt', 'Shift', 'Esc',
    'Del', 'Ins', 'PgUp', 'PgDn', 'Num', 'Tab', 'Cmd', 'Ok', 'OK', 'ID', 'IDs', 'NRPN', 'RPN', 'LSB', 'MSB',
    'Pgm', 'Chan', 'Ch', 'Vel', 'Dur', 'Ctrl', 'BPM', 'bpm', 'ms', 'mm', 'cm', 'pt', 'px', 'Hz', 'kHz',
    # music
    'arpeggio', 'arpeggios', 'fermata', 'fermatas', 'glissando', 'glissandi', 'staccato', 'staccatissimo',
    'tenuto', 'marcato', 'sforzando', 'sfz', 'sf', 'sfp', 'fp', 'pp', 'ppp', 'ff', 'fff', 'mp', 'mf',
    'cresc', 'dim', 'decresc', 'crescendo', 'diminuendo', 'decrescendo', 'accel', 'rit', 'rall', 'ritard',
    'ottava', 'ottavas', 'quindicesima', 'segno', 'coda', 'codas', 'fine', 'tremolo', 'tremolos', 'tremoli',
    'mordent', 'mordents', 'pralltriller', 'acciaccatura', 'appoggiatura', 'appoggiaturas', 'acciaccaturas',
    'tuplet', 'tuplets', 'triplet', 'triplets', 'duplet', 'quintuplet', 'sextuplet', 'septuplet',
    'notehead', 'noteheads', 'beamed', 'unbeamed', 'ledger', 'barline', 'barlines', 'multirest',
    'Ped', 'pizz', 'arco', 'col', 'legno', 'sul', 'ponticello', 'tasto', 'loco', 'ossia', 'Da', 'Capo',
    'Dal', 'al', 'DC', 'DS', 'dal', 'capo', 'bis', 'tr', 'rinf', 'rfz', 'fz', 'subito', 'poco', 'molto',
    'semibreve', 'minim', 'crotchet', 'quaver', 'semiquaver', 'demisemiquaver', 'hemidemisemiquaver',
    'semiquavers', 'quavers', 'crotchets', 'minims', 'breve', 'longa', 'fingerings', 'keyswitch',
    'velocities', 'quantize', 'quantized', 'quantization', 'transpose', 'transposing', 'solfege',
    'accelerando', 'decelerando', 'decel', 'allegretto', 'lento', 'prestissimo', 'ritenuto', 'rubato',
    'mezzoforte', 'mezzopiano', 'mezzosoprano', 'sforzato', 'fortepiano', 'portamento', 'bassa', 'ffff', 'pppp',
    'barre', 'fretboard', 'fretless', 'multimeasure', 'tablature', 'ossias', 'tenutos', 'subnotes', 'bowings',
    'duplets', 'Bb', 'Eb', 'Gb', 'maj', 'soundfont', 'soundfonts', 'staffline',
    # the General MIDI sound names, abbreviated as the standard's lists print them
    'Aahs', 'Oohs', 'Acou', 'Agogo', 'Brs', 'Chiffer', 'Charang', 'Cuica', 'Elec', 'Gtr', 'Guiro', 'Guit',
    'Harmo', 'Harpsi', 'Honky', 'tonk', 'Honkytonk', 'Kalimba', 'Koto', 'Shamisen', 'Shanai', 'Sho',
    'Shakuhachi', 'Taiko', 'Vibraslap', 'Cabasa', 'Claves', 'Clavi', 'Clavinet', 'Cowbell', 'Orch', 'Orches',
    'Org', 'Perc', 'Str', 'Syn', 'Synth', 'Polysynth', 'Vox', 'Fantasia', 'Bellsinger', 'Bottleblow',
    'Breathpipe', 'Engl', 'Glock', 'Contrabass', 'Percussive', 'Omni', 'Poly', 'Sect', 'PDrum', 'Contr',
    'RolandGS', 'YamahaXG',
    # image, sound and file words
    'deskew', 'deskewing', 'despeckle', 'thresholding', 'prescanning', 'postprocessing', 'grayscale',
    'autosave', 'bitrate', 'CCITT', 'Vorbis', 'Ogg', 'aif', 'AIFF', 'flac', 'ogg', 'rmi', 'dpmm', 'Arial',
    'Velmar', 'libqvcdwriter', 'chm', 'viewhlp', 'randomizer', 'decrement', 'footswitch', 'underrun', 'SysEx',
    'Sys', 'relink', 'resize', 'locator', 'reverb', 'synchro', 'mins', 'prev', 'footer', 'Transp', 'vert',
    'proj', 'Rle', 'rebar', 'Prt', 'MDI', 'IDM', 'EMFPAGE', 'RW', 'Sel', 'meas', 'multiselection', 'rozfile',
    'midfile', 'https', 'www', 'Quavermill\'s', 'durations', 'enharmonically', 'LZW', 'septuplets', 'Windbell', 'Schooldaze',
    # German: note names, tuplets, plurals of Italian terms and words the list lacks
    'Flageolett', 'Flageoletts', 'Schleifer', 'Skordatur', 'Skordaturen', 'Spiccato', 'Spiccati', 'Staccatissimi',
    'Doit', 'Doits', 'Golpe', 'Golpes',
    'Ces', 'Fis', 'Ges', 'Gis', 'Ais', 'Accelerandos', 'Decelerandos', 'Ritenutos', 'Legati', 'Tenuti',
    'Arpeggien', 'Fermaten', 'Duole', 'Duolen', 'Quartole', 'Quintole', 'Sextole', 'Sextolen', 'Septole',
    'tole', 'tolen', 'stel', 'saitige', 'Arrangeur', 'Benachrichtigungen', 'Enharmonisch', 'Entflecken',
    'gebalkte', 'gebalkter', 'gescannt', 'gescannte', 'gescannter', 'Kontrollkästchens', 'Studierzeichen',
    'Radierer', 'Stimmfarbe', 'Stimmführung', 'Strg', 'Umschalt', 'Polyph', 'Oktavierungen',
    'Mezzosopranschlüssel', 'Farbmodus', 'Farbpipette',
}

FORMAT_SPEC = re.compile(r'%(?:\d+|[-+ #0]*\d*(?:\.\d+)?(?:l|ll|h)?[dusxXcfgeEp%]|s)')
WORD = re.compile(r"[^\W\d_](?:[^\W\d_]|'(?=[^\W\d_]))*")


def c_literal_text(literal_run):
    """The text of a run of adjacent C string literals, as the catalogue writes them."""
    data = bytearray()
    for piece in re.findall(r'"((?:[^"\\]|\\.)*)"', literal_run):
        i = 0
        while i < len(piece):
            ch = piece[i]
            if ch != '\\':
                data += ch.encode('utf-8')
                i += 1
                continue
            esc = piece[i + 1]
            if esc == 'x':
                m = re.match(r'[0-9A-Fa-f]+', piece[i + 2:])
                data.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
                continue
            data += {'n': b'\n', 'r': b'\r', 't': b'\t'}.get(esc, esc.encode('utf-8'))
            i += 2
    return data.decode('utf-8')


def catalogue_texts(repo):
    path = repo / 'Source/Mac/MacMFC/Strings/StringCatalogue.inc'
    for line in path.read_text(encoding='utf-8').splitlines():
        m = re.match(r'QV_STRING(_UNTRANSLATED)?\((\d+), (".*")\)$', line)
        if not m or m.group(1):  # untranslated entries are keys and paths, not words
            continue
        text = c_literal_text(m.group(3))
        # the stored settings' names and encoded values are read by the program, not the user
        if not text.startswith('Settings\n') and not re.fullmatch(r'[A-Za-z0-9+/]+={1,2}', text):
            yield f'catalogue {m.group(2)}', text


def form_texts(repo):
    for path in sorted((repo / 'Source').rglob('*.ui')):
        for prop in ET.parse(path).iter('property'):
            if prop.get('name') in ('styleSheet', 'objectName'):
                continue
            for element in prop.iter('string'):
                if element.text and element.get('notr') != 'true':
                    yield f'{path.relative_to(repo)}', element.text


def german_texts(repo):
    for path in sorted((repo / 'Resources/translations').glob('*_de.ts')):
        for element in ET.parse(path).iter('translation'):
            if element.text:
                yield f'{path.relative_to(repo)}', element.text


def words(text):
    if text.startswith('\n'):  # a document template: its sixth field is the file type's name
        fields = text.split('\n')
        text = '\n'.join(fields[:5] + fields[6:])
    text = re.sub(r'\S+://\S+', ' ', text)  # addresses
    text = re.sub(r'\*?\.[A-Za-z0-9]+\b', ' ', text)  # file name patterns
    text = re.sub(r'\d+(?:st|nd|rd|th)s?\b', ' ', text)  # ordinals
    text = FORMAT_SPEC.sub(' ', text).replace('&&', ' ').replace('&', '')
    text = re.sub(r'\S+\.(?:roz|ROZ|mid|xml|mxl|tif|pdf|txt)\b', ' ', text)  # file names
    text = re.sub(r'<[^>]*>', ' ', text)  # markup of rich texts
    # names a program reads (ControlBars, RecognizeNotes) are not shown as words
    # nor are the letters that only measure a column's width (XXXXXXXXXX)
    return [w for w in WORD.findall(text) if (not re.search(r'[a-z][A-Z]', w) or w in KNOWN_WORDS)
            and not re.fullmatch(r'(.)\1+', w)]


def load_word_list(path, strip_syllables=False):
    known = set()
    for line in path.read_text(encoding='utf-8').splitlines():
        word = line.replace('|', '') if strip_syllables else line
        known.add(word)
    return known


def is_known(word, lists):
    forms = {word, word.lower(), word.capitalize()}
    return any(form in lists for form in forms)


def is_compound(word, lists, depth=0):
    """Whether a German compound splits into known words, with or without the joining s."""
    if depth > 3:
        return False
    lower = word.lower()
    for cut in range(3, len(lower) - 2):
        head, tail = lower[:cut], lower[cut:]
        heads = [head] + ([head[:-1]] if head.endswith('s') and len(head) > 3 else [])
        if any(is_known(h, lists) for h in heads) and \
                (is_known(tail, lists) or is_compound(tail, lists, depth + 1)):
            return True
    return False


def report(heading, offences):
    if offences:
        print(heading)
    for word, places in sorted(offences.items(), key=lambda kv: kv[0].lower()):
        shown = ', '.join(sorted(places)[:4]) + (' ...' if len(places) > 4 else '')
        print(f'{word!r}: {shown}')
    return 1 if offences else 0


def check_language(repo):
    dictionaries = repo / 'Resources/data/dictionaries'
    lists = load_word_list(dictionaries / 'en.dic', True) | load_word_list(dictionaries / 'ger.dic', True)
    lists |= KNOWN_WORDS
    offences = collections.defaultdict(set)
    for source in (catalogue_texts, form_texts, german_texts):
        for where, text in source(repo):
            for word in words(text):
                # a word of two letters or a run of capitals is an abbreviation
                if len(word) > 2 and not word.isupper() and not is_known(word, lists) \
                        and not all(is_known(part, lists) for part in re.findall(r'[A-Z]?[a-z]+', word)) \
                        and not is_compound(word, lists):
                    offences[word].add(where)
    return report('words that are neither English nor German (give them plain names, or list them in '
                  'KNOWN_WORDS if musicians know them):', offences)


def check_spelling(repo):
    texts = list(catalogue_texts(repo)) + list(form_texts(repo))
    lines = [' '.join(words(text)) for _, text in texts]
    if not pathlib.Path('/usr/share/hunspell/en_US.dic').exists():
        print('hunspell with its en_US dictionary is missing: install hunspell and hunspell-en-us '
              '(scripts/packages.txt)')
        return 1
    result = subprocess.run(['hunspell', '-d', 'en_US', '-l'], input='\n'.join(lines), capture_output=True,
                            text=True, check=True)
    unknown = {w for w in result.stdout.split() if not is_known(w, KNOWN_WORDS)}
    offences = collections.defaultdict(set)
    for (where, _), line in zip(texts, lines):
        for word in line.split():
            if word in unknown:
                offences[word].add(where)
    return report("words hunspell's en_US dictionary does not know (mend the spelling, or list music words in "
                  'KNOWN_WORDS):', offences)


MADE_UP_HOST = re.compile(r'(?:[\w-]+\.)+(?:example|invalid)\b|\bexample\.(?:com|net|org)\b')


def check_addresses(repo):
    offences = collections.defaultdict(set)
    paths = [p for pattern in ('*.cpp', '*.h', '*.ui', '*.inc') for p in (repo / 'Source').rglob(pattern)]
    paths += sorted((repo / 'Resources/translations').glob('*.ts'))
    paths += sorted((repo / 'tools/strings').glob('*.py'))
    for path in sorted(paths):
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            for match in MADE_UP_HOST.finditer(line):
                offences[match.group(0)].add(f'{path.relative_to(repo)}:{number}')
    return report('made-up addresses (the help is the installed read-me and manual page):', offences)


def main(argv):
    checks = {'language': check_language, 'spelling': check_spelling, 'addresses': check_addresses}
    if len(argv) != 3 or argv[1] not in checks:
        raise SystemExit(__doc__)
    return checks[argv[1]](pathlib.Path(argv[2]))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
