/*
 * Edits a score's text styles on a working copy and merges the result back without moving any
 * existing index. CTextStylesDlg ties three numberings together: list rows carry working indices
 * as item data, m_indexMap turns a working index into the caller's, and m_nLastCallerStyle
 * separates the caller's entries from the added ones behind them. Each handler reads the current
 * record, changes the copy and stores it, and the preview draws straight from the working table.
 * Two helper dialogs supply a new style's name and the styles picked from the library.
 * CTextStylesEdit runs the dialog and turns its outcome into one transaction.
 */
#include "UI/TextStylesDlg.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Score/ETextStyleLib.h"
#include "Score/Operations/OpScore.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Score.h"
#include "Score/Text.h"
#include "Score/TextLines.h"

#include "ui_TextStylesDlg.h"
#include "ui_TextStylesLibDialog.h"
#include "ui_TextStylesNewDlg.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <cstring>

namespace qv {

namespace {

constexpr int kSampleTextId = 45000;        // "Let's make music!"
constexpr int kCannotDeleteStandardId = 34000;
constexpr int kTextsGoToDefaultId = 34001;
constexpr int kStyleExistsCaptionId = 63061;
constexpr int kOverwriteStyleId = 63062;
constexpr int kStyleSavedId = 63063;
// The font dialog shows the screen's TrueType fonts with their effects.
constexpr DWORD kTextStyleFontFlags = 0x00000001 | 0x00000100 | 0x00040000;
constexpr int kPreviewMargin = 8;

CString LoadStyleString(int nId)
{
    CString strText;
    strText.LoadString(StringId(nId));
    return strText;
}

// A message from the string table with the one "%s" filled in.
CString FormatStyleMessage(int nId, const char* pszName)
{
    const CString strFormat = LoadStyleString(nId);
    CString strText;
    strText.Format(strFormat.GetString(), pszName);
    return strText;
}

// The name into the record: at most 63 bytes, never ending inside a character.
void SetNewStyleName(tagETextStyle* pStyle, const CString& strName)
{
    const char* psz = strName.GetString();
    size_t nLength = std::strlen(psz);
    if (nLength > size_t(CTextStylesDlg::kNameBytes)) {
        nLength = size_t(CTextStylesDlg::kNameBytes);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the
        // character's first byte. With 62 plain bytes and then a three-byte character, the cut at
        // 63 falls inside it and moves to 62, dropping the whole character.
        while (nLength > 0 && (static_cast<unsigned char>(psz[nLength]) & 0xC0) == 0x80)
            --nLength;
    }
    // Clears the name the record had as a copy of another style and leaves the terminating zero
    // behind the new one.
    std::memset(pStyle->name, 0, sizeof(pStyle->name));
    std::memcpy(pStyle->name, psz, nLength);
}

} // namespace

// ---------------------------------------------------------------- preview

CTextCtrl::CTextCtrl() = default;

CTextCtrl::~CTextCtrl() = default;

void CTextCtrl::OnDraw(CDC* pDC)
{
    // The table pointer is set only in the dialog's OnInitDialog; a paint before that draws
    // nothing.
    if (m_pStyles == nullptr)
        return;
    const tagETextStyle* pStyle = m_pStyles->GetStyle(m_nStyle);
    if (pStyle == nullptr)
        return;
    CRect rect;
    GetClientRect(&rect);
    CFont font;
    font.CreateFontIndirect(&pStyle->font);
    CFont* pOldFont = pDC->SelectObject(&font);
    pDC->SetTextColor(pStyle->color);
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(&rect, 0xFFFFFF);
    // Without a sample text the style's own name serves as the sample.
    const CString strText = m_strSample.IsEmpty() ? CString(pStyle->name) : m_strSample;
    const CTextLines lines(strText, m_nStyle);
    CTextDataDrawer drawer(pDC, &lines, m_pStyles, 1.0, 0);
    drawer.Draw(rect.left + kPreviewMargin, rect.top + kPreviewMargin);
    // The local font must leave the device context before its destructor runs at the end of this
    // method.
    pDC->SelectObject(pOldFont);
}

// ---------------------------------------------------------------- new name

CTextStylesNewDlg::CTextStylesNewDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CTextStylesNewDlg>(
        [](Ui::CTextStylesNewDlg& ui, QVQtDialog*) { SetControlID(ui.lineEdit, IDC_NAME, 0); });
}

