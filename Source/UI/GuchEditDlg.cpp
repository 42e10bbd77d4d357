/*
 * Edits m_chord in place: every label, list, tool or mouse handler changes the chord first and
 * then refreshes the diagram or preview and, by a timer, the Add button. An event filter on the
 * diagram widget turns Qt mouse events into the OnDiagram calls, and HitTest maps their points to
 * a string and row through the positions of the last paint. m_bFilling keeps the handlers quiet
 * while the controls are set from the chord. A barre is the one edit that lasts over several
 * events, with m_nBarreStart holding its state from press to release.
 */
#include "UI/GuchEditDlg.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Score/GuchLibrary.h"
#include "UI/GuchLabelControls.h"
#include "UI/GuchPopupDlg.h"
#include "UI/QVToolBtn.h"

#include "ui_GuchEditDlg.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

// "s x f" items of the strings-and-frets list and their grid bytes.
constexpr std::array<BYTE, 16> kGuchGridBytes = {0x64, 0x65, 0x66, 0x67, 0x45, 0x46, 0x47, 0x55,
                                                 0x56, 0x57, 0x75, 0x76, 0x77, 0x85, 0x86, 0x87};
// Items of the position list and their first frets (there is no 11).
constexpr std::array<BYTE, 11> kGuchFirstFrets = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
// Theme pictures of the six tool buttons.
constexpr int kGuchToolPictures[] = {647959, 647960, 647961, 647962, 647963, 647964};

// The mouse tool stays from one opening of the editor to the next.
int g_nGuchTool = CGuchEditDlg::IDC_TOOL_STRING;
// Kept apart from the tool because dragging a barre changes the cursor while the barre tool stays
// selected.
int g_nGuchCursor = CGuchEditDlg::IDC_TOOL_STRING;

// Passes the diagram's mouse events to the editor and shows the tool's
// cursor over it.
class CGuchDiagramMouse : public QObject {
public:
    CGuchDiagramMouse(CGuchEditDlg* pDialog, QObject* pParent) : QObject(pParent), m_pDialog(pDialog) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type type = pEvent->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // The position is relative to the watched widget, which gives the client coordinates that
        // HitTest expects.
        const CPoint point(pMouse->position().toPoint().x(), pMouse->position().toPoint().y());
        if (type == QEvent::MouseMove) {
            // Set again at each move, so a change of g_nGuchCursor shows even if ApplyToolCursor
            // had no form to work on.
            if (CCursor* pCursor = LoadCursorById(UINT(g_nGuchCursor)); pCursor != nullptr)
                static_cast<QWidget*>(pWatched)->setCursor(pCursor->GetQCursor());
            m_pDialog->OnDiagramMouseMove(point);
        } else if (type == QEvent::MouseButtonPress && pMouse->button() == Qt::LeftButton) {
            m_pDialog->OnDiagramLButtonDown(point);
        } else if (type == QEvent::MouseButtonPress && pMouse->button() == Qt::RightButton) {
            m_pDialog->OnDiagramRButtonDown(point);
        } else if (type == QEvent::MouseButtonRelease && pMouse->button() == Qt::LeftButton) {
            m_pDialog->OnDiagramLButtonUp(point);
        }
        // The event is only observed; the widget still receives it.
        return false;
    }

private:
    CGuchEditDlg* m_pDialog;
};

} // namespace

