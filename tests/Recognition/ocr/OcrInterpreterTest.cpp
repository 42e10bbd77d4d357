/*
 * Checks how lines of recognised words become chords, lyrics, expressions, texts or nothing. A
 * scripted engine supplies the lines. In most tests the interpreter sends its findings to a
 * recording target, which imitates a page of evenly spaced staves and keeps every call as a
 * string, so a test compares lists of strings. Two tests run the same interpreter against a real
 * score builder and then search the finished measure. The page furniture rule and the table of
 * expression words are also tested directly.
 */
#include "Recognition/ocr/OcrInterpreter.h"

#include "Ids/PropertyIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Recognition/Lexicon.h"
#include "Recognition/Locators/DynamicsRecognizer.h"
#include "Recognition/Locators/LocSymbol.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/ocr/ScoreBuilderTextTarget.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/Barline.h"
#include "Score/DynaSymbol.h"
#include "Score/GuitarChord.h"
#include "Score/Jump.h"
#include "Score/GuitarChunkData.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Ottava.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace qv {
namespace {

// An engine whose lines a test writes.
class ScriptedOcr : public CTextOcr {
public:
    ScriptedOcr() : CTextOcr(nullptr) {}
    // Needed before Interpret() in the tests that write to a score. The tests with a recording
    // target leave it out, as they hand their target to InterpretLines().
    void SetBuilder(CScoreBuilder* pBuilder) { owner = pBuilder; }
    // The recognising methods do nothing because the lines come from AddLine() alone.
    void RecognizePage(const PageImages&, const StaffTable&, IProgress*) override {}
    void RecognizeArea(const PageImages&, const CRect&) override {}
    void RecognizeRect(const PageImages&, const CRect&) override {}
    int RecognizeChar(const PageImages&, const CRect&) override { return -1; }
    OcrSymbolList& Symbols() override { return results.symbols; }
    const OcrSymbolList& Symbols() const override { return results.symbols; }
    std::list<OcrSymbolList>& Lines() override { return results.lines; }
    const std::list<OcrSymbolList>& Lines() const override { return results.lines; }
    const std::list<OcrLineInfo>& LinesInfo() const override { return results.linesInfo; }
    void Interpret(CPageLocator*, int, int) override {}

    // A line of words at y (its anchor), each word 30 pixels wide from x
    // with a gap of 10, or at the x given.
    void AddLine(int y, const std::vector<std::string>& words, const std::vector<int>& xs = {})
    {
        OcrSymbolList line;
        // Lines are numbered from 1. The words and the line's info carry the same number, which
        // ties the two lists together.
        const int n = int(results.lines.size()) + 1;
        int x = 100;
        for (size_t i = 0; i < words.size(); ++i) {
            OcrSymbol word;
            word.Recognized = CString(words[i].c_str());
            // A word beyond the end of xs follows the word before it, 10 pixels on.
            const int left = i < xs.size() ? xs[i] : x;
            // Ten pixels a character: "C", "G7", "Am" stand at 100-110, 120-140 and 150-170. Gaps
            // between words therefore depend on their lengths when xs is given.
            const int width = 10 * int(words[i].size());
            word.Rect = CRect(left, y - 20, left + width, y);
            word.Line = n;
            word.Group = 1;
            line.push_back(word);
            x = left + width + 10;
        }
        results.lines.push_back(line);
        OcrLineInfo info;
        info.nLine = n;
        info.lineHeight = 20;
        // The anchor's x stays 100 even where xs places the words elsewhere; its y is the bottom
        // of the words.
        info.AnchorPoint = CPoint(100, y);
        results.linesInfo.push_back(info);
    }

    OcrResults results;
};

// The page as the interpreter sees it: staves top to bottom (100 pixels
// high, 100 apart, one system or a system each), notes under each, and
// every call made.
class RecordingTarget : public TextScoreTarget {
public:
    // Stave 0 spans 200 to 300 and stave 1 spans 400 to 500, which the y values of the tests rely
    // on. With bOneSystem false each stave is both the last and the only one of its system.
    explicit RecordingTarget(int nStaves, bool bOneSystem = true)
    {
        for (int i = 0; i < nStaves; ++i) {
            TextStave stave;
            stave.top = 200 + 200 * i;
            stave.bottom = stave.top + 100;
            stave.lastInSystem = !bOneSystem || i == nStaves - 1;
            stave.aloneInSystem = !bOneSystem || nStaves == 1;
            staves.push_back(stave);
        }
        // One list of notes for each stave, empty until AddNotes() fills it, so that StaffEvents()
        // has an entry for every stave.
        events.resize(size_t(nStaves));
    }

