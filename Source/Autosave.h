// CAutosave: the autosave state of a score document. The undo history counts
// every undoable change here; the recovery copies that the count triggers
// are written by the document.
#pragma once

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

private:
    CQuavermill4Doc* m_pDoc;
    int m_nActions = 0;
};

} // namespace qv
