#!/usr/bin/python3
"""Builds the string catalogue of the class library and its German translation.

    /usr/bin/python3 tools/strings/make_string_catalogue.py DESIGN_DOCS_DIR [--check]

The design documents quote the English texts of many string ids; those
quotations are taken verbatim (harvest.py).  Where two quotations of one id
differ, OVERRIDES below records which text was chosen and why.  Texts the
documents do not give are ours (written_texts.py).  The German texts are in
german_texts.py.

    /usr/bin/python3 tools/strings/make_string_catalogue.py --check-committed

Writes Source/Mac/MacMFC/Strings/StringCatalogue.inc and Resources/translations/Quavermill_de.ts.
With --check nothing is written: the exit status tells whether both files are
what this script would write (0), or not (1).

The documents are not part of the source tree, so the test suite runs
--check-committed instead: it takes the English texts from the committed
StringCatalogue.inc and checks that the file is in the form this script writes
and that Quavermill_de.ts is what this script writes from it and
german_texts.py.  An English text changed in the catalogue alone would
otherwise lose its German translation without a word, since Qt looks a
translation up by its English text.
"""

import ast
import collections
import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import harvest  # noqa: E402
import written_texts  # noqa: E402
import german_texts  # noqa: E402

REPO = pathlib.Path(__file__).resolve().parents[2]
CATALOGUE_FILE = REPO / 'Source/Mac/MacMFC/Strings/StringCatalogue.inc'
GERMAN_FILE = REPO / 'Resources/translations/Quavermill_de.ts'

EXPECTED_ENTRIES = 2341
UNTRANSLATED = {64752}

# Ids that failure boxes show although the catalogue has no text for them.
FAILURE_BOX_IDS = written_texts.FAILURE_BOX_TEXTS.keys()

# Hand-reviewed decisions: id -> (text, reason).  Used where the documents quote
# one id with different texts, and where a quotation was taken wrongly.
OVERRIDES = {
    137: ("Edit note's MIDI pitch",
          'quoted as the undo step of the event list\'s pitch edit with the bare id (137)'),
    306: ('This music should be scanned at %d dpi.\nPush RESET to return to your scanner\'s control '
          'window to update resolution (dpi).\nPush IGNORE to continue and keep current resolution.',
          'quoted after "string 306 formatted with the suggested value"'),
    371: ('Selection tool\nSelect', 'quoted in the image commands\' table row "370 ... 375"'),
    372: ('Line tool\nLine', 'quoted in the image commands\' table row "370 ... 375"'),
    373: ('Brush tool\nBrush', 'quoted in the image commands\' table row "370 ... 375"'),
    374: ('Correct image skew\nDeskew', 'quoted in the image commands\' table row "370 ... 375"'),
    22414: ('Velocity is displayed as number from the range 0-127',
            'prompt without tool tip, quoted in the task window\'s command table'),
    22415: ('Velocity is displayed as percent of the maximal value',
            'prompt without tool tip, quoted in the task window\'s command table'),
    22416: ('The time is displayed as the number of ticks from the beginning',
            'prompt without tool tip, quoted in the task window\'s command table'),
    22417: ('Time is displayed as the number of measure, bit in this measure and tick in this bit',
            'prompt without tool tip, quoted in the task window\'s command table'),
    22442: ('Start recording on Play command\nRecord', 'quoted as (prompt "...") in the MIDI view commands'),
    24620: ('PART: ', 'quoted as the prefix of a part row, "the prefix is string 24620"'),
    24731: ('part %d, page %d', 'quoted after Format (24731, ...)'),
    24732: ('page %d', 'quoted after Format (24732, ...)'),
    32980: ('Invisible', 'quoted as "names of the string table" of the controller view commands'),
    32981: ('Background', 'quoted as "names of the string table" of the controller view commands'),
    32982: ('Filled View', 'quoted as "names of the string table" of the controller view commands'),
    32983: ('Line View', 'quoted as "names of the string table" of the controller view commands'),
    44086: ("Insert 'Repeat last measure' symbol", 'quoted across a line break'),
    44150: ('Change SMPTE offset', 'quoted as Begin (44150, "Change SMPTE offset")'),
    61489: ("Light leaking into the margins of scanned music and brackets that are cut off are the most "
            "likely causes of systems that are incorrectly joined or split. Press 'Open Image Editor' to "
            "locate and fix these causes. Select 'Open Super System' to view detailed information about "
            "the largest system found.",
            'quoted as "The information text (string 61489): ..."'),
    11: ('Software\\Cadorix',
         'the catalogue quotes the key path; "Scroll when playing" is a control of a form'),
    44037: ("Insert pedal up '*' mark",
            'the documents quote it as a second "pedal down"; \'*\' is the pedal-up mark, the undo step 44036 is down'),
    32917: ('Insert staff\nInsert staff',
            'the prompt; "Insert..." is the context-menu caption'),
    34111: ('More redo actions\nRedo List',
            'the prompt; "Redo List" is its tool-tip part'),
    64349: ('Symbol Selection\nSymbol Selection',
            'the prompt; "Symbol Selection" is its status-bar part'),
}

