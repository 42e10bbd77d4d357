// Page images of a part: found where the score file left them, beside it
// under the score's name, or below the home folder; never by opening a pipe,
// and never by reading a stored name as a pattern.

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Score/PageImageList.h"
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include <bit>
#include <memory>
#include <string>

namespace qv {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 40;

class PageImageListTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    CString Path(const char* pszName) const { return CString((m_folder.path() + "/" + pszName).toUtf8().constData()); }

    // A grey TIFF of the given pages, made with the TIFF library's tools.
    void MakeTiff(const char* pszName, int nPages) const
    {
        QStringList pages;
        for (int p = 0; p < nPages; ++p) {
            const QString raw = m_folder.path() + QString("/page%1.raw").arg(p);
            QFile file(raw);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QByteArray bytes(kWidth * kHeight, char(255));
            bytes[p] = 0; // a black pixel per page
            file.write(bytes);
            file.close();
            const QString tiff = m_folder.path() + QString("/page%1.tif").arg(p);
            ASSERT_EQ(QProcess::execute("raw2tiff", {"-w", QString::number(kWidth), "-l", QString::number(kHeight),
                                                     "-d", "byte", "-p", "minisblack", raw, tiff}),
                      0);
            pages << tiff;
        }
        pages << m_folder.path() + "/" + pszName;
        ASSERT_EQ(QProcess::execute("tiffcp", pages), 0);
    }

    QTemporaryDir m_folder;
};

TEST_F(PageImageListTest, PagesOfAMultiPageTiff)
{
    MakeTiff("scan.tif", 3);
    CPageImageList list;
    EXPECT_TRUE(list.SetEntry(1, Path("scan.tif"), 2));
    EXPECT_EQ(list.GetEntry(0), nullptr);
    const CPageImageEntry* pEntry = list.GetEntry(1);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_TRUE(pEntry->found);
    EXPECT_EQ(pEntry->pageCount, 3);
    EXPECT_EQ(pEntry->width, kWidth);
    EXPECT_EQ(pEntry->height, kHeight);
    EXPECT_TRUE(list.AllFound());

    // Page index 3 of three pages is not there.
    EXPECT_FALSE(list.SetEntry(1, Path("scan.tif"), 3));
    EXPECT_FALSE(list.GetEntry(1)->found);
    EXPECT_EQ(list.GetEntry(1)->pageCount, 3);
    EXPECT_FALSE(list.AllFound());
    CString message;
    EXPECT_EQ(list.MakeBitmap(1, 10.0, 77724, 100584, &message), nullptr);
    EXPECT_STREQ(message.GetString(),
                 (CString("\n Image not found.\n\n File: ") + Path("scan.tif") + "\n page: 4").GetString());
}

TEST_F(PageImageListTest, MovedImagesAreFoundBesideTheScoreByItsTitle)
{
    struct Case {
        const char* image;  // the file beside the score
        const char* score;  // the score file's name
        bool found;
    };
    const Case cases[] = {
        {"song.TIF", "song.roz", true},   // the extension is compared lower-cased
        {"Song.tif", "song.roz", false},  // the title is compared exactly
        {"a.tif", "a.b.roz", true},       // the title ends at the first '.'
        {"song.png", "song.roz", false},  // no image extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        MakeTiff("made.tif", 1);
        ASSERT_TRUE(QFile::copy(m_folder.path() + "/made.tif", folder.path() + "/" + c.image));
        const CString score = CString((folder.path() + "/" + c.score).toUtf8().constData());
        CPageImageList list;
        EXPECT_EQ(list.SetEntry(0, "/no/longer/there/scan.tif", 0, CString((folder.path() + "/").toUtf8().constData()),
                                score),
                  c.found);
        if (c.found) {
            EXPECT_STREQ(list.GetEntry(0)->path.GetString(), (folder.path() + "/" + c.image).toUtf8().constData());
        }
    }
}

TEST_F(PageImageListTest, PipesAreNeverOpened)
{
    // A pipe named by the file, or sitting beside the score under its name,
    // would block the load forever if it were opened.
    ASSERT_EQ(mkfifo(Path("scan.tif").GetString(), 0600), 0);
    ASSERT_EQ(mkfifo(Path("song.tif").GetString(), 0600), 0);
    CPageImageList list;
    EXPECT_FALSE(list.SetEntry(0, Path("scan.tif"), 0, Path(""), Path("song.roz")));
    EXPECT_FALSE(list.GetEntry(0)->found);
}

