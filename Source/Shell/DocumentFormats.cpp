#include "Shell/DocumentFormats.h"

#include "Base/Logging.h"
#include "IO/MusicXmlExporter.h"
#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/Mp3Encoder.h"
#include "MIDI/NativeSounds/SoundFileEncoder.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"
#include "UI/ProgressDlg.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QTemporaryFile>

#include <cstdio>
#include <memory>

namespace qv {

namespace {

// "Warning: File save failed\n"
constexpr UINT kIdsFileSaveFailed = 24680;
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

} // namespace

bool CDocumentFormats::ReadMidiFile(CQuavermill4Doc* pDocument, const char* lpszPathName, CString* pError,
                                    long* pnPosition)
{
    auto pMidi = std::make_unique<CMidi>();
    pMidi->Reset(pDocument);
    pMidi->MakeOwnInstrumentList();
    CMidiFileReader reader{CString(lpszPathName)};
    if (!reader.Read(pMidi.get())) {
        *pError = reader.GetError();
        *pnPosition = reader.GetCursor();
        return false;
    }
    // A dropped track (its time past what a tick can count) is logged: the
    // rest of the file is read and opens.
    if (!reader.GetError().IsEmpty())
        LOG(WARNING) << "Standard MIDI file " << lpszPathName << ": " << reader.GetError().GetString();
    pDocument->TakeMidi(pMidi.release());
    return true;
}

bool CDocumentFormats::WriteMidiFile(CQuavermill4Doc* pDocument, const char* lpszPathName, int nFormat,
                                     bool bRemoveArticulations)
{
    if (pDocument == nullptr || lpszPathName == nullptr)
        return false;
    // A score whose model was not built yet gets it now.
    if (pDocument->GetMidi() == nullptr && pDocument->GetScore() != nullptr)
        pDocument->AttachMidiToScore();
    CMidi* pMidi = pDocument->GetMidi();
    if (pMidi == nullptr)
        return false;
    // The format is the model's for the one write.
    const int nModelFormat = pMidi->GetFileFormat();
    pMidi->SetFileFormat(nFormat);
    CMidiFileWriter writer(pMidi);
    CFileException error;
    const bool bWritten = writer.Write(bRemoveArticulations ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED,
                                       CString(lpszPathName), &error);
    pMidi->SetFileFormat(nModelFormat);
    if (bWritten)
        return true;
    char szCause[256] = "";
    if (error.m_cause != CFileException::none)
        error.GetErrorMessage(szCause, sizeof szCause);
    else
        std::snprintf(szCause, sizeof szCause, "%s",
                      QObject::tr("The MIDI model holds an event a Standard MIDI file cannot store.").toUtf8().constData());
    LOG(WARNING) << "Standard MIDI file not saved: " << lpszPathName << ": " << szCause;
    CString strHeading;
    strHeading.LoadString(kIdsFileSaveFailed);
    AfxMessageBox(strHeading + lpszPathName + "\n" + szCause, MB_ICONEXCLAMATION);
    return false;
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
    // FluidSynth renders whenever a soundfont is there to render with.
    CFluidSynthFileWriter writer(kPropFluidSynthSettings[0], kPropFluidSynthSoundfonts[0], CString());
    return QFileInfo::exists(QFile::decodeName(writer.GetSoundfontFile().c_str()));
}

bool CDocumentFormats::RenderAudio(CQuavermill4Doc* pDocument, const CString& strWavPath, RenderedAudio* pRendered)
{
    int nSampleRate = 0;
    bool bTwoChannels = false;
    const bool bRendered = RenderDocumentAudio(pDocument, strWavPath, &nSampleRate, &bTwoChannels);
    if (bRendered && pRendered != nullptr) {
        pRendered->nSampleRate = nSampleRate;
        pRendered->bTwoChannels = bTwoChannels;
    }
    return bRendered;
}

bool CDocumentFormats::EncodeMp3(const CString& strWavPath, const CString& strMp3Path, const RenderedAudio&)
{
    // The name's extension says which file: MP3, WAV or FLAC.
    return EncodeRenderedAudio(strWavPath, strMp3Path, AudioExportKindOfPath(strMp3Path));
}

bool CDocumentFormats::ExportAudio(CQuavermill4Doc* pDocument, const QString& strTarget)
{
    // The rendering is made exclusively in the temporary folder.
    QTemporaryFile renderedFile(QDir::tempPath() + "/nativeAudioFile-XXXXXX");
    const bool bMade = renderedFile.open();
    renderedFile.close();
    const CString strRendered(QFile::encodeName(renderedFile.fileName()).constData());
    RenderedAudio rendered;
    if (!bMade || !RenderAudio(pDocument, strRendered, &rendered))
        return false;
    // The encoding's own name keeps the target's extension, which says what
    // to write.
    const QFileInfo target(strTarget);
    const QString strPartial = target.absolutePath() + "/.partial-" + target.fileName();
    if (EncodeMp3(strRendered, CString(QFile::encodeName(strPartial).constData()), rendered)
        && std::rename(QFile::encodeName(strPartial).constData(), QFile::encodeName(strTarget).constData()) == 0)
        return true;
    QFile::remove(strPartial);
    LOG(WARNING) << "Playback not exported: " << strTarget.toStdString();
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
