/*
 * Turns the arguments of the convert command into a list of conversions and decides which file
 * extensions can be read or written. A single extension table feeds the format lookup, and the
 * input and output tests filter that table to make the lists quoted in error messages. The command
 * line is read in one pass that only collects options and names; their combinations are judged
 * afterwards, and the entries are then built from a job file, from -o or from --to. Each of these
 * routes ends in the same check of the output names. No score is opened here: a refusal is a false
 * return with its message in pError, and the options may by then be partly filled.
 */
#include "Shell/ConvertCommand.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

// The extension has no dot and must be in lower case, because the lookup lowers the name it is
// given before comparing. Several extensions may share one format.
struct FormatName {
    const char* pszExtension;
    ConvertFormat format;
};

// Every extension a conversion knows; the first of a format is the one
// --to names it by.
constexpr std::array kFormatNames{
    FormatName{"roz", ConvertFormat::kRoz},      FormatName{"musicxml", ConvertFormat::kMusicXml},
    FormatName{"xml", ConvertFormat::kMusicXml}, FormatName{"mxl", ConvertFormat::kMusicXml},
    FormatName{"mid", ConvertFormat::kMidi},     FormatName{"midi", ConvertFormat::kMidi},
    FormatName{"pdf", ConvertFormat::kPdf},      FormatName{"png", ConvertFormat::kPng},
    FormatName{"svg", ConvertFormat::kSvg},      FormatName{"wav", ConvertFormat::kAudio},
    FormatName{"flac", ConvertFormat::kAudio},   FormatName{"mp3", ConvertFormat::kAudio},
    FormatName{"tif", ConvertFormat::kPages},    FormatName{"tiff", ConvertFormat::kPages},
    FormatName{"bmp", ConvertFormat::kPages},
};

// Takes the extension without its dot, in any case: "PDF" and "pdf" both give kPdf. An empty or
// unknown extension gives kNone, which the input and output tests both refuse.
ConvertFormat FormatOfExtension(const QString& strExtension)
{
    const QString strLower = strExtension.toLower();
    for (const FormatName& name : kFormatNames)
        if (strLower == QLatin1String(name.pszExtension))
            return name.format;
    return ConvertFormat::kNone;
}

// Filters the table with the same test that accepts or refuses a format, so the extensions named
// in a message follow the rule that was applied. They come in table order, as ".roz, .musicxml,
// .xml".
QString ExtensionList(bool (*pfnTakes)(ConvertFormat))
{
    QStringList extensions;
    for (const FormatName& name : kFormatNames)
        if (pfnTakes(name.format))
            extensions.append(QLatin1Char('.') + QLatin1String(name.pszExtension));
    return extensions.join(QStringLiteral(", "));
}

// "N", "N-M" or "N-" into a page range; false for anything else.
bool ParsePageRange(const QString& strRange, int* pnFirst, int* pnLast)
{
    // Splits at the first dash: "3-7" gives "3" and "7". With "-5" the left part is empty and
    // fails as a number, so a range cannot leave out its first page.
    const qsizetype nDash = strRange.indexOf(QLatin1Char('-'));
    bool bFirst = false;
    const int nFirst = (nDash < 0 ? strRange : strRange.left(nDash)).toInt(&bFirst);
    if (!bFirst || nFirst < 1)
        return false;
    int nLast = nFirst;
    if (nDash >= 0) {
        const QString strLast = strRange.mid(nDash + 1);
        bool bLast = true;
        // A last page of 0 stands for an open end: "3-" gives 3 and 0. bLast starts as true
        // because no conversion runs in that case.
        nLast = strLast.isEmpty() ? 0 : strLast.toInt(&bLast);
        // "5-3" fails the second test. A typed 0, as in "3-0", passes that one and is caught by
        // the third, so it is not mistaken for an open end.
        if (!bLast || (nLast != 0 && nLast < nFirst) || (!strLast.isEmpty() && nLast < 1))
            return false;
    }
    *pnFirst = nFirst;
    *pnLast = nLast;
    // The caller's two values are written only at this point, so a refused range leaves them as
    // they were.
    return true;
}

