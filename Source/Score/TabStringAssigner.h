// TabStringAssigner: chooses a string and a fret for every tablature note of
// a vertical event so that the chord can be played: each note on a string
// of its own, lower notes on lower strings, no negative frets, frets within
// each string's reach and a compact hand close to the previous chord. The
// notes that do not fit on the staff's strings are deleted. Every change is
// made through the notes' undoable setters in the caller's transaction.
#pragma once

#include <vector>

namespace qv {

class CMeasure;
class CTabulatureNoteChunk;
class CTransaction;
class CVerticalEventChunk;

class TabStringAssigner {
public:
    // The frets beyond which a string counts as out of reach.
    static int StringReach(int nString);
    // Assignments tried at most: a staff line count read from a damaged file
    // (30 lines for 15 notes make 155 million) must not exhaust the memory
    // or the time of the pass. Real instruments stay far below it.
    static constexpr long long kMaxCandidates = 100000;

    // One assignment: the note on each string (null for none) and its fret
    // (-1 where no note is placed).
    struct Candidate {
        std::vector<CTabulatureNoteChunk*> notes;
        std::vector<int> frets;
    };

    // The whole pass; a negative preferred fret takes the lowest fret of the
    // previous event on the staff. Nothing for an event without tablature
    // notes or outside a measure.
    void Run(CTransaction* pTransaction, CVerticalEventChunk* pEvent, int nPreferredFret);

    // The score of a candidate for the preferred fret: the smaller the
    // better.
    static int Score(const Candidate& candidate, int nPreferredFret);
    // How many candidates the last run looked at.
    long long GetCandidateCount() const { return m_nCandidates; }

private:
    int PreferredFret(const CVerticalEventChunk* pEvent, int nGiven) const;
    void SortNotes(int nLow, int nHigh);
    // Places notes from index nNote on, on strings from nFirstString on,
    // keeping the best candidate so far.
    void Enumerate(size_t nNote, int nFirstString, int nPreferredFret);
    int StringPitch(int nString) const;

    std::vector<CTabulatureNoteChunk*> m_notes;
    const CMeasure* m_pMeasure = nullptr;
    int m_nStrings = 0;
    Candidate m_current;
    Candidate m_best;
    int m_nBestScore = 0;
    bool m_bHasBest = false;
    long long m_nCandidates = 0;
};

} // namespace qv
