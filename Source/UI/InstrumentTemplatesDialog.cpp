/*
 * Edits a set of instrument templates (name, abbreviation, sound, transposition, colour) in a list
 * with a strip of colour swatches beside it. m_templates holds the set; the list's rows carry only
 * the colours, and row i belongs to template i. A mouse press goes through eventFilter to
 * OnLButtonDownAt, which has BeginEdit lay one of four hidden editors over the cell; CommitEdit
 * writes the value back and EndEdit hides the editor. No flag marks a running edit: a visible
 * editor does. EditScoreInstrumentTemplates runs the dialog on a copy and changes the score only
 * after OK.
 */
#include "UI/InstrumentTemplatesDialog.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Score/InstrumentNames.h"
#include "Score/Operations/OpScore.h"
#include "Score/Operations/Transaction.h"
#include "Score/Score.h"
#include "UI/Theme.h"

#include "ui_InstrumentTemplatesDialog.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <string>

namespace qv {

namespace {

// Bank kinds the two hidden carriers can hold: melodic 0..6, drums 7..12.
constexpr int kTemplatesFirstMelodicBank = 0;
constexpr int kTemplatesMelodicBanks = 7;
constexpr int kTemplatesFirstDrumBank = 7;
constexpr int kTemplatesDrumBanks = 6;
constexpr int kTemplatesTransposeRange = 24; // the transposition list runs 24 .. -24
constexpr int kTemplatesNameLength = INSTRUMENT_NAME_SIZE - 1;
constexpr int kTemplatesAbbreviationLength = INSTRUMENT_ABBREVIATION_SIZE - 1;
constexpr int kTemplatesAbbreviationFromName = 3;
// DT_NOPREFIX shows an & in a name as it is instead of underlining the next letter.
constexpr UINT kTemplatesTextFormat = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;
// "Change score voices"

// The first bytes of a UTF-8 text, never cutting a character in two.
std::string TemplatesUtf8Prefix(const char* pszText, size_t nBytes)
{
    std::string text(pszText);
    if (text.size() <= nBytes)
        return text;
    // text[nBytes] is the first byte cut off. While it is a continuation byte (10xxxxxx) the cut
    // falls inside a character and moves left: "Flöte" cut at 3 would split the ö, held in bytes 2
    // and 3, so only the 2 bytes "Fl" are kept.
    while (nBytes > 0 && (static_cast<unsigned char>(text[nBytes]) & 0xC0) == 0x80)
        --nBytes;
    return text.substr(0, nBytes);
}

} // namespace

// ---------------------------------------------------------------- swatches

void CVoiceColorsStatic::OnDraw(CDC* pDC)
{
    Ui::CInstrumentTemplatesDlg* pForm = m_pDialog->Form();
    if (pForm == nullptr || pDC == nullptr)
        return;
    // Draws only rows in view: it starts at the list's top row and stops at the first that begins
    // below the strip. Colours come from the list's item data, not from the templates, so one just
    // picked shows before OK writes it to its template.
    QWidget* pStrip = pForm->colorsFrame;
    const int nOffset = m_pDialog->StripOffset();
    CVoiceColorsListBox& list = m_pDialog->GetList();
    for (int nRow = std::max(0, list.GetTopIndex()); nRow < list.GetCount(); ++nRow) {
        CRect item;
        list.GetItemRect(nRow, &item);
        if (item.top + nOffset >= pStrip->height())
            break;
        // Item rectangles are in list coordinates; nOffset moves them to the strip's. A row from
        // 20 to 39 with an offset of 5 gives a swatch from 27 to 45.
        const CRect swatch(4, item.top + nOffset + 2, pStrip->width() - 4, item.bottom + nOffset + 1);
        pDC->FillSolidRect(&swatch, COLORREF(list.GetItemData(nRow)) & 0xFFFFFF);
    }
}

// ---------------------------------------------------------------- dialog

CInstrumentTemplatesDialog::CInstrumentTemplatesDialog(CWnd* pParentWnd) : CDialog(IDD, pParentWnd), m_colors(this)
{
    // The set starts with the defaults; EditScoreInstrumentTemplates puts the score's own set in
    // their place before the dialog runs.
    LoadDefaultInstrumentTemplates(&m_templates);
    RegisterFormFactory<Ui::CInstrumentTemplatesDlg>([this](Ui::CInstrumentTemplatesDlg& ui, QVQtDialog* pDialog) {
        const struct {
            QWidget* pWidget;
            int nID;
        } ids[] = {
            {ui.labelName, IDC_LABEL_NAME},       {ui.labelAbbr, IDC_LABEL_ABBR},
            {ui.labelInstrument, IDC_LABEL_INSTRUMENT}, {ui.labelTranspose, IDC_LABEL_TRANSPOSE},
            {ui.colorsFrame, IDC_COLORS},         {ui.listWidget, IDC_LIST},
            {ui.hiddenEdt2, IDC_TEXT_EDITOR},     {ui.hiddenCmb2, IDC_INSTRUMENT_EDITOR},
            {ui.hiddenCmb9, IDC_DRUM_EDITOR},     {ui.hiddenCmb7, IDC_TRANSPOSE_EDITOR},
            {ui.btnAdd, IDC_ADD},                 {ui.btnDefault, IDC_DEFAULT},
            {ui.btnResetDefault, IDC_RESET_DEFAULT}, {ui.checkBoxApplySettings, IDC_APPLY_TO_FUTURE},
            {ui.comboBoxInstrument, IDC_MELODIC_BANK}, {ui.hiddenCmb8, IDC_DRUM_BANK},
        };
        for (const auto& entry : ids)
            SetControlID(entry.pWidget, entry.nID, 0);
        // The cell editors stand over the list's cells, not in the layout;
        // they share the list's container so that disabling the list while
        // a cell is edited leaves them working.
        for (QWidget* pEditor : std::initializer_list<QWidget*>{ui.hiddenEdt2, ui.hiddenCmb2, ui.hiddenCmb9, ui.hiddenCmb7}) {
            ui.listLayout->removeWidget(pEditor);
            pEditor->hide();
        }
        // This makes 49 entries, where index i stands for 24 - i: index 0 is 24, index 24 is 0 and
        // index 48 is -24. BeginEdit and CommitEdit rely on this.
        for (int i = 0; i <= 2 * kTemplatesTransposeRange; ++i)
            ui.hiddenCmb7->addItem(QString::number(kTemplatesTransposeRange - i));
        // HitTestColorStrip measures the first two rows and takes the others to be the same
        // height.
        ui.listWidget->setUniformItemSizes(true);
        ui.listWidget->viewport()->installEventFilter(this);
        ui.colorsFrame->installEventFilter(this);
        pDialog->installEventFilter(this);
        QObject::connect(ui.btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
        QObject::connect(ui.btnDefault, &QPushButton::clicked, this, [this] { OnDefault(); });
        QObject::connect(ui.btnResetDefault, &QPushButton::clicked, this, [this] { OnResetDefault(); });
        QObject::connect(ui.hiddenCmb8, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnDrumBankChanged(); });
        QObject::connect(ui.listWidget, &QListWidget::currentRowChanged, this, [this] { OnListChanged(); });
        // The strip places its swatches by the list's scroll position, so it has to be repainted
        // when the list scrolls.
        QObject::connect(ui.listWidget->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnListChanged(); });
    });
}

