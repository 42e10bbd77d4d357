// The scanner device manager and its back ends: the nearest legal value,
// SANE's test back end through a configuration folder of the tests, the
// frames' decoding, the folder-fed scanner, and the staff skew detector.
#include "Image/Gear.h"
#include "Image/ImageFiles.h"
#include "ImageEditor/Scanning/ScanSelectSourceDlg.h"
#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplFolder.h"
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"
#include "ImageEditor/Scanning/StaffSkewDetector.h"
#include "Base/Logging.h"

#include "BackgroundWait.h"
#include "Image/ImageTestSupport.h"
#include "PostedTasks.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace qv::testing {
namespace {

TEST(NearestLegalValueTest, ListsGiveTheNearestValueRangesHoldTheValueAndNothingElseIsLegal)
{
    const LegalValues list{LegalValues::kList, {600, 75, 300, 150}, 0, 0};
    const LegalValues range{LegalValues::kRange, {}, 0, 8500};
    const struct {
        const LegalValues* pLegal;
        int nWanted;
        int nExpected;
    } cases[] = {
        {&list, 200, 150},  // nearer the lower
        {&list, 225, 300},  // equal distance: the larger
        {&list, 1200, 600}, // above every value
        {&list, 50, 75},    // below every value
        {&list, 300, 300},
        {&range, 9000, 8500},
        {&range, -5, 0},
        {&range, 4000, 4000},
    };
    for (const auto& c : cases) {
        const auto [nValue, bValid] = NearestLegalValue(*c.pLegal, c.nWanted);
        EXPECT_TRUE(bValid) << c.nWanted;
        EXPECT_EQ(nValue, c.nExpected) << c.nWanted;
    }
    EXPECT_FALSE(NearestLegalValue(LegalValues{}, 300).second);
    EXPECT_FALSE(NearestLegalValue(LegalValues{LegalValues::kList, {}, 0, 0}, 300).second);
}

TEST(AnimateTrailingDotsTest, DotsCycleFromOneToFiveAndOtherTextsStay)
{
    CString strText("Refreshing device list.");
    std::vector<int> dots;
    for (int i = 0; i < 6; ++i) {
        strText = AnimateTrailingDots(strText, 6);
        dots.push_back(int(strText.ToQString().count('.')));
    }
    EXPECT_EQ(dots, (std::vector<int>{2, 3, 4, 5, 1, 2}));
    EXPECT_EQ(AnimateTrailingDots(CString("Scanning..."), 6), CString("Scanning...."));
    EXPECT_EQ(AnimateTrailingDots(CString("Device is ready"), 6), CString("Device is ready"));
    EXPECT_EQ(AnimateTrailingDots(CString("Device list refreshed"), 6), CString("Device list refreshed"));
}

// ---------------------------------------------------------------- SANE

class SaneBackEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SaneTestConfigured());
        m_pSane = std::make_unique<CScannerDeviceManagerPimplSane>();
        ASSERT_TRUE(m_pSane->HasDeviceManager());
        QObject::connect(m_pSane->GetSignals(), &CScannerSignals::status, m_pSane->GetSignals(),
                         [this](const CString& strText) { m_statuses.push_back(strText.GetString()); });
    }
    std::unique_ptr<CScannerDeviceManagerPimplSane> m_pSane;
    std::vector<std::string> m_statuses;
};

