<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About </source>
        <translation>Über </translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Free software under the GNU General Public License, version 3 or later</source>
        <translation>Freie Software unter der GNU General Public License, Version 3 oder neuer</translation>
    </message>
    <message>
        <source>Cadorix
Help: Help &gt; Quavermill Help, and the manual page (man quavermill)</source>
        <translation>Cadorix
Hilfe: Hilfe &gt; Quavermill-Hilfe und die Handbuchseite (man quavermill)</translation>
    </message>
</context>
<context>
    <name>CAddEmptyPagesDlg</name>
    <message>
        <source>Add empty pages</source>
        <translation>Leere Seiten hinzufügen</translation>
    </message>
    <message>
        <source>Number of systems</source>
        <translation>Anzahl der Systeme</translation>
    </message>
    <message>
        <source>Number of measures per system</source>
        <translation>Anzahl der Takte pro System</translation>
    </message>
</context>
<context>
    <name>CBlueTabBar</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Input/Output</source>
        <translation>Ein-/Ausgabe</translation>
    </message>
    <message>
        <source>Note Editor</source>
        <translation>Noteneditor</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Image Editor</source>
        <translation>Bildeditor</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>Druckvorschau</translation>
    </message>
    <message>
        <source>Symbol Locator</source>
        <translation>Symbolsuche</translation>
    </message>
</context>
<context>
    <name>CLanguageSettingsDlg</name>
    <message>
        <source>Language Settings</source>
        <translation>Spracheinstellungen</translation>
    </message>
    <message>
        <source>Choose language</source>
        <translation>Sprache wählen</translation>
    </message>
</context>
<context>
    <name>CPDFtoTIFFDlg</name>
    <message>
        <source>PDF to Tiff conversion</source>
        <translation>Umwandlung von PDF in TIFF</translation>
    </message>
    <message>
        <source>Quavermill is converting the PDF file to TIF:</source>
        <translation>Quavermill wandelt die PDF-Datei in TIF um:</translation>
    </message>
    <message>
        <source>Converted file will be saved as </source>
        <translation>Die umgewandelte Datei wird gespeichert als </translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
</context>
<context>
    <name>CPdfToTiffFileExistDlg</name>
    <message>
        <source>PDF to Tiff conversion</source>
        <translation>Umwandlung von PDF in TIFF</translation>
    </message>
    <message>
        <source>File already exists:</source>
        <translation>Die Datei existiert bereits:</translation>
    </message>
    <message>
        <source>It seems to be previously converted version of this pdf.</source>
        <translation>Sie scheint eine früher umgewandelte Fassung dieser PDF-Datei zu sein.</translation>
    </message>
    <message>
        <source>Delete this file and convert PDF again.</source>
        <translation>Diese Datei löschen und die PDF-Datei erneut umwandeln.</translation>
    </message>
    <message>
        <source>Don't convert PDF, just use this file.</source>
        <translation>PDF-Datei nicht umwandeln, nur diese Datei verwenden.</translation>
    </message>
</context>
<context>
    <name>CProgressDlg</name>
    <message>
        <source>Please wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Remaining</source>
        <translation>Verbleibend</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
</context>
<context>
    <name>QVQtBluePageWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>CPaletteSelectorDlg</name>
    <message>
        <source>Symbol Selection</source>
        <translation>Symbolauswahl</translation>
    </message>
    <message>
        <source>Accidentals</source>
        <translation>Vorzeichen</translation>
    </message>
    <message>
        <source>Articulations</source>
        <translation>Artikulationen</translation>
    </message>
    <message>
        <source>Barlines &amp; Repeats</source>
        <translation>Taktstriche und Wiederholungen</translation>
    </message>
    <message>
        <source>Clefs</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Dynamics</source>
        <translation>Dynamik</translation>
    </message>
    <message>
        <source>Expressions</source>
        <translation>Ausdruck</translation>
    </message>
    <message>
        <source>Key Signatures</source>
        <translation>Tonarten</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Noten</translation>
    </message>
    <message>
        <source>Ottavas</source>
        <translation>Oktavierungen</translation>
    </message>
    <message>
        <source>Rests</source>
        <translation>Pausen</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Text &amp; Tools</source>
        <translation>Text und Werkzeuge</translation>
    </message>
    <message>
        <source>Time Signatures</source>
        <translation>Taktarten</translation>
    </message>
    <message>
        <source>Tuplets</source>
        <translation>N-tolen</translation>
    </message>
</context>
<context>
    <name>QVQtPaletteSelectorPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>CMidiEventDialog</name>
    <message>
        <source>Note On</source>
        <translation>Note ein</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Stimme</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Tonhöhe</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Anschlagstärke</translation>
    </message>
    <message>
        <source>P3</source>
        <translation>P3</translation>
    </message>
    <message>
        <source>P4</source>
        <translation>P4</translation>
    </message>
    <message>
        <source>P5</source>
        <translation>P5</translation>
    </message>
    <message>
        <source>P6</source>
        <translation>P6</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>CPalCustomRestDlg</name>
    <message>
        <source>Multiple-measure Rest</source>
        <translation>Mehrtaktpause</translation>
    </message>
    <message>
        <source>Measure Count:</source>
        <translation>Anzahl der Takte:</translation>
    </message>
</context>
<context>
    <name>CPalCustomTimeSignatureDlg</name>
    <message>
        <source>Time Signature</source>
        <translation>Taktart</translation>
    </message>
    <message>
        <source>Numerator:</source>
        <translation>Zähler:</translation>
    </message>
    <message>
        <source>Denominator:</source>
        <translation>Nenner:</translation>
    </message>
</context>
<context>
    <name>CPalCustomRhytmicGroupDlg</name>
    <message>
        <source>Rhythmic Groups</source>
        <translation>Rhythmische Gruppen</translation>
    </message>
    <message>
        <source>Divisions</source>
        <translation>Teilungen</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
</context>
<context>
    <name>CCheckedMessageBox</name>
    <message>
        <source>[Message Box Title]</source>
        <translation>[Titel des Meldungsfensters]</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>[Message Text] [Message Text]</source>
        <translation>[Meldungstext] [Meldungstext]</translation>
    </message>
    <message>
        <source>[CheckBox Text]</source>
        <translation>[Text des Kontrollkästchens]</translation>
    </message>
    <message>
        <source>[Button]</source>
        <translation>[Schaltfläche]</translation>
    </message>
    <message>
        <source>Convert MIDI to ROZ information</source>
        <translation>Hinweis zum Umwandeln von MIDI in ROZ</translation>
    </message>
    <message>
        <source>Convert MIDI data to a Quavermill document.
Or select EDIT &gt; Convert MIDI to ROZ</source>
        <translation>Wandeln Sie die MIDI-Daten in ein Quavermill-Dokument um.
Oder wählen Sie BEARBEITEN &gt; MIDI in ROZ umwandeln</translation>
    </message>
    <message>
        <source>Got it! Never show this dialog again</source>
        <translation>Verstanden! Diesen Hinweis nie wieder zeigen</translation>
    </message>
</context>
<context>
    <name>CDialogUndoRedo</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Undo 1 action</source>
        <translation>1 Aktion rückgängig machen</translation>
    </message>
</context>
<context>
    <name>CGotoDlg</name>
    <message>
        <source>Go To ...</source>
        <translation>Gehe zu ...</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Score Part</source>
        <translation>Partiturteil</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Takt</translation>
    </message>
    <message>
        <source>number:</source>
        <translation>Nummer:</translation>
    </message>
    <message>
        <source>1 ... 1</source>
        <translation>1 ... 1</translation>
    </message>
    <message>
        <source>Open target in new view</source>
        <translation>Ziel in neuer Ansicht öffnen</translation>
    </message>
</context>
<context>
    <name>CImageAssociateNotFoundDlg</name>
    <message>
        <source>Associated Image File</source>
        <translation>Zugeordnete Bilddatei</translation>
    </message>
    <message>
        <source>The TIF image associated with this file was not found in its original location.</source>
        <translation>Das dieser Datei zugeordnete TIF-Bild wurde an seinem ursprünglichen Ort nicht gefunden.</translation>
    </message>
    <message>
        <source>Search my computer for missing .TIF file</source>
        <translation>Computer nach der fehlenden .TIF-Datei durchsuchen</translation>
    </message>
    <message>
        <source>Open &quot;View &gt; Associate Image Files&quot;</source>
        <translation>&quot;Ansicht &gt; Bilddateien zuordnen&quot; öffnen</translation>
    </message>
    <message>
        <source>Ignore the .TIF image. Open just the ROZ file</source>
        <translation>.TIF-Bild ignorieren. Nur die ROZ-Datei öffnen</translation>
    </message>
</context>
<context>
    <name>CDialogDocumentPageSetup</name>
    <message>
        <source>Document Page Setup</source>
        <translation>Seite einrichten (Dokument)</translation>
    </message>
    <message>
        <source>Page Margins</source>
        <translation>Seitenränder</translation>
    </message>
    <message>
        <source>Page Types</source>
        <translation>Papierformate</translation>
    </message>
    <message>
        <source>Page Orientation</source>
        <translation>Seitenausrichtung</translation>
    </message>
    <message>
        <source>Page Layout</source>
        <translation>Seitenlayout</translation>
    </message>
    <message>
        <source>Front Page</source>
        <translation>Titelseite</translation>
    </message>
    <message>
        <source>Left Page</source>
        <translation>Linke Seite</translation>
    </message>
    <message>
        <source>Right Page</source>
        <translation>Rechte Seite</translation>
    </message>
    <message>
        <source>Center Page</source>
        <translation>Mittlere Seite</translation>
    </message>
    <message>
        <source>Available Letter (8.5 x 11in.) Layouts</source>
        <translation>Verfügbare Layouts für Letter (8,5 x 11 Zoll)</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Fit to Page</source>
        <translation>An Seite anpassen</translation>
    </message>
    <message>
        <source>Format Score</source>
        <translation>Partitur formatieren</translation>
    </message>
    <message>
        <source>Set these settings in all score-parts</source>
        <translation>Diese Einstellungen für alle Partiturteile übernehmen</translation>
    </message>
</context>
<context>
    <name>CMidiPlayRangeDialog</name>
    <message>
        <source>Set Playback Range</source>
        <translation>Wiedergabebereich festlegen</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>measure</source>
        <translation>Takt</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Schleife</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CMidiVelocityDurationDialog</name>
    <message>
        <source>Velocity and Duration</source>
        <translation>Anschlagstärke und Dauer</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Anschlagstärke</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Fixed:</source>
        <translation>Fest:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
</context>
<context>
    <name>CMidiMetronomeDialog</name>
    <message>
        <source>Metronome Settings</source>
        <translation>Metronom-Einstellungen</translation>
    </message>
    <message>
        <source>Metronome On</source>
        <translation>Metronom ein</translation>
    </message>
    <message>
        <source>Synchro On</source>
        <translation>Synchronstart ein</translation>
    </message>
    <message>
        <source>Step On</source>
        <translation>Schrittmodus ein</translation>
    </message>
    <message>
        <source>MIDI Port:</source>
        <translation>MIDI-Port:</translation>
    </message>
    <message>
        <source>MIDI Channel:</source>
        <translation>MIDI-Kanal:</translation>
    </message>
    <message>
        <source>Lead-in meas:</source>
        <translation>Vorlauftakte:</translation>
    </message>
    <message>
        <source>Primary beat</source>
        <translation>Hauptschlag</translation>
    </message>
    <message>
        <source>Secondary beat</source>
        <translation>Nebenschlag</translation>
    </message>
    <message>
        <source>Pitch:</source>
        <translation>Tonhöhe:</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Lautstärke:</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
</context>
<context>
    <name>CMidi2ScoreDialog</name>
    <message>
        <source>MIDI To ROZ</source>
        <translation>MIDI nach ROZ</translation>
    </message>
    <message>
        <source>Staff Voicing</source>
        <translation>Stimmen der Notenzeile</translation>
    </message>
    <message>
        <source>Maximum voices</source>
        <translation>Höchstzahl der Stimmen</translation>
    </message>
    <message>
        <source>By MIDI Channel</source>
        <translation>Nach MIDI-Kanal</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>Dichte</translation>
    </message>
    <message>
        <source>Measures per System</source>
        <translation>Takte je System</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Systems per Page</source>
        <translation>Systeme je Seite</translation>
    </message>
    <message>
        <source>Quantization</source>
        <translation>Quantisierung</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>NoteOn</source>
        <translation>Note an</translation>
    </message>
    <message>
        <source>1/8 Triplet</source>
        <translation>1/8 Triole</translation>
    </message>
    <message>
        <source>1/16 Triplet</source>
        <translation>1/16 Triole</translation>
    </message>
    <message>
        <source>1/32 Triplet</source>
        <translation>1/32 Triole</translation>
    </message>
    <message>
        <source>NoteOn / NoteOff</source>
        <translation>Note an / Note aus</translation>
    </message>
    <message>
        <source>NoteOn / NoteDuration</source>
        <translation>Note an / Notendauer</translation>
    </message>
    <message>
        <source>NoteDuration</source>
        <translation>Notendauer</translation>
    </message>
    <message>
        <source>Shorten</source>
        <translation>Kürzen</translation>
    </message>
    <message>
        <source>Lengthen</source>
        <translation>Verlängern</translation>
    </message>
    <message>
        <source>Justify</source>
        <translation>Ausgleichen</translation>
    </message>
    <message>
        <source>Interpret Tuplets</source>
        <translation>N-tolen erkennen</translation>
    </message>
    <message>
        <source>Divide by Beats</source>
        <translation>Nach Zählzeiten teilen</translation>
    </message>
    <message>
        <source>Smooth Voices</source>
        <translation>Stimmen glätten</translation>
    </message>
