/*
 * Lets the user pick drum styles and lay them out as measure ranges for a part of the score. The
 * style files found go into m_styles, which fills the style table; the ranges live in m_list,
 * which the range list box and the Begin and End spins mirror. An edit changes m_list first and
 * then calls RefreshRanges, which rebuilds the list box, hands the selected row back to m_list
 * through OnRangeSelected and updates the spins. The widgets count measures from 1, m_list from 0.
 * The refresh methods block the widgets' signals, so that filling them does not run the edit
 * handlers again.
 */
#include "UI/SelectAutoDrumPtrn.h"

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Windows/WndHandles.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include "ui_SelectAutoDrumPtrn.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSignalBlocker>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// The highest number the measure spins take, counted from 1; in m_list the same measure is 998.
constexpr int kDrumLastMeasureNumber = 999;
// The longest style name taken from the table.
constexpr int kDrumStyleNameLimit = 260;

// A spin box that is shown disabled without its number keeps its room.
void ShowDrumSpin(QSpinBox* pSpin, bool bShown)
{
    QSizePolicy policy = pSpin->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    pSpin->setSizePolicy(policy);
    pSpin->setEnabled(bShown);
    pSpin->setVisible(bShown);
}

} // namespace

CSelectAutoDrumPtrn::CSelectAutoDrumPtrn(CScore* pScore, CWnd* pParentWnd) : CDialog(IDD, pParentWnd), m_pScore(pScore)
{
    // The drum part is the first choice; a score without one starts on its first part.
    if (m_pScore != nullptr)
        m_pPart = m_pScore->GetDrumPart() != nullptr ? m_pScore->GetDrumPart() : m_pScore->GetPart(0);
    RegisterFormFactory<Ui::CSelectAutoDrumPtrn>([this](Ui::CSelectAutoDrumPtrn& ui, QVQtDialog*) {
        SetControlID(ui.spinBoxMeasureNo->GetBuddyEdit(), IDC_MEASURE_EDIT, kKindEdit);
        SetControlID(ui.spinBoxBegin->GetBuddyEdit(), IDC_BEGIN_EDIT, kKindEdit);
        SetControlID(ui.spinBoxEnd->GetBuddyEdit(), IDC_END_EDIT, kKindEdit);
        QHeaderView* pHeader = ui.tableWidgetDrum->horizontalHeader();
        pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
        pHeader->setSectionResizeMode(1, QHeaderView::Stretch);
        pHeader->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        pHeader->setSectionResizeMode(3, QHeaderView::ResizeToContents);
        // The range lines are laid out in columns of characters.
        ui.listWidgetSelected->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // A number typed into Begin or End counts once it is complete.
        ui.spinBoxBegin->setKeyboardTracking(false);
        ui.spinBoxEnd->setKeyboardTracking(false);
        // With this as the context object, the connections end with the dialog. They are live
        // before OnInitDialog has filled the form, so handlers that edit m_list have to check
        // m_bInitialised.
        QObject::connect(ui.tableWidgetDrum, &QTableWidget::itemSelectionChanged, this, [this] { OnStyleSelected(); });
        QObject::connect(ui.btnModify, &QPushButton::clicked, this, [this] { OnModify(); });
        QObject::connect(ui.btnDelete, &QPushButton::clicked, this, [this] { OnDeleteStyle(); });
        QObject::connect(ui.btnNewPattern, &QPushButton::clicked, this, [this] { OnNewPattern(); });
        QObject::connect(ui.btnClone, &QPushButton::clicked, this, [this] { OnCloneStyle(); });
        QObject::connect(ui.comboBoxPart, &QComboBox::currentIndexChanged, this, [this] { OnPartChosen(); });
        QObject::connect(ui.btnInsert, &QPushButton::clicked, this, [this] { OnInsert(); });
        QObject::connect(ui.btnInsertSilents, &QPushButton::clicked, this, [this] { OnInsertSilents(); });
        QObject::connect(ui.listWidgetSelected, &QListWidget::currentRowChanged, this, [this] { OnRangeSelected(); });
        QObject::connect(ui.btnSwapPrev, &QPushButton::clicked, this, [this] { OnSwapPrev(); });
        QObject::connect(ui.btnSwapNext, &QPushButton::clicked, this, [this] { OnSwapNext(); });
        QObject::connect(ui.btnX, &QPushButton::clicked, this, [this] { OnDeleteRange(); });
        QObject::connect(ui.btnDeleteAll, &QPushButton::clicked, this, [this] { OnDeleteAll(); });
        QObject::connect(ui.spinBoxBegin, &QSpinBox::valueChanged, this, [this] { OnBeginChanged(); });
        QObject::connect(ui.spinBoxEnd, &QSpinBox::valueChanged, this, [this] { OnEndChanged(); });
    });
}

