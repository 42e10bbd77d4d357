// Segno and coda signs through the MusicXML import, a save and reopening of
// the score file, and the export: every sign keeps its measure.
#include "MusicXmlImportSupport.h"
#include "IO/MusicXmlExporter.h"
#include "Score/Barline.h"
#include "Score/Jump.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// Measure (1 the file's first, counted in file order, whatever numbers the
// file gives) -> the signs of its directions and barlines, in file order
// ("S" segno, "C" coda, "F" the words Fine, "D" D.S. al Coda).
using SignsByMeasure = std::map<int, std::string>;

SignsByMeasure JumpSignsOf(const std::string& text)
{
    static const std::pair<std::string, char> kMarks[] = {
        {"<segno/>", 'S'}, {"<coda/>", 'C'}, {"<words>Fine</words>", 'F'}, {"<words>D.S. al Coda</words>", 'D'}};
    SignsByMeasure signs;
    int nMeasure = 0;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        if (text.compare(at, 9, "<measure ") == 0)
            ++nMeasure;
        for (const auto& [strMark, cSign] : kMarks) {
            if (text.compare(at, strMark.size(), strMark) == 0)
                signs[nMeasure] += cSign;
        }
    }
    return signs;
}

// Barline index (0 the first column's opening one) -> its jumps, as
// JumpSignsOf names them.
SignsByMeasure JumpSignsInScore(CSystemManager* pManager)
{
    SignsByMeasure signs;
    for (int i = 0; i < pManager->GetSystemCount(); ++i) {
        const CSystem* pSystem = pManager->GetSystem(i);
        for (const auto& [pBarline, nIndex] : {std::pair{pSystem->GetLeftBarline(), i},
                                               std::pair{i + 1 == pManager->GetSystemCount()
                                                             ? pSystem->GetRightBarline()
                                                             : nullptr,
                                                         i + 1}}) {
            if (pBarline == nullptr)
                continue;
            for (const CJumpChunk* pJump : pBarline->GetJumps()) {
                switch (pJump->GetType()) {
                case CJumpChunk::TYPE_SEGNO: signs[nIndex] += 'S'; break;
                case CJumpChunk::TYPE_CODA: signs[nIndex] += 'C'; break;
                case CJumpChunk::TYPE_FINE: signs[nIndex] += 'F'; break;
                case CJumpChunk::TYPE_DS_AL_CODA: signs[nIndex] += 'D'; break;
                default: signs[nIndex] += '?'; break;
                }
            }
        }
    }
    return signs;
}

std::string JumpFixtureText(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The score saved as a score file and opened again into pInto.
} // namespace

// The page of segno and coda signs that recognition is measured on: 15
// segnos and 17 codas, each in a direction at the start of its measure, and
// two Fines.
TEST(MusicXmlJumpSigns, EverySignOfThePageSurvivesImportSaveOpenAndExport)
{
    const std::string original =
        JumpFixtureText(std::filesystem::path(OMRDEV_PAGES_DIR) / "jump-signs.musicxml");
    ASSERT_FALSE(original.empty());
    const SignsByMeasure expected = JumpSignsOf(original);
    int nSegnos = 0;
    for (const auto& entry : expected)
        nSegnos += int(std::count(entry.second.begin(), entry.second.end(), 'S'));
    ASSERT_EQ(nSegnos, 15);

    ImportedScore imported(original);
    ASSERT_TRUE(imported.Result());
    // Measure n opens at barline n - 1, where its signs and its Fine (at
    // the measure's start) go.
    SignsByMeasure onBarlines;
    for (const auto& [nMeasure, strSigns] : expected)
        onBarlines[nMeasure - 1] = strSigns;
    // The export writes a Fine with the barline's closing side, at the end
    // of the measure before.
    SignsByMeasure written;
    for (const auto& [nMeasure, strSigns] : expected) {
        for (const char cSign : strSigns)
            written[cSign == 'F' ? nMeasure - 1 : nMeasure] += cSign;
    }
    EXPECT_EQ(JumpSignsInScore(imported.Manager()), onBarlines);

    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&imported.Score(), &reopened));
    CSystemManager* pManager = reopened.GetPart(reopened.GetPartCount() - 1)->GetSystemManager();
    EXPECT_EQ(JumpSignsInScore(pManager), onBarlines);

    const std::string exported = ExportedText(&reopened, reopened.GetPartCount() - 1);
    EXPECT_EQ(JumpSignsOf(exported), written);
    // And once more through the import: nothing doubled or moved.
    ImportedScore again(exported);
    ASSERT_TRUE(again.Result());
    EXPECT_EQ(JumpSignsOf(ExportedText(&again.Score(), again.Score().GetPartCount() - 1)), written);
}

// Where a sign stands in the file decides its barline: at or inside the
// measure it opens the measure, after all its music it closes it; a sign in
// the barline element belongs to that barline; jump words at the measure's
// start open it and anywhere later close it. A sign on
// the last barline of the score is written after the last measure's music,
// where it reads back.
TEST(MusicXmlJumpSigns, SignsGoToTheBarlineTheyStandBy)
{
    const auto direction = [](const std::string& strType) {
        return "<direction placement=\"above\"><direction-type>" + strType + "</direction-type></direction>";
    };
    const std::string segno = direction("<segno/>");
    const std::string coda = direction("<coda/>");
    const std::string whole = Note("C", 5, 4, "whole");
    ImportedScore imported(OnePart({Attributes(1) + segno + whole,
                                    direction("<words>Fine</words>") + whole
                                        + "<barline location=\"right\"><coda/></barline>",
                                    Note("C", 5, 2, "half") + coda + direction("<words>D.S. al Coda</words>")
                                        + Note("C", 5, 2, "half"),
                                    whole + segno + coda + segno}));
    ASSERT_TRUE(imported.Result());
    // The coda inside measure 3 stands at the barline that already has one;
    // the two segnos after the last measure's music are one sign.
    EXPECT_EQ(JumpSignsInScore(imported.Manager()), (SignsByMeasure{{0, "S"}, {1, "F"}, {2, "C"}, {3, "D"}, {4, "SC"}}));

    const std::string exported = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // Signs are written with the barline that opens a measure, words with
    // the one that closes it.
    EXPECT_EQ(JumpSignsOf(exported), (SignsByMeasure{{1, "SF"}, {3, "CD"}, {4, "CS"}}));
    const size_t last = exported.rfind("<measure ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_GT(exported.find("<coda/>", last), exported.rfind("</note>"));

    ImportedScore again(exported);
    ASSERT_TRUE(again.Result());
    EXPECT_EQ(JumpSignsInScore(again.Manager()), (SignsByMeasure{{0, "S"}, {1, "F"}, {2, "C"}, {3, "D"}, {4, "CS"}}));
}
