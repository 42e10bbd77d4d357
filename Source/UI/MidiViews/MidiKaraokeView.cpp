/*
 * Lays out the lyrics of each track of a MIDI model as a row of timed syllables and paints the
 * rows under a ball that bounces in time with the music. A rebuild hint makes OnUpdate read the
 * settings, make the font and measure the rows; a play-time hint only moves the stored tick and
 * asks for a repaint. Painting turns that tick into an x position per row, which also tells which
 * syllable is current. The font must exist before rows are measured, and rows must be measured
 * again whenever font, dashes or scrolling mode change. The menu commands therefore change a
 * setting and end in a rebuild.
 */
#include "UI/MidiViews/MidiKaraokeView.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreBridge.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/PlayHints.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/LyricSyllable.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/PlayOrder.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"
#include "UI/MidiViews/MidiViewBase.h"
#include "UI/Theme.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>

namespace qv {

namespace {

constexpr int kBallResource = 267;

// The range handlers work out a setting or colour index from the distance between the command ID
// and one end of its range, so the IDs inside a range must stay consecutive and in order.
void MidiKaraokeViewCommandTable(CommandRegistry& registry)
{
    using V = CMidiKaraokeView;
    constexpr int L = kCommandLevelView;
    registry.AddCommandRange<V>(ID_KARAOKE_COLOR_BACKGROUND, ID_KARAOKE_COLOR_LYRICS, L, &V::OnColor);
    registry.AddCommandRange<V>(ID_KARAOKE_TEXT_LARGEST, ID_KARAOKE_TEXT_SMALLEST, L, &V::OnTextSize,
                                &V::OnUpdateTextSize);
    registry.AddCommandRange<V>(ID_KARAOKE_BALL_QUARTER, ID_KARAOKE_BALL_SIXTEENTH, L, &V::OnBallFrequency,
                                &V::OnUpdateBallFrequency);
    registry.AddCommandRange<V>(ID_KARAOKE_SCROLL_LYRICS, ID_KARAOKE_SCROLL_BALL, L, &V::OnScrolling,
                                &V::OnUpdateScrolling);
    registry.AddCommand<V>(ID_KARAOKE_SHOW_DASHES, L, &V::OnShowDashes, &V::OnUpdateShowDashes);
}

// The comma expression runs the registration and then yields true, so the table is announced while
// the program's static objects are set up, with no call from elsewhere.
const bool s_bMidiKaraokeViewCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MidiKaraokeView, MidiKaraokeViewCommandTable), true);

IPropertiesOwner* KaraokeSettings()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

bool KaraokeFlag(int nId)
{
    const IPropertiesOwner* pOwner = KaraokeSettings();
    return pOwner != nullptr && pOwner->GetLocalBool(PropertyId(nId)) != FALSE;
}

// The default counts only when there is no settings owner at all; with an owner, its answer is
// returned as it is.
int KaraokeSetting(int nId, int nDefault)
{
    const IPropertiesOwner* pOwner = KaraokeSettings();
    return pOwner != nullptr ? pOwner->GetLocalInt(PropertyId(nId)) : nDefault;
}

void StoreKaraokeSetting(int nId, int nValue)
{
    if (IPropertiesOwner* pOwner = KaraokeSettings())
        pOwner->SetLocalInt(PropertyId(nId), nValue);
}

// The lyric as a record: a text sung to a word's end ends in a blank, an
// empty one holds the syllable before.
KaraokeLyric::Verse KaraokeVerseOf(const CString& strText)
{
    // "la " becomes "la" with a blank as separator, "la" becomes "la" with a dash, and an empty
    // text becomes "_" with a blank. The empty case must be tested first, since the next test
    // reads the last character.
    KaraokeLyric::Verse verse;
    if (strText.IsEmpty()) {
        verse.strText = CString("_");
        verse.chSeparator = ' ';
    } else if (strText[strText.GetLength() - 1] == ' ') {
        verse.strText = strText.Left(strText.GetLength() - 1);
        verse.chSeparator = ' ';
    } else {
        verse.strText = strText;
        verse.chSeparator = '-';
    }
    return verse;
}

