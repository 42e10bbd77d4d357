#include "Recognition/Locators/LocMgrBeam.h"

#include "Recognition/Locators/BeamLines.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/NoteGroupEmission.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

void CLocMgrBeam::Clear()
{
    CLocMgr::Clear();
    m_beams.clear();
    m_beams.shrink_to_fit();
}

void CLocMgrBeam::Finalize()
{
    JoinSegments();
    AddPassedStems();
    for (CLocBeamPage& beam : m_beams)
        beam.segmentStemCount = beam.stemCount;
    TrimToStems();
    DropShortBeams();
    AttachToStems();
}

void CLocMgrBeam::StemRemoved(int nStaff, int nStem)
{
    for (int b = int(m_beams.size()) - 1; b >= 0; --b) {
        CLocBeamPage& beam = m_beams[std::size_t(b)];
        for (int i = beam.stemCount - 1; i >= 0; --i) {
            BeamStemRef& ref = beam.refs[std::size_t(i)];
            if (ref.staff != nStaff || ref.stem < nStem)
                continue;
            if (ref.stem == nStem)
                beam.RemoveRef(i);
            else
                --ref.stem;
        }
        if (beam.stemCount == 0)
            m_beams.erase(m_beams.begin() + b);
    }
}

void CLocMgrBeam::StemInserted(int nStaff, int nStem, bool bKeep)
{
    for (CLocBeamPage& beam : m_beams)
        for (int i = 0; i < beam.stemCount; ++i) {
            BeamStemRef& ref = beam.refs[std::size_t(i)];
            if (ref.staff != nStaff || ref.stem < nStem)
                continue;
            if (ref.stem > nStem || !bKeep || ref.end == 1)
                ++ref.stem;
        }
}

void CLocMgrBeam::ReleaseLoneStems()
{
    // A line traced along a flag's thick top, where a stave line runs on
    // from it to the previous flag's tail, joins the flag's stem to the two
    // tails, which passed for stems; they go as stems without heads, and
    // the stem was still taken for a beamed one, so its flags were never
    // counted and a sixteenth came out a quarter.
    for (int b = int(m_beams.size()) - 1; b >= 0; --b) {
        CLocBeamPage& beam = m_beams[std::size_t(b)];
        if (beam.stemCount != 1)
            continue;
        try {
            const BeamStemRef ref = beam.Ref(0);
            CLocStem& stem = beam.StemOf(0);
            EndSummaryClearCounts(stem, ref.end);
            if (stem.NoteCount > 0) {
                CountFlags(stem, m_pLocator->GetStave(ref.staff)->Params());
                stem.UpdateBounds(true);
            }
        } catch (const CLocExc&) {
            // The beam goes all the same.
        }
        m_beams.erase(m_beams.begin() + b);
    }
}

int CLocMgrBeam::Reposition(int i)
{
    while (i > 0 && m_beams[std::size_t(i - 1)].line.x0 > m_beams[std::size_t(i)].line.x0) {
        std::swap(m_beams[std::size_t(i - 1)], m_beams[std::size_t(i)]);
        --i;
    }
    while (i + 1 < int(m_beams.size()) && m_beams[std::size_t(i + 1)].line.x0 < m_beams[std::size_t(i)].line.x0) {
        std::swap(m_beams[std::size_t(i + 1)], m_beams[std::size_t(i)]);
        ++i;
    }
    return i;
}

void CLocMgrBeam::JoinSegments()
{
    const int pageWidth = m_pLocator->PageWidth();
    for (int staff = 0; staff < m_pLocator->StaveCount(); ++staff) {
        CLocStave& stave = *m_pLocator->GetStave(staff);
        const StaveParams& params = stave.Params();
        const int H = params.staffHeight;
        for (int n = 0; n < stave.StemCount(); ++n) {
            CLocStem& stem = stave.GetStem(n);
            try {
                for (const int end : {0, 1}) {
                    const BeamSegment& segment = stem.EndSegmentRaw(end);
                    if (!segment.valid)
                        continue;
                    const int d = std::min(std::max(segment.x1, stem.StemRect.right) + H / 6, pageWidth - 1);
                    bool taken = false;
                    for (int b = 0; b < int(m_beams.size()); ++b) {
                        CLocBeamPage& beam = m_beams[std::size_t(b)];
                        // The segment at the stem's other end belongs to another beam.
                        if (beam.line.x0 > d || beam.HasStem(staff, n))
                            break;
                        if (beam.line.Join(segment, H / 6, params, m_pLocator->Runs()) &&
                            beam.AddStem(staff, n, end) >= 0) {
                            Reposition(b);
                            taken = true;
                            break;
                        }
                    }
                    if (taken)
                        continue;
                    CLocBeamPage beam(m_pLocator);
                    beam.line = segment;
                    beam.line.pLocator = m_pLocator;
                    beam.permission = m_pLocator->StaveBeamDefaults(staff);
                    beam.AddStem(staff, n, end);
                    m_beams.push_back(beam);
                    Reposition(int(m_beams.size()) - 1);
                }
            } catch (const CLocExc&) {
                // The next stem goes on.
            }
        }
    }
}