CInstrumentTemplatesDialog::~CInstrumentTemplatesDialog()
{
    // The window goes while m_colors, m_list and the labels bound to its controls still exist;
    // members are destroyed only after this body.
    DestroyWindow();
}

Ui::CInstrumentTemplatesDlg* CInstrumentTemplatesDialog::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CInstrumentTemplatesDlg>() : nullptr;
}

CString CInstrumentTemplatesDialog::DefaultsPath()
{
    return GetAppDataPath(CString(kDefaultsFileName));
}

void CInstrumentTemplatesDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COLORS, m_colors);
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_LABEL_NAME, m_labelName);
    DDX_Control(pDX, IDC_LABEL_ABBR, m_labelAbbr);
    DDX_Control(pDX, IDC_LABEL_INSTRUMENT, m_labelInstrument);
    DDX_Control(pDX, IDC_LABEL_TRANSPOSE, m_labelTranspose);
}

BOOL CInstrumentTemplatesDialog::OnInitDialog()
{
    // The base class comes first: its data exchange binds m_list and m_colors, which the lines
    // below use.
    CDialog::OnInitDialog();
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr)
        return TRUE;
    pForm->colorsFrame->SetOwner(&m_colors);
    m_list.EnableOwnerDraw();
    pForm->comboBoxInstrument->clear();
    for (int nKind = kTemplatesFirstMelodicBank; nKind < kTemplatesFirstMelodicBank + kTemplatesMelodicBanks; ++nKind)
        pForm->comboBoxInstrument->addItem(QString::fromUtf8(GetBankName(nKind).GetString()));
    // A damaged file may give kinds the bank table does not have: the
    // carriers then hold the usual kinds, and the set gets those back.
    const int nMelodic = m_templates.GetMelodicBank() - kTemplatesFirstMelodicBank;
    // Bank kinds become list indexes: drum kind 9 gives 9 - 7 = 2. An index outside 0..5, as 13
    // for kind 20, falls back to 0 below.
    const int nDrums = m_templates.GetDrumBank() - kTemplatesFirstDrumBank;
    pForm->comboBoxInstrument->setCurrentIndex(nMelodic >= 0 && nMelodic < kTemplatesMelodicBanks ? nMelodic : 0);
    {
        // The signal is held back so that OnDrumBankChanged does not run halfway through. It is
        // called once below, which also covers an index that did not change and so would send no
        // signal.
        const QSignalBlocker blocker(pForm->hiddenCmb8);
        pForm->hiddenCmb8->setCurrentIndex(nDrums >= 0 && nDrums < kTemplatesDrumBanks ? nDrums : 0);
    }
    UpdateAddButton();
    OnInstrumentBankChanged();
    OnDrumBankChanged();
    m_list.SetCurSel(m_list.GetCount() > 0 ? 0 : -1);
    return TRUE;
}