CSelectAutoDrumPtrn::~CSelectAutoDrumPtrn()
{
    // The wrappers of the spins' edits go while the spins still exist.
    DestroyWindow();
}

// Null while there is no dialog widget, which is why the methods test the result before touching a
// control.
Ui::CSelectAutoDrumPtrn* CSelectAutoDrumPtrn::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CSelectAutoDrumPtrn>() : nullptr;
}

BOOL CSelectAutoDrumPtrn::OnInitDialog()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (pForm != nullptr) {
        // The range has to be set before the value, because a spin box clamps setValue to its
        // current range: with Qt's default of 0 to 99, measure 120 would become 99.
        pForm->spinBoxMeasureNo->setRange(1, kDrumLastMeasureNumber);
        pForm->spinBoxMeasureNo->setValue(int(m_nMeasure));
        // Setting a range can move the spin's value and so emit valueChanged; OnBeginChanged and
        // OnEndChanged ignore that while m_bInitialised is still false.
        pForm->spinBoxBegin->setRange(1, kDrumLastMeasureNumber);
        pForm->spinBoxEnd->setRange(1, kDrumLastMeasureNumber);
    }
    if (!CDialog::OnInitDialog() || pForm == nullptr)
        return FALSE;
    ListStyles();
    RefreshStyleTable();
    m_list.Normalize(true);
    RefreshRanges(0);
    {
        // The first item added to an empty combo box becomes current and emits
        // currentIndexChanged. Unblocked, that would run OnPartChosen and replace m_pPart with
        // part 0 before it is used below to select the right entry.
        const QSignalBlocker blocker(pForm->comboBoxPart);
        for (int i = 0; m_pScore != nullptr && i < m_pScore->GetPartCount(); ++i) {
            const CString name = m_pScore->GetPart(i)->GetName();
            CString text;
            if (name.IsEmpty())
                text.Format("%u", unsigned(i + 1));
            else
                text.Format("%u: %s", unsigned(i + 1), name.GetString());
            pForm->comboBoxPart->addItem(QString::fromUtf8(text.GetString()));
        }
        if (m_pScore != nullptr && m_pPart != nullptr)
            pForm->comboBoxPart->setCurrentIndex(m_pScore->IndexOfPart(m_pPart));
    }
    // A choice is offered from two parts up; with fewer, the combo box and its label are hidden
    // and m_pPart stays as the constructor set it.
    const bool bChoice = pForm->comboBoxPart->count() >= 2;
    pForm->comboBoxPart->setVisible(bChoice);
    pForm->labelPart->setVisible(bChoice);
    // The table was filled with its signals blocked, so the Modify and Delete buttons get their
    // first state by this direct call.
    OnStyleSelected();
    // Set last: from here on a change of Begin or End counts as the user's and is written to
    // m_list.
    m_bInitialised = true;
    return TRUE;
}

// ------------------------------------------------------------------ styles

void CSelectAutoDrumPtrn::ListStyles()
{
    // Rebuilt from the folders in the order built-in, user, program. The stable sort in
    // RefreshStyleTable keeps that order among entries with equal beats and name, so the built-in
    // one comes first. Only entries from the built-in place are marked as built-in.
    m_styles.clear();
    for (int nPlace : {CDrumData::PLACE_BUILT_IN, CDrumData::PLACE_USER, CDrumData::PLACE_PROGRAM}) {
        const QDir folder(QString::fromUtf8(CDrumData::GetFolder(nPlace).GetString()));
        for (const QString& strFile : folder.entryList({"*.qvd"}, QDir::Files, QDir::Name)) {
            CDrumData style;
            style.SetNameFromFileName(CString(strFile.toUtf8().constData()));
            style.Load(false);
            m_styles.push_back({style.GetName(), style.GetBeats(), style.GetMeasures(), style.GetStyle(),
                                BYTE(nPlace == CDrumData::PLACE_BUILT_IN ? 1 : 0)});
        }
    }
}

