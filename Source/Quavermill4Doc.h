// CQuavermill4Doc: the score document. It owns the score, the undo history,
// the counter from which every new object id of the document is taken, and
// the recording transaction through which every edit of the score passes.
#pragma once

#include "Autosave.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Operations/UndoHistory.h"

#include <memory>

namespace qv {

class CScore;
class CTransaction;

class CQuavermill4Doc : public CDocument, public IPropertiesOwner {
    DECLARE_DYNCREATE(CQuavermill4Doc)
public:
    // An empty score document without views.
    CQuavermill4Doc();
    ~CQuavermill4Doc() override;

    // The score, or null for a document without one; the document owns the
    // score it was given and becomes the score's document.
    CScore* GetScore() const { return m_pScore; }
    void SetScore(CScore* pScore);
    bool OwnsScore() const;

    CUndoHistory& GetHistory() { return m_history; }
    DWORD* GetIdCounter() { return &m_idCounter; }
    // The recording transaction, bound to the document, its history and its
    // id counter; null until CreateTransaction.
    CTransaction* GetTransaction() const { return m_pTransaction.get(); }
    // Makes a new recording transaction (a new or opened document).
    CTransaction* CreateTransaction();
    CAutosave& GetAutosave() { return m_autosave; }

    // Opens a score file (".roz") or imports a MusicXML file (".xml"), the
    // extension compared lower-cased, into a new score of this document; any
    // other kind of file fails without a message. A file that is missing,
    // unreadable or not a regular file (a FIFO, a device, a folder) is
    // refused with a message before it is opened. The ROZ loader shows its
    // own messages (a newer version, a damaged file); a MusicXML file that
    // does not import is reported with its cause. A failed open leaves the
    // document without a score.
    BOOL OnOpenDocument(const char* lpszPathName) override;
    // Writes the score as a score file through a mirror that replaces the
    // file only once every byte is on disk, so that a failed save (a record
    // too long, a full disk) leaves the old file as it was, keeps the
    // document modified under its old name, tells the user why and answers
    // FALSE.
    BOOL OnSaveDocument(const char* lpszPathName) override;
    // The document's properties: the settings pages in the local set, the
    // measure-number appearance kept while numbers are hidden (8299) in the
    // owner set.
    IPropertiesOwner* GetDocumentProperties() { return this; }

private:
    BOOL OpenScoreFile(const char* lpszPathName);
    BOOL OpenMusicXmlFile(const char* lpszPathName);

    CScore* m_pScore = nullptr;
    CUndoHistory m_history;
    DWORD m_idCounter = 0;
    std::unique_ptr<CTransaction> m_pTransaction;
    CAutosave m_autosave;
};

} // namespace qv
