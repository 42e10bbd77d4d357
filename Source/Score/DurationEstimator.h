// DurationEstimator: durations for chords that were read without rhythm.
// Tablature staves often print no rhythm, so recognition leaves their
// chords with unreliable values. The estimator gives the chunks of a
// measure's first voice the durations that best explain their horizontal
// spacing, measured against the typical measure length of the system.
#pragma once

#include <vector>

namespace qv {

class CDurationChunk;
class CMeasure;
class CSystem;

class DurationEstimator {
public:
    // A duration the chunks may take, with its share of the reference length.
    struct Candidate {
        int code = 0;
        int dots = 0;
        int ticks = 0;
        double percent = 0.0;
    };
    // A chunk of the first voice and where its event stands, in percent of
    // the measure's span from the first event to the end.
    struct Event {
        double position = 0.0;
        double next = 0.0;
        CDurationChunk* pChunk = nullptr;
    };
    struct Choice {
        CDurationChunk* pChunk = nullptr;
        int code = 0;
        int dots = 0;
    };
    using Solution = std::vector<Choice>;

    // The length with which the most measures of the system are filled, to
    // the nearest eighth (tablature staves and hidden measures left out; the
    // time signature counts once more); a whole note when nothing counts.
    static int TypicalMeasureLength(const CSystem* pSystem);

    // Estimates and applies the durations of the measure's first voice.
    // Direct changes, without undo.
    void Run(CMeasure* pMeasure);

    int GetReferenceLength() const { return m_nReferenceLength; }
    const std::vector<Candidate>& GetCandidates() const { return m_candidates; }
    const std::vector<Event>& GetEvents() const { return m_events; }
    const std::vector<Solution>& GetSolutions() const { return m_solutions; }

private:
    void BuildCandidates();
    void CollectEvents(const CMeasure* pMeasure);
    Solution ChooseGreedy() const;

    int m_nReferenceLength = 0;
    std::vector<Candidate> m_candidates;
    std::vector<Event> m_events;
    std::vector<Solution> m_solutions;
};

} // namespace qv
