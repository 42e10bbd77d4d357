/*
 * Carries out one action on one MIDI track and closes: rename, delete, append or open a view. The
 * caller sets m_pTrack before the dialog runs; OnInitDialog then finds the transaction and the
 * document and greys what the track does not allow. The button handlers do their own step and end
 * in OnOK, which renames the track if m_pTrack is still set. A handler whose step may have
 * destroyed the track therefore clears m_pTrack first, or OnOK would use a dead pointer.
 */
#include "UI/MidiTrackDialog.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/Operations/OpMidiTrack.h"
#include "Score/Operations/Transaction.h"
#include "UI/MidiViews/MidiNewView.h"
#include "UI/MidiViews/MidiView.h"

#include "ui_MidiTrackDialog.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace qv {

CMidiTrackDialog::CMidiTrackDialog(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CMidiTrackDialog>([this](Ui::CMidiTrackDialog& ui, QVQtDialog*) {
        SetControlID(ui.labelName, IDC_NAME_LABEL, 0);
        SetControlID(ui.lineEditName, IDC_NAME, 0);
        SetControlID(ui.btnPianoRoll, IDC_PIANO_ROLL, 0);
        SetControlID(ui.btnNew, IDC_NEW, 0);
        SetControlID(ui.btnEventList, IDC_EVENT_LIST, 0);
        SetControlID(ui.btnDelete, IDC_DELETE, 0);
        // The buttons act themselves: none of them is the dialog's default.
        for (QPushButton* pButton : {ui.btnPianoRoll, ui.btnNew, ui.btnEventList, ui.btnDelete})
            pButton->setAutoDefault(false);
        QObject::connect(ui.btnDelete, &QPushButton::clicked, this, [this] { OnDeleteTrack(); });
        QObject::connect(ui.btnNew, &QPushButton::clicked, this, [this] { OnNewTrack(); });
        QObject::connect(ui.btnPianoRoll, &QPushButton::clicked, this, [this] { OnPianoRoll(); });
        QObject::connect(ui.btnEventList, &QPushButton::clicked, this, [this] { OnEventList(); });
        auto* pFocus = new LambdaEventFilter(ui.lineEditName);
        // Returning false lets the event go on to the field, which still has to take the focus
        // itself.
        pFocus->SetHandler(QEvent::FocusIn, [this](QObject*, QEvent*) {
            OnNameSetFocus();
            return false;
        });
        ui.lineEditName->installEventFilter(pFocus);
    });
}

CMidiTrackDialog::~CMidiTrackDialog()
{
    // The window goes first, while the members its handlers and controls use still exist.
    DestroyWindow();
}