TEST_F(PageImageListTest, HomeSearchTakesStoredNamesLiterally)
{
    const QByteArray formerHome = qgetenv("HOME");
    QDir(m_folder.path()).mkpath("home/scans/old");
    qputenv("HOME", (m_folder.path() + "/home").toUtf8());
    MakeTiff("made.tif", 1);
    // As a pattern the stored name would also take "scanner.tif".
    ASSERT_TRUE(QFile::copy(m_folder.path() + "/made.tif", m_folder.path() + "/home/scans/scanner.tif"));

    CPageImageList list;
    EXPECT_FALSE(list.SetEntry(0, "/gone/sc[a]n*.tif", 0));
    EXPECT_FALSE(list.SearchHomeFolder(nullptr));
    // A cancelled search ends with false.
    ASSERT_TRUE(QFile::copy(m_folder.path() + "/made.tif", m_folder.path() + "/home/sc[a]n*.tif"));
    CProgressDlg cancelled;
    cancelled.SetCancelled();
    EXPECT_FALSE(list.SearchHomeFolder(&cancelled));
    EXPECT_FALSE(list.GetEntry(0)->found);
    ASSERT_TRUE(QFile::remove(m_folder.path() + "/home/sc[a]n*.tif"));
    EXPECT_STREQ(list.GetEntry(0)->path.GetString(), "/gone/sc[a]n*.tif");

    ASSERT_TRUE(QFile::copy(m_folder.path() + "/made.tif", m_folder.path() + "/home/scans/old/sc[a]n*.tif"));
    EXPECT_TRUE(list.SearchHomeFolder(nullptr));
    EXPECT_STREQ(list.GetEntry(0)->path.GetString(),
                 (m_folder.path() + "/home/scans/old/sc[a]n*.tif").toUtf8().constData());
    qputenv("HOME", formerHome);
}

