#include "DocumentFormats.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QtCore/QObject>

namespace qv {

namespace {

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

bool CDocumentFormats::ExportMusicXml(CQuavermill4Doc*, const char* lpszPathName)
{
    return DocumentFormatNotAvailable(QObject::tr("Saving as MusicXML is not available."), lpszPathName);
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