TEST_F(SaneBackEndTest, TheTestBackEndsTwoDevicesAreListedAndAWrongIdIsNotFound)
{
    const std::vector<ScannerDeviceInfo> devices = m_pSane->EnumerateDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].id, CString("test:0"));
    EXPECT_EQ(devices[1].id, CString("test:1"));
    EXPECT_EQ(devices[0].name, CString("Noname frontend-tester"));
    EXPECT_EQ(devices[0].description, CString("virtual device"));

    int nReady = 0, nUnready = 0;
    QObject::connect(m_pSane->GetSignals(), &CScannerSignals::ready, [&nReady] { ++nReady; });
    QObject::connect(m_pSane->GetSignals(), &CScannerSignals::unready, [&nUnready] { ++nUnready; });
    // Ids are compared byte for byte.
    EXPECT_FALSE(m_pSane->ConnectDevice(CString("TEST:0")));
    EXPECT_EQ(m_statuses.back(), "Device not found");
    EXPECT_FALSE(m_pSane->IsTransferReady());
    EXPECT_EQ(nUnready, 1);
    ASSERT_TRUE(m_pSane->ConnectDevice(CString("test:1")));
    EXPECT_EQ(m_statuses.back(), "Device is ready");
    EXPECT_EQ(nReady, 1);
    EXPECT_EQ(m_pSane->GetCurrentDeviceId(), CString("test:1"));
    m_pSane->Disconnect();
    EXPECT_TRUE(m_pSane->GetCurrentDeviceId().IsEmpty());
    EXPECT_FALSE(m_pSane->IsDeviceSelected());
}

TEST_F(SaneBackEndTest, SettingsBecomeTheNearestLegalValuesAndAScanGivesTheAskedPicture)
{
    ASSERT_TRUE(m_pSane->ConnectDevice(CString("test:0")));
    ScanSettings settings;
    settings.mode = 1;
    settings.bitDepth = 7; // the device offers 1, 8 and 16
    settings.xResolution = settings.yResolution = 75;
    // An area of four by three inches, one inch in; the whole bed is 200 mm.
    // (A picture smaller than the test back end's pipe is read before its
    // reader has let its buffer go, and the end of the scan stops the
    // reader there: a leak of the test back end, not of ours.)
    settings.cropLeft = 1.0;
    settings.cropTop = 1.0;
    settings.cropRight = 5.0;
    settings.cropBottom = 4.0;
    m_pSane->ApplySettings(settings);
    EXPECT_EQ(m_pSane->GetOptionWord("depth").first, 8);
    EXPECT_FLOAT_EQ(m_pSane->GetEffectiveResolution(), 75.0f);
    // The device keeps its corners to whole millimetres.
    EXPECT_NEAR(m_pSane->GetOptionWord("tl-x").first / 65536.0, 25.4, 0.5);
    EXPECT_NEAR(m_pSane->GetOptionWord("br-y").first / 65536.0, 101.6, 0.5);

    std::vector<std::pair<bool, float>> progress;
    QObject::connect(m_pSane->GetSignals(), &CScannerSignals::progress, m_pSane->GetSignals(),
                     [&progress](bool bDone, float fPercent, bool&) { progress.emplace_back(bDone, fPercent); },
                     Qt::DirectConnection);
    ImagePtr pImage(m_pSane->Scan());
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(GetImageType(pImage.get()), kImageGrey);
    EXPECT_NEAR(GetImageWidth(pImage.get()), 300, 3);
    EXPECT_NEAR(GetImageHeight(pImage.get()), 225, 3);
    EXPECT_EQ(GetYRes(pImage.get()), 75);
    EXPECT_EQ(GetImageRow(pImage.get(), 10)[10], 0); // the test picture is solid black
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(true, 100.0f));
    EXPECT_EQ(m_statuses.back(), "Scanning completed");

    // The whole bed asks for more than the device has: it gets all 200 mm.
    settings.cropLeft = settings.cropTop = 0;
    settings.cropRight = settings.cropBottom = kScanFullBed;
    m_pSane->ApplySettings(settings);
    EXPECT_NEAR(m_pSane->GetOptionWord("br-x").first / 65536.0, 200.0, 0.01);
}

