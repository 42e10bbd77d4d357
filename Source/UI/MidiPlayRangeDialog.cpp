/*
 * Lets the user edit, as bar numbers counted from 1, the range and loop flag that the model keeps
 * with bars counted from 0. LoadRange carries them from the model through the members into the
 * controls; Apply reads the controls back, has DoDataExchange check them and writes the model.
 * Storing a range also stops the document, and OnPlay starts it afterwards only if it was idle
 * before. The static functions reach the window through s_pInstance, set on construction and
 * cleared on closing. Cancel, reset and apply-and-close all end in OnClose.
 */
#include "UI/MidiPlayRangeDialog.h"

#include "MIDI/Midi.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "UI/ScoreWindowDoc.h"

#include "ui_MidiPlayRangeDialog.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <utility>

namespace qv {

CMidiPlayRangeDialog* CMidiPlayRangeDialog::s_pInstance = nullptr;

BEGIN_MESSAGE_MAP(CMidiPlayRangeDialog, CDialog)
    ON_COMMAND(IDC_APPLY_CLOSE, OnApplyAndClose)
    ON_COMMAND(IDC_RESET, OnResetRange)
    ON_COMMAND(IDC_FIRST_MEASURE, OnFirstMeasure)
    ON_COMMAND(IDC_LAST_MEASURE, OnLastMeasure)
END_MESSAGE_MAP()

CMidiPlayRangeDialog::CMidiPlayRangeDialog(CMidi* pMidi, CWnd* pParentWnd) : CDialog(IDD, pParentWnd), m_pMidi(pMidi)
{
    RegisterFormFactory<Ui::CMidiPlayRangeDialog>([this](Ui::CMidiPlayRangeDialog& ui, QVQtDialog*) {
        SetControlID(ui.scrollBar1, IDC_FROM_SPIN, 0);
        // The buddy edits get IDs of their own because DoDataExchange and the first/last buttons
        // address the numbers by edit, not by spin.
        SetControlID(ui.scrollBar1->GetBuddyEdit(), IDC_FROM_EDIT, 0);
        SetControlID(ui.scrollBar2, IDC_TO_SPIN, 0);
        SetControlID(ui.scrollBar2->GetBuddyEdit(), IDC_TO_EDIT, 0);
        SetControlID(ui.toolButton1, IDC_FIRST_MEASURE, 0);
        SetControlID(ui.toolButton2, IDC_LAST_MEASURE, 0);
        SetControlID(ui.pushButton3, IDC_APPLY_CLOSE, 0);
        SetControlID(ui.pushButton4, IDC_RESET, 0);
        SetControlID(ui.checkBox1, IDC_LOOP, 0);
        QObject::connect(ui.pushButton3, &QPushButton::clicked, this, [this] { OnApplyAndClose(); });
        QObject::connect(ui.pushButton4, &QPushButton::clicked, this, [this] { OnResetRange(); });
        QObject::connect(ui.pushButtonPlay, &QPushButton::clicked, this, [this] { OnPlay(); });
        QObject::connect(ui.toolButton1, &QToolButton::clicked, this, [this] { OnFirstMeasure(); });
        QObject::connect(ui.toolButton2, &QToolButton::clicked, this, [this] { OnLastMeasure(); });
    });
    s_pInstance = this;
}

CMidiPlayRangeDialog::~CMidiPlayRangeDialog()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
    // The wrappers of the spins' edits hang below the spin members: they go
    // while those still exist.
    DestroyWindow();
}

void CMidiPlayRangeDialog::Open(CMidi* pMidi)
{
    if (pMidi == nullptr)
        return;
    if (s_pInstance != nullptr) {
        Refresh(pMidi);
        return;
    }
    auto* pDialog = new CMidiPlayRangeDialog(pMidi);
    // Set before Create, so that a window which closes while it is being created also frees its
    // object in OnClose.
    pDialog->m_bDeleteOnClose = true;
    if (!pDialog->Create(IDD, nullptr))
        return; // closed as it opened, and gone with its window
    pDialog->GetSafeHwnd()->show();
}

void CMidiPlayRangeDialog::Refresh(CMidi* pMidi)
{
    if (s_pInstance == nullptr)
        return;
    s_pInstance->m_pMidi = pMidi;
    s_pInstance->LoadRange();
}

void CMidiPlayRangeDialog::ForgetModel(const CMidi* pMidi)
{
    // The model is only compared by address, and Refresh(nullptr) closes the window without
    // touching it, so a model already being torn down may be passed.
    if (pMidi != nullptr && s_pInstance != nullptr && s_pInstance->m_pMidi == pMidi)
        Refresh(nullptr);
}

void CMidiPlayRangeDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TO_SPIN, m_spinTo);
    DDX_Control(pDX, IDC_FROM_SPIN, m_spinFrom);
    DDX_TextInt(pDX, IDC_FROM_EDIT, m_nFrom);
    DDV_MinMaxInt(pDX, m_nFrom, m_nFirst, m_nLast);
    DDX_TextInt(pDX, IDC_TO_EDIT, m_nTo);
    // To is checked against the From just read, so a reversed range is refused: with 12 bars, From
    // 5 and To 3, To would have to lie in 5 to 12.
    DDV_MinMaxInt(pDX, m_nTo, m_nFrom, m_nLast);
    DDX_Check(pDX, IDC_LOOP, m_nLoop);
}

