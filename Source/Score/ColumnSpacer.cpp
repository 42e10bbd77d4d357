#include "Score/ColumnSpacer.h"

#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/GuitarChord.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/PedalMark.h"
#include "Score/Note.h"
#include "Score/SimpleMeasureChunk.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include "Mac/MacMFC/GDI/DC.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace qv {

namespace {

// A column whose symbols leave less than a quarter of its width free is
// widened (or, where that is not allowed, spaced only on a second try).
constexpr long long kMinFreeOnFirstTry = 0x2000;
constexpr double kWidenFactor = 1.25;
// Damaged objects that keep refusing each other's places must not keep the
// run going for ever: the measure settles after this many passes at most.
constexpr int kMaxSettlePasses = 64;

// The room after the barline before a measure's first notes, and after its
// last notes' symbols before the next barline, in eighths of the unit
// (beside the free room their times earn).
constexpr long long kBarlineRoomEighths = 10;
constexpr long long kLastRoomEighths = 5;

// The length of the bars of a two-chord tremolo, in eighths of the unit.
constexpr long long kTremoloBarsEighths = 20;

// The power of the time that its share of the free width follows.
constexpr double kTimeWeightPower = 0.6;

// Up to eight times the shortest time of the column a time's share grows
// as that power, beyond by the logarithm of the time: a breve beside
// sixty-fourths got 18 times their room where engravers give it about 9
// (03aa's bars of every value from breve to sixty-fourth took a line each).
constexpr long long kPowerReach = 8;

// How the free room of a measure's shortest time grows with its length:
// doubling it gives 2^0.25 (about 1.19) times the room.
constexpr double kShortestTimeGrowth = 0.25;

// The objects that keep their place: spanner markers, clefs (placed on their
// own), texts and the time points themselves.
bool KeepsItsPlace(DWORD nTag)
{
    static constexpr DWORD kTags[] = {
        MakeTag("acc["), MakeTag("acc]"), MakeTag("al8["), MakeTag("al8]"), MakeTag("clef"), MakeTag("cre["),
        MakeTag("cre]"), MakeTag("dyn["), MakeTag("dyn]"), MakeTag("slu["), MakeTag("slu]"), MakeTag("text"),
        MakeTag("tri["), MakeTag("tri]"), MakeTag("tup["), MakeTag("tup]"), TAG_VERTICAL_EVENT,
    };
    return std::find(std::begin(kTags), std::end(kTags), nTag) != std::end(kTags);
}

CVerticalEventChunk* AsSpacedEvent(CMeasureChunk* pChunk)
{
    return pChunk->GetTag() == TAG_VERTICAL_EVENT ? static_cast<CVerticalEventChunk*>(pChunk) : nullptr;
}

bool IsGrace(const CVerticalEventChunk* pEvent)
{
    return pEvent->GetGraceKind() != GRACE_NONE;
}

int KeyOf(const CVerticalEventChunk* pEvent)
{
    const long long key = (long long)pEvent->GetEventTime() - pEvent->GetTimeShift();
    return int(std::clamp<long long>(key, INT_MIN, INT_MAX));
}

// The room a time point's augmentation dots need right of it, in the
// column's fraction: they stand three quarters of a space after the heads
// and as far apart (the heads' extent leaves them out, so dotted notes met
// the next note's head).
long long DotRoom(const CVerticalEventChunk* pEvent, long long unit)
{
    long long room = 0;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
        if (pVoice == nullptr || (pVoice->IsHidden() && !AreHiddenSymbolsShown()) || pVoice->GetDots() <= 0)
            continue;
        room = std::max(room, pVoice->GetRightExtent() * unit / 4 + unit * (6LL * pVoice->GetDots() + 4) / 9);
    }
    return room;
}

// The room the bars of a two-chord tremolo that starts at the time point
// need right of it: past its heads, as long as a stroke engravers draw
// between two whole notes. Spaced by the time between the chords alone,
// whole notes of a tremolo stood so close that its bars had no room.
long long TremoloRoom(const CVerticalEventChunk* pEvent, long long unit)
{
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
        if (pVoice != nullptr && pVoice->IsTremoloLeader() && (!pVoice->IsHidden() || AreHiddenSymbolsShown()))
            return pEvent->GetMaxRightExtent() * unit / 4 + unit * kTremoloBarsEighths / 8;
    }
    return 0;
}

// Whether the time point's notes stand on ledger lines above (1) or below
// (2) the measure's staff.
int LedgerSides(const CVerticalEventChunk* pEvent, const CMeasure* pMeasure)
{
    if (pMeasure->GetLineCount() <= 1)
        return 0;
    const int bottomLine = pMeasure->GetLowestLinePos();
    const int topLine = bottomLine + 2 * (pMeasure->GetLineCount() - 1);
    int sides = 0;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot));
        if (pChord == nullptr || pChord->GetNotes().empty() || (pChord->IsHidden() && !AreHiddenSymbolsShown()))
            continue;
        const DWORD top = pChord->GetTopPitch();
        const DWORD bottom = pChord->GetBottomPitch();
        if (PitchWordStaff(top) == PITCH_WORD_OWN_STAFF && int(PitchWordPosition(top)) >= topLine + 2)
            sides |= 1;
        if (PitchWordStaff(bottom) == PITCH_WORD_OWN_STAFF && int(PitchWordPosition(bottom)) <= bottomLine - 2)
            sides |= 2;
    }
    return sides;
}

// Grace notes that follow a measure's last time point (an ending turn) stand
// after it, each this far after the one before: past its heads by half a
// unit, with room for its own accidentals.
long long TrailingGraceStep(const CVerticalEventChunk* pBefore, const CVerticalEventChunk* pGrace, long long unit)
{
    return pBefore->GetMaxRightExtent() * unit / 4 + unit / 2 + pGrace->GetMaxAccidentalWidth() * unit / 4;
}