// UpdateData runs this both ways: FALSE shows m_strName in the field, TRUE reads the typed text
// back into it.
void CMidiTrackDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PIANO_ROLL, m_btnPianoRoll);
    DDX_Control(pDX, IDC_NEW, m_btnNew);
    DDX_Control(pDX, IDC_EVENT_LIST, m_btnEventList);
    DDX_Control(pDX, IDC_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

// Tested twice: for the button in OnInitDialog and again in OnDeleteTrack before the step.
bool CMidiTrackDialog::CanRemove() const
{
    const CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    return pPart != nullptr && !m_pTrack->IsControlTrack() && m_pTrack->IsEditable() && pPart->CanRemoveTrack(m_pTrack);
}

bool CMidiTrackDialog::CanAppend() const
{
    const CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    const CMidi* pMidi = m_pTrack != nullptr ? m_pTrack->GetMidi() : nullptr;
    // A file of format 0 has one track.
    return pMidi != nullptr && pPart != nullptr && pMidi->GetFileFormat() != 0;
}

BOOL CMidiTrackDialog::OnInitDialog()
{
    // The base call attaches the control members, so it must come before the buttons are enabled
    // or greyed.
    CDialog::OnInitDialog();
    if (m_pTrack == nullptr)
        return TRUE;
    CMidi* pMidi = m_pTrack->GetMidi();
    // A transaction set by the caller is kept; otherwise the file's own is used. Without either,
    // OnOK renames nothing.
    if (m_pTransaction == nullptr && pMidi != nullptr)
        m_pTransaction = pMidi->GetTransaction();
    m_pDocument = ScoreDocumentOf(pMidi);
    m_btnPianoRoll.EnableWindow(m_pTrack->IsControlTrack() ? FALSE : TRUE);
    m_btnDelete.EnableWindow(CanRemove() ? TRUE : FALSE);
    m_btnNew.EnableWindow(CanAppend() ? TRUE : FALSE);
    m_strName = m_pTrack->GetName();
    UpdateData(FALSE);
    SetHeightPolicy(1);
    return TRUE;
}

void CMidiTrackDialog::RefreshViews() const
{
    if (m_pDocument != nullptr)
        RebuildMidiDocumentViews(m_pDocument);
}

void CMidiTrackDialog::OnOK()
{
    // Reads the field before the comparison; an unchanged name makes no undo step.
    UpdateData(TRUE);
    if (m_pTrack != nullptr) {
        if (m_pTransaction != nullptr && m_strName != m_pTrack->GetName()) {
            m_pTransaction->Begin(kLabelRename);
            if (RenameMidiTrackUndoable(m_pTransaction, m_pTrack, m_strName))
                m_pTransaction->End();
            else
                m_pTransaction->Rollback();
            // A staff's new name may have made the model again.
            m_pTrack = nullptr;
        }
        RefreshViews();
    }
    CDialog::OnOK();
}

void CMidiTrackDialog::OnDeleteTrack()
{
    if (CanRemove() && DeleteMidiTrackStep(m_pTransaction, m_pTrack)) {
        // The track is gone: a null pointer keeps the OnOK below from renaming it. OnOK then skips
        // its own refresh too, so the views are refreshed here.
        m_pTrack = nullptr;
        RefreshViews();
    }
    OnOK();
}

void CMidiTrackDialog::OnNewTrack()
{
    // The name is read now because it becomes the new track's or staff's name, not a change to the
    // present track.
    UpdateData(TRUE);
    CMidiPart* pPart = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
    if (m_pTransaction != nullptr && CanAppend() && pPart->GetScorePart() != nullptr) {
        // The score's new staff makes the model again when the step ends.
        m_pTransaction->Begin(IDS_UNDO_CREATE_STAFF);
        if (InsertScoreStaffUndoable(m_pTransaction, pPart, m_strName)) {
            m_pTransaction->End();
            m_pTrack = nullptr;
            RefreshViews();
        } else {
            m_pTransaction->Rollback();
        }
    } else if (m_pTransaction != nullptr && CanAppend()) {
        m_pTransaction->Begin(kLabelAddTrack);
        if (CMidiTrack* pNew = InsertMidiTrackUndoable(m_pTransaction, pPart, pPart->GetTrackCount(), m_strName)) {
            m_pTransaction->End();
            // OnOK goes on with the new track, which was made with the typed name, so the old
            // track keeps its own; the views are refreshed there.
            m_pTrack = pNew;
        } else {
            m_pTransaction->Rollback();
        }
    }
    OnOK();
}

void CMidiTrackDialog::OpenView(int nKind)
{
    // A document of another kind opens no view, yet the dialog still closes through OnOK.
    if (auto* pDocument = dynamic_cast<CScoreWindowDoc*>(m_pDocument); pDocument != nullptr && m_pTrack != nullptr)
        pDocument->OpenChosenMidiView(nKind, m_pTrack);
    OnOK();
}

void CMidiTrackDialog::OnPianoRoll()
{
    OpenView(CMidiNewView::kPianoRoll);
}

void CMidiTrackDialog::OnEventList()
{
    OpenView(CMidiNewView::kEventList);
}

void CMidiTrackDialog::OnNameSetFocus()
{
    m_editName.SetSel(0, -1);
}

} // namespace qv