# The documents' texts as the user should read them: typos mended, and code
# names given the plain name of what the command does.  id -> (text, reason).
WORDING = {
    316: ('Event delta-time too big, track dropped', 'typo "droped"'),
    1159: ('Item is derived from item which has been removed.\r\n', 'typo "wich"'),
    20489: ('Channel Pressure', 'typo "Presure"'),
    20520: ('# Sequencer Specific', 'typo "Specyfic"'),
    20681: ('@ Registered MSB', 'typo "Pegistered"'),
    44056: ('Insert ritenuto', 'typo "rittenuto"'),
    44060: ('Insert decelerando', 'typo "descelerando"'),
    44061: ('Delete decelerando', 'typo "descelerando"'),
    44074: ('Insert ottava bassa', 'typo "baso"'),
    44075: ('Delete ottava bassa', 'typo "baso"'),
    44108: ('Accelerando/decelerando properties', 'typo "descelerando"'),
    44157: ('Unify Signatures', 'a code name; the undo step of Unify Signatures...'),
    44201: ('Change file settings', 'typo "Chagne"'),
    52046: ('Tablature', 'typo "Tabulature"'),
    53019: ('On the Beat (Acciaccatura)', 'typo "Accaciatura"'),
    54054: ('Minimize reformatting', 'typo "reformating"'),
    54067: ('Unify Signatures after Recognition', 'a code name, as 44157'),
    54070: ('Ottavas', 'the Italian plural, as the music font and the menus spell the lines'),
    61464: ('Decelerando Properties', 'typo "Descelerando"'),
    61715: ('Please enter a real value between %1 and %2', 'typos "an real", "beetween"'),
    61857: ('Generic error occurred', 'typo "occured"'),
    61867: ('A sharing violation occurred', 'typo "occured"'),
    61868: ('A locking violation occurred', 'typo "occured"'),
    61870: ('The end of file occurred', 'typo "occured"'),
    63032: ('Number of Systems Found = %i system(s) found on %i page(s)\r\n', '"on 1 pages"'),
    63052: ('Cannot open image. Note, that only black & white or grayscale images can be opened.',
            'American spelling, as the rest of the catalogue'),
    63058: ('Cannot save gray image as a TIFF CCITT G4 file. Please select other file format.',
            'American spelling, as the rest of the catalogue'),
}
OVERRIDES.update(WORDING)

# Palette tools: the tool tip repeats the name and adds the default key.
PALETTE_KEYS = {
    16400: '9', 16401: '1', 16402: '2', 16403: '3', 16404: '4', 16405: '5', 16406: '6',
    16407: '7', 16408: '8', 16409: 'Z', 16415: 'V', 16416: 'Ctrl+3', 16418: 'Ctrl+2',
    16420: 'Ctrl+1', 16423: 'Shift+1', 16424: 'Shift+2', 16425: 'Shift+3', 16426: 'Shift+4',
    16427: 'Shift+5', 16428: 'Shift+6', 16432: 'D', 16456: 'I', 16499: 'T', 16504: '<',
    16505: '>', 16510: 'P', 16529: 'Shift+T', 16530: 'Shift+L',
}