CGuchEditDlg::CGuchEditDlg(UINT nTitle, CWnd* pParentWnd, CGuchLibrary* pLibrary)
    : CGuchLabelDialog(IDD, pParentWnd)
    , m_nTitle(nTitle)
    , m_pLibrary(pLibrary)
{
    RegisterFormFactory<Ui::CGuchEditDlg>([this](Ui::CGuchEditDlg& ui, QVQtDialog*) {
        SetControlID(ui.tabWidget, IDC_TAB, 0);
        SetControlID(ui.matrix, IDC_MATRIX, 0);
        SetControlID(ui.comboBoxRoot, IDC_ROOT, 0);
        SetControlID(ui.btnSharpRoot, IDC_SHARP_ROOT, 0);
        SetControlID(ui.btnFlatRoot, IDC_FLAT_ROOT, 0);
        SetControlID(ui.comboBoxBass, IDC_BASS, 0);
        SetControlID(ui.btnSharpBass, IDC_SHARP_BASS, 0);
        SetControlID(ui.btnFlatBass, IDC_FLAT_BASS, 0);
        SetControlID(ui.comboBoxTonality, IDC_TONALITY, 0);
        SetControlID(ui.comboBoxExtension, IDC_EXTENSION, 0);
        SetControlID(ui.comboBoxAugmentation, IDC_AUGMENTATION, 0);
        SetControlID(ui.lineEditPreviewLabel, IDC_PREVIEW_LABEL, 0);
        SetControlID(ui.checkBoxLongTonality, IDC_LONG_TONALITY, 0);
        SetControlID(ui.comboBoxStringFrets, IDC_STRING_FRETS, 0);
        SetControlID(ui.comboBoxPosSelector, IDC_POSITION_SELECTOR, 0);
        SetControlID(ui.lineEditPreviewFrets, IDC_PREVIEW_FRETS, 0);
        // The order matters: entry i gets the ID IDC_TOOL_STRING + i and picture i, and the loop
        // further down finds a mouse tool's button as tools[nTool - IDC_TOOL_STRING].
        CQVToolBtn* const tools[] = {ui.toolBtnStringMarker, ui.toolBtnMuteMarker, ui.toolBtnBarreMarker,
                                     ui.toolBtnClear,        ui.toolBtnCopy,       ui.toolBtnPaste};
        for (int i = 0; i < 6; ++i) {
            SetControlID(tools[i], IDC_TOOL_STRING + i, 0);
            tools[i]->SetIcons(kGuchToolPictures[i], false);
        }
        CGuchLabelControls::Of(ui, ui.lineEditPreviewLabel)
            .Connect(this, [this] { OnLabelChanged(); }, [this](int nId) { OnLabelButton(nId); });
        QObject::connect(ui.comboBoxStringFrets, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnStringsFretsChanged(); });
        QObject::connect(ui.comboBoxPosSelector, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnPositionChanged(); });
        for (int nTool : {IDC_TOOL_STRING, IDC_TOOL_MUTE, IDC_TOOL_BARRE})
            QObject::connect(tools[nTool - IDC_TOOL_STRING], &QAbstractButton::clicked, this,
                             [this, nTool] { SelectTool(nTool); });
        QObject::connect(ui.toolBtnClear, &QAbstractButton::clicked, this, [this] { OnClear(); });
        QObject::connect(ui.toolBtnCopy, &QAbstractButton::clicked, this, [this] { OnCopy(); });
        QObject::connect(ui.toolBtnPaste, &QAbstractButton::clicked, this, [this] { OnPaste(); });
        QTabWidget* pTabs = ui.tabWidget;
        QObject::connect(pTabs, &QTabWidget::currentChanged, this, [pTabs](int nTab) {
            pTabs->widget(kTabLabel)->setVisible(nTab == kTabLabel);
            pTabs->widget(kTabFrets)->setVisible(nTab == kTabFrets);
        });
    });
}

CGuchEditDlg::~CGuchEditDlg()
{
    // The window goes while the members still exist, since the form's diagram widget refers to
    // m_diagram and its event filter to this dialog.
    DestroyWindow();
}

Ui::CGuchEditDlg* CGuchEditDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CGuchEditDlg>() : nullptr;
}

void CGuchEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MATRIX, m_diagram);
}

int CGuchEditDlg::GetCurrentTool()
{
    return g_nGuchTool;
}

BOOL CGuchEditDlg::OnInitDialog()
{
    // Set before the controls are filled. Otherwise their change signals would run the handlers
    // and write half-filled values back into the chord.
    m_bFilling = true;
    CDialog::OnInitDialog();
    Ui::CGuchEditDlg* pForm = Form();
    if (pForm == nullptr)
        return TRUE;
    pForm->matrix->SetOwner(&m_diagram);
    // Without tracking, Qt reports moves only while a button is held, and the tool's cursor would
    // not be set on plain hovering.
    pForm->matrix->setMouseTracking(true);
    // The diagram widget is the filter's parent, so Qt deletes the filter together with it.
    pForm->matrix->installEventFilter(new CGuchDiagramMouse(this, pForm->matrix));
    GetDialogWidget()->setWindowTitle(GuchString(m_nTitle));
    GetDialogWidget()->setSizeGripEnabled(true);
    if (IsAddMode()) {
        pForm->buttonBox->button(QDialogButtonBox::Ok)->setText(GuchString(24726));
        pForm->buttonBox->button(QDialogButtonBox::Cancel)->setText(GuchString(24727));
        RequestUpdateOkButton();
    }
    m_diagram.SetColours(CGuchCtrl::kMarkColour, CGuchCtrl::kGridColour);
    m_diagram.SetChord(&m_chord);
    SelectTool(g_nGuchTool);
    InitFretControls();
    InitLabelControls();
    pForm->tabWidget->setTabEnabled(kTabLabel, IsAddMode());
    pForm->tabWidget->setCurrentIndex(IsAddMode() ? kTabLabel : kTabFrets);
    m_bFilling = false;
    return TRUE;
}

