// The help's files found beside the program or where an installation puts
// them, a compressed manual page read, and manual pages made into HTML: the
// requests one at a time, then the program's own page as installed.
#include "UI/HelpDocuments.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace qv {
namespace {

// Returns true only when all of the content reached the file: write() gives the number of bytes
// taken, and a short count is a failure. The result of mkpath is not checked because open() fails
// when the folder is missing. WriteOnly truncates, so writing a path a second time replaces the
// file, and the QFile closes itself on return.
bool WriteHelpTestFile(const QString& strPath, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// One temporary prefix is built up in three stages: nothing there, an installation, then copies
// beside the program. Each stage keeps the files of the one before, so the order of the blocks
// matters.
TEST(HelpDocumentsTest, FilesAreFoundBesideTheProgramBeforeTheInstalledOnes)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString strBin = prefix.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(strBin));
    EXPECT_TRUE(FindReadMe(strBin).isEmpty());
    EXPECT_TRUE(FindManualPage(strBin).isEmpty());

    // An installation: the read-me among the documents, the page compressed.
    const QString strInstalledReadMe = prefix.filePath("share/doc/quavermill/README.md");
    const QString strInstalledPage = prefix.filePath("share/man/man1/quavermill.1.gz");
    ASSERT_TRUE(WriteHelpTestFile(strInstalledReadMe, "# Installed\n"));
    QProcess gzip;
    // The "-c" sends the compressed page to standard output, and "-n" leaves the name and time out
    // of it. The program must be on the search path, or the test stops at waitForStarted.
    gzip.start("gzip", {"-n", "-c"});
    ASSERT_TRUE(gzip.waitForStarted());
    gzip.write(".TH QUAVERMILL 1\n.SH NAME\nquavermill \\- \\fBmusic\\fR\n");
    // gzip reads until its input ends, so without this close it would go on waiting and
    // waitForFinished would time out.
    gzip.closeWriteChannel();
    ASSERT_TRUE(gzip.waitForFinished());
    ASSERT_TRUE(WriteHelpTestFile(strInstalledPage, gzip.readAllStandardOutput()));
    EXPECT_EQ(FindReadMe(strBin), strInstalledReadMe);
    EXPECT_EQ(FindManualPage(strBin), strInstalledPage);
    EXPECT_EQ(ReadHelpFile(strInstalledPage), QString(".TH QUAVERMILL 1\n.SH NAME\nquavermill \\- \\fBmusic\\fR\n"));

    // A build tree: the copies beside the program win.
    ASSERT_TRUE(WriteHelpTestFile(strBin + "/doc/README.md", "# Built\n"));
    ASSERT_TRUE(WriteHelpTestFile(strBin + "/doc/quavermill.1", ".TH Q 1\n"));
    // The installed files still exist here, so this checks which place comes first and not merely
    // that the copy is found.
    EXPECT_EQ(FindReadMe(strBin), strBin + "/doc/README.md");
    EXPECT_EQ(FindManualPage(strBin), strBin + "/doc/quavermill.1");

    // A damaged compressed page reads as nothing rather than as half a page.
    ASSERT_TRUE(WriteHelpTestFile(strInstalledPage, QByteArray("\x1f\x8b\x08\x00garbage", 12)));
    // The length 12 is given because the bytes contain a zero, at which a length taken from the
    // string would stop: four leading bytes, seven letters and the closing zero. The page is read
    // by its path, since FindManualPage would now give the copy in bin/doc.
    EXPECT_TRUE(ReadHelpFile(strInstalledPage).isEmpty());
    // A file that does not exist gives the same empty text as a damaged one, so a caller cannot
    // tell the two apart by the result.
    EXPECT_TRUE(ReadHelpFile(prefix.filePath("none.md")).isEmpty());
}