</context>
<context>
    <name>CNewEmfDlg</name>
    <message>
        <source>New Quavermill Document</source>
        <translation>Neues Quavermill-Dokument</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Komponist</translation>
    </message>
    <message>
        <source>Part name</source>
        <translation>Name der Stimme</translation>
    </message>
    <message>
        <source>System Type in Score</source>
        <translation>Systemart der Partitur</translation>
    </message>
    <message>
        <source>+01--Solo / Part</source>
        <translation>+01--Solo / Stimme</translation>
    </message>
    <message>
        <source>+02--Piano</source>
        <translation>+02--Klavier</translation>
    </message>
    <message>
        <source>-03--Vocal, Piano</source>
        <translation>-03--Gesang, Klavier</translation>
    </message>
    <message>
        <source>-03--Solo, Piano</source>
        <translation>-03--Solo, Klavier</translation>
    </message>
    <message>
        <source>-01T-TAB</source>
        <translation>-01T-TAB</translation>
    </message>
    <message>
        <source>-02T-Guitar and TAB</source>
        <translation>-02T-Gitarre und TAB</translation>
    </message>
    <message>
        <source>-02--SA, TB</source>
        <translation>-02--SA, TB</translation>
    </message>
    <message>
        <source>-04--SA, TB, Piano</source>
        <translation>-04--SA, TB, Klavier</translation>
    </message>
    <message>
        <source>-04--S, A, T, B</source>
        <translation>-04--S, A, T, B</translation>
    </message>
    <message>
        <source>-06--S, A, T, B, Piano</source>
        <translation>-06--S, A, T, B, Klavier</translation>
    </message>
    <message>
        <source>+02--Duet</source>
        <translation>+02--Duett</translation>
    </message>
    <message>
        <source>+03--Organ</source>
        <translation>+03--Orgel</translation>
    </message>
    <message>
        <source>-04--Quartet</source>
        <translation>-04--Quartett</translation>
    </message>
    <message>
        <source>-05--Quintet</source>
        <translation>-05--Quintett</translation>
    </message>
    <message>
        <source>-11--Small Orchestra</source>
        <translation>-11--Kleines Orchester</translation>
    </message>
    <message>
        <source>-16--Orchestra</source>
        <translation>-16--Orchester</translation>
    </message>
    <message>
        <source>+01-PDrum</source>
        <translation>+01-PSchlagzeug</translation>
    </message>
    <message>
        <source>-01--Custom</source>
        <translation>-01--Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Staves per System</source>
        <translation>Notenzeilen pro System</translation>
    </message>
    <message>
        <source>Number of Systems</source>
        <translation>Anzahl der Systeme</translation>
    </message>
    <message>
        <source>Measures in System</source>
        <translation>Takte pro System</translation>
    </message>
    <message>
        <source>Staff Spacing</source>
        <translation>Abstand der Notenzeilen</translation>
    </message>
    <message>
        <source>System Spacing</source>
        <translation>Abstand der Systeme</translation>
    </message>
    <message>
        <source>Line Spacing</source>
        <translation>Linienabstand</translation>
    </message>
    <message>
        <source>Page Setup...</source>
        <translation>Seite einrichten...</translation>
    </message>
    <message>
        <source>Tempo...</source>
        <translation>Tempo...</translation>
    </message>
    <message>
        <source>Insert Clef Signs Automatically</source>
        <translation>Schlüssel automatisch einfügen</translation>
    </message>
</context>
<context>
    <name>CPageTemplateSettings</name>
    <message>
        <source>Page Margins</source>
        <translation>Seitenränder</translation>
    </message>
    <message>
        <source>Margins</source>
        <translation>Ränder</translation>
    </message>
    <message>
        <source>Top:</source>
        <translation>Oben:</translation>
    </message>
    <message>
        <source>Bottom:</source>
        <translation>Unten:</translation>
    </message>
    <message>
        <source>Left:</source>
        <translation>Links:</translation>
    </message>
    <message>
        <source>Right:</source>
        <translation>Rechts:</translation>
    </message>
    <message>
        <source>inches</source>
        <translation>Zoll</translation>
    </message>
    <message>
        <source>New Layout</source>
        <translation>Neues Layout</translation>
    </message>
    <message>
        <source>Page Layout</source>
        <translation>Seitenlayout</translation>
    </message>
    <message>
        <source>Page Width:</source>
        <translation>Seitenbreite:</translation>
    </message>
    <message>
        <source>Page Height:</source>
        <translation>Seitenhöhe:</translation>
    </message>
    <message>
        <source>Type of Page:</source>
        <translation>Papierformat:</translation>
    </message>
    <message>
        <source>Orientation:</source>
        <translation>Ausrichtung:</translation>
    </message>
    <message>
        <source>Letter (8.5 x 11 in.)</source>
        <translation>Letter (8,5 x 11 Zoll)</translation>
    </message>
    <message>
        <source>A4 (210 x 297 mm)</source>
        <translation>A4 (210 x 297 mm)</translation>
    </message>
    <message>
        <source>Legal (8.5 x 14 in.)</source>
        <translation>Legal (8,5 x 14 Zoll)</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Hochformat</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Querformat</translation>
    </message>
</context>
<context>
    <name>CTempoDlg</name>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Tempo value</source>
        <translation>Tempowert</translation>
    </message>
    <message>
        <source>Base note</source>
        <translation>Grundnote</translation>
    </message>
    <message>
        <source>eighth</source>
        <translation>Achtel</translation>
    </message>
    <message>
        <source>quarter</source>
        <translation>Viertel</translation>
    </message>
    <message>
        <source>dotted quarter</source>
        <translation>punktierte Viertel</translation>
    </message>
    <message>
        <source>half</source>
        <translation>Halbe</translation>
    </message>
    <message>
        <source>Metronome Mark Visibility</source>
        <translation>Metronomangabe sichtbar</translation>
    </message>
</context>
<context>
    <name>CEMFPrevNextWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>&lt;&lt; Prev Part</source>
        <translation>&lt;&lt; Vorige Stimme</translation>
    </message>
    <message>
        <source>&lt;&lt; Prev Page</source>
        <translation>&lt;&lt; Vorige Seite</translation>
    </message>
    <message>
        <source>&lt;&lt; Prev System</source>
        <translation>&lt;&lt; Voriges System</translation>
    </message>
    <message>
        <source>Next Part &gt;&gt;</source>
        <translation>Nächste Stimme &gt;&gt;</translation>
    </message>
    <message>
        <source>Next Page &gt;&gt;</source>
        <translation>Nächste Seite &gt;&gt;</translation>
    </message>
    <message>
        <source>Next System &gt;&gt;</source>
        <translation>Nächstes System &gt;&gt;</translation>
    </message>
</context>
<context>
    <name>CEMFSystemDlg</name>
    <message>
        <source>System Manager</source>
        <translation>Systemverwaltung</translation>
    </message>
    <message>
        <source>Add Part</source>
        <translation>Stimme hinzufügen</translation>
    </message>
    <message>
        <source>Open Instrument Templates</source>
        <translation>Instrumentvorlagen öffnen</translation>
    </message>
    <message>
        <source>Format Score</source>
        <translation>Partitur formatieren</translation>
    </message>
    <message>
        <source>Part Name</source>
        <translation>Stimmenname</translation>
    </message>
    <message>
        <source>Abbr</source>
        <translation>Abk.</translation>
    </message>
    <message>
        <source>Voice 1</source>
        <translation>Stimme 1</translation>
    </message>
    <message>
        <source>Voice 2</source>
        <translation>Stimme 2</translation>
    </message>
    <message>
        <source>Voice 3</source>
        <translation>Stimme 3</translation>
    </message>
    <message>
        <source>Voice 4</source>
        <translation>Stimme 4</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Sichtbarkeit</translation>
    </message>
    <message>
        <source>Insert Above</source>
        <translation>Oberhalb einfügen</translation>
    </message>
    <message>
        <source>Insert Below</source>
        <translation>Unterhalb einfügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Controlling System</source>
        <translation>Steuerndes System</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Super</source>
        <translation>Super</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Part names</source>
        <translation>Stimmennamen</translation>
    </message>
    <message>
        <source>Voices</source>
        <translation>Stimmen</translation>
    </message>
    <message>
        <source>Apply To</source>
        <translation>Anwenden auf</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>System +</source>
        <translation>System +</translation>
    </message>
    <message>
        <source>Score \ Part</source>
        <translation>Partitur \ Stimme</translation>
    </message>
    <message>
        <source>Super System</source>
        <translation>Supersystem</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Apply to New</source>
        <translation>Auf Neue anwenden</translation>
    </message>
</context>
<context>
    <name>CENFSpacingDlg</name>
    <message>
        <source>Spacing</source>
        <translation>Abstände</translation>
    </message>
    <message>
        <source>Part Name</source>
        <translation>Stimmenname</translation>
    </message>
    <message>
        <source>&amp;</source>
        <translation>&amp;</translation>
    </message>
    <message>
        <source>Abbr</source>
        <translation>Abk.</translation>
    </message>
    <message>
        <source>Top distance</source>
        <translation>Abstand oben</translation>
    </message>
    <message>
        <source>Bottom distance</source>
        <translation>Abstand unten</translation>
    </message>
    <message>
        <source>Line distance</source>
        <translation>Linienabstand</translation>
    </message>
    <message>
        <source>System spacing</source>
        <translation>Systemabstand</translation>
    </message>
    <message>
        <source>System Top offset</source>
        <translation>Systemversatz oben</translation>
    </message>
    <message>
        <source>Copy settings to:</source>
        <translation>Einstellungen kopieren nach:</translation>
    </message>
    <message>
        <source>Next systems</source>
        <translation>Folgende Systeme</translation>
    </message>
    <message>
        <source>All systems</source>
        <translation>Alle Systeme</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
</context>
<context>
    <name>CFormatScoreDlg</name>
    <message>
        <source>Format Score</source>
        <translation>Partitur formatieren</translation>
    </message>
    <message>
        <source>Scale entire score</source>
        <translation>Gesamte Partitur skalieren</translation>
    </message>
    <message>
        <source>Find Optimal</source>
        <translation>Optimal finden</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Set num of measures per system to</source>
        <translation>Takte pro System setzen auf</translation>
    </message>
    <message>
        <source>Setup indents</source>
        <translation>Einzüge einrichten</translation>
    </message>
    <message>
        <source>Indent of first system:</source>
        <translation>Einzug des ersten Systems:</translation>
    </message>
    <message>
        <source>inches</source>
        <translation>Zoll</translation>
    </message>
    <message>
        <source>Setup spacing</source>
        <translation>Abstände einrichten</translation>
    </message>
    <message>
        <source>Over staff:</source>
        <translation>Über dem Notensystem:</translation>
    </message>
    <message>
        <source>Below staff:</source>
        <translation>Unter dem Notensystem:</translation>
    </message>
    <message>
        <source>Between systems:</source>
        <translation>Zwischen den Systemen:</translation>
    </message>
    <message>
        <source>Open Page Setup</source>
        <translation>Seite einrichten öffnen</translation>
    </message>
    <message>
        <source>Fit to page</source>
        <translation>An Seite anpassen</translation>
    </message>
    <message>
        <source>Apply punctuation</source>
        <translation>Interpunktion anwenden</translation>
    </message>
</context>
<context>
    <name>CRelinkDlg</name>
    <message>
        <source>Re-link parts</source>
        <translation>Stimmen neu verknüpfen</translation>
    </message>
    <message>
        <source>Part name </source>
        <translation>Stimmenname </translation>
    </message>
    <message>
        <source>Abbr</source>
        <translation>Abk.</translation>
    </message>
    <message>
        <source>Apply to</source>
        <translation>Anwenden auf</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>System +</source>
        <translation>System +</translation>
    </message>
    <message>
        <source>Merge with</source>
        <translation>Verbinden mit</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Sichtbarkeit</translation>
    </message>
</context>
<context>
    <name>CSummaryAfterRecogDlg</name>
    <message>
        <source>System Report</source>
        <translation>Systembericht</translation>
    </message>
    <message>
        <source>Do not show System Reports anymore</source>
        <translation>Systemberichte nicht mehr anzeigen</translation>
    </message>
