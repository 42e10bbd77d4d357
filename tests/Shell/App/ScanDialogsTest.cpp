// The scan dialog, the source selection and the post-scan choice, driven as
// a user would: the scanner is the folder-fed one over engraved pages, or
// SANE's test back end; message boxes are answered as they come.
#include "Ids/PropertyIds.h"
#include "Image/Gear.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "ImageEditor/ImageDoc.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "ImageEditor/Scanning/PostScanDlg.h"
#include "ImageEditor/Scanning/ScanDlg.h"
#include "ImageEditor/Scanning/ScanSelectSourceDlg.h"
#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplFolder.h"
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Shell/Quavermill4.h"
#include "Recognition/PageContext.h"

#include "AppTestSupport.h"
#include "Image/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <cstdlib>
#include <chrono>
#include <functional>
#include <thread>

namespace qv::testing {
namespace {

// Counts the scans of the folder-fed scanner.
class CountingFolderScanner : public CScannerDeviceManagerPimplFolder {
public:
    using CScannerDeviceManagerPimplFolder::CScannerDeviceManagerPimplFolder;
    ImageDesc* Scan() override
    {
        ++m_nScans;
        // A slow scanner, long enough for the progress window to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_nDelayMs));
        return CScannerDeviceManagerPimplFolder::Scan();
    }
    std::atomic<int> m_nScans{0};
    int m_nDelayMs = 0;
};

// SANE's test back end through the tests' configuration folder, set before
// the application starts SANE; the folder-fed scanner over engraved pages.
const std::string g_strScanSaneConfig = [] {
    const std::string strFolder = QV_SANE_CONFIG_DIR;
    setenv("SANE_CONFIG_DIR", strFolder.c_str(), 1);
    return strFolder;
}();

bool SaneTestConfigured()
{
    const char* pszFolder = std::getenv("SANE_CONFIG_DIR");
    return pszFolder != nullptr && g_strScanSaneConfig == pszFolder;
}

std::string EngravedPagesFolder()
{
    return QV_ENGRAVED_PAGES_DIR;
}

// The scan dialog's widgets by their object names.
struct ScanForm {
    explicit ScanForm(CScanDlg& dialog) : m_pWidget(dialog.GetDialogWidget()) {}
    template <typename T>
    T* Get(const char* pszName) const
    {
        T* pChild = m_pWidget != nullptr ? m_pWidget->findChild<T*>(pszName) : nullptr;
        EXPECT_NE(pChild, nullptr) << pszName;
        return pChild;
    }
    QCheckBox* Check(const char* pszName) const { return Get<QCheckBox>(pszName); }
    QPushButton* Button(const char* pszName) const { return Get<QPushButton>(pszName); }
    QLabel* Label(const char* pszName) const { return Get<QLabel>(pszName); }
    QWidget* m_pWidget;
};

// The first open document of the image editor, or null.
CImageDoc* OpenImageDocument()
{
    CDocTemplate* pTemplate = TheApp().GetDocTemplateByMask(1u << kTemplateImage);
    POSITION pos = pTemplate != nullptr ? pTemplate->GetFirstDocPosition() : nullptr;
    return pos != nullptr ? dynamic_cast<CImageDoc*>(pTemplate->GetNextDoc(pos)) : nullptr;
}

void KeepWidgetShot(QWidget* pWidget, const QString& strName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWidget->grab().save(strFolder + "/" + strName + ".png"));
}

class ScanDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pSettings = &TheApp();
        ASSERT_NE(m_pSettings, nullptr);
        m_pSettings->SetDword(PROP_SCAN_OPTIONS, 406);
        m_pSettings->SetInt(PROP_SCAN_DEPTH, 8);
        m_pSettings->SetInt(PROP_SCAN_RESOLUTION, 300);
        Boxes().clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT nType, UINT) {
            Boxes().emplace_back(pszText);
            return Answer()(nType);
        };
        Answer() = [](UINT) { return IDCANCEL; };
    }
    void TearDown() override
    {
        m_answerer.stop();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;
        CScannerDeviceManager::Instance().SetBackEnd(std::make_unique<CScannerDeviceManagerPimplSane>());
        CScannerDeviceManager::SaveDevice(ScannerDeviceInfo{});
    }

    static std::vector<std::string>& Boxes()
    {
        static std::vector<std::string> boxes;
        return boxes;
    }
    static std::function<int(UINT)>& Answer()
    {
        static std::function<int(UINT)> answer;
        return answer;
    }

    // A folder scanner over the engraved page, connected as the saved device.
    CountingFolderScanner* UseFolderScanner(const char* pszPage = "flags-lilypond-300dpi-g4.tif")
    {
        if (pszPage != nullptr)
            QFile::copy(QString::fromStdString(EngravedPagesFolder() + "/" + pszPage),
                        QString::fromStdString(m_folder.Path("page.tif")));
        auto pScanner = std::make_unique<CountingFolderScanner>(CString(m_folder.Path("").c_str()));
        CountingFolderScanner* pRaw = pScanner.get();
        CScannerDeviceManager::Instance().SetBackEnd(std::move(pScanner));
        CScannerDeviceManager::SaveDevice(pRaw->EnumerateDevices().front());
        return pRaw;
    }

    // Every 50 ms: a modal window that is not the scan dialog is answered by
    // the handler, which is told its object name and window.
    void AnswerWindows(std::function<void(QWidget*)> handler)
    {
        m_answerer.setInterval(50);
        QObject::connect(&m_answerer, &QTimer::timeout, [handler] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal != nullptr && pModal->objectName() != "CScanDlg")
                handler(pModal);
        });
        m_answerer.start();
    }

    // The windows of File > Scan Music after the scan dialog, their names
    // listed as they come: Finish after the page, the post-scan choice's
    // button named, Ignore for a resolution suggestion, others to the handler.
    void AnswerTheScanCommand(std::vector<std::string>* pSeen, const std::string* pChoice,
                              std::function<void(QWidget*)> other = {})
    {
        AnswerWindows([pSeen, pChoice, other](QWidget* pWindow) {
            const std::string strName = pWindow->objectName().toStdString();
            if (pSeen->empty() || pSeen->back() != strName)
                pSeen->push_back(strName);
            if (strName == "NextPageBox")
                Click(pWindow, "Finish");
            else if (strName == "CPostScanDlg")
                pWindow->findChild<QPushButton*>(QString::fromStdString(*pChoice))->click();
            else if (strName == "CCheckedMessageBox")
                Click(pWindow, "Ignore");
            else if (other)
                other(pWindow);
        });
    }

    static void Click(QWidget* pWindow, const QString& strText)
    {
        for (QPushButton* pButton : pWindow->findChildren<QPushButton*>())
            if (pButton->text() == strText) {
                pButton->click();
                return;
            }
        ADD_FAILURE() << "no button " << strText.toStdString() << " in " << pWindow->objectName().toStdString();
    }

    // Runs fn once the dialog's loop runs and the posted work before it is
    // done; a dialog still open after the time given is cancelled.
    static void WhileOpen(CScanDlg& dialog, int nMilliseconds, std::function<void(const ScanForm&)> fn)
    {
        QTimer::singleShot(nMilliseconds, [&dialog, fn] {
            ASSERT_NE(dialog.GetDialogWidget(), nullptr);
            fn(ScanForm(dialog));
        });
    }

    // Runs fn once the dialog shows its preview, which is scanned on a thread
    // and can take seconds on a busy machine (a fixed wait of 1.5 s was once
    // too short under the sanitizers on two cores), and a moment after, so
    // that a second preview, had one been asked for, would have begun. After
    // 30 s without one fn runs anyway and its own checks fail.
    static void OncePreviewed(CScanDlg& dialog, std::function<void(const ScanForm&)> fn)
    {
        auto* pPoll = new QTimer;
        pPoll->setInterval(50);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(pPoll, &QTimer::timeout, [pPoll, clock, &dialog, fn] {
            if (!dialog.HasPreview() && clock.elapsed() < 30000)
                return;
            pPoll->stop();
            pPoll->deleteLater();
            WhileOpen(dialog, 300, fn);
        });
        pPoll->start();
    }

    IPropertiesOwner* m_pSettings = nullptr;
    ScratchFolder m_folder;
    QTimer m_answerer;
};

