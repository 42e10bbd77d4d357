/*
 * Turns the lines of recognized words into score items: chord symbols, expression marks, lyrics
 * and plain text. Each line passes through these readings in that order, and a reading that
 * accounts for the whole line ends it; what none of them takes is emitted as text unless it is
 * page furniture. Words used by the chord and expression readings are marked bInserted, which
 * keeps the later ones from using them again. Everything is emitted through a TextScoreTarget,
 * which holds the currently selected stave, so a stave must be selected before items that depend
 * on it are emitted.
 */
#include "Recognition/ocr/OcrInterpreter.h"

#include "Ids/PropertyIds.h"
#include "Recognition/ocr/ChordSymbol.h"
#include "Recognition/ocr/ScoreBuilderTextTarget.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/GuitarChunkData.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace qv {

namespace {

// The kinds of expression words, by which EmitExpression chooses its branch. A new kind needs a
// branch there too: without one its words would count as used while nothing is emitted.
constexpr uint32_t kDynamics = TextTag("dyns");
constexpr uint32_t kCrescendo = TextTag("cre-");
constexpr uint32_t kAccelerando = TextTag("acc-");
constexpr uint32_t kTempo = TextTag("temp");
constexpr uint32_t kJump = TextTag("repe");
constexpr uint32_t kTrill = TextTag("tri-");
constexpr uint32_t kOttava = TextTag("al8-");

// Compares ranges instead of asking the C library, so the answer does not depend on the locale and
// the umlaut bytes above 0x7F are not letters here.
bool IsAsciiLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool IsAsciiDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool HasLetter(const CString& text)
{
    const char* p = text.GetString();
    return std::any_of(p, p + text.GetLength(), IsAsciiLetter);
}

bool PhraseHasLetterOrDigit(const CString& text)
{
    const char* p = text.GetString();
    return std::any_of(p, p + text.GetLength(), [](char ch) { return IsAsciiLetter(ch) || IsAsciiDigit(ch); });
}

int CountLettersAndDigits(const CString& text)
{
    const char* p = text.GetString();
    return int(std::count_if(p, p + text.GetLength(), [](char ch) { return IsAsciiLetter(ch) || IsAsciiDigit(ch); }));
}

void Trim(CString& text)
{
    text.TrimLeft();
    text.TrimRight();
}

// The parsed chord is thrown away; what counts is whether the text can be parsed.
bool IsChordWord(const CString& text)
{
    CGuitarChunkData chord;
    return ParseChordSymbol(text, &chord);
}

// The first matching row wins, in table order. Case matters row by row: "P" is found as "p",
// whereas "F" is not found as "f". The pointer refers to the static table and stays valid.
const ExpressionWord* FindRow(const CString& text)
{
    for (const ExpressionWord& row : ExpressionWords()) {
        if (row.exactCase ? text == row.matchText : text.CompareNoCase(row.matchText) == 0)
            return &row;
    }
    return nullptr;
}

// The pointers refer to the line's own words, so marking a word through them marks it for the
// later readings as well.
std::vector<OcrSymbol*> WordsOf(OcrSymbolList& line)
{
    std::vector<OcrSymbol*> words;
    for (OcrSymbol& word : line)
        words.push_back(&word);
    return words;
}

} // namespace