void CGuchEditDlg::InitFretControls()
{
    Ui::CGuchEditDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // The former value is restored at the end instead of false, because OnInitDialog calls this
    // function with the flag already set and needs it to stay so.
    const bool bFilling = std::exchange(m_bFilling, true);
    const CGuitarChunkData& data = m_chord.GetChordData();
    // First fret 12 selects item 10. A first fret that is not in the table, such as 11, leaves the
    // selection as it is; the grid below is treated alike.
    const auto* pPosition = std::find(kGuchFirstFrets.begin(), kGuchFirstFrets.end(), data.FirstFret());
    if (pPosition != kGuchFirstFrets.end())
        pForm->comboBoxPosSelector->setCurrentIndex(int(pPosition - kGuchFirstFrets.begin()));
    const auto* pGrid = std::find(kGuchGridBytes.begin(), kGuchGridBytes.end(), data.Grid());
    if (pGrid != kGuchGridBytes.end())
        pForm->comboBoxStringFrets->setCurrentIndex(int(pGrid - kGuchGridBytes.begin()));
    // No grid byte in the table is 0, so a clipboard grid of 0 counts as nothing to paste.
    pForm->toolBtnPaste->setEnabled(ChordFingeringClipboard().GetChordData().Grid() != 0);
    m_bFilling = bFilling;
    UpdatePreview();
}

void CGuchEditDlg::InitLabelControls()
{
    Ui::CGuchEditDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const bool bFilling = std::exchange(m_bFilling, true);
    FillAugmentationList(pForm->comboBoxAugmentation);
    LabelControls().Show(m_chord);
    m_bFilling = bFilling;
    if (!m_chord.GetChordNameForScore().IsEmpty())
        RefreshTonality();
}

std::optional<CGuchLabelControls> CGuchEditDlg::FormLabelControls() const
{
    // There are no label controls without a form, so the label functions of this class test Form()
    // before they use LabelControls().
    if (Ui::CGuchEditDlg* pForm = Form())
        return CGuchLabelControls::Of(*pForm, pForm->lineEditPreviewLabel);
    return std::nullopt;
}

void CGuchEditDlg::OnLabelChanged()
{
    if (m_bFilling || Form() == nullptr)
        return;
    if (LabelControls().Store(&m_chord)) {
        UpdatePreview();
        RequestUpdateOkButton();
    }
}

void CGuchEditDlg::OnLabelButton(int nId)
{
    Ui::CGuchEditDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    LabelControls().ExcludePartner(nId);
    // The box and the flag are opposites: a ticked box clears kShortTonalityFlag, an unticked one
    // sets it. The flag is written before RefreshTonality and before OnLabelChanged stores the
    // label.
    if (nId == CGuchLabelControls::IDC_LONG_TONALITY) {
        m_chord.SetDialogFlags(CGuchLabelControls::kShortTonalityFlag,
                               pForm->checkBoxLongTonality->isChecked() ? 0 : CGuchLabelControls::kShortTonalityFlag);
        RefreshTonality();
    }
    OnLabelChanged();
}

void CGuchEditDlg::OnStringsFretsChanged()
{
    Ui::CGuchEditDlg* pForm = Form();
    if (m_bFilling || pForm == nullptr)
        return;
    // A Qt combo box without a selection has index -1; the clamp turns that into item 0, grid byte
    // 0x64.
    const int nItem = std::clamp(pForm->comboBoxStringFrets->currentIndex(), 0, int(kGuchGridBytes.size()) - 1);
    m_chord.GetChordData().SetGrid(kGuchGridBytes[size_t(nItem)]);
    Repaint();
    RequestUpdateOkButton();
}

void CGuchEditDlg::OnPositionChanged()
{
    Ui::CGuchEditDlg* pForm = Form();
    if (m_bFilling || pForm == nullptr)
        return;
    const int nItem = std::clamp(pForm->comboBoxPosSelector->currentIndex(), 0, int(kGuchFirstFrets.size()) - 1);
    CGuitarChunkData& data = m_chord.GetChordData();
    // Only the low four bits hold the first fret; the high four are kept. Choosing fret 12 turns
    // 0x35 into 0x3C. Every fret in the table fits into four bits.
    data.SetFirstFretByte(BYTE((data.FirstFretByte() & 0xF0) | kGuchFirstFrets[size_t(nItem)]));
    Repaint();
    RequestUpdateOkButton();
}