// ---------------------------------------------------------------- rows

void CInstrumentTemplatesDialog::RebuildRows(bool bKeepTop, bool bFallBackToFirst)
{
    // The rows are made anew from m_templates, one per template and in the same order, so the
    // selection and top row are read before ResetContent clears them. With row 9 selected and 6
    // templates left, bFallBackToFirst selects row 0; without it no row is selected here.
    int nCurrent = m_list.GetCurSel();
    const int nTop = m_list.GetTopIndex();
    m_list.ResetContent();
    for (int i = 0; i < m_templates.GetCount(); ++i)
        m_list.AddString(DWORD_PTR(COLORREF(m_templates.GetTemplate(i).colour)));
    if (bFallBackToFirst && (nCurrent <= 0 || nCurrent >= m_list.GetCount()))
        nCurrent = 0;
    if (nCurrent >= 0 && nCurrent < m_list.GetCount())
        m_list.SetCurSel(nCurrent);
    if (bKeepTop && nTop >= 0)
        m_list.SetTopIndex(nTop);
    OnListChanged();
}

// An open editor is committed first, because its index belongs to the names filled in for the old
// bank. Then the set gets the new kind, the rows are rebuilt and the instrument editor is filled
// again. The templates keep their program numbers; only the names shown for them change.
void CInstrumentTemplatesDialog::OnInstrumentBankChanged()
{
    if (IsEditing())
        CommitEdit();
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const int nKind = kTemplatesFirstMelodicBank + std::max(0, pForm->comboBoxInstrument->currentIndex());
    m_templates.SetMelodicBank(nKind);
    RebuildRows(true, false);
    pForm->hiddenCmb2->clear();
    // The index equals the program number, 0..127, so BeginEdit and CommitEdit use one as the
    // other.
    for (int nProgram = 0; nProgram < 128; ++nProgram)
        pForm->hiddenCmb2->addItem(QString::fromUtf8(GetInstrumentName(nProgram, nKind).GetString()));
}

void CInstrumentTemplatesDialog::OnDrumBankChanged()
{
    if (IsEditing())
        CommitEdit();
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const int nKind = kTemplatesFirstDrumBank + std::max(0, pForm->hiddenCmb8->currentIndex());
    m_templates.SetDrumBank(nKind);
    RebuildRows(false, false);
    pForm->hiddenCmb9->clear();
    for (int nKey = 0; nKey < 128; ++nKey)
        pForm->hiddenCmb9->addItem(QString::fromUtf8(GetDrumName(nKey, nKind).GetString()));
}

void CInstrumentTemplatesDialog::OnListChanged()
{
    if (Ui::CInstrumentTemplatesDlg* pForm = Form())
        pForm->colorsFrame->update();
}