CTextStylesNewDlg::~CTextStylesNewDlg() = default;

// Carries the name both ways: m_strName fills the field when the dialog opens and receives the
// typed text on OK. OnAddStyle therefore empties it before each run.
void CTextStylesNewDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

// ---------------------------------------------------------------- library

CTextStylesLibDialog::CTextStylesLibDialog(CETextStyleLib* pLibrary, CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd), m_pLibrary(pLibrary)
{
    RegisterFormFactory<Ui::CTextStylesLibDialog>([this](Ui::CTextStylesLibDialog& ui, QVQtDialog*) {
        SetControlID(ui.listWidget, IDC_LIST, 0);
        SetControlID(ui.btnRemove, IDC_REMOVE, 0);
        QObject::connect(ui.btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    });
}

CTextStylesLibDialog::~CTextStylesLibDialog()
{
    // Done here and not left to the base class, because m_list is attached to a control of the
    // window and is destroyed before the base destructor runs.
    DestroyWindow();
}

void CTextStylesLibDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CTextStylesLibDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Both lists belong to one run; what an earlier run picked or removed must not be added again.
    m_selected.clear();
    m_removed.clear();
    FillList();
    return TRUE;
}

void CTextStylesLibDialog::FillList()
{
    m_list.ResetContent();
    for (int i = 0; i < m_pLibrary->GetSize(); ++i)
        m_list.AddString(m_pLibrary->GetAt(i).name);
}

// Takes the selected styles out of the library at once but keeps copies in m_removed, from which
// OnCancel restores them. The list is refilled only at the end, so during the loop library indices
// and row numbers drift apart and the name is the link between them. This needs distinct names, as
// two equal ones would both find the same row.
void CTextStylesLibDialog::OnRemove()
{
    for (int i = 0; i < m_pLibrary->GetSize();) {
        const int nRow = m_list.FindStringExact(-1, m_pLibrary->GetAt(i).name);
        if (nRow < 0)
            break;
        if (m_list.GetSel(nRow) > 0) {
            m_removed.push_back(m_pLibrary->GetAt(i));
            // The next entry moves into place i, so i advances only when nothing was removed. With
            // A, B and C in the library and A and B selected, both are removed at i = 0, and C is
            // then passed over.
            m_pLibrary->RemoveAt(i);
        } else {
            ++i;
        }
    }
    FillList();
}

void CTextStylesLibDialog::OnOK()
{
    // Walks the library and not the rows, which gives m_selected its library order. The records
    // are copied, so they stay valid for OnLoadStyles after the dialog closes.
    for (int i = 0; i < m_pLibrary->GetSize(); ++i) {
        const int nRow = m_list.FindStringExact(-1, m_pLibrary->GetAt(i).name);
        if (nRow < 0)
            break;
        if (m_list.GetSel(nRow) > 0)
            m_selected.push_back(m_pLibrary->GetAt(i));
    }
    CDialog::OnOK();
}

void CTextStylesLibDialog::OnCancel()
{
    // Add puts each removed style back, in the order of removal; their former places are not
    // restored.
    for (const tagETextStyle& style : m_removed)
        m_pLibrary->Add(style);
    m_removed.clear();
    CDialog::OnCancel();
}

// ---------------------------------------------------------------- styles