// The verses of a lyric event: a score's syllable sings a text in each of
// its lyric lines (a line without one holds the syllable before); an event
// of its own sings its text.
std::vector<KaraokeLyric::Verse> KaraokeVersesOf(const CMidiLyricText* pLyric)
{
    // The result holds at least one verse: when there is no score partner, or its chunk has no
    // lyrics, the event's own text is used, even if that is empty.
    std::vector<KaraokeLyric::Verse> verses;
    if (const auto* pChunk = dynamic_cast<const CVerticalEventChunk*>(pLyric->GetScorePartner())) {
        for (const LyricSyllable& syllable : pChunk->GetLyrics())
            verses.push_back(KaraokeVerseOf(syllable.IsEmpty ? CString() : syllable.GetMidiText()));
    }
    if (verses.empty())
        verses.push_back(KaraokeVerseOf(pLyric->GetText()));
    return verses;
}

// The measure stands for a measure-repeat sign of its score measure.
bool RepeatsPreviousMeasure(const CMidiMeasure* pMeasure)
{
    const CMeasure* pScoreMeasure = pMeasure->GetScoreMeasure();
    return pScoreMeasure != nullptr && pScoreMeasure->GetRepeatLast();
}

} // namespace

// ---------------------------------------------------------------- lyrics

std::vector<KaraokeLyric>
CollectKaraokeMeasureLyrics(const CMidiMeasure* pMeasure,
                            const std::unordered_map<const CMidiTrackEvent*, std::string>& karaoke)
{
    // Yields one lyric per time offset, each lasting until the next. The events are expected in
    // time order, because an offset is compared only with that of the last lyric kept.
    std::vector<KaraokeLyric> lyrics;
    if (pMeasure == nullptr)
        return lyrics;
    for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        const int nOffset = pEvent->GetNominalTimeOffset();
        // Further events at the offset of a lyric already kept are dropped, so the first one with
        // words wins. An event without words adds nothing and does not block a later one at the
        // same offset.
        if (!lyrics.empty() && lyrics.back().nOffset == nOffset)
            continue;
        KaraokeLyric lyric;
        lyric.nOffset = nOffset;
        if (const auto* pLyric = dynamic_cast<const CMidiLyricText*>(pEvent))
            lyric.verses = KaraokeVersesOf(pLyric);
        else if (auto it = karaoke.find(pEvent); it != karaoke.end())
            lyric.verses.push_back(KaraokeVerseOf(CString(it->second.c_str())));
        if (!lyric.verses.empty())
            lyrics.push_back(std::move(lyric));
    }
    // In a measure of 1920 ticks, lyrics at 0 and 480 last 480 and 1440 ticks. The last one runs
    // to the end of the measure; the maximum keeps its duration from going negative if it starts
    // beyond that end.
    const int nLength = pMeasure->GetLength();
    for (size_t i = 0; i < lyrics.size(); ++i) {
        const int nEnd = i + 1 < lyrics.size() ? lyrics[i + 1].nOffset : std::max(nLength, lyrics[i].nOffset);
        lyrics[i].nDuration = nEnd - lyrics[i].nOffset;
    }
    return lyrics;
}

// ---------------------------------------------------------------- settings and geometry

int KaraokeBallDivisor(int nSetting)
{
    // Settings 0 to 2 are menu positions and give 1, 2 and 4. Any other value is taken as the
    // divisor itself, raised to at least 1 because it is divided by.
    switch (nSetting) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    default: return std::max(1, nSetting);
    }
}

int KaraokeTextSize(int nSetting)
{
    // Settings 0 to 4 give 20, 30, 40, 50 and 60; any other value is taken as the size itself, at
    // least 1.
    if (nSetting >= 0 && nSetting <= 4)
        return 20 + 10 * nSetting;
    return std::max(1, nSetting);
}

int KaraokeBallY(int nTick, int nDivision, int nBallDivisor, int nThirdHeight)
{
    // With a division of 480 and a divisor of 1 the ball is at its lowest at tick 0, at the top (y
    // 0) at tick 480 and down again at tick 960. Both maximums guard the divisions against zero.
    const int nBeat = std::max(1, nDivision / std::max(1, nBallDivisor));
    const double dTheta = nTick * (std::numbers::pi / 2) / nBeat;
    const int nRise = nThirdHeight - CMidiKaraokeView::kBallSize;
    return nRise - int(std::fabs(std::sin(dTheta)) * nRise);
}

