/*
 * Checks how bit masks become file filter texts and what QVQtFileDialog asks of the dialog it
 * shows. No real dialog opens: the fixture installs a runner that records the request, may switch
 * the selected filter and returns prepared paths. The tests then compare the recorded request, the
 * returned paths and the filter bit reported to the caller.
 */
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <optional>

using namespace qv;

namespace {

// Answers the dialogs in place of the user: records each request, leaves
// the dialog on a chosen filter and returns the chosen paths.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner is shared by all file dialogs and this one captures the fixture, so the
        // previous runner is kept and put back in TearDown.
        m_previous = QVQtFileDialog::SetRunner([this](FileDialogRequest& request) {
            // Copied before the filter is changed, so tests see what was asked for, not what the
            // user left behind.
            m_request = request;
            if (m_leaveOnFilter)
                request.selectedFilter = *m_leaveOnFilter;
            return m_answer;
        });
    }
    void TearDown() override { QVQtFileDialog::SetRunner(m_previous); }

    FileDialogRunner m_previous;
    std::optional<FileDialogRequest> m_request;
    // When empty, the dialog stays on the filter it was opened with.
    std::optional<QString> m_leaveOnFilter;
    QStringList m_answer;
};

// Translates the dialog context's texts to German.
class GermanDialogTexts : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // A null string tells Qt that there is no translation, so the source text is used.
        if (QString::fromLatin1(context) != QLatin1String("QVQtFileDialog"))
            return QString();
        if (QString::fromLatin1(sourceText) == QLatin1String("Save as"))
            return QStringLiteral("Speichern unter");
        // Offered on purpose: the filter must stay as written even when a translation for it
        // exists.
        if (QString::fromLatin1(sourceText) == QLatin1String("Music XML (*.xml *.musicxml *.mxl)"))
            return QStringLiteral("Musik-XML (*.xml)");
        return QString();
    }
    // A translator without a loaded file counts as empty, and Qt refuses to install an empty one.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(FileFilterStringTest, MaskSelectsFiltersInTableOrder)
{
    struct Case {
        int mask;
        const char* filters;
    };
    // The order of the filters is fixed and does not follow the bit values: 0x1, "All Files",
    // comes last. Bit 0x10 has no filter, so 0x1F gives four entries, and 0x5C00 (0x400, 0x800,
    // 0x1000 and 0x4000) gives four as well.
    const Case cases[] = {
        {0x1F, "Quavermill Files (*.roz);;MIDI Files (*.rmi *.mid);;Image Files (*.tif *.tiff *.pdf *.bmp);;"
               "All Files (*.*, *)"},
        {0, ""},
        {0x10, ""},
        {0x1, "All Files (*.*, *)"},
        {0x5C00, "Tiff Uncompressed (*.tif *.tiff);;Tiff Packbits (*.tif *.tiff);;Tiff CCITT G4 (*.tif *.tiff);;"
                 "Bitmap (*.bmp)"},
        {0x8001, "VST plugins (*.so);;All Files (*.*, *)"},
        {0xF00E0, "Music XML (*.xml *.musicxml *.mxl);;Guitar Chord Library (*.gcl *.GCL);;Custom Instrument Files (*.cif *.CIF);;"
                  "Audio Interchange File Format (*.aiff);;MPEG Audio Layer 3 (*.mp3);;"
                  "Portable Document Format (*.pdf);;Soundfont (*.sf2)"},
        {0x2300, "MIDI Format 0 (*.mid);;MIDI Format 1 (*.mid);;Tiff files (*.tif *.tiff)"},
        {0x320000, "MPEG Audio Layer 3 (*.mp3);;Waveform Audio (*.wav);;Free Lossless Audio Codec (*.flac)"},
        {0xC00001, "Portable Network Graphics (*.png);;Scalable Vector Graphics (*.svg);;All Files (*.*, *)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileFilterString(c.mask), QString::fromLatin1(c.filters)) << std::hex << c.mask;
    // -1 sets all bits and so yields every filter.
    EXPECT_EQ(FileFilterString(-1).split(";;").size(), 23);
}

TEST_F(FileDialogTest, OpenDialogsShowTheirTitlesAndFilters)
{
    m_answer = {"/scores/a.roz"};
    // 0x9 offers images (0x8) and all files (0x1); the second mask preselects images.
    EXPECT_EQ(QVQtFileDialog::GetOpenFileName(0x9, 0x8, "/scores"), "/scores/a.roz");
    ASSERT_TRUE(m_request);
    EXPECT_EQ(m_request->kind, FileDialogRequest::OpenOne);
    EXPECT_EQ(m_request->title, "Open");
    EXPECT_EQ(m_request->startPath, "/scores");
    EXPECT_EQ(m_request->filter, "Image Files (*.tif *.tiff *.pdf *.bmp);;All Files (*.*, *)");
    EXPECT_EQ(m_request->selectedFilter, "Image Files (*.tif *.tiff *.pdf *.bmp)");

    m_answer = {"/a.tif", "/b.tif"};
    EXPECT_EQ(QVQtFileDialog::GetOpenFileNames(0x1F, 0x2, QString()), (QStringList{"/a.tif", "/b.tif"}));
    EXPECT_EQ(m_request->kind, FileDialogRequest::OpenMany);
    EXPECT_EQ(m_request->title, "Select one or more files to open");

    // Cancelled.
    m_answer = {};
    EXPECT_TRUE(QVQtFileDialog::GetOpenFileName(0x1, 0x1, QString()).isEmpty());
    EXPECT_TRUE(QVQtFileDialog::GetOpenFileNames(0x1, 0x1, QString()).isEmpty());
}

TEST_F(FileDialogTest, SaveDialogReportsTheFilterItWasLeftOn)
{
    int chosen = 0;
    m_answer = {"/out/score.xml"};
    m_leaveOnFilter = "Music XML (*.xml *.musicxml *.mxl)";
    // Preselected is 0x2, but the user switches to Music XML, so its bit 0x20 is reported.
    EXPECT_EQ(QVQtFileDialog::GetSaveFileName(0x322, 0x2, "/out", &chosen), "/out/score.xml");
    EXPECT_EQ(m_request->kind, FileDialogRequest::Save);
    EXPECT_EQ(m_request->title, "Save as");
    EXPECT_EQ(chosen, 0x20);

    // Two preselected bits make a text that is no filter; left so, "All Files" is reported.
    m_leaveOnFilter.reset();
    EXPECT_EQ(QVQtFileDialog::GetSaveFileName(0x5000, 0x5000, QString(), &chosen), "/out/score.xml");
    EXPECT_EQ(m_request->selectedFilter, "Tiff CCITT G4 (*.tif *.tiff);;Bitmap (*.bmp)");
    EXPECT_EQ(chosen, 0x1);

    // Cancelling still reports the filter the dialog was left on.
    m_answer = {};
    m_leaveOnFilter = "Tiff CCITT G4 (*.tif *.tiff)";
    EXPECT_TRUE(QVQtFileDialog::GetSaveFileName(0x5000, 0x4000, QString(), &chosen).isEmpty());
    EXPECT_EQ(chosen, 0x1000);
    // A caller that does not need the filter may pass null.
    EXPECT_TRUE(QVQtFileDialog::GetSaveFileName(0x5000, 0x4000, QString(), nullptr).isEmpty());
}

TEST_F(FileDialogTest, TitlesFollowTheLanguageButFiltersStayAsWritten)
{
    GermanDialogTexts german;
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    int chosen = 0;
    m_leaveOnFilter = "Music XML (*.xml *.musicxml *.mxl)";
    // The filter comes back from the dialog as text and is turned into its bit again. Staying
    // untranslated lets it still be recognised as 0x20.
    QVQtFileDialog::GetSaveFileName(0x20, 0x20, QString(), &chosen);
    QCoreApplication::removeTranslator(&german);

    EXPECT_EQ(m_request->title, "Speichern unter");
    EXPECT_EQ(m_request->filter, "Music XML (*.xml *.musicxml *.mxl)");
    EXPECT_EQ(chosen, 0x20);
}