CTextStylesDlg::CTextStylesDlg(CETextStyleMgr* pStyles, const CString& strSample, CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd), m_pCallerStyles(pStyles), m_strSample(strSample)
{
    m_working = *pStyles;
    // At the start each working index equals the caller's. OnDeleteStyle erases entries, so
    // afterwards m_indexMap[i] is still the caller's index of working style i, for i up to
    // m_nLastCallerStyle.
    for (int i = 0; i < m_working.GetSize(); ++i)
        m_indexMap.push_back(i);
    RegisterFormFactory<Ui::CTextStylesDlg>([this](Ui::CTextStylesDlg& ui, QVQtDialog*) {
        SetControlID(ui.listWidget, IDC_LIST, 0);
        SetControlID(ui.btnAddStyle, IDC_ADD_STYLE, 0);
        SetControlID(ui.btnDeleteStyle, IDC_DELETE_STYLE, 0);
        SetControlID(ui.btnSaveStyle, IDC_SAVE_STYLE, 0);
        SetControlID(ui.btnLoadStyles, IDC_LOAD_STYLES, 0);
        SetControlID(ui.btnModifyStyle, IDC_SELECT_FONT, 0);
        SetControlID(ui.btnSelectColor, IDC_SELECT_COLOR, 0);
        SetControlID(ui.frameTextStyle, IDC_PREVIEW, 0);
        QObject::connect(ui.listWidget, &QListWidget::currentRowChanged, this, [this] { OnSelChangeStyle(); });
        QObject::connect(ui.btnAddStyle, &QPushButton::clicked, this, [this] { OnAddStyle(); });
        QObject::connect(ui.btnDeleteStyle, &QPushButton::clicked, this, [this] { OnDeleteStyle(); });
        QObject::connect(ui.btnSaveStyle, &QPushButton::clicked, this, [this] { OnSaveStyle(); });
        QObject::connect(ui.btnLoadStyles, &QPushButton::clicked, this, [this] { OnLoadStyles(); });
        QObject::connect(ui.btnModifyStyle, &QPushButton::clicked, this, [this] { OnSelectFont(); });
        QObject::connect(ui.btnSelectColor, &QPushButton::clicked, this, [this] { OnSelectColor(); });
        QObject::connect(ui.buttonGroupAttributes, &QButtonGroup::buttonClicked, this, [this] { OnAttributes(); });
        QObject::connect(ui.cbFrameType, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnAttributes(); });
    });
}

CTextStylesDlg::~CTextStylesDlg()
{
    DestroyWindow();
}

void CTextStylesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Control(pDX, IDC_SAVE_STYLE, m_saveButton);
}

BOOL CTextStylesDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    Ui::CTextStylesDlg* pForm = GetDialogWidget()->GetForm<Ui::CTextStylesDlg>();
    pForm->frameTextStyle->SetOwner(&m_preview);
    m_nCount = m_working.GetSize();
    // Working styles up to this index come from the caller, those above it were added in this
    // dialog. It falls by one with each deleted caller style and stays put when styles are added.
    m_nLastCallerStyle = m_nCount - 1;
    int nRow = 0;
    {
        // A row change signalled during filling would run OnSelChangeStyle, which overwrites the
        // very m_nCurrentStyle this loop looks for. If no index matches it, row 0 is selected.
        const QSignalBlocker blocker(pForm->listWidget);
        for (int i = 0; i < m_nCount; ++i) {
            AppendRow(i);
            if (i == m_nCurrentStyle)
                nRow = i;
        }
    }
    m_preview.m_nStyle = int(m_list.GetItemData(nRow));
    m_preview.m_pStyles = &m_working;
    m_preview.m_strSample = m_strSample;
    UpdateButtons();
    {
        const QSignalBlocker blocker(pForm->listWidget);
        m_list.SetCurSel(nRow);
    }
    // Font, colour, frame, saving and loading stay available under the lock. UpdateButtons tests
    // the lock as well, since it sets the Delete button again at every selection change.
    if (m_bStyleLocked) {
        pForm->listWidget->setEnabled(false);
        pForm->btnAddStyle->setEnabled(false);
        pForm->btnDeleteStyle->setEnabled(false);
    }
    // Called by hand because the selection was made with signals blocked; it fills the frame
    // controls and the preview.
    OnSelChangeStyle();
    return TRUE;
}

void CTextStylesDlg::AppendRow(int nWorking)
{
    const int nRow = m_list.AddString(m_working.GetAt(nWorking).name);
    // The working index is kept with the row, so handlers go from row to style through the item
    // data. OnDeleteStyle has to renumber it.
    m_list.SetItemData(nRow, DWORD_PTR(nWorking));
}