int KaraokePageOffset(int nBallX, int nOffset, int nClientRight, int nClientWidth)
{
    // Keeps the ball a tenth of the width away from the edges by turning whole pages. With a
    // client area 1000 wide the margin is 100 and a page 900: a ball at 950 with offset 0 turns
    // the offset to 900 and shows at 50.
    const int W = nClientWidth / 10;
    const int nPage = nClientRight - W;
    // With no room for a page every turn would leave the offset where it
    // is: the loops below would never end.
    if (nPage <= 0)
        return nOffset;
    int P = nOffset;
    // Turns pages back when the ball has moved left, as after a jump to an earlier time. The
    // offset stops at minus one margin, so a ball at x 0 shows at 100 in a client area 1000 wide.
    while (P > -W && nBallX - P < W) {
        P -= nPage;
        if (P < -W) {
            P = -W;
            break;
        }
    }
    while (nBallX - P > nClientRight - W)
        P += nPage;
    return P;
}

COLORREF KaraokeFadeColor(int nCentre, int nBallX, COLORREF crBackground, COLORREF crLyric)
{
    if (nCentre <= 0)
        return crBackground;
    if (nCentre >= nBallX)
        return crLyric;
    // Blends each 8-bit channel on its own. With background 255, lyric 0, centre 50 and ball at
    // 100 the channel becomes 128. The two returns above leave 0 < nCentre < nBallX here, so the
    // division never meets zero.
    COLORREF crResult = 0;
    for (int nShift = 0; nShift <= 16; nShift += 8) {
        const int b = int((crBackground >> nShift) & 0xFF);
        const int l = int((crLyric >> nShift) & 0xFF);
        const int c = b + (l - b) * nCentre / nBallX;
        crResult |= COLORREF(std::clamp(c, 0, 255)) << nShift;
    }
    return crResult;
}

int KaraokeLine::XAtTime(int t)
{
    const int nCount = int(syllables.size());
    if (nCount == 0)
        return 0;
    // The search starts at the syllable found last time, which is a short step during playback,
    // and can walk either way after a jump. The clamp is needed because nCurrent may have been
    // left at -1 (before the first syllable) or at the count (after the last).
    nCurrent = std::clamp(nCurrent, 0, nCount - 1);
    int i = nCurrent;
    while (i >= 0 && t < syllables[size_t(i)].nStart)
        --i;
    while (i + 1 < nCount && t >= syllables[size_t(i + 1)].nStart)
        ++i;
    // Before the first syllable the position approaches its left edge by one pixel per tick, and
    // -1 means that no syllable is current.
    if (i < 0) {
        nCurrent = -1;
        return syllables[0].nLeft + (t - syllables[0].nStart);
    }
    // Once the last syllable has run out, nCurrent becomes the count, so nothing is highlighted. A
    // last syllable without duration stays current instead.
    const KaraokeSyllable& last = syllables.back();
    if (i == nCount - 1 && last.nDuration > 0 && t >= last.nStart + last.nDuration)
        i = nCount;
    const int m = std::min(i, nCount - 1);
    const int x0 = syllables[size_t(m)].nLeft;
    const int s0 = syllables[size_t(m)].nStart;
    int nTargetX = last.nRight;
    int nTargetStart = s0 + last.nDuration;
    if (i + 1 < nCount) {
        nTargetX = syllables[size_t(i + 1)].nLeft;
        nTargetStart = syllables[size_t(i + 1)].nStart;
    }
    nCurrent = i;
    // Syllables with no time between them cannot be interpolated, and the division below would be
    // by zero.
    if (nTargetStart == s0)
        return x0;
    // With a syllable at x 100 and tick 480 and the next at x 160 and tick 960, tick 720 gives
    // 130. The product is formed in long long because pixels times ticks can outgrow an int. Past
    // the end of the last syllable the position moves on at the same speed.
    return x0 + int((long long)(nTargetX - x0) * (t - s0) / (nTargetStart - s0));
}

