// CAutosave: the autosave state of a score document, and the recovery copies
// it keeps. The undo history counts every undoable change here, the score
// view's minute timer every minute; when the user's rule says so the score is
// written to a recovery copy in the autosave folder. The copy is deleted when
// the document goes, so a copy that is still there at start-up belongs to a
// run that did not end normally, and the program offers to retrieve it.
//
// Several instances of the program share the autosave folder. Each copy has a
// lock file beside it ("<copy>.lock") on which its writer holds an exclusive
// lock for as long as the document lives; the system drops the lock when the
// process ends, however it ends. Only copies whose lock is free are offered,
// so one instance never offers, and then deletes, another's live copies.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CQuavermill4Doc;

class CAutosave {
public:
    explicit CAutosave(CQuavermill4Doc* pDocument = nullptr);
    // Deletes this document's recovery copy and its lock file.
    ~CAutosave();
    CAutosave(const CAutosave&) = delete;
    CAutosave& operator=(const CAutosave&) = delete;

    void SetDocument(CQuavermill4Doc* pDocument) { m_pDoc = pDocument; }
    // One undoable change (a step recorded, undone or redone).
    void OnDocumentChanged();
    // One minute of the score view's timer.
    void OnMinuteTick();
    // Writes the recovery copy now; a copy that cannot be written is not
    // reported, the next trigger tries again.
    void SaveNow();
    // A retrieved document keeps the recovery copy it came from as its own,
    // locked and written again by its next autosave, until the document goes
    // (saved and closed, or given up); false when the copy cannot be locked.
    bool AdoptRecoveryCopy(const CString& strCopy);

    // Changes and minutes counted since the last copy they triggered.
    int GetActionCount() const { return m_nActions; }
    int GetMinuteCount() const { return m_nMinutes; }
    int GetFileNumber() const { return m_nFileNumber; }
    // "recover%04d.roz" of the file number.
    const CString& GetFileName() const { return m_strFileName; }

    // TEMP + "/Autosave/" when TEMP is set, else the application-data folder's
    // "Autosave/"; the folder is made, with its parents, every time.
    static CString GetAutosaveFolder();
    // Whether the autosave folder holds a recovery copy whose owner is gone
    // (folders, lock files and live copies do not count).
    static bool HasRecoveryFiles();
    // Offers the first recovery copy whose owner is gone: the first time in a
    // run it asks whether to retrieve; on Yes the copy opens as an unnamed,
    // modified document marked retrieved, which keeps the copy as its own
    // recovery copy, and the next copy is offered once its score view has
    // asked whether to save it (at once when the copy did not open; such a
    // copy is deleted). On No the copy is deleted only once the user has
    // confirmed that its work is lost; otherwise it waits for the next start.
    static void OfferRecovery();
    // Has the main window offer the next recovery copy, later on the GUI
    // thread.
    static void PostFrameTask();
    // The recovery copy offered last; empty before any offer.
    static const CString& GetRecoveryFilePath();

private:
    // Takes the lock of this document's file number, moving on to the next
    // number while another live document, or a copy left by a run that
    // ended abnormally, has it.
    bool ClaimRecoveryFile();

    CQuavermill4Doc* m_pDoc;
    int m_nActions = 0;
    int m_nMinutes = 0;
    int m_nFileNumber = 0;
    CString m_strFileName;
    // The copy's folder and lock while this document holds a recovery copy.
    CString m_strClaimedFolder;
    int m_nLockFd = -1;
};

} // namespace qv