void CTextStylesDlg::UpdateButtons()
{
    // Styles below TEXT_STYLE_STANDARD_COUNT, and -1 for no selection, count as not the user's, so
    // they can be neither deleted nor saved.
    const BOOL bUserStyle = m_nCurrentStyle >= TEXT_STYLE_STANDARD_COUNT;
    if (CWnd* pDelete = GetDlgItem(IDC_DELETE_STYLE))
        pDelete->EnableWindow(bUserStyle && !m_bStyleLocked);
    m_saveButton.EnableWindow(bUserStyle);
    m_preview.m_nStyle = m_nCurrentStyle;
    m_preview.Invalidate(TRUE);
}

void CTextStylesDlg::Repaint()
{
    m_preview.Invalidate(TRUE);
    Invalidate(TRUE);
}

tagETextStyle CTextStylesDlg::CurrentRecord() const
{
    const int nIndex = m_nCurrentStyle >= 0 && m_nCurrentStyle < m_working.GetSize() ? m_nCurrentStyle : 0;
    return m_working.GetAt(nIndex);
}

void CTextStylesDlg::StoreCurrentRecord(const tagETextStyle& style)
{
    if (m_nCurrentStyle >= 0 && m_nCurrentStyle < m_working.GetSize())
        m_working.SetAt(m_nCurrentStyle, style);
}

void CTextStylesDlg::OnSelChangeStyle()
{
    const int nRow = m_list.GetCurSel();
    m_nCurrentStyle = nRow >= 0 ? int(m_list.GetItemData(nRow)) : -1;
    m_preview.m_nStyle = m_nCurrentStyle;
    const tagETextStyle style = CurrentRecord();
    if (QVQtDialog* pWidget = GetDialogWidget()) {
        Ui::CTextStylesDlg* pForm = pWidget->GetForm<Ui::CTextStylesDlg>();
        const QSignalBlocker boxBlocker(pForm->checkBoxFrame);
        // Setting the index emits currentIndexChanged, which would run OnAttributes and write to
        // the record that is only being shown.
        const QSignalBlocker typeBlocker(pForm->cbFrameType);
        const bool bFramed = (style.frameFlags & TEXT_STYLE_FRAME) != 0;
        pForm->checkBoxFrame->setChecked(bFramed);
        // Bits 1 and 2 of the flags hold the frame type: type 2 is stored as 2 << 1 = 4 and read
        // back as (4 >> 1) & 3 = 2.
        pForm->cbFrameType->setCurrentIndex(int((style.frameFlags >> 1) & 3));
        pForm->cbFrameType->setEnabled(bFramed);
    }
    UpdateButtons();
    Repaint();
}

void CTextStylesDlg::OnAttributes()
{
    QVQtDialog* pWidget = GetDialogWidget();
    if (pWidget == nullptr)
        return;
    Ui::CTextStylesDlg* pForm = pWidget->GetForm<Ui::CTextStylesDlg>();
    const bool bFramed = pForm->checkBoxFrame->isChecked();
    tagETextStyle style = CurrentRecord();
    // Replaces the low three bits, frame flag and type, and keeps the others. The type is stored
    // even with the frame off, so ticking the box again brings it back.
    style.frameFlags = (style.frameFlags & ~DWORD(7)) | (bFramed ? TEXT_STYLE_FRAME : 0)
                       | (DWORD(pForm->cbFrameType->currentIndex() & 3) << 1);
    pForm->cbFrameType->setEnabled(bFramed);
    StoreCurrentRecord(style);
    Repaint();
}

bool CTextStylesDlg::ChooseFont(tagETextStyle* pStyle)
{
    // The dialog works on a copy of the font, so Cancel leaves the caller's record unchanged.
    LOGFONT font = pStyle->font;
    CFontDialog dialog(&font, kTextStyleFontFlags);
    dialog.m_cf.rgbColors = pStyle->color;
    if (dialog.DoModal() != IDOK)
        return false;
    pStyle->font = font;
    pStyle->color = dialog.m_cf.rgbColors;
    return true;
}

void CTextStylesDlg::OnSelectFont()
{
    tagETextStyle style = CurrentRecord();
    if (ChooseFont(&style))
        StoreCurrentRecord(style);
    UpdateButtons();
    Repaint();
}

