// Small one-part scores written as MusicXML and opened as the program opens
// a MusicXML file, for the tests of what a score sounds like.
#pragma once

#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace qv {

// A one-part MusicXML score of the measures given (their inside, divisions
// of one quarter).
inline QByteArray ScoreXml(const std::string& strMeasures)
{
    return QByteArray::fromStdString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<score-partwise version=\"3.1\"><part-list><score-part id=\"P1\"><part-name>Music</part-name>"
        "</score-part></part-list><part id=\"P1\">" + strMeasures + "</part></score-partwise>\n");
}

inline std::string Note(const char* pszStep, int nOctave, int nQuarters, const char* pszType, int nDots = 0)
{
    std::string strNote = "<note><pitch><step>" + std::string(pszStep) + "</step><octave>" + std::to_string(nOctave)
                          + "</octave></pitch><duration>" + std::to_string(nQuarters) + "</duration><type>" + pszType
                          + "</type>";
    for (int i = 0; i < nDots; ++i)
        strNote += "<dot/>";
    return strNote + "</note>";
}

inline const char* const kFirstAttributes = "<attributes><divisions>1</divisions><key><fifths>0</fifths></key>"
                                            "<time><beats>4</beats><beat-type>4</beat-type></time>"
                                            "<clef><sign>G</sign><line>2</line></clef></attributes>";

// Bar 1 under a forward repeat, bar 2 its first ending, bar 3 the second
// (with Fine), bar 4 after it, one whole note each (C, D, E, F); with
// bDaCapo bar 4 ends with D.C. al Fine. A tempo given is marked in bar 1.
inline std::string RepeatedScoreMeasures(bool bDaCapo, int nQuartersPerMinute = 0)
{
    const std::string strTempo
        = nQuartersPerMinute <= 0 ? std::string()
                                  : "<direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>"
                                        + std::to_string(nQuartersPerMinute)
                                        + "</per-minute></metronome></direction-type></direction>";
    return std::string("<measure number=\"1\">") + kFirstAttributes
           + "<barline location=\"left\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/></barline>"
           + strTempo + Note("C", 4, 4, "whole") + "</measure>"
           + "<measure number=\"2\"><barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>"
           + Note("D", 4, 4, "whole")
           + "<barline location=\"right\"><bar-style>light-heavy</bar-style><ending number=\"1\" type=\"stop\"/>"
             "<repeat direction=\"backward\"/></barline></measure>"
           + "<measure number=\"3\"><barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>"
           + Note("E", 4, 4, "whole")
           + (bDaCapo ? "<direction><direction-type><words>Fine</words></direction-type></direction>" : "")
           + "<barline location=\"right\"><ending number=\"2\" type=\"discontinue\"/></barline></measure>"
           + "<measure number=\"4\">" + Note("F", 4, 4, "whole")
           + (bDaCapo ? "<direction><direction-type><words>D.C. al Fine</words></direction-type></direction>" : "")
           + "<barline location=\"right\"><bar-style>light-heavy</bar-style></barline></measure>";
}

// Writes the score to the path and imports it into the document, without
// its MIDI model.
inline bool OpenMusicXmlScoreDocument(CQuavermill4Doc* pDocument, const QByteArray& xml, const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return false;
    file.close();
    auto* pScore = new CScore;
    pDocument->SetScore(pScore);
    pDocument->CreateTransaction();
    pScore->SetDocument(pDocument);
    return ImportMusicXmlFile(pScore, strPath.toStdString().c_str());
}

} // namespace qv
