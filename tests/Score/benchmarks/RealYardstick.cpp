/*
 * Finds or makes the score file for a number of measures and opens such files into new documents.
 * A file already in the build folder is reused because it exists, so after a change to the
 * generator or the importer it must be deleted to be made anew. Making one goes from MusicXML
 * through an import into a short-lived document to a saved file; a failure on the way comes back
 * as an empty path, which the opener turns into null.
 */
#include "RealYardstick.h"

#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <cstdio>
#include <memory>

// The build names both folders; a compile-only check of the benchmarks
// does not.
#ifndef QV_YARDSTICK_DIR
#define QV_YARDSTICK_DIR "../shared/data/yardstick"
#endif
#ifndef QV_BENCHMARK_DATA_DIR
#define QV_BENCHMARK_DATA_DIR "."
#endif

namespace qv {

namespace {

// The MusicXML file of the length: the committed one for 400 measures,
// else generated into the build folder (once).
QString YardstickMusicXml(int nMeasures)
{
    if (nMeasures == 400)
        return QStringLiteral(QV_YARDSTICK_DIR "/yardstick-16x400.musicxml");
    const QString path = QStringLiteral(QV_BENCHMARK_DATA_DIR "/yardstick-16x%1.musicxml").arg(nMeasures);
    if (QFileInfo::exists(path))
        return path;
    // Blocks until the generator ends. A program that cannot be started or that crashes gives a
    // negative code, so the test against zero catches those too.
    const int code = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                       {QStringLiteral(QV_YARDSTICK_DIR "/yardstick.py"), QStringLiteral("--parts"),
                                        QStringLiteral("16"), QStringLiteral("--measures"),
                                        QString::number(nMeasures), QStringLiteral("--out"), path});
    if (code != 0) {
        std::fprintf(stderr, "the yardstick generator failed (%d) for %d measures\n", code, nMeasures);
        return QString();
    }
    return path;
}

} // namespace

std::string RealYardstickRoz(int nMeasures)
{
    const QString rozPath = QStringLiteral(QV_BENCHMARK_DATA_DIR "/yardstick-16x%1.roz").arg(nMeasures);
    if (QFileInfo::exists(rozPath))
        return rozPath.toStdString();
    const QString xmlPath = YardstickMusicXml(nMeasures);
    if (xmlPath.isEmpty())
        return {};
    QDir().mkpath(QFileInfo(rozPath).absolutePath());
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    document.CreateTransaction();
    if (!ImportMusicXmlFile(pScore, xmlPath.toStdString().c_str())) {
        std::fprintf(stderr, "%s does not import\n", qPrintable(xmlPath));
        return {};
    }
    // Written beside and renamed, so that an interrupted run leaves no
    // half file to be opened by the next.
    const QString partial = rozPath + QStringLiteral(".part");
    // The rename runs only when the save returned true; after a failed save the final name stays
    // free and the next call tries again.
    if (!document.OnSaveDocument(partial.toStdString().c_str()) || !QDir().rename(partial, rozPath)) {
        std::fprintf(stderr, "%s cannot be saved\n", qPrintable(rozPath));
        return {};
    }
    std::fprintf(stderr, "made %s (not timed); the next process opens it cold\n", qPrintable(rozPath));
    return rozPath.toStdString();
}

CQuavermill4Doc* OpenRealYardstick(const std::string& path)
{
    // Deletes the document when the open fails; on success the caller takes it over and must
    // delete it.
    auto pDocument = std::make_unique<CQuavermill4Doc>();
    if (path.empty() || !pDocument->OnOpenDocument(path.c_str()))
        return nullptr;
    return pDocument.release();
}

} // namespace qv
