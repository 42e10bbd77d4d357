// A score fixture of the score tests' builder opened into a document the way
// the program opens a score file: read, given a transaction and its MIDI
// model attached.
#pragma once

#include "../BuildTreePath.h"
#include "Quavermill4Doc.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include <string>

namespace qv {

inline bool OpenMidiScoreDocument(CQuavermill4Doc* pDocument, const char* pszFixture)
{
    // The fixtures are made beside the test programs.
    const std::string strPath = QvBuildTreePath("fixtures/roz") + "/" + pszFixture + ".roz";
    CRozReader reader(CString(strPath.c_str()), pDocument);
    if (!reader.Load())
        return false;
    pDocument->SetScore(new CScore);
    pDocument->CreateTransaction();
    if (!pDocument->GetScore()->OpenRoz(pDocument, &reader))
        return false;
    pDocument->AttachMidiToScore();
    return pDocument->GetMidi() != nullptr;
}

} // namespace qv
