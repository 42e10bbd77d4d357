// scorepages [--time] SCORE OUTDIR [SCALE]: opens a score as the program
// does (a ROZ file, or a MusicXML file ending ".xml" or ".musicxml" through
// the import), lays every part out on its pages and writes each page as
// OUTDIR/page-NNN.png (SCALE pixels per 100 layout units, 2 by default) in
// the voices' colours and all pages as OUTDIR/score.pdf, through the
// program's page export. With --time it prints how long the PNG pages took
// (the clock and the processor) and writes no PDF. OUTDIR/lines.txt lists
// the printed lines, one a line: page, the number of measure columns and
// each column's stored width, so that line breaks can be compared.

#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/PageExport.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace qv;

namespace {

// The lines of every page: "page P: N columns W1 W2 ...".
bool WriteLines(CScore* pScore, const QString& folder)
{
    QFile file(folder + "/lines.txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    for (int i = 0; i < pScore->GetPageCount(); ++i) {
        const CScorePage* pPage = pScore->GetScorePage(i);
        for (int k = 0; k < pPage->GetLayoutCount(); ++k) {
            const CSystemLayout* pLayout = pPage->GetLayout(k);
            QByteArray line = QByteArray::number(i + 1) + ": " + QByteArray::number(pLayout->GetColumnCount())
                              + " columns";
            for (int c = 0; c < pLayout->GetColumnCount(); ++c)
                line += " " + QByteArray::number(pLayout->GetColumnSystem(c)->GetWidth());
            file.write(line + "\n");
        }
    }
    return file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    const bool bTime = argc > 1 && std::strcmp(argv[1], "--time") == 0;
    if (bTime) {
        std::copy(argv + 2, argv + argc, argv + 1);
        argv[--argc] = nullptr;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: scorepages [--time] SCORE OUTDIR [SCALE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A score that takes longer to open than the progress dialog's first
    // tick shows the dialog, and the dialog's ticks (the one that closes it
    // too) arrive as posted tasks: without their filter, as the program's
    // application object installs it, the dialog would never close.
    GlobalEventFilter tasks;
    app.installEventFilter(&tasks);
    if (RegisterMusicFont().isEmpty()) {
        std::fprintf(stderr, "scorepages: the music font %s cannot be loaded\n", kMusicFontResource);
        return 1;
    }
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        std::fprintf(stderr, "scorepages: %s\n", pszText);
        return 1;
    };
    const double scale = argc > 3 ? std::max(0.5, std::atof(argv[3])) : 2.0;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "scorepages: cannot make the folder %s\n", argv[2]);
        return 1;
    }

    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    document.CreateTransaction();
    const QString input = QString::fromLocal8Bit(argv[1]);
    bool bOpened = false;
    if (input.endsWith(".xml", Qt::CaseInsensitive) || input.endsWith(".musicxml", Qt::CaseInsensitive)) {
        pScore->SetDocument(&document);
        bOpened = ImportMusicXmlFile(pScore, argv[1]);
    } else {
        CRozReader reader{CString(argv[1]), nullptr};
        reader.Load();
        bOpened = pScore->OpenRoz(&document, &reader);
    }
    if (!bOpened) {
        std::fprintf(stderr, "scorepages: %s is no score file this program opens\n", argv[1]);
        return 1;
    }
    pScore->RelayoutParts();
    if (!WriteLines(pScore, folder)) {
        std::fprintf(stderr, "scorepages: cannot write %s/lines.txt\n", argv[2]);
        return 1;
    }
    CPageExport pageExport(pScore);
    CPageExport::Options options;
    options.dDpi = scale * LAYOUT_UNITS_PER_INCH / 100.0;
    options.bColours = true;
    options.nNumberWidth = 3;
    QElapsedTimer wall;
    wall.start();
    const std::clock_t processorStart = std::clock();
    if (!pageExport.WritePng(folder + "/page.png", options)) {
        std::fprintf(stderr, "scorepages: %s\n", pageExport.GetError().toLocal8Bit().constData());
        return 1;
    }
    if (bTime) {
        // The processor time beside the clock's: on a busy machine the clock
        // also counts the time other programs had the processor.
        const double processorMs = double(std::clock() - processorStart) * 1000.0 / CLOCKS_PER_SEC;
        std::printf("render: %lld ms, %d pages at scale %g (processor %.0f ms)\n", wall.elapsed(),
                    pScore->GetPageCount(), scale, processorMs);
        return 0;
    }
    const QString pdf = folder + "/score.pdf";
    if (!pageExport.WritePdf(pdf, options)) {
        std::fprintf(stderr, "scorepages: %s\n", pageExport.GetError().toLocal8Bit().constData());
        return 1;
    }
    std::printf("wrote %d pages of %d parts to %s (PNG at scale %g, PDF %s)\n", pScore->GetPageCount(),
                pScore->GetPartCount(), argv[2], scale, pdf.toLocal8Bit().constData());
    return 0;
}
