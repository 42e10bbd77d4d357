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
        <source>All rights reserved.</source>
        <translation>Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Cadorix
Questions and suggestions: support@example.invalid</source>
        <translation>Cadorix
Fragen und Anregungen: support@example.invalid</translation>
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
</TS>
