// The document a score belongs to, as the score model sees it.
//
// A score, its MIDI model and their undo history live in a document of the
// program's; the model reaches it only through this interface, which that
// document implements: where the score and its MIDI model are, the step
// being recorded, the history, the counter of object ids and the document's
// properties, and what the model tells the document (a step was recorded:
// the document is modified; the history moved: a recovery copy is due; the
// model changed in a way its windows show: a hint for every view).
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CHint;
class CMidi;
class CScore;
class CTransaction;
class CUndoHistory;
class IPropertiesOwner;

class IScoreDocument {
public:
    virtual CScore* GetScore() const = 0;
    virtual CMidi* GetMidi() const = 0;
    // The transaction the document's edits record into.
    virtual CTransaction* GetTransaction() const = 0;
    virtual CUndoHistory& GetHistory() = 0;
    // The counter new objects take their ids from.
    virtual DWORD* GetIdCounter() = 0;
    virtual IPropertiesOwner* GetDocumentProperties() = 0;
    // FALSE while the document is being filled or written, or while a long
    // edit of its score runs.
    virtual bool IsReady() const = 0;
    virtual void SetReady(bool bReady) = 0;

    // A step of the document's transaction went into its history.
    virtual void OnStepRecorded() = 0;
    // The history moved on or back (a step recorded, undone or redone).
    virtual void OnHistoryMoved() = 0;
    // A hint with its object (or null) for every view of the document: the
    // player's position and state, the note sounding now.
    virtual void NotifyAllViews(int nHint, CHint* pHint) = 0;

protected:
    ~IScoreDocument() = default;
};

} // namespace qv