</context>
<context>
    <name>CTaskDlg</name>
    <message>
        <source>Quavermill Task Window</source>
        <translation>Quavermill-Aufgabenfenster</translation>
    </message>
    <message>
        <source>Task Window</source>
        <translation>Aufgabenfenster</translation>
    </message>
    <message>
        <source>Open recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Scan Music</source>
        <translation>Noten scannen</translation>
    </message>
    <message>
        <source>Browse Files</source>
        <translation>Dateien durchsuchen</translation>
    </message>
    <message>
        <source>Recognition</source>
        <translation>Erkennung</translation>
    </message>
    <message>
        <source>Image Editor</source>
        <translation>Bildeditor</translation>
    </message>
    <message>
        <source>New Score</source>
        <translation>Neue Partitur</translation>
    </message>
    <message>
        <source>Import MIDI File</source>
        <translation>MIDI-Datei importieren</translation>
    </message>
    <message>
        <source>Open at any time with </source>
        <translation>Jederzeit zu öffnen mit </translation>
    </message>
</context>
<context>
    <name>CHelpWindow</name>
    <message>
        <source>%1 is not installed with the program.</source>
        <translation>%1 ist nicht mit dem Programm installiert.</translation>
    </message>
    <message>
        <source>Find in the page</source>
        <translation>Auf der Seite suchen</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Manual Page</source>
        <translation>Handbuchseite</translation>
    </message>
    <message>
        <source>Quavermill Help</source>
        <translation>Quavermill-Hilfe</translation>
    </message>
    <message>
        <source>Read Me</source>
        <translation>Lies mich</translation>
    </message>
</context>
<context>
    <name>CToolSearchWidget</name>
    <message>
        <source>Tool Search</source>
        <translation>Werkzeugsuche</translation>
    </message>
</context>
<context>
    <name>CWelcomeDlg</name>
    <message>
        <source>Welcome</source>
        <translation>Willkommen</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;span style=&quot; font-weight:700;&quot;&gt;Welcome to Quavermill 64 ZR&lt;/span&gt;&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;span style=&quot; font-weight:700;&quot;&gt;Willkommen bei Quavermill 64 ZR&lt;/span&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>For Quavermill’s Online Help system, choose an option:</source>
        <translation>Für die Online-Hilfe von Quavermill wählen Sie bitte:</translation>
    </message>
    <message>
        <source>Getting started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>Table of Contents</source>
        <translation>Inhaltsverzeichnis</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastaturbefehle</translation>
    </message>
    <message>
        <source>TIP: Go to HELP menu for these and other options.</source>
        <translation>TIPP: Diese und weitere Möglichkeiten finden Sie im Menü HILFE.</translation>
    </message>
    <message>
        <source>Don’t show this window again</source>
        <translation>Dieses Fenster nicht mehr anzeigen</translation>
    </message>
</context>
<context>
    <name>PropertiesPlaybackPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Time Signature</source>
        <translation>Taktart</translation>
    </message>
    <message>
        <source>Lock to Time Signature:</source>
        <translation>An die Taktart binden:</translation>
    </message>
    <message>
        <source>Swing</source>
        <translation>Swing</translation>
    </message>
    <message>
        <source>Swing pairs of beamed notes</source>
        <translation>Paare gebalkter Noten mit Swing spielen</translation>
    </message>
    <message>
        <source>Randomizer</source>
        <translation>Zufallsgenerator</translation>
    </message>
    <message>
        <source>Modify start time and velocity randomly</source>
        <translation>Startzeit und Anschlagstärke zufällig verändern</translation>
    </message>
    <message>
        <source>Start time:</source>
        <translation>Startzeit:</translation>
    </message>
    <message>
        <source>5%</source>
        <translation>5%</translation>
    </message>
    <message>
        <source>Velocity:</source>
        <translation>Anschlagstärke:</translation>
    </message>
    <message>
        <source>15%</source>
        <translation>15%</translation>
    </message>
    <message>
        <source>Dynamics</source>
        <translation>Dynamik</translation>
    </message>
    <message>
        <source>Apply all dynamics to Active Staffline only</source>
        <translation>Alle Dynamikangaben nur auf die aktive Notenzeile anwenden</translation>
    </message>
</context>
<context>
    <name>PropertiesScanningPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Select Scanner Driver</source>
        <translation>Scannertreiber wählen</translation>
    </message>
</context>
<context>
    <name>PropertiesScorePage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Triplet</source>
        <translation>Triole</translation>
    </message>
    <message>
        <source>Triplet Angle</source>
        <translation>Winkel der Triolenklammer</translation>
    </message>
    <message>
        <source>Inside Bracket</source>
        <translation>Innerhalb der Klammer</translation>
    </message>
    <message>
        <source>Ottavas</source>
        <translation>Oktavierungen</translation>
    </message>
    <message>
        <source>Font name</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Size (in %)</source>
        <translation>Größe (in %)</translation>
    </message>
    <message>
        <source>Overlap mode</source>
        <translation>Überlappungsmodus</translation>
    </message>
    <message>
        <source>Overlap notes</source>
        <translation>Noten überlappen</translation>
    </message>
</context>
<context>
    <name>PropertiesSystemPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Part names</source>
        <translation>Stimmennamen</translation>
    </message>
    <message>
        <source>Show part names:</source>
        <translation>Stimmennamen zeigen:</translation>
    </message>
    <message>
        <source>Measure numbers</source>
        <translation>Taktnummern</translation>
    </message>
    <message>
        <source>Number first measure</source>
        <translation>Ersten Takt nummerieren</translation>
    </message>
    <message>
        <source>Starting number</source>
        <translation>Startnummer</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Clefs</source>
        <translation>Notenschlüssel</translation>
    </message>
    <message>
        <source>Show clefs</source>
        <translation>Notenschlüssel zeigen</translation>
    </message>
    <message>
        <source>Lyric</source>
        <translation>Liedtext</translation>
    </message>
    <message>
        <source>Lyric Appearance</source>
        <translation>Darstellung des Liedtexts</translation>
    </message>
    <message>
        <source>Cross-staff voicing</source>
        <translation>Stimmführung über Notenzeilen</translation>
    </message>
    <message>
        <source>Line style</source>
        <translation>Linienart</translation>
    </message>
    <message>
        <source>Auto-spacing</source>
        <translation>Automatische Abstände</translation>
    </message>
    <message>
        <source>Constrain measure widths</source>
        <translation>Taktbreiten beibehalten</translation>
    </message>
    <message>
        <source>Editing</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Minimize reformatting</source>
        <translation>Neuformatierung gering halten</translation>
    </message>
    <message>
        <source>Display Rhythmic Errors</source>
        <translation>Rhythmische Fehler anzeigen</translation>
    </message>
    <message>
        <source>Suggest Auto-tuplets</source>
        <translation>Automatische N-tolen vorschlagen</translation>
    </message>
</context>
<context>
    <name>PropertiesTabulaturePage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Tablature</source>
        <translation>Tabulatur</translation>
    </message>
    <message>
        <source>Print note values</source>
        <translation>Notenwerte drucken</translation>
    </message>
    <message>
        <source>TAB Number Timer (in sec.)</source>
        <translation>Zeitgeber für TAB-Ziffern (in s)</translation>
    </message>
</context>
<context>
    <name>PropertiesTextSymbolsPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Text symbols</source>
        <translation>Textsymbole</translation>
    </message>
    <message>
        <source>Font name:</source>
        <translation>Schriftart:</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Size (in %)</source>
        <translation>Größe (in %)</translation>
    </message>
    <message>
        <source>Multimeasure rests</source>
        <translation>Mehrtaktpausen</translation>
    </message>
    <message>
        <source>Tuplets</source>
        <translation>N-tolen</translation>
    </message>
    <message>
        <source>Dynamics</source>
        <translation>Dynamik</translation>
    </message>
    <message>
        <source>Coda markings</source>
        <translation>Coda-Zeichen</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>Vortragsbezeichnung</translation>
    </message>
    <message>
        <source>Measure numbers</source>
        <translation>Taktnummern</translation>
    </message>
    <message>
        <source>Text styles</source>
        <translation>Textstile</translation>
    </message>
</context>
<context>
    <name>PropertiesUIPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Keep Playback Console open</source>
        <translation>Wiedergabekonsole geöffnet lassen</translation>
    </message>
    <message>
        <source>Do not open floating Mini Console after new file is created</source>
        <translation>Schwebende Mini-Konsole nach dem Anlegen einer neuen Datei nicht öffnen</translation>
    </message>
    <message>
        <source>Score editing</source>
        <translation>Partiturbearbeitung</translation>
    </message>
    <message>
        <source>View mode</source>
        <translation>Ansichtsmodus</translation>
    </message>
    <message>
        <source>View pane</source>
        <translation>Ansichtsbereich</translation>
    </message>
    <message>
        <source>Show active staff</source>
        <translation>Aktive Notenzeile zeigen</translation>
    </message>
    <message>
        <source>Show margins</source>
        <translation>Ränder zeigen</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Überlagerung</translation>
    </message>
    <message>
        <source>Suppress auto-open of Symbol Selector</source>
        <translation>Symbolauswahl nicht automatisch öffnen</translation>
    </message>
    <message>
        <source>Starting program</source>
        <translation>Programmstart</translation>
    </message>
    <message>
        <source>Show Task Window on Start</source>
        <translation>Aufgabenfenster beim Start zeigen</translation>
    </message>
    <message>
        <source>Recognition</source>
        <translation>Erkennung</translation>
    </message>
    <message>
        <source>Show summary after recognition</source>
        <translation>Nach der Erkennung eine Zusammenfassung zeigen</translation>
    </message>
    <message>
        <source>Show &apos;Save as&apos; dialog after recognition</source>
        <translation>Nach der Erkennung den Dialog &apos;Speichern unter&apos; zeigen</translation>
    </message>
    <message>
        <source>Unify Signatures after Recognition</source>
        <translation>Nach der Erkennung Vorzeichen vereinheitlichen</translation>
    </message>
    <message>
        <source>Recognize Tab and Percussion (Default)</source>
        <translation>Tabulatur und Schlagzeug erkennen (Standard)</translation>
    </message>
    <message>
        <source>Show chord names only (no frets)</source>
        <translation>Nur Akkordnamen zeigen (ohne Griffbilder)</translation>
    </message>
</context>
<context>
    <name>CPropertiesManagerDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Page text</source>
        <translation>Seitentext</translation>
    </message>
</context>
<context>
    <name>CDialogPropertiesManager</name>
    <message>
        <source>The language change will take effect after restart.</source>
        <translation>Die Änderung der Sprache wird nach einem Neustart wirksam.</translation>
    </message>
</context>
<context>
    <name>PropertiesAutosavePage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Save rule</source>
        <translation>Speicherregel</translation>
    </message>
    <message>
        <source>Every</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>mins</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>actions</source>
        <translation>Aktionen</translation>
    </message>
</context>
<context>
    <name>PropertiesDisplayPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Display units</source>
        <translation>Anzeigeeinheiten</translation>
    </message>
    <message>
        <source>Page units</source>
        <translation>Seiteneinheiten</translation>
    </message>
    <message>
        <source>Zoom calibration</source>
        <translation>Zoom-Kalibrierung</translation>
    </message>
    <message>
        <source>Please measure the line above and provide its length in the box below.</source>
        <translation>Bitte messen Sie die Linie oben und geben Sie ihre Länge im Feld unten ein.</translation>
    </message>
    <message>
        <source>This will make the score appear on the screen with the same size as on the printed paper</source>
        <translation>Damit erscheint die Partitur auf dem Bildschirm in derselben Größe wie auf dem gedruckten Papier</translation>
    </message>
</context>
<context>
    <name>PropertiesColorPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Score colors</source>
        <translation>Partiturfarben</translation>
    </message>
    <message>
        <source>Default color</source>
        <translation>Standardfarbe</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>1st voice</source>
        <translation>1. Stimme</translation>
    </message>
    <message>
        <source>2nd voice</source>
        <translation>2. Stimme</translation>
    </message>
    <message>
        <source>3rd voice</source>
        <translation>3. Stimme</translation>
    </message>
    <message>
        <source>4th voice</source>
        <translation>4. Stimme</translation>
    </message>
    <message>
        <source>Hidden symbol</source>
        <translation>Verborgenes Symbol</translation>
    </message>
    <message>
        <source>Margins</source>
        <translation>Ränder</translation>
    </message>
    <message>
        <source>Slurs (Legatos)</source>
        <translation>Bögen (Legatos)</translation>
    </message>
    <message>
        <source>1st hidden voice</source>
        <translation>1. verborgene Stimme</translation>
    </message>
    <message>
        <source>2nd hidden voice</source>
        <translation>2. verborgene Stimme</translation>
    </message>
    <message>
        <source>3rd hidden voice</source>
        <translation>3. verborgene Stimme</translation>
    </message>
    <message>
        <source>4th hidden voice</source>
        <translation>4. verborgene Stimme</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Ausgewählt</translation>
    </message>
    <message>
        <source>Selected measure</source>
        <translation>Ausgewählter Takt</translation>
    </message>
    <message>
        <source>Highlighted</source>
        <translation>Hervorgehoben</translation>
    </message>
    <message>
        <source>Highlighted Vert. Event</source>
        <translation>Hervorgehobenes vert. Ereignis</translation>
    </message>
    <message>
        <source>ROZ page background</source>
        <translation>ROZ-Seitenhintergrund</translation>
    </message>
    <message>
        <source>Image page background</source>
        <translation>Bildseitenhintergrund</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Print colors</source>
        <translation>Farben drucken</translation>
    </message>
