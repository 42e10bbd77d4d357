// The properties of one chord or rest: its duration and dots, the head type
// of the clicked note, the side of a half beam, the accidentals printed
// with a turn or mordent, and on a tab each the playback of the staccato,
// tenuto, accents and fermata it carries (a share of the written duration,
// of the velocity or of the tempo; "Don't use" switches the effect off).
// A playback byte keeps the value in its low seven bits and "Don't use" in
// bit 7, as the chord and the defaults of new chords (application
// properties 1068, 1064, 1065, 1066) store it. The opener fills the inputs,
// runs the dialog and after OK applies what it reads. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

namespace Ui {
class CStemPropDlg;
}

namespace qv {

class CDurationChunk;
class CNoteChunk;
class CStemChunk;

class CStemPropDlg : public CDialog, public CStemPropDlgIds, public StemFields {
    Q_OBJECT
public:
    explicit CStemPropDlg(CWnd* pParentWnd = nullptr);
    ~CStemPropDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The application property that keeps a kind's default playback byte.
    static int PropertyOfKind(int nKind);
    static int FactoryByteOfKind(int nKind);

    bool ApplyToAll(int nKind) const;
    bool ForFutureFiles(int nKind) const;

private:
    struct Record {
        int nKind = 0;
        int nValue = 0;
        int nMinimum = 0;
        int nMaximum = 0;
        int bDontUse = FALSE;
        int bApplyToAll = FALSE;
        int bFutureFiles = FALSE;
    };
    void AddRecord(int nKind, int nByte);
    const Record* FindRecord(int nKind) const;
    void SwitchPage(int nTab);
    void LoadRecord(const Record& record);
    void EnablePage();
    void OnSliderMoved(int nValue);
    void OnNumberChanged(int nValue);
    void OnDontUse();
    void OnBackToDefault();
    void OnResetDefaults();
    Ui::CStemPropDlg* Form() const;

    std::vector<Record> m_records;
    int m_nCurrentTab = -1;
    CString m_strOrnamentTitle;
    CString m_strInfo;
    int m_nSlider = 0;
    int m_nNumber = 0;
    int m_bDontUse = FALSE;
    int m_bApplyToAll = FALSE;
    int m_bFutureFiles = FALSE;
};

} // namespace qv