const std::vector<ExpressionWord>& ExpressionWords()
{
    // Built once, at the first call, and shared from then on.
    static const std::vector<ExpressionWord> s_words = [] {
        std::vector<ExpressionWord> rows;
        // Adds one row for each spelling. A spelling listed in shown gets that display text, as
        // "dim" gets "dim."; the others get an empty one, as "crescendo" does.
        auto add = [&rows](uint32_t tag, bool exact, std::initializer_list<std::pair<const char*, int>> words,
                           std::initializer_list<std::pair<const char*, const char*>> shown = {}) {
            for (const auto& [text, subtype] : words) {
                const char* display = "";
                for (const auto& [match, show] : shown)
                    if (std::strcmp(match, text) == 0)
                        display = show;
                rows.push_back({text, tag, subtype, exact, display});
            }
        };
        add(kDynamics, false, {{"p", 5}, {"(p)", 5}, {"pp", 4}, {"ppp", 3}, {"pppp", 13}});
        add(kDynamics, true,
            {{"f", 8}, {"(f)", 8}, {"ff", 9}, {"fff", 10}, {"ffff", 14}, {"fp", 15}, {"mf", 7}, {"mp", 6}});
        add(kCrescendo, true,
            {{"cresc", 1},
             {"cresc.", 1},
             {"cresc,", 1},
             {"crescendo", 1},
             {"decrescendo", 2},
             {"decr", 2},
             {"decr.", 2},
             {"dim.", 2},
             {"dim", 2},
             {"decresc.", 2},
             {"decresc", 2}},
            {{"cresc", "cresc."}, {"cresc.", "cresc."}, {"cresc,", "cresc."}, {"dim.", "dim."}, {"dim", "dim."}});
        add(kAccelerando, false,
            {{"accel", 3},
             {"accel.", 3},
             {"accelerando", 3},
             {"descel", 4},
             {"descel.", 4},
             {"descelerando", 4},
             {"poco ritard", 9},
             {"poco rit", 9},
             {"poco rit.", 9},
             {"rit", 9},
             {"rit.", 9},
             {"rit,", 9},
             {"rit_", 9},
             {"ritard.", 9},
             {"ritard", 9}},
            {{"poco ritard", "poco ritard."},
             {"poco rit", "poco rit."},
             {"poco rit.", "poco rit."},
             {"ritard.", "ritard."},
             {"ritard", "ritard."}});
        add(kTempo, false,
            {{"Lento", 1},
             {"Largo", 2},
             {"Adagio", 3},
             {"Andante", 4},
             {"Allegro", 5},
             {"Allegretto", 6},
             {"Presto", 7},
             {"Prestissimo", 8},
             {"atempo", 9},
             {"a tempo", 9}});
        // Several spellings lead to one subtype, misread ones such as "S al Coda" among them. The
        // longest has five words, which is the longest phrase ReadExpressionPhrases tries; a
        // longer row would need that limit raised.
        add(kJump, false,
            {{"fine", 5},          {"DC", 11},           {"D.C.", 11},          {"D. C.", 11},
             {"DS", 12},           {"D.S.", 12},         {"D. S.", 12},         {"To Coda", 9},
             {"To Coda -", 9},     {"ToCoda", 9},        {"(l)- Coda", 8},      {"(1)- Coda", 8},
             {"(I)- Coda", 8},     {"Coda", 8},          {"D.S. Al Coda", 2},   {"D.X. Al Coda", 2},
             {"D.X Al Coda", 2},   {"D S Al Coda", 2},   {"S al Coda", 2},      {"D S. Al C da", 2},
             {"D. C. Al Coda", 1}});
        add(kTrill, true, {{"tr", 0}, {"Tr", 0}});
        add(kOttava, true, {{"8va", 5}, {"8 a", 5}, {"8a", 5}, {"8vb", 6}});
        return rows;
    }();
    return s_words;
}

// Looks up twice: first with the punctuation kept, since rows such as "(l)- Coda" can match only
// that way, then without it, so that "rit...." is found as "rit" and "D.C" as "DC". Returns null
// when both fail.
const ExpressionWord* LookupExpressionWord(const CString& strPhrase)
{
    CString text = strPhrase;
    Trim(text);
    for (const char* sign : {"~", "*", "@", "^", "$"})
        text.Replace(sign, "");
    text.Replace("  ", " ");
    if (const ExpressionWord* pRow = FindRow(text))
        return pRow;
    // Punctuation the reader adds or loses (rit...., D.C) counts for nothing.
    for (const char* mark : {".", "-", ",", "_"})
        text.Replace(mark, "");
    text.Replace("  ", " ");
    // Removing signs can uncover a blank at the edge: "* rit" becomes " rit", which misses in the
    // first lookup and is found after this trim.
    Trim(text);
    return FindRow(text);
}

