// COcrInterpreter: turns the lines a text engine read on a page into score
// objects: chord symbols over a stave, dynamics, crescendo, accelerando,
// tempo and jump words, trills and ottava marks, lyrics under a stave
// (syllables given to the notes above them), and whatever text is left.
// It decides line by line what a line holds; it reads no pixels.
//
// It works through TextScoreTarget, the calls it makes of the page's score
// builder and location managers. The engines' Interpret hands it the page's
// builder and page locator through ScoreBuilderTextTarget; tests hand it a
// recording target.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Recognition/ocr/OcrResults.h"

#include <cstdint>
#include <vector>

namespace qv {

class CPageLocator;
class CTextOcr;
struct CGuitarChunkData;

// Four-character tags of the objects an expression word makes.
constexpr uint32_t TextTag(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// A stave as the lyric pass sees it: its top and bottom line on the page and
// the lyric lines read under it so far (kept across the page's lines).
struct TextStave {
    int top = 0;
    int bottom = 0;
    bool lastInSystem = false;
    // The system's only stave: what stands under it is its lyrics (a song's
    // single line has no stave below it to hold them otherwise).
    bool aloneInSystem = false;
    int lyricLineCount = 0;
    int lastLyricY = 0;
};

// A vertical event (a note, chord or rest) of the selected stave's system:
// its horizontal extent in page pixels.
struct TextEvent {
    int left = 0;
    int width = 0;
    bool hasExtent = false;
    bool grace = false;
};

// A syllable of a lyric line: its text and what follows it (a blank at a
// word's end, '-' inside a word, '_' before an extender).
struct TextLyric {
    CString text;
    char separator = ' ';
};

// Where a page's music stands: the page's height, the top line of its
// first stave and the bottom line of its last, and their line distance
// (all in pixels; no staves: the tops and bottoms are 0).
struct TextPageFrame {
    int height = 0;
    int firstStaveTop = 0;
    int lastStaveBottom = 0;
    int lineDistance = 0;
};

// A text line in the page's head or foot margin, apart from the music:
// the engraver's footer line, a copyright or a page number, which the
// score does not hold. A footer lies in the page's lowest sixteenth, two
// line distances or more below the last stave; a page number (digits
// alone) as far from the music in the page's top or bottom sixteenth.
bool IsPageFurniture(const CRect& line, bool bDigitsOnly, const TextPageFrame& frame);

class TextScoreTarget {
public:
    virtual ~TextScoreTarget() = default;

    virtual bool Option(int nProperty) const = 0;

    // ---- the builder's first cursor
    // The first stave whose top is below y; false without one.
    virtual bool SelectStaveBelowY(int y) = 0;
    // The last stave whose bottom is above y; false without one.
    virtual bool SelectStaveAboveY(int y) = 0;
    // The first stave whose bottom is below y, else the last one.
    virtual void SelectStaveAtY(int y) = 0;
    virtual void SelectStaveNearestY(int y) = 0;
    virtual void PushCursors() = 0;
    virtual void PopCursors() = 0;
    // The selected stave, null without one.
    virtual TextStave* CurrentStave() = 0;
    // The events of the selected stave in its system, in order.
    virtual std::vector<TextEvent> StaffEvents() = 0;
    virtual TextLyric GetLyric(int nEvent, int nLine) const = 0;
    virtual void SetLyric(int nEvent, int nLine, const CString& strText, char cSeparator) = 0;
    // The measure of the event (or the nearest earlier one of the page's
    // systems) takes y as the place of its first lyric line.
    virtual void SetLyricPosition(int nEvent, int y) = 0;

    // ---- emitters for the first cursor; false when nothing was made
    virtual bool EmitChordSymbol(const CRect& r, const CGuitarChunkData& chord, int nDisplay) = 0;
    virtual bool EmitText(const CRect& r, const CString& strText, int nSize, bool bItalic) = 0;
    virtual bool EmitDynamic(const CRect& r, int nCode) = 0;
    virtual bool EmitJump(const CRect& r, int nType) = 0;
    virtual bool EmitTempoWord(const CRect& r, int nCode) = 0;
    virtual bool EmitTrill(const CRect& r) = 0;
    // Spanners carry the word as it should show (empty: their default).
    virtual bool EmitAccelerando(const CRect& r, int nKind, const CString& strDisplay) = 0;
    virtual bool EmitCrescendo(const CRect& r, int nKind, const CString& strDisplay) = 0;
    // nKind 0: the kind follows from where r stands against the stave.
    virtual bool EmitOttava(const CRect& r, int nKind) = 0;

    // ---- what the location managers found already
    virtual bool ReadChordDiagramLabel(const OcrSymbol& word) = 0;
    // r becomes the chord diagram's rectangle when it meets one.
    virtual bool OverlapsGuitarItem(CRect& r) = 0;
    virtual bool IsCoveredByFingering(const CRect& r) const = 0;
    virtual bool OverlapsOctaveLine(const CRect& r) const = 0;
    virtual bool OverlapsDynamicOrPedalMark(const CRect& r) const = 0;
    virtual bool IsDynamicOrPedalMarkText(const CRect& r, const CString& strText) const = 0;
    virtual bool OverlapsTrill(const CRect& r) const = 0;
    virtual TextPageFrame PageFrame() const = 0;
};

// One row of the expression words.
struct ExpressionWord {
    const char* matchText;
    uint32_t tag;
    int subtype;
    bool exactCase;
    const char* displayText;
};
const std::vector<ExpressionWord>& ExpressionWords();
// The row a phrase names: class signs and doubled blanks dropped, compared
// as the row asks (exact or ignoring case); then once more without dots,
// dashes, commas and underscores. Null when none.
const ExpressionWord* LookupExpressionWord(const CString& strPhrase);

class COcrInterpreter {
public:
    explicit COcrInterpreter(CTextOcr* pOcr) : ocr(pOcr) {}
    virtual ~COcrInterpreter() = default;

    // The engines' Interpret: every line of the engine through the page's
    // score builder (the engine's owner) and page locator; nothing without
    // a builder.
    void Interpret(CPageLocator* pLocator, int a, int b);
    // Every line of the engine through the target.
    void InterpretLines(TextScoreTarget& target);
    void InterpretLine(OcrSymbolList& line, TextScoreTarget& target);
    // True when every word of the line became an expression.
    bool ReadExpressionPhrases(OcrSymbolList& line, int y, TextScoreTarget& target);
    // True when the line was taken as lyrics (or dropped as a line without
    // letters).
    bool ReadLyrics(OcrSymbolList& line, int y, TextScoreTarget& target);
    // True when the phrase is an expression word (whether or not its
    // object could be placed).
    bool EmitExpression(const CString& strPhrase, const CRect& r, TextScoreTarget& target);

private:
    void ReadRemainingText(OcrSymbolList& line, int y, int nSize, bool bItalic, TextScoreTarget& target);

    CTextOcr* ocr;
};

} // namespace qv
