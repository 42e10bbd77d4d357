/*
 * Guesses note values for the slot 0 chunks of a measure from the horizontal spacing of its
 * events. The typical measure length of the system becomes 100 percent; candidate values and event
 * positions are both expressed on that scale, so they compare directly. Run drives the steps in
 * order, since the candidates need the reference length and the greedy choice needs both lists.
 * The chosen codes and dots go straight into the chunks through SetParam, without a transaction.
 */
#include "Score/DurationEstimator.h"

#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

constexpr int kEighth = TICKS_PER_WHOLE / 8;
constexpr int kDurationEstimatorMeasureSpan = 32768;

} // namespace

int DurationEstimator::TypicalMeasureLength(const CSystem* pSystem)
{
    if (pSystem == nullptr)
        return TICKS_PER_WHOLE;
    // (length, count) in order of first appearance.
    std::vector<std::pair<int, int>> counts;
    const auto count = [&counts](int nLength, int nAdd) {
        for (auto& entry : counts) {
            if (entry.first == nLength) {
                entry.second += nAdd;
                return;
            }
        }
        counts.emplace_back(nLength, nAdd);
    };
    for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pSystem->GetMeasure(i);
        if (pMeasure == nullptr || !pMeasure->IsVisible())
            continue;
        if (pMeasure->GetStaff() != nullptr && pMeasure->GetStaff()->IsTablature())
            continue;
        const int filled = pMeasure->GetContentLength();
        if (filled == 0)
            continue;
        // Rounds to the nearest eighth so that nearly equal measures share one entry: 7.4 eighths
        // count as 7. Content below half an eighth becomes 0, a length that Run replaces.
        count(int((long long)(filled + kEighth / 2) / kEighth * kEighth), 1);
    }
    // The signature has a single vote, so it decides only when the measures' contents leave it
    // ahead.
    if (const CTimeSignatureChunk* pTime = pSystem->GetTimeSignature())
        count(pTime->GetMeasureLength(), 1);
    else if (counts.empty())
        count(TICKS_PER_WHOLE, 0);
    int best = TICKS_PER_WHOLE;
    int bestCount = -1;
    for (const auto& [length, n] : counts) {
        // The strict comparison lets the length seen first win a tie: one measure of six eighths
        // beats a 4/4 signature, whose vote comes last.
        if (n > bestCount) {
            best = length;
            bestCount = n;
        }
    }
    return best;
}

void DurationEstimator::BuildCandidates()
{
    m_candidates.clear();
    // Runs from the 128th up to the double whole note, plain before dotted, so the ticks ascend;
    // ChooseGreedy's tie rule relies on this order.
    for (int code = 9; code >= 1; --code) {
        for (int dots = 0; dots <= 1; ++dots) {
            Candidate candidate;
            candidate.code = code;
            candidate.dots = dots;
            candidate.ticks = DurationTicks(code, dots);
            candidate.percent = double(candidate.ticks) * 100.0 / double(m_nReferenceLength);
            m_candidates.push_back(candidate);
        }
    }
}

void DurationEstimator::CollectEvents(const CMeasure* pMeasure)
{
    m_events.clear();
    const std::vector<CVerticalEventChunk*> events = pMeasure->CollectEvents();
    if (events.empty())
        return;
    const int a = events.front()->GetPosition();
    // The first event maps to 0 and the measure's end to 100: with a at 8192, position 20480 gives
    // 50. The lower bound of 1 prevents a division by zero.
    const double span = double(std::max(kDurationEstimatorMeasureSpan - a, 1));
    for (CVerticalEventChunk* pEvent : events) {
        CDurationChunk* pChunk = pEvent->GetVoiceChunk(0);
        if (pChunk == nullptr)
            continue;
        Event event;
        event.position = double(pEvent->GetPosition() - a) * 100.0 / span;
        event.pChunk = pChunk;
        m_events.push_back(event);
    }
    // Needs a second pass, because an event's end is the next kept event, not one skipped for its
    // empty slot.
    for (size_t i = 0; i < m_events.size(); ++i) {
        if (i + 1 < m_events.size())
            m_events[i].next = m_events[i + 1].position;
        else
            m_events[i].next = m_events[i].position >= 100.0 ? m_events[i].position : 100.0;
    }
}

DurationEstimator::Solution DurationEstimator::ChooseGreedy() const
{
    Solution solution;
    double sum = 0.0;
    for (const Event& event : m_events) {
        const Candidate* pBest = nullptr;
        double bestDistance = 0.0;
        for (const Candidate& candidate : m_candidates) {
            // The later candidate (longer, or dotted) wins a tie.
            const double distance = std::fabs(sum + candidate.percent - event.next);
            if (pBest == nullptr || distance <= bestDistance) {
                pBest = &candidate;
                bestDistance = distance;
            }
        }
        if (pBest == nullptr)
            break;
        solution.push_back(Choice{event.pChunk, pBest->code, pBest->dots});
        sum += pBest->percent;
    }
    return solution;
}

void DurationEstimator::Run(CMeasure* pMeasure)
{
    m_solutions.clear();
    if (pMeasure == nullptr)
        return;
    m_nReferenceLength = TypicalMeasureLength(pMeasure->GetSystem());
    // A damaged time signature can claim a length of 0 or less: the shares
    // are then taken of a whole note.
    if (m_nReferenceLength <= 0)
        m_nReferenceLength = TICKS_PER_WHOLE;
    BuildCandidates();
    CollectEvents(pMeasure);
    if (m_events.empty())
        return;
    m_solutions.push_back(ChooseGreedy());
    for (const Choice& choice : m_solutions.front()) {
        choice.pChunk->SetParam(CDurationChunk::PARAM_DURATION_CODE, choice.code);
        choice.pChunk->SetParam(CDurationChunk::PARAM_DOTS, choice.dots);
    }
}

} // namespace qv