// Sorts m_styles and adds the names the table does not show yet. It never removes rows, so it can
// be called again after a clone and then appends just the new one; OnDeleteStyle takes out its row
// itself.
void CSelectAutoDrumPtrn::RefreshStyleTable()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (pForm == nullptr)
        return;
    // More beats first; equal beats by name, descending.
    std::stable_sort(m_styles.begin(), m_styles.end(), [](const DrumStyleEntry& a, const DrumStyleEntry& b) {
        // For example, 4 beats "A", 3 beats "C" and 4 beats "B" come out as B, A, C.
        if (a.nBeats != b.nBeats)
            return a.nBeats > b.nBeats;
        return std::strcmp(a.name.GetString(), b.name.GetString()) > 0;
    });
    QTableWidget* pTable = pForm->tableWidgetDrum;
    const QSignalBlocker blocker(pTable);
    const bool bSorting = pTable->isSortingEnabled();
    // With sorting on, setting an item in the sorted column could move the row at once, and the
    // next setItem with the same nRow would land in another style's row.
    pTable->setSortingEnabled(false);
    for (const DrumStyleEntry& entry : m_styles) {
        const QString strName = QString::fromUtf8(entry.name.GetString());
        // A name found in several places is listed once, from the first.
        // Only the name column counts: a style may be named like a genre.
        const QList<QTableWidgetItem*> same = pTable->findItems(strName, Qt::MatchExactly);
        if (std::any_of(same.begin(), same.end(), [](const QTableWidgetItem* p) { return p->column() == 0; }))
            continue;
        const int nRow = pTable->rowCount();
        pTable->insertRow(nRow);
        pTable->setItem(nRow, 0, new QTableWidgetItem(strName));
        pTable->setItem(nRow, 1, new QTableWidgetItem(QString::fromUtf8(CDrumData::GetGenreName(entry.nGenre).GetString())));
        for (int nColumn : {2, 3}) {
            auto* pItem = new QTableWidgetItem;
            // Numbers sort as numbers.
            pItem->setData(Qt::DisplayRole, nColumn == 2 ? entry.nBeats : entry.nMeasures);
            pTable->setItem(nRow, nColumn, pItem);
        }
    }
    // If sorting was on, this also sorts the rows just added into place.
    pTable->setSortingEnabled(bSorting);
}

CString CSelectAutoDrumPtrn::SelectedStyle() const
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (pForm == nullptr)
        return {};
    const QList<QTableWidgetItem*> selected = pForm->tableWidgetDrum->selectedItems();
    // A selected row yields one item per column, in no order to rely on, so the name is picked by
    // its column. Without a selected name cell the result is empty.
    for (QTableWidgetItem* pItem : selected) {
        if (pItem->column() == 0)
            return CString(pItem->text().left(kDrumStyleNameLimit).toUtf8().constData());
    }
    return {};
}

// The pointer leads into m_styles and is valid only until that vector is sorted, added to or
// erased from; use it at once and do not keep it. Null means the name is not listed.
const DrumStyleEntry* CSelectAutoDrumPtrn::FindStyle(const CString& strName) const
{
    const auto it = std::find_if(m_styles.begin(), m_styles.end(),
                                 [&strName](const DrumStyleEntry& entry) { return entry.name == strName; });
    return it != m_styles.end() ? &*it : nullptr;
}

void CSelectAutoDrumPtrn::OnStyleSelected()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (pForm == nullptr)
        return;
    const DrumStyleEntry* pStyle = FindStyle(SelectedStyle());
    // Built-in styles are read-only.
    const bool bUserStyle = pStyle != nullptr && pStyle->bBuiltIn == 0;
    pForm->btnModify->setEnabled(bUserStyle);
    pForm->btnDelete->setEnabled(bUserStyle);
}

