// The command line of "quavermill convert": which files go to which files,
// read from the arguments or from a job file, and the options that hold for
// all of them. Only parsing and checking here; the conversion itself is
// CScoreConverter's and the running of many files CConvertRunner's.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace qv {

// Exit statuses of "quavermill convert", as batch tools have them.
inline constexpr int kConvertExitOk = 0;       // every file was converted
inline constexpr int kConvertExitFailed = 1;   // a file failed (the others were still done)
inline constexpr int kConvertExitUsage = 2;    // a wrong command line or job file: nothing was done

// The kinds of file a conversion reads and writes, by extension. kMusicXml
// is plain or compressed (.mxl), kAudio a rendering of the playback (WAV,
// FLAC or MP3). kPages: scanned pages (TIFF, also multi-page, or BMP), read
// through recognition, as PDF and PNG files are when they are inputs.
enum class ConvertFormat { kNone, kRoz, kMusicXml, kMidi, kPdf, kPng, kSvg, kAudio, kPages };

// The format a file name's extension names (compared lower-cased); kNone
// for any other.
ConvertFormat ConvertFormatOf(const QString& strPath);
// Whether the format can be read as a score.
bool IsConvertInput(ConvertFormat format);
// Whether the file is a folder, or has the extension of page images (PDF
// and PNG files among them): a score recognised from pages.
bool IsConvertPages(const QString& strPath);
// Whether the format can be written from a score.
bool IsConvertOutput(ConvertFormat format);
// The extensions written, for messages: ".pdf, .png, ...".
QString ConvertOutputExtensions();
QString ConvertInputExtensions();

// One input and the files made from it (opened once for all of them). An
// input of pages may be several files and folders, read as one score in
// their order (a folder's page images by name).
struct ConvertEntry {
    QString strInput;
    QStringList outputs;
    // The page files and folders after the first (strInput).
    QStringList morePages;
};

struct ConvertOptions {
    std::vector<ConvertEntry> entries;
    // PNG and SVG resolution in pixels per inch.
    double dDpi = 150.0;
    // Pages of PDF, PNG and SVG output, counted from 1; 0 for the last is the end.
    int nFirstPage = 1;
    int nLastPage = 0;
    // Files converted at once; 0 is the number of cores.
    int nJobs = 0;
    bool bQuiet = false;
    // One line of JSON per finished entry on standard output (on with a job file).
    bool bJson = false;
    bool bHelp = false;
};

// What "quavermill convert --help" prints.
extern const char kConvertUsageText[];

// Reads the arguments that follow "convert" into *pOptions (a job file's
// entries included); false, with *pError saying what is wrong, for a
// wrong command line or a job file that cannot be used.
bool ParseConvertCommandLine(const QStringList& arguments, ConvertOptions* pOptions, QString* pError);

// Reads a job file: a JSON array of {"in": FILE, "out": FILE or [FILE...]}.
// False, with *pError naming the file and what is wrong, when it cannot be
// read, is no such array or an entry lacks a name.
bool ReadConvertJobFile(const QString& strPath, std::vector<ConvertEntry>* pEntries, QString* pError);

} // namespace qv