void CLocMgrBeam::AddPassedStems()
{
    // On a scan the band beside a stem of a beamed group can be no beam's
    // thickness (two lines of a stack run together, or a line merges with a
    // staff line or a speck), so that stem traces nothing while its
    // neighbours trace the beam across it. A stem between the beam's first
    // and last stems whose end lies on the beam, and which traced nothing
    // there itself, is one of the beam's. So is a stem the line reaches
    // beyond the stems that traced it, where the line ends, ending where
    // the line's outer edge runs, at the end the others traced it at, when
    // the line is half a staff height long at least (a flag is a space and
    // a quarter wide; a beam of two whose stems stand as close as they go
    // is two spaces long) and three quarters of a beam thick at least (a
    // stem ending on a stave line traces that thinner line): where a stave
    // line runs along the first stem's end, or other ink touches the beam
    // there, a beam of two is traced from the second stem only, and with
    // one stem it was dropped. (A flag traced as a line reaches the
    // next notes' stems too, but they end elsewhere.)
    for (CLocBeamPage& beam : m_beams) {
        if (beam.stemCount == 0)
            continue;
        try {
            const int staff = beam.refs[0].staff;
            bool oneStaff = true;
            for (int i = 1; i < beam.stemCount; ++i)
                oneStaff = oneStaff && beam.refs[std::size_t(i)].staff == staff;
            if (!oneStaff)
                continue;
            int left = beam.StemOf(0).StemRect.right, right = beam.StemOf(0).StemRect.left;
            for (int i = 1; i < beam.stemCount; ++i) {
                left = std::min(left, beam.StemOf(i).StemRect.right);
                right = std::max(right, beam.StemOf(i).StemRect.left);
            }
            // The stems' outer edges and the end they traced the beam at
            // (-1 when they differ).
            int outerLeft = beam.StemOf(0).StemRect.left, outerRight = beam.StemOf(0).StemRect.right;
            int tracedEnd = beam.refs[0].end;
            for (int i = 1; i < beam.stemCount; ++i) {
                outerLeft = std::min(outerLeft, beam.StemOf(i).StemRect.left);
                outerRight = std::max(outerRight, beam.StemOf(i).StemRect.right);
                tracedEnd = beam.refs[std::size_t(i)].end == tracedEnd ? tracedEnd : -1;
            }
            left = std::max(left, beam.line.x0);
            right = std::min(right, beam.line.x1);
            CLocStave& stave = *m_pLocator->GetStave(staff);
            const int s = stave.Params().staff->lineSpacing;
            const int H = stave.Params().staffHeight;
            // The line with the stems that traced it: it stops at their
            // inner edge, and at 200 dpi a stem's width is a tenth of the
            // shortest beam of two.
            const int length = std::max(beam.line.x1, outerRight) - std::min(beam.line.x0, outerLeft);
            const bool thick = 4 * std::abs(beam.line.thickness) >= 3 * int(stave.Params().beamThickness.mean);
            for (int n = 0; n < stave.StemCount() && beam.stemCount < kMaxBeamStems; ++n) {
                CLocStem& stem = stave.GetStem(n);
                const IntRect& r = stem.StemRect;
                const bool between = r.left > left && r.right < right;
                const bool beyond = (r.right < outerLeft && std::abs(r.left - beam.line.x0) <= 2) ||
                                    (r.left > outerRight && std::abs(r.right - beam.line.x1) <= 2);
                if (!(between || beyond) || beam.HasStem(staff, n))
                    continue;
                const int y = beam.line.YAt((r.left + r.right) / 2);
                if (!between) {
                    const int outerEdge = tracedEnd == 0 ? y : y + std::abs(beam.line.thickness);
                    const int stemEnd = tracedEnd == 0 ? r.top : r.bottom;
                    if (tracedEnd >= 0 && !stem.EndSegmentRaw(tracedEnd).valid && r.Height() > s &&
                        std::abs(outerEdge - stemEnd) <= (s + 2) / 4 && length >= (H + 1) / 2 && thick)
                        beam.AddStem(staff, n, tracedEnd);
                    continue;
                }
                for (const int end : {0, 1}) {
                    if (stem.EndSegmentRaw(end).valid)
                        continue;
                    const int stemEnd = end == 0 ? r.top : r.bottom - 1;
                    if (std::abs(y - stemEnd) <= (s + 1) / 2 && r.Height() > s) {
                        beam.AddStem(staff, n, end);
                        break;
                    }
                }
            }
        } catch (const CLocExc&) {
            // The beam keeps the stems it traced.
        }
    }
}