def palette_prompt(ident, name):
    if not name:
        return ''
    key = PALETTE_KEYS.get(ident)
    return f'{name}\n{name} ({key})' if key else f'{name}\n{name}'


class Catalogue:
    def __init__(self, docs):
        self.ids = harvest.catalogue_ids(docs)
        if len(self.ids) != EXPECTED_ENTRIES:
            raise SystemExit(f'the catalogue lists {len(self.ids)} ids, expected {EXPECTED_ENTRIES}')
        known = set(self.ids) | set(FAILURE_BOX_IDS)
        self.quotes = collections.defaultdict(list)
        for quote in harvest.harvest(docs, known):
            self.quotes[quote.ident].append(quote)
        self.lists = {}
        for table in (harvest.controller_names(docs), harvest.graphical_controller_names(docs),
                      harvest.bank_lists(docs)):
            self.lists.update(table)
        palette_names = dict(written_texts.PALETTE_NAMES)
        palette_names.update({k: v[0] for k, v in harvest.palette_tool_names(docs).items()})
        self.palette = {k: palette_prompt(k, v) for k, v in palette_names.items()}
        self.texts = {}
        self.origin = {}
        self.unresolved = []
        for ident in sorted(known):
            self.texts[ident], self.origin[ident] = self._text_of(ident)

    def _text_of(self, ident):
        if ident in OVERRIDES:
            return OVERRIDES[ident][0], 'override'
        quoted = collections.OrderedDict()
        for quote in self.quotes.get(ident, []):
            quoted.setdefault(quote.text, quote.where)
        if ident in self.lists:
            quoted.setdefault(self.lists[ident][0], self.lists[ident][1])
        if ident in harvest.PALETTE_IDS and ident in self.palette:
            full = self.palette[ident]
            quoted = collections.OrderedDict((t, w) for t, w in quoted.items() if '\n' in t) or \
                collections.OrderedDict([(full, 'palette')])
        # A prompt's status-bar part or tool-tip part quoted alone yields to the whole prompt.
        prompts = [t for t in quoted if '\n' in t]
        for text in list(quoted):
            if '\n' not in text and any(text in p.split('\n') for p in prompts):
                del quoted[text]
        if len(quoted) > 1:
            self.unresolved.append((ident, list(quoted.items())))
        if quoted:
            return next(iter(quoted)), 'harvested'
        if ident in written_texts.TEXTS:
            return written_texts.TEXTS[ident], 'written'
        if ident in written_texts.FAILURE_BOX_TEXTS:
            return written_texts.FAILURE_BOX_TEXTS[ident], 'written'
        return None, 'missing'


class CommittedCatalogue:
    """The texts of the committed StringCatalogue.inc, read back from its lines."""

    ENTRY = re.compile(r'QV_STRING(?:_UNTRANSLATED)?\((\d+), (".*")\)')

    def __init__(self, path):
        self.texts = {}
        for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
            if line.startswith('//'):
                continue
            m = self.ENTRY.fullmatch(line)
            if not m:
                raise SystemExit(f'{path.relative_to(REPO)}:{number}: not an entry: {line!r}')
            # c_literal writes byte escapes and splits a literal only after
            # one, so the literal reads back as Python bytes.
            literal = ast.literal_eval('b' + m.group(2).replace('" "', '" b"'))
            self.texts[int(m.group(1))] = literal.decode('utf-8')


def c_literal(text):
    out = ['"']
    pending_hex = False
    for byte in text.encode('utf-8'):
        ch = chr(byte)
        if pending_hex and ch in '0123456789abcdefABCDEF':
            out.append('" "')  # a hex escape would swallow the next digit
        pending_hex = False
        if ch == '\\':
            out.append('\\\\')
        elif ch == '"':
            out.append('\\"')
        elif ch == '\n':
            out.append('\\n')
        elif ch == '\r':
            out.append('\\r')
        elif ch == '\t':
            out.append('\\t')
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append(f'\\x{byte:02X}')
            pending_hex = True
    out.append('"')
    return ''.join(out)


