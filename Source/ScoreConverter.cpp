/*
 * Converts one score file into the outputs asked for, without windows, and renders the outcome as
 * a line of JSON. Convert opens the input in a document, lays it out, and sends each output either
 * to a page exporter or to the document's own saving. Meanwhile CollectedMessages diverts message
 * boxes into a list, which Convert empties at each stage to tell warnings from failure texts. The
 * hook and the list pointer are global, so two conversions must not overlap.
 */
#include "ScoreConverter.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Quavermill4Doc.h"
#include "Score/Measure.h"
#include "Score/Pagging/PageExport.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/ProgressDlg.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <optional>

namespace qv {

namespace {

// The messages the windows would have shown since the conversion began.
QStringList* g_pShownMessages = nullptr;

// For one conversion: message boxes are collected instead of shown (and
// answered with OK), and progress tasks run without windows.
class CollectedMessages {
public:
    // The previous hook and window setting are read in the initializers, before the body replaces
    // them, so that the destructor can put them back.
    CollectedMessages()
        : m_pfnPrevious(AfxGetFrameworkHooks().pfnAppDoMessageBox)
        , m_bWindowless(CProgressDlg::IsWindowlessTasks())
    {
        g_pShownMessages = &m_messages;
        // The lambda captures nothing and finds the list through g_pShownMessages. The box's type
        // is ignored, so a yes/no question gets IDOK as well; simplified() folds line breaks into
        // spaces, which keeps a message on one line.
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            if (g_pShownMessages != nullptr)
                g_pShownMessages->append(QString::fromUtf8(pszText).simplified());
            return int(IDOK);
        };
        CProgressDlg::SetWindowlessTasks(true);
    }
    // Runs on each way out of Convert, the early returns included.
    ~CollectedMessages()
    {
        CProgressDlg::SetWindowlessTasks(m_bWindowless);
        AfxGetFrameworkHooks().pfnAppDoMessageBox = m_pfnPrevious;
        g_pShownMessages = nullptr;
    }
    // A copy would restore the hook a second time and clear the pointer while the first object
    // still collects.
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
    // Guards the index below, which would be -1 for a score without parts.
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
    // Declared before the document and so destroyed after it: message boxes raised while the
    // document closes are still held back.
    CollectedMessages messages;
    const QFileInfo input(entry.strInput);
    // Only an existing file of a foreign format is refused here. A missing file goes on to
    // OnOpenDocument and is reported as one that cannot be opened.
    if (input.isFile() && !IsConvertInput(ConvertFormatOf(entry.strInput))) {
        result.errors.append(entry.strInput + QStringLiteral(": not a score file this program reads (it reads ")
                             + ConvertInputExtensions() + QLatin1Char(')'));
        result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
        return result;
    }
    CQuavermill4Doc document;
    const QByteArray path = QFile::encodeName(entry.strInput);
    if (!document.OnOpenDocument(path.constData()) || document.GetScore() == nullptr) {
        result.errors.append(Failure(entry.strInput, messages.Take(), QStringLiteral("cannot be opened")));
        result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
        return result;
    }
    // Emptying the list here keeps the messages of the opening out of the failure text of a later
    // output.
    result.warnings = messages.Take();
    CScore* pScore = document.GetScore();
    // Comes before the page count and the exports, which both read the laid-out score.
    pScore->RelayoutParts();
    result.nPages = pScore->GetPageCount();
    result.nNotes = CountScoreNotes(*pScore);

    // Made for the first PDF, PNG or SVG output and shared by the later ones; a conversion to
    // other formats does without it.
    std::optional<CPageExport> pages;
    for (const QString& strOutput : entry.outputs) {
        const QString strFolder = QFileInfo(strOutput).absolutePath();
        // mkpath also succeeds when the folder already exists. A failure costs this output alone,
        // and the loop goes on with the next.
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
        } else {
            // The last arm takes whatever is neither of the two named formats, so a new
            // ConvertFormat needs its own arm or it is saved as MIDI.
            const int nType = format == ConvertFormat::kRoz        ? CQuavermill4Doc::kSaveRoz
                              : format == ConvertFormat::kMusicXml ? CQuavermill4Doc::kSaveMusicXml
                                                                   : CQuavermill4Doc::kSaveMidiFormat1;
            const QByteArray target = QFile::encodeName(strOutput);
            const bool bWritten = document.SaveByType(target.constData(), nType, false);
            // Taken before the outcome is looked at, because the same messages become warnings
            // after a success and the reason after a failure.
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
    // One failed output makes the whole result not ok, though the files that did succeed stay
    // listed in written.
    result.bOk = result.errors.isEmpty();
    result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
    return result;
}

QByteArray CScoreConverter::ToJsonLine(const ConvertEntry& entry, const Result& result)
{
    QJsonObject object;
    object.insert(QStringLiteral("input"), entry.strInput);
    object.insert(QStringLiteral("output"), QJsonArray::fromStringList(result.written));
    object.insert(QStringLiteral("ok"), result.bOk);
    // Rounded to milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
    object.insert(QStringLiteral("seconds"), std::round(result.dSeconds * 1000.0) / 1000.0);
    object.insert(QStringLiteral("pages"), result.nPages);
    object.insert(QStringLiteral("notes"), result.nNotes);
    object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings));
    // The key is left out on success, so a reader can test for its presence.
    if (!result.errors.isEmpty())
        object.insert(QStringLiteral("error"), result.errors.join(QStringLiteral("; ")));
    // Compact output has no line breaks, and those inside strings are escaped, so the result fits
    // a format of one object per line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace qv