// Grace notes before a time point stand in a row before its accidentals,
// each this far from the next: its own heads and accidentals and a quarter
// unit between them.
long long LeadingGraceStep(const CVerticalEventChunk* pGrace, long long unit)
{
    return pGrace->GetMaxAccidentalWidth() * unit / 4 + pGrace->GetMaxRightExtent() * unit / 4 + unit / 4;
}

// Whether only grace time points follow the chunk at index i of the list.
bool OnlyGraceEventsFollow(const std::vector<CMeasureChunk*>& chunks, size_t i)
{
    for (size_t j = i + 1; j < chunks.size(); ++j) {
        if (const CVerticalEventChunk* pEvent = AsSpacedEvent(chunks[j]); pEvent != nullptr && !IsGrace(pEvent))
            return false;
    }
    return true;
}

// The share of the free width that the time between two neighbouring time
// points earns: doubling the time multiplies it by 2^0.6, about 1.5.
// A quarter's time earns 1.
double ColumnSpacerTimeWeight(long long nTicks)
{
    return nTicks > 0 ? std::pow(double(nTicks) / double(TICKS_PER_WHOLE / 4), kTimeWeightPower) : 0.0;
}

int ToPlace(double x)
{
    if (!(x > 0.0))
        return 0;
    return x >= double(MEASURE_X_END) ? MEASURE_X_END : int(x);
}

// Moves a chunk to the target unless it refuses; then to the place it
// proposes. The proposal cell starts with nCell. Whether the chunk moved.
bool ColumnSpacerMoveChunk(CMeasureChunk* pChunk, CTransaction* pTransaction, int nTarget, int nCell, int nExtra)
{
    int proposed = nCell;
    const int place = pChunk->AdjustPosition(nTarget, &proposed, nExtra) ? nTarget : proposed;
    if (place == pChunk->GetPosition())
        return false;
    pChunk->SetPositionUndoable(pTransaction, place);
    return true;
}

// Moves a time point to the place the run computed for it. The run gave
// every time point the room its symbols need, so a place between the
// neighbours' present places is taken as it is: asked as a dragged time
// point is, the points of a crowded run (a tuplet of many notes imported
// in little room) each refused to come nearer its still crowded neighbours,
// and none moved.
bool ColumnSpacerMoveEvent(const CMeasure* pMeasure, CVerticalEventChunk* pEvent, CTransaction* pTransaction, int x)
{
    const CVerticalEventChunk* pPrev = pMeasure->FindPrevEvent(pEvent);
    const CVerticalEventChunk* pNext = pMeasure->FindNextEvent(pEvent);
    const bool bBetween = x > (pPrev != nullptr ? pPrev->GetPosition() : 0)
                          && x < (pNext != nullptr ? pNext->GetPosition() : MEASURE_X_END);
    if (!bBetween || x == pEvent->GetPosition())
        return ColumnSpacerMoveChunk(pEvent, pTransaction, x, 0, 0);
    pEvent->SetPositionUndoable(pTransaction, x);
    return pEvent->GetPosition() == x;
}

// The syllables are measured as the page draws them when the program can
// measure text (an application with fonts); otherwise the widths the page
// measured when it was last drawn stand.
void MeasureSpacedLyrics(CSystem* pSystem)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    pSystem->PrepareDrawing(&dc);
}

// The room a time point's lyrics need left and right of it, in the column's
// fraction: each verse's syllable is centred on the heads (9/16 of a space
// right of the time point) with half a space to spare on either side, and a
// space more after it for the hyphen that joins it to the next syllable.
std::pair<long long, long long> LyricRoom(const CVerticalEventChunk* pEvent, const CMeasure* pMeasure, long long unit)
{
    const long long space = std::max(pMeasure->GetStaffSpace(), 1);
    const long long head = space * 9 / 16;
    long long left = 0;
    long long right = 0;
    for (const LyricSyllable& syllable : pEvent->GetLyrics()) {
        if (syllable.IsEmpty || syllable.Width <= 0)
            continue;
        const long long half = syllable.Width / 2;
        left = std::max(left, half - head + space / 2);
        right = std::max(right, half + head + space / 2 + (syllable.Separator == '-' ? space : 0));
    }
    // From page units to the fraction: the unit is 9/8 of a space.
    const long long perUnit = space * 9 / 8;
    return {left * unit / perUnit, right * unit / perUnit};
}

// The room the chord symbols nearest a time point need left and right of
// it, in the column's fraction, with half a space to spare on either side:
// names and diagrams of neighbouring time points overprinted one another.
std::pair<long long, long long> ChordSymbolRoom(const CVerticalEventChunk* pEvent, const CMeasure* pMeasure,
                                                const std::vector<CMeasureChunk*>& chunks, long long unit)
{
    const long long space = std::max(pMeasure->GetStaffSpace(), 1);
    long long left = 0;
    long long right = 0;
    for (const CMeasureChunk* pChunk : chunks) {
        const auto* pChord = dynamic_cast<const CGuitarChordChunk*>(pChunk);
        if (pChord == nullptr || (pChord->IsHidden() && !AreHiddenSymbolsShown()))
            continue;
        if (pChord->GetTimePoint() != pEvent)
            continue;
        int reachLeft = 0;
        int reachRight = 0;
        pChord->GetHorizontalReach(int(space), &reachLeft, &reachRight);
        left = std::max(left, reachLeft + space / 2);
        right = std::max(right, reachRight + space / 2);
    }
    const long long perUnit = space * 9 / 8;
    return {left * unit / perUnit, right * unit / perUnit};
}

