// Every web address the program asks the desktop to open while an object of
// this class lives, kept instead of opened.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace qv::testing {

class CapturedUrls : public QObject {
    Q_OBJECT
public:
    CapturedUrls()
    {
        for (const char* pszScheme : {"http", "https"})
            QDesktopServices::setUrlHandler(pszScheme, this, "Open");
    }
    ~CapturedUrls() override
    {
        for (const char* pszScheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(pszScheme);
    }
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

} // namespace qv::testing
