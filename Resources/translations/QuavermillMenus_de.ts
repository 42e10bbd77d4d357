<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>&amp;20%</source>
        <translation>&amp;20 %</translation>
    </message>
    <message>
        <source>&amp;40%</source>
        <translation>&amp;40 %</translation>
    </message>
    <message>
        <source>&amp;60%</source>
        <translation>&amp;60 %</translation>
    </message>
    <message>
        <source>&amp;80%</source>
        <translation>&amp;80 %</translation>
    </message>
    <message>
        <source>&amp;About </source>
        <translation>Ü&amp;ber </translation>
    </message>
    <message>
        <source>&amp;Acquire...</source>
        <translation>&amp;Erfassen...</translation>
    </message>
    <message>
        <source>&amp;Any...</source>
        <translation>&amp;Beliebig...</translation>
    </message>
    <message>
        <source>&amp;Associate Image Files...</source>
        <translation>Bilddateien &amp;zuordnen...</translation>
    </message>
    <message>
        <source>&amp;Background...</source>
        <translation>&amp;Hintergrund...</translation>
    </message>
    <message>
        <source>&amp;Ball</source>
        <translation>&amp;Ball</translation>
    </message>
    <message>
        <source>&amp;Ball frequency</source>
        <translation>&amp;Ballfrequenz</translation>
    </message>
    <message>
        <source>&amp;Beam Notes	B</source>
        <translation>Noten &amp;balken	B</translation>
    </message>
    <message>
        <source>&amp;Black</source>
        <translation>&amp;Schwarz</translation>
    </message>
    <message>
        <source>&amp;Bracketing...</source>
        <translation>&amp;Klammern...</translation>
    </message>
    <message>
        <source>&amp;Brush</source>
        <translation>&amp;Pinsel</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>Ü&amp;berlappend</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Colors</source>
        <translation>&amp;Farben</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Crop</source>
        <translation>&amp;Zuschneiden</translation>
    </message>
    <message>
        <source>&amp;Current lyric...</source>
        <translation>&amp;Aktuelle Silbe...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Delete Selected Articulations	G</source>
        <translation>Ausgewählte Artikulationen &amp;löschen	G</translation>
    </message>
    <message>
        <source>&amp;Deskew</source>
        <translation>&amp;Geraderichten</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Event List</source>
        <translation>&amp;Ereignisliste</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;File Settings...</source>
        <translation>&amp;Dateieinstellungen...</translation>
    </message>
    <message>
        <source>&amp;Flip Stem	S</source>
        <translation>Hals &amp;umdrehen	S</translation>
    </message>
    <message>
        <source>&amp;Format Score...</source>
        <translation>Partitur &amp;formatieren...</translation>
    </message>
    <message>
        <source>&amp;Go To...</source>
        <translation>&amp;Gehe zu...</translation>
    </message>
    <message>
        <source>&amp;Guitar Chord Library...</source>
        <translation>&amp;Gitarrenakkord-Bibliothek...</translation>
    </message>
    <message>
        <source>&amp;Hand	Shift+H</source>
        <translation>&amp;Hand	Umschalt+H</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Hidden Symbols</source>
        <translation>&amp;Verborgene Symbole</translation>
    </message>
    <message>
        <source>&amp;Horizontally</source>
        <translation>&amp;Horizontal</translation>
    </message>
    <message>
        <source>&amp;Image View</source>
        <translation>&amp;Bildansicht</translation>
    </message>
    <message>
        <source>&amp;Insert	C</source>
        <translation>&amp;Einfügen	C</translation>
    </message>
    <message>
        <source>&amp;Instrument Templates...</source>
        <translation>&amp;Instrumentvorlagen...</translation>
    </message>
    <message>
        <source>&amp;Invert</source>
        <translation>&amp;Invertieren</translation>
    </message>
    <message>
        <source>&amp;Karaoke View</source>
        <translation>&amp;Karaoke-Ansicht</translation>
    </message>
    <message>
        <source>&amp;Larger</source>
        <translation>&amp;Größer</translation>
    </message>
    <message>
        <source>&amp;Left</source>
        <translation>&amp;Links</translation>
    </message>
    <message>
        <source>&amp;Line</source>
        <translation>&amp;Linie</translation>
    </message>
    <message>
        <source>&amp;Line Width</source>
        <translation>&amp;Linienstärke</translation>
    </message>
    <message>
        <source>&amp;Lyric text...</source>
        <translation>&amp;Liedtext...</translation>
    </message>
    <message>
        <source>&amp;Lyrics...</source>
        <translation>&amp;Liedtext...</translation>
    </message>
    <message>
        <source>&amp;Medium</source>
        <translation>&amp;Mittel</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Next Page</source>
        <translation>&amp;Nächste Seite</translation>
    </message>
    <message>
        <source>&amp;Normalize Velocity</source>
        <translation>Anschlag &amp;normalisieren</translation>
    </message>
    <message>
        <source>&amp;Opaque</source>
        <translation>&amp;Deckend</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Overview</source>
        <translation>Ü&amp;bersicht</translation>
    </message>
    <message>
        <source>&amp;Page Setup...</source>
        <translation>&amp;Seite einrichten...</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Pen Color</source>
        <translation>&amp;Stiftfarbe</translation>
    </message>
    <message>
        <source>&amp;Piano Roll</source>
        <translation>&amp;Klavierrolle</translation>
    </message>
    <message>
        <source>&amp;Play	Space</source>
        <translation>&amp;Abspielen	Leertaste</translation>
    </message>
    <message>
        <source>&amp;Playback</source>
        <translation>&amp;Wiedergabe</translation>
    </message>
    <message>
        <source>&amp;Playback console...</source>
        <translation>&amp;Wiedergabekonsole...</translation>
    </message>
    <message>
        <source>&amp;Previous Page</source>
        <translation>&amp;Vorherige Seite</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>&amp;Properties	Esc</source>
        <translation>&amp;Eigenschaften	Esc</translation>
    </message>
    <message>
        <source>&amp;Recognize...</source>
        <translation>&amp;Erkennen...</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Reset Velocity</source>
        <translation>Anschlag &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Rewind	,</source>
        <translation>&amp;Zurückspulen	,</translation>
    </message>
    <message>
        <source>&amp;Right</source>
        <translation>&amp;Rechts</translation>
    </message>
    <message>
        <source>&amp;Rotate</source>
        <translation>&amp;Drehen</translation>
    </message>
    <message>
        <source>&amp;Roz View</source>
        <translation>&amp;ROZ-Ansicht</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Scan Music</source>
        <translation>Noten &amp;scannen</translation>
    </message>
    <message>
        <source>&amp;Scrolling</source>
        <translation>&amp;Bildlauf</translation>
    </message>
    <message>
        <source>&amp;Select Scanner...</source>
        <translation>Scanner &amp;wählen...</translation>
    </message>
    <message>
        <source>&amp;Selection</source>
        <translation>&amp;Auswahl</translation>
    </message>
    <message>
        <source>&amp;Set Voice</source>
        <translation>&amp;Stimme setzen</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message>
        <source>&amp;Smaller</source>
        <translation>&amp;Kleiner</translation>
    </message>
    <message>
        <source>&amp;Smart</source>
        <translation>&amp;Intelligent</translation>
    </message>
    <message>
        <source>&amp;Snap to</source>
        <translation>&amp;Einrasten auf</translation>
    </message>
    <message>
        <source>&amp;Special</source>
        <translation>&amp;Spezial</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <source>&amp;Swap Stems	L</source>
        <translation>Hälse &amp;tauschen	L</translation>
    </message>
    <message>
        <source>&amp;System Manager...</source>
        <translation>&amp;Systemverwaltung...</translation>
    </message>
    <message>
        <source>&amp;Text size</source>
        <translation>&amp;Textgröße</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>&amp;Nebeneinander</translation>
    </message>
    <message>
        <source>&amp;Transparent</source>
        <translation>&amp;Transparent</translation>
    </message>
    <message>
        <source>&amp;Transpose...</source>
        <translation>&amp;Transponieren...</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Unify Signatures...	U</source>
        <translation>Vorzeichnungen &amp;vereinheitlichen...	U</translation>
    </message>
    <message>
        <source>&amp;Velocity</source>
        <translation>&amp;Anschlag</translation>
    </message>
    <message>
        <source>&amp;Velocity/Duration...</source>
        <translation>&amp;Anschlag/Dauer...</translation>
    </message>
    <message>
        <source>&amp;Vertical Alignment	Y</source>
        <translation>&amp;Vertikal ausrichten	Y</translation>
    </message>
    <message>
        <source>&amp;Vertically</source>
        <translation>&amp;Vertikal</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;White</source>
        <translation>&amp;Weiß</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Zoom</source>
        <translation>&amp;Zoom</translation>
    </message>
    <message>
        <source>1st System Abbreviations</source>
        <translation>Abkürzungen ab dem 1. System</translation>
    </message>
    <message>
        <source>32nd Triplet</source>
        <translation>32stel-Triole</translation>
    </message>
    <message>
        <source>Active Staff</source>
        <translation>Aktive Notenzeile</translation>
    </message>
    <message>
        <source>Add empty pages...</source>
        <translation>Leere Seiten hinzufügen...</translation>
    </message>
    <message>
        <source>Align to selected</source>
        <translation>An Auswahl ausrichten</translation>
    </message>
    <message>
        <source>Apply Auto-Beaming</source>
        <translation>Automatische Balken anwenden</translation>
    </message>
    <message>
        <source>Apply Auto-Spacing	Shift+A</source>
        <translation>Automatische Abstände anwenden	Umschalt+A</translation>
    </message>
    <message>
        <source>Auto-Beaming</source>
        <translation>Automatische Balken</translation>
    </message>
    <message>
        <source>Auto-Spacing</source>
        <translation>Automatische Abstände</translation>
    </message>
    <message>
        <source>Automatic Drum Track...</source>
        <translation>Automatische Schlagzeugspur...</translation>
    </message>
    <message>
        <source>Change Half-beam Direction	F</source>
        <translation>Richtung des Halbbalkens ändern	F</translation>
    </message>
    <message>
        <source>Check for &amp;Updates...</source>
        <translation>Nach &amp;Aktualisierungen suchen...</translation>
    </message>
    <message>
        <source>Chord Symbols</source>
        <translation>Akkordsymbole</translation>
    </message>
    <message>
        <source>Convert MIDI to &amp;ROZ...</source>
        <translation>MIDI in &amp;ROZ umwandeln...</translation>
    </message>
    <message>
        <source>Convert To B/W</source>
        <translation>In Schwarzweiß umwandeln</translation>
    </message>
    <message>
        <source>Create &amp;Automatic Drum Track Pattern</source>
        <translation>&amp;Automatisches Schlagzeugmuster anlegen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>Default &amp;Tempo...</source>
        <translation>Standard&amp;tempo...</translation>
    </message>
    <message>
        <source>Delete &amp;Track</source>
        <translation>&amp;Spur löschen</translation>
    </message>
    <message>
        <source>Delete Pa&amp;ge</source>
        <translation>Sei&amp;te löschen</translation>
    </message>
    <message>
        <source>Delete by &amp;Group	X</source>
        <translation>Nach &amp;Gruppe löschen	X</translation>
    </message>
    <message>
        <source>Do Not Show</source>
        <translation>Nicht anzeigen</translation>
    </message>
    <message>
        <source>Document Preferences...</source>
        <translation>Dokumenteinstellungen...</translation>
    </message>
    <message>
        <source>Durations</source>
        <translation>Dauern</translation>
    </message>
    <message>
        <source>Edit &amp;Mode</source>
        <translation>Bearbeitungs&amp;modus</translation>
    </message>
    <message>
        <source>Eighth Triplet</source>
        <translation>Achteltriole</translation>
    </message>
    <message>
        <source>Error Measures</source>
        <translation>Fehlerhafte Takte</translation>
    </message>
    <message>
        <source>Fit page height</source>
        <translation>Seitenhöhe</translation>
    </message>
    <message>
        <source>Fit page width</source>
        <translation>Seitenbreite</translation>
    </message>
    <message>
        <source>Floating &amp;Mini-Console...</source>
        <translation>Schwebende &amp;Minikonsole...</translation>
    </message>
    <message>
        <source>Getting started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>Go To...</source>
        <translation>Gehe zu...</translation>
    </message>
    <message>
        <source>Half</source>
        <translation>Halbe</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>Image &amp;Information...</source>
        <translation>Bild&amp;informationen...</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Insert above</source>
        <translation>Darüber einfügen</translation>
    </message>
    <message>
        <source>Insert after</source>
        <translation>Danach einfügen</translation>
    </message>
    <message>
        <source>Insert before</source>
        <translation>Davor einfügen</translation>
    </message>
    <message>
        <source>Insert below</source>
        <translation>Darunter einfügen</translation>
    </message>
    <message>
        <source>Insert...</source>
        <translation>Einfügen...</translation>
    </message>
    <message>
        <source>Jukebox...</source>
        <translation>Jukebox...</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Lar&amp;gest</source>
        <translation>Am &amp;größten</translation>
    </message>
    <message>
        <source>Line/Staff Spacing...</source>
        <translation>Zeilen-/Notenzeilenabstand...</translation>
    </message>
    <message>
        <source>Long View</source>
        <translation>Endlosansicht</translation>
    </message>
    <message>
        <source>MIDI Panic</source>
        <translation>MIDI-Panik</translation>
    </message>
    <message>
        <source>Measure Numbers</source>
        <translation>Taktnummern</translation>
    </message>
    <message>
        <source>Measure:Beat:Tick</source>
        <translation>Takt:Schlag:Tick</translation>
    </message>
    <message>
        <source>New &amp;MIDI</source>
        <translation>Neu &amp;MIDI</translation>
    </message>
    <message>
        <source>New E&amp;NF...</source>
        <translation>Neu E&amp;NF...</translation>
    </message>
    <message>
        <source>Nothing</source>
        <translation>Nichts</translation>
    </message>
    <message>
        <source>Nudge mode	Shift</source>
        <translation>Verschiebemodus	Umschalt</translation>
    </message>
    <message>
        <source>Part &amp;Linking...</source>
        <translation>Stimmen&amp;verknüpfung...</translation>
    </message>
    <message>
        <source>Part Abbreviations Only</source>
        <translation>Nur Stimmenabkürzungen</translation>
    </message>
    <message>
        <source>Part Names</source>
        <translation>Stimmennamen</translation>
    </message>
    <message>
        <source>Part Names Only</source>
        <translation>Nur Stimmennamen</translation>
    </message>
    <message>
        <source>Part Names and Abbreviations</source>
        <translation>Stimmennamen und Abkürzungen</translation>
    </message>
    <message>
        <source>Part Numbers</source>
        <translation>Stimmennummern</translation>
    </message>
    <message>
        <source>Paste &amp;Replace</source>
        <translation>Einfügen und &amp;ersetzen</translation>
    </message>
    <message>
        <source>Paste &amp;Special...</source>
        <translation>&amp;Inhalte einfügen...</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>Percussion Map...</source>
        <translation>Schlagzeugzuordnung...</translation>
    </message>
    <message>
        <source>Play as written</source>
        <translation>Wie notiert abspielen</translation>
    </message>
    <message>
        <source>Play-Pause	Space</source>
        <translation>Abspielen/Pause	Leertaste</translation>
    </message>
    <message>
        <source>Playback &amp;Setup...</source>
        <translation>Wiedergabe&amp;einstellungen...</translation>
    </message>
    <message>
        <source>Playback Console...</source>
        <translation>Wiedergabekonsole...</translation>
    </message>
    <message>
        <source>Pro&amp;gram Change...</source>
        <translation>Pro&amp;grammwechsel...</translation>
    </message>
    <message>
        <source>Program Preferences...</source>
        <translation>Programmeinstellungen...</translation>
    </message>
    <message>
        <source>Quavermill Help</source>
        <translation>Quavermill-Hilfe</translation>
    </message>
    <message>
        <source>Quit Quavermill 64</source>
        <translation>Quavermill 64 beenden</translation>
    </message>
    <message>
        <source>R&amp;eset Rubato</source>
        <translation>Rubato &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>ROZ View</source>
        <translation>ROZ-Ansicht</translation>
    </message>
    <message>
        <source>Ra&amp;ndomizer</source>
        <translation>&amp;Zufallsvariation</translation>
    </message>
    <message>
        <source>Recent ROZ Files</source>
        <translation>Zuletzt geöffnete ROZ-Dateien</translation>
    </message>
    <message>
        <source>Reset to Factory Settings...</source>
        <translation>Auf Werkseinstellungen zurücksetzen...</translation>
    </message>
    <message>
        <source>Restore Defa&amp;ult Voices</source>
        <translation>Standard&amp;stimmen wiederherstellen</translation>
    </message>
    <message>
        <source>Revert to Factory Settings...</source>
        <translation>Werkseinstellungen wiederherstellen...</translation>
    </message>
    <message>
        <source>Rewind	,</source>
        <translation>Zurückspulen	,</translation>
    </message>
    <message>
        <source>Ru&amp;bato</source>
        <translation>Ru&amp;bato</translation>
    </message>
    <message>
        <source>S&amp;elect	O</source>
        <translation>Aus&amp;wählen	O</translation>
    </message>
    <message>
        <source>S&amp;elect...</source>
        <translation>Aus&amp;wählen...</translation>
    </message>
    <message>
        <source>S&amp;huttle on</source>
        <translation>S&amp;huttle ein</translation>
    </message>
    <message>
        <source>S&amp;wing</source>
        <translation>S&amp;wing</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save as MP3...</source>
        <translation>Als MP3 speichern...</translation>
    </message>
    <message>
        <source>Save as MusicXML...</source>
        <translation>Als MusicXML speichern...</translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation>Als PDF speichern...</translation>
    </message>
    <message>
        <source>Scan View Window</source>
        <translation>Scanansichtsfenster</translation>
    </message>
    <message>
        <source>Score &amp;Header...</source>
        <translation>Partitur&amp;kopf...</translation>
    </message>
    <message>
        <source>Score Part</source>
        <translation>Partiturstimme</translation>
    </message>
    <message>
        <source>Score Properties...</source>
        <translation>Partitureigenschaften...</translation>
    </message>
    <message>
        <source>Score Structure...</source>
        <translation>Partiturstruktur...</translation>
    </message>
    <message>
        <source>Search by keyword</source>
        <translation>Stichwortsuche</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>Select A&amp;ll</source>
        <translation>A&amp;lles auswählen</translation>
    </message>
    <message>
        <source>Selection &amp;Mode</source>
        <translation>Auswahl&amp;modus</translation>
    </message>
    <message>
        <source>Set Play &amp;Range...</source>
        <translation>Wiedergabe&amp;bereich festlegen...</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Show &amp;Track 0</source>
        <translation>&amp;Spur 0 anzeigen</translation>
    </message>
    <message>
        <source>Show &amp;dashes</source>
        <translation>&amp;Bindestriche anzeigen</translation>
    </message>
    <message>
        <source>Show Actual Playback</source>
        <translation>Tatsächliche Wiedergabe anzeigen</translation>
    </message>
    <message>
        <source>Show chord name and frets</source>
        <translation>Akkordname und Bünde anzeigen</translation>
    </message>
    <message>
        <source>Show chord name only</source>
        <translation>Nur Akkordname anzeigen</translation>
    </message>
    <message>
        <source>Sixteenth Triplet</source>
        <translation>Sechzehnteltriole</translation>
    </message>
    <message>
        <source>Sm&amp;allest</source>
        <translation>Am &amp;kleinsten</translation>
    </message>
    <message>
        <source>Split Voices	H</source>
        <translation>Stimmen trennen	H</translation>
    </message>
    <message>
        <source>Split screen</source>
        <translation>Geteilter Bildschirm</translation>
    </message>
    <message>
        <source>Staff / Part</source>
        <translation>Notenzeile / Stimme</translation>
    </message>
    <message>
        <source>Staff Properties</source>
        <translation>Notenzeileneigenschaften</translation>
    </message>
    <message>
        <source>Staff Spacing...</source>
        <translation>Notenzeilenabstand...</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Sync&amp;hronize</source>
        <translation>Sync&amp;hronisieren</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>System Manager...</source>
        <translation>Systemverwaltung...</translation>
    </message>
    <message>
        <source>TAB...</source>
        <translation>TAB...</translation>
    </message>
    <message>
        <source>Tabbed View</source>
        <translation>Registeransicht</translation>
    </message>
    <message>
        <source>Table of Contents</source>
        <translation>Inhaltsverzeichnis</translation>
    </message>
    <message>
        <source>Task Window...</source>
        <translation>Aufgabenfenster...</translation>
    </message>
    <message>
        <source>Text Styles...</source>
        <translation>Textstile...</translation>
    </message>
    <message>
        <source>Tick Number</source>
        <translation>Ticknummer</translation>
    </message>
    <message>
        <source>Value 0-127</source>
        <translation>Wert 0-127</translation>
    </message>
    <message>
        <source>Velocities</source>
        <translation>Anschläge</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Vertikal</translation>
    </message>
    <message>
        <source>View Mode</source>
        <translation>Ansichtsmodus</translation>
    </message>
    <message>
        <source>View Panes</source>
        <translation>Ansichtsbereiche</translation>
    </message>
    <message>
        <source>View ROZ only</source>
        <translation>Nur ROZ anzeigen</translation>
    </message>
    <message>
        <source>View TIFF and ROZ</source>
        <translation>TIFF und ROZ anzeigen</translation>
    </message>
    <message>
        <source>View TIFF only</source>
        <translation>Nur TIFF anzeigen</translation>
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
        <source>Whole</source>
        <translation>Ganze</translation>
    </message>
</context>
</TS>