</context>
<context>
    <name>PropertiesChordSymbolsPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Chord Symbol Appearance:</source>
        <translation>Darstellung der Akkordsymbole:</translation>
    </message>
    <message>
        <source>Long tonality chord names</source>
        <translation>Lange Tonartnamen in Akkorden</translation>
    </message>
    <message>
        <source>Guitar chords scale (in %)</source>
        <translation>Größe der Gitarrengriffe (in %)</translation>
    </message>
    <message>
        <source>Chord name</source>
        <translation>Akkordname</translation>
    </message>
    <message>
        <source>Font name</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Size (in %)</source>
        <translation>Größe (in %)</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
</context>
<context>
    <name>PropertiesDynamicsPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Hairpins</source>
        <translation>Gabeln</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Anfang</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Crescendo</source>
        <translation>Crescendo</translation>
    </message>
    <message>
        <source>Decrescendo</source>
        <translation>Decrescendo</translation>
    </message>
    <message>
        <source>Dynamics Marks</source>
        <translation>Dynamikzeichen</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>PropertiesKaraokePage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>In light mode</source>
        <translation>Im hellen Modus</translation>
    </message>
    <message>
        <source>In dark mode</source>
        <translation>Im dunklen Modus</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Current lyrics</source>
        <translation>Aktueller Liedtext</translation>
    </message>
    <message>
        <source>Lyric text</source>
        <translation>Liedtext</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Show dashes and underlines</source>
        <translation>Bindestriche und Unterstriche zeigen</translation>
    </message>
    <message>
        <source>Ball frequency</source>
        <translation>Ballfrequenz</translation>
    </message>
    <message>
        <source>Scroll lyrics</source>
        <translation>Liedtext rollen</translation>
    </message>
    <message>
        <source>Text size</source>
        <translation>Textgröße</translation>
    </message>
    <message>
        <source>Scroll ball</source>
        <translation>Ball rollen</translation>
    </message>
</context>
<context>
    <name>PropertiesMidiPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>MIDI Instrument defaults</source>
        <translation>MIDI-Standardinstrumente</translation>
    </message>
    <message>
        <source>Staves per system</source>
        <translation>Notenzeilen pro System</translation>
    </message>
    <message>
        <source>Top staff</source>
        <translation>Oberste Notenzeile</translation>
    </message>
    <message>
        <source>2nd staff</source>
        <translation>2. Notenzeile</translation>
    </message>
    <message>
        <source>3rd staff</source>
        <translation>3. Notenzeile</translation>
    </message>
    <message>
        <source>4th staff</source>
        <translation>4. Notenzeile</translation>
    </message>
    <message>
        <source>1 part / system</source>
        <translation>1 Stimme / System</translation>
    </message>
    <message>
        <source>2 parts / system</source>
        <translation>2 Stimmen / System</translation>
    </message>
    <message>
        <source>3 parts / system</source>
        <translation>3 Stimmen / System</translation>
    </message>
    <message>
        <source>4 parts / system</source>
        <translation>4 Stimmen / System</translation>
    </message>
    <message>
        <source>Channel colors</source>
        <translation>Kanalfarben</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Channel 1</source>
        <translation>Kanal 1</translation>
    </message>
    <message>
        <source>Channel 2</source>
        <translation>Kanal 2</translation>
    </message>
    <message>
        <source>Channel 3</source>
        <translation>Kanal 3</translation>
    </message>
    <message>
        <source>Channel 4</source>
        <translation>Kanal 4</translation>
    </message>
    <message>
        <source>Channel 5</source>
        <translation>Kanal 5</translation>
    </message>
    <message>
        <source>Channel 6</source>
        <translation>Kanal 6</translation>
    </message>
    <message>
        <source>Channel 7</source>
        <translation>Kanal 7</translation>
    </message>
    <message>
        <source>Channel 8</source>
        <translation>Kanal 8</translation>
    </message>
    <message>
        <source>Channel 9</source>
        <translation>Kanal 9</translation>
    </message>
    <message>
        <source>Channel 10</source>
        <translation>Kanal 10</translation>
    </message>
    <message>
        <source>Channel 11</source>
        <translation>Kanal 11</translation>
    </message>
    <message>
        <source>Channel 12</source>
        <translation>Kanal 12</translation>
    </message>
    <message>
        <source>Channel 13</source>
        <translation>Kanal 13</translation>
    </message>
    <message>
        <source>Channel 14</source>
        <translation>Kanal 14</translation>
    </message>
    <message>
        <source>Channel 15</source>
        <translation>Kanal 15</translation>
    </message>
    <message>
        <source>Channel 16</source>
        <translation>Kanal 16</translation>
    </message>
</context>
<context>
    <name>PropertiesMP3ExportPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>MP3 Export</source>
        <translation>MP3-Export</translation>
    </message>
    <message>
        <source>Channeling</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
</context>
<context>
    <name>PropertiesPageNumPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Page numbers</source>
        <translation>Seitenzahlen</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Horizontal position</source>
        <translation>Horizontale Position</translation>
    </message>
    <message>
        <source>Vertical position</source>
        <translation>Vertikale Position</translation>
    </message>
    <message>
        <source>Set beginning page number</source>
        <translation>Erste Seitenzahl festlegen</translation>
    </message>
</context>
<context>
    <name>PropertiesNotificationsPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>System Manager and Part Linking</source>
        <translation>Systemverwaltung und Stimmenverknüpfung</translation>
    </message>
    <message>
        <source>When any 'previous' or 'next' button is selected</source>
        <translation>Wenn eine Schaltfläche 'Zurück' oder 'Weiter' gewählt wird</translation>
    </message>
    <message>
        <source>Show warning when data can be lost</source>
        <translation>Warnen, wenn Daten verloren gehen können</translation>
    </message>
    <message>
        <source>Score Editing</source>
        <translation>Partiturbearbeitung</translation>
    </message>
    <message>
        <source>Show paste options dialog before pasting</source>
        <translation>Vor dem Einfügen den Dialog der Einfügeoptionen zeigen</translation>
    </message>
    <message>
        <source>Show notification for hidden symbols</source>
        <translation>Hinweis für verborgene Symbole zeigen</translation>
    </message>
    <message>
        <source>Notify if changing staff properties will cause losing data</source>
        <translation>Hinweisen, wenn Änderungen der Notenzeileneigenschaften Daten verlieren</translation>
    </message>
    <message>
        <source>Midi writing</source>
        <translation>MIDI schreiben</translation>
    </message>
    <message>
        <source>Write midi</source>
        <translation>MIDI schreiben</translation>
    </message>
    <message>
        <source>Ask about midi writing format</source>
        <translation>Nach dem MIDI-Schreibformat fragen</translation>
    </message>
    <message>
        <source>Score structure</source>
        <translation>Partiturstruktur</translation>
    </message>
    <message>
        <source>Warn while trying to move voice from one part to another</source>
        <translation>Warnen beim Verschieben einer Stimme in einen anderen Part</translation>
    </message>
</context>
<context>
    <name>PropertiesPageTypePage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Page type default settings</source>
        <translation>Standardeinstellungen des Seitentyps</translation>
    </message>
    <message>
        <source>Default page type</source>
        <translation>Standard-Seitentyp</translation>
    </message>
    <message>
        <source>Default page orientation</source>
        <translation>Standard-Seitenausrichtung</translation>
    </message>
    <message>
        <source>Printing and MusicXML output</source>
        <translation>Drucken und MusicXML-Ausgabe</translation>
    </message>
    <message>
        <source>Center music on page</source>
        <translation>Noten auf der Seite zentrieren</translation>
    </message>
</context>
<context>
    <name>CFluidSynthSoundfontsLibraryDlg</name>
    <message>
        <source>Soundfonts Library</source>
        <translation>Soundfont-Bibliothek</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>CCdWriterPropertiesDlg</name>
    <message>
        <source>CD Writer Properties</source>
        <translation>Eigenschaften des CD-Brenners</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
</context>
<context>
    <name>CVstPlaybackSetupDialog</name>
    <message>
        <source>VST Playback Setup</source>
        <translation>VST-Wiedergabe einrichten</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Default Plugins</source>
        <translation>Standard-Plug-ins</translation>
    </message>
</context>
<context>
    <name>CNativePluginsManagerWidget</name>
    <message>
        <source>Native Plugins Manager</source>
        <translation>Plug-in-Verwaltung</translation>
    </message>
    <message>
        <source>Plug-in Library</source>
        <translation>Plug-in-Bibliothek</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
</context>
<context>
    <name>CVstPluginsManageWidget</name>
    <message>
        <source>Your selection wasn’t added. Only valid VST instrument plug-ins are accepted.</source>
        <translation>Ihre Auswahl wurde nicht hinzugefügt. Nur gültige VST-Instrumenten-Plug-ins werden angenommen.</translation>
    </message>
</context>
<context>
    <name>CVstEditorWnd</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
</context>
<context>
    <name>CMidiDeviceDlg</name>
    <message>
        <source>Playback Setup</source>
        <translation>Wiedergabe-Einstellungen</translation>
    </message>
    <message>
        <source>Refresh Midi Devices</source>
        <translation>MIDI-Geräte aktualisieren</translation>
    </message>
    <message>
        <source>MIDI Port</source>
        <translation>MIDI-Port</translation>
    </message>
    <message>
        <source>Sound Source</source>
        <translation>Klangquelle</translation>
    </message>
    <message>
        <source>Settings:</source>
        <translation>Einstellungen:</translation>
    </message>
</context>
<context>
    <name>CMidiDeviceDialog</name>
    <message>
        <source>The plug-in you selected didn’t work for some reason. Pleased try another plug-in. There are lots of them out there.</source>
        <translation>Das gewählte Plug-in hat aus irgendeinem Grund nicht funktioniert. Bitte versuchen Sie ein anderes Plug-in; es gibt viele davon.</translation>
    </message>
</context>
<context>
    <name>CFluidSynthPlaybackSetupWidget</name>
    <message>
        <source>FluidSynth Playback Setup</source>
        <translation>FluidSynth-Wiedergabe einrichten</translation>
    </message>
    <message>
        <source>Synth settings</source>
        <translation>Synthesizer</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Midi bank select</source>
        <translation>MIDI-Bankauswahl</translation>
    </message>
    <message>
        <source>Soundfont</source>
        <translation>Soundfont</translation>
    </message>
    <message>
        <source>Open Soundfonts Library</source>
        <translation>Soundfont-Bibliothek öffnen</translation>
    </message>
    <message>
        <source>Chorus</source>
        <translation>Chorus</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Tiefe</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Pegel</translation>
    </message>
    <message>
        <source>Voices</source>
        <translation>Stimmen</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Einschalten</translation>
    </message>
</context>
<context>
    <name>CKeySignaturePropertiesDlg</name>
    <message>
        <source>Key Signature properties</source>
        <translation>Eigenschaften der Tonart</translation>
    </message>
    <message>
        <source>Signature type:</source>
        <translation>Vorzeichnung:</translation>
    </message>
    <message>
        <source>Don&apos;t show key change at the end of staff.</source>
        <translation>Tonartwechsel nicht am Ende der Notenzeile anzeigen.</translation>
    </message>
</context>
<context>
    <name>CTimeSignaturePropertiesDlg</name>
    <message>
        <source>Time Signature properties</source>
        <translation>Eigenschaften der Taktart</translation>
    </message>
    <message>
        <source>Signature type:</source>
        <translation>Taktart:</translation>
    </message>
    <message>
        <source>Don&apos;t show signature change at the end of system.</source>
        <translation>Taktwechsel nicht am Ende des Systems anzeigen.</translation>
    </message>
</context>
<context>
    <name>CTupletPropertiesDlg</name>
    <message>
        <source>Tuplet Properties</source>
        <translation>Eigenschaften der N-tole</translation>
    </message>
    <message>
        <source>Division</source>
        <translation>Teilung</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Apply to:</source>
        <translation>Anwenden auf:</translation>
    </message>
    <message>
        <source>Value Number</source>
        <translation>Wertzahl</translation>
    </message>
    <message>
        <source>Only this symbol</source>
        <translation>Nur dieses Symbol</translation>
    </message>
    <message>
        <source>All symbols</source>
        <translation>Alle Symbole</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>All subsequent symbols</source>
        <translation>Alle folgenden Symbole</translation>
    </message>