// A mark written for a time point that stands in a row with the marks of
// other time points: tempo words and metronome marks above the staff, pedal
// marks below it.
struct RowMark {
    int row = 0;
    int key = 0;
    bool word = false;
    long long left = 0;  // how far it reaches left of its x, page units
    long long right = 0; // and right
};

// The mark a chunk is, with its reach as the page places it; false for
// other objects and for marks not drawn.
bool AsRowMark(const CMeasureChunk* pChunk, long long space, RowMark* pMark)
{
    if (pChunk->IsHidden() && !AreHiddenSymbolsShown())
        return false;
    pMark->left = space / 2;
    if (const auto* pMetronome = dynamic_cast<const CTempoMarkChunk*>(pChunk)) {
        if (!pMetronome->IsShown())
            return false;
        pMark->row = 0;
        pMark->right = kTempoMarkWidth * space;
        return true;
    }
    // Tempo words and pedal marks span their width factor's spaces.
    const auto* pSimple = dynamic_cast<const CSimpleMeasureChunk*>(pChunk);
    if (pSimple == nullptr || (pChunk->GetTag() != TAG_TEMPO_WORD && pChunk->GetTag() != TAG_PEDAL_MARK))
        return false;
    pMark->word = pChunk->GetTag() == TAG_TEMPO_WORD;
    pMark->row = pMark->word ? 0 : 1;
    pMark->right = space * pSimple->GetWidthFactor();
    return true;
}

// The time point a mark is written for: the measure's time point (grace
// notes aside) nearest its place.
const CVerticalEventChunk* MarkTimePoint(const CMeasure* pMeasure, const CMeasureChunk* pChunk)
{
    const CVerticalEventChunk* pEvent = pMeasure->FindEventNearX(pChunk->GetPosition(), 0);
    return pEvent != nullptr && IsGrace(pEvent) ? pMeasure->FindNextMainEvent(pEvent) : pEvent;
}

} // namespace

CColumnSpacer::CColumnSpacer(CSystem* pSystem, CTransaction* pTransaction, int nFirstStaff, int nLastStaff,
                             bool bWidenAllowed)
    : m_pSystem(pSystem)
    , m_pTransaction(pTransaction)
    , m_nFirstStaff(nFirstStaff)
    , m_nLastStaff(nLastStaff)
    , m_bWidenAllowed(bWidenAllowed)
{
}

int CColumnSpacer::UnitOf(const CMeasure* pMeasure)
{
    return pMeasure->GetStaffSpaceFraction();
}

bool CColumnSpacer::IsSpaced(const CMeasure* pMeasure) const
{
    return pMeasure != nullptr && !pMeasure->IsOnSpecialStaff();
}

bool CColumnSpacer::Run()
{
    MeasureSpacedLyrics(m_pSystem);
    CollectEntries();
    if (ComputePlaces()) {
        ApplyPlaces();
        return true;
    }
    if (m_nNeeded > 0 && m_bWidenAllowed) {
        const double needed = double(std::max<long long>(m_nNeeded, MEASURE_X_END));
        const double width = std::ceil(needed / 32768.0 * kWidenFactor * double(m_pSystem->GetWidth()));
        m_pSystem->ResizeUndoable(m_pTransaction, width >= double(INT_MAX) ? INT_MAX : int(width));
    }
    // A second try: the unit is smaller in a wider column, and now that the
    // need is recorded only symbols that do not fit at all fail.
    CollectEntries();
    if (!ComputePlaces())
        return false;
    ApplyPlaces();
    return true;
}

// ------------------------------------------------------------ collecting

void CColumnSpacer::CollectEntries()
{
    m_entries.clear();
    m_rods.clear();
    m_nAccidentalGap = 0;
    for (int staff = 0; staff < m_pSystem->GetMeasureCount(); ++staff) {
        const CMeasure* pMeasure = m_pSystem->GetMeasure(staff);
        if (!IsSpaced(pMeasure))
            continue;
        const long long unit = UnitOf(pMeasure);
        m_nAccidentalGap = std::max(m_nAccidentalGap, unit / 2);
        const std::vector<CMeasureChunk*>& chunks = pMeasure->GetChunks();
        for (size_t i = 0; i < chunks.size(); ++i) {
            const CVerticalEventChunk* pEvent = AsSpacedEvent(chunks[i]);
            if (pEvent == nullptr || IsGrace(pEvent))
                continue;
            // The room the voices need before (their accidentals) and after
            // the time point is given in quarters of the unit.
            long long accidentals = pEvent->GetMaxAccidentalWidth() * unit / 4;
            // The grace notes and clefs that stand before the time point need
            // their room too.
            long long fixed = 0;
            for (size_t j = i; j-- > 0;) {
                if (const CVerticalEventChunk* pBefore = AsSpacedEvent(chunks[j])) {
                    if (!IsGrace(pBefore))
                        break;
                    fixed += LeadingGraceStep(pBefore, unit);
                } else if (chunks[j]->GetTag() == TAG_CLEF && chunks[j]->GetPosition() != 0) {
                    fixed += 3 * unit;
                }
            }
            long long right = std::max({pEvent->GetMaxRightExtent() * unit / 4, DotRoom(pEvent, unit),
                                        TremoloRoom(pEvent, unit)});
            const int key = KeyOf(pEvent);
            if (key == 0) {
                // The accidentals of a measure's first notes stand in the
                // room kept after the barline, half a unit clear of it; only
                // what that room cannot hold pushes the notes on (a sharp
                // before every first note took its whole width again).
                fixed += unit * kBarlineRoomEighths / 8;
                accidentals = std::max(0LL, accidentals - (unit * kBarlineRoomEighths / 8 - unit / 2));
            }
            if (i + 1 == chunks.size())
                right += unit * kLastRoomEighths / 8;
            // Grace notes after the measure's last time point need their
            // room before the barline.
            if (i + 1 < chunks.size() && OnlyGraceEventsFollow(chunks, i)) {
                long long trailing = 0;
                const CVerticalEventChunk* pBefore = pEvent;
                for (size_t j = i + 1; j < chunks.size(); ++j) {
                    if (const CVerticalEventChunk* pGrace = AsSpacedEvent(chunks[j])) {
                        trailing += TrailingGraceStep(pBefore, pGrace, unit);
                        pBefore = pGrace;
                    }
                }
                right = std::max(right, trailing + pBefore->GetMaxRightExtent() * unit / 4 + unit);
            }
            // Lyrics stand under the staff, clear of the heads and
            // accidentals: they need their width, not room beside those.
            const auto [lyricLeft, lyricRight] = LyricRoom(pEvent, pMeasure, unit);
            right = std::max(right, lyricRight);
            const auto [chordLeft, chordRight] = ChordSymbolRoom(pEvent, pMeasure, chunks, unit);
            right = std::max(right, chordRight);
            const long long left = std::max({accidentals + fixed, lyricLeft, chordLeft});
            fixed = std::max({fixed, lyricLeft, chordLeft});
            AddEntry(key, left, right, left - fixed, LedgerSides(pEvent, pMeasure), staff, pEvent->GetPosition());
        }
        CollectRods(pMeasure, unit);
    }
    CollectStaffRods();
    m_nShortest = ShortestTime(ColumnDuration());
}