// Left edges of columns 1 to 3 in list coordinates, taken from where the heading labels stand, so
// that cells, editors and mouse hits keep to the headings after a resize. Column 0 starts at the
// row's left edge. The fixed numbers hold until the labels stand in rising order.
std::array<int, 3> CInstrumentTemplatesDialog::ColumnEdges() const
{
    std::array<int, 3> edges{160, 240, 350};
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr)
        return edges;
    QWidget* pViewport = pForm->listWidget->viewport();
    QWidget* pWindow = pViewport->window();
    const int nViewportLeft = pViewport->mapTo(pWindow, QPoint(0, 0)).x();
    const QWidget* labels[] = {pForm->labelAbbr, pForm->labelInstrument, pForm->labelTranspose};
    std::array<int, 3> measured{};
    for (size_t i = 0; i < measured.size(); ++i)
        measured[i] = labels[i]->mapTo(pWindow, QPoint(0, 0)).x() - nViewportLeft;
    // Before the form is laid out the labels stand on top of each other.
    if (measured[0] > 0 && measured[0] < measured[1] && measured[1] < measured[2])
        edges = measured;
    return edges;
}

// Counts the edges at or left of x. With edges 160, 240 and 350, x 200 is column 1, x 240 already
// column 2 and x 400 column 3.
int CInstrumentTemplatesDialog::ColumnAt(int x) const
{
    const std::array<int, 3> edges = ColumnEdges();
    int nColumn = 0;
    while (nColumn < 3 && x >= edges[size_t(nColumn)])
        ++nColumn;
    return nColumn;
}

void CInstrumentTemplatesDialog::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct)
{
    if (nIDCtl != IDC_LIST || lpDrawItemStruct == nullptr) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const int nRow = int(lpDrawItemStruct->itemID);
    if (pDC == nullptr || nRow < 0 || nRow >= m_templates.GetCount())
        return;
    DrawTemplateRow(pDC, CRect(lpDrawItemStruct->rcItem), nRow, (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
}

void CInstrumentTemplatesDialog::DrawTemplateRow(CDC* pDC, const CRect& row, int nRow, bool bSelected)
{
    const InstrumentTemplate& item = m_templates.GetTemplate(nRow);
    const bool bPercussion = item.percussion != 0;
    const COLORREF crBack = GetThemeColor(bSelected ? TCR_HIGHLIGHT : TCR_BASE);
    const COLORREF crText =
        bPercussion ? kPercussionColour : GetThemeColor(bSelected ? TCR_HIGHLIGHTED_TEXT : TCR_TEXT);
    pDC->FillSolidRect(&row, crBack);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldText = pDC->SetTextColor(crText);
    // Entries 2 and 3 start empty. A percussion template leaves 3 so and shows its key's name from
    // the drum bank; any other shows its program's name from the melodic bank and its
    // transposition.
    CString texts[4] = {CString(item.name), CString(item.abbreviation)};
    if (bPercussion) {
        texts[2] = GetDrumName(item.program, m_templates.GetDrumBank());
    } else {
        texts[2] = GetInstrumentName(item.program, m_templates.GetMelodicBank());
        texts[3].Format("%d", int(item.transposition));
    }
    const std::array<int, 3> edges = ColumnEdges();
    for (int c = 0; c < 4; ++c) {
        const int nLeft = c == 0 ? row.left : edges[size_t(c - 1)];
        const int nRight = c == 3 ? row.right : edges[size_t(c)];
        CRect cell(nLeft + 2, row.top + 2, nRight - 2, row.bottom);
        if (cell.right > cell.left && !texts[c].IsEmpty())
            pDC->DrawText(texts[c], &cell, kTemplatesTextFormat);
    }
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
}

// ---------------------------------------------------------------- swatch strip

int CInstrumentTemplatesDialog::StripOffset() const
{
    // Added to a list y, this gives a strip y. Both tops are mapped to the window they share: with
    // the list at 90 and the strip at 85 the offset is 5.
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr)
        return 0;
    QWidget* pViewport = pForm->listWidget->viewport();
    return pViewport->mapTo(pViewport->window(), QPoint(0, 0)).y() -
           pForm->colorsFrame->mapTo(pViewport->window(), QPoint(0, 0)).y();
}

// The row whose swatch is at the point, given in window coordinates; -1 outside the strip, below
// the last row or for an empty list. It works from the list's geometry, since the strip keeps no
// rows of its own.
int CInstrumentTemplatesDialog::HitTestColorStrip(QPoint point) const
{
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr || m_list.GetCount() == 0)
        return -1;
    QWidget* pStrip = pForm->colorsFrame;
    const QPoint local = pStrip->mapFrom(pStrip->window(), point);
    if (!pStrip->rect().contains(local))
        return -1;
    CRect first;
    m_list.GetItemRect(0, &first);
    const int nHeight = first.Height() + 1; // right and bottom inclusive
    int nGap = 0;
    if (m_list.GetCount() >= 2) {
        CRect second;
        m_list.GetItemRect(1, &second);
        nGap = std::max(0, int(second.top - first.bottom - 1));
    }
    // Rows are counted from the top row, whose top may lie above the strip.
    CRect top;
    m_list.GetItemRect(std::max(0, m_list.GetTopIndex()), &top);
    const double y = local.y() - StripOffset() - top.top;
    // With rows of 20, top row 5 and y 45 this is 5 + trunc(44.9 / 20) = 7. The 0.1 gives the
    // boundary itself to the row above: y 40 is still row 6, y 41 is row 7.
    int nRow = std::max(0, m_list.GetTopIndex()) + int(std::trunc((y - 0.1) / double(nHeight + nGap)));
    nRow = std::max(nRow, 0);
    return nRow < m_list.GetCount() ? nRow : -1;
}