</context>
<context>
    <name>CTrillPropDlg</name>
    <message>
        <source>Trill Properties</source>
        <translation>Triller-Eigenschaften</translation>
    </message>
    <message>
        <source>Permutation Level</source>
        <translation>Permutationsstufe</translation>
    </message>
    <message>
        <source>4th</source>
        <translation>4tel</translation>
    </message>
    <message>
        <source>8th</source>
        <translation>8tel</translation>
    </message>
    <message>
        <source>16th</source>
        <translation>16tel</translation>
    </message>
    <message>
        <source>32nd</source>
        <translation>32tel</translation>
    </message>
    <message>
        <source>64th</source>
        <translation>64tel</translation>
    </message>
    <message>
        <source>128th</source>
        <translation>128tel</translation>
    </message>
    <message>
        <source>Examples:</source>
        <translation>Beispiele:</translation>
    </message>
    <message>
        <source>Whole note</source>
        <translation>Ganze Note</translation>
    </message>
    <message>
        <source>Half note</source>
        <translation>Halbe Note</translation>
    </message>
    <message>
        <source>Quarter note</source>
        <translation>Viertelnote</translation>
    </message>
    <message>
        <source>will create</source>
        <translation>erzeugt</translation>
    </message>
    <message>
        <source>subnotes.</source>
        <translation>Unternoten.</translation>
    </message>
    <message>
        <source>Eighth note</source>
        <translation>Achtelnote</translation>
    </message>
    <message>
        <source>Back to default</source>
        <translation>Zurück zum Standard</translation>
    </message>
    <message>
        <source>Apply this settings to all trills</source>
        <translation>Diese Einstellungen auf alle Triller anwenden</translation>
    </message>
    <message>
        <source>Apply these settings for all future files?</source>
        <translation>Diese Einstellungen für alle künftigen Dateien verwenden?</translation>
    </message>
    <message>
        <source>Reset Defaults</source>
        <translation>Standardwerte wiederherstellen</translation>
    </message>
</context>
<context>
    <name>CArpeggioPropDlg</name>
    <message>
        <source>Arpeggio properties</source>
        <translation>Arpeggio-Eigenschaften</translation>
    </message>
    <message>
        <source>Don&apos;t play
arpeggio</source>
        <translation>Arpeggio nicht
spielen</translation>
    </message>
    <message>
        <source>Half duration
arpeggio</source>
        <translation>Arpeggio über die
halbe Dauer</translation>
    </message>
    <message>
        <source>Full duration
arpeggio</source>
        <translation>Arpeggio über die
ganze Dauer</translation>
    </message>
    <message>
        <source>Back to default</source>
        <translation>Zurück zum Standard</translation>
    </message>
    <message>
        <source>Apply these settings to all arpeggios</source>
        <translation>Diese Einstellungen auf alle Arpeggien anwenden</translation>
    </message>
    <message>
        <source>Apply these settings for all future files?</source>
        <translation>Diese Einstellungen für alle künftigen Dateien verwenden?</translation>
    </message>
    <message>
        <source>Reset Defaults</source>
        <translation>Standardwerte wiederherstellen</translation>
    </message>
</context>
<context>
    <name>CDynaChunkPropDlg</name>
    <message>
        <source>Start</source>
        <translation>Anfang</translation>
    </message>
    <message>
        <source>Ending</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Back to default</source>
        <translation>Zurück zum Standard</translation>
    </message>
    <message>
        <source>Uncommon name:</source>
        <translation>Eigener Name:</translation>
    </message>
    <message>
        <source>(leave empty for default)</source>
        <translation>(leer lassen für den Standard)</translation>
    </message>
    <message>
        <source>Apply these settings for all future files?</source>
        <translation>Diese Einstellungen für alle künftigen Dateien verwenden?</translation>
    </message>
    <message>
        <source>Reset Defaults</source>
        <translation>Standardwerte wiederherstellen</translation>
    </message>
</context>
<context>
    <name>CStemPropDlg</name>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Dots:</source>
        <translation>Punkte:</translation>
    </message>
    <message>
        <source>Longa</source>
        <translation>Longa</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Doppelt</translation>
    </message>
    <message>
        <source>Whole</source>
        <translation>Ganze</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Default half-beam direction:</source>
        <translation>Standardrichtung des Halbbalkens:</translation>
    </message>
    <message>
        <source>Left beam</source>
        <translation>Balken links</translation>
    </message>
    <message>
        <source>Right beam</source>
        <translation>Balken rechts</translation>
    </message>
    <message>
        <source>Note head type:</source>
        <translation>Notenkopfart:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Full triangle</source>
        <translation>Volles Dreieck</translation>
    </message>
    <message>
        <source>Empty Triangle</source>
        <translation>Leeres Dreieck</translation>
    </message>
    <message>
        <source>Full Diamond</source>
        <translation>Volle Raute</translation>
    </message>
    <message>
        <source>Empty Diamond</source>
        <translation>Leere Raute</translation>
    </message>
    <message>
        <source>Full slash</source>
        <translation>Voller Schrägstrich</translation>
    </message>
    <message>
        <source>Empty slash</source>
        <translation>Leerer Schrägstrich</translation>
    </message>
    <message>
        <source>Full square</source>
        <translation>Volles Quadrat</translation>
    </message>
    <message>
        <source>Empty square</source>
        <translation>Leeres Quadrat</translation>
    </message>
    <message>
        <source>Circled X</source>
        <translation>X im Kreis</translation>
    </message>
    <message>
        <source>Full inverted triangle</source>
        <translation>Volles umgekehrtes Dreieck</translation>
    </message>
    <message>
        <source>Empty inverted triangle</source>
        <translation>Leeres umgekehrtes Dreieck</translation>
    </message>
    <message>
        <source>Full arrow up</source>
        <translation>Voller Pfeil nach oben</translation>
    </message>
    <message>
        <source>Empty arrow up</source>
        <translation>Leerer Pfeil nach oben</translation>
    </message>
    <message>
        <source>Full arrow down</source>
        <translation>Voller Pfeil nach unten</translation>
    </message>
    <message>
        <source>Empty arrow down</source>
        <translation>Leerer Pfeil nach unten</translation>
    </message>
    <message>
        <source>Full slashed</source>
        <translation>Voll, durchgestrichen</translation>
    </message>
    <message>
        <source>Empty slashed</source>
        <translation>Leer, durchgestrichen</translation>
    </message>
    <message>
        <source>Full back slashed</source>
        <translation>Voll, rückwärts durchgestrichen</translation>
    </message>
    <message>
        <source>Empty back slashed</source>
        <translation>Leer, rückwärts durchgestrichen</translation>
    </message>
    <message>
        <source>Full cluster</source>
        <translation>Voller Cluster</translation>
    </message>
    <message>
        <source>Empty cluster</source>
        <translation>Leerer Cluster</translation>
    </message>
    <message>
        <source>Full re</source>
        <translation>Volles Re</translation>
    </message>
    <message>
        <source>Empty re</source>
        <translation>Leeres Re</translation>
    </message>
    <message>
        <source>Full fa</source>
        <translation>Volles Fa</translation>
    </message>
    <message>
        <source>Empty fa</source>
        <translation>Leeres Fa</translation>
    </message>
    <message>
        <source>Full ti</source>
        <translation>Volles Ti</translation>
    </message>
    <message>
        <source>Empty ti</source>
        <translation>Leeres Ti</translation>
    </message>
    <message>
        <source>Empty normal</source>
        <translation>Normal, leer</translation>
    </message>
    <message>
        <source>No head</source>
        <translation>Ohne Kopf</translation>
    </message>
    <message>
        <source>Apply to all similar note values</source>
        <translation>Auf alle gleichen Notenwerte anwenden</translation>
    </message>
    <message>
        <source>Apply to selected notes</source>
        <translation>Auf die ausgewählten Noten anwenden</translation>
    </message>
    <message>
        <source>Up:</source>
        <translation>Oben:</translation>
    </message>
    <message>
        <source>Down:</source>
        <translation>Unten:</translation>
    </message>
    <message>
        <source>Sharp</source>
        <translation>Kreuz</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Be</translation>
    </message>
    <message>
        <source>Natural</source>
        <translation>Auflösungszeichen</translation>
    </message>
    <message>
        <source>Don't use</source>
        <translation>Nicht verwenden</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Auf alle anwenden</translation>
    </message>
    <message>
        <source>Reset defaults</source>
        <translation>Standardwerte wiederherstellen</translation>
    </message>
    <message>
        <source>Back to default</source>
        <translation>Zurück zum Standard</translation>
    </message>
    <message>
        <source>Apply these settings for all future files.</source>
        <translation>Diese Einstellungen für alle künftigen Dateien verwenden.</translation>
    </message>
</context>
<context>
    <name>CAltEndRepDlg</name>
    <message>
        <source>Repeats</source>
        <translation>Wiederholungen</translation>
    </message>
    <message>
        <source>Select Ending Sequence.</source>
        <translation>Wählen Sie die Durchgänge dieses Schlusses.</translation>
    </message>
</context>
<context>
    <name>CBarlinePropertiesDlg</name>
    <message>
        <source>Measure Properties</source>
        <translation>Takteigenschaften</translation>
    </message>
    <message>
        <source>Properties:</source>
        <translation>Eigenschaften:</translation>
    </message>
    <message>
        <source>Make invisible</source>
        <translation>Unsichtbar machen</translation>
    </message>
    <message>
        <source>Page layout:</source>
        <translation>Seitenumbruch:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Break page at this barline</source>
        <translation>Seite an diesem Taktstrich umbrechen</translation>
    </message>
    <message>
        <source>Never break system at this barline</source>
        <translation>System an diesem Taktstrich nie umbrechen</translation>
    </message>
    <message>
        <source>Break system at this barline</source>
        <translation>System an diesem Taktstrich umbrechen</translation>
    </message>
    <message>
        <source>Repeat Section:</source>
        <translation>Abschnitt wiederholen:</translation>
    </message>
    <message>
        <source>2 (Default)</source>
        <translation>2 (Standard)</translation>
    </message>
    <message>
        <source>Playback:</source>
        <translation>Wiedergabe:</translation>
    </message>
    <message>
        <source>Current Time Signature</source>
        <translation>Aktuelle Taktart</translation>
    </message>
    <message>
        <source>As written</source>
        <translation>Wie notiert</translation>
    </message>
    <message>
        <source>(number of beats in measure)</source>
        <translation>(Anzahl der Schläge im Takt)</translation>
    </message>
    <message>
        <source>Actions:</source>
        <translation>Aktionen:</translation>
    </message>
    <message>
        <source>Split Systems</source>
        <translation>Systeme teilen</translation>
    </message>
</context>
<context>
    <name>CStaffPropDlg</name>
    <message>
        <source>Staff properties</source>
        <translation>Notenzeileneigenschaften</translation>
    </message>
    <message>
        <source>Part name:</source>
        <translation>Stimmenname:</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Sichtbarkeit</translation>
    </message>
    <message>
        <source>Hide Staff</source>
        <translation>Notenzeile ausblenden</translation>
    </message>
    <message>
        <source>Show Staff</source>
        <translation>Notenzeile einblenden</translation>
    </message>
    <message>
        <source>Apply staff type</source>
        <translation>Notenzeilentyp anwenden</translation>
    </message>
    <message>
        <source>5-line melody (default)</source>
        <translation>5-Linien-Melodie (Standard)</translation>
    </message>
    <message>
        <source>6-string Guitar TAB</source>
        <translation>6-saitige Gitarrentabulatur</translation>
    </message>
    <message>
        <source>5-string Guitar TAB</source>
        <translation>5-saitige Gitarrentabulatur</translation>
    </message>
    <message>
        <source>4-string Guitar TAB</source>
        <translation>4-saitige Gitarrentabulatur</translation>
    </message>
    <message>
        <source>Custom TAB</source>
        <translation>Eigene Tabulatur</translation>
    </message>
    <message>
        <source>1-line percussion</source>
        <translation>1-Linien-Schlagzeug</translation>
    </message>
    <message>
        <source>2-line percussion</source>
        <translation>2-Linien-Schlagzeug</translation>
    </message>
    <message>
        <source>3-line percussion</source>
        <translation>3-Linien-Schlagzeug</translation>
    </message>
    <message>
        <source>4-line percussion</source>
        <translation>4-Linien-Schlagzeug</translation>
    </message>
    <message>
        <source>5-line percussion</source>
        <translation>5-Linien-Schlagzeug</translation>
    </message>
    <message>
        <source>Percussion Map...</source>
        <translation>Schlagzeugbelegung...</translation>
    </message>
    <message>
        <source>Custom TAB Setup...</source>
        <translation>Eigene Tabulatur einrichten...</translation>
    </message>
    <message>
        <source>Convert fingerings</source>
        <translation>Fingersätze umwandeln</translation>
    </message>
    <message>
        <source>Apply current line spacing</source>
        <translation>Aktuellen Linienabstand anwenden</translation>
    </message>
    <message>
        <source>Open Line/Staff Spacing</source>
        <translation>Linien-/Notenzeilenabstand öffnen</translation>
    </message>
    <message>
        <source>Set number of measures</source>
        <translation>Anzahl der Takte festlegen</translation>
    </message>
    <message>
        <source>Apply to:</source>
        <translation>Anwenden auf:</translation>
    </message>
    <message>
        <source>All parts in all systems</source>
        <translation>Alle Stimmen in allen Systemen</translation>
    </message>
    <message>
        <source>Entire part</source>
        <translation>Ganze Stimme</translation>
    </message>
    <message>
        <source>System+</source>
        <translation>Ab diesem System</translation>
    </message>
    <message>
        <source>Current staffline or system</source>
        <translation>Aktuelle Notenzeile oder aktuelles System</translation>
    </message>