BOOL CMidiPlayRangeDialog::OnInitDialog()
{
    // The members are shown by LoadRange once the range is known.
    m_nFirst = m_nLast = m_nFrom = m_nTo = 1;
    CDialog::OnInitDialog();
    // Changing the window flags hides a Qt widget, so this has to come before Open calls show().
    if (QWidget* pWidget = GetSafeHwnd())
        pWidget->setWindowFlag(Qt::Tool, true);
    LoadRange();
    return TRUE;
}

void CMidiPlayRangeDialog::LoadRange()
{
    if (m_pMidi == nullptr) {
        OnClose();
        return;
    }
    m_nFirst = 1;
    m_nLast = m_pMidi->GetBarCount();
    const bool bWhole = m_pMidi->IsWholePiece();
    // A stored range can reach past the last bar, hence the limits: with 8 bars and stored bars 2
    // to 9 the window shows 3 to 8. For the whole piece the stored bars are ignored and the
    // current length counts.
    m_nFrom = std::min(bWhole ? 1 : m_pMidi->GetPlayRangeFirstBar() + 1, m_nLast);
    m_nTo = bWhole ? m_nLast : std::min(m_pMidi->GetPlayRangeLastBar() + 1, m_nLast);
    m_nLoop = m_pMidi->GetLoop() ? 1 : 0;
    for (const auto& [pSpin, nEdit] : {std::pair{&m_spinFrom, IDC_FROM_EDIT}, std::pair{&m_spinTo, IDC_TO_EDIT}}) {
        if (pSpin->GetSafeHwnd() == nullptr)
            continue;
        pSpin->SetBuddy(GetDlgItem(nEdit));
        pSpin->SetRange(short(m_nFirst), short(m_nLast));
    }
    UpdateData(FALSE);
}

BOOL CMidiPlayRangeDialog::Apply()
{
    if (m_pMidi == nullptr || !UpdateData(TRUE))
        return FALSE;
    // Typing the full range by hand also sets the whole-piece flag. With 16 bars, 1 to 16 is
    // stored as 0, 15, true and 3 to 5 as 2, 4, false.
    m_pMidi->SetPlayRange(m_nFrom - 1, m_nTo - 1, m_nFrom == m_nFirst && m_nTo == m_nLast);
    m_pMidi->SetLoop(m_nLoop != 0);
    // The player takes the range at its next start from the start of the range.
    if (CScoreWindowDoc* pDocument = ScoreDocumentOf(m_pMidi))
        pDocument->OnStop();
    return TRUE;
}

void CMidiPlayRangeDialog::OnPlay()
{
    if (m_pMidi == nullptr)
        return;
    // Asked before Apply, which stops playback. If the piece was playing, Play thus stores the
    // range and leaves it stopped.
    const bool bWasPlaying = m_pMidi->IsPlaying();
    if (!Apply() || bWasPlaying)
        return;
    if (CScoreWindowDoc* pDocument = ScoreDocumentOf(m_pMidi))
        pDocument->OnPlayPause();
}

void CMidiPlayRangeDialog::OnOK()
{
    OnPlay();
}

void CMidiPlayRangeDialog::OnApplyAndClose()
{
    if (Apply())
        OnClose();
}

void CMidiPlayRangeDialog::OnResetRange()
{
    if (m_pMidi != nullptr) {
        m_pMidi->SetPlayRange(m_nFirst - 1, m_nLast - 1, true);
        m_pMidi->SetLoop(false);
        if (CScoreWindowDoc* pDocument = ScoreDocumentOf(m_pMidi))
            pDocument->OnStop();
    }
    OnClose();
}

void CMidiPlayRangeDialog::OnFirstMeasure()
{
    m_nFrom = m_nFirst;
    // Writes this one edit instead of calling UpdateData(FALSE), which would overwrite a number
    // typed in the other edit but not yet read.
    SetDlgItemInt(IDC_FROM_EDIT, UINT(m_nFrom), TRUE);
}

void CMidiPlayRangeDialog::OnLastMeasure()
{
    m_nTo = m_nLast;
    SetDlgItemInt(IDC_TO_EDIT, UINT(m_nTo), TRUE);
}

void CMidiPlayRangeDialog::OnCancel()
{
    OnClose();
}

void CMidiPlayRangeDialog::OnClose()
{
    // Closing can come from the window's own close event: the window and the
    // object go once the event has been handled.
    if (m_bClosing)
        return;
    m_bClosing = true;
    if (s_pInstance == this)
        s_pInstance = nullptr;
    // The base version is named explicitly because this class's OnCancel leads back here. The
    // object itself goes through deleteLater, since one of its own buttons may still be delivering
    // the click that called this.
    CDialog::OnCancel();
    DestroyWindow();
    if (m_bDeleteOnClose)
        deleteLater();
}

} // namespace qv
