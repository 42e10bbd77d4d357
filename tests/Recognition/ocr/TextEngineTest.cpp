// The text engines on engraved pages and single rectangles: the own engine
// and Tesseract read a page's title, composer, tempo and lyrics; numbers
// read through the digit classifier; a Tesseract engine that cannot start
// is not handed out; Tesseract starts no threads beside the recognition
// workers; pages of other image types are refused.
#include "Base/Logging.h"
#include "Image/Image.h"
#include "Image/ImageLibReport.h"
#include "PageText.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageContext.h"
#include "Recognition/ocr/QVOcr.h"
#include "Recognition/ocr/TesseractApi.h"
#include "Recognition/ocr/TesseractOcr.h"
#include "TiffPage.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <initializer_list>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

std::string GoldenPage(const char* name)
{
    return std::string(GOLDEN_PAGES_DIR) + "/" + name;
}

// The words the engine read on the page, in reading order (UTF-8).
std::vector<std::string> PageWords(const std::string& page, int nEngine)
{
    TiffPage tiff;
    std::string error;
    EXPECT_TRUE(ReadTiffPage(page, 0, tiff, error)) << error;
    PageContext context;
    EXPECT_TRUE(context.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                                std::move(tiff.bits)));
    EXPECT_EQ(context.FindStaves(), PageContext::StaveResult::Found);
    if (nEngine == 0)
        EXPECT_TRUE(context.StartEngine());
    const std::unique_ptr<CTextOcr> ocr = omrdev::ReadPageText(context, nEngine);
    std::vector<std::string> words;
    for (const OcrSymbolList& line : omrdev::WordLines(*ocr))
        for (const OcrSymbol& word : line)
            words.push_back(omrdev::Utf8Text(word.Recognized.GetString()));
    return words;
}

