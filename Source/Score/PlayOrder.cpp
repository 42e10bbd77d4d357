#include "Score/PlayOrder.h"
#include "MIDI/MidiSystem.h"

#include "Score/Barline.h"
#include "Score/Jump.h"
#include "Score/Part.h"
#include "Score/RepeatPassMask.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <array>
#include <climits>

namespace qv {

namespace {

// Returned by a section that ended the range it was played in.
constexpr int kPastEnd = INT_MAX;
// A pass mask holds one bit per pass: a section plays at most this many.
constexpr int kMaxPasses = 32;

// 1 + the highest set bit, 0 for none.
int BitLength(std::uint64_t bits)
{
    int n = 0;
    for (; bits != 0; bits >>= 1)
        ++n;
    return n;
}

// Barline values with a missing barline reading as a plain single one.
int KindOf(const CBarlineChunk* pBarline)
{
    return pBarline != nullptr ? pBarline->GetType() : CBarlineChunk::TYPE_SINGLE;
}

bool EndsRepeat(int nKind)
{
    return nKind == CBarlineChunk::TYPE_REPEAT_END || nKind == CBarlineChunk::TYPE_REPEAT_BOTH;
}

// Begins a repeated section without ending one.
bool OnlyBeginsRepeat(int nKind)
{
    return nKind == CBarlineChunk::TYPE_REPEAT_START || nKind == CBarlineChunk::TYPE_DOUBLE_REPEAT_START ||
           nKind == CBarlineChunk::TYPE_FINAL_REPEAT_START;
}

bool BeginsRepeat(int nKind)
{
    return OnlyBeginsRepeat(nKind) || nKind == CBarlineChunk::TYPE_REPEAT_BOTH;
}

std::uint32_t EndingBitsOf(const CBarlineChunk* pBarline)
{
    return pBarline != nullptr ? std::uint32_t(pBarline->GetEndingNumbers()) : 0;
}

bool EndingStopsAt(const CBarlineChunk* pBarline)
{
    return pBarline != nullptr && pBarline->GetEndingStops();
}

// A section is played at least once, whatever a damaged count says.
int PassCountOf(const CBarlineChunk* pBarline)
{
    return pBarline != nullptr ? std::clamp(pBarline->GetRepeatCount(), 1, kMaxPasses) : 2;
}

bool HasJump(const CBarlineChunk* pBarline, int nType)
{
    return pBarline != nullptr && pBarline->HasJumpOfType(nType);
}

class CPlayOrderBuilder {
public:
    CPlayOrderBuilder(const CPart* pPart, CPlayOrder* pOrder)
        : m_systems(pPart->GetSystemManager()->GetSystems())
        , m_order(*pOrder)
    {
    }

    void Build()
    {
        m_order.clear();
        m_order.reserve(100);
        if (m_systems.empty())
            return;
        Prepare();
        m_visits.assign(m_systems.size(), 0);
        PlayRange(0, Last());
    }

private:
    // The jumps that are performed once each.
    enum Taken { DC_AL_CODA, DS_AL_CODA, DC_AL_FINE, DC_AL_SEGNO, DS_AL_FINE, TO_CODA, DC, DS, TAKEN_COUNT };

    int Last() const { return int(m_systems.size()) - 1; }
    const CBarlineChunk* Left(int i) const { return m_systems[size_t(i)]->GetLeftBarline(); }
    const CBarlineChunk* Right(int i) const { return m_systems[size_t(i)]->GetRightBarline(); }
    bool Present(int nType) const { return m_present[size_t(nType)] != 0; }

    // Marks the jump as performed; false when it already was.
    bool Take(Taken jump)
    {
        if (m_taken[jump])
            return false;
        m_taken[jump] = true;
        return true;
    }