// Copies the selected style's file to the user folder under a new name and lists the copy. A
// cancelled prompt, a blank name or a name already listed leaves everything as it was.
void CSelectAutoDrumPtrn::OnCloneStyle()
{
    const CString strSelected = SelectedStyle();
    const DrumStyleEntry* pStyle = FindStyle(strSelected);
    if (pStyle == nullptr)
        return;
    bool bOk = false;
    const QString strNew = QInputDialog::getText(GetSafeHwnd(), QObject::tr("New pattern name"),
                                                 QObject::tr("New pattern name:"), QLineEdit::Normal, QString(), &bOk)
                               .trimmed();
    // A style needs a name that is not listed yet.
    if (!bOk || strNew.isEmpty() || FindStyle(CString(strNew.toUtf8().constData())) != nullptr)
        return;
    CDrumData clone;
    clone.SetName(CString(strNew.toUtf8().constData()));
    const QString strTarget = QString::fromUtf8(clone.GetFilePath(CDrumData::PLACE_USER).GetString());
    // The file the style was listed from: the first place that has it.
    CDrumData source;
    source.SetName(strSelected);
    for (int nPlace : {CDrumData::PLACE_BUILT_IN, CDrumData::PLACE_USER, CDrumData::PLACE_PROGRAM}) {
        const QString strSource = QString::fromUtf8(source.GetFilePath(nPlace).GetString());
        if (!QFile::exists(strSource))
            continue;
        // QFile::copy does not create folders, so the user folder has to exist first.
        QDir().mkpath(QString::fromUtf8(CDrumData::GetFolder(CDrumData::PLACE_USER).GetString()));
        QFile::copy(strSource, strTarget);
        // Copies of resources are read-only.
        QFile::setPermissions(strTarget, QFile::permissions(strTarget) | QFile::WriteOwner);
        // Only the first place holding the file is copied; a file of the same name in a later
        // place is passed over.
        break;
    }
    // Loaded after the copy, so that the beats, measures and genre shown come from the new file.
    // The 0 in the entry marks it as not built-in, which enables Modify and Delete for it.
    clone.Load(false);
    m_styles.push_back({clone.GetName(), clone.GetBeats(), clone.GetMeasures(), clone.GetStyle(), 0});
    RefreshStyleTable();
}

void CSelectAutoDrumPtrn::OnDeleteStyle()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    const CString strName = SelectedStyle();
    const auto it = std::find_if(m_styles.begin(), m_styles.end(),
                                 [&strName](const DrumStyleEntry& entry) { return entry.name == strName; });
    if (pForm == nullptr || it == m_styles.end() || it->bBuiltIn != 0)
        return;
    CDrumData style;
    style.SetName(strName);
    QFile::remove(QString::fromUtf8(style.GetFilePath(CDrumData::PLACE_USER).GetString()));
    // Removing the row can change the selection and run OnStyleSelected while the entry is still
    // in m_styles. That only reads the vector, so the iterator stays valid for the erase below.
    for (QTableWidgetItem* pItem : pForm->tableWidgetDrum->findItems(QString::fromUtf8(strName.GetString()),
                                                                     Qt::MatchExactly)) {
        if (pItem->column() == 0) {
            pForm->tableWidgetDrum->removeRow(pItem->row());
            // removeRow deletes the row's items, and the found list may hold another of them, such
            // as a genre cell with the same text; going on could use a deleted item.
            break;
        }
    }
    m_styles.erase(it);
    // Called again because the buttons may have been set while the deleted entry could still be
    // found.
    OnStyleSelected();
}

void CSelectAutoDrumPtrn::OnModify()
{
    const CString strName = SelectedStyle();
    if (strName.IsEmpty())
        return;
    // Starts from a fresh object so nothing of an earlier edit remains. The style is loaded before
    // the dialog ends with kResultModify, so it is ready in m_editedStyle by then.
    m_editedStyle = CDrumData();
    m_editedStyle.SetName(strName);
    m_editedStyle.Load(true);
    EndDialog(kResultModify);
}

void CSelectAutoDrumPtrn::OnNewPattern()
{
    EndDialog(kResultNewPattern);
}

void CSelectAutoDrumPtrn::OnPartChosen()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (pForm == nullptr || m_pScore == nullptr)
        return;
    // The combo box was filled in part order, so its index is the part's index. If GetPart gives
    // null, the first part is used.
    CPart* pPart = m_pScore->GetPart(pForm->comboBoxPart->currentIndex());
    m_pPart = pPart != nullptr ? pPart : m_pScore->GetPart(0);
}