// ---------------------------------------------------------------- cell editing

bool CInstrumentTemplatesDialog::IsEditing() const
{
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    return pForm != nullptr && (pForm->hiddenEdt2->isVisible() || pForm->hiddenCmb2->isVisible() ||
                                pForm->hiddenCmb7->isVisible() || pForm->hiddenCmb9->isVisible());
}

// Needs m_nEditRow set, and m_nEditColumn too when not started by the mouse. It loads the cell's
// value into the matching editor, lays that over the cell, and turns off the list and the Add
// button until EndEdit. With a row out of range it does nothing.
void CInstrumentTemplatesDialog::BeginEdit(bool bByMouse, int nMouseX)
{
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    const int nRow = m_nEditRow;
    if (pForm == nullptr || nRow < 0 || nRow >= m_templates.GetCount())
        return;
    const int nColumn = bByMouse ? ColumnAt(nMouseX) : m_nEditColumn;
    const InstrumentTemplate& item = m_templates.GetTemplate(nRow);
    QWidget* pEditor = nullptr;
    switch (nColumn) {
    case 0:
    case 1:
        pForm->hiddenEdt2->setMaxLength(nColumn == 0 ? kTemplatesNameLength : kTemplatesAbbreviationLength);
        pForm->hiddenEdt2->setText(QString::fromUtf8(nColumn == 0 ? item.name : item.abbreviation));
        pEditor = pForm->hiddenEdt2;
        break;
    case 2: {
        QComboBox* pCombo = item.percussion != 0 ? pForm->hiddenCmb9 : pForm->hiddenCmb2;
        // The mask keeps the index within the 128 entries whatever number the template holds.
        pCombo->setCurrentIndex(item.program & 0x7F);
        pEditor = pCombo;
        break;
    }
    default:
        // A percussion template sounds as written: no transposition to edit.
        if (item.percussion != 0)
            return;
        // A transposition of -5 is index 24 + 5 = 29; a value outside -24..24 takes the nearest
        // end of the list.
        pForm->hiddenCmb7->setCurrentIndex(
            std::clamp(kTemplatesTransposeRange - item.transposition, 0, 2 * kTemplatesTransposeRange));
        pEditor = pForm->hiddenCmb7;
        break;
    }
    m_nEditColumn = nColumn;
    pForm->btnAdd->setEnabled(false);
    QListWidget* pList = pForm->listWidget;
    const QRect item_rect = pList->visualItemRect(pList->item(nRow));
    const std::array<int, 3> edges = ColumnEdges();
    const int nLeft = nColumn == 0 ? item_rect.left() : edges[size_t(nColumn - 1)];
    const int nRight = nColumn == 3 ? item_rect.right() : edges[size_t(nColumn)];
    const QPoint origin = pList->viewport()->mapTo(pForm->listWidgetLayout, QPoint(nLeft, item_rect.top()));
    pEditor->setGeometry(origin.x(), origin.y(), std::max(40, nRight - nLeft), item_rect.height() + 3);
    pEditor->show();
    pEditor->raise();
    if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
        pLine->selectAll();
    pEditor->setFocus();
    pEditor->update();
    pList->setEnabled(false);
    m_list.SetCurSel(-1);
}