</context>
<context>
    <name>CUnifyScoreDlg</name>
    <message>
        <source>Unify Signatures</source>
        <translation>Vorzeichen vereinheitlichen</translation>
    </message>
    <message>
        <source>Unify Key Signatures</source>
        <translation>Tonartvorzeichnungen vereinheitlichen</translation>
    </message>
    <message>
        <source>Based on Topmost Staff Line</source>
        <translation>Nach der obersten Notenzeile</translation>
    </message>
    <message>
        <source>Based on First Measure</source>
        <translation>Nach dem ersten Takt</translation>
    </message>
    <message>
        <source>Unify Time Signatures</source>
        <translation>Taktangaben vereinheitlichen</translation>
    </message>
    <message>
        <source>Unify Clef Signs</source>
        <translation>Notenschlüssel vereinheitlichen</translation>
    </message>
    <message>
        <source>Parse for changes</source>
        <translation>Auf Wechsel prüfen</translation>
    </message>
    <message>
        <source>Unify System, Staff and Line Spacing</source>
        <translation>System-, Notenzeilen- und Linienabstände vereinheitlichen</translation>
    </message>
    <message>
        <source>Based on active System</source>
        <translation>Nach dem aktiven System</translation>
    </message>
    <message>
        <source>Based on 1st System</source>
        <translation>Nach dem ersten System</translation>
    </message>
    <message>
        <source>Do not unify signatures after recognition</source>
        <translation>Vorzeichen nach der Erkennung nicht vereinheitlichen</translation>
    </message>
    <message>
        <source>Note: Clear Unify Key Signatures if this is an orchestral score with transposed instruments</source>
        <translation>Hinweis: Schalten Sie „Tonartvorzeichnungen vereinheitlichen“ aus, wenn dies eine Orchesterpartitur mit transponierenden Instrumenten ist</translation>
    </message>
</context>
<context>
    <name>CTransposeDlg</name>
    <message>
        <source>Transpose</source>
        <translation>Transponieren</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>Grenzen</translation>
    </message>
    <message>
        <source>Clef / Key</source>
        <translation>Schlüssel / Tonart</translation>
    </message>
    <message>
        <source>D Major</source>
        <translation>D-Dur</translation>
    </message>
    <message>
        <source>D Minor</source>
        <translation>d-Moll</translation>
    </message>
    <message>
        <source>Move notes</source>
        <translation>Noten verschieben</translation>
    </message>
    <message>
        <source>Closest</source>
        <translation>Nächstliegend</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Aufwärts</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Abwärts</translation>
    </message>
    <message>
        <source>No. of Octaves
(from -2 to 2)</source>
        <translation>Anzahl Oktaven
(von -2 bis 2)</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Clef</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Tonart</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Tonhöhe</translation>
    </message>
    <message>
        <source>No. of 1/2 Steps
(from -12 to 12)</source>
        <translation>Anzahl Halbtöne
(von -12 bis 12)</translation>
    </message>
    <message>
        <source>Enharmonically</source>
        <translation>Enharmonisch</translation>
    </message>
    <message>
        <source>Move rests</source>
        <translation>Pausen verschieben</translation>
    </message>
    <message>
        <source>Adjust Stems</source>
        <translation>Hälse anpassen</translation>
    </message>
    <message>
        <source>Transpose Symbols</source>
        <translation>Akkordsymbole transponieren</translation>
    </message>
    <message>
        <source>Ask for New Chord Symbol</source>
        <translation>Nach neuem Akkordsymbol fragen</translation>
    </message>
    <message>
        <source>Strategy</source>
        <translation>Strategie</translation>
    </message>
    <message>
        <source>Keep Line-Space</source>
        <translation>Linie/Zwischenraum beibehalten</translation>
    </message>
    <message>
        <source>Link Accidentals</source>
        <translation>Vorzeichen verknüpfen</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Entire Score</source>
        <translation>Gesamte Partitur</translation>
    </message>
    <message>
        <source>Selected Area</source>
        <translation>Ausgewählter Bereich</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Takt</translation>
    </message>
    <message>
        <source>from</source>
        <translation>von</translation>
    </message>
    <message>
        <source>through</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>Part / Voice</source>
        <translation>Notenzeile / Stimme</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>Notenzeile</translation>
    </message>
    <message>
        <source>All Parts</source>
        <translation>Alle Notenzeilen</translation>
    </message>
    <message>
        <source>Part Voice</source>
        <translation>Stimme</translation>
    </message>
    <message>
        <source>All Voices</source>
        <translation>Alle Stimmen</translation>
    </message>
    <message>
        <source>Voice 1</source>
        <translation>Stimme 1</translation>
    </message>
    <message>
        <source>Voice 2</source>
        <translation>Stimme 2</translation>
    </message>
    <message>
        <source>Voice 3</source>
        <translation>Stimme 3</translation>
    </message>
    <message>
        <source>Voice 4</source>
        <translation>Stimme 4</translation>
    </message>
</context>
<context>
    <name>CScrStrucDlg</name>
    <message>
        <source>Score Structure</source>
        <translation>Partiturstruktur</translation>
    </message>
    <message>
        <source>ROZ Documents</source>
        <translation>ROZ-Dokumente</translation>
    </message>
    <message>
        <source>System / Score Part</source>
        <translation>System / Partiturteil</translation>
    </message>
    <message>
        <source>Parts</source>
        <translation>Notenzeilen</translation>
    </message>
    <message>
        <source>Voices</source>
        <translation>Stimmen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Arrange</source>
        <translation>Anordnen</translation>
    </message>
    <message>
        <source>Isolate</source>
        <translation>Isolieren</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Show Voices</source>
        <translation>Stimmen anzeigen</translation>
    </message>
    <message>
        <source>Drag &amp; drop to reorder or reconnect. | %1 + Click or Shift + Click for multiselection. | Right click for other functions menu.</source>
        <translation>Ziehen und Ablegen zum Umordnen oder Neuverbinden. | %1 + Klick oder Umschalt + Klick für Mehrfachauswahl. | Rechtsklick für das Menü weiterer Funktionen.</translation>
    </message>
</context>
<context>
    <name>CFirstPageDlg</name>
    <message>
        <source>Header</source>
        <translation>Kopfzeile</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Komponist</translation>
    </message>
    <message>
        <source>Part Name</source>
        <translation>Stimmenname</translation>
    </message>
    <message>
        <source>Set Font...</source>
        <translation>Schriftart...</translation>
    </message>
    <message>
        <source>Set Color...</source>
        <translation>Farbe...</translation>
    </message>
</context>
<context>
    <name>CScrStrucInfoDlg</name>
    <message>
        <source>Item Properties</source>
        <translation>Elementeigenschaften</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
</context>
<context>
    <name>CSelectAutoDrumPtrn</name>
    <message>
        <source>Automatic Drum Track</source>
        <translation>Automatische Schlagzeugspur</translation>
    </message>
    <message>
        <source>Drum pattern</source>
        <translation>Schlagzeugmuster</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Stil</translation>
    </message>
    <message>
        <source>Beats</source>
        <translation>Schläge</translation>
    </message>
    <message>
        <source>Measures</source>
        <translation>Takte</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>New Pattern</source>
        <translation>Neues Muster</translation>
    </message>
    <message>
        <source>Clone</source>
        <translation>Klonen</translation>
    </message>
    <message>
        <source>Add automatic drum track to part</source>
        <translation>Automatische Schlagzeugspur zu Stimme hinzufügen</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Insert Silents</source>
        <translation>Pausen einfügen</translation>
    </message>
    <message>
        <source>from measure no.</source>
        <translation>ab Takt Nr.</translation>
    </message>
    <message>
        <source>Swap with prev.</source>
        <translation>Mit vorigem tauschen</translation>
    </message>
    <message>
        <source>Swap with next</source>
        <translation>Mit nächstem tauschen</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <source>Begin:</source>
        <translation>Anfang:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Ende:</translation>
    </message>
</context>
<context>
    <name>CTextStylesDlg</name>
    <message>
        <source>Text style</source>
        <translation>Textstil</translation>
    </message>
    <message>
        <source>Current style:</source>
        <translation>Aktueller Stil:</translation>
    </message>
    <message>
        <source>Modify style</source>
        <translation>Stil ändern</translation>
    </message>
    <message>
        <source>Select font...</source>
        <translation>Schrift wählen...</translation>
    </message>
    <message>
        <source>Select color...</source>
        <translation>Farbe wählen...</translation>
    </message>
    <message>
        <source>Add style...</source>
        <translation>Stil hinzufügen...</translation>
    </message>
    <message>
        <source>Delete style</source>
        <translation>Stil löschen</translation>
    </message>
    <message>
        <source>Save Style...</source>
        <translation>Stil speichern...</translation>
    </message>
    <message>
        <source>Load Styles...</source>
        <translation>Stile laden...</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>Example:</source>
        <translation>Beispiel:</translation>
    </message>
</context>
<context>
    <name>CTextStylesNewDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Neuer Stil</translation>
    </message>
    <message>
        <source>Please enter the name of the new style:</source>
        <translation>Bitte geben Sie den Namen des neuen Stils ein:</translation>
    </message>
</context>
<context>
    <name>CTextStylesLibDialog</name>
    <message>
        <source>Text Style Library</source>
        <translation>Textstilbibliothek</translation>
    </message>
    <message>
        <source>Select text styles, that you want to add to active ROZ document and click &apos;OK&apos;.</source>
        <translation>Wählen Sie die Textstile, die Sie dem aktiven ROZ-Dokument hinzufügen möchten, und klicken Sie auf „OK“.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>CBracketDlg</name>
    <message>
        <source>Bracketing Options</source>
        <translation>Klammerung</translation>
    </message>
    <message>
        <source>Part List:</source>
        <translation>Stimmenliste:</translation>
    </message>
    <message>
        <source>Brace Group</source>
        <translation>Klammergruppe</translation>
    </message>
    <message>
        <source>[ Set Sel ]</source>
        <translation>[ Auswahl setzen ]</translation>
    </message>
    <message>
        <source>[ Clear Sel ]</source>
        <translation>[ Auswahl lösen ]</translation>
    </message>
    <message>
        <source>Grand Staff Group</source>
        <translation>Akkoladengruppe</translation>
    </message>
    <message>
        <source>{ Set Sel }</source>
        <translation>{ Auswahl setzen }</translation>
    </message>
    <message>
        <source>{ Clear Sel }</source>
        <translation>{ Auswahl lösen }</translation>
    </message>
    <message>
        <source>Barline Group</source>
        <translation>Taktstrichgruppe</translation>
    </message>
    <message>
        <source>| Set Sel |</source>
        <translation>| Auswahl setzen |</translation>
    </message>
    <message>
        <source>| Clear Sel |</source>
        <translation>| Auswahl lösen |</translation>
    </message>
    <message>
        <source>Clear Selected Parts</source>
        <translation>Ausgewählte Stimmen lösen</translation>
    </message>
    <message>
        <source>Break all Barlines by Staff</source>
        <translation>Alle Taktstriche je Notenzeile trennen</translation>
    </message>
    <message>
        <source>Groups Correction</source>
        <translation>Gruppen korrigieren</translation>
    </message>
    <message>
        <source>Break Barlines by Brackets</source>
        <translation>Taktstriche an Klammern trennen</translation>
    </message>
</context>
<context>
    <name>CExpressionDlg</name>
    <message>
        <source>Expression</source>
        <translation>Ausdruck</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italienisch</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Definition</source>
        <translation>Bedeutung</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Static</translation>
    </message>
</context>
<context>
    <name>CZoomWnd</name>
    <message>
        <source>Scan View Window</source>
        <translation>Scanansichtsfenster</translation>
    </message>
