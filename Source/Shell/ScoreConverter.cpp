#include "Shell/ScoreConverter.h"

#include "MIDI/Files/MidiToScoreConverter.h"
#include "Shell/DocumentFormats.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Image/ImageFiles.h"
#include "Shell/Quavermill4Doc.h"
#include "Shell/Quavermill4DocRecognition.h"
#include "Recognition/RecogList.h"
#include "Recognition/RecogThread.h"
#include "Score/Measure.h"
#include "Score/Pagging/PageExport.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/PageImages/PdfToTiff.h"
#include "UI/ProgressDlg.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace qv {

namespace {

// The messages the windows would have shown since the conversion began.
QStringList* g_pShownMessages = nullptr;

// For one conversion: message boxes are collected instead of shown (and
// answered with OK), and progress tasks run without windows.
class CollectedMessages {
public:
    CollectedMessages()
        : m_pfnPrevious(AfxGetFrameworkHooks().pfnAppDoMessageBox)
        , m_bWindowless(CProgressDlg::IsWindowlessTasks())
    {
        g_pShownMessages = &m_messages;
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            if (g_pShownMessages != nullptr)
                g_pShownMessages->append(QString::fromUtf8(pszText).simplified());
            return int(IDOK);
        };
        CProgressDlg::SetWindowlessTasks(true);
    }
    ~CollectedMessages()
    {
        CProgressDlg::SetWindowlessTasks(m_bWindowless);
        AfxGetFrameworkHooks().pfnAppDoMessageBox = m_pfnPrevious;
        g_pShownMessages = nullptr;
    }
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;

    // The messages shown since the last call, taken.
    QStringList Take() { return std::exchange(m_messages, QStringList()); }

private:
    QStringList m_messages;
    decltype(AfxGetFrameworkHooks().pfnAppDoMessageBox) m_pfnPrevious;
    bool m_bWindowless;
};

// The notes of the score (of its last part, which holds all staves).
int CountScoreNotes(const CScore& score)
{
    if (score.GetPartCount() == 0)
        return 0;
    const CSystemManager* pManager = score.GetPart(score.GetPartCount() - 1)->GetSystemManager();
    int nNotes = 0;
    for (int j = 0; j < pManager->GetSystemCount(); ++j) {
        const CSystem* pSystem = pManager->GetSystem(j);
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pSystem->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            for (const CMeasureChunk* pChunk : pMeasure->GetChunks())
                if (const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk))
                    nNotes += pEvent->CountNotes();
        }
    }
    return nNotes;
}

// "FILE: the messages" or "FILE: the fallback" when none was shown. A
// message that already names the file is left as it is after the name.
QString Failure(const QString& strFile, const QStringList& messages, const QString& strFallback)
{
    return strFile + QStringLiteral(": ") + (messages.isEmpty() ? strFallback : messages.join(QLatin1Char(' ')));
}

// "MIDI To ROZ" with its dialog's first choices: the model quantised and
// its tracks prepared, then the score built into the document. False when
// no score part came of it.
bool ScoreFromMidi(CMidi* pMidi, CQuavermill4Doc* pDocument)
{
    const MidiToScoreChoices choices = MidiToScoreChoices::DefaultsFor(pMidi);
    PrepareMidiForScore(pMidi, choices);
    CMidiToScoreConverter converter(pMidi);
    CMidiToScoreConverter::UseChoices(choices);
    return pDocument->FillFromMidiConverter() && pDocument->GetScore() != nullptr
           && pDocument->GetScore()->GetPartCount() > 0;
}

// Turns the PDF file's pages into a grey TIFF file in the folder, through
// the converter the window runs; the TIFF file, or empty when it failed.
QString RasterisePdf(const QString& strPdf, const QTemporaryDir& folder, int nIndex)
{
    const QString strTiff = folder.filePath(QStringLiteral("pages-%1.tif").arg(nIndex));
    const CString strPdfPath(QFile::encodeName(strPdf).constData());
    const CString strTiffPath(QFile::encodeName(strTiff).constData());
    CProgressDlg progress(
        [&strPdfPath, &strTiffPath](CProgressDlg* pDialog) { return RunPdfConverter(strPdfPath, strTiffPath, pDialog); });
    return progress.Run() && QFileInfo(strTiff).isFile() ? strTiff : QString();
}

} // namespace

CScoreConverter::CScoreConverter(const ConvertOptions& options)
    : m_options(options)
{
}