void AlignKaraokeLines(std::vector<KaraokeLine>* pLines)
{
    // One table for all lines maps a tick to the x it must have, and x never falls as the tick
    // grows. The first pass fills the table from the lines, the second moves the syllables to it.
    // The first syllable of each line takes no part and stays where it is.
    std::map<int, int> xAt;
    const auto floorValue = [&](int nKey) {
        auto it = xAt.upper_bound(nKey);
        return it == xAt.begin() ? 0 : std::prev(it)->second;
    };
    const auto ceilValue = [&](int nKey) {
        if (xAt.empty())
            return 0;
        auto it = xAt.lower_bound(nKey);
        return it != xAt.end() ? it->second : xAt.rbegin()->second;
    };
    const auto push = [&](int nKey, int nBy) {
        for (auto it = xAt.lower_bound(nKey); it != xAt.end(); ++it)
            it->second += nBy;
    };
    for (const KaraokeLine& line : *pLines) {
        for (size_t k = 1; k < line.syllables.size(); ++k) {
            const KaraokeSyllable& syl = line.syllables[k];
            const int s = syl.nStart;
            const int nLower = floorValue(s);
            const int nUpper = ceilValue(s);
            const int x = std::max(syl.nLeft, nLower);
            // If tick 480 stands at x 60 and another line needs x 90 there, that entry and all
            // later ones move right by 30, which keeps the order and the room already given to
            // later syllables.
            if (x > nUpper)
                push(s, x - nUpper);
            xAt[s] = x;
            // The end gets an entry too, so that whatever starts then in another line lies no
            // further left than this syllable's right edge. Without a duration, start and end
            // would be the same key.
            if (syl.nDuration > 0) {
                const int e = s + syl.nDuration;
                const int xe = std::max(syl.nRight - syl.nLeft + x, floorValue(e));
                const int nUpperEnd = ceilValue(e);
                if (xe > nUpperEnd)
                    push(e, xe - nUpperEnd);
                xAt[e] = xe;
            }
        }
    }
    if (xAt.empty())
        return;
    for (KaraokeLine& line : *pLines) {
        for (size_t k = 1; k < line.syllables.size(); ++k) {
            KaraokeSyllable& syl = line.syllables[k];
            const int nWidth = syl.nRight - syl.nLeft;
            // The first pass entered this start tick, so the lookup finds it and adds nothing. A
            // syllable only ever moves right.
            syl.nLeft = std::max(syl.nLeft, xAt[syl.nStart]);
            syl.nRight = syl.nLeft + nWidth;
            // Stretches the syllable to the x of its end tick, so that its right edge agrees with
            // the shared time axis.
            if (syl.nDuration > 0)
                syl.nRight = std::max(syl.nRight, floorValue(syl.nStart + syl.nDuration));
        }
    }
}

// ---------------------------------------------------------------- view

IMPLEMENT_DYNCREATE(CMidiKaraokeView, CMidiScrView)

CMidiKaraokeView::CMidiKaraokeView() : m_bmBall(kBallResource, BITMAP_KIND_ICON)
{
    m_bBallScrolling = KaraokeSetting(PROP_KARAOKE_SCROLLING, 0) != 0;
    m_bShowDashes = KaraokeFlag(PROP_KARAOKE_SHOW_DASHES);
}

CMidiKaraokeView::~CMidiKaraokeView() = default;

void CMidiKaraokeView::ReadSettings()
{
    // Without the program's settings the view keeps its own.
    if (KaraokeSettings() == nullptr)
        return;
    m_bBallScrolling = KaraokeSetting(PROP_KARAOKE_SCROLLING, 0) != 0;
    m_bShowDashes = KaraokeFlag(PROP_KARAOKE_SHOW_DASHES);
    if (const CTheme* pTheme = GetTheme()) {
        m_crBackground = pTheme->GetKaraokeColor(kKaraokeBackground);
        m_crLyric = pTheme->GetKaraokeColor(kKaraokeLyricText);
        m_crCurrentLyric = pTheme->GetKaraokeColor(kKaraokeCurrentLyric);
    }
    // The stored value is the menu position, not the divisor, so it has to be converted here just
    // as OnBallFrequency does.
    m_nBallDivisor = KaraokeBallDivisor(KaraokeSetting(PROP_KARAOKE_BALL_FREQUENCY, 0));
}

CString CMidiKaraokeView::GetDisplayText(const KaraokeSyllable& syllable) const
{
    // "_" marks a held syllable and shows no text of its own. The separator is added only while
    // dashes are shown, so toggling them changes the measured widths.
    CString strText = syllable.strText == "_" ? CString() : syllable.strText;
    if (m_bShowDashes && syllable.chSeparator != '_')
        strText += syllable.chSeparator;
    return strText;
}