// Writes the editor's value to the template of m_nEditRow, then ends the edit. Each case checks
// that its editor is visible, so without a running edit nothing is written.
void CInstrumentTemplatesDialog::CommitEdit()
{
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr || m_nEditRow < 0 || m_nEditRow >= m_templates.GetCount())
        return;
    InstrumentTemplate& item = m_templates.GetTemplate(m_nEditRow);
    switch (m_nEditColumn) {
    case 0:
    case 1: {
        if (!pForm->hiddenEdt2->isVisible())
            break;
        // The editor counts characters, the field bytes: the setters cut
        // the text to its field without splitting a character.
        const QByteArray text = pForm->hiddenEdt2->text().toUtf8();
        if (m_nEditColumn == 0)
            item.SetName(text.constData());
        else
            item.SetAbbreviation(text.constData());
        break;
    }
    case 2:
        if (pForm->hiddenCmb9->isVisible())
            item.program = short(std::max(0, pForm->hiddenCmb9->currentIndex()));
        else if (pForm->hiddenCmb2->isVisible())
            item.program = short(std::max(0, pForm->hiddenCmb2->currentIndex()));
        break;
    default:
        if (pForm->hiddenCmb7->isVisible())
            item.transposition = short(kTemplatesTransposeRange - std::max(0, pForm->hiddenCmb7->currentIndex()));
        break;
    }
    EndEdit();
}

// Hides the editors without reading them, so on its own it drops what was typed; OnCancel uses it
// that way. The top row is noted first and set again afterwards, and the edited row, unselected by
// BeginEdit, is selected once more.
void CInstrumentTemplatesDialog::EndEdit()
{
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const int nTop = m_list.GetTopIndex();
    for (QWidget* pEditor : std::initializer_list<QWidget*>{pForm->hiddenEdt2, pForm->hiddenCmb2, pForm->hiddenCmb9, pForm->hiddenCmb7})
        pEditor->hide();
    pForm->listWidget->setEnabled(true);
    m_list.SetTopIndex(nTop);
    if (m_nEditRow >= 0 && m_nEditRow < m_list.GetCount())
        m_list.SetCurSel(m_nEditRow);
    UpdateAddButton();
    pForm->listWidget->setFocus();
    pForm->listWidget->viewport()->update();
    OnListChanged();
}

void CInstrumentTemplatesDialog::UpdateAddButton()
{
    if (Ui::CInstrumentTemplatesDlg* pForm = Form())
        pForm->btnAdd->setEnabled(m_templates.GetCount() < INSTRUMENT_TEMPLATE_MAX && !IsEditing());
}

// ---------------------------------------------------------------- buttons

void CInstrumentTemplatesDialog::OnAdd()
{
    // A new template is added to the set and to the list alike, so that both keep the same rows,
    // and its name is opened for editing at once. The abbreviation is the first 3 bytes of the
    // name, or fewer where a character would be split.
    if (m_templates.GetCount() >= INSTRUMENT_TEMPLATE_MAX || IsEditing())
        return;
    const int nIndex = m_templates.AddTemplate();
    if (nIndex < 0)
        return;
    InstrumentTemplate& item = m_templates.GetTemplate(nIndex);
    item.SetAbbreviation(TemplatesUtf8Prefix(item.name, kTemplatesAbbreviationFromName).c_str());
    item.percussion = 0;
    m_list.AddString(DWORD_PTR(0));
    m_list.SetCurSel(nIndex);
    OnListChanged();
    m_nEditColumn = 0;
    m_nEditRow = nIndex;
    BeginEdit(false);
}

void CInstrumentTemplatesDialog::SaveDefaults() const
{
    // Write failures go unreported: the dialog's set is what counts.
    m_templates.Save(DefaultsPath());
}

// Goes back to the saved defaults. When their file cannot be loaded, the built-in ones take their
// place and are written out, so that a later call can load them.
void CInstrumentTemplatesDialog::OnDefault()
{
    if (IsEditing())
        CommitEdit();
    if (!m_templates.Load(DefaultsPath())) {
        m_templates.ResetToDefaults();
        SaveDefaults();
    }
    RebuildRows(false, true);
    UpdateAddButton();
}

// Unlike OnDefault this does not read the file: the built-in set replaces both the dialog's set
// and the saved one.
void CInstrumentTemplatesDialog::OnResetDefault()
{
    if (IsEditing())
        CommitEdit();
    m_templates.ResetToDefaults();
    SaveDefaults();
    RebuildRows(false, true);
    UpdateAddButton();
}