CScoreConverter::Result CScoreConverter::Convert(const ConvertEntry& entry) const
{
    QElapsedTimer timer;
    timer.start();
    Result result;
    CollectedMessages messages;
    const QFileInfo input(entry.strInput);
    if (input.isFile() && !IsConvertInput(ConvertFormatOf(entry.strInput))) {
        result.errors.append(entry.strInput + QStringLiteral(": not a score file this program reads (it reads ")
                             + ConvertInputExtensions() + QLatin1Char(')'));
        result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
        return result;
    }
    // A MIDI file opens as the window opens it, into a document of its own,
    // which the conversion to a score reads.
    CQuavermill4Doc midiDocument;
    CQuavermill4Doc document;
    // The page images of PDF pages, for as long as the score may draw them.
    std::optional<QTemporaryDir> scratch;
    const QByteArray path = QFile::encodeName(entry.strInput);
    // Outputs known to fail before the input is read, already told.
    QStringList refused;
    if (IsConvertPages(entry.strInput)) {
        if (!Recognise(entry, &document, &scratch, &refused, &result)) {
            result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
            return result;
        }
    } else if (ConvertFormatOf(entry.strInput) == ConvertFormat::kMidi) {
        if (!midiDocument.OnOpenDocument(path.constData()) || midiDocument.GetMidi() == nullptr) {
            result.errors.append(Failure(entry.strInput, messages.Take(), QStringLiteral("cannot be opened")));
            result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
            return result;
        }
        if (!ScoreFromMidi(midiDocument.GetMidi(), &document)) {
            result.errors.append(entry.strInput + QStringLiteral(": holds no notes to write as a score"));
            result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
            return result;
        }
    } else if (!document.OnOpenDocument(path.constData()) || document.GetScore() == nullptr) {
        result.errors.append(Failure(entry.strInput, messages.Take(), QStringLiteral("cannot be opened")));
        result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
        return result;
    }
    result.warnings += messages.Take();
    CScore* pScore = document.GetScore();
    pScore->RelayoutParts();
    result.nPages = pScore->GetPageCount();
    result.nNotes = CountScoreNotes(*pScore);

    std::optional<CPageExport> pages;
    for (const QString& strOutput : entry.outputs) {
        if (refused.contains(strOutput))
            continue;
        const QString strFolder = QFileInfo(strOutput).absolutePath();
        if (!QDir().mkpath(strFolder)) {
            result.errors.append(strOutput + QStringLiteral(": the folder %1 cannot be made").arg(strFolder));
            continue;
        }
        const ConvertFormat format = ConvertFormatOf(strOutput);
        QString strFailure;
        if (format == ConvertFormat::kPdf || format == ConvertFormat::kPng || format == ConvertFormat::kSvg) {
            if (!pages)
                pages.emplace(pScore);
            CPageExport::Options options;
            options.nFirstPage = m_options.nFirstPage;
            options.nLastPage = m_options.nLastPage;
            options.dDpi = m_options.dDpi;
            const bool bWritten = format == ConvertFormat::kPdf   ? pages->WritePdf(strOutput, options)
                                  : format == ConvertFormat::kPng ? pages->WritePng(strOutput, options)
                                                                  : pages->WriteSvg(strOutput, options);
            if (bWritten)
                result.written += pages->GetWritten();
            else
                strFailure = pages->GetError();
        } else if (format == ConvertFormat::kAudio) {
            // The playback rendered and encoded as the window exports it.
            CDocumentFormats& formats = CDocumentFormats::Current();
            if (!formats.IsAudioExportAvailable()) {
                strFailure = strOutput + QStringLiteral(": there is no sound output to render it with (FluidSynth "
                                                        "finds no soundfont; install one such as timgm6mb-soundfont)");
            } else if (formats.ExportAudio(&document, strOutput)) {
                result.written.append(strOutput);
                result.warnings += messages.Take();
            } else {
                strFailure = Failure(strOutput, messages.Take(),
                                     QStringLiteral("the playback could not be rendered and encoded"));
            }
        } else {
            const int nType = format == ConvertFormat::kRoz        ? CQuavermill4Doc::kSaveRoz
                              : format == ConvertFormat::kMusicXml ? CQuavermill4Doc::kSaveMusicXml
                                                                   : CQuavermill4Doc::kSaveMidiFormat1;
            const QByteArray target = QFile::encodeName(strOutput);
            const bool bWritten = document.SaveByType(target.constData(), nType, false);
            const QStringList shown = messages.Take();
            if (bWritten) {
                result.written.append(strOutput);
                result.warnings += shown;
            } else {
                strFailure = Failure(strOutput, shown, QStringLiteral("cannot be written"));
            }
        }
        if (!strFailure.isEmpty())
            result.errors.append(strFailure);
    }
    result.bOk = result.errors.isEmpty();
    result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
    return result;
}

