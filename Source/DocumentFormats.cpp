#include "DocumentFormats.h"

#include "Base/Logging.h"
#include "IO/MusicXmlExporter.h"
#include "Quavermill4Doc.h"
#include "Score/Score.h"
#include "UI/ProgressDlg.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QtCore/QObject>

namespace qv {

namespace {

// "This ROZ contains %d score parts.\nEach one will be saved in a separate file."
constexpr UINT kIdsMusicXmlSeparateFiles = 24763;

CDocumentFormats& DefaultDocumentFormats()
{
    static CDocumentFormats s_formats;
    return s_formats;
}

CDocumentFormats*& InstalledDocumentFormats()
{
    static CDocumentFormats* s_pFormats = nullptr;
    return s_pFormats;
}

// A write the program cannot do yet fails with a word to the user instead of
// leaving the file unwritten in silence.
bool DocumentFormatNotAvailable(const QString& strText, const char* lpszPathName)
{
    LOG(WARNING) << strText.toStdString() << ": " << lpszPathName;
    AfxMessageBox(CString(strText), MB_ICONEXCLAMATION);
    return false;
}

} // namespace

bool CDocumentFormats::ReadMidiFile(CQuavermill4Doc*, const char* lpszPathName, CString* pError, long* pnPosition)
{
    LOG(WARNING) << "Standard MIDI file not opened, the MIDI model is not available: " << lpszPathName;
    *pError = CString(QObject::tr("Standard MIDI files cannot be opened: the MIDI model is not available."));
    *pnPosition = -1;
    return false;
}

bool CDocumentFormats::WriteMidiFile(CQuavermill4Doc*, const char* lpszPathName, int, bool)
{
    return DocumentFormatNotAvailable(
        QObject::tr("Standard MIDI files cannot be saved: the MIDI model is not available."), lpszPathName);
}

bool CDocumentFormats::ExportMusicXml(CQuavermill4Doc* pDocument, const char* lpszPathName)
{
    CScore* pScore = pDocument != nullptr ? pDocument->GetScore() : nullptr;
    if (pScore == nullptr || lpszPathName == nullptr)
        return false;
    if (pScore->GetPartCount() > 1) {
        CString strMessage;
        strMessage.Format(kIdsMusicXmlSeparateFiles, pScore->GetPartCount());
        AfxMessageBox(strMessage, 0);
    }
    // Every file is written whole through a mirror, so a failed part leaves
    // nothing under its name; the others are still written.
    const CString strPath(lpszPathName);
    CProgressDlg dialog([pScore, strPath](CProgressDlg* pDialog) { return ExportMusicXmlTask(pDialog, pScore, strPath); });
    const bool bExported = dialog.Run();
    if (!bExported)
        LOG(WARNING) << "MusicXML export not saved whole: " << lpszPathName;
    return bExported;
}

bool CDocumentFormats::IsAudioExportAvailable() const
{
    return false;
}

bool CDocumentFormats::RenderAudio(CQuavermill4Doc*, const CString& strWavPath, RenderedAudio*)
{
    LOG(WARNING) << "Playback not rendered, there is no sound output: " << strWavPath.GetString();
    return false;
}

bool CDocumentFormats::EncodeMp3(const CString&, const CString& strMp3Path, const RenderedAudio&)
{
    LOG(WARNING) << "MP3 not encoded, there is no encoder: " << strMp3Path.GetString();
    return false;
}

CDocumentFormats& CDocumentFormats::Current()
{
    CDocumentFormats* pFormats = InstalledDocumentFormats();
    return pFormats != nullptr ? *pFormats : DefaultDocumentFormats();
}

CDocumentFormats* CDocumentFormats::Install(CDocumentFormats* pFormats)
{
    CDocumentFormats* pPrevious = InstalledDocumentFormats();
    InstalledDocumentFormats() = pFormats;
    return pPrevious;
}

} // namespace qv