    // A D.C. or D.S. jump inside a repeated section waits for a later pass;
    // and which jump types the part has at all.
    void Prepare()
    {
        bool bInside = false;
        for (int i = Last(); i >= 0 && !m_bJumpsInsideRepeats; --i) {
            const CBarlineChunk* pBarline = Left(i);
            const int nKind = KindOf(pBarline);
            if (EndsRepeat(nKind))
                bInside = true;
            else if (OnlyBeginsRepeat(nKind))
                bInside = false;
            if (!bInside)
                continue;
            for (int nType : {CJumpChunk::TYPE_DC_AL_CODA, CJumpChunk::TYPE_DS_AL_CODA, CJumpChunk::TYPE_DC_AL_FINE,
                              CJumpChunk::TYPE_DC_AL_SEGNO, CJumpChunk::TYPE_DS_AL_FINE}) {
                if (HasJump(pBarline, nType))
                    m_bJumpsInsideRepeats = true;
            }
        }
        for (int i = 0; i <= Last(); ++i) {
            if (Left(i) != nullptr)
                Left(i)->MarkJumpTypes(m_present.data(), int(m_present.size()));
        }
        if (Right(Last()) != nullptr)
            Right(Last())->MarkJumpTypes(m_present.data(), int(m_present.size()));
    }

    void Append(int i)
    {
        m_order.push_back({i, m_systems[size_t(i)], m_visits[size_t(i)]});
        ++m_visits[size_t(i)];
    }

    // The first system whose right barline carries the jump type; -1 for none.
    int FirstRightWith(int nType) const
    {
        for (int i = 0; i <= Last(); ++i) {
            if (HasJump(Right(i), nType))
                return i;
        }
        return -1;
    }

    // Where a sign (segno, coda) stands: the first system whose left barline
    // has it, or the place after the last system when only its right barline
    // has it; -1 for none.
    int FindSign(int nType) const
    {
        for (int i = 0; i <= Last(); ++i) {
            if (HasJump(Left(i), nType))
                return i;
        }
        return HasJump(Right(Last()), nType) ? Last() + 1 : -1;
    }

    bool ToCodaWaits() const
    {
        return (Present(CJumpChunk::TYPE_DC_AL_CODA) && !m_taken[DC_AL_CODA]) ||
               (Present(CJumpChunk::TYPE_DS_AL_CODA) && !m_taken[DS_AL_CODA]);
    }

    // Does a repeated section without a begin-repeat barline start at
    // system first (an end repeat or ending comes before any begin repeat)?
    bool RepeatsFrom(int first) const
    {
        for (int i = first; i <= Last(); ++i) {
            const int nKind = KindOf(Right(i));
            if (EndingBitsOf(Right(i)) != 0 || EndsRepeat(nKind))
                return true;
            if (OnlyBeginsRepeat(nKind))
                return false;
        }
        return false;
    }

    // A section opens at a begin-repeat barline; one without goes back to
    // the start of the piece, or to the end of the repeated section before
    // it (A :|| B :|| plays A A B B).
    bool StartsSection(int i) const
    {
        if (BeginsRepeat(KindOf(Left(i))))
            return true;
        return (i == 0 || EndsRepeat(KindOf(Left(i)))) && RepeatsFrom(i);
    }

    void PlayRange(int from, int to)
    {
        to = std::min(to, Last());
        while (from >= 0 && from <= to) {
            if (StartsSection(from)) {
                from = PlaySection(from, to);
                if (from > to)
                    return;
                ++from;
                continue;
            }
            Append(from);
            const CBarlineChunk* pRight = Right(from);
            if (HasJump(pRight, CJumpChunk::TYPE_DC_AL_FINE) && !m_taken[DC_AL_FINE] && PerformDcAlFine())
                return;
            if (HasJump(pRight, CJumpChunk::TYPE_DS_AL_FINE) && !m_taken[DS_AL_FINE] && PerformDsAlFine())
                return;
            // Jumps inside repeated sections are taken on a later pass.
            if (m_visits[size_t(from)] > 1 || !m_bJumpsInsideRepeats) {
                if (HasJump(pRight, CJumpChunk::TYPE_DC_AL_SEGNO))
                    PerformDcAlSegno();
                if (HasJump(pRight, CJumpChunk::TYPE_DC_AL_CODA))
                    PerformDcAlCoda();
                if (HasJump(pRight, CJumpChunk::TYPE_DS_AL_CODA))
                    PerformDsAlCoda();
                if (HasJump(pRight, CJumpChunk::TYPE_DS) && !m_taken[DS] && PerformDs())
                    return;
                if (HasJump(pRight, CJumpChunk::TYPE_TO_CODA) && !m_taken[TO_CODA] && PerformToCoda())
                    return;
                if (HasJump(pRight, CJumpChunk::TYPE_DC) && Take(DC)) {
                    // The piece is played again from the start, past this
                    // mark and on to the end of the range.
                    m_bRepeatsDone = true;
                    from = 0;
                    continue;
                }
            }
            ++from;
        }
    }

