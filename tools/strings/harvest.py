"""Collects the string-table texts that the design documents quote for an id.

The documents quote texts in several shapes: `24597 "WARNING"`, `string 35 "..."`,
`string id 61443 ("untitled")`, `"Part %i" (string 63524)` and a few complete
lists (the controller names, the instrument and percussion banks, the palette
tool names).  Every quotation is kept together with where it was found so that
conflicting quotations can be reviewed.
"""

import pathlib
import re

QUOTED = r'"([^"]*)"'

# An id directly followed by its text: 24597 "WARNING" or 61443 ("untitled").
ID_THEN_TEXT = re.compile(r'(?<![\w.%#/+\-&$])(\d{1,5}):? \(?' + QUOTED)
# A text followed by its id in parentheses: "Part %i" (string 63524).
TEXT_THEN_ID = re.compile(QUOTED + r' \((string id |string |id |undo label |label |message )?(\d{2,5})\)')
# Below this, a bare number after a text is as often a control id or a code.
LOWEST_BARE_TEXT_ID = 12000
# A row of a two-column id/text table: | 61443 | "untitled" |.
TABLE_ROW = re.compile(r'\| (\d{1,5})(?: to (\d{1,5}))? \| ' + QUOTED + r'(?: \(|\s*\|)')

# Words that, right in front of a small number, say that the number is a string id.
STRING_ID_WORDS = re.compile(
    r'(?:string ids?|strings|string table text of id|string|message|Message id|text|'
    r'caption|title|buttons?|check-box string|check box text|check box|label|labelled|id)\s*\($|'
    r'(?:string ids?|strings|string table text of id|string|message|Message id|text|'
    r'caption|title|buttons?|check-box string|check box text|check box|label|labelled|id)\s*$')
# What may stand between two items of one list.
LIST_GLUE = re.compile(r'^\)?(?:, | and |; | or | / |, or |, and )$')
MENU_CAPTION = re.compile(r'&[^\s&]|\\t')
# A number named as a command: its quotation is the command's name or menu text.
COMMAND_WORD = re.compile(r'(?:commands?|\(command|command id)\s*\(?$')
EXPLICIT_STRING = re.compile(r'string(?: id)?\s*\(?$')
# Sections that list menus: their quotations are menu captions.
MENU_SECTIONS = {'Menu tables'}
# Command prompts: elsewhere a command's quoted name is its menu text, not its prompt.
PROMPT_BLOCKS = (range(22411, 22465), range(32771, 32996), range(33131, 33221),
                 range(34107, 34112), range(57600, 57666), range(63545, 63547))
# The palette tools' prompts are built from the tool names (see palette_prompts).
PALETTE_IDS = range(16400, 16579)


class Quote:
    def __init__(self, ident, text, where, kind):
        self.ident = ident
        self.text = text
        self.where = where
        self.kind = kind

    def __repr__(self):
        return f'{self.ident} {self.text!r} ({self.where}, {self.kind})'