bool CColumnSpacer::SharedRoom(size_t i, long long* pRoom) const
{
    const CColumnSpacingEntry& before = m_entries[i - 1];
    const CColumnSpacingEntry& entry = m_entries[i];
    bool bShared = false;
    long long room = 0;
    for (size_t staff = 0; staff < entry.oldPlaces.size(); ++staff) {
        if (before.oldPlaces[staff] == CColumnSpacingEntry::kNoPlace
            || entry.oldPlaces[staff] == CColumnSpacingEntry::kNoPlace)
            continue;
        bShared = true;
        room = std::max(room, before.staffRight[staff] + entry.staffLeft[staff]);
    }
    *pRoom = room;
    return bShared;
}

void CColumnSpacer::CollectStaffRods()
{
    // A time point of one staff and the next one of another staff need no
    // room for their symbols between them: the heads, flags and dots of
    // different staves do not meet. Kept apart as if they did, every time
    // point of every staff widened an orchestral column, and a line held
    // half the measures an engraver sets.
    m_staffRods.clear();
    const size_t count = m_entries.size();
    const size_t staves = count > 0 ? m_entries.front().oldPlaces.size() : 0;
    for (size_t staff = 0; staff < staves; ++staff) {
        size_t previous = SIZE_MAX;
        for (size_t i = 0; i < count; ++i) {
            const CColumnSpacingEntry& entry = m_entries[i];
            if (entry.oldPlaces[staff] == CColumnSpacingEntry::kNoPlace)
                continue;
            if (previous == SIZE_MAX && i > 0)
                m_staffRods.push_back({0, i, entry.staffLeft[staff], false});
            else if (previous != SIZE_MAX && i > previous + 1)
                m_staffRods.push_back(
                    {previous + 1, i, m_entries[previous].staffRight[staff] + entry.staffLeft[staff], true});
            previous = i;
        }
        if (previous != SIZE_MAX && previous + 1 < count)
            m_staffRods.push_back({previous + 1, count, m_entries[previous].staffRight[staff], false});
    }
}

void CColumnSpacer::CollectRods(const CMeasure* pMeasure, long long nUnit)
{
    const long long space = std::max(pMeasure->GetStaffSpace(), 1);
    const long long perUnit = space * 9 / 8;
    std::vector<RowMark> marks;
    for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        RowMark mark;
        if (!AsRowMark(pChunk, space, &mark))
            continue;
        const CVerticalEventChunk* pEvent = MarkTimePoint(pMeasure, pChunk);
        if (pEvent == nullptr)
            continue;
        mark.key = KeyOf(pEvent);
        if (FindEntry(mark.key) != nullptr)
            marks.push_back(mark);
    }
    // The marks of one time point and row stand side by side, a word before
    // a metronome mark, a space apart, as the staff line sets them.
    std::stable_sort(marks.begin(), marks.end(), [](const RowMark& a, const RowMark& b) {
        if (a.row != b.row)
            return a.row < b.row;
        if (a.key != b.key)
            return a.key < b.key;
        return a.word && !b.word;
    });
    for (size_t i = 0; i < marks.size();) {
        long long right = marks[i].right;
        size_t j = i + 1;
        for (; j < marks.size() && marks[j].row == marks[i].row && marks[j].key == marks[i].key; ++j)
            right += space + marks[j].left + marks[j].right;
        // Half a space clear of the next time point's marks, or of the
        // barline.
        CColumnSpacingRod rod;
        rod.fromKey = marks[i].key;
        long long reach = right + space / 2;
        if (j < marks.size() && marks[j].row == marks[i].row) {
            rod.toKey = marks[j].key;
            reach += marks[j].left;
        }
        rod.need = reach * nUnit / perUnit;
        m_rods.push_back(rod);
        i = j;
    }
}

