<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>NULL</source>
        <translation>NICHTS</translation>
    </message>
    <message>
        <source>untitled</source>
        <translation>unbenannt</translation>
    </message>
    <message>
        <source>Open an existing document
Open</source>
        <translation>Ein vorhandenes Dokument öffnen
Öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Undo %i actions</source>
        <translation>%i Aktionen rückgängig machen</translation>
    </message>
    <message>
        <source>Quavermill 64 ZR Ballader Edition</source>
        <translation>Quavermill 64 ZR Balladen-Ausgabe</translation>
    </message>
    <message>
        <source>GeneralUser GS</source>
        <translation>Allgemeiner Benutzer GS</translation>
    </message>
</context>
</TS>
