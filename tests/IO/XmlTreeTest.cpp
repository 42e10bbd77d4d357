// The element tree: what the loader builds from a file, where it stops on
// damaged input, and that it reads nothing beyond the file it was given.
#include "IO/MusicXML_Import/XmlTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using namespace qv;

namespace {

class XmlTreeFileTest : public ::testing::Test {
protected:
    std::string Write(const char* pszName, const std::string& bytes)
    {
        const QString path = m_dir.filePath(pszName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }
    QTemporaryDir m_dir;
};

bool Load(CQVXmlDocument* pTree, const std::string& text)
{
    return LoadXmlTreeFromMemory(pTree, text.data(), text.size());
}

// A document padded with a comment to exactly nSize bytes.
std::string PaddedDocument(size_t nSize)
{
    const std::string head = "<?xml version=\"1.0\"?><a x=\"1\"><b>C</b><!--";
    const std::string tail = "--></a>";
    return head + std::string(nSize - head.size() - tail.size(), 'z') + tail;
}

} // namespace

TEST(XmlTree, ElementsAttributesAndTextFollowTheDocument)
{
    CQVXmlDocument tree;
    ASSERT_TRUE(Load(&tree, "<a x=\"1\" y=\"two\"><b/>abc<c></c></a>"));
    CQVXmlElement* pRoot = tree.GetRoot();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_STREQ(pRoot->GetName(), "a");
    EXPECT_EQ(pRoot->GetChildCount(), 2);
    EXPECT_EQ(pRoot->GetParent(), nullptr);
    ASSERT_NE(pRoot->GetFirstChild(), nullptr);
    EXPECT_STREQ(pRoot->GetFirstChild()->GetName(), "b");
    ASSERT_NE(pRoot->GetFirstChild()->GetNextSibling(), nullptr);
    EXPECT_STREQ(pRoot->GetFirstChild()->GetNextSibling()->GetName(), "c");
    EXPECT_EQ(pRoot->GetFirstChild()->GetNextSibling(), pRoot->GetLastChild());
    EXPECT_EQ(pRoot->GetLastChild()->GetNextSibling(), nullptr);
    EXPECT_EQ(pRoot->GetLastChild()->GetParent(), pRoot);
    ASSERT_NE(pRoot->GetFirstAttribute(), nullptr);
    EXPECT_STREQ(pRoot->GetFirstAttribute()->GetName(), "x");
    EXPECT_STREQ(pRoot->GetFirstAttribute()->GetNextAttribute()->GetName(), "y");
    EXPECT_EQ(pRoot->GetFirstAttribute()->GetNextAttribute(), pRoot->GetLastAttribute());
    EXPECT_STREQ(pRoot->GetText(), "abc");
    // Every element and attribute is one node of the tree.
    EXPECT_EQ(tree.GetNodeCount(), 5u);
}

TEST(XmlTree, TextIsKeptUntrimmedWithEntitiesAndSectionsResolved)
{
    CQVXmlDocument tree;
    ASSERT_TRUE(Load(&tree, "<r>\n  <step> C </step>\n  <t>a&amp;b&#x263A;<![CDATA[<x>]]></t>\n</r>"));
    CQVXmlElement* pRoot = tree.GetRoot();
    EXPECT_STREQ(pRoot->GetFirstChild()->GetText(), " C ");
    EXPECT_STREQ(pRoot->GetLastChild()->GetText(), "a&b\xE2\x98\xBA<x>");
    // The line breaks and indentation between the children are the root's.
    EXPECT_STREQ(pRoot->GetText(), "\n  \n  \n");
}

TEST(XmlTree, AttributeLookUpIsExact)
{
    CQVXmlDocument tree;
    ASSERT_TRUE(Load(&tree, "<a Type=\"x\" type=\"start\"><b/></a>"));
    CString value = "unchanged";
    EXPECT_TRUE(tree.GetRoot()->GetAttribute("type", &value));
    EXPECT_STREQ(value, "start");
    EXPECT_FALSE(tree.GetRoot()->GetAttribute("TYPE", &value));
    EXPECT_FALSE(tree.GetRoot()->GetAttribute("typ", &value));
    EXPECT_FALSE(tree.GetRoot()->GetFirstChild()->GetAttribute("type", &value));
    EXPECT_STREQ(value, "start");
}

TEST(XmlTree, DamagedDocumentsAreRefused)
{
    const char* const cases[] = {
        "",                                  // no root at all
        "<?xml version=\"1.0\"?>",           // a declaration only
        "<a><b></a>",                        // mismatched tags
        "<a></a><b/>",                       // a second top-level element
        "<score-partwise><part id=\"P1\"><m", // truncated inside a tag
        "<a x=\"1></a>",                     // an unclosed attribute value
        "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>", // an encoding Expat does not know
        "<a>&undefined;</a>",                // an entity nobody declared
    };
    for (const char* pszText : cases) {
        CQVXmlDocument tree;
        EXPECT_FALSE(Load(&tree, pszText)) << pszText;
    }
    // The error says where the parser met the fault: an element never
    // closed is found where its parent closes.
    const struct {
        const char* pszText;
        int nLine;
        int nColumn;
        const char* pszMessage;
    } placed[] = {
        {"<score>\n  <note>\n    <pitch>C</pitch>\n</score>", 4, 3, "mismatched tag"},
        {"<a>\n<b x=\"1></b></a>", 2, 9, "not well-formed (invalid token)"},
        {"<a></a>\n<b/>", 2, 1, "junk after document element"},
    };
    for (const auto& c : placed) {
        CQVXmlDocument tree;
        XmlLoadError error;
        EXPECT_FALSE(LoadXmlTreeFromMemory(&tree, c.pszText, std::strlen(c.pszText), &error)) << c.pszText;
        EXPECT_EQ(error.nLine, c.nLine) << c.pszText;
        EXPECT_EQ(error.nColumn, c.nColumn) << c.pszText;
        EXPECT_STREQ(error.strMessage, c.pszMessage) << c.pszText;
    }
    // What was read before the fault stays in the tree for its owner to destroy.
    CQVXmlDocument tree;
    EXPECT_FALSE(Load(&tree, "<a><b>text</b><c"));
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_STREQ(tree.GetRoot()->GetFirstChild()->GetText(), "text");
}

TEST(XmlTree, EntityExpansionBombIsRefused)
{
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 12; ++i)
        text += "<!ENTITY e" + std::to_string(i) + " \"" + std::string() + [&] {
            std::string refs;
            for (int k = 0; k < 10; ++k)
                refs += "&e" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    text += "]><a>&e11;</a>";
    CQVXmlDocument tree;
    EXPECT_FALSE(Load(&tree, text));
}

TEST_F(XmlTreeFileTest, FilesOfWholeBlocksLoadLikeAnyOther)
{
    for (size_t size : {size_t(1023), size_t(1024), size_t(1025), size_t(2048)}) {
        const std::string document = PaddedDocument(size);
        ASSERT_EQ(document.size(), size);
        CQVXmlDocument tree;
        EXPECT_TRUE(LoadXmlTree(&tree, Write("blocks.xml", document).c_str())) << size;
        ASSERT_NE(tree.GetRoot(), nullptr);
        EXPECT_STREQ(tree.GetRoot()->GetFirstChild()->GetText(), "C");
    }
    // Cut one byte short of its end, the same document is refused.
    const std::string document = PaddedDocument(2048);
    CQVXmlDocument tree;
    EXPECT_FALSE(LoadXmlTree(&tree, Write("cut.xml", document.substr(0, 2047)).c_str()));
}

TEST_F(XmlTreeFileTest, MissingFileFolderAndFifoAreRefused)
{
    CQVXmlDocument tree;
    EXPECT_FALSE(LoadXmlTree(&tree, m_dir.filePath("absent.xml").toStdString().c_str()));
    EXPECT_FALSE(LoadXmlTree(&tree, m_dir.path().toStdString().c_str()));
    // A FIFO with no writer: reading it would wait for ever.
    const std::string fifo = m_dir.filePath("pipe.xml").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    XmlLoadError error;
    EXPECT_FALSE(LoadXmlTree(&tree, fifo.c_str(), &error));
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_STREQ(error.strMessage, "not a regular file");
    EXPECT_EQ(error.nLine, 0);
}

TEST_F(XmlTreeFileTest, DocumentTypeNeverReadsAnotherFile)
{
    // An external subset beside the file that declares an entity: were it
    // read, the entity's text would appear in the tree.
    Write("secret.dtd", "<!ENTITY secret \"from-the-other-file\">");
    for (const char* pszDoctype : {"<!DOCTYPE a SYSTEM \"secret.dtd\">",
                                   "<!DOCTYPE a PUBLIC \"-//X//DTD//EN\" \"secret.dtd\">"}) {
        const std::string path = Write("doc.xml", std::string("<?xml version=\"1.0\" standalone=\"no\"?>\n") +
                                                      pszDoctype + "\n<a>&secret;<b/></a>");
        CQVXmlDocument tree;
        EXPECT_TRUE(LoadXmlTree(&tree, path.c_str())) << pszDoctype;
        ASSERT_NE(tree.GetRoot(), nullptr);
        EXPECT_STREQ(tree.GetRoot()->GetText(), "");
        EXPECT_EQ(tree.GetRoot()->GetChildCount(), 1);
    }
}

TEST(XmlTree, NestingDeeperThanAnyMusicXmlIsRefusedAsItIsRead)
{
    // 64 levels load; a 65th, or a million of them, stop the parse at the
    // element that goes too deep, so the tree holds no more than 64 elements.
    auto nested = [](const char* pszName, size_t nDepth) {
        std::string text;
        for (size_t i = 0; i < nDepth; ++i)
            text += std::string("<") + pszName + ">";
        for (size_t i = 0; i < nDepth; ++i)
            text += std::string("</") + pszName + ">";
        return text;
    };
    {
        CQVXmlDocument tree;
        EXPECT_TRUE(Load(&tree, nested("a", 64)));
        EXPECT_EQ(tree.GetNodeCount(), 64u);
    }
    for (size_t nDepth : {size_t(65), size_t(1000000)}) {
        CQVXmlDocument tree;
        EXPECT_FALSE(Load(&tree, nested("measure", nDepth))) << nDepth;
        EXPECT_EQ(tree.GetNodeCount(), 64u) << nDepth;
    }
    // Deep junk inside a measure of a real score: the load fails.
    const std::string score = "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\"><measure>"
                              + nested("x", 100) + "</measure></part></score-partwise>";
    CQVXmlDocument tree;
    EXPECT_FALSE(Load(&tree, score));
}
