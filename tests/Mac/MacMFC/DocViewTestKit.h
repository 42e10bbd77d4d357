// What the document and template tests stand on: a document type that
// serialises a text and a number through CArchive, small frame and view
// classes that play the window layer's part through the document hooks, a
// file dialog that answers from a queue, and an answerer for every message
// box a test makes the code show. The class records of the test classes are
// defined in DocumentTest.cpp.
#pragma once

#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/IO/Archive.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace qv::testing {

class TestFrame;

// A view: it belongs to one frame and leaves its document when destroyed.
class TestView : public CObject {
    DECLARE_DYNCREATE(TestView)
public:
    ~TestView() override
    {
        if (m_pDocument != nullptr)
            m_pDocument->RemoveView(reinterpret_cast<CView*>(this));
    }

    CDocument* m_pDocument = nullptr;
    TestFrame* m_pFrame = nullptr;
    bool m_bVisible = false;          // shown once its frame had its initial update
    std::vector<LPARAM> m_updateHints; // one per OnUpdate
};

// A frame: its widget is a sub-window, it makes its first view from the
// class record in the creation context, and destroying it destroys its views.
class TestFrame : public CObject {
    DECLARE_DYNCREATE(TestFrame)
public:
    ~TestFrame() override
    {
        for (TestView* pView : std::vector<TestView*>(m_views))
            delete pView;
        delete m_pWidget;
    }

    BOOL LoadFrame(UINT nIDResource, CCreateContext* pContext)
    {
        if (s_bFailLoad) {
            delete this; // a frame that cannot load destroys itself
            return FALSE;
        }
        m_nIDResource = nIDResource;
        m_pWidget = new QMdiSubWindow;
        if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
            AddView(pContext->m_pCurrentDoc);
        return TRUE;
    }

    TestView* AddView(CDocument* pDocument)
    {
        auto* pView = static_cast<TestView*>(RUNTIME_CLASS(TestView)->CreateObject());
        pView->m_pFrame = this;
        m_views.push_back(pView);
        if (pDocument != nullptr)
            pDocument->AddView(reinterpret_cast<CView*>(pView));
        return pView;
    }

    // What DestroyWindow does for a real frame.
    void Destroy()
    {
        ++s_nDestroyed;
        delete this;
    }

    UINT m_nIDResource = 0;
    QMdiSubWindow* m_pWidget = nullptr;
    int m_nWindow = 0;
    QString m_strCaption;
    std::vector<TestView*> m_views;
    bool m_bInitialUpdate = false;

    static inline bool s_bFailLoad = false;
    static inline int s_nDestroyed = 0;
};

inline CView* AsView(TestView* pView)
{
    return reinterpret_cast<CView*>(pView);
}
inline TestView* ToTestView(CView* pView)
{
    return reinterpret_cast<TestView*>(pView);
}
inline CFrameWnd* AsFrame(TestFrame* pFrame)
{
    return reinterpret_cast<CFrameWnd*>(pFrame);
}
inline TestFrame* ToTestFrame(CFrameWnd* pFrame)
{
    return reinterpret_cast<TestFrame*>(pFrame);
}

// A document that stores a text and a number.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    void Serialize(CArchive& ar) override
    {
        ++s_nSerialized;
        if (ar.IsStoring()) {
            ar << m_strText << m_nValue;
            if (s_bFailWriting)
                AfxThrowFileException(CFileException::diskFull, -1, nullptr);
        } else {
            ar >> m_strText >> m_nValue;
        }
    }

    void DeleteContents() override
    {
        m_strText.Empty();
        m_nValue = 0;
    }

    // Writes the file through the document's file and an archive, as the
    // program's documents do.
    BOOL OnSaveDocument(const char* lpszPathName) override
    {
        CFileException fileError;
        CFile* pFile = GetFile(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &fileError);
        if (pFile == nullptr) {
            ReportSaveLoadException(lpszPathName, &fileError, TRUE, 0);
            return FALSE;
        }
        BOOL bSaved = FALSE;
        TRY {
            CArchive saveArchive(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
            saveArchive.m_pDocument = this;
            Serialize(saveArchive);
            saveArchive.Close();
            ReleaseFile(pFile, FALSE);
            bSaved = TRUE;
        }
        CATCH(CException, e) {
            ReleaseFile(pFile, TRUE);
            ReportSaveLoadException(lpszPathName, e, TRUE, 0);
        }
        END_CATCH
        if (bSaved)
            SetModifiedFlag(FALSE);
        return bSaved;
    }

    TestView* FirstView() const
    {
        POSITION pos = GetFirstViewPosition();
        return ToTestView(GetNextView(pos));
    }

    CString m_strText;
    DWORD m_nValue = 0;

    static inline int s_nSerialized = 0;
    static inline bool s_bFailWriting = false;
};

inline QMdiArea*& TestMdiArea()
{
    static QMdiArea* s_pArea = nullptr;
    return s_pArea;
}