TEST_F(SaneBackEndTest, ACancelledTransferEndsWithNoImageAndTheLastProgress)
{
    ASSERT_TRUE(m_pSane->ConnectDevice(CString("test:0")));
    ScanSettings settings;
    settings.mode = 1;
    settings.bitDepth = 8;
    // A picture small enough for the test back end's reader to have
    // handed over all of it (a reader stopped half-way loses its buffer),
    // cancelled as its last bytes arrive.
    settings.xResolution = settings.yResolution = 20;
    settings.cropRight = settings.cropBottom = kScanFullBed;
    m_pSane->ApplySettings(settings);
    std::vector<bool> done;
    QObject::connect(m_pSane->GetSignals(), &CScannerSignals::progress, m_pSane->GetSignals(),
                     [&done](bool bDone, float fPercent, bool& bCancelled) {
                         done.push_back(bDone);
                         bCancelled = fPercent >= 100.0f;
                         // The reader may still be finishing after its last
                         // bytes: a reader stopped then loses its buffer.
                         if (bCancelled && !bDone)
                             std::this_thread::sleep_for(std::chrono::milliseconds(200));
                     },
                     Qt::DirectConnection);
    EXPECT_EQ(m_pSane->Scan(), nullptr);
    EXPECT_TRUE(m_pSane->IsCancelled());
    EXPECT_EQ(m_statuses.back(), "Scanning cancelled");
    ASSERT_GE(done.size(), 2u);
    EXPECT_TRUE(done.back());
    // The device is free for the next scan.
    QObject::disconnect(m_pSane->GetSignals(), &CScannerSignals::progress, nullptr, nullptr);
    settings.xResolution = settings.yResolution = 50;
    m_pSane->ApplySettings(settings);
    ImagePtr pImage(m_pSane->Scan());
    EXPECT_NE(pImage, nullptr);
    EXPECT_FALSE(m_pSane->IsCancelled());
}

std::vector<std::string>& ScanWarnings()
{
    static std::vector<std::string> lines;
    return lines;
}

bool CaptureScanWarning(int nSeverity, const char*, int, const std::string& strText)
{
    if (nSeverity == logging::LOG_WARNING)
        ScanWarnings().push_back(strText);
    return false;
}

TEST_F(SaneBackEndTest, WhatTheDeviceDoesNotOfferKeepsItsOwnValueWithAWarning)
{
    ASSERT_TRUE(m_pSane->ConnectDevice(CString("test:0")));
    ScanSettings settings;
    settings.mode = 0; // black and white: the test device has only Gray and Color
    settings.bitDepth = 8;
    settings.xResolution = settings.yResolution = 50;
    settings.cropRight = settings.cropBottom = kScanFullBed;
    ScanWarnings().clear();
    logging::SetLogMessageHandler(&CaptureScanWarning);
    m_pSane->ApplySettings(settings);
    logging::SetLogMessageHandler(nullptr);
    ASSERT_EQ(ScanWarnings().size(), 1u);
    EXPECT_NE(ScanWarnings()[0].find("Scan mode 0 not offered"), std::string::npos) << ScanWarnings()[0];
    ImagePtr pImage(m_pSane->Scan());
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(GetImageType(pImage.get()), kImageGrey); // the device's own mode
}

