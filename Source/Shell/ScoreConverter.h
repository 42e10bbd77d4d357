// CScoreConverter: one input opened as the program opens it and written as
// each of its outputs, without a window. The messages the windows would
// show in a message box are collected instead: an open or save that fails
// is reported with them, the others become warnings.
#pragma once

#include "Shell/ConvertCommand.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <optional>

namespace qv {

class CQuavermill4Doc;

class CScoreConverter {
public:
    struct Result {
        bool bOk = false;
        // Why the entry failed: "FILE: message" each, FILE the input or
        // an output that could not be written.
        QStringList errors;
        QStringList warnings;
        // The files written (a picture format writes one per page).
        QStringList written;
        int nPages = 0;
        int nNotes = 0;
        double dSeconds = 0;
    };

    explicit CScoreConverter(const ConvertOptions& options);

    // Opens the entry's input and writes every output; an output that
    // fails does not keep the others from being written.
    Result Convert(const ConvertEntry& entry) const;

    // The result as one line of JSON (without the line end).
    static QByteArray ToJsonLine(const ConvertEntry& entry, const Result& result);

private:
    // Recognises the entry's pages into the document's new score (the pages
    // of PDF files rasterised into *pScratch, made when needed); false, with
    // the errors in *pResult, when a file is no page image, no page was
    // recognised or no output could be written from the pages. Outputs that
    // are told to fail before the run (a score file the pages cannot fit)
    // are added to *pRefused.
    bool Recognise(const ConvertEntry& entry, CQuavermill4Doc* pDocument, std::optional<QTemporaryDir>* pScratch,
                   QStringList* pRefused, Result* pResult) const;

    const ConvertOptions& m_options;
};

} // namespace qv
