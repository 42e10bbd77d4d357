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
</TS>