void COcrInterpreter::Interpret(CPageLocator* pLocator, int, int)
{
    // The target is built on the engine's owner, so without one there is nothing to write to.
    if (ocr == nullptr || ocr->GetOwner() == nullptr)
        return;
    ScoreBuilderTextTarget target(ocr->GetOwner(), pLocator);
    InterpretLines(target);
}

void COcrInterpreter::InterpretLines(TextScoreTarget& target)
{
    if (ocr == nullptr)
        return;
    for (OcrSymbolList& line : ocr->Lines())
        InterpretLine(line, target);
}

// At the foot any text counts as furniture, at the head only a line of digits, so a title is left
// alone. For a page 3200 high with line distance 20 the margins are 200 and the distance from the
// staves 40: a foot line must start at 3000 or lower and at least 40 below the last stave.
bool IsPageFurniture(const CRect& line, bool bDigitsOnly, const TextPageFrame& frame)
{
    // Without a usable page frame nothing is taken for furniture, so no text is lost.
    if (frame.height <= 0 || frame.lineDistance <= 0 || frame.lastStaveBottom <= frame.firstStaveTop)
        return false;
    const int margin = frame.height / 16;
    const int apart = 2 * frame.lineDistance;
    const bool foot = line.top >= frame.height - margin && line.top >= frame.lastStaveBottom + apart;
    if (foot)
        return true;
    return bDigitsOnly && line.bottom <= margin && line.bottom <= frame.firstStaveTop - apart;
}

void COcrInterpreter::InterpretLine(OcrSymbolList& line, TextScoreTarget& target)
{
    if (line.empty())
        return;
    // The box around the whole line and the digits-only flag are gathered here for the furniture
    // test near the end.
    CRect extent = line.front().Rect;
    bool bDigitsOnly = true;
    for (const OcrSymbol& word : line) {
        extent.UnionRect(&extent, &word.Rect);
        for (int i = 0; i < word.Recognized.GetLength(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(word.Recognized[i])))
                bDigitsOnly = false;
    }
    const bool bItalic = IsMostlyItalic(line);
    int nSize = 0;
    // Stays -1, and the size 0, when no line info carries this line's number.
    int y = -1;
    for (const OcrLineInfo& info : ocr->LinesInfo()) {
        if (info.nLine == line.front().Line) {
            nSize = 2 * info.lineHeight;
            y = info.GetAnchorPoint().y;
            break;
        }
    }

    // Chord symbols: a line over a stave most of whose words read as chords.
    if (!target.Option(PROP_SUPPRESS_CHORD_SYMBOLS) && target.SelectStaveBelowY(y)) {
        const int nChords = int(std::count_if(line.begin(), line.end(),
                                              [](const OcrSymbol& word) { return IsChordWord(word.Recognized); }));
        // More than half, with the half rounded down: 3 of 5 words, 3 of 4, or a single word
        // alone. One chord-like word in a sentence therefore does not make a chord line.
        if (nChords > int(line.size()) / 2) {
            const int nDisplay = target.Option(PROP_CHORD_NAMES_ONLY) ? 3 : 0;
            for (OcrSymbol& word : line) {
                // Such a word is passed over without being marked, so the later readings still see
                // it.
                if (target.ReadChordDiagramLabel(word) || target.OverlapsGuitarItem(word.Rect))
                    continue;
                CGuitarChunkData chord;
                if (!ParseChordSymbol(word.Recognized, &chord))
                    continue;
                target.EmitChordSymbol(word.Rect, chord, nDisplay);
                word.bInserted = true;
            }
        }
    }
    // True only if this reading took all the words. In a mixed line the words it took are marked
    // and the rest goes on to the lyrics and the plain text.
    if (ReadExpressionPhrases(line, y, target))
        return;
    if (!target.Option(PROP_SUPPRESS_LYRICS) && ReadLyrics(line, y, target))
        return;
    // Lyrics under a page's last stave may reach into its foot margin:
    // only what is no lyric is furniture there.
    if (IsPageFurniture(extent, bDigitsOnly, target.PageFrame()))
        return;
    ReadRemainingText(line, y, nSize, bItalic, target);
}

