// "Automatic Drum Track": which drum pattern style plays over which measures
// of the score, and which part gets the track. The dialog edits a working
// copy of the score's pattern list (the caller applies it after OK) and lists
// the styles of the three style folders; from the table a built-in style can
// be cloned into the user's folder and a user style deleted. "Modify" and
// "New Pattern" end the dialog with their own results. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Score/DrumPatternList.h"

#include <vector>

namespace Ui {
class CSelectAutoDrumPtrn;
}

namespace qv {

class CPart;
class CScore;

// A style as the table lists it.
struct DrumStyleEntry {
    CString name;
    int nBeats = 1;
    int nMeasures = 1;
    int nGenre = 0;
    BYTE bBuiltIn = 0;
};

class CSelectAutoDrumPtrn : public CDialog, public CSelectAutoDrumPtrnIds {
    Q_OBJECT
public:
    static constexpr int kResultModify = SelectDrumPatternFields::kResultModify;
    static constexpr int kResultNewPattern = SelectDrumPatternFields::kResultNewPattern;

    explicit CSelectAutoDrumPtrn(CScore* pScore, CWnd* pParentWnd = nullptr);
    ~CSelectAutoDrumPtrn() override;

    BOOL OnInitDialog() override;

    virtual void OnStyleSelected();
    virtual void OnCloneStyle();
    virtual void OnDeleteStyle();
    virtual void OnModify();
    virtual void OnNewPattern();
    virtual void OnPartChosen();
    virtual void OnInsert();
    virtual void OnInsertSilents();
    virtual void OnDeleteRange();
    virtual void OnDeleteAll();
    virtual void OnSwapPrev();
    virtual void OnSwapNext();
    virtual void OnRangeSelected();
    virtual void OnBeginChanged();
    virtual void OnEndChanged();

    Ui::CSelectAutoDrumPtrn* Form() const;

    CScore* m_pScore;
    CDrumPatternList m_list;
    CPart* m_pPart = nullptr;
    std::vector<DrumStyleEntry> m_styles;
    // The style "Modify" hands over, loaded with its steps.
    CDrumData m_editedStyle;
    UINT m_nMeasure = 1;
    int m_nBegin = 1;
    int m_nEnd = 1;

private:
    // The style files of the three places, headers only.
    void ListStyles();
    void RefreshStyleTable();
    // The range list again, the selection moved by nOffset rows.
    void RefreshRanges(int nOffset);
    // The spins and swap buttons for the current range.
    void UpdateRangeControls();
    void InsertAt(const CString& strName);
    // The name of the selected table row; empty when none.
    CString SelectedStyle() const;
    const DrumStyleEntry* FindStyle(const CString& strName) const;
    // Selects the range list's row without running its handler.
    void SelectRangeRow(int nRow);

    bool m_bInitialised = false;
};

} // namespace qv