void CTextStylesDlg::OnSelectColor()
{
    tagETextStyle style = CurrentRecord();
    CColorDialog dialog(style.color);
    if (dialog.DoModal() == IDOK) {
        style.color = dialog.GetColor();
        StoreCurrentRecord(style);
    }
    UpdateButtons();
    Repaint();
}

// The new style starts as a copy of the current one, so it also takes over the frame settings. The
// font is chosen first, then the name; Cancel in either dialog adds nothing.
void CTextStylesDlg::OnAddStyle()
{
    tagETextStyle style = CurrentRecord();
    if (!ChooseFont(&style))
        return;
    CTextStylesNewDlg nameDialog;
    for (;;) {
        nameDialog.m_strName.Empty();
        if (nameDialog.DoModal() != IDOK)
            return;
        const QString strName = nameDialog.m_strName.ToQString();
        // An empty name, or one that differs from an existing name only in case, opens the name
        // dialog again with an empty field.
        bool bTaken = strName.isEmpty();
        for (int i = 0; i < m_working.GetSize() && !bTaken; ++i)
            bTaken = strName.compare(QString::fromUtf8(m_working.GetAt(i).name), Qt::CaseInsensitive) == 0;
        if (!bTaken)
            break;
    }
    SetNewStyleName(&style, nameDialog.m_strName);
    m_working.Add(style);
    ++m_nCount;
    // m_nCount follows the size of the working table, so the style just added has index m_nCount -
    // 1. Selecting the row of the same number below relies on the rows standing in working order.
    AppendRow(m_nCount - 1);
    if (!m_bStyleLocked) {
        const QSignalBlocker blocker(m_list.GetSafeHwnd());
        m_list.SetCurSel(m_nCount - 1);
    }
    OnSelChangeStyle();
}

void CTextStylesDlg::OnDeleteStyle()
{
    const tagETextStyle style = CurrentRecord();
    if (m_nCurrentStyle < TEXT_STYLE_STANDARD_COUNT) {
        AfxMessageBox(FormatStyleMessage(kCannotDeleteStandardId, style.name), MB_ICONEXCLAMATION);
        return;
    }
    // A notice only: it has no Cancel, and the deletion goes ahead after it.
    AfxMessageBox(FormatStyleMessage(kTextsGoToDefaultId, style.name), MB_OK | MB_ICONEXCLAMATION);
    const int nDeleted = m_nCurrentStyle;
    // Only a caller's style is reported as deleted; one added here just disappears. With eight
    // caller styles, deleting 6 records 6, leaves the map as 0 to 5 and 7, and lowers the boundary
    // to 6. Deleting working index 6 again then records 7.
    if (nDeleted <= m_nLastCallerStyle) {
        m_deletedStyles.push_back(m_indexMap[size_t(nDeleted)]);
        m_indexMap.erase(m_indexMap.begin() + nDeleted);
        --m_nLastCallerStyle;
    }
    m_working.RemoveAt(nDeleted);
    // Removing the row can change the current row, and OnSelChangeStyle must not run while the
    // item data still holds the old numbers.
    const QSignalBlocker blocker(m_list.GetSafeHwnd());
    const int nRow = m_list.GetCurSel();
    m_list.DeleteString(UINT(nRow));
    --m_nCount;
    for (int i = 0; i < m_list.GetCount(); ++i) {
        const int nWorking = int(m_list.GetItemData(i));
        if (nWorking > nDeleted)
            m_list.SetItemData(i, DWORD_PTR(nWorking - 1));
    }
    // The row that moved up takes the selection; after the last row is deleted, the one before it
    // does.
    m_list.SetCurSel(nRow < m_list.GetCount() ? nRow : nRow - 1);
    OnSelChangeStyle();
}