void CGuchEditDlg::ApplyToolCursor(int nCursor)
{
    // Stored even when there is no form or no such cursor, as the event filter reads it at the
    // next mouse move.
    g_nGuchCursor = nCursor;
    Ui::CGuchEditDlg* pForm = Form();
    if (CCursor* pCursor = LoadCursorById(UINT(nCursor)); pCursor != nullptr && pForm != nullptr)
        pForm->matrix->setCursor(pCursor->GetQCursor());
}

void CGuchEditDlg::SelectTool(int nTool)
{
    Ui::CGuchEditDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const bool bKnown = nTool >= IDC_TOOL_STRING && nTool <= IDC_TOOL_BARRE;
    pForm->toolBtnStringMarker->setChecked(nTool == IDC_TOOL_STRING);
    pForm->toolBtnMuteMarker->setChecked(nTool == IDC_TOOL_MUTE);
    pForm->toolBtnBarreMarker->setChecked(nTool == IDC_TOOL_BARRE);
    // For an unknown id the buttons are unchecked, but g_nGuchTool and the cursor stay, so the
    // diagram goes on working with the former tool.
    if (!bKnown)
        return;
    g_nGuchTool = nTool;
    ApplyToolCursor(nTool);
}

void CGuchEditDlg::OnClear()
{
    ClearFingering(&m_chord);
    Repaint();
    RequestUpdateOkButton();
    InitFretControls();
}

void CGuchEditDlg::OnCopy()
{
    // CopyFingering takes the target first and the source second; OnPaste passes the same two the
    // other way round.
    CopyFingering(&ChordFingeringClipboard(), &m_chord);
    if (Ui::CGuchEditDlg* pForm = Form())
        pForm->toolBtnPaste->setEnabled(ChordFingeringClipboard().GetChordData().Grid() != 0);
}

void CGuchEditDlg::OnPaste()
{
    CopyFingering(&m_chord, &ChordFingeringClipboard());
    // The pasted fingering can bring another grid or first fret, so both lists are set again from
    // the chord.
    InitFretControls();
    Repaint();
    RequestUpdateOkButton();
}

// ------------------------------------------------------------------ mouse

bool CGuchEditDlg::HitTest(CPoint point, int* pString, int* pRow) const
{
    CRect rect;
    const_cast<CGuchCtrl&>(m_diagram).GetClientRect(&rect);
    if (!rect.PtInRect(point))
        return false;
    const CGuitarChunkData& data = m_chord.GetChordData();
    const int strings = data.StringCount();
    const int rows = data.FretLineCount();
    const auto& x = m_diagram.StringPositions();
    const auto& y = m_diagram.LinePositions();
    // The last string is the default; the loop takes the first string whose midpoint to the next
    // lies right of the point. With strings at 20, 40 and 60, x = 29 gives string 0, x = 30 string
    // 1 and x = 55 string 2.
    int nString = strings - 1;
    for (int i = 0; i + 1 < strings && i + 1 < int(x.size()); ++i) {
        if (point.x < (x[size_t(i)] + x[size_t(i) + 1]) / 2) {
            nString = i;
            break;
        }
    }
    // The row is the number of grid lines at or above the point, so 0 means above the nut. With
    // lines at 30, 52 and 74, y = 20 gives row 0, y = 40 row 1 and y = 60 row 2; y = 90 counts 3,
    // which the clamp below brings back to 2.
    int nRow = 0;
    for (int k = 0; k < rows && k < int(y.size()); ++k) {
        if (y[size_t(k)] <= point.y)
            ++nRow;
    }
    *pString = std::clamp(nString, 0, std::max(strings - 1, 0));
    *pRow = std::clamp(nRow, 0, std::max(rows - 1, 0));
    return true;
}