bool CScoreConverter::Recognise(const ConvertEntry& entry, CQuavermill4Doc* pDocument,
                                std::optional<QTemporaryDir>* pScratch, QStringList* pRefused,
                                Result* pResult) const
{
    // The page files in the order given, a folder's page files by name.
    static const QStringList kPageFiles{"*.tif", "*.tiff", "*.bmp", "*.png", "*.pdf"};
    QStringList files;
    for (const QString& strInput : QStringList{entry.strInput} + entry.morePages) {
        const QFileInfo info(strInput);
        if (!info.isDir()) {
            files.append(strInput);
            continue;
        }
        QStringList names = QDir(strInput).entryList(kPageFiles, QDir::Files, QDir::Name);
        if (names.isEmpty())
            pResult->errors.append(strInput + QStringLiteral(": a folder without page files (.tif, .tiff, .bmp, "
                                                             ".png, .pdf)"));
        for (const QString& strName : names)
            files.append(QDir(strInput).filePath(strName));
    }
    // The part the pages make is named after the first file.
    const QString strName = files.isEmpty() ? QString() : QFileInfo(files.front()).completeBaseName();
    // PDF pages become page images first, as the window converts them.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (ConvertFormatOf(files[i]) != ConvertFormat::kPdf || !QFileInfo(files[i]).isFile())
            continue;
        if (!*pScratch)
            pScratch->emplace();
        const QString strTiff = (*pScratch)->isValid() ? RasterisePdf(files[i], **pScratch, int(i)) : QString();
        if (strTiff.isEmpty())
            pResult->errors.append(files[i] + QStringLiteral(": its pages could not be turned into page images (the "
                                                             "PDF converter failed: is it a PDF file, and is "
                                                             "Ghostscript installed?)"));
        else
            files[i] = strTiff;
    }
    if (!pResult->errors.isEmpty())
        return false;
    // The part, then every page of every file, counted from the files'
    // headers: the workers read each page when its turn comes, and a page
    // whose rows fail then is told as any failed page.
    CRecogList list;
    list.AddTail(new CRecogPage(CString(strName.toUtf8().constData()), 0, new CRecogList));
    int nPages = 0;
    std::vector<CString> imagePaths;
    for (const QString& strFile : files) {
        const QByteArray path = QFile::encodeName(strFile);
        int nCount = 0;
        if (!QFileInfo(strFile).isFile() || CountImagePages(path.constData(), &nCount) != 0 || nCount <= 0) {
            pResult->errors.append(strFile + (QFileInfo(strFile).isFile()
                                                  ? QStringLiteral(": not a page image this program reads (TIFF, PNG "
                                                                   "or BMP)")
                                                  : QStringLiteral(": no such file")));
            continue;
        }
        for (int nPage = 1; nPage <= nCount; ++nPage) {
            list.AddTail(new CRecogPage(CString(path.constData()), nPage));
            imagePaths.emplace_back(path.constData());
        }
        nPages += nCount;
    }
    if (!pResult->errors.isEmpty())
        return false;
    // A score file keeps a part's page list in one record: when the pages
    // alone need more than it holds, no score file can be written from
    // them, which is told now and not after the whole run.
    const int nLeastBytes = CPart::LeastRecognizedRecordBytes(imagePaths);
    if (nLeastBytes > ROZ_MAX_FIELD_LENGTH) {
        for (const QString& strOutput : entry.outputs) {
            if (ConvertFormatOf(strOutput) != ConvertFormat::kRoz)
                continue;
            pResult->errors.append(
                strOutput
                + QStringLiteral(": %1 pages are more than a score file can store (their page list alone takes %2 "
                                 "bytes of the %3 a score part holds); convert fewer pages at a time, or write "
                                 "MusicXML, which holds any number")
                      .arg(nPages)
                      .arg(nLeastBytes)
                      .arg(ROZ_MAX_FIELD_LENGTH));
            pRefused->append(strOutput);
        }
        if (pRefused->size() == entry.outputs.size())
            return false;
    }
    pDocument->SetScore(new CScore);
    pDocument->CreateTransaction();
    CRecognitionJob job(pDocument->GetScore(), &list, nullptr);
    // A page that fails is told (by whichever worker meets it), and the
    // others go on.
    std::mutex warnings;
    job.SetQuestion([pResult, &warnings](const CString& strText, const CString&, UINT) {
        const std::lock_guard<std::mutex> lock(warnings);
        pResult->warnings.append(QString::fromUtf8(strText.GetString()).simplified());
        return int(IDOK);
    });
    CMultithreadProgressDlg progress(std::min(RecognitionThreadCount(), std::max(1, nPages)), nPages, nullptr, nullptr);
    if (!job.StartRecognitionThreads(&progress)) {
        pResult->errors.append(entry.strInput + QStringLiteral(": no page was recognised"));
        pDocument->SetScore(nullptr);
        return false;
    }
    pDocument->AttachMidiToScore();
    return true;
}

QByteArray CScoreConverter::ToJsonLine(const ConvertEntry& entry, const Result& result)
{
    QJsonObject object;
    if (entry.morePages.isEmpty())
        object.insert(QStringLiteral("input"), entry.strInput);
    else
        object.insert(QStringLiteral("input"), QJsonArray::fromStringList(QStringList{entry.strInput} + entry.morePages));
    object.insert(QStringLiteral("output"), QJsonArray::fromStringList(result.written));
    object.insert(QStringLiteral("ok"), result.bOk);
    object.insert(QStringLiteral("seconds"), std::round(result.dSeconds * 1000.0) / 1000.0);
    object.insert(QStringLiteral("pages"), result.nPages);
    object.insert(QStringLiteral("notes"), result.nNotes);
    object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings));
    if (!result.errors.isEmpty())
        object.insert(QStringLiteral("error"), result.errors.join(QStringLiteral("; ")));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace qv