    // An option the test didn't set counts as off.
    bool Option(int nProperty) const override
    {
        const auto it = options.find(nProperty);
        return it != options.end() && it->second;
    }
    // Takes the first stave whose top lies below y: 180 gives stave 0 and 320 gives stave 1. When
    // none is found the selection stays as it was.
    bool SelectStaveBelowY(int y) override
    {
        for (size_t i = 0; i < staves.size(); ++i)
            if (staves[i].top > y)
                return (selected = int(i)), true;
        return false;
    }
    // Searches from the bottom up for a stave that ends above y: 340 gives stave 0 and 560 gives
    // stave 1. As above, a failed search keeps the old selection.
    bool SelectStaveAboveY(int y) override
    {
        for (size_t i = staves.size(); i-- > 0;)
            if (staves[i].bottom < y)
                return (selected = int(i)), true;
        return false;
    }
    // Takes the first stave that ends below y, so a point in the gap belongs to the stave under
    // it: 320 gives stave 1. Past the last stave the last one stays selected.
    void SelectStaveAtY(int y) override
    {
        selected = int(staves.size()) - 1;
        for (size_t i = 0; i < staves.size(); ++i)
            if (staves[i].bottom > y) {
                selected = int(i);
                break;
            }
    }
    // Measures to the middle of each stave. For y = 320 the distances are |250 - 320| = 70 and
    // |450 - 320| = 130, so stave 0 wins. On a tie the upper stave stays, because only a smaller
    // distance replaces it.
    void SelectStaveNearestY(int y) override
    {
        int best = INT32_MAX;
        for (size_t i = 0; i < staves.size(); ++i) {
            const int d = std::abs((staves[i].top + staves[i].bottom) / 2 - y);
            if (d < best)
                best = d, selected = int(i);
        }
    }
    // The selected stave is the whole cursor here. Each pop needs a push before it, as back() on
    // an empty stack is undefined.
    void PushCursors() override { stack.push_back(selected); }
    void PopCursors() override
    {
        selected = stack.back();
        stack.pop_back();
    }
    // Points into the list itself, so what the interpreter writes to the stave, such as
    // lyricLineCount, can be checked by the test afterwards. Null as long as no stave is selected.
    TextStave* CurrentStave() override { return selected >= 0 ? &staves[size_t(selected)] : nullptr; }
    // Needs a selected stave, as -1 would index far outside the list.
    std::vector<TextEvent> StaffEvents() override { return events[size_t(selected)]; }
    TextLyric GetLyric(int nEvent, int nLine) const override
    {
        const auto it = lyrics.find({selected, nEvent, nLine});
        return it != lyrics.end() ? it->second : TextLyric{};
    }
    // Stores the syllable for GetLyric() and records the call. Setting one place twice keeps the
    // last syllable in the map but leaves both calls in the list, which is how the extender test
    // sees the separator change.
    void SetLyric(int nEvent, int nLine, const CString& strText, char cSeparator) override
    {
        lyrics[{selected, nEvent, nLine}] = {strText, cSeparator};
        Record("lyric s" + std::to_string(selected) + " e" + std::to_string(nEvent) + " l" + std::to_string(nLine) +
               " '" + strText.GetString() + "' '" + cSeparator + "'");
    }
    void SetLyricPosition(int nEvent, int y) override
    {
        Record("lyric position s" + std::to_string(selected) + " e" + std::to_string(nEvent) + " y" +
               std::to_string(y));
    }

    bool EmitChordSymbol(const CRect&, const CGuitarChunkData& chord, int nDisplay) override
    {
        return Record("chord " + GetChordLabel(chord, false) + " s" + std::to_string(selected) + " d" +
                      std::to_string(nDisplay));
    }
    bool EmitText(const CRect&, const CString& strText, int nSize, bool bItalic) override
    {
        return Record("text '" + strText.ToStdString() + "' s" + std::to_string(selected) + " size " +
                      std::to_string(nSize) + (bItalic ? " italic" : ""));
    }
    bool EmitDynamic(const CRect&, int nCode) override { return Emitted("dynamic", nCode); }
    bool EmitJump(const CRect&, int nType) override { return Emitted("jump", nType); }
    bool EmitTempoWord(const CRect&, int nCode) override { return Emitted("tempo", nCode); }
    bool EmitTrill(const CRect&) override { return Emitted("trill", 0); }
    bool EmitAccelerando(const CRect&, int nKind, const CString& strDisplay) override
    {
        return Emitted("accelerando", nKind, strDisplay);
    }
    bool EmitCrescendo(const CRect&, int nKind, const CString& strDisplay) override
    {
        return Emitted("crescendo", nKind, strDisplay);
    }
    bool EmitOttava(const CRect&, int nKind) override { return Emitted("ottava", nKind); }

