"""Words for titles, tempo marks and lyrics (English and German, hyphenated)."""
from __future__ import annotations

from .model import Lyric

TITLE_WORDS = {
    "en": (["Evening", "Morning", "Winter", "Spring", "River", "Little", "Quiet", "Golden",
            "Autumn", "Harbour", "Mountain", "Summer"],
           ["Song", "Dance", "Waltz", "Air", "Prelude", "March", "Hymn", "Study", "Ballad",
            "Lullaby", "Rondo", "Chorale"]),
    "de": (["Abend", "Morgen", "Winter", "Fr\u00fchlings", "Wander", "Heimat", "Wiegen",
            "Sonnen", "Herbst", "Hirten", "Berg", "Sommer"],
           ["lied", "tanz", "walzer", "gesang", "reigen", "marsch", "st\u00fcck", "weise",
            "ballade", "gru\u00df", "chor", "idyll"]),
}
SUBTITLES = {"en": ["for the young player", "Study in two parts", "from the Old Book",
                    "Arranged for practice"],
             "de": ["F\u00fcr Klavier", "Aus dem Liederbuch", "\u00dcbung in zwei Teilen",
                    "Nach einer alten Weise"]}
FIRST_NAMES = ["Anna", "Johann", "Clara", "Felix", "Mary", "Thomas", "Jos\u00e9", "Greta",
               "Henry", "Ines", "Karl", "Ruth"]
LAST_NAMES = ["Marwood", "Kessler", "Albright", "Lindqvist", "Brenner", "Oakes", "M\u00fcller",
              "Fairlie", "Strau\u00dfberg", "Whitcombe", "Hollander", "Pryce"]
TEMPO_WORDS = {"en": ["Moderately", "Slowly", "Lively", "Gently", "Briskly", "With motion"],
               "de": ["M\u00e4\u00dfig", "Langsam", "Lebhaft", "Ruhig", "Frisch", "Bewegt"],
               "it": ["Allegro", "Andante", "Moderato", "Adagio", "Allegretto", "Largo",
                      "Vivace", "Andantino"]}

# Lyrics: words hyphenated into syllables.
LYRIC_WORDS = {
    "en": ["the", "morn-ing", "light", "is", "break-ing", "o-ver", "val-ley", "and", "hill",
           "sing", "a", "hap-py", "mel-o-dy", "for", "ev-ery", "heart", "that", "wan-ders",
           "home", "a-gain", "with", "qui-et", "riv-ers", "flow-ing", "gen-tly", "through",
           "the", "win-ter", "night", "we", "re-mem-ber", "gold-en", "sum-mer", "days", "of",
           "child-hood", "dream-ing", "un-der", "star-ry", "skies", "bells", "are", "ring-ing"],
    "de": ["der", "Mor-gen", "kommt", "mit", "hel-lem", "Schein", "\u00fc-ber", "Tal", "und",
           "H\u00f6-hen", "sin-get", "fr\u00f6h-lich", "ei-ne", "Wei-se", "f\u00fcr", "das",
           "Herz", "so", "lei-se", "Gr\u00fc-\u00dfe", "aus", "der", "Hei-mat", "sch\u00f6-ne",
           "Fl\u00fcs-se", "flie-\u00dfen", "durch", "die", "stil-le", "Nacht", "wir",
           "den-ken", "gern", "an", "gol-de-ne", "Som-mer-ta-ge", "wo", "K\u00e4t-chen",
           "m\u00fc-de", "tr\u00e4umt", "Glo-cken", "l\u00e4u-ten", "Stra-\u00dfe"],
}


def title(rng, language):
    first, second = TITLE_WORDS[language]
    if language == "de":
        return rng.choice(first) + rng.choice(second)
    return "%s %s" % (rng.choice(first), rng.choice(second))


def subtitle(rng, language):
    return rng.choice(SUBTITLES[language])


def person(rng):
    return "%s %s" % (rng.choice(FIRST_NAMES), rng.choice(LAST_NAMES))


def tempo_word(rng, language):
    return rng.choice(TEMPO_WORDS[rng.choice([language, "it"])])


class LyricStream:
    """Endless stream of lyric syllables with their syllabic role."""

    def __init__(self, rng, language):
        self.rng = rng
        self.language = language
        self.pending = []

    def next(self) -> Lyric:
        if not self.pending:
            syllables = self.rng.choice(LYRIC_WORDS[self.language]).split("-")
            if len(syllables) == 1:
                self.pending = [Lyric(syllables[0], "single")]
            else:
                self.pending = [Lyric(s, "begin" if i == 0 else "end" if i == len(syllables) - 1
                                      else "middle") for i, s in enumerate(syllables)]
        return self.pending.pop(0)
