#include "Score/LayoutChangeLog.h"

#include "Score/Clef.h"
#include "Score/Operations/OpArpeggio.h"
#include "Score/Operations/OpDurationChunk.h"
#include "Score/Operations/OpDynamics.h"
#include "Score/Operations/OpGuitarChord.h"
#include "Score/Operations/OpMeasure.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/OpNote.h"
#include "Score/Operations/OpSimpleMeasureChunk.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/OpText.h"
#include "Score/Operations/OpVerticalEvent.h"
#include "Score/Operations/ScoreAtomOperation.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <array>
#include <typeindex>
#include <typeinfo>

namespace qv {

namespace {

// The kinds of atom whose change stays within the column of their target:
// what is drawn elsewhere depends on it only in the columns beside it
// (ties, courtesy signatures, hyphens), which the layout takes with it. Any
// other kind (and a kind added later) marks the whole part.
const std::array<std::type_index, 43>& ColumnAtomKinds()
{
    static const std::array<std::type_index, 43> kinds = {
        typeid(COpNoteIns), typeid(COpNoteDel), typeid(COpNoteParam), typeid(COpNoteHeadChgStem),
        typeid(COpStemIns), typeid(COpStemDel), typeid(COpStemHeight), typeid(COpStemArticulationChg),
        typeid(COpRestBasePitch), typeid(COpDurationChunkVoice), typeid(COpStemParamChg),
        typeid(COpHideDurationChunk), typeid(COpDurationChunkPermanentVoice), typeid(COpDurationChunkChangeVe),
        typeid(COpVeGrace), typeid(COpVeLyric), typeid(COpVeReorderVoices), typeid(COpHideChunk),
        typeid(COpMeasureChunkIns), typeid(COpMeasureChunkDel), typeid(COpMeasureChunkMove),
        typeid(COpMeasureChunkSimplePosPitch), typeid(COpMeasureChunkSetUncommonName),
        typeid(COpSimpleMeasureChunkIns), typeid(COpSimpleMeasureChunkDel), typeid(COpTextChangeData),
        typeid(COpDynamicsSymbolVolume), typeid(COpArpeggioIns), typeid(COpArpeggioDel),
        typeid(COpArpeggioChangePitches), typeid(COpArpeggioProperty), typeid(COpArpeggioConnect),
        typeid(COpGuitarChordChunkIns), typeid(COpGuitarChordChunkChange), typeid(COpGuitarChordChunkDel),
        typeid(COpTempoMarkData), typeid(COpTempoRubatoData), typeid(COpChangeTempo), typeid(COpHideMeasure),
        typeid(COpMeasureParam), typeid(COpMeasureRecogRect), typeid(COpSystemResize),
        typeid(COpSystemFavSysParam),
    };
    return kinds;
}

// A chunk deleted (or made again by an undo) reaches past its column when
// it is a clef, which the measures after it read.
bool ReachesPastColumn(const CAtomOperation& atom)
{
    if (const auto* pDelete = dynamic_cast<const COpMeasureChunkDel*>(&atom))
        return pDelete->GetTag() == TAG_CLEF;
    if (const auto* pInsert = dynamic_cast<const COpMeasureChunkIns*>(&atom))
        return pInsert->GetTag() == TAG_CLEF;
    return false;
}

bool IsColumnAtom(const CAtomOperation& atom)
{
    const std::type_index kind(typeid(atom));
    const auto& kinds = ColumnAtomKinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end() && !ReachesPastColumn(atom);
}

void MarkWholeScore(CScore* pScore)
{
    for (int i = 0; i < pScore->GetPartCount(); ++i)
        pScore->GetPart(i)->GetSystemManager()->GetLayoutChanges().MarkAll();
}

} // namespace

void CLayoutChangeLog::MarkAll()
{
    m_bAll = true;
    m_systems.clear();
}

void CLayoutChangeLog::Mark(const CSystem* pSystem)
{
    if (m_bAll || pSystem == nullptr)
        return;
    if (std::find(m_systems.begin(), m_systems.end(), pSystem) == m_systems.end())
        m_systems.push_back(pSystem);
}

void CLayoutChangeLog::Clear()
{
    m_bAll = false;
    m_systems.clear();
}

void CLayoutChangeLog::NoteAppliedAtom(const CAtomOperation* pAtom)
{
    const auto* pScoreAtom = dynamic_cast<const CScoreAtomOperation*>(pAtom);
    CScore* pScore = pScoreAtom != nullptr ? pScoreAtom->GetScore() : nullptr;
    if (pScore == nullptr)
        return;
    // Looked up again by id down to the column: the atom's own objects may
    // be gone with what it deleted.
    CScoreTargetPath path = pScoreAtom->GetTarget();
    std::fill(path.ids + TARGET_STAFF, path.ids + TARGET_LEVELS, 0);
    const bool bFound = pScoreAtom->ResolveTarget(pScore, &path);
    auto* pSystem = bFound ? static_cast<CSystem*>(path.objects[TARGET_SYSTEM]) : nullptr;
    if (pSystem != nullptr && pSystem->GetSystemManager() != nullptr && IsColumnAtom(*pAtom)) {
        pSystem->GetSystemManager()->GetLayoutChanges().Mark(pSystem);
        return;
    }
    auto* pPart = bFound ? static_cast<CPart*>(path.objects[TARGET_PART]) : nullptr;
    if (pPart != nullptr)
        pPart->GetSystemManager()->GetLayoutChanges().MarkAll();
    else
        MarkWholeScore(pScore);
}

} // namespace qv
