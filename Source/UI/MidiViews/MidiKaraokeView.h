// CMidiKaraokeView: the lyrics of every track of the document's MIDI model
// as lines of syllables under a bouncing ball. The view follows the play
// position: the syllable being sung takes a colour of its own, the sung
// ones fade towards the background, those to come wait in the lyric
// colour. Either the lines scroll under a ball that stays put, or the ball
// travels and the lines turn over by pages. Its settings are the
// program's, so every karaoke window looks the same. GUI thread only.
#pragma once

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "UI/MidiViews/MidiView.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class CMidiMeasure;
class CMidiTrack;
class CMidiTrackEvent;

// One syllable as the model's lyric gives it (its text and the character
// that follows it: '-' inside a word, ' ' at its end, '_' before an
// extender), placed on its line's time and x axis.
struct KaraokeSyllable {
    CString strText;
    char chSeparator = ' ';
    int nStart = 0;    // absolute tick
    int nDuration = 0; // ticks
    int nLeft = 0;     // pixels
    int nRight = 0;
};

struct KaraokeLine {
    CMidiTrack* pTrack = nullptr; // null for a filler, never drawn
    std::vector<KaraokeSyllable> syllables;
    int nHeight = 0;  // the tallest syllable's text height
    int nCurrent = 0; // -1 before the first syllable, the count after the last

    // The ball's x on this line at the tick; moves the current syllable.
    // Steps from the last current syllable, as playback asks for one tick
    // after the other.
    int XAtTime(int nTick);
};

// A lyric of one measure: text and separator of each verse sung there,
// offset from the column's start and how long it is sung.
struct KaraokeLyric {
    struct Verse {
        CString strText;
        char chSeparator = ' ';
    };
    std::vector<Verse> verses; // the first verse first; never empty
    int nOffset = 0;
    int nDuration = 0;
};

// The lyrics the measure sings, in time order: its lyric events (with the
// other verses of a score's syllable), and the syllables of a karaoke
// file's text events (the track's karaoke lyrics, as CollectKaraokeLyrics
// finds them). A lyric sung to the end of a word ends in a blank
// (separator ' '), any other in the middle of one ('-'); an empty one
// holds the syllable before ("_"). Each lasts until the next or the
// measure's end.
std::vector<KaraokeLyric>
CollectKaraokeMeasureLyrics(const CMidiMeasure* pMeasure,
                            const std::unordered_map<const CMidiTrackEvent*, std::string>& karaokeTexts);

// The settings as stored: ball frequency 0, 1, 2 give the divisor 1, 2, 4,
// another stored value is the divisor itself, but never below 1 (a divisor
// of 0 would leave the ball without a beat); text size 0 to 4 give 20, 30,
// 40, 50, 60 pixels, another stored value is the height itself, at least 1.
int KaraokeBallDivisor(int nSetting);
int KaraokeTextSize(int nSetting);

// The ball's top at the tick: up at each beat of the ball's frequency, down
// on the lines' band (H3 - 32) at every second. A division smaller than the
// divisor still gives a beat of one tick.
int KaraokeBallY(int nTick, int nDivision, int nBallDivisor, int nThirdHeight);
// The page offset in ball scrolling that keeps the ball x (the lines'
// average) between a tenth of the width and the right edge less a tenth,
// turning pages of (right - width / 10). A client too narrow to turn a page
// keeps the offset.
int KaraokePageOffset(int nBallX, int nOffset, int nClientRight, int nClientWidth);
// A sung syllable's colour by its centre against the ball's x: the
// background at or left of 0, the lyric colour at or right of the ball,
// per channel in between.
COLORREF KaraokeFadeColor(int nCentre, int nBallX, COLORREF crBackground, COLORREF crLyric);
// Lines up the syllables that start at the same tick in all lines (each
// line's first stays where it is), keeping each syllable's width.
void AlignKaraokeLines(std::vector<KaraokeLine>* pLines);

class CMidiKaraokeView : public CMidiScrView {
    DECLARE_DYNCREATE(CMidiKaraokeView)
public:
    static constexpr int kBallSize = 32;
    static constexpr int kBlankWidth = 100;

    CMidiKaraokeView();
    ~CMidiKaraokeView() override;

    const std::vector<KaraokeLine>& GetLines() const { return m_lines; }
    int GetPosition() const { return m_nPosition; }
    int GetFontSize() const { return m_nFontSize; }
    int GetBallDivisor() const { return m_nBallDivisor; }
    bool IsBallScrolling() const { return m_bBallScrolling; }
    int GetPageOffset() const { return m_nPageOffset; }

    // The text shown for a syllable: "_" shows nothing; with dashes on,
    // the separator follows (a blank too), but never '_'.
    CString GetDisplayText(const KaraokeSyllable& syllable) const;
    void SetFontSize(int nSize);
    void BuildLines();
    void BuildLinesAligned();
    void DrawKaraoke(CDC* pDC, int nTick);

    // ---- commands of the Options menu
    virtual void OnColor(UINT nID);
    virtual void OnTextSize(UINT nID);
    virtual void OnUpdateTextSize(CCmdUI* pCmdUI);
    virtual void OnBallFrequency(UINT nID);
    virtual void OnUpdateBallFrequency(CCmdUI* pCmdUI);
    virtual void OnScrolling(UINT nID);
    virtual void OnUpdateScrolling(CCmdUI* pCmdUI);
    virtual void OnShowDashes();
    virtual void OnUpdateShowDashes(CCmdUI* pCmdUI);

    // ---- window
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    // Hint 2 (the play position) stores the tick and repaints; hint 0
    // reads the settings again and rebuilds the lines.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

private:
    KaraokeLine& FindOrAddLine(CMidiTrack* pTrack);
    void BuildLine(KaraokeLine& line);

    void ReadSettings();

    CBitmap m_bmBall;
    int m_nPosition = -1;
    std::vector<KaraokeLine> m_lines;
    int m_nFontSize = 40;
    CFont m_font;
    bool m_bFontMade = false;
    bool m_bBallScrolling = false;
    bool m_bShowDashes = false;
    int m_nPageOffset = 0;
    COLORREF m_crBackground = 0xFFFFFF;
    COLORREF m_crLyric = 0x800040;
    COLORREF m_crCurrentLyric = 0x8000FF;
    int m_nBallDivisor = 1;
    bool m_bUpdating = false;
    // The lines run in a score's play order, repeats unfolded: they follow
    // the performed position.
    bool m_bPerformedOrder = false;
};

} // namespace qv