void CInstrumentTemplatesDialog::OnOK()
{
    // During an edit OK only commits the cell and the dialog stays; the next OK closes it.
    if (IsEditing()) {
        CommitEdit();
        return;
    }
    // Colours picked in the strip are only in the list until here. They go to the templates before
    // SaveDefaults, so that the file gets them too.
    for (int i = 0; i < m_list.GetCount() && i < m_templates.GetCount(); ++i)
        m_templates.GetTemplate(i).colour = int(COLORREF(m_list.GetItemData(i)));
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm != nullptr && pForm->checkBoxApplySettings->isChecked())
        SaveDefaults();
    CDialog::OnOK();
}

// During an edit Cancel drops the editor's value and keeps the dialog open.
void CInstrumentTemplatesDialog::OnCancel()
{
    if (IsEditing()) {
        EndEdit();
        return;
    }
    CDialog::OnCancel();
}

// ---------------------------------------------------------------- mouse

void CInstrumentTemplatesDialog::OnLButtonDownAt(QPoint point)
{
    // The point is in window coordinates. A press first commits a running edit, then opens the
    // cell under it or selects the row of the swatch it hit.
    Ui::CInstrumentTemplatesDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    if (IsEditing())
        CommitEdit();
    QWidget* pViewport = pForm->listWidget->viewport();
    const QPoint inList = pViewport->mapFrom(pViewport->window(), point);
    if (pViewport->rect().contains(inList)) {
        if (QListWidgetItem* pItem = pForm->listWidget->itemAt(inList)) {
            const int nRow = pForm->listWidget->row(pItem);
            if (m_list.GetCurSel() != nRow)
                m_list.SetCurSel(nRow);
            m_nEditRow = nRow;
            BeginEdit(true, inList.x());
        }
    }
    const int nSwatchRow = HitTestColorStrip(point);
    if (nSwatchRow >= 0) {
        pForm->listWidget->setFocus();
        m_list.SetCurSel(nSwatchRow);
    }
}

void CInstrumentTemplatesDialog::OnLButtonDblClkAt(QPoint point)
{
    const int nRow = HitTestColorStrip(point);
    if (nRow < 0)
        return;
    CColorDialog dialog(COLORREF(m_list.GetItemData(nRow)) & 0xFFFFFF, 0, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_list.SetItemData(nRow, DWORD_PTR(dialog.GetColor()));
    OnListChanged();
}

bool CInstrumentTemplatesDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    if (pWidget != nullptr) {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            if (pMouse->button() != Qt::LeftButton)
                break;
            // Each watched widget reports positions of its own, so they are mapped to the window,
            // the coordinates both handlers expect.
            const QPoint point = pWidget->mapTo(pWidget->window(), pMouse->position().toPoint());
            if (pEvent->type() == QEvent::MouseButtonPress)
                OnLButtonDownAt(point);
            else
                OnLButtonDblClkAt(point);
            // The list takes no press of its own: its row and editor are set.
            if (Ui::CInstrumentTemplatesDlg* pForm = Form(); pForm != nullptr && pWatched == pForm->listWidget->viewport())
                return true;
            break;
        }
        case QEvent::Resize:
            // A resize moves the cells under a running edit: it commits first.
            if (pWatched == GetDialogWidget() && IsEditing())
                CommitEdit();
            break;
        default:
            break;
        }
    }
    return CDialog::eventFilter(pWatched, pEvent);
}

// ---------------------------------------------------------------- openers

bool EditScoreInstrumentTemplates(CScore* pScore, CTransaction* pTransaction, CWnd* pParentWnd)
{
    if (pScore == nullptr || pTransaction == nullptr)
        return false;
    CInstrumentTemplatesDialog dialog(pParentWnd);
    // The dialog works on this copy, so Cancel leaves the score as it was. OK changes the score
    // through a single operation between Begin and End, even when no value was edited.
    dialog.m_templates = pScore->GetInstrumentTemplates();
    if (dialog.DoModal() != IDOK)
        return false;
    pTransaction->Begin(IDS_UNDO_CHANGE_SCORE_VOICES);
    pTransaction->Execute(new COpScoreVoicesChange(pScore, dialog.m_templates));
    pTransaction->End();
    return true;
}

} // namespace qv
