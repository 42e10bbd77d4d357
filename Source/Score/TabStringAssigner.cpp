/*
 * Works out a fingering for the tablature notes of one vertical event by trying string assignments
 * and scoring them. Run collects the notes from the voice stems, sorts them by pitch, deletes
 * those beyond the string count and hands the rest to Enumerate. Enumerate recurses note by note
 * over rising strings, filling one shared candidate in place and copying it when Score rates it
 * below the best so far. Run then writes the winner's frets and strings back through the
 * transaction. The private helpers depend on the measure, notes and string count that Run stores
 * beforehand.
 */
#include "Score/TabStringAssigner.h"

#include "Score/Measure.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

namespace {

// A preferred fret above this counts as none.
constexpr int kMaxPreferredFret = 24;
// Penalties of a candidate: a negative fret, a fret beyond the string's reach.
constexpr int kNegativeFretPenalty = 10000;
// A penalty ranks an assignment lower but does not exclude it: if all of them carry one, the
// smallest total still wins.
constexpr int kOutOfReachPenalty = 1000;
// A hand spanning more than this many frets pays for each.
constexpr int kComfortableSpan = 3;
constexpr int kSpanPenalty = 100;

} // namespace

// Strings count from 0 at the low end. The returned fret itself is still within reach, as Score
// penalizes from the next one on.
int TabStringAssigner::StringReach(int nString)
{
    if (nString <= 1)
        return 12;
    return nString == 2 ? 14 : 24;
}

int TabStringAssigner::StringPitch(int nString) const
{
    return m_pMeasure->GetLinePitchPos(nString, 0);
}

// The limit applies to the fret taken from the previous event; a given fret of 0 or more is used
// unchanged.
int TabStringAssigner::PreferredFret(const CVerticalEventChunk* pEvent, int nGiven) const
{
    if (nGiven >= 0)
        return nGiven;
    const auto* pPrevious = dynamic_cast<const CVerticalEventChunk*>(pEvent->GetPrevious(false, false));
    const int fret = pPrevious != nullptr ? pPrevious->GetLowestFret() : 0;
    return fret > kMaxPreferredFret ? 0 : fret;
}

// Rising pitch lets Enumerate put lower notes on lower strings. In a unison the higher voice
// number comes first and so gets the lower string; full ties keep the order of collection.
void TabStringAssigner::SortNotes(int nLow, int nHigh)
{
    struct Keyed {
        CTabulatureNoteChunk* note;
        int pitch;
        int voice;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_notes.size());
    for (CTabulatureNoteChunk* pNote : m_notes) {
        const int pitch = pNote->GetSoundingPitch(false);
        // A pitch no string can sound sorts last.
        keyed.push_back({pNote, pitch < nLow || pitch > nHigh ? INT_MAX : pitch, pNote->GetVoice()});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.pitch != b.pitch ? a.pitch < b.pitch : a.voice > b.voice;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_notes[i] = keyed[i].note;
}

void TabStringAssigner::Run(CTransaction* pTransaction, CVerticalEventChunk* pEvent, int nPreferredFret)
{
    m_notes.clear();
    m_bHasBest = false;
    m_nCandidates = 0;
    m_pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (m_pMeasure == nullptr)
        return;
    const int preferred = PreferredFret(pEvent, nPreferredFret);
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        if (const auto* pStem = dynamic_cast<const CTabulatureStemChunk*>(pEvent->GetVoiceChunk(slot)))
            pStem->AppendNotes(&m_notes);
    }
    if (m_notes.empty())
        return;
    m_nStrings = TabStringCount(m_pMeasure);
    const int low = m_nStrings > 0 ? StringPitch(0) : 0;
    // With no strings the range 0 to -1 is empty, so each pitch counts as unplayable and the loop
    // below deletes all the notes.
    const int high = m_nStrings > 0 ? StringPitch(m_nStrings - 1) + 24 : -1;
    SortNotes(low, high);
    // The notes no string is left for go, the highest first.
    while (int(m_notes.size()) > m_nStrings) {
        CTabulatureNoteChunk* pNote = m_notes.back();
        m_notes.pop_back();
        pNote->DeleteUndoable(pTransaction, nullptr);
    }
    if (m_notes.empty())
        return;
    // Enumerate writes by string index and expects blank slots, so both arrays get one entry per
    // string here.
    m_current.notes.assign(size_t(m_nStrings), nullptr);
    m_current.frets.assign(size_t(m_nStrings), -1);
    Enumerate(0, 0, preferred);
    if (!m_bHasBest)
        return;
    for (int string = 0; string < m_nStrings; ++string) {
        CTabulatureNoteChunk* pNote = m_best.notes[size_t(string)];
        if (pNote == nullptr)
            continue;
        pNote->SetParamUndoable(pTransaction, CTabulatureNoteChunk::PARAM_FRET, m_best.frets[size_t(string)]);
        pNote->SetParamUndoable(pTransaction, CTabulatureNoteChunk::PARAM_STRING, string);
    }
}

void TabStringAssigner::Enumerate(size_t nNote, int nFirstString, int nPreferredFret)
{
    const int remaining = int(m_notes.size() - nNote);
    // The bound leaves a string for each note still to come: with 3 notes on 6 strings the first
    // tries strings 0 to 3, which gives 20 assignments in all.
    for (int string = nFirstString; string <= m_nStrings - remaining; ++string) {
        if (m_nCandidates >= kMaxCandidates)
            return;
        CTabulatureNoteChunk* pNote = m_notes[nNote];
        m_current.notes[size_t(string)] = pNote;
        m_current.frets[size_t(string)] = pNote->GetSoundingPitch(false) - StringPitch(string);
        if (remaining == 1) {
            // The strings above the last note stay empty.
            ++m_nCandidates;
            const int score = Score(m_current, nPreferredFret);
            // A tie keeps the earlier assignment, the one that tried lower strings first.
            if (!m_bHasBest || score < m_nBestScore) {
                m_best = m_current;
                m_nBestScore = score;
                m_bHasBest = true;
            }
        } else {
            Enumerate(nNote + 1, string + 1, nPreferredFret);
        }
        // The candidate is shared by the whole recursion. A slot left filled would be scored as an
        // extra note in later assignments.
        m_current.notes[size_t(string)] = nullptr;
        m_current.frets[size_t(string)] = -1;
    }
}

// For frets 3, 2 and 0 with preferred fret 0 the notes add 6, 4 and 0, the span of 1 is free and
// the lowest fretted position adds 2: 12 in all.
int TabStringAssigner::Score(const Candidate& candidate, int nPreferredFret)
{
    int score = 0;
    int low = INT_MAX;
    int high = INT_MIN;
    for (size_t string = 0; string < candidate.notes.size(); ++string) {
        if (candidate.notes[string] == nullptr)
            continue;
        const int fret = candidate.frets[string];
        if (fret < 0)
            score += kNegativeFretPenalty;
        if (fret > StringReach(int(string)))
            score += kOutOfReachPenalty;
        score += std::abs(nPreferredFret - fret) + fret;
        // Open strings need no finger: they take no part in the hand's span.
        if (fret != 0) {
            low = std::min(low, fret);
            high = std::max(high, fret);
        }
    }
    // With no fretted note the limits are still INT_MAX and INT_MIN, and the first test keeps them
    // from being subtracted, which would overflow. A span of 4 costs 400, the whole span and not
    // just the excess.
    if (low < high && high - low > kComfortableSpan)
        score += (high - low) * kSpanPenalty;
    if (low != INT_MAX)
        score += low;
    return score;
}

} // namespace qv
