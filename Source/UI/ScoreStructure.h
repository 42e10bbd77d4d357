// The score-structure model: the structure of the open score documents read
// into the item table that the editor edits, the source objects behind
// every item, and the edited table turned into records of new scores (one
// record per document item, its score parts, their parts, that is main
// staves, and their voices).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "UI/ScrStrucTable.h"

#include <map>
#include <vector>

namespace qv {

class CPart;
class CProgressDlg;
class CScoreWindowDoc;
class CStaff;
class CTransaction;

// A voice of a new part: the voice of its first source.
struct CScrStrucVoice {
    int nIndex = 0;
    int nVoice = 0;
    int nStaff = -1;
    int nPartIndex = -1;
    CScoreWindowDoc* pDocument = nullptr;
};

// A main staff (with its ossia staves) of a new part; entry i of the three
// source lists is the i-th segment in time, -1 and null for a placeholder.
struct CScrStrucPart {
    int nIndex = 0;
    std::vector<int> sourceStaves;
    std::vector<int> sourcePartIndices;
    std::vector<CScoreWindowDoc*> sourceDocuments;
    std::vector<CScrStrucVoice> voices;
    CString name;
};

// A part of a new score.
struct CScrStrucScorePart {
    int nIndex = 0;
    std::vector<int> sourcePartIndices;
    std::vector<CScoreWindowDoc*> sourceDocuments;
    std::vector<CScrStrucPart> parts;
    CString name;
};

// A new score.
struct CScrStrucDoc {
    int nIndex = 0;
    std::vector<CScrStrucScorePart> scoreParts;
};

class CScrStrucSourceIndex {
public:
    // Reads the documents, in their order, into the initial table (which
    // is emptied first) and keeps a snapshot of it.
    CScrStrucSourceIndex(CScrStrucTable* pInitial, const std::vector<CScoreWindowDoc*>& documents);
    // The open score documents in the order of their template.
    static std::vector<CScoreWindowDoc*> OpenScoreDocuments();

    // One record per document item of the edited table (its columns in line
    // order), appended to the list. Always 1.
    int Convert(const CScrStrucTable& edited, std::vector<CScrStrucDoc>* pDocuments) const;

    const CScrStrucTable& GetSnapshot() const { return m_snapshot; }

private:
    // The document of a source key of the column, through the snapshot's
    // parent chain; null when it does not resolve.
    CScoreWindowDoc* ResolveDocument(int nColumn, int nKey) const;
    // The key of the parent of a snapshot item; -1 when none.
    int SnapshotParent(int nColumn, int nKey) const;
    static int Lookup(const std::map<int, int>& map, int nKey);

    std::map<int, int> m_voices;     // voice-item key -> voice 0..3
    std::map<int, int> m_parts;      // part-item key -> main-staff index
    std::map<int, int> m_scoreParts; // score-part-item key -> part index
    std::map<int, CScoreWindowDoc*> m_documents;
    CScrStrucTable m_snapshot;
};

// The structure being applied: one instance exists while the main frame
// creates the new documents, each of which builds its score from the score
// parts given here when it is created.
class CScoreStructure4 {
public:
    CScoreStructure4();
    ~CScoreStructure4();
    CScoreStructure4(const CScoreStructure4&) = delete;
    CScoreStructure4& operator=(const CScoreStructure4&) = delete;
    // The instance being applied, null when none.
    static CScoreStructure4* GetCurrent();

    void SetScoreParts(const std::vector<CScrStrucScorePart>& scoreParts) { m_scoreParts = scoreParts; }
    // Builds the new document's score (which must exist, empty) from the
    // score parts on a progress task. 0 when there is no document or score.
    int FillDocument(CScoreWindowDoc* pDocument);
    // One part per score part, one staff group per part record. Always 1.
    int BuildScore(CProgressDlg* pProgress);

private:
    // The main staff of the record (the part's first staff for its first
    // group, else a new one at the end) with the ossia staves its sources
    // have, filled with the sources one after another in time.
    void BuildStaffGroup(CPart* pPart, const CScrStrucPart& record, bool bFirstGroup, CTransaction* pTransaction,
                         CProgressDlg* pProgress);

    std::vector<CScrStrucScorePart> m_scoreParts;
    CScoreWindowDoc* m_pDocument = nullptr;
};

// One new document per record, created one after the other through the
// application's new-document command. Always 1.
int ApplyScoreStructure(CScoreStructure4* pStructure, const std::vector<CScrStrucDoc>& documents);

} // namespace qv