bool COcrInterpreter::ReadExpressionPhrases(OcrSymbolList& line, int y, TextScoreTarget& target)
{
    // Sets the stave for the marks that EmitExpression places without choosing a stave of their
    // own.
    target.SelectStaveAtY(y);
    const std::vector<OcrSymbol*> words = WordsOf(line);
    int nTotal = 0;
    // Longer phrases first, so that "poco rit." is not read as rit. alone.
    for (int n = 5; n >= 1; --n) {
        for (size_t i = 0; i < words.size(); ++i) {
            // A phrase must begin with a word that has a letter or digit, but later words may be
            // bare signs, as the dash in "To Coda -".
            if (words[i]->bInserted || !PhraseHasLetterOrDigit(words[i]->Recognized))
                continue;
            size_t j = i;
            CString phrase;
            CRect rect = words[i]->Rect;
            while (j < words.size() && !words[j]->bInserted && int(j - i) < n) {
                if (j > i)
                    phrase += " ";
                phrase += words[j]->Recognized;
                rect.UnionRect(&rect, &words[j]->Rect);
                ++j;
            }
            // A window cut short by the line's end or by a used word is not tried at this length;
            // the shorter lengths get their turn later.
            if (int(j - i) != n || !EmitExpression(phrase, rect, target))
                continue;
            // Marked at once, so that after "poco rit." has matched as two words, "rit." is not
            // emitted again as one.
            for (size_t k = i; k < j; ++k)
                words[k]->bInserted = true;
            nTotal += n;
        }
    }
    // Words the chord reading marked are not counted here, so a line containing any of them goes
    // on to the next readings.
    return nTotal == int(words.size());
}

// True means the phrase is a known expression, even if nothing was emitted because the mark is
// already there. The caller then treats the words as used, and they do not come back as lyrics or
// text.
bool COcrInterpreter::EmitExpression(const CString& strPhrase, const CRect& r, TextScoreTarget& target)
{
    const ExpressionWord* pRow = LookupExpressionWord(strPhrase);
    if (pRow == nullptr)
        return false;
    const CString display(pRow->displayText);
    const int middle = (r.top + r.bottom) / 2;
    if (pRow->tag == kAccelerando) {
        target.EmitAccelerando(r, pRow->subtype, display);
    } else if (pRow->tag == kOttava) {
        // The ottava locator has read this mark from its dashed line already.
        if (!target.OverlapsOctaveLine(r)) {
            // Ottavas, crescendos and dynamics go to the stave nearest the middle of their box.
            // Saving and restoring the cursors leaves the caller's selection as it was for the
            // next phrase.
            target.PushCursors();
            target.SelectStaveNearestY(middle);
            target.EmitOttava(r, pRow->subtype);
            target.PopCursors();
        }
    } else if (pRow->tag == kCrescendo) {
        target.PushCursors();
        target.SelectStaveNearestY(middle);
        target.EmitCrescendo(r, pRow->subtype, display);
        target.PopCursors();
    } else if (pRow->tag == kDynamics) {
        // A dynamic the symbol pass found already is not made twice.
        if (!target.OverlapsDynamicOrPedalMark(r)) {
            target.PushCursors();
            target.SelectStaveNearestY(middle);
            target.EmitDynamic(r, pRow->subtype);
            target.PopCursors();
        }
    } else if (pRow->tag == kJump) {
        target.EmitJump(r, pRow->subtype);
    } else if (pRow->tag == kTempo) {
        target.EmitTempoWord(r, pRow->subtype);
    } else if (pRow->tag == kTrill) {
        if (!target.OverlapsTrill(r))
            target.EmitTrill(r);
    }
    return true;
}

