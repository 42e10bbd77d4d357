// CScoreClipboard: copied music held inside the program. A copy writes the
// selected material of a part through the ROZ writer into memory, reads it
// back as a real, linked part of a private score, trims the columns and
// staves that carry nothing and gives every object a new id. A paste asks
// that part's systems or measures to paste themselves into the target
// through the transaction, so that the paste, the text styles and
// instrument templates it brings along included, is one undo step.
#pragma once

#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"

#include <functional>
#include <memory>

namespace qv {

class CETextStyleMgr;
class CInstrumentTemplateSet;
class CMeasure;
class CPart;
class CScratchDocument;
class CScore;
class CStaff;
class CSystemManager;
class CTransaction;

class CScoreClipboard : public CPasteAssociationsMap {
public:
    // Asked before a paste at a barline while the show-dialog flag and the
    // application's setting are on; false cancels the paste.
    using OptionsPrompt = std::function<bool(CScoreClipboard&)>;

    CScoreClipboard();
    ~CScoreClipboard();
    CScoreClipboard(const CScoreClipboard&) = delete;
    CScoreClipboard& operator=(const CScoreClipboard&) = delete;

    // The clipboard of the score view's Copy, Cut and Paste: one for the
    // program, made on first use and destroyed with the application object.
    static CScoreClipboard& ForApplication();

    bool IsEmpty() const { return m_pPart == nullptr; }
    CPart* GetPart() const { return m_pPart; }
    CScore* GetScore() const { return m_pScore; }
    PasteOptions& GetOptions() { return m_options; }
    bool GetShowDialog() const { return m_bShowDialog; }
    void SetShowDialog(bool bShow) { m_bShowDialog = bShow; }
    void SetOptionsPrompt(OptionsPrompt prompt) { m_prompt = std::move(prompt); }

    // The number of parts of the score with a selection (after each part
    // commits its selection); a copy takes exactly one.
    static int CountPartsWithSelection(CScore* pScore);
    // Copies the selection of the part; with bTrimSystems the leading and
    // trailing columns that carry nothing are left out, with bTrimStaves
    // the staves that carry nothing. A copy that keeps no staff or no
    // column leaves the clipboard empty.
    void CopyPart(CPart* pPart, bool bTrimSystems, bool bTrimStaves);
    // As CopyPart, keeping only the staff of that index.
    void CopyStaff(CPart* pPart, bool bTrimSystems, int nStaffIndex);
    void Clear();

    // Whole columns at a system index of the target part, as one step
    // "Paste"; nReplace non-zero replaces the bars there. False when
    // nothing was pasted (empty clipboard, cancelled options).
    bool PasteAtBarline(CSystemManager* pTarget, int nIndex, CTransaction* pTransaction, int nReplace);
    // The music into existing measures, its first note at x (0 to 0x8000)
    // of the measure, inside the caller's step.
    bool PasteAtPosition(CMeasure* pTarget, int x, CTransaction* pTransaction, int nReplace);
    // The clipboard's first staff into the target staff from that system
    // on (columns added as needed), with the caller's options, inside the
    // caller's step.
    bool PasteStaff(CStaff* pTarget, CTransaction* pTransaction, const PasteOptions& options, int nReplace,
                    int nSystemIndex = 0);
    // Every multi-measure rest of the clipboard part becomes single columns.
    void ExpandMultiRests();

private:
    // Reads the part (or its selection) into the private score.
    bool LoadPart(CPart* pPart, bool bSelectionOnly);
    // Ids from the private score's counter; an empty copy is cleared.
    void FinishCopy();
    // Runs the change on the private part in a transaction that applies
    // at once and keeps no history.
    template <class Change>
    void ChangePrivatePart(Change change);
    // Spanners with a marker before the first or after the last note of
    // their staff go.
    void TrimSpannerEnds();
    void DropEmptySystems();
    void DropEmptyStaves();
    // Text styles of the clipboard score enter the target score (one atom).
    void MergeTextStyles(CScore* pTarget, CTransaction* pTransaction);
    // The pasted texts take their target styles, and merged styles that
    // nothing pasted uses leave the table again (before: the table as it
    // was before the merge).
    void CompactTextStyles(CScore* pTarget, CTransaction* pTransaction, const CETextStyleMgr& before);
    // The same for instrument templates and the staves that use them.
    void MergeTemplates(CScore* pTarget, CTransaction* pTransaction);
    void CompactTemplates(CSystemManager* pTarget, CTransaction* pTransaction, const CInstrumentTemplateSet& before);

    bool m_bShowDialog = true;
    PasteOptions m_options;
    std::unique_ptr<CScratchDocument> m_pDocument;
    CScore* m_pScore = nullptr;
    CPart* m_pPart = nullptr;
    OptionsPrompt m_prompt;
    std::map<int, int> m_styleMap;
    std::set<int> m_usedStyles;
};

} // namespace qv