def unescape(quoted):
    """Turns the documents' notation into the text: \\n, \\r and \\t are control
    characters, every other backslash is a backslash of the text."""
    out = []
    i = 0
    while i < len(quoted):
        c = quoted[i]
        if c == '\\' and i + 1 < len(quoted) and quoted[i + 1] in 'nrt':
            out.append({'n': '\n', 'r': '\r', 't': '\t'}[quoted[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def catalogue_ids(docs):
    """The ids of the table as the catalogue lists them, expanded from ranges."""
    m = None
    for path in sorted(docs.glob('*.md')):
        m = re.search(r'Ids of the table, in ascending order: (.*?)\.\n', path.read_text(encoding='utf-8'))
        if m:
            break
    if m is None:
        raise SystemExit(f'no id list of the string table in {docs}')
    ids = []
    for item in m.group(1).split(', '):
        if '-' in item:
            a, b = map(int, item.split('-'))
            ids.extend(range(a, b + 1))
        else:
            ids.append(int(item))
    return ids


def _lines(docs):
    """Every line with its file, line number and the title of its section."""
    for path in sorted(docs.glob('*.md')):
        section = ''
        for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
            if line.startswith('# '):
                section = line.split(':', 1)[-1].strip()
            yield path.name, number, section, line


# The sections that describe the string table itself and list its contents.
CATALOGUE_SECTIONS = {'String table', 'String id catalogue'}


def _is_catalogue_section(section):
    return section in CATALOGUE_SECTIONS


ID_COLUMNS = {'id', 'string id', 'command', 'command id'}
TEXT_COLUMNS = {'text', 'prompt', 'prompt (string table)', 'message', 'menu text or prompt'}
SETTINGS_COLUMNS = ['string id', 'section', 'entry', 'default']


def _cells(line):
    return [c.strip() for c in line.strip().strip('|').split('|')]


def _table_quotes(header, cells):
    """(id, raw text) pairs of one row of a table whose columns name an id and its text."""
    names = [h.lower() for h in header]
    if len(cells) != len(names):
        return []
    if names == SETTINGS_COLUMNS:
        if not cells[0].isdigit():
            return []
        fields = [c[1:-1] if c.startswith('"') and c.endswith('"') else c for c in cells[1:]]
        return [(int(cells[0]), '\\n'.join(fields))]
    id_columns = [i for i, n in enumerate(names) if n in ID_COLUMNS]
    text_columns = [i for i, n in enumerate(names) if n in TEXT_COLUMNS]
    if len(id_columns) != 1 or not text_columns or not cells[id_columns[0]].isdigit():
        return []
    result = []
    for column in text_columns:
        # In a form's table the text of a control stands further right; a
        # string's text stands next to its id, a prompt in a column of its own.
        if column != id_columns[0] + 1 and not names[column].startswith('prompt'):
            continue
        m = re.match(QUOTED + r'(?:\s|$)', cells[column])
        if m:
            result.append((int(cells[id_columns[0]]), m.group(1)))
    return result


def harvest(docs, known_ids):
    quotes = []
    header = None
    for name, number, section, line in _lines(docs):
        where = f'{name}:{number} ({section})'
        catalogue = _is_catalogue_section(section)
        if line.startswith('|'):
            if header is None:
                header = _cells(line)
            elif not catalogue and section not in MENU_SECTIONS:
                for ident, raw in _table_quotes(header, _cells(line)):
                    if ident not in known_ids or MENU_CAPTION.search(raw):
                        continue
                    if any(ident in block for block in PROMPT_BLOCKS) and '\\n' not in raw:
                        continue
                    if ident in PALETTE_IDS:
                        continue
                    quotes.append(Quote(ident, unescape(raw), where, 'table'))
        else:
            header = None
        accepted_end = -1
        for m in ID_THEN_TEXT.finditer(line):
            ident = int(m.group(1))
            raw = m.group(2)
            if ident not in known_ids:
                continue
            before = line[:m.start()]
            chained = accepted_end >= 0 and LIST_GLUE.match(line[accepted_end:m.start()]) is not None
            keyword = STRING_ID_WORDS.search(before[-40:]) is not None
            if not catalogue:
                if section in MENU_SECTIONS and not EXPLICIT_STRING.search(before[-20:]):
                    continue
                if ident in PALETTE_IDS:
                    continue
                if COMMAND_WORD.search(before[-14:]) and '\\n' not in raw:
                    continue
                if any(ident in block for block in PROMPT_BLOCKS) and '\\n' not in raw \
                        and not EXPLICIT_STRING.search(before[-20:]):
                    continue
                if MENU_CAPTION.search(raw) and not keyword:
                    continue
                if ident < 1000 and not (keyword or chained):
                    continue
            quotes.append(Quote(ident, unescape(raw), where, 'id-text'))
            accepted_end = m.end() + (1 if line[m.end():m.end() + 1] == ')' else 0)
        for m in TEXT_THEN_ID.finditer(line):
            ident = int(m.group(3))
            if m.group(2) is None and ident < LOWEST_BARE_TEXT_ID:
                continue
            if section in MENU_SECTIONS and m.group(2) is None:
                continue
            if ident in PALETTE_IDS and not catalogue:
                continue
            if any(ident in block for block in PROMPT_BLOCKS) and m.group(2) is None:
                continue
            if ident in known_ids and not MENU_CAPTION.search(m.group(1)):
                quotes.append(Quote(ident, unescape(m.group(1)), where, 'text-id'))
        if catalogue:
            for m in TABLE_ROW.finditer(line):
                first = int(m.group(1))
                last = int(m.group(2)) if m.group(2) else first
                for ident in range(first, last + 1):
                    if ident in known_ids:
                        quotes.append(Quote(ident, unescape(m.group(3)), where, 'table'))
    return quotes


# ---------------------------------------------------------------------------
# Complete lists that the documents give for whole blocks.

COUNT_WORDS = {'two': 2, 'three': 3, 'four': 4, 'five': 5, 'six': 6, 'seven': 7,
               'eight': 8, 'nine': 9}


def controller_names(docs):
    """Ids 20580 + controller number: the list of GetControllerName."""
    result = {}
    for name, number, section, line in _lines(docs):
        if 'string ids 20580 to 20707' not in line:
            continue
        items = line.split('):', 1)[1]
        for m in re.finditer(r'(\d+)(?:-(\d+))? ' + QUOTED, items):
            first = int(m.group(1))
            last = int(m.group(2)) if m.group(2) else first
            for controller in range(first, last + 1):
                result[20580 + controller] = (m.group(3), f'{name}:{number} ({section})')
    return result


def graphical_controller_names(docs):
    """Ids 33000 + controller number 1 to 127: the number (one leading space below
    100) and, for the named controllers, " - " and the name."""
    for name, number, section, line in _lines(docs):
        if 'string id 33000 + n' not in line:
            continue
        names_part = line.split('for these numbers:', 1)[1].split(' (so ', 1)[0]
        names = {}
        for m in re.finditer(r'(\d+) to (\d+) "(.*?) (\d+)" to "(.*?) (\d+)"', names_part):
            first, last, word, start = int(m.group(1)), int(m.group(2)), m.group(3), int(m.group(4))
            for controller in range(first, last + 1):
                names[controller] = f'{word} {start + controller - first}'
        for m in re.finditer(r'(?<![\d"] )(?<!to )(\d+) ' + QUOTED, names_part):
            names.setdefault(int(m.group(1)), m.group(2))
        where = f'{name}:{number} ({section})'
        result = {}
        for controller in range(1, 128):
            text = (' ' if controller < 100 else '') + str(controller)
            if controller in names:
                text += ' - ' + names[controller]
            result[33000 + controller] = (text, where)
        return result
    return {}


def bank_lists(docs):
    """The instrument and percussion names, listed from the first id of a range."""
    result = {}
    for name, number, section, line in _lines(docs):
        m = re.match(r'- (\d{5})\.\.(\d{5}), (?:programs|percussion keys) [^:]*: (".*)$', line)
        if not m:
            continue
        first, last = int(m.group(1)), int(m.group(2))
        texts = re.findall(QUOTED, m.group(3))
        if len(texts) != last - first + 1:
            raise ValueError(f'{name}:{number}: {len(texts)} names for {last - first + 1} ids')
        for offset, text in enumerate(texts):
            result[first + offset] = (text, f'{name}:{number} ({section})')
    return result


def palette_tool_names(docs):
    """Names of the palette tools from the table of their initial flags; rows
    whose names the table only describes are left out."""
    result = {}
    in_table = False
    for name, number, section, line in _lines(docs):
        if line.startswith('| ids | tools | initial |'):
            in_table = True
            continue
        if not in_table:
            continue
        if not line.startswith('|'):
            break
        cells = [c.strip() for c in line.strip('|').split('|')]
        if len(cells) != 3 or not re.match(r'^\d{5}(-\d{5})?$', cells[0]):
            continue
        bounds = [int(x) for x in cells[0].split('-')]
        ids = list(range(bounds[0], bounds[-1] + 1))
        names = []
        for m in re.finditer(r'(?:(\w+) )?' + QUOTED, cells[1]):
            names.extend([m.group(2)] * COUNT_WORDS.get(m.group(1), 1))
        if len(names) == len(ids) and re.fullmatch(r'((\w+ )?"[^"]*"(, )?)+( \(.*\))?', cells[1]):
            for ident, text in zip(ids, names):
                result[ident] = (text, f'{name}:{number} ({section})')
    return result
