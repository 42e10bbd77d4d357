// The XML writer: the bytes of its markup (layout, escaping, UTF-8, numbers)
// and how it saves them.
#include "IO/XmlWriter.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace qv;

namespace {

// The length comes from GetLength, not from a terminator, so a stray zero byte in the buffer would
// show up in the comparisons.
std::string XmlWriterText(const CXmlWriter& writer)
{
    return std::string(writer.GetData(), size_t(writer.GetLength()));
}

// StartElement's second argument makes the element empty and its third leaves the tag open for
// attributes. So "b" gets its ">" and "d" its "/>" at once, while "root" and "e" stay unfinished
// until CloseStartTag. Only "root" and "b" are ended by EndElement: the first call closes "b", as
// "d" was never left open, and the last closes "root".
TEST(XmlWriter, DocumentLayout)
{
    CXmlWriter writer;
    writer.WriteDeclaration(false);
    writer.WriteDoctype("root PUBLIC \"-//X//Y\" \"z.dtd\"");
    writer.StartElement("root", false, true);
    writer.WriteAttribute("version", "2.0");
    writer.CloseStartTag();
    writer.WriteTextElement("a", "x");
    writer.StartElement("b", false, false);
    writer.WriteIntElement("c", 5);
    writer.StartElement("d", true, false);
    writer.EndElement();
    writer.StartElement("e", true, true);
    writer.WriteAttributeInt("n", -3);
    writer.CloseStartTag();
    // The banner follows the "/>" directly, with no line break or indentation of its own, but ends
    // with one; the end tag then adds its own, which leaves a blank line before it.
    writer.WriteCommentBanner();
    writer.EndElement();
    EXPECT_EQ(XmlWriterText(writer),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
              "<!DOCTYPE root PUBLIC \"-//X//Y\" \"z.dtd\">\r\n"
              "\r\n<root version=\"2.0\">"
              "\r\n\t<a>x</a>"
              "\r\n\t<b>"
              "\r\n\t\t<c>5</c>"
              "\r\n\t\t<d/>"
              "\r\n\t</b>"
              "\r\n\t<e n=\"-3\"/>"
              "<!--\r\n" + std::string(59, '=') + "\r\n-->\r\n"
              "\r\n</root>");
    EXPECT_EQ(writer.GetOpenCount(), 0u);
}

TEST(XmlWriter, EmptyElementWithAttributeLeavesStackAsItWas)
{
    CXmlWriter writer;
    writer.StartElement("p", false, false);
    writer.StartElement("e", true, true);
    writer.WriteAttribute("type", "stop");
    writer.CloseStartTag();
    // The one element still open is "p"; its depth also gives "e" its single tab.
    EXPECT_EQ(writer.GetOpenCount(), 1u);
    // A declaration is written wherever the writer stands, and starts no new line first.
    writer.WriteDeclaration(true);
    EXPECT_EQ(XmlWriterText(writer), "\r\n<p>\r\n\t<e type=\"stop\"/>"
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
}

TEST(XmlWriter, EscapesAndEncodesText)
{
    struct Case {
        const char* pszText;
        const char* pszWritten;
    };
    // Either kind of line end becomes one "&#10;", and a CR LF pair gives one, not two. A tab
    // passes through as it is, while other control characters vanish without a replacement.
    const Case cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"it's > 1", "it&apos;s &gt; 1"},
        {"one\ntwo", "one&#10;two"},
        {"cr\rtab\t", "cr&#10;tab\t"},
        {"dos\r\nline", "dos&#10;line"},
        {"bell\a esc\x1B nul\x01", "bell esc nul"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", ""},                       // U+FFFE, U+FFFF
        {"caf\xC3\xA9\r\n\x0B", "caf\xC3\xA9&#10;"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"}, // beyond U+FFFF: one four-byte sequence
    };
    // Element text and attribute values share one set of escapes, so each case is checked in both
    // places.
    for (const Case& c : cases) {
        CXmlWriter writer;
        writer.WriteTextElement("t", c.pszText);
        EXPECT_EQ(XmlWriterText(writer), std::string("\r\n<t>") + c.pszWritten + "</t>") << c.pszText;
        CXmlWriter attribute;
        attribute.StartElement("t", true, true);
        attribute.WriteAttribute("v", c.pszText);
        attribute.CloseStartTag();
        EXPECT_EQ(XmlWriterText(attribute), std::string("\r\n<t v=\"") + c.pszWritten + "\"/>") << c.pszText;
    }
}

TEST(XmlWriter, NumbersAndColoursWhateverTheLocale)
{
    // Copied into a string because a later setlocale call may overwrite the buffer its result
    // points to.
    const std::string locale = std::setlocale(LC_NUMERIC, nullptr);
    // A locale whose decimal separator is a comma, where the system has one.
    const bool bComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // A failed setlocale leaves the locale as it was, so the checks below still run, and the
    // failure message tells which case applied.
    CXmlWriter writer;
    writer.StartElement("e", true, true);
    writer.WriteAttributeReal("x", 2.5);
    // Rounded to four places this is zero, but the sign stays: "-0.0000".
    writer.WriteAttributeReal("y", -0.00004);
    // Red comes first, two hex digits a channel: 255, 0, 16 give FF, 00, 10.
    writer.WriteAttributeColor("color", RGB(255, 0, 16));
    writer.CloseStartTag();
    writer.WriteRealElement("millimeters", 6);
    // The locale belongs to the whole process, so it is put back before anything is checked.
    std::setlocale(LC_NUMERIC, locale.c_str());
    EXPECT_EQ(XmlWriterText(writer), "\r\n<e x=\"2.5000\" y=\"-0.0000\" color=\"#FF0010\"/>"
                                     "\r\n<millimeters>6.00</millimeters>")
        << (bComma ? "under de_DE" : "de_DE not installed");
}

TEST(XmlWriter, GrowsWithoutLosingBytes)
{
    // Texts that cross the capacity at every offset, also inside an escape
    // or a multi-byte sequence.
    for (int nLead = CXmlWriter::kGrowth - 40; nLead < CXmlWriter::kGrowth + 4; ++nLead) {
        CXmlWriter writer;
        const std::string lead(size_t(nLead), 'x');
        writer.WriteText(lead.c_str());
        // Escaped, this adds 5 + 3 + 4 = 12 bytes, so a lead of kGrowth - 12 ends exactly at
        // kGrowth, and longer ones split the tail at each of its bytes.
        writer.WriteText("&\xE2\x82\xAC<");
        // Strictly less: at least one byte stays spare after the text.
        ASSERT_LT(writer.GetLength(), writer.GetCapacity());
        ASSERT_EQ(XmlWriterText(writer), lead + "&amp;\xE2\x82\xAC&lt;") << nLead;
    }
    CXmlWriter big;
    big.Reserve(100000);
    EXPECT_EQ(big.GetCapacity(), CXmlWriter::kGrowth + 100000);
}

TEST(XmlWriter, SavesWholeBufferOrNothing)
{
    QTemporaryDir dir;
    CXmlWriter empty;
    const QString strEmpty = dir.filePath("empty.xml");
    EXPECT_TRUE(empty.SaveToFile(strEmpty.toUtf8().constData()));
    EXPECT_TRUE(QFileInfo(strEmpty).exists());
    EXPECT_EQ(QFileInfo(strEmpty).size(), 0);

    CXmlWriter writer;
    writer.WriteTextElement("a", "b");
    const QString strFile = dir.filePath("a.xml");
    EXPECT_TRUE(writer.SaveToFile(strFile.toUtf8().constData()));
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), XmlWriterText(writer));

    const QString strMissing = dir.filePath("no/such/folder/a.xml");
    EXPECT_FALSE(writer.SaveToFile(strMissing.toUtf8().constData()));
    EXPECT_FALSE(QFileInfo(strMissing).exists());
    // Hidden files are counted too, so the two are empty.xml and a.xml, and a temporary file left
    // behind in this folder by a save would make the count fail.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