void CColumnSpacer::AddEntry(int nKey, long long nLeft, long long nRight, long long nAbsorbable, int nLedgers,
                             int nStaff, int x)
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), nKey,
                               [](const CColumnSpacingEntry& entry, int key) { return entry.key < key; });
    if (it != m_entries.end() && it->key == nKey) {
        // What one staff needs besides accidentals stays whole.
        const long long fixed = std::max(it->left - it->absorbable, nLeft - nAbsorbable);
        it->left = std::max(it->left, nLeft);
        it->absorbable = it->left - fixed;
        it->right = std::max(it->right, nRight);
        it->ledgers |= nLedgers;
        if (it->oldPlaces[nStaff] == CColumnSpacingEntry::kNoPlace)
            it->oldPlaces[nStaff] = x;
        it->staffLeft[nStaff] = std::max(it->staffLeft[nStaff], nLeft);
        it->staffRight[nStaff] = std::max(it->staffRight[nStaff], nRight);
        return;
    }
    CColumnSpacingEntry entry;
    entry.key = nKey;
    entry.left = nLeft;
    entry.right = nRight;
    entry.absorbable = nAbsorbable;
    entry.ledgers = nLedgers;
    entry.oldPlaces.assign(size_t(m_pSystem->GetMeasureCount()), CColumnSpacingEntry::kNoPlace);
    entry.oldPlaces[nStaff] = x;
    entry.staffLeft.assign(size_t(m_pSystem->GetMeasureCount()), 0);
    entry.staffRight.assign(size_t(m_pSystem->GetMeasureCount()), 0);
    entry.staffLeft[nStaff] = nLeft;
    entry.staffRight[nStaff] = nRight;
    m_entries.insert(it, std::move(entry));
}

const CColumnSpacingEntry* CColumnSpacer::FindEntry(int nKey) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), nKey,
                               [](const CColumnSpacingEntry& entry, int key) { return entry.key < key; });
    return it != m_entries.end() && it->key == nKey ? &*it : nullptr;
}

// ------------------------------------------------------------- computing

bool CColumnSpacer::ComputePlaces()
{
    const long long duration = ColumnDuration();
    if (duration <= 0)
        return false;
    // The free width follows the time between neighbouring time points, but
    // less than in proportion, as engravers space: a note twice as long gets
    // about half as much room again. In proportion, the short notes beside
    // long ones (sixteenths in a bar with a whole note, a run of
    // thirty-seconds after a breve) had almost nothing beyond their own
    // width, and their heads, dots and flags met.
    const double weights = TimeWeights(duration);
    if (!(weights > 0.0))
        return false;
    // The least gap between neighbours gives way where the column cannot
    // hold it: a crowded column is spaced by its symbols alone.
    m_bLeastGap = true;
    long long room = NeededRoom(duration);
    if (room > MEASURE_X_END) {
        m_bLeastGap = false;
        room = NeededRoom(duration);
    }
    const long long free = MEASURE_X_END - room;
    if (free < 0 || (m_nNeeded == 0 && free < kMinFreeOnFirstTry)) {
        m_nNeeded = room;
        return false;
    }
    // Where no gap needs more than its time's share, the free width is
    // shared out by time alone.
    long long symbols = 0;
    for (const CColumnSpacingEntry& entry : m_entries)
        symbols += entry.left + entry.right;
    const long long shared = MEASURE_X_END - symbols;
    bool bPlain = m_rods.empty() && m_staffRods.empty();
    long long previousKey = 0;
    for (const CColumnSpacingEntry& entry : m_entries) {
        const double weight = TimeWeight(entry.key - previousKey);
        bPlain = bPlain && entry.absorbable == 0
                 && (weight == 0.0 || weight * double(shared) / weights >= double(LeastGap()));
        previousKey = entry.key;
    }
    if (bPlain) {
        long long previous = 0;
        double t = 0.0;
        for (CColumnSpacingEntry& entry : m_entries) {
            t += TimeWeight(entry.key - previous) * double(shared) / weights + double(entry.left);
            entry.x = int(std::clamp(t, double(INT_MIN), double(INT_MAX)));
            t += double(entry.right);
            previous = entry.key;
        }
        return true;
    }
    // Accidentals that stand in the free room and marks that need more
    // than their notes' room make the width grow unevenly with the free
    // room a unit of time earns: that share is found by halving, the
    // largest whose gaps still fit.
    double low = 0.0;
    double high = double(MEASURE_X_END) / weights;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (GapWidths(middle, duration, nullptr) <= double(MEASURE_X_END) ? low : high) = middle;
    }
    std::vector<double> gaps;
    GapWidths(low, duration, &gaps);
    double t = 0.0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        t += gaps[i];
        m_entries[i].x = int(std::clamp(t, double(INT_MIN), double(INT_MAX)));
    }
    return true;
}

