// The expression dialog and its dictionary: the built-in sections, the
// file's rules (headers in any case, short lines, lines beyond the format),
// and what the dialog shows as a term is typed or a language chosen.
#include "UI/ExpressionDlg.h"

#include "ScoreWindowKit.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include <array>
#include <string>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;

// Tests the expression dictionary first as parsed data, then through the dialog that shows it. The
// parser tests fill an ExpressionDictionary from a path and check its entries in file order and by
// language. The dialog tests create a modeless CExpressionDlg, work its child widgets by object
// name and read back the combo, the definition label and m_strTerm. The chosen language is static
// and so shared by all dialogs, which is why the fixture resets it around each test.
// CountByLanguage finds 145, 66 and 28 entries for the first three languages, and the dialog tests
// expect those same numbers in the combo.
std::array<int, 4> CountByLanguage(const ExpressionDictionary& dictionary)
{
    std::array<int, 4> counts{};
    // The language value is itself the index, so the counts come out as Italian, German, French,
    // English, and a value must stay within 0 to 3.
    for (const ExpressionEntry& entry : dictionary.Entries())
        ++counts[size_t(entry.nLanguage)];
    return counts;
}

TEST(ExpressionDictionary, TheBuiltInDictionaryHasItsFourSections)
{
    ExpressionDictionary dictionary;
    EXPECT_TRUE(ParseExpressionLibrary(dictionary, CExpressionDlg::kLibraryPath));
    EXPECT_EQ(CountByLanguage(dictionary), (std::array<int, 4>{145, 66, 28, 212}));
    EXPECT_EQ(dictionary.FindDefinition("a capella"), CString("for choral music without accompaniment"));
    EXPECT_EQ(dictionary.FindDefinition("aber"), CString("but"));
    EXPECT_EQ(dictionary.FindLanguage("aber"), kExpressionGerman);
    // Latin-1 letters arrive as UTF-8.
    EXPECT_EQ(dictionary.FindLanguage("mäßig"), kExpressionGerman);
    EXPECT_EQ(dictionary.FindLanguage("a little"), kExpressionEnglish);
    // FindLanguage has just found this term, so the empty definition means an entry without a
    // translation and not a missing term.
    EXPECT_TRUE(dictionary.FindDefinition("a little").IsEmpty());
}

TEST(ExpressionDictionary, TheFileRulesHoldAndEveryLineEnds)
{
    QTemporaryDir folder;
    const QString strPath = folder.filePath("expressions.mdt");
    QByteArray text = "lento|slow\n"            // before any header: Italian
                      "@GERMAN\n"
                      "or|\n"                    // three characters: ignored
                      "ab|c\n"
                      "@Spanish\n"               // unknown: German goes on
                      "despacio|slowly\n"
                      "@FrEnCh\n"
                      "no bar at all\n"
                      "vif|lively|quick\n";
    // The bar after 1500 letters lies beyond the 1023 characters that are kept, so this line is
    // read as one without a bar and all of it becomes the definition.
    text += "@english\n" + QByteArray(1500, 'x') + "|long\n" + "last one|\n";
    // The file holds the single byte E9, while the entry below is expected with the UTF-8 bytes C3
    // A9.
    text.replace("vif", "vif\xe9"); // a Latin-1 letter
    {
        // The inner scope closes the file, so its bytes are on disk before the parser opens the
        // path.
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.left(text.size() - 1)); // the last line without its line feed
    }
    ExpressionDictionary dictionary;
    EXPECT_TRUE(ParseExpressionLibrary(dictionary, strPath.toUtf8().constData()));
    const auto& entries = dictionary.Entries();
    // Twelve lines less four headers and the ignored "or|" leave seven entries. The check stops
    // the test here because the loop below indexes them.
    ASSERT_EQ(entries.size(), 7u);
    const struct {
        int nLanguage;
        const char* pszTerm;
        const char* pszDefinition;
    } kExpected[] = {
        {kExpressionItalian, "lento", "slow"},
        {kExpressionGerman, "ab", "c"},
        {kExpressionGerman, "despacio", "slowly"},
        {kExpressionFrench, "", "no bar at all"},
        {kExpressionFrench, "vif\xc3\xa9", "lively|quick"},
        {kExpressionEnglish, nullptr, nullptr}, // the long line, cut
        {kExpressionEnglish, "last one", ""},
    };
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].nLanguage, kExpected[i].nLanguage);
        // A null term marks the entry of which only the language is compared here; its length is
        // checked after the loop.
        if (kExpected[i].pszTerm == nullptr)
            continue;
        EXPECT_EQ(std::string(entries[i].strTerm), kExpected[i].pszTerm);
        EXPECT_EQ(std::string(entries[i].strDefinition), kExpected[i].pszDefinition);
    }
    EXPECT_EQ(entries[5].strDefinition.GetLength(), 1023);

    // No file: no entries, and still a dictionary.
    ExpressionDictionary empty;
    EXPECT_TRUE(ParseExpressionLibrary(empty, folder.filePath("missing.mdt").toUtf8().constData()));
    EXPECT_TRUE(empty.Entries().empty());
}