// ------------------------------------------------------------------ ranges

void CSelectAutoDrumPtrn::SelectRangeRow(int nRow)
{
    // Moves only the list box's selection. With the signal blocked m_list does not hear of it, so
    // callers go on to RefreshRanges or OnRangeSelected to bring m_list's current entry in line.
    if (Ui::CSelectAutoDrumPtrn* pForm = Form()) {
        const QSignalBlocker blocker(pForm->listWidgetSelected);
        pForm->listWidgetSelected->setCurrentRow(nRow);
    }
}

void CSelectAutoDrumPtrn::RefreshRanges(int nOffset)
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (pForm == nullptr)
        return;
    QListWidget* pList = pForm->listWidgetSelected;
    // Read before the list is cleared; no current row counts as row 0.
    const int nRow = std::max(0, pList->currentRow());
    {
        const QSignalBlocker blocker(pList);
        pList->clear();
        for (const CDrumData& entry : m_list.GetEntries()) {
            QString strLine = QString::fromUtf8(entry.GetRangeText().GetString());
            pList->addItem(strLine.replace('\t', "  "));
        }
    }
    const int nLast = pList->count() - 1;
    // The old row is first limited to the new list, then shifted by nOffset and limited again.
    // Deleting the last of three ranges gives row 2, limited to 1; moving row 3 up with an offset
    // of -1 gives 2. An empty list gets -1, no selection.
    SelectRangeRow(nLast < 0 ? -1 : std::clamp(std::min(nRow, nLast) + nOffset, 0, nLast));
    // The signals were blocked above, so m_list and the spins are updated by this direct call.
    OnRangeSelected();
}

void CSelectAutoDrumPtrn::OnRangeSelected()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (pForm == nullptr)
        return;
    // List box rows and m_list entries run in the same order, so the row serves as the entry's
    // index.
    m_list.SetCurrent(pForm->listWidgetSelected->currentRow());
    UpdateRangeControls();
}

void CSelectAutoDrumPtrn::UpdateRangeControls()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (pForm == nullptr)
        return;
    // Without the blockers, setRange and setValue would run OnBeginChanged and OnEndChanged, which
    // change m_list and come back here through RefreshRanges.
    const QSignalBlocker beginBlocker(pForm->spinBoxBegin);
    const QSignalBlocker endBlocker(pForm->spinBoxEnd);
    const CDrumData* pCurrent = m_list.GetCurrent();
    if (pCurrent == nullptr || pCurrent->GetName().IsEmpty()) {
        // A silence moves with the styles around it.
        ShowDrumSpin(pForm->spinBoxBegin, false);
        ShowDrumSpin(pForm->spinBoxEnd, false);
    } else {
        const int nLow = m_list.GetMinStart() + 1;
        // Limits turn from 0-based to 1-based: a minimum start of 4 and a maximum end of 11 give 5
        // to 12. The upper limit is capped at 999 and never falls below the lower one, so the
        // range cannot be inverted.
        const int nHigh = std::max(nLow, std::min(m_list.GetMaxEnd() + 1, kDrumLastMeasureNumber));
        ShowDrumSpin(pForm->spinBoxBegin, true);
        pForm->spinBoxBegin->setRange(nLow, nHigh);
        m_nBegin = pCurrent->GetStartMeasure() + 1;
        const bool bOpenEnd = pCurrent->GetEndMeasure() == DRUM_RANGE_OPEN_END;
        ShowDrumSpin(pForm->spinBoxEnd, !bOpenEnd);
        // A range with an open end has no number to show: its End spin is hidden and m_nEnd keeps
        // its previous value.
        if (!bOpenEnd) {
            // End cannot go below Begin: with Begin at 5 and a limit of 12, it takes 5 to 12.
            pForm->spinBoxEnd->setRange(std::min(m_nBegin, nHigh), nHigh);
            m_nEnd = pCurrent->GetEndMeasure() + 1;
        }
    }
    pForm->btnSwapPrev->setEnabled(!m_list.IsCurrentFirst());
    pForm->btnSwapNext->setEnabled(!m_list.IsCurrentLast());
    pForm->spinBoxBegin->setValue(m_nBegin);
    pForm->spinBoxEnd->setValue(m_nEnd);
}

