#include "Mac/MacMFC/GDI/FontFamilies.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cstring>

namespace qv {

void GetFontFamilies(std::vector<CString>& families)
{
    families.clear();
    // Tools that open scores without a GUI (a plain core application) have
    // no font database; their documents' font lists stay empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    for (const QString& strFamily : QFontDatabase::families(QFontDatabase::Latin))
        families.emplace_back(strFamily);
    std::stable_sort(families.begin(), families.end(), [](const CString& a, const CString& b) {
        return std::strcmp(a, b) < 0;
    });
}

} // namespace qv
