// A score fixture of the score tests' builder opened into a document the way
// the program opens a score file: read, given a transaction and its MIDI
// model attached.
#pragma once

#include "../BuildTreePath.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Accelerando.h"
#include "Score/Measure.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"

#include <string>

namespace qv {

// The ticks of a quarter in a score's MIDI model; its files count them too.
inline constexpr int kQuarter = CMidi::kScoreDivision;

// A new score read from the reader into the document, with its MIDI model.
inline bool OpenRozIntoMidiScoreDocument(CQuavermill4Doc* pDocument, CRozReader& reader)
{
    pDocument->SetScore(new CScore);
    pDocument->CreateTransaction();
    if (!pDocument->GetScore()->OpenRoz(pDocument, &reader))
        return false;
    pDocument->AttachMidiToScore();
    return pDocument->GetMidi() != nullptr;
}

inline bool OpenMidiScoreDocument(CQuavermill4Doc* pDocument, const char* pszFixture)
{
    // The fixtures are made beside the test programs.
    const std::string strPath = QvBuildTreePath("fixtures/roz") + "/" + pszFixture + ".roz";
    CRozReader reader(CString(strPath.c_str()), pDocument);
    return reader.Load() && OpenRozIntoMidiScoreDocument(pDocument, reader);
}

// The score written as a score file and opened into the document, with its
// MIDI model, the way the program opens a saved file.
inline bool ReopenMidiScoreDocument(CQuavermill4Doc* pDocument, CScore* pScore)
{
    CRozWriter writer;
    if (!pScore->Write(&writer, false))
        return false;
    CRozReader reader(writer, pDocument);
    return OpenRozIntoMidiScoreDocument(pDocument, reader);
}

// An accelerando from x 1000 of the first measure to x 30000 of the
// second, made as one step of the document's transaction and placed over
// its chords; null when it could not be made.
inline CAccelerandoChunkData* InsertMidiTestRamp(CQuavermill4Doc* pDocument, CMeasure* pFirst, CMeasure* pLast)
{
    CTransaction* pTransaction = pDocument->GetTransaction();
    CStaff* pStaff = pFirst->GetStaff();
    const DWORD nId = pTransaction->NewObjectId();
    pTransaction->Begin(IDS_UNDO_INSERT_ACCELERANDO);
    pTransaction->Execute(new COpLongChunkCreate(pStaff, TAG_ACCELERANDO, nId, ACCEL_ACCELERANDO));
    auto* pRamp = dynamic_cast<CAccelerandoChunkData*>(pStaff->FindLongChunkData(nId));
    if (pRamp != nullptr) {
        pTransaction->Execute(
            new COpLongChunkEndCreate(pRamp, pFirst, MakeTag("acc["), pTransaction->NewObjectId(), 1000));
        pTransaction->Execute(
            new COpLongChunkEndCreate(pRamp, pLast, MakeTag("acc]"), pTransaction->NewObjectId(), 30000));
    }
    pTransaction->End();
    if (pRamp != nullptr)
        pRamp->Recalc();
    return pRamp;
}

} // namespace qv