// Every output of every entry in a format written, and no file written
// twice. (An input of another kind is that file's failure, not the command
// line's: it is reported when its turn comes.)
bool CheckEntries(const std::vector<ConvertEntry>& entries, QString* pError)
{
    // Shared by all entries, so that a clash is found between two conversions as well as within
    // one.
    QSet<QString> targets;
    for (const ConvertEntry& entry : entries) {
        for (const QString& strOutput : entry.outputs) {
            if (!IsConvertOutput(ConvertFormatOf(strOutput))) {
                *pError = strOutput + QStringLiteral(": not a format this program writes (it writes ")
                          + ConvertOutputExtensions() + QLatin1Char(')');
                return false;
            }
            // Compared as absolute paths, so a relative name and the full path of the same file in
            // the current folder count as one target.
            const QString strTarget = QFileInfo(strOutput).absoluteFilePath();
            if (targets.contains(strTarget)) {
                *pError = strOutput + QStringLiteral(": written by more than one conversion");
                return false;
            }
            targets.insert(strTarget);
        }
    }
    return true;
}

} // namespace

// Plain text that nothing derives from the table or the parser: a new extension, option or default
// has to be entered here by hand as well.
const char kConvertUsageText[] =
    "Usage: quavermill convert IN... -o OUT [-o OUT]... [OPTION]...\n"
    "       quavermill convert IN... --to FORMAT [--out-dir DIR] [OPTION]...\n"
    "       quavermill convert --job FILE.json [OPTION]...\n"
    "Converts scores without a window, the output's format chosen by its\n"
    "extension. Reads .roz, .musicxml, .xml and .mxl (compressed MusicXML),\n"
    "Standard MIDI files (.mid, .midi: turned into a score as MIDI To ROZ\n"
    "does with its first choices), and recognises scanned pages: .tif, .tiff\n"
    "and .pdf (every page of the file), .png and .bmp files, and folders of\n"
    "them, which make one score in the order given. Writes .pdf (every page),\n"
    ".png and .svg (one file per page: NAME-1.png, NAME-2.png, ...), .roz,\n"
    ".musicxml, .xml, .mxl, .mid (the play order with its repeats, as\n"
    "playback sounds it) and .wav, .flac and .mp3 (the playback rendered\n"
    "through FluidSynth).\n"
    "\n"
    "Options:\n"
    "  -o, --output=FILE    write FILE from the one input (repeat for more)\n"
    "  --to=FORMAT          write each input as FORMAT (pdf, png, svg, roz,\n"
    "                       musicxml, mxl, mid, wav, flac, mp3), named after\n"
    "                       the input\n"
    "  --out-dir=DIR        with --to: write into DIR (default: beside each input)\n"
    "  --job=FILE.json      the conversions of a job file: a JSON array of\n"
    "                       {\"in\": FILE or [PAGES, ...], \"out\": FILE or\n"
    "                       [FILE, ...]}; names are taken from the\n"
    "                       current folder\n"
    "  --dpi=N              resolution of PNG and SVG pages (default 150)\n"
    "  --pages=N[-M]        only pages N to M of PDF, PNG and SVG (N- to the end)\n"
    "  -j, --jobs=N         convert N files at once, each in a process of its\n"
    "                       own (default: the number of cores); the files\n"
    "                       written do not depend on N\n"
    "  --json               one line of JSON per finished input on standard\n"
    "                       output: input, output, ok, seconds, pages, notes,\n"
    "                       warnings, error (always on with --job)\n"
    "  -q, --quiet          no progress lines and no warnings\n"
    "  -h, --help           show this help and exit\n"
    "\n"
    "An existing output is replaced only once the new file is whole, so a\n"
    "failed conversion leaves the old one as it was. Errors go to standard\n"
    "error as \"quavermill: FILE: message\"; a progress line per file goes there\n"
    "too when it is a terminal.\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when any failed (the\n"
    "others are still converted), 2 for a wrong command line or job file.\n";

