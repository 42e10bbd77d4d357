// Imports MusicXML written in a test into a new score and finds what the
// import made: staves, columns, measures, events and chords.
#pragma once

#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlExporter.h"
#include "IO/XmlWriter.h"
#include "IO/MusicXML_Import/XmlTree.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::test {

class ImportedScore {
public:
    // Imports the document; Result() tells whether the import said yes.
    // Without spacing every object keeps the place its position gave it.
    enum Spacing { kSpaced, kUnspaced };
    // The file's own line breaks are kept unless bKeepLineBreaks is false.
    explicit ImportedScore(const std::string& strXml, Spacing spacing = kSpaced, bool bKeepLineBreaks = true)
    {
        m_importer.SetSpaceColumns(spacing == kSpaced);
        m_importer.SetKeepLineBreaks(bKeepLineBreaks);
        CQVXmlDocument tree;
        m_bLoaded = LoadXmlTreeFromMemory(&tree, strXml.data(), strXml.size());
        m_transaction.SetScoreOverride(&m_score);
        m_bResult = m_bLoaded && m_importer.ImportTree(&m_transaction, &tree);
    }

    bool Result() const { return m_bResult; }
    CScore& Score() { return m_score; }
    CMusicXmlImporter& Importer() { return m_importer; }
    CSystemManager* Manager() const { return m_importer.GetPart()->GetSystemManager(); }
    CStaff* Staff(int nStaff) const { return Manager()->GetStaff(nStaff); }
    CMeasure* Measure(int nStaff, int nSystem) const { return Manager()->GetSystem(nSystem)->GetMeasure(nStaff); }
    // The vertical events of a measure in list order.
    std::vector<CVerticalEventChunk*> Events(int nStaff, int nSystem) const
    {
        std::vector<CVerticalEventChunk*> events;
        for (CMeasureChunk* pChunk : Measure(nStaff, nSystem)->GetChunks()) {
            if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                events.push_back(pEvent);
        }
        return events;
    }
    CStemChunk* Chord(int nStaff, int nSystem, int nEvent, int nSlot) const
    {
        const auto events = Events(nStaff, nSystem);
        return nEvent < int(events.size()) ? dynamic_cast<CStemChunk*>(events[size_t(nEvent)]->GetVoiceChunk(nSlot))
                                           : nullptr;
    }

private:
    CScore m_score;
    CTransaction m_transaction{nullptr, nullptr, nullptr};
    CMusicXmlImporter m_importer{&m_score};
    bool m_bLoaded = false;
    bool m_bResult = false;
};

// A score-partwise document with one part P1 ("Music") whose measures are
// the given texts.
inline std::string OnePart(const std::vector<std::string>& measures, const std::string& strPartListExtra = "")
{
    std::string text = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list>"
                       "<score-part id=\"P1\"><part-name>Music</part-name>"
                       + strPartListExtra + "</score-part></part-list><part id=\"P1\">";
    int n = 1;
    for (const std::string& measure : measures)
        text += "<measure number=\"" + std::to_string(n++) + "\">" + measure + "</measure>";
    return text + "</part></score-partwise>";
}

// A pitched note of the type with its duration and extra children.
inline std::string Note(const char* pszStep, int nOctave, int nDuration, const char* pszType,
                        const std::string& strExtra = "")
{
    return "<note>" + std::string(strExtra.find("<chord/>") == 0 ? "<chord/>" : "") + "<pitch><step>" + pszStep
           + "</step><octave>" + std::to_string(nOctave) + "</octave></pitch><duration>" + std::to_string(nDuration)
           + "</duration><type>" + pszType + "</type>"
           + (strExtra.find("<chord/>") == 0 ? strExtra.substr(8) : strExtra) + "</note>";
}

// The same note altered by nAlter semitones: a pitch without an alter is
// the plain step whatever the key.
inline std::string AlteredNote(const char* pszStep, int nAlter, int nOctave, int nDuration, const char* pszType,
                               const std::string& strExtra = "")
{
    std::string text = Note(pszStep, nOctave, nDuration, pszType, strExtra);
    if (nAlter != 0)
        text.insert(text.find("<octave>"), "<alter>" + std::to_string(nAlter) + "</alter>");
    return text;
}

// The score saved as a ROZ file and that file opened into pInto, as the
// program saves and opens a document.
inline bool SavedAndOpenedAgain(CScore* pScore, CScore* pInto)
{
    CRozWriter writer;
    if (!pScore->Write(&writer, false))
        return false;
    CRozReader reader(writer, nullptr);
    return pInto->OpenRoz(nullptr, &reader);
}

// The MusicXML the export writes of score part nPart.
inline std::string ExportedText(CScore* pScore, int nPart = 0)
{
    CMusicXmlExporter exporter(pScore, "song.xml");
    CXmlWriter writer;
    exporter.WriteDocument(&writer, nPart);
    return std::string(writer.GetData(), size_t(writer.GetLength()));
}

// How often what stands in text.
inline int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

inline std::string Attributes(int nDivisions, int nBeats = 4, int nBeatType = 4, const std::string& strExtra = "")
{
    return "<attributes><divisions>" + std::to_string(nDivisions) + "</divisions><time><beats>"
           + std::to_string(nBeats) + "</beats><beat-type>" + std::to_string(nBeatType)
           + "</beat-type></time><clef><sign>G</sign><line>2</line></clef>" + strExtra + "</attributes>";
}

} // namespace qv::test