TEST(SaneFramesTest, FramesBecomePicturesAndDataThatCannotBeReadGivesNone)
{
    // Two lines of four pixels each way the device may send them.
    const SaneFrameLayout grey8{0, true, 4, 4, 2, 8};
    EXPECT_EQ(ImageFromSaneFrames({grey8}, {QByteArray("\x00\x40\x80\xff\x10\x20\x30\x40", 8)}, 300).pixelColor(3, 0),
              QColor(255, 255, 255));
    const SaneFrameLayout bits{0, true, 1, 4, 2, 1};
    const QImage lineart = ImageFromSaneFrames({bits}, {QByteArray("\x80\x10", 2)}, 300);
    ASSERT_FALSE(lineart.isNull());
    EXPECT_EQ(lineart.pixelColor(0, 0), QColor(0, 0, 0)); // SANE's set bit is black
    EXPECT_EQ(lineart.pixelColor(1, 0), QColor(255, 255, 255));
    EXPECT_EQ(lineart.dotsPerMeterX(), 11811);
    const SaneFrameLayout grey16{0, true, 8, 4, 2, 16};
    QByteArray words(16, '\0');
    const std::uint16_t nWhite = 0xFFFF;
    std::memcpy(words.data() + 2, &nWhite, 2);
    EXPECT_EQ(ImageFromSaneFrames({grey16}, {words}, 300).pixelColor(1, 0), QColor(255, 255, 255));
    // Three passes in the order blue, red, green.
    std::vector<SaneFrameLayout> passes;
    std::vector<QByteArray> planes;
    for (const int nFormat : {4, 2, 3}) {
        passes.push_back({nFormat, nFormat == 3, 4, 4, 2, 8});
        planes.push_back(QByteArray(8, char(nFormat == 2 ? 200 : 10)));
    }
    EXPECT_EQ(ImageFromSaneFrames(passes, planes, 300).pixelColor(2, 1), QColor(200, 10, 10));
    // A hand scanner's unknown height comes from the bytes.
    EXPECT_EQ(ImageFromSaneFrames({{0, true, 4, 4, -1, 8}}, {QByteArray(12, 'x')}, 300).height(), 3);

    const struct {
        SaneFrameLayout layout;
        int nBytes;
    } bad[] = {
        {{0, true, 4, 4, 2, 8}, 7},   // one byte short
        {{0, true, 4, 4, 2, 4}, 8},   // 4-bit samples
        {{1, true, 1, 4, 2, 1}, 2},   // 1-bit colour
        {{0, true, 2, 4, 2, 8}, 8},   // lines shorter than their pixels
        {{0, true, 4, 0, 2, 8}, 8},   // no pixels
        {{7, true, 4, 4, 2, 8}, 8},   // no such format
    };
    for (const auto& b : bad)
        EXPECT_TRUE(ImageFromSaneFrames({b.layout}, {QByteArray(b.nBytes, '\0')}, 300).isNull()) << b.nBytes;
    EXPECT_TRUE(ImageFromSaneFrames({}, {}, 300).isNull());
}

// ---------------------------------------------------------------- the manager

TEST(ScannerDeviceManagerTest, WithoutABackEndEverythingGivesItsDefault)
{
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    manager.SetBackEnd(nullptr);
    EXPECT_FALSE(manager.IsAvailable());
    EXPECT_FALSE(manager.ConnectDevice(CString("test:0")));
    EXPECT_FALSE(manager.IsTransferReady());
    EXPECT_FALSE(manager.IsCancelled());
    EXPECT_EQ(manager.GetSignals(), nullptr);
    EXPECT_FLOAT_EQ(manager.GetEffectiveResolution(), 100.0f);
    EXPECT_TRUE(manager.GetCurrentDeviceId().IsEmpty());
    EXPECT_EQ(manager.Scan().GetImage(), nullptr);
    manager.RefreshDeviceList();
    EXPECT_TRUE(manager.GetDevices().empty());
    manager.SetBackEnd(std::make_unique<CScannerDeviceManagerPimplSane>());
}