void CSelectAutoDrumPtrn::InsertAt(const CString& strName)
{
    if (Ui::CSelectAutoDrumPtrn* pForm = Form())
        m_nMeasure = UINT(std::max(0, pForm->spinBoxMeasureNo->value()));
    // Measures count from 1 here; a 0 would turn into -1 in the call below.
    if (m_nMeasure == 0)
        m_nMeasure = 1;
    m_list.Add(strName, int(m_nMeasure) - 1);
    RefreshRanges(0);
}

void CSelectAutoDrumPtrn::OnInsert()
{
    const CString strName = SelectedStyle();
    if (strName.IsEmpty()) {
        RefreshRanges(0);
        return;
    }
    InsertAt(strName);
}

void CSelectAutoDrumPtrn::OnInsertSilents()
{
    // An entry without a name is a silence, which UpdateRangeControls shows without its Begin and
    // End numbers.
    InsertAt(CString());
}

void CSelectAutoDrumPtrn::OnDeleteRange()
{
    m_list.DeleteCurrent();
    RefreshRanges(0);
}

void CSelectAutoDrumPtrn::OnDeleteAll()
{
    m_list.Clear();
    RefreshRanges(0);
}

void CSelectAutoDrumPtrn::OnSwapPrev()
{
    // The offset makes the selection follow the moved entry; if nothing moved, the list is left
    // alone.
    if (m_list.MoveCurrentUp())
        RefreshRanges(-1);
}

void CSelectAutoDrumPtrn::OnSwapNext()
{
    if (m_list.MoveCurrentDown())
        RefreshRanges(1);
}

void CSelectAutoDrumPtrn::OnBeginChanged()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (!m_bInitialised || pForm == nullptr || m_list.GetCurrent() == nullptr)
        return;
    m_nBegin = pForm->spinBoxBegin->value();
    const int nStart = m_nBegin - 1;
    // The end is pulled along when Begin passes it. For measures 4 to 6, stored as 3 to 5, a Begin
    // of 9 gives start 8 and end 8, a range of one measure.
    m_list.SetCurrentRange(nStart, std::max(m_list.GetCurrent()->GetEndMeasure(), nStart));
    // A range that started there starts a measure later.
    if (!m_list.IsCurrentLast()) {
        const CDrumData* pNext = m_list.GetNextOfCurrent();
        if (pNext != nullptr && pNext->GetStartMeasure() == nStart)
            m_list.SetNextStart(nStart + 1);
    }
    m_list.Normalize(true);
    int nRow = 0;
    // The edited entry may stand at another index after Normalize, so it is looked up by its new
    // start.
    for (const CDrumData& entry : m_list.GetEntries()) {
        if (entry.GetStartMeasure() == nStart)
            break;
        ++nRow;
    }
    // Has to come before RefreshRanges, which takes the row to keep from the list box.
    SelectRangeRow(nRow);
    RefreshRanges(0);
}

void CSelectAutoDrumPtrn::OnEndChanged()
{
    Ui::CSelectAutoDrumPtrn* pForm = Form();
    if (!m_bInitialised || pForm == nullptr || m_list.GetCurrent() == nullptr)
        return;
    m_nEnd = pForm->spinBoxEnd->value();
    const int nOld = m_list.GetCurrent()->GetEndMeasure();
    const int nEnd = m_nEnd - 1;
    m_list.SetCurrentRange(m_list.GetCurrent()->GetStartMeasure(), nEnd);
    // Only a growing range pushes the next one. Raising End from 8 to 10 stores end 9 and starts
    // the next range at 10, shown as measure 11. When End is lowered, the next start is not
    // touched here.
    if (nEnd > nOld && !m_list.IsCurrentLast())
        m_list.SetNextStart(nEnd + 1);
    // Taken before Normalize, so the selection returns to the row that was edited whatever
    // Normalize does to the current entry.
    const int nRow = m_list.GetCurrentIndex();
    m_list.Normalize(true);
    SelectRangeRow(nRow);
    RefreshRanges(0);
}

} // namespace qv