// Goes by the name alone, and by its last extension: "song.v2.mid" is MIDI. The file need not
// exist, which is why outputs can be tested too.
ConvertFormat ConvertFormatOf(const QString& strPath)
{
    return FormatOfExtension(QFileInfo(strPath).suffix());
}

// An explicit list, so a new format is not accepted as input until it is added here. PDF and PNG
// are both read and written; SVG and audio are only written.
bool IsConvertInput(ConvertFormat format)
{
    return format == ConvertFormat::kRoz || format == ConvertFormat::kMusicXml || format == ConvertFormat::kMidi
           || format == ConvertFormat::kPdf || format == ConvertFormat::kPng || format == ConvertFormat::kPages;
}

// Takes a path where the other tests take a format, because a folder is recognised by asking the
// file system and not by its name. The disk is asked only when the extension has not settled it.
bool IsConvertPages(const QString& strPath)
{
    const ConvertFormat format = ConvertFormatOf(strPath);
    return format == ConvertFormat::kPages || format == ConvertFormat::kPdf || format == ConvertFormat::kPng
           || QFileInfo(strPath).isDir();
}

// Works by exclusion: a format added to the table counts as writable unless it is ruled out here.
bool IsConvertOutput(ConvertFormat format)
{
    return format != ConvertFormat::kNone && format != ConvertFormat::kPages;
}

QString ConvertOutputExtensions()
{
    return ExtensionList(&IsConvertOutput);
}

QString ConvertInputExtensions()
{
    return ExtensionList(&IsConvertInput);
}