TEST(ScannerDeviceManagerTest, ARefreshListsTheDevicesHalfASecondLaterOnTheGuiThreadOnce)
{
    ASSERT_TRUE(SaneTestConfigured());
    const test::PostedTasks tasks;
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    manager.SetBackEnd(std::make_unique<CScannerDeviceManagerPimplSane>());
    EXPECT_TRUE(manager.NeedsRefresh());
    int nRefreshed = 0;
    QObject::connect(manager.GetSignals(), &CScannerSignals::deviceListRefreshed, [&nRefreshed] { ++nRefreshed; });
    QElapsedTimer clock;
    clock.start();
    manager.RefreshDeviceList();
    // A second request while the first waits starts nothing.
    manager.RefreshDeviceList();
    test::RunEventsUntil([&nRefreshed] { return nRefreshed > 0; });
    EXPECT_GE(clock.elapsed(), 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(nRefreshed, 1);
    ASSERT_EQ(manager.GetDevices().size(), 2u);
    EXPECT_FALSE(manager.NeedsRefresh());
    // The manager tells who was connected.
    CString strChanged;
    QObject::connect(manager.GetSignals(), &CScannerSignals::deviceChanged,
                     [&strChanged](const CString& id) { strChanged = id; });
    ASSERT_TRUE(manager.ConnectDevice(CString("test:1")));
    EXPECT_EQ(strChanged, CString("test:1"));
    manager.Disconnect();
}

// ---------------------------------------------------------------- the folder scanner

TEST(FolderScannerTest, EachFinalScanGivesTheNextPageAtTheAskedResolutionAndAreaAndPreviewsLeaveItThere)
{
    ScratchFolder folder;
    // Two files of one and two pages, 300 dpi, each page with a black bar
    // at a place of its own.
    for (const auto& [name, count] : {std::pair{"a.tif", 1}, {"b.tif", 2}}) {
        std::vector<ImagePtr> owned;
        std::vector<const ImageDesc*> images;
        for (int i = 0; i < count; ++i) {
            const int nBarX = 100 * (int(owned.size()) + (name[0] == 'b' ? 1 : 0));
            owned.push_back(MakeBilevel(600, 900, [nBarX](int x, int) { return x >= nBarX && x < nBarX + 30; }));
            SetXRes(owned.back().get(), 300);
            SetYRes(owned.back().get(), 300);
            images.push_back(owned.back().get());
        }
        ASSERT_EQ(SaveImagesAs(folder.Path(name).c_str(), images.data(), count, kFormatTiffG4), kImageOk);
    }
    CScannerDeviceManagerPimplFolder scanner(CString(folder.Path("").c_str()));
    const std::vector<ScannerDeviceInfo> devices = scanner.EnumerateDevices();
    ASSERT_EQ(devices.size(), 1u);
    ASSERT_TRUE(scanner.ConnectDevice(devices[0].id));
    ScanSettings settings;
    settings.xResolution = settings.yResolution = 100;
    settings.cropRight = settings.cropBottom = kScanFullBed;
    scanner.ApplySettings(settings);
    ImagePtr pPreview(scanner.Scan());
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(GetImageWidth(pPreview.get()), 200);
    EXPECT_EQ(GetImageHeight(pPreview.get()), 300);
    EXPECT_EQ(GetYRes(pPreview.get()), 100);
    EXPECT_EQ(scanner.GetNextPage(), 0);

    settings.xResolution = settings.yResolution = 150;
    scanner.ApplySettings(settings);
    for (int nPage = 0; nPage < 3; ++nPage) {
        ImagePtr pPage(scanner.Scan());
        ASSERT_NE(pPage, nullptr) << nPage;
        EXPECT_EQ(GetImageWidth(pPage.get()), 300);
        const int nBar = 50 * nPage + 7; // inside the page's bar at 150 dpi
        EXPECT_LT(GetImageRow(pPage.get(), 100)[nBar], 100) << nPage;
        EXPECT_GT(GetImageRow(pPage.get(), 100)[nBar + 40], 150) << nPage;
    }
    // Nothing is left on the bed.
    ImagePtr pNothing(scanner.Scan());
    EXPECT_EQ(pNothing, nullptr);
    // An area of one by two inches, half an inch in.
    CScannerDeviceManagerPimplFolder again(CString(folder.Path("").c_str()));
    ASSERT_TRUE(again.ConnectDevice(devices[0].id));
    settings.cropLeft = settings.cropTop = 0.5;
    settings.cropRight = 1.5;
    settings.cropBottom = 2.5;
    again.ApplySettings(settings);
    ImagePtr pArea(again.Scan());
    ASSERT_NE(pArea, nullptr);
    EXPECT_EQ(GetImageWidth(pArea.get()), 150);
    EXPECT_EQ(GetImageHeight(pArea.get()), 300);
    EXPECT_FALSE(again.ConnectDevice(CString("folder:/nowhere")));
}

// ---------------------------------------------------------------- the skew detector

// A page of five-line staves drawn ink as clear bits, as the normalised
// copy of a scan holds it: lines nThickness rows thick, nSpacing apart, the
// staves 10 spaces apart, falling nFall rows every 100 pixels to the right.
ImagePtr StaffPage(int nWidth, int nHeight, int nDpi, int nSpacing, int nThickness, double dFall, int nStaves)
{
    ImagePtr pPage = MakeBilevel(nWidth, nHeight, [=](int x, int y) {
        const double dTop = nHeight / 8 + 2 * nSpacing + x * dFall / 100.0;
        for (int s = 0; s < nStaves; ++s) {
            for (int l = 0; l < 5; ++l) {
                const double dLine = dTop + (s * 10 + l) * nSpacing;
                if (y >= int(dLine) && y < int(dLine) + nThickness)
                    return true;
            }
        }
        return false;
    });
    SetXRes(pPage.get(), nDpi);
    SetYRes(pPage.get(), nDpi);
    NormaliseBilevel(pPage.get(), nullptr);
    return pPage;
}

TEST(StaffSkewDetectorTest, SlantAndSpacingOfSyntheticStaves)
{
    int nSpacing = -1;
    ImagePtr pFalling = StaffPage(1600, 2000, 300, 20, 2, 1.0, 3);
    EXPECT_NEAR(DetectStaffSkew(pFalling.get(), true, nSpacing), -0.573, 0.03);
    EXPECT_EQ(nSpacing, 20);
    ImagePtr pRising = StaffPage(1600, 2000, 300, 20, 2, -2.0, 3);
    EXPECT_NEAR(DetectStaffSkew(pRising.get(), false, nSpacing), 1.146, 0.03);
    ImagePtr pLevel = StaffPage(1600, 2000, 300, 20, 2, 0.0, 3);
    EXPECT_NEAR(DetectStaffSkew(pLevel.get(), true, nSpacing), 0.0, 0.001);

    // A 100 dpi preview with stave spaces of 8 pixels asks for 280 dpi.
    ImagePtr pPreview = StaffPage(850, 1100, 100, 8, 1, 0.0, 4);
    EXPECT_EQ(SuggestScanResolution(pPreview.get()), 280);

    // A blank page, and lines thicker than a stave line can be (beams).
    ImagePtr pBlank = StaffPage(1600, 2000, 300, 20, 2, 0.0, 0);
    nSpacing = -1;
    EXPECT_EQ(DetectStaffSkew(pBlank.get(), true, nSpacing), 0.0);
    EXPECT_EQ(nSpacing, 0);
    ImagePtr pBeams = StaffPage(1600, 2000, 100, 40, 25, 1.0, 2);
    EXPECT_EQ(DetectStaffSkew(pBeams.get(), true, nSpacing), 0.0);
    EXPECT_EQ(DetectStaffSkew(nullptr, true, nSpacing), 0.0);
    EXPECT_EQ(SuggestScanResolution(nullptr), 0);
}

TEST(StaffSkewDetectorTest, TheResolutionThatGivesAStaveSpaceOf23Pixels)
{
    const struct {
        int nSpacing, nDpi, nExpected;
    } cases[] = {
        {8, 100, 280},  // 100 * 23 / 8 = 287
        {22, 100, 100}, // near enough: the page's own
        {19, 300, 300}, // 23 - 4
        {2, 100, 600},
        {60, 100, 150},
        {0, 300, 300}, // none found
        {46, 300, 150},
        {15, 300, 460},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolutionForSpacing(c.nSpacing, c.nDpi, c.nDpi), c.nExpected) << c.nSpacing << " " << c.nDpi;
}

} // namespace
} // namespace qv::testing
