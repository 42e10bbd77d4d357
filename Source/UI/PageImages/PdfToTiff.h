// PDF files become page images through an outside converter, "pdf2img64" in
// the program's folder, which writes every page of a PDF file into one
// multi-page 8-bit grey TIFF file at 350 dots per inch. The program then
// treats that TIFF file like any other page file.
//
// The converter runs as a child process on the worker thread of a progress
// dialog; its standard output lines "Processing page K of N..." move the bar.
// It writes beside the target (the TIFF name followed by "_temp"); only when
// it ends normally with exit code 0 are its pages saved under the TIFF name,
// so a failed conversion never leaves a broken target.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <string_view>

namespace qv {

class IProgress;
class CWnd;

// Turns the PDF file into the TIFF file. When the TIFF file exists the user
// chooses: Cancel (false), keep it (true, nothing converted) or convert again
// (the file is deleted first). A conversion shows the conversion window and
// the progress dialog; when it fails (no converter, a converter that cannot
// start, crashes, fails or is cancelled, pages that cannot be saved) the user
// sees message 63044 and the result is false. The third argument is not used.
bool ConvertPdfToTiff(const CString& strPdfPath, const CString& strTiffPath, CWnd* pUnused = nullptr);

// Runs the converter from the PDF file into the TIFF file as the task of the
// progress dialog. True when it ended normally with exit code 0; false when it
// is missing, fails to start, crashes, reports a process error, exits with
// another code, or the task is cancelled (the converter is then ended).
bool RunPdfConverter(const CString& strPdfPath, const CString& strTiffPath, IProgress* pProgress);

// True when the file opens for reading.
bool FileExists(const CString& strPath);

// Reads every page of the source and writes copies of them to the destination
// as a PackBits multi-page TIFF file. True when the pages were read, copied
// and written.
bool ResavePages(const CString& strSourcePath, const CString& strDestinationPath);

// The last "Processing page K of N..." of a piece of the converter's output:
// page K and total N; page 0 of 1 when there is none. A line whose numbers do
// not fit an int is passed over.
struct PdfProgress {
    int nPage = 0;
    int nTotal = 1;
};
PdfProgress PdfProgressParser(std::string_view text);

// The folder the converter is looked for in: the application's folder unless
// another one is set (an empty folder goes back to the application's).
CString GetPdfConverterFolder();
void SetPdfConverterFolder(const CString& strFolder);

} // namespace qv