TEST_F(ScanDlgTest, OpensWithTheDefaultsAndOneAutomaticPreviewThatFindsTheMusic)
{
    CountingFolderScanner* pScanner = UseFolderScanner();
    CScanDlg dialog;
    int nScansWhileOpen = -1;
    OncePreviewed(dialog, [&](const ScanForm& ui) {
        nScansWhileOpen = pScanner->m_nScans;
        EXPECT_TRUE(ui.Check("checkBox1")->isChecked()); // deskew
        EXPECT_TRUE(ui.Check("checkBox2")->isChecked()); // automatic preview
        EXPECT_TRUE(ui.Check("checkBox3")->isChecked()); // automatic cropping
        EXPECT_FALSE(ui.Check("checkBox4")->isChecked()); // invert
        EXPECT_FALSE(ui.Get<QScrollBar>("scrollBarBrightness")->isVisible());
        EXPECT_FALSE(ui.Label("labelBrightnessValue")->isVisible());
        EXPECT_EQ(ui.Label("labelDevice")->text(), "Page folder");
        EXPECT_TRUE(dialog.HasPreview());
        EXPECT_TRUE(ui.Button("pushButton1")->isEnabled());
        EXPECT_TRUE(ui.Check("checkBox3")->isEnabled());
        // The engraved page's music is found: the scan area lies inside the
        // picture and is drawn on it.
        const CRect area = dialog.GetScanArea();
        const CSize picture = dialog.GetPreview().GetPictureSize();
        EXPECT_FALSE(area.IsRectEmpty());
        EXPECT_GE(area.left, 0);
        EXPECT_LE(area.right, picture.cx);
        EXPECT_EQ(dialog.GetPreview().m_rcFrame, area);
        KeepWidgetShot(dialog.GetDialogWidget(), "ScanDlgTest-AutomaticPreview");
        dialog.OnCancel();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The ready signal and the first show both asked: one preview came.
    EXPECT_EQ(nScansWhileOpen, 1);
    EXPECT_TRUE(dialog.pages.empty());
}

TEST_F(ScanDlgTest, AFinalScanAsksForTheNextPageAndFinishEndsWithThePage)
{
    UseFolderScanner();
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 406 & ~0x80u); // resolution as chosen
    std::vector<QString> texts;
    AnswerWindows([&texts](QWidget* pWindow) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pWindow); pBox != nullptr && pWindow->objectName() == "NextPageBox") {
            texts.push_back(pBox->text());
            KeepWidgetShot(pWindow, "ScanDlgTest-NextPage");
            Click(pWindow, "Finish");
        } else if (pWindow->objectName() == "CCheckedMessageBox") {
            // The resolution suggestion: keep what was chosen. (The scan's
            // progress window, up for long on a busy machine, asks nothing.)
            texts.push_back(pWindow->objectName());
            Click(pWindow, "Ignore");
        }
    });
    CScanDlg dialog;
    OncePreviewed(dialog, [&](const ScanForm& ui) {
        ASSERT_TRUE(dialog.HasPreview());
        ui.Button("pushButton1")->click();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.pages.size(), 1u);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Place next page into scanner.\nNumber of pages scanned: 1");
    const ImageDesc* pPage = dialog.pages.front().GetImage();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(GetImageType(pPage), kImageBilevel);
    // 300 dpi exactly (a 300 dpi page read back as the library's quick
    // 302 dpi and written so came out 304 before).
    EXPECT_EQ(pPage->dib->biYPelsPerMeter, DpiToPixelsPerMetre(300));
    EXPECT_EQ(pPage->dib->biXPelsPerMeter, DpiToPixelsPerMetre(300));
    // Cropped to the music found on the preview: smaller than the page.
    int nPageCount = 0;
    CountImagePages(m_folder.Path("page.tif").c_str(), &nPageCount);
    ImagePtr pOriginal(LoadImagePageBinarized(m_folder.Path("page.tif").c_str(), 1, &nPageCount, 0));
    ASSERT_NE(pOriginal, nullptr);
    EXPECT_LT(GetImageHeight(pPage), GetImageHeight(pOriginal.get()));
    EXPECT_GT(GetImageHeight(pPage), GetImageHeight(pOriginal.get()) / 2);
    // The settings are kept for the next time.
    EXPECT_EQ(m_pSettings->GetDword(PROP_SCAN_OPTIONS) & 0xB6u, 406u & 0x36u);
}

