// The program's file choosers. Callers name the file types they offer by a
// bit mask over one fixed table of filters (and the filter to preselect the
// same way); "Save as" reports the filter the user ended with as its bit, so
// the caller can choose the output format from it.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

namespace qv {

// The filter bits, in the order the filters appear in every dialog ("All
// Files" has the lowest bit but comes last; the bit 0x10 has no filter).
enum FileFilterBit : int {
    FILE_FILTER_ALL = 0x1,
    FILE_FILTER_SCORE = 0x2,
    FILE_FILTER_MIDI = 0x4,
    FILE_FILTER_IMAGE = 0x8,
    FILE_FILTER_MUSICXML = 0x20,
    FILE_FILTER_CHORD_LIBRARY = 0x40,
    FILE_FILTER_INSTRUMENTS = 0x80,
    FILE_FILTER_MIDI_FORMAT0 = 0x100,
    FILE_FILTER_MIDI_FORMAT1 = 0x200,
    FILE_FILTER_TIFF_UNCOMPRESSED = 0x400,
    FILE_FILTER_TIFF_PACKBITS = 0x800,
    FILE_FILTER_TIFF_G4 = 0x1000,
    FILE_FILTER_TIFF = 0x2000,
    FILE_FILTER_BITMAP = 0x4000,
    FILE_FILTER_VST = 0x8000,
    FILE_FILTER_AIFF = 0x10000,
    FILE_FILTER_MP3 = 0x20000,
    FILE_FILTER_PDF = 0x40000,
    FILE_FILTER_SOUNDFONT = 0x80000,
    FILE_FILTER_WAV = 0x100000,
    FILE_FILTER_FLAC = 0x200000,
    FILE_FILTER_PNG = 0x400000,
    FILE_FILTER_SVG = 0x800000,
};

// The filters whose bits are in nMask, in table order, joined by ";;";
// empty when the mask selects none.
QString FileFilterString(int nMask);

// One request to the user: what the dialog shows, and (filled in by the
// dialog) the filter it was left on.
struct FileDialogRequest {
    enum Kind { OpenOne, OpenMany, Save };
    Kind kind = OpenOne;
    QWidget* pParent = nullptr;
    QString title;
    QString startPath;
    QString filter;
    QString selectedFilter;
};

// Shows a request and returns the chosen paths (one at most, except for
// OpenMany), empty when cancelled.
using FileDialogRunner = std::function<QStringList(FileDialogRequest& request)>;

class QVQtFileDialog {
public:
    // The chosen path; empty when cancelled.
    static QString GetOpenFileName(int nFilterMask, int nSelectedMask, const QString& startPath);
    // The chosen paths; empty when cancelled. A null title asks to "Select
    // one or more files to open".
    static QStringList GetOpenFileNames(int nFilterMask, int nSelectedMask, const QString& startPath,
                                        const char* lpszTitle = nullptr);
    // The chosen path, empty when cancelled; *pnChosenFilter (when given)
    // receives the bit of the filter the dialog was left on, 0x1 when that
    // is not one of the table's filters.
    static QString GetSaveFileName(int nFilterMask, int nSelectedMask, const QString& startPath,
                                   int* pnChosenFilter);

    // Replaces what shows the requests (Qt's file dialogs over the active
    // window); an empty runner restores those. Returns the previous runner.
    static FileDialogRunner SetRunner(FileDialogRunner runner);

private:
    static QStringList Run(FileDialogRequest::Kind kind, const char* lpszTitle, int nFilterMask, int nSelectedMask,
                           const QString& startPath, QString* pSelectedFilter);
};

} // namespace qv
