#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace qv {

namespace {

bool WarningsSilenced()
{
    const char* pszSetting = std::getenv("QV_NOT_IMPLEMENTED");
    return pszSetting != nullptr
           && (std::strcmp(pszSetting, "ignore") == 0 || std::strcmp(pszSetting, "ignore_assert") == 0);
}

// The places that have reported, as "<file>:<line>".
struct ReportedPlaces {
    std::mutex mutex;
    std::set<std::string> places;
};

ReportedPlaces& Reported()
{
    static ReportedPlaces* pReported = new ReportedPlaces; // reports may come while the program exits
    return *pReported;
}

// The file's name without the folders: the path where the program was built
// means nothing to its user.
const char* FileNameOnly(const char* lpszFile)
{
    if (lpszFile == nullptr)
        return "";
    const char* pszSlash = std::strrchr(lpszFile, '/');
    return pszSlash != nullptr ? pszSlash + 1 : lpszFile;
}

} // namespace

void ReportNotImplemented(const char* lpszDescription, const char* lpszFile, int nLine)
{
    if (WarningsSilenced())
        return;
    const char* pszFileName = FileNameOnly(lpszFile);
    {
        // Once per place: a function called at every start or on every
        // paint would bury everything else on standard error.
        ReportedPlaces& reported = Reported();
        std::lock_guard lock(reported.mutex);
        if (!reported.places.insert(std::string(pszFileName) + ":" + std::to_string(nLine)).second)
            return;
    }
    if (lpszDescription != nullptr)
        std::fprintf(stderr, "NOT_IMPLEMENTED_WARN: %s at %s:%d\n", lpszDescription, pszFileName, nLine);
    else
        std::fprintf(stderr, "NOT_IMPLEMENTED_WARN: %s:%d\n", pszFileName, nLine);
}

void ResetNotImplementedReportsForTesting()
{
    ReportedPlaces& reported = Reported();
    std::lock_guard lock(reported.mutex);
    reported.places.clear();
}

void ShowNotImplementedBox()
{
    QMessageBox box;
    box.setText(QStringLiteral("Not implemented yet. "));
    box.setIcon(QMessageBox::Warning);
    box.exec();
}

BOOL ShowNotImplementedBoxFalse()
{
    ShowNotImplementedBox();
    return FALSE;
}

} // namespace qv