void CLocMgrBeam::TrimToStems()
{
    for (CLocBeamPage& beam : m_beams) {
        if (beam.stemCount == 0)
            continue;
        try {
            int left = beam.StemOf(0).StemRect.left, right = beam.StemOf(0).StemRect.right;
            for (int i = 1; i < beam.stemCount; ++i) {
                left = std::min(left, beam.StemOf(i).StemRect.left);
                right = std::max(right, beam.StemOf(i).StemRect.right);
            }
            const int x0 = std::max(beam.line.x0, std::min(beam.line.x1, left));
            const int x1 = std::min(beam.line.x1, std::max(beam.line.x0, right));
            if (x0 != beam.line.x0 || x1 != beam.line.x1)
                beam.line.SetXRange(x0, x1);
        } catch (const CLocExc&) {
            // The beam stays as it is.
        }
    }
}

void CLocMgrBeam::DropShortBeams()
{
    for (int b = int(m_beams.size()) - 1; b >= 0; --b) {
        const CLocBeamPage& beam = m_beams[std::size_t(b)];
        bool drop = beam.stemCount <= 1;
        if (!drop) {
            CLocStave* pStave = m_pLocator->GetStave(beam.refs[0].staff);
            const int H = pStave ? pStave->Params().staffHeight : 0;
            const int length = beam.line.x1 - beam.line.x0;
            drop = length <= (beam.segmentStemCount < 2 ? (H + 1) / 2 : (H + 2) / 3);
        }
        if (drop)
            m_beams.erase(m_beams.begin() + b);
    }
}

void CLocMgrBeam::AttachToStems()
{
    for (int b = 0; b < int(m_beams.size());) {
        CLocBeamPage& beam = m_beams[std::size_t(b)];
        beam.SortRefs();
        beam.line.RecomputeSlope();
        for (int i = 0; i < beam.stemCount;) {
            try {
                const BeamStemRef ref = beam.Ref(i);
                CLocStem& stem = beam.StemOf(i);
                const int E = m_pLocator->GetStave(ref.staff)->Params().beamThickness.mean;
                const int c = (2 * E + beam.line.thickness + 1) / 3;
                const int y = beam.line.YAt((stem.StemRect.left + stem.StemRect.right + 1) / 2);
                if (!EndSummaryAttach(stem, y, beam.line.x0, beam.line.x1, c, beam.line.slope, ref.end)) {
                    beam.RemoveRef(i);
                    continue;
                }
            } catch (const CLocExc&) {
                // The reference stays untouched.
            }
            ++i;
        }
        if (beam.stemCount == 0)
            m_beams.erase(m_beams.begin() + b);
        else
            ++b;
    }
}

void CLocMgrBeam::EmitAll(CScoreBuilder& builder, int nCursor)
{
    for (int b = 0; b < int(m_beams.size());) {
        CLocBeamPage& beam = m_beams[std::size_t(b)];
        try {
            const BeamStaffMajority majority = beam.MajorityStaff();
            if (!builder.SelectStave(nCursor, majority.staff))
                return;
            // A stem the beam passes without leaving a line on it is no
            // chord of the beam.
            for (int i = 0; i < beam.stemCount;) {
                const CLocStem& stem = beam.StemOf(i);
                if (stem.Ends[0].HasLines() || stem.Ends[1].HasLines())
                    ++i;
                else
                    beam.RemoveRef(i);
            }
            if (beam.stemCount < 2) {
                for (int i = 0; i < beam.stemCount; ++i)
                    EndSummaryClearCounts(beam.StemOf(i), beam.Ref(i).end);
                m_beams.erase(m_beams.begin() + b);
                continue;
            }
            CBeamChunkData* pBeam = builder.EmitBeamData(nCursor, beam.line.y0, beam.line.y1);
            for (int i = 0; i < beam.stemCount; ++i) {
                const BeamStemRef ref = beam.Ref(i);
                CLocStem& stem = beam.StemOf(i);
                if (stem.Emitted == 0 && stem.NoteCount > 0)
                    EmitNoteGroup(stem, builder, nCursor, ref.staff - majority.staff, ref.end, pBeam);
            }
            builder.EndBeam(pBeam);
        } catch (const CLocExc&) {
            // The next beam goes on.
        }
        ++b;
    }
}

} // namespace qv