    // Plays the repeated section that starts at system start; answers the
    // index after which the caller goes on (past to when the range ends).
    int PlaySection(int start, int to)
    {
        int e = to;
        for (int i = start; i <= to; ++i) {
            const CBarlineChunk* pRight = Right(i);
            if (pRight == nullptr ||
                (EndingBitsOf(pRight) == 0 && (EndingStopsAt(pRight) || EndsRepeat(KindOf(pRight))))) {
                e = i;
                break;
            }
        }

        // Which passes each system of the section plays in: its ending's
        // numbers, widened for a repeat nested in an ending.
        int nPasses = PassCountOf(Left(start));
        std::vector<RepeatPassMask> records(size_t(e - start + 1));
        std::uint32_t nestedBits = 0;
        RepeatPassMask current;
        for (int j = start; j <= e; ++j) {
            const CBarlineChunk* pLeft = Left(j);
            if (EndingStopsAt(pLeft))
                current.Reset();
            if (const std::uint32_t bits = EndingBitsOf(pLeft); bits != 0) {
                current.passMask = bits;
                if (BeginsRepeat(KindOf(pLeft)) && j != start) {
                    current.repeatedEndings = bits;
                    current.repeatCount = pLeft->GetRepeatCount();
                }
                nPasses = std::max(nPasses, BitLength(bits));
            }
            records[size_t(j - start)] = current;
            nestedBits |= current.repeatedEndings;
        }
        nPasses = std::min(nPasses, kMaxPasses);
        int nNewPasses = nPasses;
        for (RepeatPassMask& record : records) {
            record.ExpandPasses(nestedBits, nPasses);
            nNewPasses = std::max(nNewPasses, BitLength(record.passMask));
        }
        nPasses = nNewPasses;

        // Once a D.C. or D.S. has sent playing back, a section is played
        // once, on its last pass: no repeat, and its last ending.
        for (int k = m_bRepeatsDone ? nPasses - 1 : 0; k < nPasses; ++k) {
            for (int b = start; b <= e; ++b) {
                // A jump may send playing before the section: those systems
                // are no part of it.
                if (b < start)
                    continue;
                const std::uint32_t mask = records[size_t(b - start)].passMask;
                if ((mask & (std::uint32_t(1) << k)) == 0) {
                    if (b == to)
                        break;
                    continue;
                }
                Append(b);
                const CBarlineChunk* pRight = Right(b);
                if ((m_bFineMode && HasJump(pRight, CJumpChunk::TYPE_FINE)) ||
                    (m_bDaCapoMode && HasJump(pRight, CJumpChunk::TYPE_DC)) ||
                    (m_bCodaMode && HasJump(pRight, CJumpChunk::TYPE_CODA)))
                    return to;
                if (HasJump(pRight, CJumpChunk::TYPE_TO_CODA) && !m_taken[TO_CODA] && !ToCodaWaits()) {
                    const int nCoda = FindSign(CJumpChunk::TYPE_CODA);
                    m_taken[TO_CODA] = true;
                    if (nCoda >= 0 && (nCoda < start || nCoda >= e)) {
                        if (!m_bCodaMode)
                            PlayRange(nCoda, Last());
                        return kPastEnd;
                    }
                    if (nCoda >= 0)
                        b = nCoda - 1;
                }
                // Jumps are taken on the last pass the system plays in.
                if (BitLength(mask) == k + 1) {
                    const int bAt = b;
                    if (HasJump(pRight, CJumpChunk::TYPE_DC_AL_SEGNO))
                        PerformDcAlSegno();
                    if (HasJump(pRight, CJumpChunk::TYPE_DC_AL_CODA)) {
                        if (const int c = PerformDcAlCoda(); c >= 0)
                            b = c;
                    }
                    if (HasJump(pRight, CJumpChunk::TYPE_DS_AL_CODA)) {
                        if (const int c = PerformDsAlCoda(); c >= 0)
                            b = c;
                    }
                    if (HasJump(pRight, CJumpChunk::TYPE_DC_AL_FINE) && !m_taken[DC_AL_FINE] && PerformDcAlFine())
                        return kPastEnd;
                    if (HasJump(pRight, CJumpChunk::TYPE_DS_AL_FINE) && !m_taken[DS_AL_FINE] && PerformDsAlFine())
                        return kPastEnd;
                    if (HasJump(pRight, CJumpChunk::TYPE_DS) && !m_taken[DS]) {
                        const int nSegno = FindSign(CJumpChunk::TYPE_SEGNO);
                        m_taken[DS] = true;
                        if (nSegno >= 0 && (nSegno < start || nSegno >= e)) {
                            m_bRepeatsDone = true;
                            PlayRange(nSegno, Last());
                            return kPastEnd;
                        }
                        if (nSegno >= 0)
                            b = nSegno - 1;
                    }
                    if (HasJump(pRight, CJumpChunk::TYPE_DC) && Take(DC)) {
                        m_bRepeatsDone = true;
                        m_bDaCapoMode = true;
                        PlayRange(0, bAt);
                        m_bDaCapoMode = false;
                    }
                }
                if (b == to)
                    break;
            }
        }
        return e;
    }

