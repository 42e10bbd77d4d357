// A document of no window and no file for a score the program keeps for
// itself (the clipboard's copy of a part): it owns the score, counts its
// object ids, and holds the score document's properties with their
// defaults, which the score's objects read as they do in any document. It
// records no history, plays nothing and tells no view anything.
#pragma once

#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/ScoreDocument.h"

namespace qv {

class CScratchDocument final : public IScoreDocument, public IPropertiesOwner {
public:
    CScratchDocument();
    ~CScratchDocument() override;
    CScratchDocument(const CScratchDocument&) = delete;
    CScratchDocument& operator=(const CScratchDocument&) = delete;

    // The document owns the score from now on (and deletes the one before).
    void SetScore(CScore* pScore);

    CScore* GetScore() const override { return m_pScore; }
    CMidi* GetMidi() const override { return nullptr; }
    CTransaction* GetTransaction() const override { return nullptr; }
    CUndoHistory& GetHistory() override { return m_history; }
    DWORD* GetIdCounter() override { return &m_idCounter; }
    IPropertiesOwner* GetDocumentProperties() override { return this; }
    bool IsReady() const override { return true; }
    void SetReady(bool) override {}

    void OnStepRecorded() override {}
    void OnHistoryMoved() override {}
    void NotifyAllViews(int, CHint*) override {}

private:
    CScore* m_pScore = nullptr;
    CUndoHistory m_history;
    DWORD m_idCounter = 0;
};

} // namespace qv