double CColumnSpacer::GapWidths(double dScale, long long nDuration, std::vector<double>* pGaps) const
{
    const size_t count = m_entries.size();
    std::vector<double> gaps(count + 1, 0.0);
    std::vector<double> weights(count + 1, 0.0);
    long long previous = 0;
    long long previousRight = 0;
    for (size_t i = 0; i < count; ++i) {
        const CColumnSpacingEntry& entry = m_entries[i];
        weights[i] = TimeWeight(entry.key - previous);
        const double share = weights[i] * dScale;
        // Accidentals stand in the room the time before them earns, as far
        // as it holds them; only what it cannot hold widens the column.
        // However short the time, the symbols of neighbouring time points
        // keep the least gap apart: thirty-seconds and sixty-fourths beside
        // long notes earned so little that their heads met.
        // Ledger lines on one side of neighbouring notes reach a third of a
        // space (3/10 of a unit) beyond the heads of each: they keep that
        // apart however crowded the column, or they ran into one line.
        // Time points of different staves keep none of this apart: each
        // staff's own rods keep its symbols clear.
        long long symbols = i == 0 ? entry.left : 0;
        const bool bShared = i == 0 || SharedRoom(i, &symbols);
        const long long absorbable = bShared ? entry.absorbable : 0;
        const bool bLedgers = i > 0 && bShared && (m_entries[i - 1].ledgers & entry.ledgers) != 0;
        const double ledgers = bLedgers ? double(m_nAccidentalGap) * 7 / 5 : 0.0;
        const double least = bShared ? double(LeastGap()) : 0.0;
        const double free = weights[i] > 0.0
                                ? std::max({share, least, ledgers,
                                            absorbable > 0 ? double(absorbable + m_nAccidentalGap) : 0.0})
                                : share + double(absorbable);
        gaps[i] = double(std::max(symbols - absorbable, 0LL)) + free;
        previous = entry.key;
        previousRight = entry.right;
    }
    weights[count] = TimeWeight(nDuration - previous);
    gaps[count] = double(previousRight) + weights[count] * dScale;
    // A row of marks that needs more room than its notes give widens the
    // gaps under it, each by its time's share of what is missing, so that
    // the notes under a mark stay spaced by their times.
    std::vector<double> extra(count + 1, 0.0);
    for (const CColumnSpacingRod& rod : m_rods) {
        const auto indexOf = [this](int nKey) {
            return size_t(std::lower_bound(m_entries.begin(), m_entries.end(), nKey,
                                           [](const CColumnSpacingEntry& entry, int key) { return entry.key < key; })
                          - m_entries.begin());
        };
        const size_t from = indexOf(rod.fromKey);
        const size_t to = rod.toKey == CColumnSpacingRod::kToEnd ? count : indexOf(rod.toKey);
        if (from >= count || to <= from || to > count)
            continue;
        double natural = 0.0;
        double weight = 0.0;
        for (size_t i = from + 1; i <= to; ++i) {
            natural += gaps[i];
            weight += weights[i];
        }
        const double missing = double(rod.need) - natural;
        if (!(missing > 0.0))
            continue;
        for (size_t i = from + 1; i <= to; ++i) {
            const double part = weight > 0.0 ? weights[i] / weight : 1.0 / double(to - from);
            extra[i] = std::max(extra[i], missing * part);
        }
    }
    for (const CColumnStaffRod& rod : m_staffRods) {
        double natural = 0.0;
        double weight = 0.0;
        for (size_t i = rod.first; i <= rod.last && i <= count; ++i) {
            natural += gaps[i];
            weight += weights[i];
        }
        const double missing = double(rod.need) + (rod.bLeastGap ? double(LeastGap()) : 0.0) - natural;
        if (!(missing > 0.0))
            continue;
        const double span = double(rod.last - rod.first + 1);
        for (size_t i = rod.first; i <= rod.last && i <= count; ++i)
            extra[i] = std::max(extra[i], missing * (weight > 0.0 ? weights[i] / weight : 1.0 / span));
    }
    double sum = 0.0;
    for (size_t i = 0; i <= count; ++i) {
        gaps[i] += extra[i];
        sum += gaps[i];
    }
    if (pGaps != nullptr)
        *pGaps = std::move(gaps);
    return sum;
}

long long CColumnSpacer::NeededRoom(long long nDuration) const
{
    return (long long)std::ceil(GapWidths(0.0, nDuration, nullptr));
}

long long CColumnSpacer::ColumnDuration() const
{
    long long duration = m_pSystem->GetContentDuration();
    if (const CTimeSignatureChunk* pTime = m_pSystem->GetTimeSignature();
        pTime != nullptr && m_pSystem->IsLockedToTimeSignature() && pTime->GetMeasureLength() >= duration)
        duration = pTime->GetMeasureLength();
    return duration;
}

long long CColumnSpacer::ShortestTime(long long nDuration) const
{
    long long shortest = 0;
    long long previous = 0;
    const auto take = [&shortest](long long nTicks) {
        if (nTicks > 0 && (shortest == 0 || nTicks < shortest))
            shortest = nTicks;
    };
    for (const CColumnSpacingEntry& entry : m_entries) {
        take(entry.key - previous);
        previous = entry.key;
    }
    take(nDuration - previous);
    return shortest;
}

double CColumnSpacer::ShortestTimeScale(long long nDuration) const
{
    // Engravers space a measure from its shortest time between notes: that
    // time gets the least comfortable room, longer times more by their
    // weight. A measure of quarters then stands as tight as one of
    // sixteenths, not four times as wide, and a measure where triplets meet
    // sixteenths on other staves gets room for its finest subdivision. The
    // shortest time's own length still counts a little (a measure of whole
    // notes is somewhat wider than one of eighths).
    const long long shortest = ShortestTime(nDuration);
    if (shortest <= 0)
        return 1.0;
    const double quarters = double(shortest) / double(TICKS_PER_WHOLE / 4);
    return std::pow(quarters, kShortestTimeGrowth) / ColumnSpacerTimeWeight(shortest);
}

double CColumnSpacer::TimeWeight(long long nTicks) const
{
    const double weight = ColumnSpacerTimeWeight(nTicks);
    const long long knee = kPowerReach * m_nShortest;
    if (m_nShortest <= 0 || nTicks <= knee)
        return weight;
    // Beyond the knee the weight goes on with the power's slope there
    // (0.6 of the weight per e-fold of time).
    return ColumnSpacerTimeWeight(knee) * (1.0 + kTimeWeightPower * std::log(double(nTicks) / double(knee)));
}

