/*
 * Turns filter bit masks into Qt filter strings, shows the open and save choosers, and hands back
 * the chosen paths. The three public choosers go through Run, which fills a FileDialogRequest and
 * passes it to the current runner. That runner is a replaceable function held in one static slot,
 * with Qt's dialogs as the default. The filter left selected travels back in the request as text,
 * and GetSaveFileName looks it up in kFilters to recover its bit.
 */
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <array>
#include <utility>

namespace qv {

namespace {

// Translation context shared by the filter texts and the dialog titles. Titles are looked up at
// each call, so unlike the filters they follow an installed translator.
constexpr const char* kContext = "QVQtFileDialog";

struct FileFilter {
    int nBit;
    QString text;
};

// With no translator installed, translate returns its source text, which is what ends up in the
// table.
FileFilter Filter(int nBit, const char* lpszText)
{
    return {nBit, QCoreApplication::translate(kContext, lpszText)};
}

// Built once before the program starts, when no translator is installed yet:
// the filter texts stay as written whatever the interface language, so the
// texts a dialog reports always match the table.
const std::array<FileFilter, 23> kFilters = {
    Filter(FILE_FILTER_SCORE, "Quavermill Files (*.roz)"),
    Filter(FILE_FILTER_MIDI, "MIDI Files (*.rmi *.mid)"),
    Filter(FILE_FILTER_IMAGE, "Image Files (*.tif *.tiff *.pdf *.bmp)"),
    Filter(FILE_FILTER_MUSICXML, "Music XML (*.xml *.musicxml *.mxl)"),
    Filter(FILE_FILTER_CHORD_LIBRARY, "Guitar Chord Library (*.gcl *.GCL)"),
    Filter(FILE_FILTER_INSTRUMENTS, "Custom Instrument Files (*.cif *.CIF)"),
    Filter(FILE_FILTER_MIDI_FORMAT0, "MIDI Format 0 (*.mid)"),
    Filter(FILE_FILTER_MIDI_FORMAT1, "MIDI Format 1 (*.mid)"),
    Filter(FILE_FILTER_TIFF_UNCOMPRESSED, "Tiff Uncompressed (*.tif *.tiff)"),
    Filter(FILE_FILTER_TIFF_PACKBITS, "Tiff Packbits (*.tif *.tiff)"),
    Filter(FILE_FILTER_TIFF_G4, "Tiff CCITT G4 (*.tif *.tiff)"),
    Filter(FILE_FILTER_TIFF, "Tiff files (*.tif *.tiff)"),
    Filter(FILE_FILTER_BITMAP, "Bitmap (*.bmp)"),
    Filter(FILE_FILTER_VST, "VST plugins (*.so)"),
    Filter(FILE_FILTER_AIFF, "Audio Interchange File Format (*.aiff)"),
    Filter(FILE_FILTER_MP3, "MPEG Audio Layer 3 (*.mp3)"),
    Filter(FILE_FILTER_PDF, "Portable Document Format (*.pdf)"),
    Filter(FILE_FILTER_SOUNDFONT, "Soundfont (*.sf2)"),
    Filter(FILE_FILTER_WAV, "Waveform Audio (*.wav)"),
    Filter(FILE_FILTER_FLAC, "Free Lossless Audio Codec (*.flac)"),
    Filter(FILE_FILTER_PNG, "Portable Network Graphics (*.png)"),
    Filter(FILE_FILTER_SVG, "Scalable Vector Graphics (*.svg)"),
    Filter(FILE_FILTER_ALL, "All Files (*.*, *)"),
};

// Qt's own file dialogs over the active window (the platform's native
// dialog where there is one).
QStringList RunQtFileDialog(FileDialogRequest& request)
{
    // selectedFilter goes in as the entry to preselect and is overwritten through the pointer with
    // the entry the user left selected.
    switch (request.kind) {
    case FileDialogRequest::OpenMany:
        return QFileDialog::getOpenFileNames(request.pParent, request.title, request.startPath, request.filter,
                                             &request.selectedFilter);
    // The single-path calls return an empty string on cancel, so the list then holds one empty
    // entry instead of none; Run strips it.
    case FileDialogRequest::Save:
        return {QFileDialog::getSaveFileName(request.pParent, request.title, request.startPath, request.filter,
                                             &request.selectedFilter)};
    case FileDialogRequest::OpenOne:
    default:
        return {QFileDialog::getOpenFileName(request.pParent, request.title, request.startPath, request.filter,
                                             &request.selectedFilter)};
    }
}

// A function-local static is built on first use, so the slot is ready whenever it is first asked
// for. It is returned by reference because SetRunner assigns through it.
FileDialogRunner& CurrentRunner()
{
    static FileDialogRunner runner = RunQtFileDialog;
    return runner;
}

// The first path of a result, empty when there is none.
QString FirstPath(const QStringList& paths)
{
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

QString FileFilterString(int nMask)
{
    QStringList texts;
    for (const FileFilter& filter : kFilters) {
        if ((nMask & filter.nBit) != 0)
            texts.append(filter.text);
    }
    return texts.join(QStringLiteral(";;"));
}

FileDialogRunner QVQtFileDialog::SetRunner(FileDialogRunner runner)
{
    FileDialogRunner previous = std::move(CurrentRunner());
    // An empty function is replaced by the Qt runner, so the slot stays callable and Run can
    // invoke it without a check.
    CurrentRunner() = runner ? std::move(runner) : FileDialogRunner(RunQtFileDialog);
    return previous;
}

QStringList QVQtFileDialog::Run(FileDialogRequest::Kind kind, const char* lpszTitle, int nFilterMask,
                                int nSelectedMask, const QString& startPath, QString* pSelectedFilter)
{
    FileDialogRequest request;
    request.kind = kind;
    request.pParent = QApplication::activeWindow();
    request.title = QCoreApplication::translate(kContext, lpszTitle);
    request.startPath = startPath;
    request.filter = FileFilterString(nFilterMask);
    // Should select a single filter: several bits give a joined text that equals no one entry of
    // the dialog.
    request.selectedFilter = FileFilterString(nSelectedMask);
    QStringList paths = CurrentRunner()(request);
    // Makes a cancelled dialog an empty list, whichever runner answered.
    paths.removeAll(QString());
    // Written after a cancel too, so the caller has to judge success by the paths.
    if (pSelectedFilter != nullptr)
        *pSelectedFilter = request.selectedFilter;
    return paths;
}

QString QVQtFileDialog::GetOpenFileName(int nFilterMask, int nSelectedMask, const QString& startPath)
{
    return FirstPath(Run(FileDialogRequest::OpenOne, "Open", nFilterMask, nSelectedMask, startPath, nullptr));
}

QStringList QVQtFileDialog::GetOpenFileNames(int nFilterMask, int nSelectedMask, const QString& startPath,
                                             const char* lpszTitle)
{
    return Run(FileDialogRequest::OpenMany, lpszTitle != nullptr ? lpszTitle : "Select one or more files to open",
               nFilterMask, nSelectedMask, startPath, nullptr);
}

QString QVQtFileDialog::GetSaveFileName(int nFilterMask, int nSelectedMask, const QString& startPath,
                                        int* pnChosenFilter)
{
    QString selectedFilter;
    const QString path =
        FirstPath(Run(FileDialogRequest::Save, "Save as", nFilterMask, nSelectedMask, startPath, &selectedFilter));
    // The bit is found by exact text comparison, so leaving the dialog on "Portable Document
    // Format (*.pdf)" reports 0x40000. The output is set even when the user cancels.
    if (pnChosenFilter != nullptr) {
        *pnChosenFilter = FILE_FILTER_ALL;
        for (const FileFilter& filter : kFilters) {
            if (filter.text == selectedFilter) {
                *pnChosenFilter = filter.nBit;
                break;
            }
        }
    }
    return path;
}

} // namespace qv