TEST_F(ScanDlgTest, NextPageScansOnAndTheBoxCountsThePagesScanned)
{
    // Four pages on the feeder, each scanned after Next Page.
    for (const char* pszName : {"b.tif", "c.tif", "d.tif"})
        QFile::copy(QString::fromStdString(EngravedPagesFolder() + "/flags-lilypond-300dpi-g4.tif"),
                    QString::fromStdString(m_folder.Path(pszName)));
    UseFolderScanner();
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100); // multi-page, no preview, chosen resolution
    std::vector<QString> counts;
    CScanDlg dialog;
    AnswerWindows([&](QWidget* pWindow) {
        auto* pBox = qobject_cast<QMessageBox*>(pWindow);
        if (pBox == nullptr || pWindow->objectName() != "NextPageBox") {
            if (pWindow->objectName() == "CCheckedMessageBox")
                Click(pWindow, "Ignore");
            return;
        }
        counts.push_back(pBox->text().section(": ", 1));
        if (counts.size() < 4) {
            Click(pWindow, "Next Page");
            // The next page is on the bed: Final Scan again.
            QTimer::singleShot(50, [&dialog] { ScanForm(dialog).Button("pushButton1")->click(); });
        } else {
            Click(pWindow, "Finish");
        }
    });
    WhileOpen(dialog, 300, [](const ScanForm& ui) { ui.Button("pushButton1")->click(); });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(counts, (std::vector<QString>{"1", "2", "3", "4"}));
    EXPECT_EQ(dialog.pages.size(), 4u);
}

TEST_F(ScanDlgTest, AScannedPageGoesToRecognitionAsAGroupFourFileWithItsStaves)
{
    // Scan -> save as the scan command saves -> the page analysis finds the
    // staves it finds on the original page.
    UseFolderScanner();
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100 | 0x2); // no preview, no cropping
    AnswerWindows([](QWidget* pWindow) {
        if (pWindow->objectName() == "NextPageBox")
            Click(pWindow, "Finish");
        else if (pWindow->objectName() == "CCheckedMessageBox")
            Click(pWindow, "Ignore");
    });
    CScanDlg dialog;
    WhileOpen(dialog, 300, [](const ScanForm& ui) { ui.Button("pushButton1")->click(); });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.pages.size(), 1u);
    const std::string strSaved = m_folder.Path("scanned.tif");
    CGear gear;
    ASSERT_EQ(gear.SetImage(dialog.pages.front().GetImage()), 0);
    ASSERT_EQ(gear.Save(strSaved.c_str(), kFormatTiffG4Long, 0), 0);

    const auto staves = [](const std::string& strPath) {
        // Loaded as the recognition list loads its pages.
        CGear gear;
        if (gear.LoadPage(strPath.c_str(), 1, 0) != 0 || !gear.HasImage())
            return -1;
        const ImageDesc* pPage = gear.m_pSource;
        const std::size_t nBytes = std::size_t(GetBytesPerRow(pPage)) * std::size_t(GetImageHeight(pPage));
        PageContext page;
        if (!page.SetPage(GetImageWidth(pPage), GetImageHeight(pPage), int(pPage->dib->biXPelsPerMeter),
                          int(pPage->dib->biYPelsPerMeter), std::vector<uint8_t>(pPage->bits, pPage->bits + nBytes))
            || page.FindStavesDeskewed() != PageContext::StaveResult::Found)
            return 0;
        return page.staffTable->staffCount;
    };
    const int nOriginal = staves(m_folder.Path("page.tif"));
    ASSERT_GT(nOriginal, 0);
    EXPECT_EQ(staves(strSaved), nOriginal);
    QProcess tiffinfo;
    tiffinfo.start("tiffinfo", {QString::fromStdString(strSaved)});
    ASSERT_TRUE(tiffinfo.waitForFinished(10000));
    const QString strInfo = QString::fromUtf8(tiffinfo.readAllStandardOutput());
    EXPECT_TRUE(strInfo.contains("CCITT Group 4")) << strInfo.toStdString();
}