void CGuchEditDlg::OnDiagramLButtonDown(CPoint point)
{
    int nString = 0;
    int nRow = 0;
    if (!HitTest(point, &nString, &nRow))
        return;
    // The mute tool only marks above the nut: lower down it sets a dot.
    if (g_nGuchTool == IDC_TOOL_MUTE && nRow > 0)
        SelectTool(IDC_TOOL_STRING);
    if (g_nGuchTool == IDC_TOOL_BARRE) {
        // The grab brings the button release here even when the mouse has left the diagram, so the
        // drag always gets its end. OnDiagramLButtonUp releases it.
        if (Ui::CGuchEditDlg* pForm = Form())
            pForm->matrix->grabMouse();
        // The start is held to the last string but one, leaving a string to its right for the end:
        // with six strings, a press on string 5 gives start 4. The inner max keeps the limit from
        // going below 0.
        m_nBarreStart = std::min(nString, std::max(m_chord.GetChordData().StringCount() - 2, 0));
        m_chord.SetBarre(nString, nRow);
        ApplyToolCursor(kBarreDragCursor);
    } else {
        m_chord.SetStringFret(nString, nRow,
                              g_nGuchTool == IDC_TOOL_MUTE ? CGuitarChunkData::kMuted : CGuitarChunkData::kDot);
        // A value of -1 means that no barre is being dragged; the move and release handlers then
        // return at once.
        m_nBarreStart = -1;
    }
    Repaint();
    RequestUpdateOkButton();
}

void CGuchEditDlg::OnDiagramMouseMove(CPoint point)
{
    int nString = 0;
    int nRow = 0;
    // Moves outside the diagram or left of the start leave the barre with the end it had.
    if (m_nBarreStart < 0 || !HitTest(point, &nString, &nRow) || nString < m_nBarreStart)
        return;
    // Comparing the start string's word before and after avoids a repaint for moves that change
    // nothing.
    const WORD before = m_chord.GetChordData().StringWord(m_nBarreStart);
    m_chord.SetBarreEnd(m_nBarreStart, nString);
    if (m_chord.GetChordData().StringWord(m_nBarreStart) != before)
        Repaint();
}

void CGuchEditDlg::OnDiagramLButtonUp(CPoint)
{
    // Also reached when a dot or mute was set, where no mouse grab has to be undone.
    if (m_nBarreStart < 0)
        return;
    if (Ui::CGuchEditDlg* pForm = Form())
        pForm->matrix->releaseMouse();
    m_nBarreStart = -1;
    // Puts the barre tool's cursor back in place of the drag cursor set at the press.
    ApplyToolCursor(IDC_TOOL_BARRE);
    // Left until the release because SetBarreEnd may change the barre's end up to then.
    m_chord.DropOpenBarres();
    Repaint();
    RequestUpdateOkButton();
}

void CGuchEditDlg::OnDiagramRButtonDown(CPoint point)
{
    int nString = 0;
    int nRow = 0;
    if (!HitTest(point, &nString, &nRow))
        return;
    // Only the string counts here; the row from HitTest is not used.
    m_chord.ClearString(nString);
    Repaint();
    RequestUpdateOkButton();
}

void CGuchEditDlg::Repaint()
{
    // Setting the same chord again goes through the control's own invalidation, and the next paint
    // also renews the positions that HitTest reads.
    m_diagram.SetChord(&m_chord);
}

// ------------------------------------------------------------- OK button

void CGuchEditDlg::RequestUpdateOkButton()
{
    // After the current event, and only while the dialog exists.
    QTimer::singleShot(0, this, [this] { UpdateOkButton(); });
}

void CGuchEditDlg::UpdateOkButton()
{
    Ui::CGuchEditDlg* pForm = Form();
    if (!IsAddMode() || pForm == nullptr)
        return;
    // IsAddMode has already shown that m_pLibrary is not null. Find gives a negative value when
    // the library lacks the chord.
    pForm->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(m_pLibrary->Find(m_chord.GetChordData()) < 0);
}

void CGuchEditDlg::OnOK()
{
    if (!IsAddMode()) {
        CDialog::OnOK();
        return;
    }
    const CString label = m_chord.GetChordNameForScore();
    // A label that is empty or only spaces adds nothing, and the editor stays open.
    if (QString::fromUtf8(label.GetString()).trimmed().isEmpty())
        return;
    // An index of 0 or more means that the label is already in the library; unless the user
    // answers Yes, nothing is added.
    if (m_pLibrary->FindLabel(m_chord.GetChordData(), 0) >= 0) {
        CString question;
        question.Format(IDS_CHORD_LABEL_EXISTS, label.GetString());
        if (AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONQUESTION, IDS_CHORD_LABEL_EXISTS) != IDYES)
            return;
    }
    m_pLibrary->Add(m_chord.GetChordData());
    // Called directly, not through the timer, so that Add is already updated for the chord just
    // added when the popup appears.
    UpdateOkButton();
    ShowReadyPopup(500);
}

} // namespace qv