void CMidiKaraokeView::SetFontSize(int nSize)
{
    // The test for a made font lets the first call through even when the size is already the
    // wanted one.
    if (nSize == m_nFontSize && m_bFontMade)
        return;
    m_nFontSize = nSize;
    m_font.CreateFont(nSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 4, 0, 0, 0, "Times New Roman");
    m_bFontMade = true;
    // Widths measured with the old font no longer fit. When the call comes from within OnUpdate,
    // m_bUpdating turns this one away and the outer call builds the lines itself afterwards.
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

KaraokeLine& CMidiKaraokeView::FindOrAddLine(CMidiTrack* pTrack)
{
    for (KaraokeLine& line : m_lines) {
        if (line.pTrack == pTrack)
            return line;
    }
    const CMidiPart* pPart = pTrack->GetPart();
    // A line's place follows from its track number, so the rows appear in track order.
    const int i = std::max(0, (pPart != nullptr ? pPart->GetFirstTrackNumber() : 0) + pTrack->GetIndex());
    // Resizing cuts off lines beyond this number, so tracks have to be added in ascending order.
    // Filler lines have a null pTrack and are skipped in drawing. The returned reference lasts
    // only until the next line is inserted.
    m_lines.resize(size_t(i) + 1);
    KaraokeLine line;
    line.pTrack = pTrack;
    return *m_lines.insert(m_lines.begin() + i, std::move(line));
}

void CMidiKaraokeView::BuildLine(KaraokeLine& line)
{
    line.syllables.clear();
    int x = 0;
    int nHeight = 0;
    const CMidiPart* pPart = line.pTrack->GetPart();
    const QFontMetrics& metrics = m_font.GetMetrics(GetSafeHwnd());
    // A karaoke file sings its text events; the map is empty for others.
    const auto karaoke = CollectKaraokeLyrics(line.pTrack);
    // The columns as they are performed: a score's part in its play order,
    // each pass of a repeated passage singing its own verse where it has
    // one; other parts in time order.
    struct Column {
        // A system to sing, the tick at which it begins in this line's time, and the verse wanted,
        // counted from 0.
        const CMidiSystem* pSystem;
        int nBase;
        int nVerse;
    };
    std::vector<Column> columns;
    if (const auto* pScorePart = pPart != nullptr ? dynamic_cast<const CPart*>(pPart->GetScorePartner()) : nullptr) {
        CPlayOrder order;
        BuildPlayOrder(pScorePart, &order);
        int nBase = 0;
        for (int i = 0; i < int(order.size()); ++i) {
            const CMidiSystem* pSystem = MidiSystemAt(order, i);
            if (pSystem == nullptr)
                continue;
            columns.push_back({pSystem, nBase, order[size_t(i)].nPass});
            // Set for the whole view as soon as one part is laid out this way; OnUpdate then
            // follows the performance tick rather than the first part's position.
            m_bPerformedOrder = true;
            // Starts add up over the passes: systems A, B, A of 1920 ticks each begin at 0, 1920
            // and 3840, whereas their own start times would put both passes of A at the same tick.
            nBase += pSystem->GetLength();
        }
    }
    if (columns.empty()) {
        for (const CMidiSystem* pSystem = pPart != nullptr ? pPart->GetFirstSystem() : nullptr; pSystem != nullptr;
             pSystem = pSystem->GetNext())
            columns.push_back({pSystem, pSystem->GetStart(), 0});
    }
    for (const Column& column : columns) {
        const CMidiMeasure* pOwn = column.pSystem->GetTrackMeasure(line.pTrack);
        // A bar that repeats the bar before it sings what the nearest
        // earlier bar written out sings, at its own time; with none there
        // is nothing to sing.
        const CMidiMeasure* pMeasure = pOwn;
        while (pMeasure != nullptr && RepeatsPreviousMeasure(pMeasure))
            pMeasure = pMeasure->GetPrev();
        if (pMeasure == nullptr)
            continue;
        const int nBase = column.nBase;
        const std::vector<KaraokeLyric> lyrics = CollectKaraokeMeasureLyrics(pMeasure, karaoke);
        if (lyrics.empty()) {
            // The ball travels through a measure without words too.
            KaraokeSyllable blank;
            blank.chSeparator = ' ';
            blank.nStart = nBase;
            // The time comes from the track's own measure, even where the words were looked up in
            // an earlier one.
            blank.nDuration = pOwn->GetLength();
            blank.nLeft = x;
            blank.nRight = x + kBlankWidth;
            line.syllables.push_back(blank);
            x += kBlankWidth;
            continue;
        }
        // Where fewer verses are written the last one present is sung, and
        // the rest of the measure stays with it.
        int nVerse = column.nVerse;
        for (const KaraokeLyric& lyric : lyrics) {
            // For the third pass (2), a lyric with three verses sings verse 2; a following one
            // with a single verse lowers the number to 0, and it stays 0 until the measure ends.
            nVerse = std::min(nVerse, int(lyric.verses.size()) - 1);
            if (nVerse < 0)
                continue;
            const KaraokeLyric::Verse& verse = lyric.verses[size_t(nVerse)];
            KaraokeSyllable syllable;
            syllable.strText = verse.strText;
            syllable.chSeparator = verse.chSeparator;
            syllable.nStart = nBase + lyric.nOffset;
            syllable.nDuration = lyric.nDuration;
            CString strShown = GetDisplayText(syllable);
            // At a word's end the blank is stored with the text, so that the gap counts in the
            // width. A syllable within a word keeps its bare text, because GetDisplayText adds the
            // dash again when drawing.
            if (verse.chSeparator != '-') {
                strShown += ' ';
                syllable.strText = strShown;
            }
            const int w = metrics.horizontalAdvance(strShown.ToQString());
            // Only sung syllables raise the height. A line made of nothing but blanks keeps height
            // 0 and is therefore left out by DrawKaraoke.
            nHeight = std::max(nHeight, metrics.height());
            syllable.nLeft = x;
            syllable.nRight = x + w;
            x += w;
            line.syllables.push_back(syllable);
        }
    }
    line.nHeight = nHeight;
}

void CMidiKaraokeView::BuildLines()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    // BuildLine measures with this font, so it must exist even if SetFontSize has not run yet.
    if (!m_bFontMade) {
        m_font.CreateFont(m_nFontSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 4, 0, 0, 0, "Times New Roman");
        m_bFontMade = true;
    }
    // Lines of tracks the model no longer holds would keep freed tracks.
    m_lines.clear();
    m_bPerformedOrder = false;
    for (int p = 0; p < pMidi->GetPartCount(); ++p) {
        CMidiPart* pPart = pMidi->GetPart(p);
        for (int t = 0; pPart != nullptr && t < pPart->GetTrackCount(); ++t) {
            if (CMidiTrack* pTrack = pPart->GetTrack(t))
                BuildLine(FindOrAddLine(pTrack));
        }
    }
}

