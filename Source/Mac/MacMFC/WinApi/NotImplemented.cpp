#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

bool WarningsSilenced()
{
    const char* pszSetting = std::getenv("QV_NOT_IMPLEMENTED");
    return pszSetting != nullptr
           && (std::strcmp(pszSetting, "ignore") == 0 || std::strcmp(pszSetting, "ignore_assert") == 0);
}

} // namespace

void ReportNotImplemented(const char* lpszDescription, const char* lpszFile, int nLine)
{
    if (WarningsSilenced())
        return;
    if (lpszDescription != nullptr)
        std::fprintf(stderr, "NOT_IMPLEMENTED_WARN: %s at %s:%d\n", lpszDescription, lpszFile, nLine);
    else
        std::fprintf(stderr, "NOT_IMPLEMENTED_WARN: %s:%d\n", lpszFile, nLine);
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
