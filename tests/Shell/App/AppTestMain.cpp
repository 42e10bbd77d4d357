// The test program of the application object and its main window. Its Qt
// application is the program's own application object, started as the
// program starts it (offscreen, in a home and settings store of its own,
// with the language chosen and the first start behind it), so the tests see
// the main window, the templates and the commands a user has.
#include "AppTestSupport.h"

#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"
#include "UI/Quavermill4View.h"
#include "UI/ProgressDlg.h"

#include "Mac/MacMFC/App/RecentFileList.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Document/DocTemplate.h"

#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

namespace {

qv::CQuavermill4App* s_pApp = nullptr;
QString s_strHome;

} // namespace

namespace qv::testing {

CQuavermill4App& TheApp()
{
    return *s_pApp;
}

QString TestHome()
{
    return s_strHome;
}

void NewScoreDocument()
{
    QTimer::singleShot(0, [] {
        if (auto* pDialog = QApplication::activeModalWidget())
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    TheApp().OnFileNew();
    RunPostedTasks();
}

bool WriteTestScore(const QString& strPath, int nParts)
{
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    for (int i = 0; i < nParts; ++i)
        pScore->InsertPartUndoable(document.CreateTransaction(), i);
    return document.OnSaveDocument(strPath.toUtf8().constData());
}

std::vector<CDocument*> OpenScoreDocuments()
{
    std::vector<CDocument*> documents;
    CDocTemplate* pTemplate = TheApp().GetDocTemplateByMask(1);
    POSITION pos = pTemplate->GetFirstDocPosition();
    while (pos != nullptr)
        documents.push_back(pTemplate->GetNextDoc(pos));
    return documents;
}

CQuavermill4View* ScorePaneOf(CDocument* pDocument)
{
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr) {
        auto* pView = dynamic_cast<CQuavermill4View*>(pDocument->GetNextView(pos));
        if (pView != nullptr && pView->GetPaneIndex() == 1)
            return pView;
    }
    return nullptr;
}

QVQtAction* CommandAction(int nID)
{
    QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
    EXPECT_NE(pAction, nullptr) << nID;
    return pAction;
}

QStringList RecentFiles()
{
    QStringList paths;
    if (CRecentFileList* pList = TheApp().GetRecentFileList()) {
        for (int i = 0; i < pList->GetSize(); ++i) {
            if (!(*pList)[i].IsEmpty())
                paths.append((*pList)[i].ToQString());
        }
    }
    return paths;
}

void RunPostedTasks(QEventLoop::ProcessEventsFlags flags)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        // Outside an event loop, objects given up with deleteLater go only so.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(flags);
    }
}

} // namespace qv::testing

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    for (const char* pszFolder : {"home", "config", "data", "cache", "temp"})
        QDir(root.path()).mkpath(pszFolder);
    s_strHome = root.path() + "/home";
    qputenv("HOME", s_strHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root.path() + "/cache").toUtf8());
    qputenv("TEMP", (root.path() + "/temp").toUtf8());

    QCoreApplication::setOrganizationName("CadorixTests");
    QCoreApplication::setApplicationName("QuavermillAppTests");
    {
        // The language is chosen and the first start (with its About box) is
        // behind; the start-up windows are off, as their modal loops would
        // hold the first test that lets posted tasks run.
        QSettings settings;
        settings.setValue("Language/Language", "English");
        settings.setValue("Settings/92", 7);
        settings.setValue("Settings/43", 0); // property 67, the start-up windows
    }
    qv::RecordMainThreadId();
    qv::CProgressDlg::InstallProgressRunner();

    int nResult = 1;
    {
        qv::CQuavermill4App app(argc, argv);
        s_pApp = &app;
        if (app.InitApplication() && app.InitInstance()) {
            // Start-up's posted last steps (the sound outputs opening) are
            // over before the first test, as they are before a user acts.
            qv::testing::RunPostedTasks();
            nResult = RUN_ALL_TESTS();
        }
        app.CloseAllDocuments(qv::FALSE);
        s_pApp = nullptr;
    }
    return nResult;
}