</context>
<context>
    <name>CGuchAdvancedDlg</name>
    <message>
        <source>Advanced Library Management</source>
        <translation>Bibliotheksverwaltung</translation>
    </message>
    <message>
        <source>This operation will save library on disk.</source>
        <translation>Speichert die Bibliothek in einer Datei.</translation>
    </message>
    <message>
        <source>Export Library...</source>
        <translation>Bibliothek exportieren...</translation>
    </message>
    <message>
        <source>This operation will load library from disk. All data from active library will be overwritten.</source>
        <translation>Lädt eine Bibliothek aus einer Datei. Alle Einträge der aktiven Bibliothek werden überschrieben.</translation>
    </message>
    <message>
        <source>Import Library...</source>
        <translation>Bibliothek importieren...</translation>
    </message>
    <message>
        <source>This operation will reset all library data tot default. Your changes will be lost.</source>
        <translation>Setzt die Bibliothek auf die mitgelieferte zurück. Ihre Änderungen gehen verloren.</translation>
    </message>
    <message>
        <source>Reset to Default</source>
        <translation>Auf Standard zurücksetzen</translation>
    </message>
    <message>
        <source>This operation will clear all library data . Your changes will be lost.</source>
        <translation>Löscht alle Einträge der Bibliothek. Ihre Änderungen gehen verloren.</translation>
    </message>
    <message>
        <source>Clear All Chords</source>
        <translation>Alle Griffe löschen</translation>
    </message>
</context>
<context>
    <name>CGuchEditDlg</name>
    <message>
        <source>Guitar Chord</source>
        <translation>Gitarrengriff</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Frets</source>
        <translation>Bünde</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Grundton</translation>
    </message>
    <message>
        <source>Bass</source>
        <translation>Bass</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>Tonality</source>
        <translation>Tongeschlecht</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Erweiterung</translation>
    </message>
    <message>
        <source>Augmentation</source>
        <translation>Zusatz</translation>
    </message>
    <message>
        <source>Label Preview: </source>
        <translation>Vorschau: </translation>
    </message>
    <message>
        <source>Long Tonality Form</source>
        <translation>Lange Schreibweise (maj, min)</translation>
    </message>
    <message>
        <source>String x Frets:</source>
        <translation>Saiten x Bünde:</translation>
    </message>
    <message>
        <source>Position Selector:</source>
        <translation>Lage:</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>2 Fr</source>
        <translation>2. Bund</translation>
    </message>
    <message>
        <source>3 Fr</source>
        <translation>3. Bund</translation>
    </message>
    <message>
        <source>4 Fr</source>
        <translation>4. Bund</translation>
    </message>
    <message>
        <source>5 Fr</source>
        <translation>5. Bund</translation>
    </message>
    <message>
        <source>6 Fr</source>
        <translation>6. Bund</translation>
    </message>
    <message>
        <source>7 Fr</source>
        <translation>7. Bund</translation>
    </message>
    <message>
        <source>8 Fr</source>
        <translation>8. Bund</translation>
    </message>
    <message>
        <source>9 Fr</source>
        <translation>9. Bund</translation>
    </message>
    <message>
        <source>10 Fr</source>
        <translation>10. Bund</translation>
    </message>
    <message>
        <source>12 Fr</source>
        <translation>12. Bund</translation>
    </message>
    <message>
        <source>Fret Symbols:</source>
        <translation>Griffsymbole:</translation>
    </message>
    <message>
        <source>Label Preview:</source>
        <translation>Vorschau:</translation>
    </message>
</context>
<context>
    <name>CGuchMainDlg</name>
    <message>
        <source>Guitar Chord</source>
        <translation>Gitarrengriff</translation>
    </message>
    <message>
        <source>Chord Label</source>
        <translation>Akkordname</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Grundton</translation>
    </message>
    <message>
        <source>Bass</source>
        <translation>Bass</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>Tonality</source>
        <translation>Tongeschlecht</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Erweiterung</translation>
    </message>
    <message>
        <source>Augmentation</source>
        <translation>Zusatz</translation>
    </message>
    <message>
        <source>Label Preview: </source>
        <translation>Vorschau: </translation>
    </message>
    <message>
        <source>Long Tonality Form</source>
        <translation>Lange Schreibweise (maj, min)</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Bibliothek</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Hinzufügen...</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Ändern...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Reorder</source>
        <translation>Sortieren</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Bevorzugt</translation>
    </message>
    <message>
        <source>File...</source>
        <translation>Datei...</translation>
    </message>
    <message>
        <source>There is no entry for this label in the current Guitar Chord Library. Press [Add] button to create one.</source>
        <translation>Für diesen Akkordnamen gibt es in der aktuellen Gitarrengriff-Bibliothek keinen Eintrag. Mit [Hinzufügen...] legen Sie einen an.</translation>
    </message>
    <message>
        <source>Index (1...757)</source>
        <translation>Eintrag (1...757)</translation>
    </message>
    <message>
        <source>Scale (in %)</source>
        <translation>Größe (in %)</translation>
    </message>
</context>
<context>
    <name>CGuchPopupDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>CDrumSetDlg</name>
    <message>
        <source>Percussion map</source>
        <translation>Schlagzeugbelegung</translation>
    </message>
    <message>
        <source>1 Line</source>
        <translation>1 Linie</translation>
    </message>
    <message>
        <source>2 Lines</source>
        <translation>2 Linien</translation>
    </message>
    <message>
        <source>3 Lines</source>
        <translation>3 Linien</translation>
    </message>
    <message>
        <source>4 Lines</source>
        <translation>4 Linien</translation>
    </message>
    <message>
        <source>5 Lines</source>
        <translation>5 Linien</translation>
    </message>
    <message>
        <source>Drag  drop to reconnect. Right click on the line to delete the link. Shift+click to sound.</source>
        <translation>Zum Neuverbinden ziehen und ablegen. Rechtsklick auf die Linie löscht die Verbindung. Umschalt+Klick spielt den Klang.</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Vorlage</translation>
    </message>
    <message>
        <source>template name</source>
        <translation>Vorlagenname</translation>
    </message>
    <message>
        <source>Load template</source>
        <translation>Vorlage laden</translation>
    </message>
    <message>
        <source>Save as template</source>
        <translation>Als Vorlage speichern</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
</context>
<context>
    <name>CLoadTemplateDlg</name>
    <message>
        <source>Select template to load</source>
        <translation>Zu ladende Vorlage wählen</translation>
    </message>
</context>
<context>
    <name>CSaveTemplateDlg</name>
    <message>
        <source>Save as template</source>
        <translation>Als Vorlage speichern</translation>
    </message>
    <message>
        <source>New template name:</source>
        <translation>Name der neuen Vorlage:</translation>
    </message>
    <message>
        <source>NOTE: Saving a template will overwrite any existing template with the same name.</source>
        <translation>HINWEIS: Beim Speichern wird eine vorhandene Vorlage gleichen Namens überschrieben.</translation>
    </message>
</context>
<context>
    <name>CCustTabDlg</name>
    <message>
        <source>Custom tablature</source>
        <translation>Eigene Tabulatur</translation>
    </message>
    <message>
        <source>Number of Strings</source>
        <translation>Anzahl der Saiten</translation>
    </message>
    <message>
        <source>Load template</source>
        <translation>Vorlage laden</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Save as template</source>
        <translation>Als Vorlage speichern</translation>
    </message>
</context>
<context>
    <name>CInstrumentTemplatesDlg</name>
    <message>
        <source>Instrument Templates</source>
        <translation>Instrumentvorlagen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Abbr</source>
        <translation>Abk.</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Transpose</source>
        <translation>Transposition</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Reset Default</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>Apply these settings for all future files</source>
        <translation>Diese Einstellungen für alle künftigen Dateien übernehmen</translation>
    </message>
</context>
<context>
    <name>CMidiFileDialog</name>
    <message>
        <source>File Settings</source>
        <translation>Dateieinstellungen</translation>
    </message>
    <message>
        <source>Key Sign.:</source>
        <translation>Vorzeichen:</translation>
    </message>
    <message>
        <source>Tempo:</source>
        <translation>Tempo:</translation>
    </message>
    <message>
        <source>Time Sign.:</source>
        <translation>Taktart:</translation>
    </message>
    <message>
        <source>Major</source>
        <translation>Dur</translation>
    </message>
    <message>
        <source>Minor</source>
        <translation>Moll</translation>
    </message>
    <message>
        <source>7 flats</source>
        <translation>7 b</translation>
    </message>
    <message>
        <source>6 flats</source>
        <translation>6 b</translation>
    </message>
    <message>
        <source>5 flats</source>
        <translation>5 b</translation>
    </message>
    <message>
        <source>4 flats</source>
        <translation>4 b</translation>
    </message>
    <message>
        <source>3 flats</source>
        <translation>3 b</translation>
    </message>
    <message>
        <source>2 flats</source>
        <translation>2 b</translation>
    </message>
    <message>
        <source>1 flat</source>
        <translation>1 b</translation>
    </message>
    <message>
        <source>No Key Signature</source>
        <translation>Keine Vorzeichen</translation>
    </message>
    <message>
        <source>1 sharp</source>
        <translation>1 Kreuz</translation>
    </message>
    <message>
        <source>2 sharps</source>
        <translation>2 Kreuze</translation>
    </message>
    <message>
        <source>3 sharps</source>
        <translation>3 Kreuze</translation>
    </message>
    <message>
        <source>4 sharps</source>
        <translation>4 Kreuze</translation>
    </message>
    <message>
        <source>5 sharps</source>
        <translation>5 Kreuze</translation>
    </message>
    <message>
        <source>6 sharps</source>
        <translation>6 Kreuze</translation>
    </message>
    <message>
        <source>7 sharps</source>
        <translation>7 Kreuze</translation>
    </message>
    <message>
        <source>Time Base:</source>
        <translation>Zeitbasis:</translation>
    </message>
    <message>
        <source>ticks / quarter note</source>
        <translation>Ticks / Viertelnote</translation>
    </message>
    <message>
        <source>Instruments identification system:</source>
        <translation>System der Instrumentenkennung:</translation>
    </message>
</context>
<context>
    <name>CMidiSystemDialog</name>
    <message>
        <source>Measure Properties</source>
        <translation>Takteigenschaften</translation>
    </message>
    <message>
        <source>Key Sign.:</source>
        <translation>Vorzeichen:</translation>
    </message>
    <message>
        <source>Tempo:</source>
        <translation>Tempo:</translation>
    </message>
    <message>
        <source>Time Sign.:</source>
        <translation>Taktart:</translation>
    </message>
    <message>
        <source>Major</source>
        <translation>Dur</translation>
    </message>
    <message>
        <source>Minor</source>
        <translation>Moll</translation>
    </message>
    <message>
        <source>7 flats</source>
        <translation>7 b</translation>
    </message>
    <message>
        <source>6 flats</source>
        <translation>6 b</translation>
    </message>
    <message>
        <source>5 flats</source>
        <translation>5 b</translation>
    </message>
    <message>
        <source>4 flats</source>
        <translation>4 b</translation>
    </message>
    <message>
        <source>3 flats</source>
        <translation>3 b</translation>
    </message>
    <message>
        <source>2 flats</source>
        <translation>2 b</translation>
    </message>
    <message>
        <source>1 flat</source>
        <translation>1 b</translation>
    </message>
    <message>
        <source>No Key Signature</source>
        <translation>Keine Vorzeichen</translation>
    </message>
    <message>
        <source>1 sharp</source>
        <translation>1 Kreuz</translation>
    </message>
    <message>
        <source>2 sharps</source>
        <translation>2 Kreuze</translation>
    </message>
    <message>
        <source>3 sharps</source>
        <translation>3 Kreuze</translation>
    </message>
    <message>
        <source>4 sharps</source>
        <translation>4 Kreuze</translation>
    </message>
    <message>
        <source>5 sharps</source>
        <translation>5 Kreuze</translation>
    </message>
    <message>
        <source>6 sharps</source>
        <translation>6 Kreuze</translation>
    </message>
    <message>
        <source>7 sharps</source>
        <translation>7 Kreuze</translation>
    </message>
</context>
<context>
    <name>CMidiConsole</name>
    <message>
        <source>Midi Console</source>
        <translation>MIDI-Konsole</translation>
    </message>
    <message>
        <source>Set Default Tempo...</source>
        <translation>Standardtempo festlegen...</translation>
    </message>
    <message>
        <source>Current Tempo = </source>
        <translation>Aktuelles Tempo = </translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>Transpose all:</source>
        <translation>Alles transponieren:</translation>
    </message>
    <message>
        <source>steps</source>
        <translation>Halbtöne</translation>
    </message>
    <message>
        <source>Master Volume</source>
        <translation>Gesamtlautstärke</translation>
    </message>
    <message>
        <source>Measure:Beat</source>
        <translation>Takt:Schlag</translation>
    </message>
