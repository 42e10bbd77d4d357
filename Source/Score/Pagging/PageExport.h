// CPageExport: a laid-out score's pages written as files without a window:
// a PDF of all of them at the printer's resolution, and a picture per page
// (PNG or SVG) at a chosen resolution. Every file is written to a temporary
// name beside its target and takes the target's name only once it is
// whole, so a failed export leaves the file that was there.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QSize;
struct z_stream_s;
class QPageLayout;

namespace qv {

class CPageTemplate;
class CScore;

// The page layout that prints a page of the template: full page, no
// margins, its paper (a custom size when it has no named one) and its
// orientation.
QPageLayout PrintPageLayout(const CPageTemplate& pageTemplate, const QPageLayout& current);

// A page image as a PNG stream: one grey channel when the page has no
// colour, else three; compressed with zlib. False (and nothing in *pOut)
// when the image is empty.
bool EncodePagePng(const QImage& page, QByteArray* pOut);

// The same for one page after another: the compressor and its buffers are
// kept from page to page, so that a page costs no fresh memory (every new
// block of a page's size is memory the system must map and clear). One
// thread at a time.
class CPagePngEncoder {
public:
    CPagePngEncoder();
    ~CPagePngEncoder();
    CPagePngEncoder(const CPagePngEncoder&) = delete;
    CPagePngEncoder& operator=(const CPagePngEncoder&) = delete;

    // As EncodePagePng; *pOut keeps its room for the next page.
    bool Encode(const QImage& page, QByteArray* pOut);
    // Makes the page last encoded white paper again for the next page, by
    // filling only the stretches of its rows that held ink; the whole page
    // when the last page failed or was of another size.
    void Whiten(QImage* pPage) const;

private:
    // The page's rows compressed as grey or colour into m_packed, and which
    // blocks of each row held ink (m_inked); false with m_bWrongKind when the
    // page is of the other kind.
    bool Compress(const QImage& rgb, bool bGrey, std::size_t* pPacked);

    std::unique_ptr<z_stream_s> m_pStream;
    std::vector<unsigned char> m_rows;
    std::vector<unsigned char> m_packed;
    std::vector<unsigned char> m_inked;
    int m_nSweptWidth = -1;
    bool m_bLastGrey = true;
    bool m_bWrongKind = false;
};

class CPageExport {
public:
    // The picture resolution when none is asked for.
    static constexpr double kDefaultDpi = 150.0;
    // The resolution of a PDF: fine enough that the music font's outlines
    // and hairlines keep their shape.
    static constexpr int kPdfResolution = 7200;

    struct Options {
        // Pages first to last, counted from 1; 0 for last is the last page.
        int nFirstPage = 1;
        int nLastPage = 0;
        // Pixels per inch of PNG pages (and the size SVG pages give).
        double dDpi = kDefaultDpi;
        // The voices' colours, else everything black.
        bool bColours = false;
        // The digits a page number in a file name is padded to with zeros
        // (0: as many as it has), so that the names sort in page order.
        int nNumberWidth = 0;
    };

    // The score must be laid out (its pages made); it is only read, apart
    // from the staff lines placed for drawing.
    explicit CPageExport(CScore* pScore);

    // The file a page goes to: "name-N.ext" beside the path's name, the
    // page number counted from 1 and padded to nNumberWidth digits (a
    // one-page score too, so that scripts find page 1 by one name).
    static QString PageFileName(const QString& strPath, int nPage, int nNumberWidth = 0);

    // The pages in range into one PDF file.
    bool WritePdf(const QString& strPath, const Options& options);
    // Each page in range into a PNG file of its own (PageFileName). The
    // pages are drawn and written by a fixed number of workers, each a fixed
    // share of the pages, so the files are the same whatever the machine.
    bool WritePng(const QString& strPath, const Options& options);
    // Each page in range into an SVG file of its own (PageFileName).
    bool WriteSvg(const QString& strPath, const Options& options);
    // One picture of the size in pixels (a region of the score, such as
    // the selection in a window), painted by draw on white paper, into the
    // path: an SVG file for a name ending ".svg", else PNG, at the options'
    // resolution. draw is told whether it paints a vector picture (slurs
    // and ties then as the device's curves).
    bool WritePicture(const QString& strPath, const QSize& size, const Options& options,
                      const std::function<void(QPainter*, bool)>& draw);

    // Device pixels per 100 layout units at a resolution.
    static double ScaleForDpi(double dDpi);

    // Why the last write failed: the file and the cause.
    const QString& GetError() const { return m_strError; }
    // The files the last write made, in page order.
    const QStringList& GetWritten() const { return m_written; }
    // The pages the options take (none when the range is outside the score).
    int GetFirstPage(const Options& options) const;
    int GetLastPage(const Options& options) const;

private:
    bool CheckRange(const QString& strPath, const Options& options);
    void PlaceLines();

    CScore* m_pScore;
    QString m_strError;
    QStringList m_written;
    bool m_bPlaced = false;
};

} // namespace qv
