/*
 * Keeps one help window with three text pages and a search field. Open is the way in: it makes the
 * window if none exists, sets whether it is modal, refills the shortcuts page and shows the wanted
 * page. The read-me and manual pages are filled once, in the constructor, with what the
 * HelpDocuments functions find and convert. Closing the window deletes it, which sets
 * s_pHelpWindow to null, so the next Open builds a new one.
 */
#include "UI/HelpWindow.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "UI/HelpDocuments.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {

QPointer<CHelpWindow> s_pHelpWindow;

QString HelpText(const char* pszText)
{
    return QCoreApplication::translate("CHelpWindow", pszText);
}

// The main window's widget, or null without one; the help window then has no parent.
QWidget* MainWidget()
{
    CWnd* pMain = AfxGetMainWnd();
    return pMain != nullptr ? pMain->GetSafeHwnd() : nullptr;
}

// The page that says which file is missing.
QString MissingFileHtml(const QString& strName)
{
    return "<p>" + HelpText("%1 is not installed with the program.").arg(strName).toHtmlEscaped() + "</p>";
}

} // namespace

CHelpWindow::CHelpWindow(QWidget* pParent) : QWidget(pParent, Qt::Window)
{
    setObjectName(QStringLiteral("CHelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(HelpText("Quavermill Help"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pFindRow = new QHBoxLayout;
    m_pFind = new QLineEdit(this);
    m_pFind->setObjectName(QStringLiteral("helpFind"));
    m_pFind->setPlaceholderText(HelpText("Find in the page"));
    m_pFind->setClearButtonEnabled(true);
    connect(m_pFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    pFindRow->addWidget(m_pFind);
    pFindRow->addStretch();
    pLayout->addLayout(pFindRow);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("helpTabs"));
    const auto addBrowser = [this](const char* pszName, const char* pszTitle) {
        auto* pBrowser = new QTextBrowser(m_pTabs);
        pBrowser->setObjectName(QString::fromLatin1(pszName));
        // Links of the read-me lead to web pages or files: the desktop opens them.
        pBrowser->setOpenExternalLinks(true);
        m_pTabs->addTab(pBrowser, HelpText(pszTitle));
        return pBrowser;
    };
    m_pReadMe = addBrowser("readMeBrowser", "Read Me");
    m_pManualPage = addBrowser("manualPageBrowser", "Manual Page");
    m_pShortcuts = addBrowser("shortcutsBrowser", "Keyboard Shortcuts");
    pLayout->addWidget(m_pTabs);
    Load();
    // Beside the score rather than over it: a third of the screen, at its right.
    if (const QScreen* pScreen = pParent != nullptr ? pParent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = pScreen->availableGeometry();
        // On a free area of 1920 by 1080 at the origin the window is 640 wide and 864 high, at x
        // 1279 and y 108. On an area narrower than 1440 the minimum width of 480 takes over.
        const QSize size(std::max(480, area.width() / 3), area.height() * 4 / 5);
        setGeometry(QRect(QPoint(area.right() - size.width(), area.top() + area.height() / 10), size));
    }
}

CHelpWindow::~CHelpWindow() = default;

CHelpWindow* CHelpWindow::Instance()
{
    return s_pHelpWindow.data();
}

CHelpWindow* CHelpWindow::Open(Page page, bool bFind)
{
    if (s_pHelpWindow == nullptr)
        s_pHelpWindow = new CHelpWindow(MainWidget());
    CHelpWindow* pWindow = s_pHelpWindow.data();
    // Over a modal dialog a window of its own could not be reached.
    QWidget* pModal = QApplication::activeModalWidget();
    const Qt::WindowModality modality = pModal != nullptr && pModal != pWindow ? Qt::ApplicationModal : Qt::NonModal;
    // Qt does not apply a new modality to a visible window until it is hidden and shown again, so
    // hide() comes first and show() below brings it back.
    if (pWindow->windowModality() != modality) {
        pWindow->hide();
        pWindow->setWindowModality(modality);
    }
    // The main window's menus change with the document in front.
    pWindow->LoadShortcuts();
    pWindow->ShowPage(page);
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
    // The focus is set after the window is shown and activated; selecting the old search text lets
    // typing replace it.
    if (bFind) {
        pWindow->m_pFind->setFocus();
        pWindow->m_pFind->selectAll();
    }
    return pWindow;
}

void CHelpWindow::ShowPage(Page page)
{
    m_pTabs->setCurrentWidget(Browser(page));
}

QTextBrowser* CHelpWindow::Browser(Page page) const
{
    switch (page) {
    case Page::ManualPage:
        return m_pManualPage;
    case Page::Shortcuts:
        return m_pShortcuts;
    case Page::ReadMe:
    default:
        return m_pReadMe;
    }
}

void CHelpWindow::Load()
{
    const QString strFolder = QCoreApplication::applicationDirPath();
    const QString strReadMe = FindReadMe(strFolder);
    const QString strReadMeText = strReadMe.isEmpty() ? QString() : ReadHelpFile(strReadMe);
    // An empty text stands for a file that was not found, could not be read or is empty; all three
    // show the same message.
    if (strReadMeText.isEmpty())
        m_pReadMe->setHtml(MissingFileHtml(QStringLiteral("README.md")));
    else
        m_pReadMe->setMarkdown(strReadMeText);
    const QString strManualPage = FindManualPage(strFolder);
    const QString strRoff = strManualPage.isEmpty() ? QString() : ReadHelpFile(strManualPage);
    m_pManualPage->setHtml(strRoff.isEmpty() ? MissingFileHtml(QStringLiteral("quavermill.1"))
                                             : ManualPageToHtml(strRoff));
}

void CHelpWindow::LoadShortcuts()
{
    // Takes the first menu bar found below the main window. Without one ShortcutsToHtml gets null
    // and the page stays empty.
    QWidget* pMain = MainWidget();
    const QMenuBar* pMenuBar = pMain != nullptr ? pMain->findChild<QMenuBar*>() : nullptr;
    m_pShortcuts->setHtml(ShortcutsToHtml(pMenuBar));
}

// find() starts at the text cursor and leaves it on the match, so each Return goes one match
// further. When nothing follows, the cursor goes to the start and the search runs once more; a
// text that is nowhere on the page leaves it there.
void CHelpWindow::FindNext()
{
    auto* pBrowser = qobject_cast<QTextBrowser*>(m_pTabs->currentWidget());
    const QString strText = m_pFind->text();
    if (pBrowser == nullptr || strText.isEmpty())
        return;
    if (pBrowser->find(strText))
        return;
    QTextCursor top = pBrowser->textCursor();
    top.movePosition(QTextCursor::Start);
    pBrowser->setTextCursor(top);
    pBrowser->find(strText);
}

} // namespace qv
