// Program entry: names the settings store and the application-data folder,
// sets up the log, then runs the application object's start-up and event loop.
#include "LogSetup.h"
#include "Paths.h"
#include "Quavermill4.h"

#include <QtCore/QCoreApplication>

int main(int argc, char** argv)
{
    // The mapping variant the character-set conversion reads for Japanese code pages.
    qputenv("UNICODEMAP_JP", "open-19970715-ms");
    // High-DPI scaling is always on in Qt 6.
    QCoreApplication::setOrganizationName(QString::fromLatin1(qv::kOrganisationName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(qv::kOrganisationDomain));
    QCoreApplication::setApplicationName(QString::fromLatin1(qv::kProductTitle));
    // Every level: on a fresh profile the organisation's folder is missing too,
    // and the default log file lives here.
    qv::CreateDirectoryPath(qv::GetAppDataPath());
    qv::SetUpLogging(argc, argv);
    qv::RecordMainThreadId();

    {
        qv::CQuavermill4App app(argc, argv);
        if (app.InitApplication()) {
            app.InitInstance(); // without a main window Run returns at once
            app.Run();
        }
    }
    return 0;
}
