// The score's drawing passes: every part's pages join the drawing context,
// pages are drawn where they meet the clip, and the scanned pages behind
// them come from a cache with one row per part.
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv {
namespace {

// Drives the score's drawing passes against an in-memory image and judges them by the pixels they
// leave. Build must come first: it makes the score, lays out its pages and registers them with the
// context. Canvas then sizes a white image from the registered page rects, the tests draw into it
// through a CDC over a QPainter, and InkIn counts what was marked inside one page's rect.
class ScoreDrawingPassesTest : public testing::Test {
protected:
    // Parts of one staff and one system each, laid out on their pages and
    // registered with the drawing context at the scale.
    void Build(int nParts)
    {
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        m_document.CreateTransaction();
        CTransaction builder(&m_document, nullptr, m_document.GetIdCounter());
        for (int p = 0; p < nParts; ++p)
            m_pScore->InsertPartUndoable(&builder, p);
        m_pScore->RelayoutParts();
        m_pContext = std::make_unique<CDrawContext>(&m_pScore->GetTextStyles());
        m_pContext->SetScale(5.0);
        m_pContext->Reset(ARRANGE_ROW);
        m_pScore->LayoutInto(m_pContext.get());
    }
    // The extent of every registered page, in pixels.
    QImage Canvas() const
    {
        // Seeds the union with page 0, so at least one page must be registered.
        CRect all = m_pContext->GetPageRect(0);
        for (int i = 1; i < m_pContext->GetPageCount(); ++i) {
            const CRect r = m_pContext->GetPageRect(i);
            all.SetRect(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                        std::max(all.bottom, r.bottom));
        }
        // The image begins at the origin, so page rects serve as pixel coordinates unshifted: a
        // union spanning x 10 to 110 gives a width of 110, not 100. The floor of 1 avoids a null
        // QImage.
        QImage image(std::max(1, int(all.right)), std::max(1, int(all.bottom)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }
    // Counts pixels that differ at all from pure white. Right and bottom are exclusive and the
    // rect is clamped to the image: left -5 and right 3 read columns 0, 1 and 2, and a rect wholly
    // outside gives 0.
    static int InkIn(const QImage& image, const CRect& rect)
    {
        int ink = 0;
        for (int y = std::max(0, int(rect.top)); y < std::min(image.height(), int(rect.bottom)); ++y) {
            for (int x = std::max(0, int(rect.left)); x < std::min(image.width(), int(rect.right)); ++x)
                ink += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
        return ink;
    }

    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
    // Built with a pointer into the score's text styles; declared after the document, it is
    // destroyed before it.
    std::unique_ptr<CDrawContext> m_pContext;
};

TEST_F(ScoreDrawingPassesTest, PagesOfEveryPartAreDrawnWhereTheyMeetTheClip)
{
    Build(2);
    const int pages = m_pScore->GetPart(0)->GetPageCount() + m_pScore->GetPart(1)->GetPageCount();
    ASSERT_EQ(pages, 2);
    ASSERT_EQ(m_pContext->GetPageCount(), pages);
    const CRect first = m_pContext->GetPageRect(m_pContext->GetPageIndex(m_pScore->GetPart(0)->GetPage(0)));
    const CRect second = m_pContext->GetPageRect(m_pContext->GetPageIndex(m_pScore->GetPart(1)->GetPage(0)));

    QImage image = Canvas();
    {
        // The inner block ends the DC's life before the pixels are read.
        CDC dc(nullptr, new QPainter(&image), nullptr);
        m_pContext->Begin(&dc, false, true);
        m_pScore->DrawPages(m_pContext.get(), nullptr, first);
        m_pContext->End();
    }
    // The staff of the first part's page is drawn; the second page is not.
    EXPECT_GT(InkIn(image, first), 0);
    EXPECT_EQ(InkIn(image, second), 0);
}

TEST_F(ScoreDrawingPassesTest, PageImagesOnlyForThePartsTheCacheHasRowsFor)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString raw = folder.path() + "/page.raw";
    const QString tiff = folder.path() + "/page.tif";
    {
        // The block closes the file, which flushes it before the converter reads it.
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 64 by 40 one-byte samples; under minisblack zero is black, so the whole image counts as
        // ink on the white canvas.
        file.write(QByteArray(64 * 40, char(0)));
    }
    // Needs raw2tiff on the path; if it cannot be started, execute returns a negative code and the
    // test stops here.
    ASSERT_EQ(QProcess::execute("raw2tiff", {"-w", "64", "-l", "40", "-d", "byte", "-p", "minisblack", raw, tiff}), 0);

    Build(2);
    // Both parts get the same image, so only the cache's row count tells them apart.
    for (int p = 0; p < 2; ++p)
        ASSERT_TRUE(m_pScore->GetPart(p)->GetPageImages().SetEntry(0, CString(tiff.toUtf8().constData()), 0));
    // One row for two parts, and that row starts with no entries.
    std::vector<std::vector<std::unique_ptr<CBitmap>>> cache(1);
    QImage image = Canvas();
    const CRect all(0, 0, image.width(), image.height());
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        m_pContext->Begin(&dc, false, true);
        m_pScore->DrawPageImages(m_pContext.get(), all, &cache);
        m_pContext->End();
    }
    ASSERT_EQ(cache.size(), 1u);
    ASSERT_EQ(cache[0].size(), 1u);
    EXPECT_NE(cache[0][0], nullptr);
    const CRect first = m_pContext->GetPageRect(m_pContext->GetPageIndex(m_pScore->GetPart(0)->GetPage(0)));
    const CRect second = m_pContext->GetPageRect(m_pContext->GetPageIndex(m_pScore->GetPart(1)->GetPage(0)));
    EXPECT_GT(InkIn(image, first), 0);
    EXPECT_EQ(InkIn(image, second), 0);
}

} // namespace
} // namespace qv