def catalogue_source(catalogue):
    lines = [
        '// The string table\'s entries, in ascending id order. Generated by',
        '// tools/strings/make_string_catalogue.py from the design documents; edit the',
        '// script\'s tables, not this file.',
        '//   QV_STRING(id, "English source text")      translated under the context "QObject"',
        '//   QV_STRING_UNTRANSLATED(id, "text")        returned as stored',
    ]
    for ident in sorted(catalogue.texts):
        macro = 'QV_STRING_UNTRANSLATED' if ident in UNTRANSLATED else 'QV_STRING'
        lines.append(f'{macro}({ident}, {c_literal(catalogue.texts[ident])})')
    return '\n'.join(lines) + '\n'


def xml_escape(text):
    return (text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
            .replace('"', '&quot;').replace("'", '&apos;').replace('\r', '&#13;'))


def german_catalogue(catalogue):
    german = {}
    for ident, translation in german_texts.TEXTS.items():
        if ident not in catalogue.texts:
            raise SystemExit(f'German text for {ident}, which the catalogue does not hold')
        if ident in UNTRANSLATED:
            raise SystemExit(f'German text for the untranslated id {ident}')
        source = catalogue.texts[ident]
        if german.setdefault(source, translation) != translation:
            raise SystemExit(f'two German texts for {source!r}: {german[source]!r} and {translation!r}')
    contexts = {'QObject': german}
    for context, texts in german_texts.PROGRAM_TEXTS.items():
        kept = contexts.setdefault(context, {})
        for source, translation in texts.items():
            if kept.setdefault(source, translation) != translation:
                raise SystemExit(f'two German texts for {source!r}: {kept[source]!r} and {translation!r}')
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<!DOCTYPE TS>',
             '<TS version="2.1" language="de_DE" sourcelanguage="en_US">']
    for context in ['QObject'] + sorted(c for c in contexts if c != 'QObject'):
        lines += ['<context>', f'    <name>{context}</name>']
        for source in sorted(contexts[context]):
            lines += ['    <message>',
                      f'        <source>{xml_escape(source)}</source>',
                      f'        <translation>{xml_escape(contexts[context][source])}</translation>',
                      '    </message>']
        lines += ['</context>']
    lines += ['</TS>']
    return '\n'.join(lines) + '\n'


def report_stale(outputs):
    stale = [p for p, text in outputs.items() if not p.exists() or p.read_text(encoding='utf-8') != text]
    for path in stale:
        print(f'{path.relative_to(REPO)} is not what the script writes', file=sys.stderr)
    return 1 if stale else 0


def main(argv):
    args = [a for a in argv[1:] if not a.startswith('--')]
    if argv[1:] == ['--check-committed']:
        committed = CommittedCatalogue(CATALOGUE_FILE)
        return report_stale({CATALOGUE_FILE: catalogue_source(committed),
                             GERMAN_FILE: german_catalogue(committed)})
    if len(args) != 1 or not pathlib.Path(args[0]).is_dir():
        raise SystemExit(__doc__)
    catalogue = Catalogue(pathlib.Path(args[0]))
    if catalogue.unresolved:
        for ident, texts in catalogue.unresolved:
            print(f'{ident}: conflicting quotations {texts}', file=sys.stderr)
        raise SystemExit('resolve the conflicts in OVERRIDES')
    missing = [i for i, t in catalogue.texts.items() if t is None]
    if missing:
        raise SystemExit(f'{len(missing)} ids without a text: {missing}')
    outputs = {CATALOGUE_FILE: catalogue_source(catalogue), GERMAN_FILE: german_catalogue(catalogue)}
    if '--check' in argv:
        return report_stale(outputs)
    for path, text in outputs.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding='utf-8')
    counts = collections.Counter(catalogue.origin.values())
    print(f'{len(catalogue.texts)} entries: ' + ', '.join(f'{n} {k}' for k, n in sorted(counts.items())))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