double CColumnSpacer::TimeWeights(long long nDuration) const
{
    double weights = 0.0;
    long long previous = 0;
    for (const CColumnSpacingEntry& entry : m_entries) {
        weights += TimeWeight(entry.key - previous);
        previous = entry.key;
    }
    return weights + TimeWeight(nDuration - previous);
}

int CColumnSpacer::NaturalWidth(double dUnitsForShortest)
{
    MeasureSpacedLyrics(m_pSystem);
    CollectEntries();
    const long long duration = ColumnDuration();
    long long unit = 0;
    for (int staff = 0; staff < m_pSystem->GetMeasureCount(); ++staff) {
        if (const CMeasure* pMeasure = m_pSystem->GetMeasure(staff); IsSpaced(pMeasure))
            unit = std::max<long long>(unit, UnitOf(pMeasure));
    }
    const double weights = TimeWeights(duration);
    if (duration <= 0 || m_entries.empty() || unit <= 0 || !(weights > 0.0))
        return m_pSystem->GetWidth();
    m_bLeastGap = true;
    // The room and the unit are fractions of the present width; the
    // symbols' and the unit's size on the page do not depend on it.
    const double fraction = GapWidths(dUnitsForShortest * double(unit) * ShortestTimeScale(duration), duration, nullptr);
    const double width = std::ceil(fraction / double(MEASURE_X_END) * double(m_pSystem->GetWidth()));
    return width >= double(INT_MAX) ? INT_MAX : std::max(int(width), 1);
}

// -------------------------------------------------------------- applying

void CColumnSpacer::ApplyPlaces()
{
    const int last = std::min(m_nLastStaff, m_pSystem->GetMeasureCount() - 1);
    for (int staff = std::max(m_nFirstStaff, 0); staff <= last; ++staff) {
        CMeasure* pMeasure = m_pSystem->GetMeasure(staff);
        if (!IsSpaced(pMeasure))
            continue;
        // A clef is placed by where it stood among the time points before
        // the run: measured by its new place in a later pass, it would pass
        // the time point it moved up to and walk on to the next.
        std::unordered_map<const CMeasureChunk*, int> clefPlaces;
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            if (pChunk->GetTag() == TAG_CLEF)
                clefPlaces.emplace(pChunk, pChunk->GetPosition());
        }
        for (int pass = 0; pass < kMaxSettlePasses; ++pass) {
            bool moved = false;
            // Every move sorts the measure's list and times its events again,
            // and a time point that passes another on its way swaps their
            // times for a while: the keys are taken before anything moves.
            std::vector<std::pair<CVerticalEventChunk*, int>> events;
            for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                CVerticalEventChunk* pEvent = AsSpacedEvent(pChunk);
                if (pEvent != nullptr && !IsGrace(pEvent))
                    events.emplace_back(pEvent, KeyOf(pEvent));
            }
            // Time points that move left go first from the left, those that
            // move right from the right, so that none passes a neighbour on
            // its way: a time point that passed the end marker of a tuplet or
            // slur it belongs to would drop out of it before the marker followed.
            std::vector<std::pair<CVerticalEventChunk*, int>> leftward;
            std::vector<std::pair<CVerticalEventChunk*, int>> rightward;
            for (const auto& [pEvent, key] : events) {
                const CColumnSpacingEntry* pEntry = FindEntry(key);
                if (pEntry != nullptr && pEvent->GetPosition() != pEntry->x)
                    (pEntry->x < pEvent->GetPosition() ? leftward : rightward).emplace_back(pEvent, pEntry->x);
            }
            for (const auto& [pEvent, x] : leftward)
                moved |= ColumnSpacerMoveEvent(pMeasure, pEvent, m_pTransaction, x);
            for (auto it = rightward.rbegin(); it != rightward.rend(); ++it)
                moved |= ColumnSpacerMoveEvent(pMeasure, it->first, m_pTransaction, it->second);
            moved |= PlaceGraceEventsAndClefs(pMeasure, staff, clefPlaces);
            if (!moved)
                break;
        }
        MoveOtherObjects(pMeasure, staff);
        if (pMeasure->GetWholeMeasureRest() != nullptr) {
            CVerticalEventChunk* pEvent = pMeasure->FindNextEvent(nullptr);
            if (pEvent->GetPosition() != MEASURE_X_END / 2)
                pEvent->SetPositionUndoable(m_pTransaction, MEASURE_X_END / 2);
        }
    }
}

int CColumnSpacer::LeadingGracePlace(const std::vector<CMeasureChunk*>& chunks, size_t i, long long unit,
                                     const CVerticalEventChunk* pPrev, const CVerticalEventChunk* pNext)
{
    // The grace notes between the time point before and the next one stand
    // one after another, the last just before the next time point's
    // accidentals (or just before a grace that follows when no main time
    // point does).
    const CVerticalEventChunk* pMain = nullptr;
    std::vector<const CVerticalEventChunk*> after;
    for (size_t j = i + 1; j < chunks.size() && pMain == nullptr; ++j) {
        const CVerticalEventChunk* pEvent = AsSpacedEvent(chunks[j]);
        if (pEvent != nullptr && IsGrace(pEvent))
            after.push_back(pEvent);
        else if (pEvent != nullptr)
            pMain = pEvent;
    }
    if (pMain == nullptr)
        return pNext->GetPosition() - 1;
    const auto* pGrace = static_cast<const CVerticalEventChunk*>(chunks[i]);
    long long x = pMain->GetPosition() - pMain->GetMaxAccidentalWidth() * unit / 4;
    for (const CVerticalEventChunk* pAfter : after)
        x -= LeadingGraceStep(pAfter, unit);
    x -= pGrace->GetMaxRightExtent() * unit / 4 + unit / 4;
    // Never past the time point before, whatever room the column gave.
    const long long lowest = pPrev != nullptr ? pPrev->GetPosition() + 1 : 0;
    return int(std::clamp<long long>(std::max(x, lowest), 0, std::max(pMain->GetPosition() - 1, 0)));
}

