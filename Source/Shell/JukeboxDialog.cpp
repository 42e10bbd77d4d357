/*
 * Edits the jukebox's play list and the pause between files. The constructor makes the jukebox, so
 * the handlers only look it up. Adding, removing and moving change the jukebox's list directly and
 * then refill the list box from it, so the box holds no data of its own. The pause goes the other
 * way: it lives in m_nPause and reaches the jukebox only when data exchange saves. Between
 * OnInitDialog and closing the dialog also listens to the playback, to enable or grey the play
 * button.
 */
#include "Shell/JukeboxDialog.h"

#include "Shell/Jukebox.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include "ui_JukeboxDialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qv {

CJukeboxDialog::CJukeboxDialog(CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd), m_nPause(GetJukebox(true)->m_nPauseSeconds)
{
    RegisterFormFactory<Ui::CJukeboxDialog>([this](Ui::CJukeboxDialog& ui, QVQtDialog* pWidget) {
        // Fitted to its controls the list would show a few short rows: the
        // dialog opens at least as large as its form.
        if (pWidget != nullptr)
            pWidget->setMinimumSize(pWidget->minimumSize().expandedTo(pWidget->size()));
        SetControlID(ui.add, IDC_ADD, 0);
        SetControlID(ui.remove, IDC_REMOVE, 0);
        SetControlID(ui.moveup, IDC_MOVE_UP, 0);
        SetControlID(ui.movedown, IDC_MOVE_DOWN, 0);
        SetControlID(ui.listWidget, IDC_PLAY_LIST, 0);
        SetControlID(ui.pauseSlider, IDC_PAUSE, 0);
        if (QPushButton* pPlay = ui.buttonBox->button(QDialogButtonBox::Ok)) {
            pPlay->setText(QCoreApplication::translate("CJukeboxDialog", "Play this list"));
            SetControlID(pPlay, IDOK, 0);
        }
        if (QPushButton* pClose = ui.buttonBox->button(QDialogButtonBox::Cancel))
            pClose->setText(QCoreApplication::translate("CJukeboxDialog", "Close Jukebox"));
        QObject::connect(ui.add, &QPushButton::clicked, this, [this] { OnAddFile(); });
        QObject::connect(ui.remove, &QPushButton::clicked, this, [this] { OnRemove(); });
        QObject::connect(ui.moveup, &QPushButton::clicked, this, [this] { OnMoveUp(); });
        QObject::connect(ui.movedown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    });
}

CJukeboxDialog::~CJukeboxDialog()
{
    // The playback must forget this object before it goes. OnOK or OnCancel may have done so
    // already, in which case this call does nothing.
    StopListening();
    DestroyWindow();
}

Ui::CJukeboxDialog* CJukeboxDialog::Form() const
{
    // Null until the dialog's widget exists; callers have to check.
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CJukeboxDialog>() : nullptr;
}

void CJukeboxDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLAY_LIST, m_list);
    // The rows can be filled only now: FillPlayList does nothing until m_list is attached to its
    // control.
    if (!pDX->m_bSaveAndValidate)
        FillPlayList(-1);
    DDX_Control(pDX, IDOK, m_play);
    // The range is set before DDX_Slider places the value, since a slider forces a value into the
    // range it has at that moment.
    if (!pDX->m_bSaveAndValidate) {
        if (Ui::CJukeboxDialog* pForm = Form())
            pForm->pauseSlider->setRange(0, kLongestPause);
    }
    DDX_Slider(pDX, IDC_PAUSE, m_nPause);
    DDV_MinMaxInt(pDX, m_nPause, 0, kLongestPause);
    // Reached after the range check on m_nPause, and only in the saving direction.
    if (pDX->m_bSaveAndValidate)
        GetJukebox(true)->m_nPauseSeconds = m_nPause;
}

BOOL CJukeboxDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Only a playback that exists can play: none is made for listening.
    if (CMidiPlayback* pPlayback = FindMidiPlayback()) {
        pPlayback->AddListener(this);
        m_bListening = true;
    }
    return TRUE;
}

