// A strip of the MIDI console: one row of the channel table that shows and
// edits how one instrument of one track plays (channel colour and number,
// part name, channel, output port, lock, program, mute, solo, volume,
// balance, transposition). Edits go to the instrument, the channel map and
// the output ports at once; a name or program of a score's staff changes as
// one undo step of the document. Instruments on one port and channel share
// these settings, so an edit refreshes every strip that plays there.
// GUI thread only.
#pragma once

#include "UI/Consoles/ConsoleControls.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"

#include <QtCore/QObject>

#include <memory>
#include <vector>

namespace Ui {
class CTrPlayCtrls;
}

namespace qv {

class CMidi;
class CMidiInstrument;
class CMidiTrack;
class CStaff;
class CString;
class CTransaction;
class CTrPlDlg;
class QVQtMidiConsoleChannelsWidget;

class CTrPlayCtrls : public QObject {
    Q_OBJECT
public:
    // The strip's items, each a widget of the row.
    enum Item : int {
        kTrack = 0,
        kVoice = 1,
        kNameLabel = 2,
        kNameEdit = 3,
        kNameBox = 4,
        kChannel = 5,
        kPort = 6,
        kLock = 7,
        kProgram = 8,
        kMute = 9,
        kSolo = 10,
        kVolume = 11,
        kVolumeText = 12,
        kPan = 13,
        kPanText = 14,
        kTransposition = 15,
        kItemCount = 16,
    };
    static constexpr int kFirstControlId = 21200;

    CTrPlayCtrls(int nRow, QVQtMidiConsoleChannelsWidget* pChannels);
    ~CTrPlayCtrls() override;

    // Places the row's widgets in the grid and fills them from the instrument.
    void Create(int nIdBase, CTrPlDlg* pContainer, CMidiTrack* pTrack, CMidiInstrument* pInstrument);
    void ConnectSignals();
    // Shows items first..last afresh from the model.
    void Refresh(int nFirst, int nLast);
    // An edit of an item (scroll code or notification code, slider position).
    void OnControl(int nItem, int nCode, int nPosition = 0, bool bFromUser = true);

    // The strip holds its track by place: a model made again from its score
    // has new tracks there. Null when the place holds no track any more.
    CMidiTrack* GetTrack() const;
    // The instrument, while the strip's track still plays through it.
    CMidiInstrument* GetInstrument() const;
    CMidi* GetMidi() const;
    Ui::CTrPlayCtrls* Form() const { return m_pUi.get(); }
    // The model is going: nothing may reach it any more.
    void Forget();

    // Every strip of the program, the newest first.
    static std::vector<CTrPlayCtrls*> AllStrips();

    // A volume or pan step on the 0..127 scale.
    static int StripValueStep(int nValue, int nCode, int nPosition);

private:
    void FillPartNames();
    // A name chosen in the part-name box, within the renaming step: a
    // template of that name (letter case aside) gives the staff its template
    // and programs, else a staff of that name lends its programs and
    // transpositions. The name as the staff is to carry it.
    CString ApplyPartName(CStaff* pStaff, CTransaction* pTransaction, const CString& strName);
    void FillPrograms();
    void OnVoiceColour();
    void AfterRouting(bool bWasPercussion);
    void OnMute();
    void OnSolo();
    void UpdateDocumentViews() const;

    CTrPlayCtrls* m_pNext = nullptr;
    CTrPlayCtrls* m_pPrevious = nullptr;
    int m_nPart = -1;
    int m_nTrack = -1;
    CMidiInstrument* m_pInstrument = nullptr;
    CTrPlDlg* m_pContainer = nullptr;
    int m_nIdBase = kFirstControlId;
    CChanBox m_voice;
    CMCCheckBox m_lock;
    CMCCheckBox m_mute;
    CMCCheckBox m_solo;
    CScrollBar m_volumeBar;
    CScrollBar m_panBar;
    CMCScrollBar m_volume;
    CMCScrollBar m_pan;
    std::unique_ptr<QWidget> m_pHolder;
    std::unique_ptr<Ui::CTrPlayCtrls> m_pUi;
    QVQtMidiConsoleChannelsWidget* m_pChannels;
    int m_nRow;
    bool m_bRefreshing = false;
};

} // namespace qv