    // ---- the jumps; each is performed once. A jump whose target the part
    // lacks (no segno, coda or Fine) is passed over, and playing goes on.
    int PerformDcAlCoda()
    {
        if (!Take(DC_AL_CODA))
            return -1;
        const int c = FirstRightWith(CJumpChunk::TYPE_CODA);
        if (c < 0)
            return -1;
        m_bRepeatsDone = true;
        m_bCodaMode = true;
        PlayRange(0, c);
        m_bCodaMode = false;
        return c;
    }

    int PerformDsAlCoda()
    {
        if (!Take(DS_AL_CODA))
            return -1;
        const int c = FirstRightWith(CJumpChunk::TYPE_CODA);
        const int nSegno = FindSign(CJumpChunk::TYPE_SEGNO);
        if (c < 0 || nSegno < 0)
            return -1;
        m_bRepeatsDone = true;
        m_bCodaMode = true;
        PlayRange(nSegno, c);
        m_bCodaMode = false;
        return c;
    }

    bool PerformDcAlFine()
    {
        const int c = FirstRightWith(CJumpChunk::TYPE_FINE);
        if (!Take(DC_AL_FINE) || c < 0)
            return false;
        m_bRepeatsDone = true;
        m_bFineMode = true;
        PlayRange(0, c);
        return true;
    }

    void PerformDcAlSegno()
    {
        if (!Take(DC_AL_SEGNO))
            return;
        if (const int c = FirstRightWith(CJumpChunk::TYPE_SEGNO); c >= 0) {
            m_bRepeatsDone = true;
            PlayRange(0, c);
        }
    }

    bool PerformDsAlFine()
    {
        const int nSegno = FindSign(CJumpChunk::TYPE_SEGNO);
        const int c = FirstRightWith(CJumpChunk::TYPE_FINE);
        if (!Take(DS_AL_FINE) || nSegno < 0 || c < 0)
            return false;
        m_bRepeatsDone = true;
        m_bFineMode = true;
        PlayRange(nSegno, c);
        return true;
    }

    bool PerformDs()
    {
        const int nSegno = FindSign(CJumpChunk::TYPE_SEGNO);
        if (!Take(DS) || nSegno < 0)
            return false;
        m_bRepeatsDone = true;
        PlayRange(nSegno, Last());
        return true;
    }