bool Holds(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

TEST(TextEngineTest, TheEnginesReadTitleComposerTempoAndLyricsOfEngravedPages)
{
    struct Case {
        const char* page;
        int engine;
        std::vector<std::string> words;
    } cases[] = {
        // The own engine: umlauts from the dots its components join, the
        // sharp s from its own class, capitals and words of both engravers.
        {"s00101-verovio-p1-300dpi-g4.tif", 0, {"Autumn", "March", "Karl", "Straußberg"}},
        {"s00105-lilypond-p1-300dpi-g4.tif", 0, {"Hirtentanz", "Mary", "Straußberg"}},
        {"s00103-verovio-p1-300dpi-g4.tif", 0, {"Bewegt", "träumt", "für", "Stra", "ße"}},
        {"s00101-verovio-p1-300dpi-g4.tif", 2, {"Autumn", "March", "Vivace", "Karl", "Straußberg"}},
        {"s00105-lilypond-p1-300dpi-g4.tif", 2, {"Hirtentanz", "Adagio", "Mary", "Straußberg"}},
        {"s00103-verovio-p1-300dpi-g4.tif", 2, {"Bewegt", "träumt", "für", "Flüs"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> words = PageWords(GoldenPage(c.page), c.engine);
        for (const std::string& word : c.words)
            EXPECT_TRUE(Holds(words, word)) << c.page << " engine " << c.engine << ": " << word;
    }
}

TEST(TextEngineTest, FlatSignsDoNotSetTheLetterHeightOfAChordLine)
{
    // A line of flat chord names by Verovio (generated seed 3101, the
    // staff under it and a lyric line): the flats, read as %, are smaller
    // than the small letters, and taken for the line's x-height they made
    // every m look two letters tall (G%rn, C%rn7b5).
    const std::vector<std::string> words =
        PageWords(std::string(TEXT_PAGES_DIR) + "/s03101-verovio-chord-line-300dpi-g4.tif", 0);
    for (const char* word : {"G%m", "C%m7", "G%maj7", "E%m", "D%m", "C%m7b5"})
        EXPECT_TRUE(Holds(words, word)) << word;
}

TEST(TextEngineTest, TouchingCapitalsInALineOfCapitalsAreReadApart)
{
    // The verses of the suite's 61b by LilyPond: in the third, set in
    // capitals, R and A touch, and the pair was read as one m as tall as
    // the capitals (3.TmLALA, _TRAm.).
    const std::vector<std::string> words =
        PageWords(std::string(TEXT_PAGES_DIR) + "/61b-MultipleLyrics-lilypond-verses-300dpi-g4.tif", 0);
    for (const char* part : {"TRALALA", "TRARA"})
        EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                [&](const std::string& w) { return w.find(part) != std::string::npos; }))
            << part;
    EXPECT_TRUE(Holds(words, "ja!"));
}

TEST(TextEngineTest, TouchingLettersCutApartKeepTheClassOfEachPiece)
{
    // A lyric line by Verovio (generated seed 3111): the n and i of "night"
    // touch and were read as one m too tall for its class; cut apart, the
    // i keeps the mark of the cut and was refused, so the word stayed mght.
    const std::vector<std::string> words =
        PageWords(std::string(TEXT_PAGES_DIR) + "/s03111-verovio-lyric-line-300dpi-g4.tif", 0);
    EXPECT_TRUE(Holds(words, "night"));
    EXPECT_FALSE(Holds(words, "mght"));
    for (const char* word : {"hill", "gold", "sing", "bells"})
        EXPECT_TRUE(Holds(words, word)) << word;
}

TEST(TextEngineTest, ALyricLineTakenForAOneLineStaffIsReadWhole)
{
    // LilyPond's bold lyric line under the sixth staff of the suite's 71f
    // (chord types): the serifs on its base line make a run the stave finder
    // takes for a one-line staff, which split the line between two text
    // areas (read "mr1hminr1hnnn...").
    const std::vector<std::string> words =
        PageWords(std::string(TEXT_PAGES_DIR) + "/71f-AllChordTypes-lilypond-p1-300dpi-g4.tif", 0);
    for (const char* word : {"suspended-second", "suspended-fourth", "Neapolitan", "Italians", "French", "German"})
        EXPECT_TRUE(Holds(words, word)) << word;

    // A one-line staff bounds the text areas where its line is inked along
    // its length, as a percussion staff's is, not where it has the gaps
    // between letters; a page whose only staff is such a line keeps it.
    CImage image(400, 200);
    image.Fill(0);
    for (int x = 20; x <= 380; ++x) {
        for (int y = 20; y <= 60; y += 10)
            image.SetPixel(x, y, 1);
        image.SetPixel(x, 100, 1);
        if (x % 20 < 12)
            image.SetPixel(x, 150, 1);
    }
    auto staff = [](StaffEntry& e, std::initializer_list<int> lines) {
        e.lineThickness = 1;
        e.breakpointCount = 2;
        for (int b = 0; b < 2; ++b) {
            e.breakpoints[b].x = b == 0 ? 20 : 380;
            e.breakpoints[b].lineCount = int(lines.size());
            int i = 0;
            for (int y : lines)
                e.breakpoints[b].lineY[i++] = y;
        }
    };
    StaffTable staves;
    staves.staffCount = 3;
    staff(staves.entries[0], {20, 30, 40, 50, 60});
    staff(staves.entries[1], {100});
    staff(staves.entries[2], {150});
    const StaffTable kept = TextAreaStaves(staves, image);
    ASSERT_EQ(kept.staffCount, 2);
    EXPECT_EQ(kept.entries[0].breakpoints[0].lineCount, 5);
    EXPECT_EQ(kept.entries[1].breakpoints[0].lineY[0], 100);
    StaffTable alone;
    alone.staffCount = 1;
    staff(alone.entries[0], {150});
    EXPECT_EQ(TextAreaStaves(alone, image).staffCount, 1);
}

// A glyph drawn in a face at a pixel size, as a bilevel page of its own.
CImage Drawn(const QString& text, const char* family, int pixelSize, CRect& box)
{
    QImage grey(pixelSize * 3, pixelSize * 2, QImage::Format_Grayscale8);
    grey.fill(255);
    QPainter painter(&grey);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, grey.width(), grey.height()), Qt::AlignCenter, text);
    painter.end();
    CImage image(grey.width(), grey.height());
    image.Fill(0);
    box = CRect(grey.width(), grey.height(), 0, 0);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            if (qGray(grey.pixel(x, y)) < 128) {
                image.SetPixel(x, y, 1);
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return image;
}

TEST(TextEngineTest, ANumberIsReadWithTheDigitClassifierWhereTheTreeSeesAnL)
{
    // Measure numbers, frets and endings are read as numbers: an upright 1
    // of the engravers' Times is a 1 there, whatever the letter tree says.
    for (int nSize : {30, 36, 48}) {
        CRect box;
        CImage image = Drawn("1", "Nimbus Roman", nSize, box);
        PageImages page;
        page.image = image.GetImage();
        CQVOcr ocr(nullptr, nullptr);
        EXPECT_EQ(ocr.RecognizeChar(page, box), 1) << nSize;
        CImage seven = Drawn("7", "Nimbus Roman", nSize, box);
        page.image = seven.GetImage();
        EXPECT_EQ(ocr.RecognizeChar(page, box), 7) << nSize;
    }
}

std::vector<std::string>& Messages()
{
    static std::vector<std::string> lines;
    return lines;
}

bool KeepLog(int, const char*, int, const std::string& text)
{
    Messages().push_back(text);
    return true;
}