</context>
<context>
    <name>QVQtMidiConsoleChannelsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Spur</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Stimme</translation>
    </message>
    <message>
        <source>Part Name</source>
        <translation>Stimmenname</translation>
    </message>
    <message>
        <source>Chan.</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Sperre</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Solo</source>
        <translation>Solo</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Transp.</source>
        <translation>Transp.</translation>
    </message>
</context>
<context>
    <name>CTrPlayCtrls</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>CQVMiniConsole</name>
    <message>
        <source>Mini Console</source>
        <translation>Mini-Konsole</translation>
    </message>
</context>
<context>
    <name>CQVMiniConsoleWidget</name>
    <message>
        <source>Mini Console</source>
        <translation>Mini-Konsole</translation>
    </message>
</context>
<context>
    <name>CMidiEventList</name>
    <message>
        <source>Midi Event List</source>
        <translation>MIDI-Ereignisliste</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Scroll when playing</source>
        <translation>Beim Abspielen mitlaufen</translation>
    </message>
    <message>
        <source>Notes On</source>
        <translation>Noten an</translation>
    </message>
    <message>
        <source>Notes Off</source>
        <translation>Noten aus</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Meta</source>
        <translation>Meta</translation>
    </message>
    <message>
        <source>Sys. Ex.</source>
        <translation>SysEx</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Stimme</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Tonhöhe</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Anschlagstärke</translation>
    </message>
</context>
<context>
    <name>CMidiNewView</name>
    <message>
        <source>MIDI Views</source>
        <translation>MIDI-Ansichten</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Art:</translation>
    </message>
    <message>
        <source>Piano roll</source>
        <translation>Pianorolle</translation>
    </message>
    <message>
        <source>Event list</source>
        <translation>Ereignisliste</translation>
    </message>
    <message>
        <source>Over view</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Karaoke view</source>
        <translation>Karaoke-Ansicht</translation>
    </message>
    <message>
        <source>Track:</source>
        <translation>Spur:</translation>
    </message>
</context>
<context>
    <name>CJukeboxDialog</name>
    <message>
        <source>Jukebox</source>
        <translation>Jukebox</translation>
    </message>
    <message>
        <source>Add a file</source>
        <translation>Datei hinzufügen</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message>
        <source>Pause between files:</source>
        <translation>Pause zwischen den Dateien:</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Play this list</source>
        <translation>Diese Liste abspielen</translation>
    </message>
    <message>
        <source>Close Jukebox</source>
        <translation>Jukebox schließen</translation>
    </message>
</context>
<context>
    <name>CJukeboxFloating</name>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Next up</source>
        <translation>Als Nächstes</translation>
    </message>
    <message>
        <source>Now playing</source>
        <translation>Jetzt läuft</translation>
    </message>
    <message>
        <source>Loading. Please wait...</source>
        <translation>Wird geladen. Bitte warten...</translation>
    </message>
</context>
<context>
    <name>CDrumTrackCreateDialog</name>
    <message>
        <source>Generate Automatic Drum Track Pattern</source>
        <translation>Muster für automatische Schlagzeugspur erzeugen</translation>
    </message>
    <message>
        <source>Definition source:</source>
        <translation>Quelle der Definition:</translation>
    </message>
    <message>
        <source>Track:</source>
        <translation>Spur:</translation>
    </message>
    <message>
        <source>Beginning measure:</source>
        <translation>Anfangstakt:</translation>
    </message>
    <message>
        <source>Length (in measures):</source>
        <translation>Länge (in Takten):</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>Stil:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Generate &gt;&gt;&gt;</source>
        <translation>Erzeugen &gt;&gt;&gt;</translation>
    </message>
</context>
<context>
    <name>CPartNameDlg</name>
    <message>
        <source>Part Name</source>
        <translation>Stimmenname</translation>
    </message>
    <message>
        <source>Part Name:</source>
        <translation>Stimmenname:</translation>
    </message>
</context>
<context>
    <name>CAssociateDlg</name>
    <message>
        <source>Associate Image Files</source>
        <translation>Bilddateien zuordnen</translation>
    </message>
    <message>
        <source>Select ROZ page to associate:</source>
        <translation>Zuzuordnende ROZ-Seite wählen:</translation>
    </message>
    <message>
        <source>ROZ</source>
        <translation>ROZ</translation>
    </message>
    <message>
        <source>Associated Image</source>
        <translation>Zugeordnetes Bild</translation>
    </message>
    <message>
        <source>Associate</source>
        <translation>Zuordnen</translation>
    </message>
    <message>
        <source>Load Image -&gt;</source>
        <translation>Bild laden -&gt;</translation>
    </message>
    <message>
        <source>Disassociate image to ROZ</source>
        <translation>Bildzuordnung zur ROZ aufheben</translation>
    </message>
    <message>
        <source>Select image page to associate:</source>
        <translation>Zuzuordnende Bildseite wählen:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
</context>
<context>
    <name>CRecognitionDlg</name>
    <message>
        <source>Begin Recognition</source>
        <translation>Erkennung starten</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Add Files to List...</source>
        <translation>Dateien zur Liste hinzufügen...</translation>
    </message>
    <message>
        <source>Remove Files from List</source>
        <translation>Dateien aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Group to Score-Part...</source>
        <translation>Zu Partiturstimme gruppieren...</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Recognize lyrics outside systems</source>
        <translation>Liedtext außerhalb der Systeme erkennen</translation>
    </message>
    <message>
        <source>Suppress Chord Symbols</source>
        <translation>Akkordsymbole unterdrücken</translation>
    </message>
    <message>
        <source>Suppress Lyrics</source>
        <translation>Liedtext unterdrücken</translation>
    </message>
    <message>
        <source>Suppress Fingerings</source>
        <translation>Fingersätze unterdrücken</translation>
    </message>
    <message>
        <source>Tuplets</source>
        <translation>N-tolen</translation>
    </message>
    <message>
        <source>Limit to Triplets</source>
        <translation>Nur Triolen</translation>
    </message>
    <message>
        <source>Pedals</source>
        <translation>Pedale</translation>
    </message>
    <message>
        <source>Bowings</source>
        <translation>Bogenstriche</translation>
    </message>
    <message>
        <source>Hymnal Fonts</source>
        <translation>Gesangbuchschriften</translation>
    </message>
    <message>
        <source>Ossias</source>
        <translation>Ossias</translation>
    </message>
    <message>
        <source>Convert 4-line staff to percussion</source>
        <translation>4-Linien-System in Schlagzeug umwandeln</translation>
    </message>
    <message>
        <source>Fretboard Strings</source>
        <translation>Saiten des Griffbretts</translation>
    </message>
    <message>
        <source>No Dictionary</source>
        <translation>Kein Wörterbuch</translation>
    </message>
    <message>
        <source>English Dictionary</source>
        <translation>Englisches Wörterbuch</translation>
    </message>
    <message>
        <source>German Dictionary</source>
        <translation>Deutsches Wörterbuch</translation>
    </message>
    <message>
        <source>Join Offset Voices</source>
        <translation>Versetzte Stimmen verbinden</translation>
    </message>
    <message>
        <source>Exactly aligned</source>
        <translation>Genau ausgerichtet</translation>
    </message>
    <message>
        <source>Within 1/8 of a notehead</source>
        <translation>Innerhalb 1/8 Notenkopf</translation>
    </message>
    <message>
        <source>Within 1/4 of a notehead</source>
        <translation>Innerhalb 1/4 Notenkopf</translation>
    </message>
    <message>
        <source>Within 1/2 of a notehead</source>
        <translation>Innerhalb 1/2 Notenkopf</translation>
    </message>
    <message>
        <source>Within 3/4 of a notehead</source>
        <translation>Innerhalb 3/4 Notenkopf</translation>
    </message>
    <message>
        <source>Part Linking</source>
        <translation>Stimmenverknüpfung</translation>
    </message>
    <message>
        <source>Add new parts to top</source>
        <translation>Neue Stimmen oben anfügen</translation>
    </message>
    <message>
        <source>Add new parts to bottom</source>
        <translation>Neue Stimmen unten anfügen</translation>
    </message>
    <message>
        <source>OCR Engine</source>
        <translation>Texterkennung</translation>
    </message>
    <message>
        <source>Simple OCR</source>
        <translation>Einfache Texterkennung</translation>
    </message>
    <message>
        <source>Recognize tablature, percussion
and/or split systems (coda fragments)</source>
        <translation>Tabulatur, Schlagzeug und/oder geteilte
Systeme (Coda-Fragmente) erkennen</translation>
    </message>
</context>
<context>
    <name>CMidiTrackDialog</name>
    <message>
        <source>Track Properties</source>
        <translation>Spureigenschaften</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Piano Roll</source>
        <translation>Klavierrolle</translation>
    </message>
    <message>
        <source>New Track</source>
        <translation>Neue Spur</translation>
    </message>
    <message>
        <source>Event List</source>
        <translation>Ereignisliste</translation>
    </message>
    <message>
        <source>Delete Track</source>
        <translation>Spur löschen</translation>
    </message>
</context>
<context>
    <name>CMidiPasteDialog</name>
    <message>
        <source>Paste Special</source>
        <translation>Inhalte einfügen</translation>
    </message>
    <message>
        <source>Create New Track and Paste</source>
        <translation>Neue Spur erstellen und einfügen</translation>
    </message>
    <message>
        <source>Add to existing events</source>
        <translation>Zu vorhandenen Ereignissen hinzufügen</translation>
    </message>
    <message>
        <source>Replace existing events</source>
        <translation>Vorhandene Ereignisse ersetzen</translation>
    </message>
    <message>
        <source>Move to make room</source>
        <translation>Verschieben, um Platz zu schaffen</translation>
    </message>
    <message>
        <source>Start from track:</source>
        <translation>Ab Spur:</translation>
    </message>
    <message>
        <source>All to track:</source>
        <translation>Alles in Spur:</translation>
    </message>
    <message>
        <source>Repetitions:</source>
        <translation>Wiederholungen:</translation>
    </message>
    <message>
        <source>Start from time:</source>
        <translation>Ab Zeit:</translation>
    </message>
</context>
<context>
    <name>CMidiSelectionDialog</name>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Tracks</source>
        <translation>Spuren</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Voices</source>
        <translation>Stimmen</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Ganz</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Bis:</translation>
    </message>
</context>
<context>
    <name>CNewEventDialog</name>
    <message>
        <source>Create New Event</source>
        <translation>Neues Ereignis erstellen</translation>
    </message>
    <message>
        <source>Event Type:</source>
        <translation>Ereignistyp:</translation>
    </message>
    <message>
        <source>Event Subtype:</source>
        <translation>Ereignis-Untertyp:</translation>
    </message>
</context>
<context>
    <name>CScanDlg</name>
    <message>
        <source>Scan</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Scanner</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Cropping</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Image processing</source>
        <translation>Bildbearbeitung</translation>
    </message>
    <message>
        <source>Deskew</source>
        <translation>Begradigen</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>Invertieren</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Select Scanner</source>
        <translation>Scanner auswählen</translation>
    </message>
    <message>
        <source>Reset to Default</source>
        <translation>Standardwerte</translation>
    </message>
    <message>
        <source>Final Scan</source>
        <translation>Endgültiger Scan</translation>
    </message>
    <message>
        <source>Selecting device...</source>
        <translation>Gerät wird ausgewählt...</translation>
    </message>
    <message>
        <source>Place next page into scanner.
Number of pages scanned: %1</source>
        <translation>Legen Sie die nächste Seite in den Scanner.
Gescannte Seiten: %1</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CScanSelectSourceDlg</name>
    <message>
        <source>Select Source</source>
        <translation>Quelle auswählen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Refreshing device list.</source>
        <translation>Geräteliste wird aktualisiert.</translation>
    </message>
    <message>
        <source>Device list refreshed</source>
        <translation>Geräteliste aktualisiert</translation>
    </message>
</context>
<context>
    <name>CPostScanDlg</name>
    <message>
        <source>Scanned Pages</source>
        <translation>Gescannte Seiten</translation>
    </message>
    <message>
        <source>Save As and Begin Recognition</source>
        <translation>Speichern unter und Erkennung beginnen</translation>
    </message>
    <message>
        <source>Open Pages in Image Editor</source>
        <translation>Seiten im Bildeditor öffnen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CScannerSignals</name>
    <message>
        <source>Device not found</source>
        <translation>Gerät nicht gefunden</translation>
    </message>
    <message>
        <source>Failed to connect to device</source>
        <translation>Verbindung zum Gerät fehlgeschlagen</translation>
    </message>
    <message>
        <source>Device is ready</source>
        <translation>Gerät ist bereit</translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>Scannen...</translation>
    </message>
    <message>
        <source>Scanning cancelled</source>
        <translation>Scannen abgebrochen</translation>
    </message>
    <message>
        <source>Scanning failed</source>
        <translation>Scannen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Scanning completed</source>
        <translation>Scannen abgeschlossen</translation>
    </message>
</context>
</TS>