TEST(HelpDocumentsTest, ManualPageRequestsBecomeHtml)
{
    // Each row is a piece of manual page and a fragment its HTML must contain; whatever stands
    // around the fragment is not compared. The backslashes are doubled for C++, so "\\fB" reaches
    // the converter as \fB.
    const struct {
        const char* pszRoff;
        // Example: .BR sets its arguments in bold and roman by turns without adding spaces, so
        // .png is bold, the quoted ", " is plain and .svg is bold again. The quotes are what keep
        // the space after the comma.
        const char* pszHtml;
    } kCases[] = {
        {".TH QUAVERMILL 1 \"December 2026\"", "<h1>QUAVERMILL(1)</h1>"},
        {".SH \"SEE ALSO\"", "<h2>SEE ALSO</h2>"},
        {"plain \\fBbold\\fR and \\fIitalic\\fR", "<p>plain <b>bold</b> and <i>italic</i>\n</p>"},
        {"\\fBunclosed", "<p><b>unclosed</b>\n</p>"},
        {"a < b & \\-o", "<p>a &lt; b &amp; -o\n</p>"},
        {".B quavermill convert", "<p><b>quavermill convert</b>\n</p>"},
        {".BR .png \", \" .svg", "<p><b>.png</b>, <b>.svg</b>\n</p>"},
        {".RI [ FILE ]", "<p>[<i>FILE</i>]\n</p>"},
        {".TP\n.B .pdf\nevery page\n.TP\n.B .mid\na file", "<dl>\n<dt><b>.pdf</b></dt><dd>every page\n</dd>\n"
                                                         "<dt><b>.mid</b></dt><dd>a file\n</dd></dl>\n"},
        {"one\n.PP\ntwo", "<p>one\n</p>\n<p>two\n</p>\n"},
        {"line\n.br\nnext", "<p>line\n<br>\nnext\n</p>\n"},
        {".nf\nkept  as\n  it is\n.fi", "<pre>kept  as\n  it is\n</pre>\n"},
        {".\\\" a comment\n.RS\nshown", "<p>shown\n</p>\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszRoff);
        EXPECT_TRUE(ManualPageToHtml(QString::fromUtf8(c.pszRoff)).contains(QString::fromUtf8(c.pszHtml)))
            << ManualPageToHtml(QString::fromUtf8(c.pszRoff)).toStdString();
    }
}

TEST(HelpDocumentsTest, TheProgramsManualPageRendersEverySectionAndNoRequest)
{
    const QString strPage = FindManualPage(QCoreApplication::applicationDirPath());
    ASSERT_FALSE(strPage.isEmpty()) << "the build copies the page beside the programs (bin/doc)";
    const QString strRoff = ReadHelpFile(strPage);
    const QString strHtml = ManualPageToHtml(strRoff);
    // MultilineOption lets ^ match at the start of each line, not just of the text, so every .SH
    // line is counted and must give exactly one heading.
    EXPECT_EQ(strHtml.count("<h2>"), strRoff.count(QRegularExpression("^\\.SH ", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(strHtml.contains("<h2>SYNOPSIS</h2>"));
    EXPECT_FALSE(strHtml.contains("\\f")) << "a font change left as text";
    EXPECT_FALSE(strHtml.contains(QRegularExpression("^\\.[A-Za-z]", QRegularExpression::MultilineOption)))
        << "a request left as text";
    // Equal counts show that no bold run or list is left open, or closed twice, anywhere in the
    // page. They do not show that the tags are nested properly.
    EXPECT_EQ(strHtml.count("<b>"), strHtml.count("</b>"));
    EXPECT_EQ(strHtml.count("<dl>"), strHtml.count("</dl>"));
}

TEST(HelpDocumentsTest, ShortcutsAreListedMenuByMenu)
{
    // In Qt a single & in a menu text marks the access key and && stands for a real ampersand.
    // "E&xport" is therefore shown as Export, and "Save && Close" has to come out as "Save &
    // Close", escaped for HTML.
    QMenuBar bar;
    QMenu* pFile = bar.addMenu("&File");
    pFile->addAction("&Open...")->setShortcut(QKeySequence("Ctrl+O"));
    pFile->addAction("Recent"); // no shortcut: left out
    QMenu* pSub = pFile->addMenu("E&xport");
    pSub->addAction("Save && Close")->setShortcut(QKeySequence("Ctrl+Shift+S"));
    bar.addMenu("&Window")->addAction("Tile");
    const QString strHtml = ShortcutsToHtml(&bar);
    EXPECT_TRUE(strHtml.contains("<h2>File</h2>"));
    EXPECT_TRUE(strHtml.contains("<tr><td>Open...</td><td>Ctrl+O</td></tr>"));
    // This action sits in a submenu, so the listing has to go down into nested menus to find it.
    EXPECT_TRUE(strHtml.contains("<tr><td>Save &amp; Close</td><td>Ctrl+Shift+S</td></tr>"));
    EXPECT_FALSE(strHtml.contains("Recent"));
    EXPECT_FALSE(strHtml.contains("Window")) << "a menu without shortcuts has no table";
    EXPECT_TRUE(ShortcutsToHtml(nullptr).isEmpty());
}

} // namespace
} // namespace qv