TEST(TextEngineTest, ATesseractEngineWithoutLanguageDataIsNotHandedOut)
{
    Messages().clear();
    logging::SetLogMessageHandler(&KeepLog);
    const CString missing = CString(QvBuildTreePath("no-tessdata").c_str());
    for (int nOption : {1, 2}) {
        const std::unique_ptr<CTextOcr> ocr = CreateTextOcrForOption(nOption, nullptr, nullptr, missing);
        EXPECT_NE(dynamic_cast<CQVOcr*>(ocr.get()), nullptr) << nOption;
    }
    logging::SetLogMessageHandler(nullptr);
    EXPECT_TRUE(std::any_of(Messages().begin(), Messages().end(), [](const std::string& m) {
        return m.find("the own engine reads the text") != std::string::npos;
    }));

    // Made directly, it reads nothing and holds no half-started engine.
    CTesseractOcr ocr(missing, nullptr, CTesseractOcr::Mode::Default);
    EXPECT_FALSE(ocr.IsReady());
    EXPECT_EQ(ocr.GetEngineMode(), -1);
    CImage image(100, 50);
    image.Fill(0);
    PageImages page;
    page.image = image.GetImage();
    ocr.RecognizeArea(page, CRect(0, 0, 100, 50));
    ocr.RecognizeRect(page, CRect(0, 0, 100, 50));
    EXPECT_EQ(ocr.RecognizeChar(page, CRect(0, 0, 100, 50)), -1);
    EXPECT_TRUE(ocr.Symbols().empty());

    // The system's fast models hold no legacy engine: asked for it,
    // Tesseract runs its LSTM engine.
    CTesseractOcr legacy(TesseractDataFolder(), nullptr, CTesseractOcr::Mode::Legacy);
    ASSERT_TRUE(legacy.IsReady());
    EXPECT_EQ(legacy.GetEngineMode(), 1);
}

// The threads of this process.
int ProcessThreads()
{
    int nThreads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++nThreads;
    return nThreads;
}

TEST(TextEngineTest, TesseractReadsEachRecognitionWorkersTextOnThatWorkersThread)
{
    // Pages are read on one worker per core: a worker whose Tesseract
    // started threads of its own would take cores from the other workers.
    CRect box;
    const CImage drawn = Drawn("Ton", "Nimbus Roman", 40, box);
    const QVPix pix = QVPix::FromImage(drawn, 300);
    constexpr int kWorkers = 2;
    std::latch read(kWorkers), counted(1);
    std::vector<std::string> words(kWorkers);
    const int nBefore = ProcessThreads();
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([&, i] {
            tesseract_ocr::RecognitionAPI reader(TesseractDataFolder(), true);
            reader.SetArea(pix.Get(), box);
            OcrResults results;
            reader.RecognizeInto(results);
            for (const OcrSymbol& word : results.words)
                words[i] += word.Recognized.GetString();
            // Held alive, as a worker between pages, while the threads are
            // counted: the runtime's threads live as long as the thread that
            // started them.
            read.count_down();
            counted.wait();
        });
    read.wait();
    const int nWhileReading = ProcessThreads();
    counted.count_down();
    for (std::thread& worker : workers)
        worker.join();
    // At most: a thread of the process that was idle before (a thread pool's)
    // may end while the workers read.
    EXPECT_LE(nWhileReading, nBefore + kWorkers);
    for (const std::string& word : words)
        EXPECT_EQ(word, "Ton");
}

int g_nImageMessages = 0;

void CountImageMessage(const char*, int, const char* format, va_list)
{
    if (std::string(format).find("Image type not handled") != std::string::npos)
        ++g_nImageMessages;
}

TEST(TextEngineTest, APageThatIsNeitherBilevelNorGreyIsRefusedAndAGreyOneIsRead)
{
    CRect box;
    CImage drawn = Drawn("7", "Nimbus Roman", 40, box);
    // The same digit as a grey page.
    ImageDesc* pGrey = NewImageDesc();
    ASSERT_EQ(CreateImage(pGrey, drawn.GetHeight(), drawn.GetWidth(), kImageGrey), kImageOk);
    for (int y = 0; y < drawn.GetHeight(); ++y)
        for (int x = 0; x < drawn.GetWidth(); ++x)
            GetImageRow(pGrey, y)[x] = drawn.GetPixel(x, y) ? 0 : 255;
    CImage grey(pGrey);
    PageImages page;
    page.image = grey.GetImage();
    CQVOcr ocr(nullptr, nullptr);
    EXPECT_EQ(ocr.RecognizeChar(page, box), 7);

    ImageDesc* pColour = NewImageDesc();
    ASSERT_EQ(CreateImage(pColour, 40, 40, kImageRgb), kImageOk);
    CImage colour(pColour);
    page.image = colour.GetImage();
    g_nImageMessages = 0;
    const ImageLibMessageHook previous = SetImageLibMessageHook(&CountImageMessage);
    EXPECT_EQ(ocr.RecognizeChar(page, CRect(0, 0, 40, 40)), -1);
    ocr.RecognizeArea(page, CRect(0, 0, 40, 40));
    SetImageLibMessageHook(previous);
    EXPECT_EQ(g_nImageMessages, 2);
}

} // namespace
} // namespace qv::test