void CMidiKaraokeView::BuildLinesAligned()
{
    // Needed when the ball scrolls: all lines then share one page offset, so equal times must lie
    // at equal x. When the lyrics scroll, each line has an offset of its own and can stay
    // unaligned.
    BuildLines();
    AlignKaraokeLines(&m_lines);
}

void CMidiKaraokeView::DrawKaraoke(CDC* pDC, int t)
{
    CRect R(0, 0, 0, 0);
    GetClientRect(&R);
    pDC->FillSolidRect(&R, m_crBackground);
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || !m_bFontMade)
        return;
    CFont* pOldFont = pDC->SelectObject(&m_font);
    pDC->SetBkColor(m_crBackground);
    pDC->SetBkMode(TRANSPARENT);
    const int W = R.Width() / 10;
    const int H3 = R.Height() / 3;
    // Skips filler lines and lines without any sung syllable, both for the ball's average and for
    // the drawing.
    const auto counts = [](const KaraokeLine& line) { return line.pTrack != nullptr && line.nHeight >= 1; };

    // While the lyrics scroll, the ball stays one tenth in from the left and the lines slide
    // beneath it. Otherwise it moves to the average position of the lines, less the page offset.
    int nBallX = W;
    if (m_bBallScrolling) {
        long long nSum = 0;
        int nCounted = 0;
        for (KaraokeLine& line : m_lines) {
            if (counts(line)) {
                nSum += line.XAtTime(t);
                ++nCounted;
            }
        }
        const int nAverage = nCounted > 0 ? int(nSum / nCounted) : -1;
        m_nPageOffset = KaraokePageOffset(nAverage, m_nPageOffset, R.right, R.Width());
        nBallX = nAverage - m_nPageOffset;
    }

    const int nBallY = KaraokeBallY(t, pMidi->GetDivision(), m_nBallDivisor, H3);
    const CRect ball(nBallX, nBallY, nBallX + kBallSize, nBallY + kBallSize);
    pDC->DrawBitmap(&ball, &m_bmBall, nullptr);

    const COLORREF crOldText = pDC->GetTextColor();
    // The ball has the top third to itself; the lines are stacked below it, each by its own
    // height.
    int nTop = H3;
    for (KaraokeLine& line : m_lines) {
        if (!counts(line))
            continue;
        // XAtTime also updates nCurrent. In ball mode the loop above has already called it,
        // otherwise it is called here, so nCurrent is up to date when read below.
        const int nOffset = m_bBallScrolling ? m_nPageOffset : line.XAtTime(t) - W;
        const int nBottom = nTop + line.nHeight;
        const int nCount = int(line.syllables.size());
        const auto drawSyllable = [&](const KaraokeSyllable& syllable, COLORREF crText) {
            const CString strText = GetDisplayText(syllable);
            if (strText.IsEmpty())
                return;
            CRect rect(syllable.nLeft - nOffset, nTop, syllable.nRight - nOffset, nBottom);
            pDC->SetTextColor(crText);
            pDC->DrawText(strText, &rect, DT_SINGLELINE | DT_NOCLIP);
        };
        const int nCurrent = line.nCurrent;
        if (nCurrent >= 0 && nCurrent < nCount)
            drawSyllable(line.syllables[size_t(nCurrent)], m_crCurrentLyric);
        // Sung syllables run from the current one back towards the left edge, fading into the
        // background. They lie in order from left to right, so the first one out of sight ends the
        // loop. With nCurrent at the count, it starts at the last syllable.
        for (int k = std::min(nCurrent, nCount) - 1; k >= 0; --k) {
            const KaraokeSyllable& syllable = line.syllables[size_t(k)];
            if (syllable.nRight - nOffset < R.left)
                break;
            const int nCentre = (syllable.nLeft + syllable.nRight) / 2 - nOffset;
            drawSyllable(syllable, KaraokeFadeColor(nCentre, nBallX, m_crBackground, m_crLyric));
        }
        for (int k = std::max(nCurrent + 1, 0); k < nCount; ++k) {
            const KaraokeSyllable& syllable = line.syllables[size_t(k)];
            if (syllable.nLeft - nOffset > R.right)
                break;
            drawSyllable(syllable, m_crLyric);
        }
        nTop = nBottom;
    }
    pDC->SetTextColor(crOldText);
    // The old font goes back before the device context is returned, so that m_font is not left
    // selected in it.
    pDC->SelectObject(pOldFont);
}