bool CColumnSpacer::PlaceGraceEventsAndClefs(CMeasure* pMeasure, int nStaff,
                                             const std::unordered_map<const CMeasureChunk*, int>& clefPlaces)
{
    bool moved = false;
    const long long unit = UnitOf(pMeasure);
    // The grace time points first, each just before the time point it
    // ornaments (those after the measure's last one just after the time
    // point before them), then the clefs before them.
    const std::vector<CMeasureChunk*> graces = pMeasure->GetChunks();
    for (size_t i = 0; i < graces.size(); ++i) {
        CMeasureChunk* pChunk = graces[i];
        CVerticalEventChunk* pEvent = AsSpacedEvent(pChunk);
        if (pEvent == nullptr || !IsGrace(pEvent))
            continue;
        int target = pChunk->GetPosition();
        const CVerticalEventChunk* pPrev = pMeasure->FindPrevEvent(pEvent);
        if (pPrev != nullptr && OnlyGraceEventsFollow(graces, i))
            target = int(std::clamp<long long>(pPrev->GetPosition() + TrailingGraceStep(pPrev, pEvent, unit), 0,
                                               MEASURE_X_END));
        else if (const CVerticalEventChunk* pNext = pMeasure->FindNextEvent(pEvent))
            target = LeadingGracePlace(graces, i, unit, pPrev, pNext);
        else if (pPrev != nullptr)
            target = pPrev->GetPosition() + 1;
        if (target != pChunk->GetPosition())
            moved |= ColumnSpacerMoveChunk(pChunk, m_pTransaction, target, target, 0);
    }
    const std::vector<CMeasureChunk*> chunks = pMeasure->GetChunks();
    for (size_t i = 0; i < chunks.size(); ++i) {
        CMeasureChunk* pChunk = chunks[i];
        if (pChunk->GetTag() != TAG_CLEF || pChunk->GetPosition() == 0)
            continue;
        // Just before the time point that followed the clef, and after
        // the one before it.
        const auto found = clefPlaces.find(pChunk);
        const int x = found != clefPlaces.end() ? found->second : pChunk->GetPosition();
        long long after = MEASURE_X_END;
        long long before = 0;
        for (const CColumnSpacingEntry& entry : m_entries) {
            const int old = entry.oldPlaces[size_t(nStaff)];
            if (old == CColumnSpacingEntry::kNoPlace)
                continue;
            if (old >= x) {
                after = entry.x;
                break;
            }
            before = entry.x;
        }
        // The clef takes the 3u of room its time point keeps for it, before
        // the accidentals of the chord that follows it (at 2u a clef of
        // full size met that chord's heads). The grace notes between the
        // clef and that time point stay after the clef, as far from it.
        const auto roomBefore = [unit](const CVerticalEventChunk* pEvent) {
            return 3 * unit + (pEvent != nullptr ? pEvent->GetMaxAccidentalWidth() * unit / 4 : 0);
        };
        const CVerticalEventChunk* pTimePoint = nullptr;
        for (size_t j = i + 1; j < chunks.size() && pTimePoint == nullptr; ++j) {
            const CVerticalEventChunk* pEvent = AsSpacedEvent(chunks[j]);
            if (pEvent != nullptr && !IsGrace(pEvent))
                pTimePoint = pEvent;
        }
        after -= roomBefore(pTimePoint);
        for (size_t j = i + 1; j < chunks.size(); ++j) {
            const CVerticalEventChunk* pEvent = AsSpacedEvent(chunks[j]);
            if (pEvent == nullptr)
                continue;
            if (!IsGrace(pEvent))
                break;
            after = std::min<long long>(after, pEvent->GetPosition() - roomBefore(pEvent));
        }
        const int target = int(std::clamp<long long>(std::max(before + 1, after), INT_MIN, INT_MAX));
        // The clef goes straight to its place: the time points before it may
        // have moved past its old place already, and a clef that asked its
        // new neighbours would stay in front of one of them, changing the
        // clef of a note it does not belong to.
        if (target != pChunk->GetPosition()) {
            pChunk->SetPositionUndoable(m_pTransaction, target);
            moved = true;
        }
    }
    return moved;
}

void CColumnSpacer::MoveOtherObjects(CMeasure* pMeasure, int nStaff)
{
    const std::vector<CMeasureChunk*> chunks = pMeasure->GetChunks();
    for (CMeasureChunk* pChunk : chunks) {
        if (KeepsItsPlace(pChunk->GetTag()))
            continue;
        // Linear interpolation between the old and new places of the time
        // points on either side.
        const int a = pChunk->GetPosition();
        long long b = 0, c = 0;
        long long d = MEASURE_X_END, e = MEASURE_X_END;
        for (const CColumnSpacingEntry& entry : m_entries) {
            const int old = entry.oldPlaces[size_t(nStaff)];
            if (old == CColumnSpacingEntry::kNoPlace)
                continue;
            if (old >= a) {
                d = old;
                e = entry.x;
                break;
            }
            b = old;
            c = entry.x;
        }
        // A time point at the object's own place (for one at 0 with none
        // before it, d = b) takes the object along.
        const int place = d == b ? ToPlace(double(e))
                                 : ToPlace(double(e - c) * double(a - b) / double(d - b) + double(c));
        if (place != a)
            ColumnSpacerMoveChunk(pChunk, m_pTransaction, place, place, int(std::clamp<long long>(b, INT_MIN, INT_MAX)));
    }
}

} // namespace qv