TEST_F(ScanDlgTest, AFailedScanOffersRetryWithoutListingAnEmptyPageAndCancelClosesTheDialog)
{
    // An empty feeder: every scan fails.
    UseFolderScanner(nullptr);
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100);
    int nBox = 0;
    std::vector<std::size_t> pagesAtBox;
    CScanDlg dialog;
    Answer() = [&](UINT nType) {
        pagesAtBox.push_back(dialog.pages.size());
        EXPECT_EQ(nType & 0xF, UINT(MB_RETRYCANCEL));
        return ++nBox == 1 ? IDRETRY : IDCANCEL;
    };
    WhileOpen(dialog, 300, [](const ScanForm& ui) { ui.Button("pushButton1")->click(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "Scanner not ready.");
    // Before, the failed page stood empty in the list when Retry was chosen.
    EXPECT_EQ(pagesAtBox, (std::vector<std::size_t>{0, 0}));
    EXPECT_TRUE(dialog.pages.empty());
}

TEST_F(ScanDlgTest, ATransferCancelledInItsProgressWindowClosesTheDialogWithoutAQuestion)
{
    CountingFolderScanner* pScanner = UseFolderScanner();
    pScanner->m_nDelayMs = 1500;
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100);
    QString strStatus;
    bool bCancelled = false;
    CScanDlg dialog;
    AnswerWindows([&](QWidget* pWindow) {
        if (pWindow->objectName() == "CProgressDlg" && !bCancelled) {
            bCancelled = true;
            pWindow->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        }
    });
    QObject::connect(CScannerDeviceManager::Instance().GetSignals(), &CScannerSignals::status,
                     [&strStatus](const CString& strText) { strStatus = strText.ToQString(); });
    WhileOpen(dialog, 300, [](const ScanForm& ui) { ui.Button("pushButton1")->click(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(bCancelled);
    EXPECT_EQ(strStatus, "Scanning cancelled");
    EXPECT_TRUE(Boxes().empty()); // no "Scanner not ready."
    EXPECT_TRUE(dialog.pages.empty());
}

TEST_F(ScanDlgTest, WithoutAScannerTheButtonsStayOffAndTheSourceIsAskedFor)
{
    CScannerDeviceManager::Instance().SetBackEnd(std::make_unique<CScannerDeviceManagerPimplFolder>(CString("/nowhere")));
    CScannerDeviceManager::SaveDevice(ScannerDeviceInfo{CString("folder:/nowhere"), CString("Gone"), CString()});
    QString strSource;
    AnswerWindows([&strSource](QWidget* pWindow) {
        strSource = pWindow->windowTitle();
        auto* pList = pWindow->findChild<QListWidget*>("listWidget");
        EXPECT_TRUE(pList != nullptr && pList->count() == 0);
        pWindow->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    CScanDlg dialog;
    WhileOpen(dialog, 1200, [&](const ScanForm& ui) {
        EXPECT_FALSE(ui.Button("pushButton1")->isEnabled());
        EXPECT_FALSE(ui.Button("pushButton2")->isEnabled());
        EXPECT_FALSE(ui.Button("pushButton3")->isEnabled());
        EXPECT_EQ(ui.Label("labelDevice")->text(), "");
        EXPECT_TRUE(ui.Label("labelStatus")->text().startsWith("Device not found")) << ui.Label("labelStatus")->text().toStdString();
        dialog.OnCancel();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(strSource, "Select Source");
}

TEST_F(ScanDlgTest, TheResolutionBarStepsByOnesAndTwentyFivesWithin150To600)
{
    UseFolderScanner();
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100);
    CScanDlg dialog;
    WhileOpen(dialog, 200, [&](const ScanForm& ui) {
        const struct {
            int nFrom;
            UINT nCode;
            int nExpected;
        } cases[] = {{300, 2, 275}, {310, 2, 300}, {300, 3, 325}, {599, 1, 600}, {600, 1, 600},
                     {150, 0, 150}, {151, 6, 150}, {160, 2, 150}, {590, 3, 600}};
        for (const auto& c : cases) {
            dialog.OnScrollBar(CScanDlg::IDC_RESOLUTION, 5, c.nFrom);
            dialog.OnScrollBar(CScanDlg::IDC_RESOLUTION, c.nCode, 0);
            EXPECT_EQ(dialog.GetResolution(), c.nExpected) << c.nFrom << " " << c.nCode;
            EXPECT_EQ(ui.Label("label2")->text(), QString("%1 dpi").arg(c.nExpected));
            EXPECT_EQ(ui.Get<QScrollBar>("scrollBar2")->value(), c.nExpected);
        }
        dialog.OnCancel();
    });
    dialog.DoModal();
}

TEST_F(ScanDlgTest, ResetToDefaultGivesBack300DpiDeskewAndCroppingAndKeepsTheOtherChoices)
{
    UseFolderScanner();
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100 | 0x20); // invert on, the rest off
    CScanDlg dialog;
    WhileOpen(dialog, 300, [&](const ScanForm& ui) {
        dialog.OnScrollBar(CScanDlg::IDC_RESOLUTION, 5, 450);
        ui.Button("pushButton3")->click();
        EXPECT_EQ(dialog.GetResolution(), 300);
        EXPECT_EQ(ui.Label("label2")->text(), "300 dpi");
        EXPECT_TRUE(ui.Check("checkBox1")->isChecked());  // deskew
        EXPECT_TRUE(ui.Check("checkBox3")->isChecked());  // cropping
        EXPECT_TRUE(ui.Check("checkBox4")->isChecked());  // invert kept
        EXPECT_FALSE(ui.Check("checkBox2")->isChecked()); // automatic preview kept
        EXPECT_EQ(ui.Label("labelBrightnessValue")->text(), "-25 %");
        dialog.OnCancel();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(ScanDlgTest, TheScanAreaIsDrawnDraggedByItsEdgesAndTurnedIntoInches)
{
    UseFolderScanner();
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100 | 0x4); // preview, no cropping
    CScanDlg dialog;
    OncePreviewed(dialog, [&](const ScanForm& ui) {
        ASSERT_TRUE(dialog.HasPreview());
        EXPECT_TRUE(dialog.GetScanArea().IsRectEmpty());
        // Margins: a fifth of... a quarter of the smaller side below 32, else 8.
        dialog.SetScanArea(CRect(40, 40, 60, 140));
        EXPECT_EQ(dialog.HitTestScanArea(CPoint(44, 90)), 1);
        EXPECT_EQ(dialog.HitTestScanArea(CPoint(46, 90)), 0);
        dialog.SetScanArea(CRect(40, 40, 80, 140));
        EXPECT_EQ(dialog.HitTestScanArea(CPoint(47, 90)), 1);
        EXPECT_EQ(dialog.HitTestScanArea(CPoint(37, 37)), 3);
        EXPECT_EQ(CScanDlg::CursorForEdges(3), 32642);
        EXPECT_EQ(CScanDlg::CursorForEdges(6), 32643);
        EXPECT_EQ(CScanDlg::CursorForEdges(4), 32644);
        EXPECT_EQ(CScanDlg::CursorForEdges(8), 32645);
        EXPECT_EQ(CScanDlg::CursorForEdges(0), 32515);

        // A new rectangle drawn from one corner to the other, in dialog
        // coordinates, then its right edge dragged past its left.
        const QPoint origin = ui.Get<QWidget>("previewFrame")->mapTo(dialog.GetDialogWidget(), QPoint(0, 0));
        const CPoint picture = dialog.GetPreview().GetOrigin();
        const auto at = [&](int x, int y) {
            return CPoint(int(origin.x() + picture.x + x), int(origin.y() + picture.y + y));
        };
        dialog.SetScanArea(CRect());
        dialog.OnLButtonDown(MK_LBUTTON, at(120, 150));
        dialog.OnMouseMove(MK_LBUTTON, at(60, 90));
        dialog.OnLButtonUp(0, at(20, 30));
        EXPECT_EQ(dialog.GetScanArea(), CRect(20, 30, 120, 150));
        dialog.OnLButtonDown(MK_LBUTTON, at(120, 90));
        dialog.OnMouseMove(MK_LBUTTON, at(10, 90));
        EXPECT_EQ(dialog.GetEdgeCursor(), 32644);
        EXPECT_EQ(dialog.GetPreview().m_rcFrame.right, 10); // inverted while dragged
        KeepWidgetShot(dialog.GetDialogWidget(), "ScanDlgTest-ScanArea");
        dialog.OnLButtonUp(0, at(10, 90));
        EXPECT_EQ(dialog.GetScanArea(), CRect(10, 30, 20, 150));

        // In inches on the bed: the picture spans the page at the preview's
        // 100 dpi, reduced by the preview's factor.
        const CSize size = dialog.GetPreview().GetPictureSize();
        const double dWidth = double(dialog.GetPreview().GetFactor() * size.cx) / 100.0;
        dialog.SetScanArea(CRect(0, 0, int(size.cx), int(size.cy)));
        double l = 0, t = 0, r = 0, b = 0;
        EXPECT_TRUE(dialog.GetScanAreaInches(&l, &t, &r, &b));
        EXPECT_EQ(l, 0.0);
        EXPECT_NEAR(r, dWidth, dWidth / double(size.cx) + 1e-9);
        EXPECT_LE(r, dWidth);
        dialog.SetScanArea(CRect());
        EXPECT_FALSE(dialog.GetScanAreaInches(&l, &t, &r, &b));
        EXPECT_EQ(r, kScanFullBed);
        dialog.OnCancel();
    });
    dialog.DoModal();
}

// What a bilevel page in the image editor's form (ink as set bits) shows of
// the test device's grid of 10 mm squares: the share of ink, and how often
// ink and paper change along the middle row and the middle column.
struct GridInk {
    double dInk = 0;
    int nRowChanges = 0;
    int nColumnChanges = 0;
};

GridInk InkOf(const ImageDesc* pPage)
{
    const auto set = [pPage](int x, int y) { return (GetImageRow(pPage, y)[x >> 3] & (0x80 >> (x & 7))) != 0; };
    const int nWidth = GetImageWidth(pPage);
    const int nHeight = GetImageHeight(pPage);
    GridInk ink;
    long nSet = 0;
    long nSeen = 0;
    for (int y = 0; y < nHeight; y += 3)
        for (int x = 0; x < nWidth; x += 3, ++nSeen)
            nSet += set(x, y) ? 1 : 0;
    ink.dInk = nSeen > 0 ? double(nSet) / double(nSeen) : 0;
    for (int x = 1; x < nWidth; ++x)
        ink.nRowChanges += set(x, nHeight / 2) != set(x - 1, nHeight / 2) ? 1 : 0;
    for (int y = 1; y < nHeight; ++y)
        ink.nColumnChanges += set(nWidth / 2, y) != set(nWidth / 2, y - 1) ? 1 : 0;
    return ink;
}

TEST_F(ScanDlgTest, OnSanesTestDeviceAPreviewAndAFinalScanGiveThePage)
{
    ASSERT_TRUE(SaneTestConfigured());
    CScannerDeviceManager::Instance().SetBackEnd(std::make_unique<CScannerDeviceManagerPimplSane>());
    // Select Scanner lists SANE's test devices after a refresh; OK stores
    // the one chosen.
    QStringList listed, shown;
    AnswerWindows([&listed, &shown](QWidget* pWindow) {
        if (pWindow->objectName() == "CScanSelectSourceDlg") {
            auto* pList = pWindow->findChild<QListWidget*>("listWidget");
            if (pList->count() < 2)
                return; // still refreshing
            for (int i = 0; i < pList->count(); ++i) {
                listed << pList->item(i)->data(Qt::UserRole).toString();
                shown << pList->item(i)->text();
            }
            pList->setCurrentRow(1);
            KeepWidgetShot(pWindow, "ScanDlgTest-SelectSource");
            pWindow->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        } else {
            Click(pWindow, pWindow->objectName() == "NextPageBox" ? QString("Finish") : QString("Ignore"));
        }
    });
    EXPECT_TRUE(SelectScannerSource());
    EXPECT_EQ(listed, (QStringList{"test:0", "test:1"}));
    // The maker and model SANE reports, then the device string that tells
    // the two apart; the name stored is the device's own.
    EXPECT_EQ(shown, (QStringList{"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}));
    EXPECT_EQ(CScannerDeviceManager::LoadSavedDevice().id, CString("test:1"));
    EXPECT_EQ(CScannerDeviceManager::LoadSavedDevice().name, CString("Noname frontend-tester"));

    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100 | 0x4);
    CScanDlg dialog;
    OncePreviewed(dialog, [&](const ScanForm& ui) {
        EXPECT_TRUE(dialog.HasPreview());
        KeepWidgetShot(dialog.GetDialogWidget(), "ScanDlgTest-SanePreview");
        dialog.OnScrollBar(CScanDlg::IDC_RESOLUTION, 5, 150);
        ui.Button("pushButton1")->click();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.pages.size(), 1u);
    EXPECT_EQ(dialog.pages.front().GetImage()->dib->biXPelsPerMeter, DpiToPixelsPerMetre(150));
    // The test device's bed is 200 mm wide.
    EXPECT_NEAR(GetImageWidth(dialog.pages.front().GetImage()), 200 / 25.4 * 150, 2);
}

// File > Scan Music > Acquire: the scan dialog, then the post-scan choice.
TEST_F(ScanDlgTest, TheScanCommandOpensThePagesInTheImageEditorOrSavesThemAsGroupFourForRecognition)
{
    UseFolderScanner();
    m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100 | 0x2);
    TheApp().SetBool(PROP_NO_SCAN_YET, FALSE); // the scanner was chosen before
    std::string strChoice = "btnOpen";
    QString strOffered;
    std::vector<std::string> seen;
    AnswerTheScanCommand(&seen, &strChoice, [&strOffered](QWidget* pWindow) {
        if (pWindow->windowTitle() == "Begin Recognition") {
            if (auto* pList = pWindow->findChild<QListWidget*>("listWidget"); pList != nullptr && pList->count() > 0)
                strOffered = pList->item(0)->text();
            pWindow->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        }
    });
    // The scan dialog: Final Scan as soon as its device is ready.
    QTimer press;
    press.setInterval(100);
    QObject::connect(&press, &QTimer::timeout, [] {
        QWidget* pModal = QApplication::activeModalWidget();
        auto* pFinal = pModal != nullptr && pModal->objectName() == "CScanDlg"
                           ? pModal->findChild<QPushButton*>("pushButton1") : nullptr;
        if (pFinal != nullptr && pFinal->isEnabled())
            pFinal->click();
    });
    press.start();

    TheApp().OnScan();
    RunPostedTasks();
    // (A resolution suggestion may come first.)
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], "NextPageBox");
    EXPECT_EQ(seen.back(), "CPostScanDlg");
    CImageDoc* pDocument = OpenImageDocument();
    ASSERT_NE(pDocument, nullptr);
    ASSERT_EQ(pDocument->GetPageCount(), 1);
    EXPECT_TRUE(pDocument->IsModified());
    // In the document's form: ink as set bits, so most bits are clear.
    const ImageDesc* pPage = pDocument->GetCurrentPage();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(GetImageType(pPage), kImageBilevel);
    long nSet = 0;
    for (int y = 0; y < GetImageHeight(pPage); y += 7)
        for (int x = 0; x < GetImageWidth(pPage); x += 7)
            nSet += (GetImageRow(pPage, y)[x >> 3] & (0x80 >> (x & 7))) != 0 ? 1 : 0;
    EXPECT_LT(nSet * 49, long(GetImageWidth(pPage)) * GetImageHeight(pPage) / 4);
    pDocument->SetModifiedFlag(FALSE);
    TheApp().CloseAllDocuments(TRUE);
    RunPostedTasks();

    // Save As and Begin Recognition: a Group 4 file the recognition lists first.
    strChoice = "btnSaveAs";
    seen.clear();
    UseFolderScanner(); // the next page on the bed
    const QString strChosen = QString::fromStdString(m_folder.Path("music.png"));
    QVQtFileDialog::SetRunner([&strChosen](FileDialogRequest&) { return QStringList{strChosen}; });
    TheApp().OnScan();
    RunPostedTasks();
    QVQtFileDialog::SetRunner({});
    const QString strSaved = QString::fromStdString(m_folder.Path("music.tif"));
    ASSERT_TRUE(QFile::exists(strSaved)) << seen.size();
    QProcess tiffinfo;
    tiffinfo.start("tiffinfo", {strSaved});
    ASSERT_TRUE(tiffinfo.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(tiffinfo.readAllStandardOutput()).contains("CCITT Group 4"));
    EXPECT_EQ(RecentFiles().value(0), strSaved);
    // Recognition began with the file first in its list.
    EXPECT_TRUE(strOffered.contains("music.tif")) << strOffered.toStdString();
    TheApp().CloseAllDocuments(TRUE);
    RunPostedTasks();
}

// SANE's test back end showing the test picture named.
class PictureSane : public CScannerDeviceManagerPimplSane {
public:
    explicit PictureSane(const char* pszPicture) : m_pszPicture(pszPicture) {}
    bool ConnectDevice(const CString& id) override
    {
        const bool bConnected = CScannerDeviceManagerPimplSane::ConnectDevice(id);
        EXPECT_TRUE(!bConnected || SetStringOption("test-picture", m_pszPicture)) << m_pszPicture;
        return bConnected;
    }

private:
    const char* m_pszPicture;
};

// File > Scan Music on SANE's test device: preview, Final Scan, Finish, Open
// in the image editor; the page there has the test picture's ink. A page
// all ink (or mostly) arrived blank: the paper was taken to be whatever
// covers most of the page.
TEST_F(ScanDlgTest, OnSanesTestDeviceAcquireLeadsThroughPreviewAndFinalScanToThePageInTheImageEditor)
{
    ASSERT_TRUE(SaneTestConfigured());
    const struct {
        const char* pszPicture;
        double dInk;
        int nChanges;
    } pictures[] = {{"Grid", 0.5, 19}, {"Solid black", 1.0, 0}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.pszPicture);
        CScannerDeviceManager::Instance().SetBackEnd(std::make_unique<PictureSane>(picture.pszPicture));
        CScannerDeviceManager::SaveDevice(ScannerDeviceInfo{CString("test:0"), CString("Noname frontend-tester"),
                                                            CString("virtual device")});
        m_pSettings->SetDword(PROP_SCAN_OPTIONS, 0x100 | 0x4); // automatic preview
        m_pSettings->SetInt(PROP_SCAN_RESOLUTION, 150);
        TheApp().SetBool(PROP_NO_SCAN_YET, FALSE);
        std::vector<std::string> seen;
        bool bPreviewed = false;
        const std::string strChoice = "btnOpen";
        AnswerTheScanCommand(&seen, &strChoice);
        QTimer press;
        press.setInterval(100);
        QObject::connect(&press, &QTimer::timeout, [&bPreviewed, &picture] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal == nullptr || pModal->objectName() != "CScanDlg" || bPreviewed)
                return;
            // Final Scan once the automatic preview has shown.
            auto* pStatus = pModal->findChild<QLabel*>("labelStatus");
            if (pStatus != nullptr && pStatus->text().startsWith("Scanning completed")) {
                bPreviewed = true;
                KeepWidgetShot(pModal, QString("ScanDlgTest-SanePreview-%1").arg(picture.pszPicture).remove(' '));
                pModal->findChild<QPushButton*>("pushButton1")->click();
            }
        });
        press.start();
        TheApp().OnScan();
        RunPostedTasks();
        m_answerer.stop();
        m_answerer.disconnect();
        EXPECT_TRUE(bPreviewed);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[seen.size() - 2], "NextPageBox");
        EXPECT_EQ(seen.back(), "CPostScanDlg");

        CImageDoc* pDocument = OpenImageDocument();
        ASSERT_NE(pDocument, nullptr);
        ASSERT_EQ(pDocument->GetPageCount(), 1);
        const ImageDesc* pPage = pDocument->GetCurrentPage();
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(GetImageType(pPage), kImageBilevel);
        // The whole bed, 200 mm, at 150 dpi: the grid's twenty squares each way.
        EXPECT_NEAR(GetImageWidth(pPage), 200 / 25.4 * 150, 2);
        const GridInk ink = InkOf(pPage);
        EXPECT_NEAR(ink.dInk, picture.dInk, 0.02);
        EXPECT_NEAR(ink.nRowChanges, picture.nChanges, 1);
        EXPECT_NEAR(ink.nColumnChanges, picture.nChanges, 1);
        pDocument->SetModifiedFlag(FALSE);
        TheApp().CloseAllDocuments(TRUE);
        RunPostedTasks();
    }
}

TEST(PostScanDlgTest, ThreeStackedChoicesInAWindowWithoutTitleBar)
{
    const struct {
        const char* pszButton;
        int nResult;
    } cases[] = {{"btnSaveAs", IDOK}, {"btnOpen", CPostScanDlg::IDC_OPEN_IN_EDITOR}, {"btnCancel", IDCANCEL},
                 {nullptr, IDCANCEL}};
    for (const auto& c : cases) {
        CPostScanDlg dialog;
        QTimer::singleShot(0, [&dialog, &c] {
            QWidget* pWidget = dialog.GetDialogWidget();
            ASSERT_NE(pWidget, nullptr);
            EXPECT_TRUE(pWidget->windowFlags().testFlag(Qt::FramelessWindowHint));
            // Without a title bar the title still names it in the task bar.
            EXPECT_EQ(pWidget->windowTitle(), "Scanned Pages");
            auto* pBox = pWidget->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->buttons().size(), 3);
            if (c.pszButton == nullptr) {
                KeepWidgetShot(pWidget, "PostScanDlgTest");
                dialog.OnCancel(); // Escape
            } else {
                pWidget->findChild<QPushButton*>(c.pszButton)->click();
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.nResult) << (c.pszButton != nullptr ? c.pszButton : "Escape");
    }
}

TEST(ScanDialogsGerman, TheFormsSpeakGerman)
{
    QTranslator german;
    ASSERT_TRUE(german.load("Quavermill_de.qm", QCoreApplication::applicationDirPath() + "/translations/"));
    QCoreApplication::installTranslator(&german);
    CPostScanDlg post;
    QTimer::singleShot(0, [&post] {
        QWidget* pWidget = post.GetDialogWidget();
        EXPECT_EQ(pWidget->findChild<QPushButton*>("btnOpen")->text(), "Seiten im Bildeditor öffnen");
        EXPECT_EQ(pWidget->windowTitle(), "Gescannte Seiten");
        KeepWidgetShot(pWidget, "PostScanDlgTest-German");
        post.OnCancel();
    });
    post.DoModal();
    CScanSelectSourceDlg source;
    QTimer::singleShot(0, [&source] {
        QWidget* pWidget = source.GetDialogWidget();
        EXPECT_EQ(pWidget->windowTitle(), "Quelle auswählen");
        EXPECT_EQ(pWidget->findChild<QPushButton*>("btnRefresh")->text(), "Aktualisieren");
        source.OnCancel();
    });
    CScannerDeviceManager::Instance().SetBackEnd(nullptr);
    source.DoModal();
    CScannerDeviceManager::Instance().SetBackEnd(std::make_unique<CScannerDeviceManagerPimplSane>());
    CScanDlg scan;
    QTimer::singleShot(300, [&scan] {
        QWidget* pWidget = scan.GetDialogWidget();
        EXPECT_EQ(pWidget->windowTitle(), "Scannen");
        EXPECT_EQ(pWidget->findChild<QPushButton*>("pushButton1")->text(), "Endgültiger Scan");
        EXPECT_EQ(pWidget->findChild<QCheckBox*>("checkBox1")->text(), "Begradigen");
        KeepWidgetShot(pWidget, "ScanDlgTest-German");
        scan.OnCancel();
    });
    // No saved scanner: the source selection opens at once and is cancelled.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal != nullptr && pModal->objectName() == "CScanSelectSourceDlg")
            pModal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    answer.start();
    scan.DoModal();
    QCoreApplication::removeTranslator(&german);
}

} // namespace
} // namespace qv::testing