// True means the line is finished, even when no syllable was set; false hands it on to the
// furniture test and plain text. The stave is the one above the line, and its lyricLineCount and
// lastLyricY carry over from one text line to the next.
bool COcrInterpreter::ReadLyrics(OcrSymbolList& line, int y, TextScoreTarget& target)
{
    if (!target.SelectStaveAboveY(y))
        return false;
    TextStave* pStave = target.CurrentStave();
    if (pStave == nullptr)
        return false;
    // Unless the option allows it, the space below the last stave of a system with several staves
    // takes no lyrics; a stave alone in its system does.
    if (!target.Option(PROP_LYRICS_OUTSIDE_SYSTEMS) && pStave->lastInSystem && !pStave->aloneInSystem)
        return false;
    const int h = pStave->bottom - pStave->top;
    // The first lyric line may lie up to three stave heights below the stave, each further one up
    // to two below the previous line. A stave from 100 to 180 accepts a first line down to 420,
    // and after it one at most 160 lower.
    if (pStave->lyricLineCount == 0) {
        if (y - pStave->bottom > 3 * h)
            return false;
    } else if (y - pStave->lastLyricY > 2 * h || pStave->lyricLineCount > 7) {
        // Eight lyric lines at most under one stave.
        return false;
    }
    const CString joined = JoinWordTexts(line);
    // A short line such as "Solo" is left for plain text, while "la-la" goes on because of its
    // hyphen.
    if (joined.GetLength() < 6 && joined.Find('-') < 0 && joined.Find('_') < 0)
        return false;
    // A line without any letter is finished here and does not count as a lyric line.
    if (std::none_of(line.begin(), line.end(), [](const OcrSymbol& word) { return HasLetter(word.Recognized); }))
        return true;

    std::vector<OcrSymbol> tokens;
    for (const OcrSymbol& word : line) {
        if (word.bInserted || target.IsDynamicOrPedalMarkText(word.Rect, word.Recognized) ||
            word.Recognized.FindOneOf("#&%@^+/\\<>|") >= 0 ||
            (word.Recognized.GetLength() > 2 && IsChordWord(word.Recognized)))
            continue;
        OcrSymbol copy = word;
        copy.Recognized.Replace("~", "");
        // The loop below expects dashes, underscores and blanks as tokens of their own.
        for (OcrSymbol& part : copy.SplitAt("-_ "))
            tokens.push_back(std::move(part));
    }
    if (tokens.empty())
        return true;
    // A single token is no sung line and may still become text. This comes before the count is
    // raised, so it uses up no lyric line.
    if (tokens.size() == 1)
        return false;

    // The count before it is raised is the index of this line, so the indexes run from 0 to 7.
    const int nLine = pStave->lyricLineCount;
    ++pStave->lyricLineCount;
    pStave->lastLyricY = y;
    const std::vector<TextEvent> events = target.StaffEvents();
    const int nEvents = int(events.size());
    // scan is the event at which the search for the next token starts, previous the event that got
    // the last lyric, first the first one of the line.
    int scan = 0;
    int previous = -1;
    int first = -1;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const OcrSymbol& token = tokens[t];
        if (token.Recognized == "-" || token.Recognized == " ")
            continue; // a dash no syllable took, or a blank: nothing to sing
        char separator = ' ';
        // A dash after a syllable becomes its separator and is skipped as a token: "Hal", "-",
        // "le" gives "Hal" with '-' and then "le" with a blank.
        if (t + 1 < tokens.size() && tokens[t + 1].Recognized == "-") {
            separator = '-';
            ++t;
        }
        const bool bExtender = token.Recognized == "_";
        const int left = token.Rect.left;
        const int right = token.Rect.left + token.Rect.Width() - 1;
        // A syllable is matched by its centre, an extender line by its right end, where the held
        // note is.
        const int reference = bExtender ? right : token.Rect.left + token.Rect.Width() / 2;
        int best = -1;
        int bestDistance = INT_MAX;
        int stop = nEvents;
        for (int i = scan; i < nEvents; ++i) {
            const TextEvent& event = events[size_t(i)];
            if (!event.hasExtent || event.grace)
                continue;
            const bool overlap = event.left <= right && left <= event.left + event.width - 1;
            // The first event entirely to the right of the token ends the search, which relies on
            // the events running from left to right.
            if (!overlap && left < event.left) {
                stop = i;
                break;
            }
            if (overlap) {
                // The overlapping event with the nearest centre wins, the earlier one on a tie. A
                // token from 100 to 139 has its reference at 120; events centred at 100 and 135
                // are 20 and 15 away, so the second is taken.
                const int distance = std::abs(reference - (event.left + event.width / 2));
                if (distance < bestDistance)
                    best = i, bestDistance = distance;
            }
        }
        if (best >= 0) {
            // Not one further, so that the next token can fall on the same note and be joined to
            // this one.
            scan = best;
            if (best == previous) {
                // A second piece of one syllable's word under the same note.
                const TextLyric old = target.GetLyric(best, nLine);
                // Joined with the separator stored before, so "a" and "men" become "a men", or
                // "a-men" after a dash; the new piece's separator then replaces it.
                CString text = old.text;
                text += old.separator;
                text += token.Recognized;
                target.SetLyric(best, nLine, text, separator);
            } else {
                target.SetLyric(best, nLine, token.Recognized, separator);
            }
            previous = best;
            if (first < 0)
                first = best;
            continue;
        }
        // No note lies over the token: the search goes on from the event just before the gap, and
        // a plain syllable is left out.
        if (stop > 0)
            scan = stop - 1;
        // An extender without a note of its own goes to the event after the last one sung. If
        // there is none, that last lyric keeps its text and gets '_' as its separator.
        if (bExtender && previous >= 0) {
            if (previous + 1 < nEvents) {
                target.SetLyric(previous + 1, nLine, CString("_"), ' ');
                previous = previous + 1;
            } else {
                const TextLyric old = target.GetLyric(previous, nLine);
                target.SetLyric(previous, nLine, old.text, '_');
            }
        }
    }
    // The first lyric line alone sets the height, at its first sung event; further lines leave it
    // as it is.
    if (pStave->lyricLineCount == 1 && first >= 0)
        target.SetLyricPosition(first, y);
    return true;
}