    // These questions about the rest of the page are answered with no, so that nothing but the
    // words and staves decides. octaveLine is the one answer a test can change.
    bool ReadChordDiagramLabel(const OcrSymbol&) override { return false; }
    bool OverlapsGuitarItem(CRect&) override { return false; }
    bool IsCoveredByFingering(const CRect&) const override { return false; }
    bool OverlapsOctaveLine(const CRect&) const override { return octaveLine; }
    bool OverlapsDynamicOrPedalMark(const CRect&) const override { return false; }
    bool IsDynamicOrPedalMarkText(const CRect&, const CString&) const override { return false; }
    bool OverlapsTrill(const CRect&) const override { return false; }
    TextPageFrame PageFrame() const override { return frame; }

    // Returns true so that the emitting methods can pass it on as their success.
    bool Record(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }
    // Builds strings such as "accelerando 9 s0 'poco rit.'": kind, code, selected stave and the
    // shown text, which is left out when empty.
    bool Emitted(const char* what, int nCode, const CString& strDisplay = CString())
    {
        std::string call = std::string(what) + " " + std::to_string(nCode) + " s" + std::to_string(selected);
        if (!strDisplay.IsEmpty())
            call += " '" + strDisplay.ToStdString() + "'";
        return Record(call);
    }
    // Notes 30 pixels wide at these x, under stave s.
    void AddNotes(int s, const std::vector<int>& xs)
    {
        for (int x : xs)
            events[size_t(s)].push_back({x, 30, true, false});
    }