void CTextStylesDlg::OnSaveStyle()
{
    const tagETextStyle style = CurrentRecord();
    // Built afresh for each save or load, so the dialog holds no library of its own between calls.
    CETextStyleLib library;
    const int nFound = library.FindByName(CString(style.name));
    if (nFound >= 0) {
        const CString strCaption = LoadStyleString(kStyleExistsCaptionId);
        if (MessageBox(FormatStyleMessage(kOverwriteStyleId, style.name), strCaption, MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return;
        library.SetAt(nFound, style);
    } else {
        library.Add(style);
    }
    AfxMessageBox(FormatStyleMessage(kStyleSavedId, style.name), MB_OK);
}

void CTextStylesDlg::OnLoadStyles()
{
    CETextStyleLib library;
    CTextStylesLibDialog dialog(&library);
    if (dialog.DoModal() != IDOK)
        return;
    const int nRow = m_list.GetCurSel();
    for (const tagETextStyle& style : dialog.m_selected) {
        // The working table grows inside the loop, so a style picked twice in equal form is also
        // added only once.
        if (m_working.FindEqual(style) >= 0)
            continue;
        m_working.Add(style);
        ++m_nCount;
        AppendRow(m_nCount - 1);
    }
    if (!m_bStyleLocked) {
        const QSignalBlocker blocker(m_list.GetSafeHwnd());
        m_list.SetCurSel(nRow);
    }
    // Adding rows leaves the former row selected; this refreshes the controls for it. The loaded
    // styles lie above m_nLastCallerStyle, so OK appends them like new ones.
    OnSelChangeStyle();
}

void CTextStylesDlg::OnOK()
{
    // Taken before anything is appended, because the index of a chosen new style is counted from
    // the old size.
    const int nCallerCount = m_pCallerStyles->GetSize();
    for (int nRow = 0; nRow < m_list.GetCount(); ++nRow) {
        const int nWorking = int(m_list.GetItemData(nRow));
        if (nWorking > m_nLastCallerStyle)
            continue;
        // A deleted style has no row and no map entry, so its record in the caller's table is
        // simply not written.
        const int nCaller = m_indexMap[size_t(nWorking)];
        if (nCaller >= 0 && nCaller < nCallerCount)
            m_pCallerStyles->SetAt(nCaller, m_working.GetAt(nWorking));
    }
    for (int nWorking = m_nLastCallerStyle + 1; nWorking < m_working.GetSize(); ++nWorking)
        m_pCallerStyles->Add(m_working.GetAt(nWorking));
    if (m_nCurrentStyle >= 0 && m_nCurrentStyle <= m_nLastCallerStyle)
        m_nChosenStyle = m_indexMap[size_t(m_nCurrentStyle)];
    else if (m_nCurrentStyle > m_nLastCallerStyle && m_nCurrentStyle < m_working.GetSize())
        m_nChosenStyle = nCallerCount + m_nCurrentStyle - m_nLastCallerStyle - 1;
    else
        m_nChosenStyle = -1;
    m_working.RemoveAll();
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- applying

CTextStylesEdit::CTextStylesEdit(CScore* pScore, CTransaction* pTransaction)
    : m_pScore(pScore), m_pTransaction(pTransaction)
{
}

int CTextStylesEdit::Run(int nCurrentStyle, BOOL bStyleLocked)
{
    // A copy of the score's table, which the dialog changes on OK; the score keeps its own until
    // the operation below runs.
    CETextStyleMgr styles(m_pScore->GetTextStyles());
    const CString strSample = LoadStyleString(kSampleTextId);
    CTextStylesDlg dialog(&styles, strSample);
    dialog.m_nCurrentStyle = nCurrentStyle;
    dialog.m_bStyleLocked = bStyleLocked;
    if (dialog.DoModal() != IDOK)
        return -1;
    const int nChosen = dialog.GetChosenStyle();
    // Begun only after OK, so Cancel leaves no undo step.
    m_pTransaction->Begin(IDS_UNDO_CHANGE_TEXT_STYLES);
    // These indices are those of the score's table. They stay valid throughout, since the dialog
    // never shortens that table.
    for (int nStyle : dialog.m_deletedStyles)
        m_pScore->ResetTextStyleUndoable(m_pTransaction, nStyle);
    m_pTransaction->Execute(new COpScoreTextStylesChange(m_pScore, styles));
    // Follows the table change because the chosen style may be a new one, whose index exists only
    // in the replaced table.
    if (nChosen >= 0 && nChosen < styles.GetSize())
        m_pScore->SetSelectedTextsStyleUndoable(m_pTransaction, nChosen);
    m_pTransaction->End();
    return nChosen;
}

} // namespace qv