void COcrInterpreter::ReadRemainingText(OcrSymbolList& line, int y, int nSize, bool bItalic,
                                        TextScoreTarget& target)
{
    // Twice the height of the tallest word: with words 20 high, a blank of more than 40 starts a
    // new phrase.
    int gap = 0;
    for (const OcrSymbol& word : line)
        gap = std::max(gap, 2 * word.Rect.Height());
    target.SelectStaveAtY(y);
    CString phrase;
    CRect rect(0, 0, 0, 0);
    // A phrase in the middle of a line needs two characters and a letter;
    // at the line's end two letters or digits besides.
    auto flush = [&](bool bEndOfLine) {
        // Each word was added with a blank behind it, which has to go before the phrase is looked
        // up or measured.
        CString text = phrase;
        Trim(text);
        if (text.IsEmpty() || EmitExpression(text, rect, target))
            return;
        if (!HasLetter(text))
            return;
        // "a." passes in the middle of a line, having two characters, but not at its end, where it
        // has just one letter or digit.
        if (bEndOfLine ? CountLettersAndDigits(text) >= 2 : text.GetLength() >= 2)
            target.EmitText(rect, text, nSize, bItalic);
    };
    const bool bChordsShown = !target.Option(PROP_SUPPRESS_CHORD_SYMBOLS);
    for (OcrSymbol& word : line) {
        if (word.bInserted || target.IsCoveredByFingering(word.Rect))
            continue;
        if (bChordsShown && (target.ReadChordDiagramLabel(word) || target.OverlapsGuitarItem(word.Rect)))
            continue;
        // Measured from the right edge of the phrase so far, since rect grows with each word; the
        // word that opens the gap then starts a new rectangle.
        if (!phrase.IsEmpty() && word.Rect.left > rect.right + gap) {
            flush(false);
            phrase.Empty();
        }
        CString text = word.Recognized;
        text.Replace("~", "");
        if (phrase.IsEmpty())
            rect = word.Rect;
        else
            rect.UnionRect(&rect, &word.Rect);
        phrase += text;
        phrase += " ";
    }
    // The last phrase has no gap behind it to trigger its output, so it is written here under the
    // end-of-line rule.
    if (!phrase.IsEmpty())
        flush(true);
}

} // namespace qv