    std::vector<TextStave> staves;
    std::vector<std::vector<TextEvent>> events;
    std::map<int, bool> options;
    std::map<std::tuple<int, int, int>, TextLyric> lyrics;
    std::vector<std::string> calls;
    std::vector<int> stack;
    // -1 until the interpreter selects a stave.
    int selected = -1;
    bool octaveLine = false;
    TextPageFrame frame;
};

using Calls = std::vector<std::string>;

// Runs the interpreter on the target and returns a copy of the calls, in the order they were made.
// Calls add up in a target, so each run needs a new one.
Calls Interpret(ScriptedOcr& ocr, RecordingTarget& target)
{
    COcrInterpreter interpreter(&ocr);
    interpreter.InterpretLines(target);
    return target.calls;
}

TEST(OcrInterpreter, LinesBecomeChordsExpressionsOrText)
{
    struct Case {
        const char* name;
        int y; // the line's anchor: staves stand at 200-300 and 400-500
        std::vector<std::string> words;
        std::map<int, bool> options;
        Calls calls;
    };
    // A line at 180 stands over stave 0, 380 over stave 1 and 560 under stave 1. The results
    // depend on the place: "mf" at 320 goes up to stave 0, the nearest, while the chord at 380
    // goes down to stave 1. In "D.C. al Fine" both jumps are made before the word left over
    // becomes a text.
    const Case cases[] = {
        {"chords over a stave", 180, {"C", "G7", "Am"}, {}, {"chord C s0 d0", "chord G7 s0 d0", "chord Am s0 d0"}},
        {"chord names only", 380, {"D/F#"}, {{PROP_CHORD_NAMES_ONLY, true}}, {"chord D/F# s1 d3"}},
        {"chords suppressed",
         180,
         {"C", "G7", "Am"},
         {{PROP_SUPPRESS_CHORD_SYMBOLS, true}},
         {"text 'C G7 Am' s0 size 40"}},
        {"one chord of two words", 180, {"Hello", "Am"}, {}, {"text 'Hello Am' s0 size 40"}},
        {"a phrase of two words", 180, {"poco", "rit."}, {}, {"accelerando 9 s0 'poco rit.'"}},
        {"any case", 180, {"Rit"}, {}, {"accelerando 9 s0"}},
        {"dots lost", 180, {"rit...."}, {}, {"accelerando 9 s0"}},
        {"forte in lower case only", 560, {"f"}, {}, {"dynamic 8 s1"}},
        {"a capital F is none", 560, {"F"}, {}, {}},
        {"a capital P is piano", 560, {"P"}, {}, {"dynamic 5 s1"}},
        {"dynamics go to the nearest stave", 320, {"mf"}, {}, {"dynamic 7 s0"}},
        {"jumps, with a word left over",
         180,
         {"D.C.", "al", "Fine"},
         {},
         {"jump 11 s0", "jump 5 s0", "text 'al' s0 size 40"}},
        {"d.c. in any case", 180, {"d.c."}, {}, {"jump 11 s0"}},
        {"tempo", 180, {"Allegro"}, {}, {"tempo 5 s0"}},
        {"two blanks are one", 180, {"a", " tempo"}, {}, {"tempo 9 s0"}},
        {"crescendo with its shown text", 560, {"cresc"}, {}, {"crescendo 1 s1 'cresc.'"}},
        {"trill", 180, {"tr"}, {}, {"trill 0 s0"}},
        {"ottava", 180, {"8va"}, {}, {"ottava 5 s0"}},
        {"words apart are two texts", 180, {"Moderato", "Smith"}, {}, {"text 'Moderato' s0 size 40"}},
        {"no letter, no text", 560, {"12", "3"}, {}, {}},
    };
    for (const Case& c : cases) {
        ScriptedOcr ocr;
        // Words far apart (past twice the height) are separate phrases.
        if (std::string(c.name) == "words apart are two texts")
            ocr.AddLine(c.y, c.words, {100, 400});
        else
            ocr.AddLine(c.y, c.words);
        // Two staves in one system and no notes, so no line here can find notes to sing to.
        RecordingTarget target(2);
        target.options = c.options;
        Calls expected = c.calls;
        if (std::string(c.name) == "words apart are two texts")
            expected.push_back("text 'Smith' s0 size 40");
        EXPECT_EQ(Interpret(ocr, target), expected) << c.name;
    }
}

TEST(OcrInterpreter, PageFurnitureIsNoText)
{
    // A page 3200 pixels high, its staves from 200 to 2800, 20 apart.
    const TextPageFrame frame{3200, 200, 2800, 20};
    // The foot margin named further down, from 525 on a page of 560, is the last sixteenth. On
    // 3200 pixels that is from 3000 on, which agrees with the line at 2830 being kept and the one
    // at 3010 being dropped.
    struct Case {
        const char* name;
        CRect line;
        bool digitsOnly;
        bool furniture;
    };
    const Case cases[] = {
        {"the engraver's footer", {300, 3100, 1500, 3130}, false, true},
        {"a page number at the foot", {1500, 3100, 1540, 3130}, true, true},
        {"a page number at the head", {2000, 100, 2040, 130}, true, true},
        {"a title at the head", {800, 100, 1800, 160}, false, false},
        {"a lyric under the last stave", {300, 2830, 900, 2860}, false, false},
        {"a footer line close to the music", {300, 3010, 900, 3040}, false, true},
        {"text in the foot margin within two line distances of the music", {300, 3010, 900, 3040}, false, false},
        {"digits in the head margin touching the first stave", {300, 170, 340, 190}, true, false},
        {"no staves on the page", {300, 3100, 1500, 3130}, false, false},
    };
    for (const Case& c : cases) {
        TextPageFrame f = frame;
        // The table has no column for the frame, so two cases are picked out by words in their
        // names; renaming them changes what they test. A bottom of 2990 leaves 20 pixels to the
        // line at 3010, less than two line distances of 20.
        if (std::string(c.name).find("within two") != std::string::npos)
            f.lastStaveBottom = 2990;
        // A frame with both edges at 0 stands for a page without staves, where no line counts as
        // furniture.
        if (std::string(c.name).find("no staves") != std::string::npos)
            f.firstStaveTop = f.lastStaveBottom = 0;
        EXPECT_EQ(IsPageFurniture(c.line, c.digitsOnly, f), c.furniture) << c.name;
    }

    // The interpreter leaves such a line out and reads the others.
    ScriptedOcr ocr;
    // Words and a bare number in the foot margin, far below the staves: both lines must vanish
    // without a call. The third line shows that reading goes on after them.
    ocr.AddLine(3130, {"Music", "engraving", "by", "someone"});
    ocr.AddLine(3130, {"2"});
    ocr.AddLine(180, {"Moderato", "Smith"}, {100, 400});
    RecordingTarget target(2);
    target.frame = TextPageFrame{3200, 200, 500, 20};
    EXPECT_EQ(Interpret(ocr, target), (Calls{"text 'Moderato' s0 size 40", "text 'Smith' s0 size 40"}));

    // Lyrics under the last stave stay lyrics where they reach into the
    // foot margin (a page 560 pixels high: its foot margin from 525 on).
    ScriptedOcr lyrics;
    // The words span 525 to 545, so they start in the margin and 25 pixels below the stave, more
    // than two line distances of 10. By its place the line could be furniture; its notes make it a
    // lyric.
    lyrics.AddLine(545, {"good", "night"}, {100, 200});
    // With each stave a system of its own, lyrics below the last stave need no option.
    RecordingTarget sung(2, false);
    sung.frame = TextPageFrame{560, 200, 500, 10};
    sung.AddNotes(1, {95, 195});
    EXPECT_EQ(Interpret(lyrics, sung),
              (Calls{"lyric s1 e0 l0 'good' ' '", "lyric s1 e1 l0 'night' ' '", "lyric position s1 e0 y545"}));
}

TEST(OcrInterpreter, AnOttavaTheLocatorFoundIsNotMadeAgain)
{
    // The same word at the same place gives "ottava 5 s0" in the table above. Here the octave line
    // is already known, and the word must not fall back to a plain text either.
    ScriptedOcr ocr;
    ocr.AddLine(180, {"8va"});
    RecordingTarget target(1);
    target.octaveLine = true;
    EXPECT_EQ(Interpret(ocr, target), Calls{});
}

TEST(OcrInterpreter, LyricsGoToTheNotesAboveThem)
{
    ScriptedOcr ocr;
    // hap - py under notes at 100 and 200; "_" reaching to the third note.
    ocr.AddLine(340, {"hap", "-", "py", "love", "_"}, {100, 140, 200, 300, 360});
    // The dash has no note of its own and becomes the separator of "hap". The "_" at 360 lies
    // under the note at 355, so it is set as a syllable there. The line's position is reported
    // once, after its syllables.
    RecordingTarget target(2);
    target.AddNotes(0, {95, 195, 295, 355});
    EXPECT_EQ(Interpret(ocr, target), (Calls{"lyric s0 e0 l0 'hap' '-'", "lyric s0 e1 l0 'py' ' '",
                                            "lyric s0 e2 l0 'love' ' '", "lyric s0 e3 l0 '_' ' '",
                                            "lyric position s0 e0 y340"}));
    // The interpreter counts accepted lines in the stave itself, through CurrentStave().
    EXPECT_EQ(target.staves[0].lyricLineCount, 1);

    // An extender after the last note: the syllable's separator becomes '_'.
    ScriptedOcr last;
    // The "_" at 400 is past the last note, which spans 195 to 225. "night" is therefore set again
    // at the same event with the new separator, and both calls appear in the list.
    last.AddLine(340, {"good", "night", "_"}, {100, 200, 400});
    RecordingTarget target2(2);
    target2.AddNotes(0, {95, 195});
    EXPECT_EQ(Interpret(last, target2),
              (Calls{"lyric s0 e0 l0 'good' ' '", "lyric s0 e1 l0 'night' ' '", "lyric s0 e1 l0 'night' '_'",
                     "lyric position s0 e0 y340"}));
}

TEST(OcrInterpreter, WhatIsNoLyricLine)
{
    // Eight lines under a stave are lyrics, the ninth is not.
    ScriptedOcr ocr;
    // Anchors from 320 to 400, ten apart, each line with a word under each of the three notes, so
    // only the number of lines can make the ninth fail.
    for (int i = 0; i < 9; ++i)
        ocr.AddLine(320 + 10 * i, {"la", "la", "la"}, {100, 200, 300});
    RecordingTarget target(2);
    target.AddNotes(0, {95, 195, 295});
    const Calls calls = Interpret(ocr, target);
    EXPECT_EQ(target.staves[0].lyricLineCount, 8);
    // Its words stand further apart than twice their height: three texts.
    EXPECT_EQ(calls.back(), "text 'la' s1 size 40");
    // Lyric lines count from 0: " l7 " is the eighth line with its three syllables and " l8 "
    // would be the ninth. The blanks keep the search from matching part of another field.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.find(" l7 ") != std::string::npos; }), 3);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.find(" l8 ") != std::string::npos; }), 0);

    struct Case {
        const char* name;
        int y;
        std::vector<std::string> words;
        std::map<int, bool> options;
        Calls calls;
    };
    // The words are 20 pixels wide and 100 apart, which leaves gaps of 80, more than twice the
    // height of 20. A refused line therefore gives three texts and not one.
    const Calls kThreeTexts(3, "text 'la' s1 size 40");
    const Case cases[] = {
        // Six characters joined, within range, no letter: dropped quietly.
        {"digits only", 340, {"1", "2", "3"}, {}, {}},
        // Too short and no dash: not lyrics; no letter: no text either.
        {"a short number", 340, {"12", "3"}, {}, {}},
        {"lyrics suppressed", 340, {"la", "la", "la"}, {{PROP_SUPPRESS_LYRICS, true}}, kThreeTexts},
        // Under the system's last stave only when asked for.
        {"below the system", 540, {"la", "la", "la"}, {}, kThreeTexts},
        {"below the system, asked for", 540, {"la", "la", "la"}, {{PROP_LYRICS_OUTSIDE_SYSTEMS, true}},
         {"lyric s1 e0 l0 'la' ' '", "lyric s1 e1 l0 'la' ' '", "lyric s1 e2 l0 'la' ' '",
          "lyric position s1 e0 y540"}},
        // A chord name longer than two characters is no syllable.
        {"a chord among the words", 340, {"la", "Cmaj7", "la"}, {},
         {"lyric s0 e0 l0 'la' ' '", "lyric s0 e2 l0 'la' ' '", "lyric position s0 e0 y340"}},
    };
    for (const Case& c : cases) {
        ScriptedOcr one;
        one.AddLine(c.y, c.words, {100, 200, 300});
        RecordingTarget page(2);
        page.options = c.options;
        // Both staves get notes, so that a line is refused by the rule under test and not for want
        // of notes.
        page.AddNotes(0, {95, 195, 295});
        page.AddNotes(1, {95, 195, 295});
        EXPECT_EQ(Interpret(one, page), c.calls) << c.name;
    }

    // A system of one stave (a song's line, a lead sheet) holds its lyrics
    // below it without the option: both staves here are systems of their own.
    ScriptedOcr song;
    song.AddLine(540, {"la", "la", "la"}, {100, 200, 300});
    // The line stands as in the "below the system" case, but false makes every stave a system, and
    // the three texts become lyrics.
    RecordingTarget lines(2, false);
    lines.AddNotes(1, {95, 195, 295});
    EXPECT_EQ(Interpret(song, lines), (Calls{"lyric s1 e0 l0 'la' ' '", "lyric s1 e1 l0 'la' ' '",
                                            "lyric s1 e2 l0 'la' ' '", "lyric position s1 e0 y540"}));
}

// A dynamic the symbol passes found on the page is not made a second time
// from the letters the text reader read over it, and those letters are no
// lyric; a dynamic word elsewhere still becomes a dynamic.
TEST(OcrInterpreter, ADynamicTheSymbolPassFoundIsNotMadeAgain)
{
    // One stave of five lines from y 400 to 480; the two breakpoints at its ends have equal
    // heights, so the lines run level.
    StaffTable table;
    table.staffCount = 1;
    StaffEntry& entry = table.entries[0];
    entry.left = 200, entry.right = 2200, entry.lineSpacing = 20, entry.breakpointCount = 2;
    for (int b = 0; b < 2; ++b) {
        entry.breakpoints[b].x = b == 0 ? 200 : 2200;
        entry.breakpoints[b].lineCount = 5;
        for (int line = 0; line < 5; ++line)
            entry.breakpoints[b].lineY[line] = 400 + 20 * line;
    }
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CScoreBuilder builder(pScore);
    // The page is set up in steps that build on each other: part, page, systems, then a selected
    // stave to receive the chords and notes.
    builder.StartPart();
    ASSERT_TRUE(builder.BeginPage(CString(), 1, 2480, 3508, 300));
    builder.BuildSystems(table);
    ASSERT_TRUE(builder.SelectStave(0, 0));
    // Two chords with a note each. The note's box from 431 to 449 is centred on 440, the middle
    // line of the stave.
    for (int x : {500, 900}) {
        ASSERT_NE(builder.EmitChord(0, x, 4, 0, 0), nullptr);
        ASSERT_NE(builder.EmitNote(0x84, 0, 0, {x - 10, 431, x + 10, 449}), nullptr);
    }
    StaffTable* pTable = &table;
    test::TestPage page(2480, 600);
    CPageLocator locator(&page.Runs(), &pTable);
    // The p under the first note, as the dynamics pass keeps it.
    ASSERT_TRUE(locator.Dynamics().Mark(DynamicMarks::P).AddIfFree(0, IntRect{495, 515, 515, 545}));

    ScriptedOcr ocr;
    ocr.SetBuilder(&builder);
    // With ten pixels a character the "p" covers 495-505 by 520-540, inside the mark added above.
    // The "f" at 895 under the second note meets no mark. Each letter also stands under a note,
    // where it could be taken for a syllable.
    ocr.AddLine(540, {"p", "f"}, {495, 895});
    COcrInterpreter interpreter(&ocr);
    // Given the locator, the interpreter can compare the words with the marks already found on the
    // page.
    interpreter.Interpret(&locator, 0, 0);
    builder.EndPage();

    int dynamics = 0, lyrics = 0;
    for (CMeasureChunk* pChunk : builder.GetPart()->GetSystemManager()->GetSystem(0)->GetMeasure(0)->GetChunks()) {
        dynamics += dynamic_cast<CDynaSymbolChunk*>(pChunk) != nullptr;
        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
            lyrics += !pEvent->GetLyricLine(0).Text.IsEmpty();
    }
    // The one dynamic is the "f". The "p" exists only as a mark in the locator, and nothing in
    // this test writes marks to the score.
    EXPECT_EQ(dynamics, 1);
    EXPECT_EQ(lyrics, 0);
}

TEST(OcrInterpreter, ExpressionWordsAreTheTablesRows)
{
    const std::vector<ExpressionWord>& rows = ExpressionWords();
    ASSERT_EQ(rows.size(), 76u);
    struct Case {
        const char* phrase;
        const char* tag;
        int subtype;
        const char* display;
    };
    // The lookup forgives brackets, a comma for a dot, lost or extra blanks and stray signs:
    // "~r*it@" is found as "rit". The last column is the text to show, empty where the row has
    // none.
    const Case cases[] = {
        {"pppp", "dyns", 13, ""},    {"(f)", "dyns", 8, ""},     {"fp", "dyns", 15, ""},
        {"dim", "cre-", 2, "dim."},  {"cresc,", "cre-", 1, "cresc."}, {"descelerando", "acc-", 4, ""},
        {"poco ritard", "acc-", 9, "poco ritard."}, {"Prestissimo", "temp", 8, ""}, {"ATEMPO", "temp", 9, ""},
        {"D. S.", "repe", 12, ""},   {"To Coda -", "repe", 9, ""}, {"D. C. Al Coda", "repe", 1, ""},
        {"(I)- Coda", "repe", 8, ""}, {"Tr", "tri-", 0, ""},      {"8vb", "al8-", 6, ""},
        {"~r*it@", "acc-", 9, ""},
    };
    for (const Case& c : cases) {
        const ExpressionWord* pRow = LookupExpressionWord(CString(c.phrase));
        // Fatal, because the row is dereferenced next.
        ASSERT_NE(pRow, nullptr) << c.phrase;
        // TextTag() takes an array of five characters, but the table holds a plain pointer. The
        // cast is in bounds because every tag here has four letters and the closing zero; a
        // shorter one would be read past its end.
        EXPECT_EQ(pRow->tag, TextTag(*reinterpret_cast<const char(*)[5]>(c.tag))) << c.phrase;
        EXPECT_EQ(pRow->subtype, c.subtype) << c.phrase;
        EXPECT_STREQ(pRow->displayText, c.display) << c.phrase;
    }
    // Capitals are not forgiven everywhere: "Tr" and "ATEMPO" are found, "TR" and "Cresc" are not.
    // "al" has no row, which is why it is left over as a text in "D.C. al Fine".
    for (const char* phrase : {"FF", "TR", "8VA", "Cresc", "al", "fortissimo"})
        EXPECT_EQ(LookupExpressionWord(CString(phrase)), nullptr) << phrase;
}

TEST(OcrInterpreter, TextsChordsAndLyricsReachThePageScoreThroughTheBuilder)
{
    // One system of two joined staves, a note at x 500 and at 700 on the upper.
    StaffTable table;
    // The upper stave's lines run from 400 to 480 and the lower one's from 700 to 780.
    table.staffCount = 2;
    for (int i = 0; i < 2; ++i) {
        StaffEntry& entry = table.entries[i];
        entry.left = 200, entry.right = 2200, entry.lineSpacing = 20, entry.breakpointCount = 2;
        for (int b = 0; b < 2; ++b) {
            entry.breakpoints[b].x = b == 0 ? 200 : 2200;
            entry.breakpoints[b].lineCount = 5;
            for (int line = 0; line < 5; ++line)
                entry.breakpoints[b].lineY[line] = 400 + 300 * i + 20 * line;
        }
    }
    // Each stave names its neighbour, which joins the two into one system. The lyrics at 530 then
    // lie inside the system and need no option.
    table.entries[0].systemFlags = kSystemJoinsBelow;
    table.entries[1].systemFlags = kSystemJoinsAbove;
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CScoreBuilder builder(pScore);
    Lexicon lexicon;
    // The lexicon lets the misread "Tne" below come out as "The"; "song" is already right.
    for (const char* word : {"The", "song"})
        lexicon.AddWord(CString(word));
    builder.SetLexicon(&lexicon);
    builder.StartPart();
    ASSERT_TRUE(builder.BeginPage(CString(), 1, 2480, 3508, 300));
    builder.BuildSystems(table);
    ASSERT_TRUE(builder.SelectStave(0, 0));
    for (int x : {500, 700}) {
        ASSERT_NE(builder.EmitChord(0, x, 4, 0, 0), nullptr);
        ASSERT_NE(builder.EmitNote(0x84, 0, 0, {x - 10, 431, x + 10, 449}), nullptr);
    }

    ScriptedOcr ocr;
    ocr.SetBuilder(&builder);
    // The words end and start 10 pixels apart, so they form one phrase and one text, well above
    // the stave.
    ocr.AddLine(320, {"Tne", "song"}, {300, 340});
    // The chord names start 10 pixels left of the notes at 500 and 700, just above the stave.
    ocr.AddLine(370, {"C", "G7"}, {490, 690});
    // The syllables lie under the two notes and the dash between them, so it joins them.
    ocr.AddLine(530, {"hap", "-", "py"}, {485, 560, 690});
    ocr.AddLine(250, {"Allegro"}, {300});
    ocr.AddLine(560, {"cresc."}, {500});
    ocr.AddLine(300, {"8va"}, {600});
    // Jumps at the bar's end: a coda sign read as Coda, then To Coda beside it.
    ocr.AddLine(340, {"Fine"}, {2100});
    ocr.AddLine(360, {"Coda"}, {2100});
    // This "Coda" has the same x as the one before and overlaps it in height, 355-375 against
    // 340-360. Only the To Coda may remain of the two.
    ocr.AddLine(375, {"To", "Coda"}, {2060, 2100});
    COcrInterpreter interpreter(&ocr);
    // No locator this time, so there are no found marks to compare with and the words alone
    // decide.
    interpreter.Interpret(nullptr, 0, 0);
    // The page is closed before its measure is searched.
    builder.EndPage();

    CMeasure* pMeasure = builder.GetPart()->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    ASSERT_NE(pMeasure, nullptr);
    std::vector<std::string> chords, lyrics, texts, spanners;
    int tempoWords = 0;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        tempoWords += dynamic_cast<CTempoSymbolChunk*>(pChunk) != nullptr;
        // A spanner has an end chunk at its start and at its close. Counting only the one that its
        // data calls the start lists each spanner once.
        if (auto* pEnd = dynamic_cast<CLongChunkEnd*>(pChunk); pEnd != nullptr && pEnd->GetData() != nullptr &&
                                                                 pEnd->GetData()->GetStart() == pEnd) {
            const CLongChunkData* pData = pEnd->GetData();
            std::string tag(4, ' ');
            // The tag packs four characters into one number with the first in the highest byte, so
            // the shifts are 24, 16, 8 and 0.
            for (int i = 0; i < 4; ++i)
                tag[size_t(i)] = char(pData->GetTag() >> (24 - 8 * i));
            if (auto* pOttava = dynamic_cast<const CAll8ChunkData*>(pData))
                tag += " " + std::to_string(pOttava->GetKind());
            if (!pData->GetUncommonName().IsEmpty())
                tag += std::string(" ") + pData->GetUncommonName().GetString();
            spanners.push_back(tag);
        }
        if (auto* pChord = dynamic_cast<CGuitarChordChunk*>(pChunk))
            chords.push_back(GetChordLabel(pChord->GetChordData(), false));
        if (auto* pText = dynamic_cast<CTextChunk*>(pChunk))
            texts.push_back(QString::fromStdU32String(pText->GetText().GetLine(0)).toStdString());
        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk)) {
            const LyricSyllable syllable = pEvent->GetLyricLine(0);
            // The separator is appended to the syllable, so "hap" with its dash reads "hap-" and
            // "py" with a blank reads "py ".
            lyrics.push_back(std::string(syllable.Text.GetString()) + syllable.Separator);
        }
    }
    EXPECT_EQ(chords, (std::vector<std::string>{"C", "G7"}));
    EXPECT_EQ(lyrics, (std::vector<std::string>{"hap-", "py "}));
    EXPECT_EQ(texts, (std::vector<std::string>{"The song"}));
    EXPECT_EQ(tempoWords, 1);
    // Sorted so that the check doesn't depend on the order of the chunks in the measure.
    std::sort(spanners.begin(), spanners.end());
    EXPECT_EQ(spanners, (std::vector<std::string>{"al8- 5", "cre- cresc."}));
    std::vector<int> jumps;
    // Jumps are not among the measure's chunks; they hang on the right barline of the system.
    for (const CJumpChunk* pJump : pMeasure->GetSystem()->GetRightBarline()->GetJumps())
        jumps.push_back(pJump->GetType());
    // Fine comes first and To Coda second; the plain Coda read at the same place must be gone.
    EXPECT_EQ(jumps, (std::vector<int>{CJumpChunk::TYPE_FINE, CJumpChunk::TYPE_TO_CODA}));
    // The first lyric line's place is the measure's.
    EXPECT_EQ(pMeasure->GetParam(CMeasure::PARAM_LYRICS_POS) & 0x8000000, 0);
    builder.Detach();
}

} // namespace
} // namespace qv
