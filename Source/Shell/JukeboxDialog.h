// "Jukebox": the play list of the program's jukebox and the pause between
// files. List edits go into the jukebox at once and stay whichever button
// closes the dialog; the pause is kept on "Play this list" only. While
// anything plays, "Play this list" is greyed. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "MIDI/Playback/MidiPlayback.h"

namespace Ui {
class CJukeboxDialog;
}

namespace qv {

class CJukeboxDialog : public CDialog, public CMidiPlaybackListener, public CJukeboxDialogIds {
    Q_OBJECT
public:
    static constexpr int kLongestPause = 5;
    // What the file dialog offers: scores, MIDI files, MusicXML and all
    // files, scores first.
    static constexpr int kFileFilters = 55;
    static constexpr int kSelectedFilter = 2;

    // Makes the jukebox when there is none yet.
    explicit CJukeboxDialog(CWnd* pParentWnd = nullptr);
    ~CJukeboxDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    virtual void OnAddFile();
    virtual void OnRemove();
    virtual void OnMoveUp();
    virtual void OnMoveDown();
    // "Play this list" only while nothing plays.
    virtual void OnPlaybackStateChanged();

    // The list's rows again from the jukebox, nRow selected (-1: none).
    void FillPlayList(int nRow);
    Ui::CJukeboxDialog* Form() const;

    // ---- CMidiPlaybackListener
    void OnPlaybackStarted(bool) override { OnPlaybackStateChanged(); }
    void OnPlaybackStopped() override { OnPlaybackStateChanged(); }

    // Seconds, 0 to 5.
    int m_nPause;
    CListBox m_list;
    CButton m_play;

private:
    void StopListening();
    bool m_bListening = false;
};

} // namespace qv