TEST_F(PageImageListTest, HomeSearchTakesOnlyImageFilesAndSkipsLinkedFolders)
{
    const QByteArray formerHome = qgetenv("HOME");
    QDir(m_folder.path()).mkpath("home/notes");
    qputenv("HOME", (m_folder.path() + "/home").toUtf8());
    // Files of the stored name that are no image files are no candidates, and
    // a link to the home folder inside it does not make the search go round.
    for (const char* name : {"/home/notes/page.txt", "/home/notes/page.roz"}) {
        QFile file(m_folder.path() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(m_folder.path() + "/home", m_folder.path() + "/home/notes/up"));

    CPageImageList list;
    EXPECT_FALSE(list.SetEntry(0, "/gone/page.tif", 0));
    EXPECT_FALSE(list.SearchHomeFolder(nullptr));
    EXPECT_STREQ(list.GetEntry(0)->path.GetString(), "/gone/page.tif") << "a file that is no image was tried";

    MakeTiff("made.tif", 1);
    ASSERT_TRUE(QFile::copy(m_folder.path() + "/made.tif", m_folder.path() + "/home/notes/page.TIFF"));
    EXPECT_TRUE(list.SearchHomeFolder(nullptr));
    EXPECT_STREQ(list.GetEntry(0)->path.GetString(), (m_folder.path() + "/home/notes/page.TIFF").toUtf8().constData());
    qputenv("HOME", formerHome);
}

// A colour bitmap file, written from the format's tables: the 40-byte info
// header after the 14-byte file header, 24-bit pixels in blue, green, red
// order, rows bottom up, each padded to 4 bytes.
TEST_F(PageImageListTest, ColourBitmapPagesAreMadeBilevelWithTheInkSet)
{
    constexpr int kRowBytes = (kWidth * 3 + 3) / 4 * 4;
    QByteArray bmp;
    auto put = [&bmp](quint32 value, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            bmp.append(char((value >> (8 * i)) & 0xFF));
    };
    bmp.append("BM");
    put(54 + kRowBytes * kHeight, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(kWidth, 4);
    put(kHeight, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(kRowBytes * kHeight, 4);
    put(5906, 4); // 150 dpi
    put(5906, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < kHeight; ++y) {
        QByteArray row(kRowBytes, char(0));
        for (int x = 0; x < kWidth; ++x) {
            // Pale yellow paper, two dark red ink pixels in the top row.
            const bool bInk = y == kHeight - 1 && (x == 5 || x == 6);
            row[x * 3] = char(bInk ? 0x10 : 0xC0);
            row[x * 3 + 1] = char(bInk ? 0x10 : 0xF0);
            row[x * 3 + 2] = char(bInk ? 0x80 : 0xF8);
        }
        bmp.append(row);
    }
    QFile file(m_folder.path() + "/scan.bmp");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();

    CPageImageList list;
    ASSERT_TRUE(list.SetEntry(0, Path("scan.bmp"), 0));
    const CPageImageEntry* pEntry = list.GetEntry(0);
    EXPECT_EQ(pEntry->pageCount, 1);
    EXPECT_EQ(pEntry->width, kWidth);
    EXPECT_EQ(pEntry->height, kHeight);
    EXPECT_NEAR(pEntry->resolution, 150.0, 0.1);
    // The page is read when it is first drawn, not kept before.
    EXPECT_TRUE(pEntry->bits.empty());
    CString message;
    EXPECT_NE(list.MakeBitmap(0, 2.0, 77724, 100584, &message), nullptr);
    // One bit a pixel (64 pixels fill 8 bytes a row): only the ink is set.
    ASSERT_EQ(pEntry->bits.size(), size_t(kWidth / 8 * kHeight));
    int set = 0;
    for (BYTE b : pEntry->bits)
        set += std::popcount(unsigned(b));
    EXPECT_EQ(set, 2);
    // A page drawn once is drawn again from memory, even when its file went.
    ASSERT_TRUE(QFile::remove(m_folder.path() + "/scan.bmp"));
    EXPECT_NE(list.MakeBitmap(0, 1.0, 77724, 100584, &message), nullptr);
}

TEST_F(PageImageListTest, ImagesBelow200DpiAreFittedToThePage)
{
    // 300 dpi keeps its true size: 9144 / 300 layout units a pixel.
    EXPECT_DOUBLE_EQ(PageImageScale(2550, 3300, 77724, 100584, 300.0), 30.48);
    // 150 dpi is scaled to the page's smaller ratio (here the height's).
    const double scale = PageImageScale(1275, 1650, 77724, 100584 / 2, 150.0);
    EXPECT_DOUBLE_EQ(scale, 9144.0 / 150.0 * ((100584 / 2 / 9144.0) / (1650 / 150.0)));
}

TEST_F(PageImageListTest, FoundPageBecomesABitmapOfThePageScale)
{
    MakeTiff("scan.tif", 1);
    CPageImageList list;
    ASSERT_TRUE(list.SetEntry(0, Path("scan.tif"), 0));
    CString message;
    // The drawing scale is in device pixels per 100 layout units; the image
    // pixel covers its page scale in layout units.
    const CPageImageEntry* pEntry = list.GetEntry(0);
    const double scale = PageImageScale(kWidth, kHeight, 77724, 100584, pEntry->resolution);
    std::unique_ptr<CBitmap> pBitmap = list.MakeBitmap(0, 2.0, 77724, 100584, &message);
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_TRUE(message.IsEmpty());
    BITMAP info{};
    pBitmap->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, int(kWidth * 2.0 * scale / 100.0));
    EXPECT_EQ(info.bmHeight, int(kHeight * 2.0 * scale / 100.0));

    // A page whose file went before it was first drawn is not found.
    MakeTiff("gone.tif", 1);
    ASSERT_TRUE(list.SetEntry(1, Path("gone.tif"), 0));
    ASSERT_TRUE(QFile::remove(m_folder.path() + "/gone.tif"));
    EXPECT_EQ(list.MakeBitmap(1, 2.0, 77724, 100584, &message), nullptr);
    EXPECT_NE(std::string(message.GetString()).find("Image not found"), std::string::npos) << message.GetString();
    EXPECT_FALSE(list.AllFound());
}

} // namespace
} // namespace qv