BOOL CMidiKaraokeView::OnEraseBkgnd(CDC* pDC)
{
    CRect R(0, 0, 0, 0);
    GetClientRect(&R);
    pDC->FillSolidRect(&R, m_crBackground);
    // TRUE tells the framework that the background is painted and needs no further erasing.
    return TRUE;
}

void CMidiKaraokeView::OnDraw(CDC* pDC)
{
    DrawKaraoke(pDC, m_nPosition);
}

void CMidiKaraokeView::OnInitialUpdate()
{
    CMidiScrView::OnInitialUpdate();
    // OnUpdate acts only on the play-time and rebuild hints, so the first layout has to be asked
    // for explicitly.
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

void CMidiKaraokeView::OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* pHint)
{
    if (lHint == kMidiHintPlayTime) {
        const auto* pTime = dynamic_cast<const CPlayTimeHint*>(pHint);
        // Play-time hints may concern another MIDI model; only those for this view's model move
        // the position.
        if (pTime == nullptr || pTime->GetMidi() != GetMidi())
            return;
        // Lines laid out in a score's play order follow the performance;
        // others the model's time, as the first part plays it.
        const int nPartTime = pTime->GetPartPosition(0);
        const int nTick = nPartTime >= 0 && !m_bPerformedOrder ? nPartTime : pTime->GetTick();
        if (nTick >= 0 && nTick != m_nPosition) {
            m_nPosition = nTick;
            // No erasing is requested, since DrawKaraoke fills the whole client area itself;
            // erasing first would only add flicker.
            if (GetSafeHwnd() != nullptr)
                Invalidate(FALSE);
        }
        return;
    }
    if (lHint != kMidiHintRebuild || m_bUpdating)
        return;
    // Stops the rebuild that SetFontSize requests from running inside this one.
    m_bUpdating = true;
    ReadSettings();
    // Without settings the present size is passed back in, which still makes the font on the first
    // call.
    SetFontSize(KaraokeSettings() != nullptr ? KaraokeTextSize(KaraokeSetting(PROP_KARAOKE_TEXT_SIZE, 2))
                                             : m_nFontSize);
    if (m_bBallScrolling)
        BuildLinesAligned();
    else
        BuildLines();
    m_bUpdating = false;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

// ---------------------------------------------------------------- commands

void CMidiKaraokeView::OnColor(UINT nID)
{
    const CTheme* pTheme = GetTheme();
    const int nWhich = int(nID - ID_KARAOKE_COLOR_BACKGROUND);
    if (pTheme == nullptr || nWhich < 0 || nWhich > 2)
        return;
    // The ID's distance from the first colour command, 0 to 2, serves as the theme's colour index.
    CColorDialog dialog(pTheme->GetKaraokeColor(nWhich), 0, this);
    if (dialog.DoModal() != 1)
        return;
    // The colour goes to the theme only; the rebuild copies it into the view through ReadSettings.
    pTheme->SetKaraokeColor(nWhich, dialog.GetColor());
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

void CMidiKaraokeView::OnTextSize(UINT nID)
{
    // Counted back from the smallest size: that command gives 0 and size 20, an ID two below it
    // gives 2 and size 40.
    const int nSetting = int(ID_KARAOKE_TEXT_SMALLEST - nID);
    // Must be stored before SetFontSize, whose rebuild reads the size from the settings and would
    // otherwise switch back to the old one.
    StoreKaraokeSetting(PROP_KARAOKE_TEXT_SIZE, nSetting);
    SetFontSize(KaraokeTextSize(nSetting));
}

void CMidiKaraokeView::OnUpdateTextSize(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(KaraokeTextSize(int(ID_KARAOKE_TEXT_SMALLEST - pCmdUI->m_nID)) == m_nFontSize ? TRUE : FALSE);
}

void CMidiKaraokeView::OnBallFrequency(UINT nID)
{
    const int nSetting = int(nID - ID_KARAOKE_BALL_QUARTER);
    // Set directly as well as stored, so that the choice also holds when there are no settings to
    // read it back from.
    m_nBallDivisor = KaraokeBallDivisor(nSetting);
    StoreKaraokeSetting(PROP_KARAOKE_BALL_FREQUENCY, nSetting);
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

void CMidiKaraokeView::OnUpdateBallFrequency(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(KaraokeBallDivisor(int(pCmdUI->m_nID - ID_KARAOKE_BALL_QUARTER)) == m_nBallDivisor ? TRUE : FALSE);
}

void CMidiKaraokeView::OnScrolling(UINT nID)
{
    m_bBallScrolling = nID == ID_KARAOKE_SCROLL_BALL;
    StoreKaraokeSetting(PROP_KARAOKE_SCROLLING, m_bBallScrolling ? 1 : 0);
    // The lines have to be laid out again, because only ball scrolling aligns them with each
    // other.
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

void CMidiKaraokeView::OnUpdateScrolling(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio((pCmdUI->m_nID == ID_KARAOKE_SCROLL_BALL) == m_bBallScrolling ? TRUE : FALSE);
}

void CMidiKaraokeView::OnShowDashes()
{
    m_bShowDashes = !m_bShowDashes;
    if (IPropertiesOwner* pOwner = KaraokeSettings())
        pOwner->SetLocalBool(PropertyId(PROP_KARAOKE_SHOW_DASHES), m_bShowDashes ? TRUE : FALSE);
    // Dashes are part of the measured text, so every syllable's position may change.
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

void CMidiKaraokeView::OnUpdateShowDashes(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bShowDashes ? 1 : 0);
}

} // namespace qv
