// CAutosave: the autosave state of a score document, and the recovery copies
// it keeps. The undo history counts every undoable change here; the recovery
// copies that the count triggers are written by the document. A copy that is
// still in the autosave folder at start-up belongs to a run that did not end
// normally.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CQuavermill4Doc;

class CAutosave {
public:
    explicit CAutosave(CQuavermill4Doc* pDocument = nullptr);

    void SetDocument(CQuavermill4Doc* pDocument) { m_pDoc = pDocument; }
    // One undoable change (a step recorded, undone or redone).
    void OnDocumentChanged();
    // Changes counted since the last change-triggered recovery copy.
    int GetActionCount() const { return m_nActions; }

    // TEMP + "/Autosave/" when TEMP is set, else the application-data folder's
    // "Autosave/"; the folder is made (one level) every time.
    static CString GetAutosaveFolder();
    // Whether the autosave folder holds a file (folders in it do not count).
    static bool HasRecoveryFiles();

private:
    CQuavermill4Doc* m_pDoc;
    int m_nActions = 0;
};

} // namespace qv