    // Replaying for D.C. al Coda or D.S. al Coda, To Coda ends the replay.
    bool PerformToCoda()
    {
        const int nCoda = FindSign(CJumpChunk::TYPE_CODA);
        if (ToCodaWaits() || !Take(TO_CODA) || nCoda < 0)
            return false;
        if (!m_bCodaMode)
            PlayRange(nCoda, Last());
        return true;
    }

    const std::vector<CSystem*>& m_systems;
    CPlayOrder& m_order;
    std::vector<int> m_visits;
    // Indexed by jump type.
    std::array<BYTE, 13> m_present{};
    std::array<bool, TAKEN_COUNT> m_taken{};
    // Replaying for D.C. al Coda or D.S. al Coda: a section stops at the coda
    // sign, and To Coda plays nothing further.
    bool m_bCodaMode = false;
    // D.C. al Fine or D.S. al Fine was performed: a section stops at Fine.
    bool m_bFineMode = false;
    // Replaying for a D.C. met inside a section: a section stops at the D.C.
    bool m_bDaCapoMode = false;
    bool m_bJumpsInsideRepeats = false;
    // A D.C. or D.S. sent playing back: repeats are no longer taken.
    bool m_bRepeatsDone = false;
};

} // namespace

CBarlineChunk* SectionOpeningBarline(const CSystem* pLast)
{
    // The section opens where the builder's StartsSection finds it, walking
    // forward; here walked back from its end.
    for (const CSystem* pSystem = pLast; pSystem != nullptr; pSystem = pSystem->GetPrev()) {
        CBarlineChunk* pLeft = pSystem->GetLeftBarline();
        const int nKind = KindOf(pLeft);
        if (pSystem->GetPrev() == nullptr || BeginsRepeat(nKind) || EndsRepeat(nKind))
            return pLeft;
    }
    return nullptr;
}

void BuildPlayOrder(const CPart* pPart, CPlayOrder* pOrder)
{
    CPlayOrderBuilder(pPart, pOrder).Build();
}

int FindEntryOfSystem(const CPlayOrder& order, const CSystem* pSystem, bool bForward, bool bBackward)
{
    auto firstEntryOf = [&order](const CSystem* pWanted) {
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i].pSystem == pWanted)
                return int(i);
        }
        return -1;
    };
    if (pSystem == nullptr)
        return -1;
    if (const int i = firstEntryOf(pSystem); i >= 0)
        return i;
    const CSystem* pNext = bForward ? pSystem->GetNext() : nullptr;
    const CSystem* pPrev = bBackward ? pSystem->GetPrev() : nullptr;
    while (pNext != nullptr || pPrev != nullptr) {
        if (pNext != nullptr) {
            if (const int i = firstEntryOf(pNext); i >= 0)
                return i;
            pNext = pNext->GetNext();
        }
        if (pPrev != nullptr) {
            if (const int i = firstEntryOf(pPrev); i >= 0)
                return i;
            pPrev = pPrev->GetPrev();
        }
    }
    return -1;
}

CMidiSystem* MidiSystemAt(const CPlayOrder& order, int i)
{
    if (i < 0 || i >= int(order.size()) || order[size_t(i)].pSystem == nullptr)
        return nullptr;
    return dynamic_cast<CMidiSystem*>(order[size_t(i)].pSystem->GetMidiPartner());
}

int IndexAtTime(const CPlayOrder& order, std::int64_t t, const PlayOrderEntryLength& lengthOf)
{
    std::int64_t nStart = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (nStart > t)
            return std::max(int(i) - 1, 0);
        nStart += lengthOf(order[i].pSystem);
    }
    return int(order.size()) - 1;
}

std::int64_t StartTimeOf(const CPlayOrder& order, int n, const PlayOrderEntryLength& lengthOf)
{
    std::int64_t nSum = 0;
    for (int i = 0; i < std::min(n, int(order.size())); ++i)
        nSum += lengthOf(order[size_t(i)].pSystem);
    return nSum;
}

std::int64_t TotalLength(const CPlayOrder& order, const PlayOrderEntryLength& lengthOf)
{
    return StartTimeOf(order, int(order.size()), lengthOf);
}

} // namespace qv
