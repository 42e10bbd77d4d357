// The instrument-templates dialog: a score's instrument templates in a
// four-column list (name, abbreviation, instrument, transposition) edited
// in place, with an editor appearing over the clicked cell, and a strip of
// colour swatches beside the rows (the templates' colours, changed with a
// colour dialog on double-click). Percussion templates are drawn in red
// with drum names. Buttons add a template, load the user's saved defaults
// or restore the built-in ones; the check box saves the edited set as the
// user's defaults ("instemp.def") on OK.
//
// The opener copies the set to edit into m_templates, runs the dialog and,
// after IDOK, takes m_templates back (into the score through an undo step).
// The dialog changes nothing but its own copy and that file.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/InstrumentTemplates.h"

#include <array>

namespace Ui {
class CInstrumentTemplatesDlg;
}

namespace qv {

class CInstrumentTemplatesDialog;
class CScore;
class CTransaction;

// The template rows: no strings, each row's item data the template's colour.
class CVoiceColorsListBox : public CListBox {
public:
    CVoiceColorsListBox() { m_bHasStrings = false; }
};

// The swatches beside the rows, one per visible row in the row's colour.
class CVoiceColorsStatic : public CStatic {
public:
    explicit CVoiceColorsStatic(CInstrumentTemplatesDialog* pDialog) : m_pDialog(pDialog) {}
    void OnDraw(CDC* pDC) override;

private:
    CInstrumentTemplatesDialog* m_pDialog;
};

class CInstrumentTemplatesDialog : public CDialog, public CInstrumentTemplatesDialogIds {
    Q_OBJECT
public:
    // The file of the user's defaults in the application-data folder.
    static constexpr const char* kDefaultsFileName = "instemp.def";
    // Red: the text of a percussion template's row.
    static constexpr COLORREF kPercussionColour = 0x0000FF;

    explicit CInstrumentTemplatesDialog(CWnd* pParentWnd = nullptr);
    ~CInstrumentTemplatesDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // While a cell is edited: OK commits it and Cancel drops it, and the
    // dialog stays open.
    void OnOK() override;
    void OnCancel() override;
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) override;

    virtual void OnAdd();
    virtual void OnDefault();
    virtual void OnResetDefault();
    virtual void OnDrumBankChanged();
    virtual void OnInstrumentBankChanged();
    virtual void OnListChanged();
    // Points in the dialog's coordinates.
    virtual void OnLButtonDownAt(QPoint point);
    virtual void OnLButtonDblClkAt(QPoint point);

    bool IsEditing() const;
    // The row of the swatch under a point of the dialog; -1 for none.
    int HitTestColorStrip(QPoint point) const;
    // The column (0..3) of a point of the list's viewport.
    int ColumnAt(int x) const;
    Ui::CInstrumentTemplatesDlg* Form() const;
    CVoiceColorsListBox& GetList() { return m_list; }

    // In and out: the set edited (the built-in defaults until the opener sets it).
    CInstrumentTemplateSet m_templates;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    friend class CVoiceColorsStatic;

    void BeginEdit(bool bByMouse, int nMouseX = 0);
    void CommitEdit();
    void EndEdit();
    void RebuildRows(bool bKeepTop, bool bFallBackToFirst);
    void DrawTemplateRow(CDC* pDC, const CRect& row, int nRow, bool bSelected);
    // The left edges of columns 1..3 in the list's viewport, from the header labels.
    std::array<int, 3> ColumnEdges() const;
    // The list viewport's top in the swatch strip's coordinates.
    int StripOffset() const;
    void UpdateAddButton();
    void SaveDefaults() const;
    static CString DefaultsPath();

    CVoiceColorsListBox m_list;
    CVoiceColorsStatic m_colors;
    CStatic m_labelName;
    CStatic m_labelAbbr;
    CStatic m_labelInstrument;
    CStatic m_labelTranspose;
    int m_nEditColumn = 0;
    int m_nEditRow = 0;
};

// The score's instrument templates edited in the dialog; OK puts the edited
// set into the score as one step "Change score voices" that Undo reverses.
// True when the score was changed. The callers refresh their views.
bool EditScoreInstrumentTemplates(CScore* pScore, CTransaction* pTransaction, CWnd* pParentWnd);

} // namespace qv