// Installs the test window layer and application services for its lifetime:
// frames and views above, a document area, the file-name prompt of a document
// manager and a recorded recent-file list.
class DocViewTestHooks {
public:
    explicit DocViewTestHooks(CDocManager* pManager)
        : m_saved(AfxGetDocViewHooks())
    {
        Current() = this;
        m_pManager = pManager;
        TestFrame::s_bFailLoad = false;
        TestFrame::s_nDestroyed = 0;
        TestDoc::s_nSerialized = 0;
        TestDoc::s_bFailWriting = false;
        CDocManager::bStaticInit = FALSE;
        TestMdiArea() = &m_area;

        AfxDocViewHooks& hooks = AfxGetDocViewHooks();
        hooks.pfnSetViewDocument = [](CView* pView, CDocument* pDocument) { ToTestView(pView)->m_pDocument = pDocument; };
        hooks.pfnUpdateView = [](CView* pView, CView*, LPARAM lHint, CObject*) {
            ToTestView(pView)->m_updateHints.push_back(lHint);
        };
        hooks.pfnGetParentFrame = [](CView* pView) { return AsFrame(ToTestView(pView)->m_pFrame); };
        hooks.pfnIsViewVisible = [](CView* pView) { return ToTestView(pView)->m_bVisible ? TRUE : FALSE; };
        hooks.pfnGetWindowNumber = [](CFrameWnd* pFrame) { return ToTestFrame(pFrame)->m_nWindow; };
        hooks.pfnSetWindowNumber = [](CFrameWnd* pFrame, int nWindow) { ToTestFrame(pFrame)->m_nWindow = nWindow; };
        hooks.pfnUpdateFrameTitle = [](CFrameWnd* pFrame, BOOL) {
            TestFrame* pTestFrame = ToTestFrame(pFrame);
            CDocument* pDocument = pTestFrame->m_views.empty() ? nullptr : pTestFrame->m_views.front()->m_pDocument;
            QString strCaption = pDocument != nullptr ? pDocument->GetTitle().ToQString() : QString();
            if (pTestFrame->m_nWindow > 0)
                strCaption += QString(":%1").arg(pTestFrame->m_nWindow);
            pTestFrame->m_strCaption = strCaption;
        };
        hooks.pfnDestroyFrame = [](CFrameWnd* pFrame) { ToTestFrame(pFrame)->Destroy(); };
        hooks.pfnAsFrame = [](CObject* pObject) {
            return pObject->IsKindOf(RUNTIME_CLASS(TestFrame)) ? AsFrame(static_cast<TestFrame*>(pObject)) : nullptr;
        };
        hooks.pfnLoadFrame = [](CFrameWnd* pFrame, UINT nIDResource, DWORD, CWnd*, CCreateContext* pContext) {
            return ToTestFrame(pFrame)->LoadFrame(nIDResource, pContext);
        };
        hooks.pfnInitialUpdateFrame = [](CFrameWnd* pFrame, CDocument* pDocument, BOOL bMakeVisible) {
            TestFrame* pTestFrame = ToTestFrame(pFrame);
            pTestFrame->m_bInitialUpdate = true;
            for (TestView* pView : pTestFrame->m_views)
                pView->m_bVisible = bMakeVisible != FALSE;
            if (pDocument != nullptr)
                pDocument->UpdateFrameCounts();
        };
        hooks.pfnGetFrameWidget = [](CFrameWnd* pFrame) -> QWidget* { return ToTestFrame(pFrame)->m_pWidget; };
        hooks.pfnGetMdiArea = [] { return TestMdiArea(); };
        hooks.pfnDoPromptFileName = [](CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpen, CDocTemplate* pTemplate) {
            return Current()->m_pManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpen, pTemplate);
        };
        hooks.pfnAddToRecentFileList = [](const char* lpszPathName) { Current()->m_recentFiles.emplace_back(lpszPathName); };
    }

    ~DocViewTestHooks()
    {
        AfxGetDocViewHooks() = m_saved;
        TestMdiArea() = nullptr;
        Current() = nullptr;
    }

    DocViewTestHooks(const DocViewTestHooks&) = delete;
    DocViewTestHooks& operator=(const DocViewTestHooks&) = delete;

    std::vector<std::string> m_recentFiles;
    QMdiArea m_area;

private:
    static DocViewTestHooks*& Current()
    {
        static DocViewTestHooks* s_pCurrent = nullptr;
        return s_pCurrent;
    }

    AfxDocViewHooks m_saved;
    CDocManager* m_pManager = nullptr;
};

// Answers the file dialogs shown during its lifetime from a queue of paths (an
// empty path cancels) and keeps the requests.
class FileDialogAnswers {
public:
    explicit FileDialogAnswers(std::vector<QString> answers)
        : m_answers(answers.begin(), answers.end())
    {
        m_previous = QVQtFileDialog::SetRunner([this](FileDialogRequest& request) {
            m_requests.push_back(request);
            if (m_answers.empty())
                return QStringList();
            const QString strAnswer = m_answers.front();
            m_answers.pop_front();
            return strAnswer.isEmpty() ? QStringList() : QStringList{strAnswer};
        });
    }
    ~FileDialogAnswers() { QVQtFileDialog::SetRunner(m_previous); }
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;

    std::vector<FileDialogRequest> m_requests;

private:
    std::deque<QString> m_answers;
    FileDialogRunner m_previous;
};

// Answers every message box shown during its lifetime, in turn with the
// queued buttons and then with Cancel (or OK when the box has no Cancel), and
// keeps their texts, so that an unexpected box never blocks a test.
class MessageBoxLog {
public:
    explicit MessageBoxLog(std::vector<QMessageBox::StandardButton> answers = {})
        : m_answers(answers.begin(), answers.end())
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { AnswerOpenBox(); });
        m_timer.start();
    }
    MessageBoxLog(const MessageBoxLog&) = delete;
    MessageBoxLog& operator=(const MessageBoxLog&) = delete;

    std::vector<QString> m_texts;
    std::vector<QMessageBox::Icon> m_icons;

private:
    void AnswerOpenBox()
    {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr || !pBox->isVisible())
            return;
        m_texts.push_back(pBox->text());
        m_icons.push_back(pBox->icon());
        QMessageBox::StandardButton answer = QMessageBox::Cancel;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        QAbstractButton* pButton = pBox->button(answer);
        if (pButton == nullptr)
            pButton = pBox->button(QMessageBox::Ok);
        if (pButton != nullptr)
            pButton->click();
        else
            pBox->done(0);
    }

    std::deque<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

} // namespace qv::testing