class ExpressionDlgTest : public ::testing::Test {
protected:
    // Without the reset on both sides, a test that picks German or French would decide which list
    // the next dialog opens with.
    void SetUp() override { CExpressionDlg::ChosenLanguage() = kExpressionItalian; }
    void TearDown() override { CExpressionDlg::ChosenLanguage() = kExpressionItalian; }

    template <typename T>
    static T* Child(CExpressionDlg& dialog, const char* pszName)
    {
        T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
        // An ASSERT can't be used in a function that returns a value, so a missing child is
        // recorded as a failure and the null pointer is returned.
        EXPECT_NE(pChild, nullptr) << pszName;
        return pChild;
    }
};

TEST_F(ExpressionDlgTest, TypingShowsTheDefinitionAndAnotherLanguageKeepsTheText)
{
    CExpressionDlg dialog;
    ASSERT_TRUE(dialog.Create(CExpressionDlg::IDD));
    auto* pCombo = Child<QComboBox>(dialog, "combo1");
    auto* pDefinition = Child<QLabel>(dialog, "definition");
    EXPECT_EQ(pCombo->count(), 145);
    EXPECT_EQ(pCombo->itemText(0), QString("a capella"));
    // The dictionary is searched without regard to case, and setEditText updates the label as
    // typing would.
    pCombo->setEditText("VIVO");
    EXPECT_EQ(pDefinition->text(), QString("lively, brisk"));
    // A French term is found while Italian is chosen; an English one has none.
    pCombo->setEditText("peu à peu");
    EXPECT_EQ(pDefinition->text(), QString("little by little"));
    pCombo->setEditText("a little");
    EXPECT_TRUE(pDefinition->text().isEmpty());

    pCombo->setEditText("gehend");
    // The typed German term is already in the box when the click refills the list from 145 to 66
    // items, so this shows that the refill leaves the text alone.
    Child<QRadioButton>(dialog, "radio2")->click();
    EXPECT_EQ(pCombo->currentText(), QString("gehend"));
    EXPECT_EQ(pCombo->count(), 66);
    EXPECT_EQ(pCombo->itemText(0), QString("aber"));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
    KeepWindowShot(dialog.GetSafeHwnd(), "ExpressionDlg");
    dialog.OnOK();
    EXPECT_EQ(dialog.m_strTerm, CString("gehend"));
}

TEST_F(ExpressionDlgTest, ItOpensOnTheLastLanguageOrOnTheLanguageOfTheTerm)
{
    CExpressionDlg::ChosenLanguage() = kExpressionFrench;
    {
        CExpressionDlg dialog;
        ASSERT_TRUE(dialog.Create(CExpressionDlg::IDD));
        EXPECT_TRUE(Child<QRadioButton>(dialog, "radio3")->isChecked());
        EXPECT_EQ(Child<QComboBox>(dialog, "combo1")->count(), 28);
    }
    CExpressionDlg dialog;
    // The remembered language is French, but the term is found among the German ones, and the term
    // decides.
    dialog.m_strTerm = "Langsam";
    ASSERT_TRUE(dialog.Create(CExpressionDlg::IDD));
    EXPECT_TRUE(Child<QRadioButton>(dialog, "radio2")->isChecked());
    EXPECT_EQ(Child<QComboBox>(dialog, "combo1")->currentText(), QString("Langsam"));
    EXPECT_EQ(Child<QLabel>(dialog, "definition")->text(), QString("slowly"));
}

TEST_F(ExpressionDlgTest, TheFormSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the dialog is created, so that the form takes its texts from the
    // translation while it is built.
    QCoreApplication::installTranslator(&translator);
    {
        // The scope destroys the dialog before the translator is removed. Qt doesn't own an
        // installed translator, so it must be removed while the local object still exists.
        CExpressionDlg dialog;
        dialog.m_strTerm = "dolce";
        ASSERT_TRUE(dialog.Create(CExpressionDlg::IDD));
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Ausdruck"));
        EXPECT_EQ(Child<QRadioButton>(dialog, "radio2")->text(), QString("Deutsch"));
        dialog.GetSafeHwnd()->show();
        QCoreApplication::processEvents();
        KeepWindowShot(dialog.GetSafeHwnd(), "ExpressionDlg_de");
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