void CJukeboxDialog::StopListening()
{
    if (!m_bListening)
        return;
    // The flag makes a second call harmless. The playback is looked up anew rather than kept, as
    // it may have gone since OnInitDialog.
    m_bListening = false;
    if (CMidiPlayback* pPlayback = FindMidiPlayback())
        pPlayback->RemoveListener(this);
}

void CJukeboxDialog::OnOK()
{
    StopListening();
    CDialog::OnOK();
}

void CJukeboxDialog::OnCancel()
{
    StopListening();
    CDialog::OnCancel();
}

void CJukeboxDialog::OnAddFile()
{
    CJukebox* pJukebox = GetJukebox(false);
    const QStringList files = QVQtFileDialog::GetOpenFileNames(kFileFilters, kSelectedFilter, QString());
    if (pJukebox == nullptr || files.isEmpty())
        return;
    // Refilling clears the list box, so the selected row is read first and set again. New files go
    // to the end, which leaves that row's index valid; -1 selects nothing.
    const int nSelected = m_list.GetCurSel();
    for (const QString& file : files)
        pJukebox->m_playList.emplace_back(file.toUtf8().constData());
    FillPlayList(nSelected);
}

void CJukeboxDialog::OnRemove()
{
    CJukebox* pJukebox = GetJukebox(false);
    const int nRow = m_list.GetCurSel();
    if (pJukebox == nullptr || nRow < 0 || nRow >= int(pJukebox->m_playList.size()))
        return;
    // The same file may stand twice: one of them goes, the list looks the same.
    std::vector<std::string>& list = pJukebox->m_playList;
    const std::string strPath = list[size_t(nRow)];
    list.erase(std::find(list.begin(), list.end(), strPath));
    FillPlayList(-1);
}

void CJukeboxDialog::OnMoveUp()
{
    CJukebox* pJukebox = GetJukebox(false);
    const int nRow = m_list.GetCurSel();
    // Row 0 has nothing above it, and -1 means no selection.
    if (pJukebox == nullptr || nRow <= 0 || nRow >= int(pJukebox->m_playList.size()))
        return;
    std::swap(pJukebox->m_playList[size_t(nRow - 1)], pJukebox->m_playList[size_t(nRow)]);
    // The selection follows the moved entry, from row 2 to row 1 say, so that repeated clicks
    // carry the same file further.
    FillPlayList(nRow - 1);
}

void CJukeboxDialog::OnMoveDown()
{
    CJukebox* pJukebox = GetJukebox(false);
    const int nRow = m_list.GetCurSel();
    // The last row has nothing below it: with 3 entries, row 2 gives 3 >= 3 and stays.
    if (pJukebox == nullptr || nRow < 0 || nRow + 1 >= int(pJukebox->m_playList.size()))
        return;
    std::swap(pJukebox->m_playList[size_t(nRow)], pJukebox->m_playList[size_t(nRow + 1)]);
    FillPlayList(nRow + 1);
}

void CJukeboxDialog::FillPlayList(int nRow)
{
    if (!m_list.IsWindow())
        return;
    m_list.ResetContent();
    const CJukebox* pJukebox = GetJukebox(false);
    if (pJukebox == nullptr)
        return;
    for (int i = 0; i < int(pJukebox->m_playList.size()); ++i)
        m_list.AddString(pJukebox->GetTitle(i).GetString());
    if (nRow != -1)
        m_list.SetCurSel(nRow);
}

void CJukeboxDialog::OnPlaybackStateChanged()
{
    const CMidiPlayback* pPlayback = FindMidiPlayback();
    // A missing playback counts as not playing and leaves the button enabled.
    if (m_play.IsWindow())
        m_play.EnableWindow(pPlayback == nullptr || !pPlayback->IsPlaying() ? TRUE : FALSE);
}

} // namespace qv