// Entries are appended as they are read, so after a failure those before the faulty one are still
// in pEntries; go by the return value. Only the presence of names is tested here, while formats
// and repeated targets are left to CheckEntries.
bool ReadConvertJobFile(const QString& strPath, std::vector<ConvertEntry>* pEntries, QString* pError)
{
    QFile file(strPath);
    // A folder is tested for separately so that the message can say so instead of giving a system
    // error.
    if (QFileInfo(strPath).isDir() || !file.open(QIODevice::ReadOnly)) {
        *pError = strPath + QStringLiteral(": cannot be read: ")
                  + (QFileInfo(strPath).isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *pError = strPath + QStringLiteral(": not JSON: %1 at byte %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    // A single conversion must be in a list too: a bare object at the top level is refused.
    if (!document.isArray()) {
        *pError = strPath + QStringLiteral(": not a list of conversions ([{\"in\": ..., \"out\": ...}, ...])");
        return false;
    }
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString strWhere = strPath + QStringLiteral(": conversion %1").arg(i + 1);
        if (!array[i].isObject()) {
            *pError = strWhere + QStringLiteral(" is not an object with \"in\" and \"out\"");
            return false;
        }
        const QJsonObject object = array[i].toObject();
        ConvertEntry entry;
        const QJsonValue in = object.value(QStringLiteral("in"));
        // ["p1.tif", "p2.tif", "p3.tif"] becomes the input p1.tif with two more pages, the same
        // shape the -o route builds.
        if (in.isArray()) {
            // Pages that make one score.
            for (const QJsonValue& value : in.toArray())
                entry.morePages.append(value.toString());
            // takeFirst needs a list that is not empty. An empty one leaves the input name empty,
            // which is refused below.
            if (!entry.morePages.isEmpty())
                entry.strInput = entry.morePages.takeFirst();
        } else {
            // A missing "in", or one that is not a string, gives an empty name here and is refused
            // below.
            entry.strInput = in.toString();
        }
        const QJsonValue out = object.value(QStringLiteral("out"));
        if (out.isString()) {
            entry.outputs.append(out.toString());
        } else if (out.isArray()) {
            for (const QJsonValue& value : out.toArray())
                entry.outputs.append(value.toString());
        }
        // A list item that is not a string has become an empty name, so ["p1.tif", 5] is refused
        // here too.
        if (entry.strInput.isEmpty() || entry.morePages.contains(QString())) {
            *pError = strWhere + QStringLiteral(" has no \"in\" file name");
            return false;
        }
        if (entry.outputs.isEmpty() || entry.outputs.contains(QString())) {
            *pError = strWhere + QStringLiteral(" has no \"out\" file name (a name or a list of names)");
            return false;
        }
        pEntries->push_back(std::move(entry));
    }
    return true;
}

// An argument without a leading dash is an input, so the program name and the command word must
// already be gone. True with bHelp set means that help was asked for and no entries were built:
// test bHelp before using them.
bool ParseConvertCommandLine(const QStringList& arguments, ConvertOptions* pOptions, QString* pError)
{
    QStringList inputs;
    QStringList outputs;
    QString strTo;
    QString strOutDir;
    QString strJob;
    bool bArgumentsOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& strArgument = arguments[i];
        // A lone "-" counts as a file name. After "--" everything does, which lets a name begin
        // with a dash.
        if (bArgumentsOnly || !strArgument.startsWith(QLatin1Char('-')) || strArgument == QLatin1String("-")) {
            inputs.append(strArgument);
            continue;
        }
        if (strArgument == QLatin1String("--")) {
            bArgumentsOnly = true;
            continue;
        }
        // "--name=value", "--name value" or "-o value".
        QString strName = strArgument;
        QString strValue;
        bool bHasValue = false;
        // Only long options are split, at the first equals sign: "--output=a=b.pdf" keeps
        // "a=b.pdf". Short ones need a separate value: "-o=x.pdf" and "-j4" end as unknown
        // options.
        if (const qsizetype nEquals = strArgument.indexOf(QLatin1Char('=')); strArgument.startsWith(QLatin1String("--")) && nEquals > 0) {
            strName = strArgument.left(nEquals);
            strValue = strArgument.mid(nEquals + 1);
            bHasValue = true;
        }
        // Moves the loop's own index on, so that the value is not read again as an argument. The
        // next argument is taken whatever it looks like, even with a leading dash.
        const auto takeValue = [&]() -> bool {
            if (bHasValue)
                return true;
            if (i + 1 >= arguments.size()) {
                *pError = strName + QStringLiteral(" needs a value");
                return false;
            }
            strValue = arguments[++i];
            return true;
        };
        const auto flag = [&](bool* pFlag) -> bool {
            if (bHasValue) {
                *pError = strName + QStringLiteral(" takes no value");
                return false;
            }
            *pFlag = true;
            return true;
        };
        // Reading goes on after --help, so a wrong option later in the line is still an error.
        if (strName == QLatin1String("--help") || strName == QLatin1String("-h")) {
            if (!flag(&pOptions->bHelp))
                return false;
        } else if (strName == QLatin1String("--quiet") || strName == QLatin1String("-q")) {
            if (!flag(&pOptions->bQuiet))
                return false;
        } else if (strName == QLatin1String("--json")) {
            if (!flag(&pOptions->bJson))
                return false;
        } else if (strName == QLatin1String("-o") || strName == QLatin1String("--output")) {
            if (!takeValue())
                return false;
            // Repeats add up here, whereas for the other options with a value the last one given
            // holds.
            outputs.append(strValue);
        } else if (strName == QLatin1String("--to")) {
            if (!takeValue())
                return false;
            // ".pdf" and "pdf" mean the same. The case is kept as typed and ends up in the file
            // name: --to PDF writes song.PDF.
            strTo = strValue.startsWith(QLatin1Char('.')) ? strValue.mid(1) : strValue;
            if (!IsConvertOutput(FormatOfExtension(strTo))) {
                *pError = QStringLiteral("--to %1: not a format this program writes (it writes %2)")
                              .arg(strValue, ConvertOutputExtensions());
                return false;
            }
        } else if (strName == QLatin1String("--out-dir")) {
            if (!takeValue())
                return false;
            strOutDir = strValue;
        } else if (strName == QLatin1String("--job")) {
            if (!takeValue())
                return false;
            strJob = strValue;
        } else if (strName == QLatin1String("--dpi")) {
            if (!takeValue())
                return false;
            bool bNumber = false;
            pOptions->dDpi = strValue.toDouble(&bNumber);
            if (!bNumber || pOptions->dDpi < 10 || pOptions->dDpi > 2400) {
                *pError = QStringLiteral("--dpi %1: not a resolution from 10 to 2400").arg(strValue);
                return false;
            }
        } else if (strName == QLatin1String("--pages")) {
            if (!takeValue())
                return false;
            if (!ParsePageRange(strValue, &pOptions->nFirstPage, &pOptions->nLastPage)) {
                *pError = QStringLiteral("--pages %1: not a page range (N, N-M or N-)").arg(strValue);
                return false;
            }
        } else if (strName == QLatin1String("--jobs") || strName == QLatin1String("-j")) {
            if (!takeValue())
                return false;
            bool bNumber = false;
            pOptions->nJobs = strValue.toInt(&bNumber);
            if (!bNumber || pOptions->nJobs < 1) {
                *pError = QStringLiteral("--jobs %1: not a number of files at once (1 or more)").arg(strValue);
                return false;
            }
        } else {
            *pError = strArgument + QStringLiteral(": unknown option");
            return false;
        }
    }
    // Comes before the tests for missing files, so that --help works on its own.
    if (pOptions->bHelp)
        return true;

    // Only options that name files are barred beside a job file; --dpi, --pages, --jobs and
    // --quiet still apply to its conversions.
    if (!strJob.isEmpty()) {
        if (!inputs.isEmpty() || !outputs.isEmpty() || !strTo.isEmpty() || !strOutDir.isEmpty()) {
            *pError = QStringLiteral("--job takes its files from the job file: no other files, -o, --to or --out-dir");
            return false;
        }
        if (!ReadConvertJobFile(strJob, &pOptions->entries, pError))
            return false;
        pOptions->bJson = true;
        return CheckEntries(pOptions->entries, pError);
    }
    if (inputs.isEmpty()) {
        *pError = QStringLiteral("no file to convert");
        return false;
    }
    if (!outputs.isEmpty() && !strTo.isEmpty()) {
        *pError = QStringLiteral("-o and --to cannot be given together");
        return false;
    }
    if (!outputs.isEmpty()) {
        // Pages, several files and folders of them, make one score.
        const bool bPages = std::all_of(inputs.begin(), inputs.end(), &IsConvertPages);
        // "p1.tif p2.tif -o song.roz" is one score from two pages and passes; "a.mid b.mid -o
        // x.pdf" would give one name to two scores.
        if (inputs.size() > 1 && !bPages) {
            *pError = QStringLiteral("-o names the output of one file (or of pages that make one score); for "
                                     "several use --to FORMAT and --out-dir DIR");
            return false;
        }
        if (!strOutDir.isEmpty()) {
            *pError = QStringLiteral("--out-dir goes with --to, not with -o");
            return false;
        }
        // One entry whatever the number of inputs: the first is the input, and the rest, if any,
        // are its further pages.
        pOptions->entries.push_back(ConvertEntry{inputs.front(), outputs, inputs.mid(1)});
        return CheckEntries(pOptions->entries, pError);
    }
    // Reached without -o or --to, so --out-dir alone also ends here.
    if (strTo.isEmpty()) {
        *pError = QStringLiteral("no output: give -o FILE or --to FORMAT");
        return false;
    }
    // Here each input is a conversion of its own, pages included: "p1.tif p2.tif --to roz" makes
    // p1.roz and p2.roz, not one score.
    for (const QString& strInput : inputs) {
        const QFileInfo info(strInput);
        const QString strFolder = strOutDir.isEmpty() ? info.path() : strOutDir;
        // Only the last extension is replaced: song.v2.mid with --to pdf becomes song.v2.pdf.
        const QString strName = info.completeBaseName() + QLatin1Char('.') + strTo;
        pOptions->entries.push_back(ConvertEntry{strInput, {QDir(strFolder).filePath(strName)}, {}});
    }
    // Names made from different inputs can coincide: a.mid and a.roz in one folder both become
    // a.pdf with --to pdf, and are refused here before anything is converted.
    return CheckEntries(pOptions->entries, pError);
}

} // namespace qv
