<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>
 Image not found.

 File: %s
 page: %i</source>
        <translation>
 Bild nicht gefunden.

 Datei: %s
 Seite: %i</translation>
    </message>
    <message>
        <source>
Close Overlay</source>
        <translation>
Überlagerung schließen</translation>
    </message>
    <message>
        <source>
Show image and score (TIFF and ROZ)</source>
        <translation>
Bild und Partitur zeigen (TIFF und ROZ)</translation>
    </message>
    <message>
        <source>
Show only image (TIFF)</source>
        <translation>
Nur Bild zeigen (TIFF)</translation>
    </message>
    <message>
        <source>
Show only score (ROZ)</source>
        <translation>
Nur Partitur zeigen (ROZ)</translation>
    </message>
    <message>
        <source> Building systems ...</source>
        <translation> Systeme werden gebildet ...</translation>
    </message>
    <message>
        <source> Checking rhythm ...</source>
        <translation> Rhythmus wird geprüft ...</translation>
    </message>
    <message>
        <source> Composer</source>
        <translation> Komponist</translation>
    </message>
    <message>
        <source> Custom</source>
        <translation> Benutzerdefiniert</translation>
    </message>
    <message>
        <source> Deskewing page image ...</source>
        <translation> Seitenbild wird begradigt ...</translation>
    </message>
    <message>
        <source> Finding staves ...</source>
        <translation> Notenzeilen werden gesucht ...</translation>
    </message>
    <message>
        <source> Loading page %u of %u ...</source>
        <translation> Seite %u von %u wird geladen ...</translation>
    </message>
    <message>
        <source> Loading pages ...</source>
        <translation> Seiten werden geladen ...</translation>
    </message>
    <message>
        <source> Major</source>
        <translation> Dur</translation>
    </message>
    <message>
        <source> Measure %d</source>
        <translation> Takt %d</translation>
    </message>
    <message>
        <source> Minor</source>
        <translation> Moll</translation>
    </message>
    <message>
        <source> Page %d / %d</source>
        <translation> Seite %d / %d</translation>
    </message>
    <message>
        <source> Part %d / %d</source>
        <translation> Stimme %d / %d</translation>
    </message>
    <message>
        <source> Part names</source>
        <translation> Stimmennamen</translation>
    </message>
    <message>
        <source> Preparing recognition ...</source>
        <translation> Erkennung wird vorbereitet ...</translation>
    </message>
    <message>
        <source> Prescanning image ...</source>
        <translation> Vorschau wird gescannt ...</translation>
    </message>
    <message>
        <source> Recognizing page %u of %u ...</source>
        <translation> Seite %u von %u wird erkannt ...</translation>
    </message>
    <message>
        <source> Recognizing symbols ...</source>
        <translation> Symbole werden erkannt ...</translation>
    </message>
    <message>
        <source> Recognizing texts ...</source>
        <translation> Texte werden erkannt ...</translation>
    </message>
    <message>
        <source> Rehearsal Marks</source>
        <translation> Studierzeichen</translation>
    </message>
    <message>
        <source> Saving page %u of %u ...</source>
        <translation> Seite %u von %u wird gespeichert ...</translation>
    </message>
    <message>
        <source> Scanning image (page %u of %u) ...</source>
        <translation> Bild wird gescannt (Seite %u von %u) ...</translation>
    </message>
    <message>
        <source> Scanning image ...</source>
        <translation> Bild wird gescannt ...</translation>
    </message>
    <message>
        <source> Subtitle</source>
        <translation> Untertitel</translation>
    </message>
    <message>
        <source> System %d / %d</source>
        <translation> System %d / %d</translation>
    </message>
    <message>
        <source> Title</source>
        <translation> Titel</translation>
    </message>
    <message>
        <source> Track %d / %d</source>
        <translation> Spur %d / %d</translation>
    </message>
    <message>
        <source> Voice %d</source>
        <translation> Unterstimme %d</translation>
    </message>
    <message>
        <source> at position %X</source>
        <translation> an Position %X</translation>
    </message>
    <message>
        <source>%1 errors were found.</source>
        <translation>Es wurden %1 Fehler gefunden.</translation>
    </message>
    <message>
        <source>%1 is not a valid NIFF file !</source>
        <translation>%1 ist keine gültige NIFF-Datei!</translation>
    </message>
    <message>
        <source>%1 not implemented.</source>
        <translation>%1 ist nicht implementiert.</translation>
    </message>
    <message>
        <source>%1 pages have been recognized.</source>
        <translation>%1 Seiten wurden erkannt.</translation>
    </message>
    <message>
        <source>%1 was not found.</source>
        <translation>%1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>%1 was not found.
Please check the path and the file name.</source>
        <translation>%1 wurde nicht gefunden.
Bitte prüfen Sie Pfad und Dateinamen.</translation>
    </message>
    <message>
        <source>%1!
Congratulations!</source>
        <translation>%1!
Herzlichen Glückwunsch!</translation>
    </message>
    <message>
        <source>%s has been successfully added to text styles library and can be imported to each ROZ document.</source>
        <translation>%s wurde der Textstilbibliothek hinzugefügt und kann in jedes ROZ-Dokument übernommen werden.</translation>
    </message>
    <message>
        <source>%u bits per pixel</source>
        <translation>%u Bit pro Pixel</translation>
    </message>
    <message>
        <source>%u x %u pixels</source>
        <translation>%u x %u Pixel</translation>
    </message>
    <message>
        <source>----- Custom Layouts -----</source>
        <translation>----- Benutzerdefinierte Layouts -----</translation>
    </message>
    <message>
        <source>1 part / system</source>
        <translation>1 Stimme / System</translation>
    </message>
    <message>
        <source>10-tuplets</source>
        <translation>10-tolen</translation>
    </message>
    <message>
        <source>11-tuplets</source>
        <translation>11-tolen</translation>
    </message>
    <message>
        <source>12-tuplets</source>
        <translation>12-tolen</translation>
    </message>
    <message>
        <source>128th</source>
        <translation>Hundertachtundzwanzigstel-</translation>
    </message>
    <message>
        <source>13-tuplets</source>
        <translation>13-tolen</translation>
    </message>
    <message>
        <source>14-tuplets</source>
        <translation>14-tolen</translation>
    </message>
    <message>
        <source>15-tuplets</source>
        <translation>15-tolen</translation>
    </message>
    <message>
        <source>1st hidden voice</source>
        <translation>1. ausgeblendete Unterstimme</translation>
    </message>
    <message>
        <source>1st voice</source>
        <translation>1. Unterstimme</translation>
    </message>
    <message>
        <source>2 parts / system</source>
        <translation>2 Stimmen / System</translation>
    </message>
    <message>
        <source>2nd hidden voice</source>
        <translation>2. ausgeblendete Unterstimme</translation>
    </message>
    <message>
        <source>2nd staff</source>
        <translation>2. Notenzeile</translation>
    </message>
    <message>
        <source>2nd voice</source>
        <translation>2. Unterstimme</translation>
    </message>
    <message>
        <source>3 parts / system</source>
        <translation>3 Stimmen / System</translation>
    </message>
    <message>
        <source>32nd</source>
        <translation>Zweiunddreißigstel-</translation>
    </message>
    <message>
        <source>3rd hidden voice</source>
        <translation>3. ausgeblendete Unterstimme</translation>
    </message>
    <message>
        <source>3rd staff</source>
        <translation>3. Notenzeile</translation>
    </message>
    <message>
        <source>3rd voice</source>
        <translation>3. Unterstimme</translation>
    </message>
    <message>
        <source>4 parts / system</source>
        <translation>4 Stimmen / System</translation>
    </message>
    <message>
        <source>4th hidden voice</source>
        <translation>4. ausgeblendete Unterstimme</translation>
    </message>
    <message>
        <source>4th staff</source>
        <translation>4. Notenzeile</translation>
    </message>
    <message>
        <source>4th voice</source>
        <translation>4. Unterstimme</translation>
    </message>
    <message>
        <source>64th</source>
        <translation>Vierundsechzigstel-</translation>
    </message>
    <message>
        <source>8-tuplets</source>
        <translation>8-tolen</translation>
    </message>
    <message>
        <source>9-tuplets</source>
        <translation>9-tolen</translation>
    </message>
    <message>
        <source>&lt;default&gt;</source>
        <translation>&lt;Standard&gt;</translation>
    </message>
    <message>
        <source>A Major / F# Minor
A Major / F# Minor</source>
        <translation>A-Dur / fis-Moll
A-Dur / fis-Moll</translation>
    </message>
    <message>
        <source>A chord named %s already exists with another diagram.
Do you want to add this one too?</source>
        <translation>Ein Akkord namens %s ist bereits mit einem anderen Griffbild vorhanden.
Möchten Sie diesen trotzdem hinzufügen?</translation>
    </message>
    <message>
        <source>A critical error has occurred. Please save your work and restart Quavermill.
If the problem persists, see Help &gt; Quavermill Help.</source>
        <translation>Ein schwerwiegender Fehler ist aufgetreten. Bitte speichern Sie Ihre Arbeit und starten Sie Quavermill neu.
Wenn das Problem bestehen bleibt, lesen Sie Hilfe &gt; Quavermill-Hilfe.</translation>
    </message>
    <message>
        <source>A hardware input/output error</source>
        <translation>Ein Ein-/Ausgabefehler der Hardware</translation>
    </message>
    <message>
        <source>A locking violation occurred</source>
        <translation>Eine Sperrverletzung ist aufgetreten</translation>
    </message>
    <message>
        <source>A multimedia component is missing.</source>
        <translation>Eine Multimedia-Komponente fehlt.</translation>
    </message>
    <message>
        <source>A part cannot be linked to itself.</source>
        <translation>Eine Stimme kann nicht mit sich selbst verknüpft werden.</translation>
    </message>
    <message>
        <source>A sharing violation occurred</source>
        <translation>Eine Freigabeverletzung ist aufgetreten</translation>
    </message>
    <message>
        <source>A3 (297 x 420 mm)</source>
        <translation>A3 (297 x 420 mm)</translation>
    </message>
    <message>
        <source>A4 (210 x 297 mm)</source>
        <translation>A4 (210 x 297 mm)</translation>
    </message>
    <message>
        <source>A5 (148 x 210 mm)</source>
        <translation>A5 (148 x 210 mm)</translation>
    </message>
    <message>
        <source>Ab Major / F Minor
Ab Major / F Minor</source>
        <translation>As-Dur / f-Moll
As-Dur / f-Moll</translation>
    </message>
    <message>
        <source>Abbreviate only 1st system</source>
        <translation>Nur ab dem 2. System abkürzen</translation>
    </message>
    <message>
        <source>Abbreviations only</source>
        <translation>Nur Abkürzungen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Accelerando
Accelerando</source>
        <translation>Accelerando
Accelerando</translation>
    </message>
    <message>
        <source>Accelerando Properties</source>
        <translation>Eigenschaften des Accelerandos</translation>
    </message>
    <message>
        <source>Accelerando/decelerando properties</source>
        <translation>Eigenschaften von Accelerando/Decelerando</translation>
    </message>
    <message>
        <source>Accent
Accent</source>
        <translation>Akzent
Akzent</translation>
    </message>
    <message>
        <source>Accents</source>
        <translation>Akzente</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Access denied.
1. Check your access rights for the drive.</source>
        <translation>Zugriff verweigert.
1. Prüfen Sie Ihre Zugriffsrechte für das Laufwerk.</translation>
    </message>
    <message>
        <source>Acciaccatura
Acciaccatura</source>
        <translation>Kurzer Vorschlag
Kurzer Vorschlag</translation>
    </message>
    <message>
        <source>Accidentals</source>
        <translation>Versetzungszeichen</translation>
    </message>
    <message>
        <source>Activate next page
Next page</source>
        <translation>Nächste Seite aktivieren
Nächste Seite</translation>
    </message>
    <message>
        <source>Activate previous page
Previous page</source>
        <translation>Vorherige Seite aktivieren
Vorherige Seite</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add Guitar Chords</source>
        <translation>Gitarrengriffe hinzufügen</translation>
    </message>
    <message>
        <source>Add audio files</source>
        <translation>Audiodateien hinzufügen</translation>
    </message>
    <message>
        <source>Add empty pages</source>
        <translation>Leere Seiten hinzufügen</translation>
    </message>
    <message>
        <source>Add files to associate</source>
        <translation>Dateien zum Zuordnen hinzufügen</translation>
    </message>
    <message>
        <source>Add midi measure</source>
        <translation>MIDI-Takt hinzufügen</translation>
    </message>
    <message>
        <source>Add midi system</source>
        <translation>MIDI-System hinzufügen</translation>
    </message>
    <message>
        <source>Add midi track</source>
        <translation>MIDI-Spur hinzufügen</translation>
    </message>
    <message>
        <source>Add note in midi view</source>
        <translation>Note in der MIDI-Ansicht hinzufügen</translation>
    </message>
    <message>
        <source>Add notehead</source>
        <translation>Notenkopf hinzufügen</translation>
    </message>
    <message>
        <source>Add recorded events to the existing events
Merge</source>
        <translation>Aufgenommene Ereignisse zu den vorhandenen hinzufügen
Mischen</translation>
    </message>
    <message>
        <source>Adding Part to Super System</source>
        <translation>Stimme zum Gesamtsystem hinzufügen</translation>
    </message>
    <message>
        <source>Align symbols</source>
        <translation>Symbole ausrichten</translation>
    </message>
    <message>
        <source>Align the selected symbols vertically
Vertical alignment (Y)</source>
        <translation>Gewählte Symbole senkrecht ausrichten
Senkrecht ausrichten (Y)</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>All audio files|*.wav;*.mp3;*.aif;*.ogg;*.flac||</source>
        <translation>Alle Audiodateien|*.wav;*.mp3;*.aif;*.ogg;*.flac||</translation>
    </message>
    <message>
        <source>All pages</source>
        <translation>Alle Seiten</translation>
    </message>
    <message>
        <source>All parts are already linked.</source>
        <translation>Alle Stimmen sind bereits verknüpft.</translation>
    </message>
    <message>
        <source>All texts associated with &apos;%s&apos; style will be associated with default style.
</source>
        <translation>Alle Texte mit dem Stil &apos;%s&apos; erhalten den Standardstil.
</translation>
    </message>
    <message>
        <source>Alto Clef
Alto Clef</source>
        <translation>Altschlüssel
Altschlüssel</translation>
    </message>
    <message>
        <source>Always use ROZ-TIFF Overlay</source>
        <translation>Immer die ROZ-TIFF-Überlagerung verwenden</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Apply auto beams</source>
        <translation>Automatische Balken anwenden</translation>
    </message>
    <message>
        <source>Apply auto space</source>
        <translation>Automatische Abstände anwenden</translation>
    </message>
    <message>
        <source>Apply automatic beaming to the selection
Apply Auto-Beaming</source>
        <translation>Automatische Balken auf die Auswahl anwenden
Automatische Balken anwenden</translation>
    </message>
    <message>
        <source>Apply automatic spacing to the selection
Apply Auto-Spacing (Shift+A)</source>
        <translation>Automatische Abstände auf die Auswahl anwenden
Automatische Abstände anwenden (Umschalt+A)</translation>
    </message>
    <message>
        <source>Apply extended duration (legato) to all slurs?</source>
        <translation>Verlängerte Dauer (Legato) auf alle Bögen anwenden?</translation>
    </message>
    <message>
        <source>Apply these setting to all accents.</source>
        <translation>Diese Einstellungen auf alle Akzente anwenden.</translation>
    </message>
    <message>
        <source>Apply these setting to all fermatas.</source>
        <translation>Diese Einstellungen auf alle Fermaten anwenden.</translation>
    </message>
    <message>
        <source>Apply these setting to all staccatos.</source>
        <translation>Diese Einstellungen auf alle Staccati anwenden.</translation>
    </message>
    <message>
        <source>Apply these setting to all tenutos.</source>
        <translation>Diese Einstellungen auf alle Tenuti anwenden.</translation>
    </message>
    <message>
        <source>Apply this tempo range to all tempo markings of this type? </source>
        <translation>Diesen Tempobereich auf alle Tempobezeichnungen dieser Art anwenden? </translation>
    </message>
    <message>
        <source>Apply this tempo setting to all tempo markings of this type? </source>
        <translation>Diese Tempoeinstellung auf alle Tempobezeichnungen dieser Art anwenden? </translation>
    </message>
    <message>
        <source>Apply this velocity range to all Hairpins?</source>
        <translation>Diesen Lautstärkebereich auf alle Gabeln anwenden?</translation>
    </message>
    <message>
        <source>Apply this velocity range to all crescendos?</source>
        <translation>Diesen Lautstärkebereich auf alle Crescendi anwenden?</translation>
    </message>
    <message>
        <source>Apply this velocity range to all decrescendos?</source>
        <translation>Diesen Lautstärkebereich auf alle Decrescendi anwenden?</translation>
    </message>
    <message>
        <source>Apply this volume to all dynamic markings of this type?</source>
        <translation>Diese Lautstärke auf alle Dynamikzeichen dieser Art anwenden?</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Auf alle anwenden</translation>
    </message>
    <message>
        <source>Appoggiatura
Appoggiatura</source>
        <translation>Langer Vorschlag
Langer Vorschlag</translation>
    </message>
    <message>
        <source>Are you sure you want to permanently remove this part from the score?</source>
        <translation>Möchten Sie diese Stimme wirklich endgültig aus der Partitur entfernen?</translation>
    </message>
    <message>
        <source>Arpeggio
Arpeggio</source>
        <translation>Arpeggio
Arpeggio</translation>
    </message>
    <message>
        <source>Arpeggio properties</source>
        <translation>Arpeggio-Eigenschaften</translation>
    </message>
    <message>
        <source>Arrange icons at the bottom of the window
Arrange Icons</source>
        <translation>Symbole am unteren Fensterrand anordnen
Symbole anordnen</translation>
    </message>
    <message>
        <source>Arrange windows as non-overlapping tiles
Tile Windows</source>
        <translation>Fenster nebeneinander anordnen
Nebeneinander</translation>
    </message>
    <message>
        <source>Arrange windows so they overlap
Cascade Windows</source>
        <translation>Fenster überlappend anordnen
Überlappend</translation>
    </message>
    <message>
        <source>Arranger</source>
        <translation>Arrangeur</translation>
    </message>
    <message>
        <source>Articulation Properties</source>
        <translation>Eigenschaften der Artikulation</translation>
    </message>
    <message>
        <source>Articulations</source>
        <translation>Artikulationen</translation>
    </message>
    <message>
        <source>Articulations &amp; Ornaments</source>
        <translation>Artikulationen &amp; Verzierungen</translation>
    </message>
    <message>
        <source>Articulations such as slurs, staccatos and legatos will result in a MIDI file that will not import properly into a notation program.
 Choose whether you want your MIDI file for importing into a notation program or for playback only.</source>
        <translation>Artikulationen wie Bögen, Staccati und Legati ergeben eine MIDI-Datei, die sich nicht richtig in ein Notensatzprogramm einlesen lässt.
 Wählen Sie, ob die MIDI-Datei für den Import in ein Notensatzprogramm oder nur zur Wiedergabe dienen soll.</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Ask about midi writing format</source>
        <translation>Nach dem MIDI-Format fragen</translation>
    </message>
    <message>
        <source>Associate image files with the pages of the score
Associate Image Files</source>
        <translation>Bilddateien den Seiten der Partitur zuordnen
Bilddateien zuordnen</translation>
    </message>
    <message>
        <source>At least one part must stay visible.</source>
        <translation>Mindestens eine Stimme muss sichtbar bleiben.</translation>
    </message>
    <message>
        <source>At least one staff must be checked to apply visibility.</source>
        <translation>Mindestens eine Notenzeile muss ausgewählt sein, um die Sichtbarkeit anzuwenden.</translation>
    </message>
    <message>
        <source>Audio CD</source>
        <translation>Audio-CD</translation>
    </message>
    <message>
        <source>Audio Files</source>
        <translation>Audiodateien</translation>
    </message>
    <message>
        <source>Audio files (*.wav *.mp3 *.aif)</source>
        <translation>Audiodateien (*.wav *.mp3 *.aif)</translation>
    </message>
    <message>
        <source>Auto tuplets</source>
        <translation>Automatische N-tolen</translation>
    </message>
    <message>
        <source>Auto-Beaming
Auto-Beaming</source>
        <translation>Automatische Balken
Automatische Balken</translation>
    </message>
    <message>
        <source>Auto-Spacing
Auto-Spacing</source>
        <translation>Automatische Abstände
Automatische Abstände</translation>
    </message>
    <message>
        <source>Automatic drum track</source>
        <translation>Automatische Schlagzeugspur</translation>
    </message>
    <message>
        <source>Autosave</source>
        <translation>Automatisch speichern</translation>
    </message>
    <message>
        <source>Autosave folder</source>
        <translation>Ordner für automatisches Speichern</translation>
    </message>
    <message>
        <source>Available A4 (210 x 297 mm) Layouts</source>
        <translation>Verfügbare Layouts für A4 (210 x 297 mm)</translation>
    </message>
    <message>
        <source>Available Custom Layouts</source>
        <translation>Verfügbare benutzerdefinierte Layouts</translation>
    </message>
    <message>
        <source>Available Legal (8.5 x 14 in.) Layouts</source>
        <translation>Verfügbare Layouts für Legal (8,5 x 14 Zoll)</translation>
    </message>
    <message>
        <source>Available Letter (8.5 x 11 in.) Layouts</source>
        <translation>Verfügbare Layouts für Letter (8,5 x 11 Zoll)</translation>
    </message>
    <message>
        <source>Available Page Layouts</source>
        <translation>Verfügbare Seitenlayouts</translation>
    </message>
    <message>
        <source>B Major / G# Minor
B Major / G# Minor</source>
        <translation>H-Dur / gis-Moll
H-Dur / gis-Moll</translation>
    </message>
    <message>
        <source>Back to default</source>
        <translation>Zurück zum Standard</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Backup copies</source>
        <translation>Sicherungskopien</translation>
    </message>
    <message>
        <source>Bad file path</source>
        <translation>Ungültiger Dateipfad</translation>
    </message>
    <message>
        <source>Ball frequency</source>
        <translation>Ballfrequenz</translation>
    </message>
    <message>
        <source>Barline
Barline (I)</source>
        <translation>Taktstrich
Taktstrich (I)</translation>
    </message>
    <message>
        <source>Barlines &amp; Repeats</source>
        <translation>Taktstriche &amp; Wiederholungen</translation>
    </message>
    <message>
        <source>Barre</source>
        <translation>Barré</translation>
    </message>
    <message>
        <source>Basic texts</source>
        <translation>Grundtexte</translation>
    </message>
    <message>
        <source>Bass Clef
Bass Clef</source>
        <translation>Bassschlüssel
Bassschlüssel</translation>
    </message>
    <message>
        <source>Bb Major / G Minor
Bb Major / G Minor</source>
        <translation>B-Dur / g-Moll
B-Dur / g-Moll</translation>
    </message>
    <message>
        <source>Beam notes</source>
        <translation>Balken setzen</translation>
    </message>
    <message>
        <source>Beam selected notes
Beam notes</source>
        <translation>Gewählte Noten mit Balken verbinden
Balken setzen</translation>
    </message>
    <message>
        <source>Beamed</source>
        <translation>Mit Balken</translation>
    </message>
    <message>
        <source>Beams</source>
        <translation>Balken</translation>
    </message>
    <message>
        <source>Beat</source>
        <translation>Schlag</translation>
    </message>
    <message>
        <source>Beats</source>
        <translation>Schläge</translation>
    </message>
    <message>
        <source>Before the Beat (Appoggiatura)</source>
        <translation>Vor dem Schlag (Appoggiatura)</translation>
    </message>
    <message>
        <source>Begin Recognition</source>
        <translation>Erkennung starten</translation>
    </message>
    <message>
        <source>Begin recognition process
Recognition</source>
        <translation>Erkennung starten
Erkennung</translation>
    </message>
    <message>
        <source>Bend</source>
        <translation>Tonhöhenbeugung</translation>
    </message>
    <message>
        <source>Black / White Toggle
Black / White Toggle</source>
        <translation>Schwarz/Weiß umschalten
Schwarz/Weiß umschalten</translation>
    </message>
    <message>
        <source>Black and white</source>
        <translation>Schwarzweiß</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Bracket</source>
        <translation>Klammer</translation>
    </message>
    <message>
        <source>Breath
Breath</source>
        <translation>Atemzeichen
Atemzeichen</translation>
    </message>
    <message>
        <source>Browse for Score</source>
        <translation>Partitur suchen</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Brush tool
Brush</source>
        <translation>Pinselwerkzeug
Pinsel</translation>
    </message>
    <message>
        <source>Buffer underrun.
1. Choose a lower writing speed.
2. Close other programs.</source>
        <translation>Pufferunterlauf.
1. Wählen Sie eine niedrigere Schreibgeschwindigkeit.
2. Schließen Sie andere Programme.</translation>
    </message>
    <message>
        <source>Burn</source>
        <translation>Brennen</translation>
    </message>
    <message>
        <source>Burn Audio CD</source>
        <translation>Audio-CD brennen</translation>
    </message>
    <message>
        <source>Burn Complete!</source>
        <translation>Brennen abgeschlossen!</translation>
    </message>
    <message>
        <source>Burning canceled.</source>
        <translation>Brennen abgebrochen.</translation>
    </message>
    <message>
        <source>Burning failed.</source>
        <translation>Brennen fehlgeschlagen.</translation>
    </message>
    <message>
        <source>C Major / A Minor
C Major / A Minor</source>
        <translation>C-Dur / a-Moll
C-Dur / a-Moll</translation>
    </message>
    <message>
        <source>C# Major / A# Minor
C# Major / A# Minor</source>
        <translation>Cis-Dur / ais-Moll
Cis-Dur / ais-Moll</translation>
    </message>
    <message>
        <source>CD Device</source>
        <translation>CD-Laufwerk</translation>
    </message>
    <message>
        <source>CD writer</source>
        <translation>CD-Brenner</translation>
    </message>
    <message>
        <source>Can&apos;t load resource</source>
        <translation>Ressource kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cannot create the file %1.</source>
        <translation>Die Datei %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Cannot open image. Note, that only black &amp; white or grayscale images can be opened.</source>
        <translation>Das Bild kann nicht geöffnet werden. Es lassen sich nur Schwarzweiß- und Graustufenbilder öffnen.</translation>
    </message>
    <message>
        <source>Cannot open image. Quavermill does not support compressed bitmap files.</source>
        <translation>Das Bild kann nicht geöffnet werden. Quavermill unterstützt keine komprimierten Bitmap-Dateien.</translation>
    </message>
    <message>
        <source>Cannot open the audio file.
1. Check that the file exists.</source>
        <translation>Die Audiodatei kann nicht geöffnet werden.
1. Prüfen Sie, ob die Datei vorhanden ist.</translation>
    </message>
    <message>
        <source>Cannot open the file %1.</source>
        <translation>Die Datei %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Cannot open the image %1.</source>
        <translation>Das Bild %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Cannot open the image %s.</source>
        <translation>Das Bild %s kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Cannot read file %1 !</source>
        <translation>Die Datei %1 kann nicht gelesen werden!</translation>
    </message>
    <message>
        <source>Cannot save gray image as a TIFF CCITT G4 file. Please select other file format.</source>
        <translation>Ein Graustufenbild kann nicht als TIFF-CCITT-G4-Datei gespeichert werden. Bitte wählen Sie ein anderes Dateiformat.</translation>
    </message>
    <message>
        <source>Cannot save multi-page image as a bitmap file. Please select other file format.</source>
        <translation>Ein mehrseitiges Bild kann nicht als Bitmap-Datei gespeichert werden. Bitte wählen Sie ein anderes Dateiformat.</translation>
    </message>
    <message>
        <source>Cannot save the image %s.</source>
        <translation>Das Bild %s kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Cb Major / Ab Minor
Cb Major / Ab Minor</source>
        <translation>Ces-Dur / as-Moll
Ces-Dur / as-Moll</translation>
    </message>
    <message>
        <source>Center music on page</source>
        <translation>Noten auf der Seite zentrieren</translation>
    </message>
    <message>
        <source>Center on Page</source>
        <translation>Auf der Seite zentrieren</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Change Drum Set</source>
        <translation>Schlagzeugset wechseln</translation>
    </message>
    <message>
        <source>Change Guitar Chord</source>
        <translation>Gitarrengriff ändern</translation>
    </message>
    <message>
        <source>Change SMPTE offset</source>
        <translation>SMPTE-Versatz ändern</translation>
    </message>
    <message>
        <source>Change articulation</source>
        <translation>Artikulation ändern</translation>
    </message>
    <message>
        <source>Change automatic drum track pattern</source>
        <translation>Muster der automatischen Schlagzeugspur ändern</translation>
    </message>
    <message>
        <source>Change barline</source>
        <translation>Taktstrich ändern</translation>
    </message>
    <message>
        <source>Change bracketing</source>
        <translation>Klammerung ändern</translation>
    </message>
    <message>
        <source>Change channel pressure</source>
        <translation>Kanaldruck ändern</translation>
    </message>
    <message>
        <source>Change chunk visibility</source>
        <translation>Sichtbarkeit ändern</translation>
    </message>
    <message>
        <source>Change controller value</source>
        <translation>Controllerwert ändern</translation>
    </message>
    <message>
        <source>Change expression</source>
        <translation>Vortragsbezeichnung ändern</translation>
    </message>
    <message>
        <source>Change file settings</source>
        <translation>Dateieinstellungen ändern</translation>
    </message>
    <message>
        <source>Change header</source>
        <translation>Kopf ändern</translation>
    </message>
    <message>
        <source>Change instrument</source>
        <translation>Instrument wechseln</translation>
    </message>
    <message>
        <source>Change instrument by inserting &apos;Program Change&apos; event at current place
Program Change</source>
        <translation>Instrument durch Einfügen eines Ereignisses &apos;Programmwechsel&apos; an der aktuellen Stelle wechseln
Programmwechsel</translation>
    </message>
    <message>
        <source>Change key</source>
        <translation>Tonart wechseln</translation>
    </message>
    <message>
        <source>Change key pressure</source>
        <translation>Tastendruck ändern</translation>
    </message>
    <message>
        <source>Change key signature</source>
        <translation>Tonart ändern</translation>
    </message>
    <message>
        <source>Change midi channel</source>
        <translation>MIDI-Kanal ändern</translation>
    </message>
    <message>
        <source>Change midi event</source>
        <translation>MIDI-Ereignis ändern</translation>
    </message>
    <message>
        <source>Change note</source>
        <translation>Note ändern</translation>
    </message>
    <message>
        <source>Change note duration</source>
        <translation>Notendauer ändern</translation>
    </message>
    <message>
        <source>Change note pitch</source>
        <translation>Tonhöhe der Note ändern</translation>
    </message>
    <message>
        <source>Change note start time</source>
        <translation>Startzeit der Note ändern</translation>
    </message>
    <message>
        <source>Change note velocity</source>
        <translation>Anschlagstärke der Note ändern</translation>
    </message>
    <message>
        <source>Change number of dots</source>
        <translation>Anzahl der Punkte ändern</translation>
    </message>
    <message>
        <source>Change pitch bend</source>
        <translation>Tonhöhenbeugung ändern</translation>
    </message>
    <message>
        <source>Change position</source>
        <translation>Position ändern</translation>
    </message>
    <message>
        <source>Change properties for notation objects
Properties (Esc)</source>
        <translation>Eigenschaften von Notationsobjekten ändern
Eigenschaften (Esc)</translation>
    </message>
    <message>
        <source>Change rest</source>
        <translation>Pause ändern</translation>
    </message>
    <message>
        <source>Change score voices</source>
        <translation>Partiturstimmen ändern</translation>
    </message>
    <message>
        <source>Change spacing</source>
        <translation>Abstände ändern</translation>
    </message>
    <message>
        <source>Change staff name</source>
        <translation>Name der Notenzeile ändern</translation>
    </message>
    <message>
        <source>Change tempo</source>
        <translation>Tempo ändern</translation>
    </message>
    <message>
        <source>Change text</source>
        <translation>Text ändern</translation>
    </message>
    <message>
        <source>Change text styles</source>
        <translation>Textstile ändern</translation>
    </message>
    <message>
        <source>Change the number of ticks per quarter note
Time base</source>
        <translation>Die Anzahl der Ticks pro Viertelnote ändern
Zeitbasis</translation>
    </message>
    <message>
        <source>Change the page layout of the score
Page Setup</source>
        <translation>Seitenlayout der Partitur ändern
Seite einrichten</translation>
    </message>
    <message>
        <source>Change the printer and printing options
Print Setup</source>
        <translation>Drucker und Druckoptionen ändern
Druckereinrichtung</translation>
    </message>
    <message>
        <source>Change the printing options
Page Setup</source>
        <translation>Die Druckoptionen ändern
Seite einrichten</translation>
    </message>
    <message>
        <source>Change the properties of the score
Score Properties</source>
        <translation>Eigenschaften der Partitur ändern
Partitureigenschaften</translation>
    </message>
    <message>
        <source>Change the properties of the staff
Staff properties</source>
        <translation>Eigenschaften der Notenzeile ändern
Notenzeileneigenschaften</translation>
    </message>
    <message>
        <source>Change the properties of the voice
Voice properties</source>
        <translation>Eigenschaften der Unterstimme ändern
Unterstimmeneigenschaften</translation>
    </message>
    <message>
        <source>Change the randomizer settings
Randomizer settings</source>
        <translation>Zufallsgenerator-Einstellungen ändern
Zufallsgenerator-Einstellungen</translation>
    </message>
    <message>
        <source>Change the recognition settings
Recognition settings</source>
        <translation>Erkennungseinstellungen ändern
Erkennungseinstellungen</translation>
    </message>
    <message>
        <source>Change the size of the image
Resize</source>
        <translation>Die Größe des Bildes ändern
Größe ändern</translation>
    </message>
    <message>
        <source>Change the swing settings
Swing settings</source>
        <translation>Swing-Einstellungen ändern
Swing-Einstellungen</translation>
    </message>
    <message>
        <source>Change the threshold of the image
Threshold</source>
        <translation>Schwellenwert des Bildes ändern
Schwellenwert</translation>
    </message>
    <message>
        <source>Change time signature</source>
        <translation>Taktart ändern</translation>
    </message>
    <message>
        <source>Change trill accidental</source>
        <translation>Versetzungszeichen des Trillers ändern</translation>
    </message>
    <message>
        <source>Change velocities/durations</source>
        <translation>Anschlagstärken/Dauern ändern</translation>
    </message>
    <message>
        <source>Change velocity</source>
        <translation>Anschlagstärke ändern</translation>
    </message>
    <message>
        <source>Change voice</source>
        <translation>Unterstimme ändern</translation>
    </message>
    <message>
        <source>Changes default settings for all file
Global settings</source>
        <translation>Standardeinstellungen für die ganze Datei ändern
Globale Einstellungen</translation>
    </message>
    <message>
        <source>Changes natural stem direction
Stem direction</source>
        <translation>Ändert die natürliche Halsrichtung
Halsrichtung</translation>
    </message>
    <message>
        <source>Changing of voice color is available only when current color mode is Part/Color.</source>
        <translation>Die Stimmfarbe lässt sich nur ändern, wenn als Farbmodus „Stimme/Farbe“ eingestellt ist.</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Channel %2u</source>
        <translation>Kanal %2u</translation>
    </message>
    <message>
        <source>Channel Presure</source>
        <translation>Kanaldruck</translation>
    </message>
    <message>
        <source>Channel colors</source>
        <translation>Kanalfarben</translation>
    </message>
    <message>
        <source>Check for a newer version of Quavermill
Check for Updates</source>
        <translation>Nach einer neueren Version von Quavermill suchen
Nach Aktualisierungen suchen</translation>
    </message>
    <message>
        <source>Check the score for errors
Error check</source>
        <translation>Partitur auf Fehler prüfen
Fehlerprüfung</translation>
    </message>
    <message>
        <source>Choose a drum pattern
Drum Patterns</source>
        <translation>Schlagzeugmuster wählen
Schlagzeugmuster</translation>
    </message>
    <message>
        <source>Choose the MIDI input and output devices
Midi devices</source>
        <translation>MIDI-Ein- und Ausgabegeräte wählen
MIDI-Geräte</translation>
    </message>
    <message>
        <source>Choose the VST instruments
VST instruments</source>
        <translation>VST-Instrumente wählen
VST-Instrumente</translation>
    </message>
    <message>
        <source>Choose the drawing color
Color</source>
        <translation>Die Zeichenfarbe wählen
Farbe</translation>
    </message>
    <message>
        <source>Chord Symbol Appearance:</source>
        <translation>Darstellung der Akkordsymbole:</translation>
    </message>
    <message>
        <source>Chord Symbol Font</source>
        <translation>Schrift der Akkordsymbole</translation>
    </message>
    <message>
        <source>Chord name</source>
        <translation>Akkordname</translation>
    </message>
    <message>
        <source>Chord name and fretboard</source>
        <translation>Akkordname und Griffbild</translation>
    </message>
    <message>
        <source>Chord name only</source>
        <translation>Nur Akkordname</translation>
    </message>
    <message>
        <source>Chord symbols</source>
        <translation>Akkordsymbole</translation>
    </message>
    <message>
        <source>Chords</source>
        <translation>Akkorde</translation>
    </message>
    <message>
        <source>Chorus</source>
        <translation>Chorus</translation>
    </message>
    <message>
        <source>Clefs</source>
        <translation>Notenschlüssel</translation>
    </message>
    <message>
        <source>Clefs &amp; Signatures</source>
        <translation>Schlüssel &amp; Vorzeichen</translation>
    </message>
    <message>
        <source>Click to select a part in the list that will be adjacent to the
newly-added system. Choose Insert Above or Insert Below.
Click on OK to apply and close the window.</source>
        <translation>Klicken Sie in der Liste auf eine Stimme, die an das neue System angrenzen soll.
Wählen Sie Darüber einfügen oder Darunter einfügen.
Klicken Sie auf OK, um zu übernehmen und das Fenster zu schließen.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close Preview</source>
        <translation>Seitenansicht schließen</translation>
    </message>
    <message>
        <source>Close the active document
Close</source>
        <translation>Das aktive Dokument schließen
Schließen</translation>
    </message>
    <message>
        <source>Close the disc after writing</source>
        <translation>CD nach dem Schreiben abschließen</translation>
    </message>
    <message>
        <source>Closing the disc ...</source>
        <translation>CD wird abgeschlossen ...</translation>
    </message>
    <message>
        <source>Cluster
Cluster (Z)</source>
        <translation>Cluster
Cluster (Z)</translation>
    </message>
    <message>
        <source>Coda
Coda</source>
        <translation>Coda
Coda</translation>
    </message>
    <message>
        <source>Coda markings</source>
        <translation>Coda-Zeichen</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Color mode</source>
        <translation>Farbmodus</translation>
    </message>
    <message>
        <source>Color settings</source>
        <translation>Farbeinstellungen</translation>
    </message>
    <message>
        <source>Color used by brush and line tool
Black pen</source>
        <translation>Farbe für Pinsel und Linienwerkzeug
Schwarzer Stift</translation>
    </message>
    <message>
        <source>Color used by brush and line tool
White pen</source>
        <translation>Farbe für Pinsel und Linienwerkzeug
Weißer Stift</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Komponist</translation>
    </message>
    <message>
        <source>Composer:</source>
        <translation>Komponist:</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>Fortlaufend</translation>
    </message>
    <message>
        <source>Control Change</source>
        <translation>Controller-Änderung</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Convert the MIDI file to a score
Convert MIDI to ROZ</source>
        <translation>MIDI-Datei in eine Partitur umwandeln
MIDI in ROZ umwandeln</translation>
    </message>
    <message>
        <source>Convert to Black and White
Convert to B/W</source>
        <translation>In Schwarzweiß umwandeln
In S/W umwandeln</translation>
    </message>
    <message>
        <source>Converting %s ...</source>
        <translation>%s wird umgewandelt ...</translation>
    </message>
    <message>
        <source>Converting MIDI to WAVE, please wait...</source>
        <translation>MIDI wird in WAVE umgewandelt, bitte warten...</translation>
    </message>
    <message>
        <source>Converting PDF pages to TIFF pages</source>
        <translation>PDF-Seiten werden in TIFF-Seiten umgewandelt</translation>
    </message>
    <message>
        <source>Copy the selection and put it on the Clipboard
Copy</source>
        <translation>Die Auswahl kopieren und in die Zwischenablage legen
Kopieren</translation>
    </message>
    <message>
        <source>Correct image skew
Deskew</source>
        <translation>Schräglage des Bildes korrigieren
Begradigen</translation>
    </message>
    <message>
        <source>Create a new MIDI document
New MIDI</source>
        <translation>Ein neues MIDI-Dokument anlegen
Neues MIDI</translation>
    </message>
    <message>
        <source>Create a new Quavermill document
New</source>
        <translation>Ein neues Quavermill-Dokument anlegen
Neu</translation>
    </message>
    <message>
        <source>Create an automatic drum track
Create Drum Track</source>
        <translation>Automatische Schlagzeugspur anlegen
Schlagzeugspur anlegen</translation>
    </message>
    <message>
        <source>Create staff</source>
        <translation>Notenzeile anlegen</translation>
    </message>
    <message>
        <source>Create the new view of the midi file
MIDI Views</source>
        <translation>Eine neue Ansicht der MIDI-Datei öffnen
MIDI-Ansichten</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Crescendo
Crescendo</source>
        <translation>Crescendo
Crescendo</translation>
    </message>
    <message>
        <source>Crescendo
Crescendo (&lt;)</source>
        <translation>Crescendo
Crescendo (&lt;)</translation>
    </message>
    <message>
        <source>Crescendo Properties</source>
        <translation>Eigenschaften des Crescendos</translation>
    </message>
    <message>
        <source>Crop selected area
Crop</source>
        <translation>Gewählten Bereich zuschneiden
Zuschneiden</translation>
    </message>
    <message>
        <source>Cross-staff voicing</source>
        <translation>Stimmführung über Notenzeilen</translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation>Strg</translation>
    </message>
    <message>
        <source>Current lyric</source>
        <translation>Aktueller Liedtext</translation>
    </message>
    <message>
        <source>Current resolution: %d dpi</source>
        <translation>Aktuelle Auflösung: %d dpi</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Custom Rhythmic Group
Custom Rhythmic Group</source>
        <translation>Eigene rhythmische Gruppe
Eigene rhythmische Gruppe</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Cut the selection and put it on the Clipboard
Cut</source>
        <translation>Die Auswahl ausschneiden und in die Zwischenablage legen
Ausschneiden</translation>
    </message>
    <message>
        <source>D Major / B Minor
D Major / B Minor</source>
        <translation>D-Dur / h-Moll
D-Dur / h-Moll</translation>
    </message>
    <message>
        <source>Da Capo Al Fine
Da Capo Al Fine</source>
        <translation>Da Capo al Fine
Da Capo al Fine</translation>
    </message>
    <message>
        <source>Da Capo Al Segno
Da Capo Al Segno</source>
        <translation>Da Capo al Segno
Da Capo al Segno</translation>
    </message>
    <message>
        <source>Da Capo al Coda
Da Capo al Coda</source>
        <translation>Da Capo al Coda
Da Capo al Coda</translation>
    </message>
    <message>
        <source>Dal Segno al Coda
Dal Segno al Coda</source>
        <translation>Dal Segno al Coda
Dal Segno al Coda</translation>
    </message>
    <message>
        <source>Dal Segno al Fine
Dal Segno al Fine</source>
        <translation>Dal Segno al Fine
Dal Segno al Fine</translation>
    </message>
    <message>
        <source>Data CD</source>
        <translation>Daten-CD</translation>
    </message>
    <message>
        <source>Db Major / Bb Minor
Db Major / Bb Minor</source>
        <translation>Des-Dur / b-Moll
Des-Dur / b-Moll</translation>
    </message>
    <message>
        <source>Decelerando Properties</source>
        <translation>Eigenschaften des Decelerandos</translation>
    </message>
    <message>
        <source>Decrescendo
Decrescendo</source>
        <translation>Decrescendo
Decrescendo</translation>
    </message>
    <message>
        <source>Decrescendo
Decrescendo (&gt;)</source>
        <translation>Decrescendo
Decrescendo (&gt;)</translation>
    </message>
    <message>
        <source>Decrescendo Properties</source>
        <translation>Eigenschaften des Decrescendos</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Default Centered</source>
        <translation>Standard zentriert</translation>
    </message>
    <message>
        <source>Default Header Page</source>
        <translation>Standard mit Titelseite</translation>
    </message>
    <message>
        <source>Default Left</source>
        <translation>Standard links</translation>
    </message>
    <message>
        <source>Default Right</source>
        <translation>Standard rechts</translation>
    </message>
    <message>
        <source>Default color</source>
        <translation>Standardfarbe</translation>
    </message>
    <message>
        <source>Default page orientation</source>
        <translation>Standardausrichtung der Seite</translation>
    </message>
    <message>
        <source>Default page type</source>
        <translation>Standardseitenart</translation>
    </message>
    <message>
        <source>Default voices</source>
        <translation>Standard-Unterstimmen</translation>
    </message>
    <message>
        <source>Delete &apos;Repeat last measure&apos; symbol</source>
        <translation>Zeichen &apos;Takt wiederholen&apos; löschen</translation>
    </message>
    <message>
        <source>Delete accelerando</source>
        <translation>Accelerando löschen</translation>
    </message>
    <message>
        <source>Delete arpeggio</source>
        <translation>Arpeggio löschen</translation>
    </message>
    <message>
        <source>Delete articulation</source>
        <translation>Artikulation löschen</translation>
    </message>
    <message>
        <source>Delete barline</source>
        <translation>Taktstrich löschen</translation>
    </message>
    <message>
        <source>Delete chord</source>
        <translation>Akkord löschen</translation>
    </message>
    <message>
        <source>Delete clef</source>
        <translation>Notenschlüssel löschen</translation>
    </message>
    <message>
        <source>Delete crescendo</source>
        <translation>Crescendo löschen</translation>
    </message>
    <message>
        <source>Delete current page
Delete page</source>
        <translation>Aktuelle Seite löschen
Seite löschen</translation>
    </message>
    <message>
        <source>Delete decelerando</source>
        <translation>Decelerando löschen</translation>
    </message>
    <message>
        <source>Delete decrescendo</source>
        <translation>Decrescendo löschen</translation>
    </message>
    <message>
        <source>Delete entire part</source>
        <translation>Ganze Stimme löschen</translation>
    </message>
    <message>
        <source>Delete expression</source>
        <translation>Vortragsbezeichnung löschen</translation>
    </message>
    <message>
        <source>Delete fermata</source>
        <translation>Fermate löschen</translation>
    </message>
    <message>
        <source>Delete glissando</source>
        <translation>Glissando löschen</translation>
    </message>
    <message>
        <source>Delete guitar chord</source>
        <translation>Gitarrengriff löschen</translation>
    </message>
    <message>
        <source>Delete instrument</source>
        <translation>Instrument löschen</translation>
    </message>
    <message>
        <source>Delete jump symbol</source>
        <translation>Sprungzeichen löschen</translation>
    </message>
    <message>
        <source>Delete legato</source>
        <translation>Legatobogen löschen</translation>
    </message>
    <message>
        <source>Delete midi event</source>
        <translation>MIDI-Ereignis löschen</translation>
    </message>
    <message>
        <source>Delete multi-measure rest symbol</source>
        <translation>Mehrtaktpause löschen</translation>
    </message>
    <message>
        <source>Delete multiple tie</source>
        <translation>Mehrfachen Haltebogen löschen</translation>
    </message>
    <message>
        <source>Delete note</source>
        <translation>Note löschen</translation>
    </message>
    <message>
        <source>Delete notehead</source>
        <translation>Notenkopf löschen</translation>
    </message>
    <message>
        <source>Delete ossia</source>
        <translation>Ossia löschen</translation>
    </message>
    <message>
        <source>Delete ottava alto</source>
        <translation>Ottava alta löschen</translation>
    </message>
    <message>
        <source>Delete ottava bassa</source>
        <translation>Ottava bassa löschen</translation>
    </message>
    <message>
        <source>Delete part</source>
        <translation>Stimme löschen</translation>
    </message>
    <message>
        <source>Delete pedal</source>
        <translation>Pedal löschen</translation>
    </message>
    <message>
        <source>Delete rest</source>
        <translation>Pause löschen</translation>
    </message>
    <message>
        <source>Delete ritenuto</source>
        <translation>Ritenuto löschen</translation>
    </message>
    <message>
        <source>Delete selected articulations</source>
        <translation>Gewählte Artikulationen löschen</translation>
    </message>
    <message>
        <source>Delete selection</source>
        <translation>Auswahl löschen</translation>
    </message>
    <message>
        <source>Delete staff</source>
        <translation>Notenzeile löschen</translation>
    </message>
    <message>
        <source>Delete symbol</source>
        <translation>Symbol löschen</translation>
    </message>
    <message>
        <source>Delete symbols by group
Delete (X)</source>
        <translation>Symbole gruppenweise löschen
Löschen (X)</translation>
    </message>
    <message>
        <source>Delete system</source>
        <translation>System löschen</translation>
    </message>
    <message>
        <source>Delete text</source>
        <translation>Text löschen</translation>
    </message>
    <message>
        <source>Delete the articulations of the selected notes
Delete articulations (G)</source>
        <translation>Artikulationen der gewählten Noten löschen
Artikulationen löschen (G)</translation>
    </message>
    <message>
        <source>Delete the current measure
Delete measure</source>
        <translation>Aktuellen Takt löschen
Takt löschen</translation>
    </message>
    <message>
        <source>Delete the current track
Delete Track</source>
        <translation>Die aktuelle Spur löschen
Spur löschen</translation>
    </message>
    <message>
        <source>Delete tie</source>
        <translation>Haltebogen löschen</translation>
    </message>
    <message>
        <source>Delete tremolo</source>
        <translation>Tremolo löschen</translation>
    </message>
    <message>
        <source>Delete trill</source>
        <translation>Triller löschen</translation>
    </message>
    <message>
        <source>Delete tuplet</source>
        <translation>N-tole löschen</translation>
    </message>
    <message>
        <source>Delete vertical event</source>
        <translation>Vertikales Ereignis löschen</translation>
    </message>
    <message>
        <source>Denominator</source>
        <translation>Nenner</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Device error.
1. Check the connection of the drive.
2. Restart the computer.</source>
        <translation>Gerätefehler.
1. Prüfen Sie die Verbindung zum Laufwerk.
2. Starten Sie den Computer neu.</translation>
    </message>
    <message>
        <source>Device not ready.
1. Insert a disc.
2. Close the drive tray.</source>
        <translation>Gerät nicht bereit.
1. Legen Sie eine CD ein.
2. Schließen Sie die Laufwerksschublade.</translation>
    </message>
    <message>
        <source>Disc error.
1. Clean the disc.
2. Use another disc.</source>
        <translation>CD-Fehler.
1. Reinigen Sie die CD.
2. Verwenden Sie eine andere CD.</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Display Rhythmic Errors</source>
        <translation>Rhythmische Fehler anzeigen</translation>
    </message>
    <message>
        <source>Display full pages
Print Preview</source>
        <translation>Ganze Seiten anzeigen
Seitenansicht</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation>Programminformationen, Versionsnummer und Copyright anzeigen
Info</translation>
    </message>
    <message>
        <source>Display units</source>
        <translation>Anzeigeeinheiten</translation>
    </message>
    <message>
        <source>Do not display this dialog box in the future</source>
        <translation>Dieses Dialogfeld künftig nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Do not display this information in the future</source>
        <translation>Diese Information künftig nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Do not increase velocity.</source>
        <translation>Anschlagstärke nicht erhöhen.</translation>
    </message>
    <message>
        <source>Do not lengthen note duration.</source>
        <translation>Notendauer nicht verlängern.</translation>
    </message>
    <message>
        <source>Do not reduce tempo.</source>
        <translation>Tempo nicht verringern.</translation>
    </message>
    <message>
        <source>Do not shorten note duration.</source>
        <translation>Notendauer nicht verkürzen.</translation>
    </message>
    <message>
        <source>Do not show this message again</source>
        <translation>Diese Meldung nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Do not show this option anymore</source>
        <translation>Diese Option nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Do not show this window again</source>
        <translation>Dieses Fenster nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Do you really want to delete the selected parts?</source>
        <translation>Möchten Sie die gewählten Stimmen wirklich löschen?</translation>
    </message>
    <message>
        <source>Do you want to burn another copy?</source>
        <translation>Möchten Sie eine weitere Kopie brennen?</translation>
    </message>
    <message>
        <source>Do you want to delete the chord %s?</source>
        <translation>Möchten Sie den Akkord %s löschen?</translation>
    </message>
    <message>
        <source>Do you want to delete the current page?</source>
        <translation>Möchten Sie die aktuelle Seite löschen?</translation>
    </message>
    <message>
        <source>Do you want to open all converted pages in Quavermill&apos;s Image Editor before recognizing them?</source>
        <translation>Möchten Sie alle umgewandelten Seiten vor der Erkennung im Bildeditor von Quavermill öffnen?</translation>
    </message>
    <message>
        <source>Do you want to remove the %s template?</source>
        <translation>Möchten Sie die Vorlage %s entfernen?</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>Document %1 has been modified since last saving.
Reload ?</source>
        <translation>Das Dokument %1 wurde seit dem letzten Speichern geändert.
Neu laden?</translation>
    </message>
    <message>
        <source>Document %1 is already open.</source>
        <translation>Das Dokument %1 ist bereits geöffnet.</translation>
    </message>
    <message>
        <source>Document Page Setup</source>
        <translation>Seite einrichten (Dokument)</translation>
    </message>
    <message>
        <source>Document Preferences</source>
        <translation>Dokumenteinstellungen</translation>
    </message>
    <message>
        <source>Don&apos;t play</source>
        <translation>Nicht spielen</translation>
    </message>
    <message>
        <source>Don&apos;t show</source>
        <translation>Nicht zeigen</translation>
    </message>
    <message>
        <source>Don&apos;t show or print</source>
        <translation>Nicht zeigen oder drucken</translation>
    </message>
    <message>
        <source>Don&apos;t show this window again</source>
        <translation>Dieses Fenster nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Dot
Dot (D)</source>
        <translation>Punkt
Punkt (D)</translation>
    </message>
    <message>
        <source>Dotted</source>
        <translation>Gepunktet</translation>
    </message>
    <message>
        <source>Double Barline
Double Barline</source>
        <translation>Doppelstrich
Doppelstrich</translation>
    </message>
    <message>
        <source>Double Dot
Double Dot</source>
        <translation>Doppelpunkt
Doppelpunkt</translation>
    </message>
    <message>
        <source>Double Flat
Double Flat</source>
        <translation>Doppel-B
Doppel-B</translation>
    </message>
    <message>
        <source>Double Repeat
Double Repeat</source>
        <translation>Doppelte Wiederholung
Doppelte Wiederholung</translation>
    </message>
    <message>
        <source>Double Sharp
Double Sharp</source>
        <translation>Doppelkreuz
Doppelkreuz</translation>
    </message>
    <message>
        <source>Down Bow
Down Bow</source>
        <translation>Abstrich
Abstrich</translation>
    </message>
    <message>
        <source>Draw freehand
Pencil</source>
        <translation>Freihand zeichnen
Stift</translation>
    </message>
    <message>
        <source>Draw rectangles
Rectangle</source>
        <translation>Rechtecke zeichnen
Rechteck</translation>
    </message>
    <message>
        <source>Draw text on the image
Text</source>
        <translation>Text in das Bild schreiben
Text</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Drums</source>
        <translation>Schlagzeug</translation>
    </message>
    <message>
        <source>Duplet
Duplet</source>
        <translation>Duole
Duole</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Dynamic Marking Properties</source>
        <translation>Eigenschaften des Dynamikzeichens</translation>
    </message>
    <message>
        <source>Dynamic symbol properties</source>
        <translation>Eigenschaften des Dynamikzeichens</translation>
    </message>
    <message>
        <source>Dynamics</source>
        <translation>Dynamik</translation>
    </message>
    <message>
        <source>Dynamics &amp; Hairpins</source>
        <translation>Dynamik &amp; Gabeln</translation>
    </message>
    <message>
        <source>Dynamics properties</source>
        <translation>Dynamikeigenschaften</translation>
    </message>
    <message>
        <source>E Major / C# Minor
E Major / C# Minor</source>
        <translation>E-Dur / cis-Moll
E-Dur / cis-Moll</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>Eb Major / C Minor
Eb Major / C Minor</source>
        <translation>Es-Dur / c-Moll
Es-Dur / c-Moll</translation>
    </message>
    <message>
        <source>Echo recorded events to the output devices
Echo</source>
        <translation>Aufgenommene Ereignisse an die Ausgabegeräte weiterleiten
Echo</translation>
    </message>
    <message>
        <source>Edit note&apos;s MIDI pitch</source>
        <translation>MIDI-Tonhöhe der Note bearbeiten</translation>
    </message>
    <message>
        <source>Edit object&apos;s shape and position</source>
        <translation>Form und Position des Objekts bearbeiten</translation>
    </message>
    <message>
        <source>Edit tempo</source>
        <translation>Tempo bearbeiten</translation>
    </message>
    <message>
        <source>Edit the automatic drum track
Automatic Drum Track</source>
        <translation>Automatische Schlagzeugspur bearbeiten
Automatische Schlagzeugspur</translation>
    </message>
    <message>
        <source>Edit the brackets and braces of the staves
Bracketing</source>
        <translation>Klammern der Notenzeilen bearbeiten
Klammerung</translation>
    </message>
    <message>
        <source>Edit the header of the score
Score Header</source>
        <translation>Kopf der Partitur bearbeiten
Partiturkopf</translation>
    </message>
    <message>
        <source>Edit the instrument templates of the score
Instrument Templates</source>
        <translation>Instrumentvorlagen der Partitur bearbeiten
Instrumentvorlagen</translation>
    </message>
    <message>
        <source>Edit the shape or position of notation object
Nudge mode</source>
        <translation>Form oder Position eines Notationsobjekts bearbeiten
Verschiebemodus</translation>
    </message>
    <message>
        <source>Edit the text styles
Text Styles</source>
        <translation>Textstile bearbeiten
Textstile</translation>
    </message>
    <message>
        <source>Edit velocity</source>
        <translation>Anschlagstärke bearbeiten</translation>
    </message>
    <message>
        <source>Editing</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Eighth</source>
        <translation>Achtel</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Auswerfen</translation>
    </message>
    <message>
        <source>Eject the disc after writing</source>
        <translation>CD nach dem Schreiben auswerfen</translation>
    </message>
    <message>
        <source>Embed fonts</source>
        <translation>Schriften einbetten</translation>
    </message>
    <message>
        <source>End of alternative repetition
End of alternative repetition</source>
        <translation>Ende der Volta
Ende der Volta</translation>
    </message>
    <message>
        <source>Ending Barline
Ending Barline</source>
        <translation>Schlussstrich
Schlussstrich</translation>
    </message>
    <message>
        <source>Ending:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>Enlarge the image
Zoom in</source>
        <translation>Bild vergrößern
Vergrößern</translation>
    </message>
    <message>
        <source>Enter notes one step at a time
Step Time Recording</source>
        <translation>Noten Schritt für Schritt eingeben
Schrittaufnahme</translation>
    </message>
    <message>
        <source>Erase Complete!</source>
        <translation>Löschen abgeschlossen!</translation>
    </message>
    <message>
        <source>Erase a part of the image
Eraser</source>
        <translation>Einen Teil des Bildes löschen
Radierer</translation>
    </message>
    <message>
        <source>Erase disc</source>
        <translation>CD löschen</translation>
    </message>
    <message>
        <source>Erase everything
Erase All</source>
        <translation>Alles löschen
Alles löschen</translation>
    </message>
    <message>
        <source>Erase parts of the image
Eraser</source>
        <translation>Teile des Bildes löschen
Radierer</translation>
    </message>
    <message>
        <source>Erase the selection
Erase</source>
        <translation>Die Auswahl löschen
Löschen</translation>
    </message>
    <message>
        <source>Erasing failed.</source>
        <translation>Löschen fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Erasing the disc ...</source>
        <translation>CD wird gelöscht ...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Error at part %1 (%2)</source>
        <translation>Fehler in Stimme %1 (%2)</translation>
    </message>
    <message>
        <source>Error check</source>
        <translation>Fehlerprüfung</translation>
    </message>
    <message>
        <source>Error check has been finished.</source>
        <translation>Die Fehlerprüfung ist abgeschlossen.</translation>
    </message>
    <message>
        <source>Error during loading file: %1</source>
        <translation>Fehler beim Laden der Datei: %1</translation>
    </message>
    <message>
        <source>Error during saving %1 file.</source>
        <translation>Fehler beim Speichern der Datei %1.</translation>
    </message>
    <message>
        <source>Error while opening MIDI file</source>
        <translation>Fehler beim Öffnen der MIDI-Datei</translation>
    </message>
    <message>
        <source>Event delta-time too big, track dropped</source>
        <translation>Delta-Zeit des Ereignisses zu groß, Spur verworfen</translation>
    </message>
    <message>
        <source>Every</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Every measure</source>
        <translation>Jeder Takt</translation>
    </message>
    <message>
        <source>Every staff</source>
        <translation>Jede Notenzeile</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Export chord symbols</source>
        <translation>Akkordsymbole exportieren</translation>
    </message>
    <message>
        <source>Export hidden symbols</source>
        <translation>Ausgeblendete Symbole exportieren</translation>
    </message>
    <message>
        <source>Exporting, please wait...</source>
        <translation>Export läuft, bitte warten...</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>Vortragsbezeichnung</translation>
    </message>
    <message>
        <source>Expression
Expression</source>
        <translation>Vortragsbezeichnung
Vortragsbezeichnung</translation>
    </message>
    <message>
        <source>Expressions</source>
        <translation>Vortragszeichen</translation>
    </message>
    <message>
        <source>Extend duration:</source>
        <translation>Dauer verlängern:</translation>
    </message>
    <message>
        <source>F Major / D Minor
F Major / D Minor</source>
        <translation>F-Dur / d-Moll
F-Dur / d-Moll</translation>
    </message>
    <message>
        <source>F# Major / D# Minor
F# Major / D# Minor</source>
        <translation>Fis-Dur / dis-Moll
Fis-Dur / dis-Moll</translation>
    </message>
    <message>
        <source>Facing</source>
        <translation>Doppelseiten</translation>
    </message>
    <message>
        <source>Facing Pages</source>
        <translation>Doppelseiten</translation>
    </message>
    <message>
        <source>Facing with Header Page</source>
        <translation>Doppelseiten mit Titelseite</translation>
    </message>
    <message>
        <source>Failed to create an empty document.</source>
        <translation>Ein leeres Dokument konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Failed to load midi library (%s). Playback and recording will not be possible.</source>
        <translation>Die MIDI-Bibliothek (%s) konnte nicht geladen werden. Wiedergabe und Aufnahme sind nicht möglich.</translation>
    </message>
    <message>
        <source>Failed to save %1: the disk is full.</source>
        <translation>%1 konnte nicht gespeichert werden: Der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>Fermata</source>
        <translation>Fermate</translation>
    </message>
    <message>
        <source>Fermata
Fermata</source>
        <translation>Fermate
Fermate</translation>
    </message>
    <message>
        <source>Ff.</source>
        <translation>Ff.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>File %1 contains no score !</source>
        <translation>Die Datei %1 enthält keine Partitur!</translation>
    </message>
    <message>
        <source>File %1 has an unknown chunk !</source>
        <translation>Die Datei %1 enthält einen unbekannten Abschnitt!</translation>
    </message>
    <message>
        <source>File %1 has an unsupported version !</source>
        <translation>Die Version der Datei %1 wird nicht unterstützt!</translation>
    </message>
    <message>
        <source>File %1 has size mismatch !</source>
        <translation>Die Größe der Datei %1 stimmt nicht!</translation>
    </message>
    <message>
        <source>File %1 is damaged !</source>
        <translation>Die Datei %1 ist beschädigt!</translation>
    </message>
    <message>
        <source>File corrupted</source>
        <translation>Datei beschädigt</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>File was not found</source>
        <translation>Datei wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Fill an area with the drawing color
Fill</source>
        <translation>Eine Fläche mit der Zeichenfarbe füllen
Füllen</translation>
    </message>
    <message>
        <source>Filled View</source>
        <translation>Gefüllte Ansicht</translation>
    </message>
    <message>
        <source>Find the specified text
Find</source>
        <translation>Den angegebenen Text suchen
Suchen</translation>
    </message>
    <message>
        <source>Fine
Fine</source>
        <translation>Fine
Fine</translation>
    </message>
    <message>
        <source>Fingering</source>
        <translation>Fingersatz</translation>
    </message>
    <message>
        <source>First fret</source>
        <translation>Erster Bund</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Flach</translation>
    </message>
    <message>
        <source>Flat
Flat (Ctrl+2)</source>
        <translation>B
B (Strg+2)</translation>
    </message>
    <message>
        <source>Flip image horizontally
Flip horizontal</source>
        <translation>Bild waagerecht spiegeln
Waagerecht spiegeln</translation>
    </message>
    <message>
        <source>Flip image vertically
Flip vertical</source>
        <translation>Bild senkrecht spiegeln
Senkrecht spiegeln</translation>
    </message>
    <message>
        <source>Flip selected stems</source>
        <translation>Gewählte Hälse umkehren</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Font name:</source>
        <translation>Schriftart:</translation>
    </message>
    <message>
        <source>Footer</source>
        <translation>Fußzeile</translation>
    </message>
    <message>
        <source>Format Score
Format Score</source>
        <translation>Partitur formatieren
Partitur formatieren</translation>
    </message>
    <message>
        <source>Format score</source>
        <translation>Partitur formatieren</translation>
    </message>
    <message>
        <source>Fr.</source>
        <translation>Fr.</translation>
    </message>
    <message>
        <source>Free space: %s</source>
        <translation>Freier Platz: %s</translation>
    </message>
    <message>
        <source>Fret</source>
        <translation>Bund</translation>
    </message>
    <message>
        <source>Fretboard only</source>
        <translation>Nur Griffbild</translation>
    </message>
    <message>
        <source>From Recognition</source>
        <translation>Aus der Erkennung</translation>
    </message>
    <message>
        <source>From global properties</source>
        <translation>Aus den globalen Eigenschaften</translation>
    </message>
    <message>
        <source>Front Page</source>
        <translation>Titelseite</translation>
    </message>
    <message>
        <source>G Major / E Minor
G Major / E Minor</source>
        <translation>G-Dur / e-Moll
G-Dur / e-Moll</translation>
    </message>
    <message>
        <source>Gb Major / Eb Minor
Gb Major / Eb Minor</source>
        <translation>Ges-Dur / es-Moll
Ges-Dur / es-Moll</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Generic error occurred</source>
        <translation>Allgemeiner Fehler</translation>
    </message>
    <message>
        <source>Glissando
Glissando</source>
        <translation>Glissando
Glissando</translation>
    </message>
    <message>
        <source>Go to the beginning
Rewind</source>
        <translation>Zum Anfang gehen
Zurückspulen</translation>
    </message>
    <message>
        <source>Go to the first page
First page</source>
        <translation>Zur ersten Seite gehen
Erste Seite</translation>
    </message>
    <message>
        <source>Go to the last page
Last page</source>
        <translation>Zur letzten Seite gehen
Letzte Seite</translation>
    </message>
    <message>
        <source>Go to the next part
Next part</source>
        <translation>Zur nächsten Stimme gehen
Nächste Stimme</translation>
    </message>
    <message>
        <source>Go to the next system
Next system</source>
        <translation>Zum nächsten System gehen
Nächstes System</translation>
    </message>
    <message>
        <source>Go to the previous part
Previous part</source>
        <translation>Zur vorherigen Stimme gehen
Vorherige Stimme</translation>
    </message>
    <message>
        <source>Go to the previous system
Previous system</source>
        <translation>Zum vorherigen System gehen
Vorheriges System</translation>
    </message>
    <message>
        <source>Grace Note
Grace Note</source>
        <translation>Vorschlagsnote
Vorschlagsnote</translation>
    </message>
    <message>
        <source>Grace Notes</source>
        <translation>Vorschlagsnoten</translation>
    </message>
    <message>
        <source>Grace note playback</source>
        <translation>Wiedergabe von Vorschlägen</translation>
    </message>
    <message>
        <source>Graphics and sound</source>
        <translation>Grafik und Klang</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Graustufen</translation>
    </message>
    <message>
        <source>Guitar</source>
        <translation>Gitarre</translation>
    </message>
    <message>
        <source>Guitar Chord Library</source>
        <translation>Gitarrengriff-Bibliothek</translation>
    </message>
    <message>
        <source>Guitar chord
Guitar chord</source>
        <translation>Gitarrengriff
Gitarrengriff</translation>
    </message>
    <message>
        <source>Guitar chords scale (in %)</source>
        <translation>Größe der Gitarrengriffe (in %)</translation>
    </message>
    <message>
        <source>HINTS

1. All ROZ objects entered in this mode become hidden.
2. To change hidden symbols color choose Edit-&gt;Program Preferences-&gt;Color settings 
 from menu.</source>
        <translation>HINWEISE

1. Alle ROZ-Objekte, die in diesem Modus eingegeben werden, sind ausgeblendet.
2. Die Farbe ausgeblendeter Symbole ändern Sie unter Bearbeiten-&gt;Programmeinstellungen-&gt;Farbeinstellungen 
 im Menü.</translation>
    </message>
    <message>
        <source>Hairpin Properties</source>
        <translation>Eigenschaften der Gabel</translation>
    </message>
    <message>
        <source>Half-beam direction</source>
        <translation>Richtung des Halbbalkens</translation>
    </message>
    <message>
        <source>Header</source>
        <translation>Kopfzeile</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Hidden staves keep their notes; they are only not shown.</source>
        <translation>Ausgeblendete Notenzeilen behalten ihre Noten; sie werden nur nicht angezeigt.</translation>
    </message>
    <message>
        <source>Hidden symbol</source>
        <translation>Ausgeblendetes Symbol</translation>
    </message>
    <message>
        <source>Highlight color</source>
        <translation>Hervorhebungsfarbe</translation>
    </message>
    <message>
        <source>Highlighted</source>
        <translation>Hervorgehoben</translation>
    </message>
    <message>
        <source>Highlighted Vert. Event</source>
        <translation>Hervorgehobenes vertikales Ereignis</translation>
    </message>
    <message>
        <source>Horizontal position:</source>
        <translation>Waagerechte Position:</translation>
    </message>
    <message>
        <source>Hr.</source>
        <translation>Std.</translation>
    </message>
    <message>
        <source>INFORMATION</source>
        <translation>INFORMATION</translation>
    </message>
    <message>
        <source>If checked then all views show the same time range</source>
        <translation>Wenn gewählt, zeigen alle Ansichten denselben Zeitbereich</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Image Editor</source>
        <translation>Bildeditor</translation>
    </message>
    <message>
        <source>Image Recognition</source>
        <translation>Bilderkennung</translation>
    </message>
    <message>
        <source>Image page background</source>
        <translation>Hintergrund der Bildseite</translation>
    </message>
    <message>
        <source>Import a MusicXML file
Import MusicXML</source>
        <translation>MusicXML-Datei importieren
MusicXML importieren</translation>
    </message>
    <message>
        <source>Import a NIFF file
Import NIFF</source>
        <translation>NIFF-Datei importieren
NIFF importieren</translation>
    </message>
    <message>
        <source>Incorrect file format</source>
        <translation>Falsches Dateiformat</translation>
    </message>
    <message>
        <source>Incorrect file version</source>
        <translation>Falsche Dateiversion</translation>
    </message>
    <message>
        <source>Increase velocity of associated note.</source>
        <translation>Anschlagstärke der zugehörigen Note erhöhen.</translation>
    </message>
    <message>
        <source>Initializing scanner ...</source>
        <translation>Scanner wird initialisiert ...</translation>
    </message>
    <message>
        <source>Input device</source>
        <translation>Eingabegerät</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Adagio&apos; tempo</source>
        <translation>Tempo &apos;Adagio&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Allegretto&apos; tempo</source>
        <translation>Tempo &apos;Allegretto&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Allegro&apos; tempo</source>
        <translation>Tempo &apos;Allegro&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Andante&apos; tempo</source>
        <translation>Tempo &apos;Andante&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Largo&apos; tempo</source>
        <translation>Tempo &apos;Largo&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Lento&apos; tempo</source>
        <translation>Tempo &apos;Lento&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Prestissimo&apos; tempo</source>
        <translation>Tempo &apos;Prestissimo&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Presto&apos; tempo</source>
        <translation>Tempo &apos;Presto&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;Repeat last measure&apos; symbol</source>
        <translation>Zeichen &apos;Takt wiederholen&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;a tempo&apos; tempo</source>
        <translation>Tempo &apos;a tempo&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;f&apos; dynamics</source>
        <translation>&apos;f&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;ff&apos; dynamics</source>
        <translation>&apos;ff&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;fff&apos; dynamics</source>
        <translation>&apos;fff&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;ffff&apos; dynamics</source>
        <translation>&apos;ffff&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;fp&apos; dynamics</source>
        <translation>&apos;fp&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;mf&apos; dynamics</source>
        <translation>&apos;mf&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;mp&apos; dynamics</source>
        <translation>&apos;mp&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;p&apos; dynamics</source>
        <translation>&apos;p&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;pp&apos; dynamics</source>
        <translation>&apos;pp&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;ppp&apos; dynamics</source>
        <translation>&apos;ppp&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert &apos;pppp&apos; dynamics</source>
        <translation>&apos;pppp&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert Clipboard contents
Paste</source>
        <translation>Den Inhalt der Zwischenablage einfügen
Einfügen</translation>
    </message>
    <message>
        <source>Insert a score part after the current part
Insert part after</source>
        <translation>Partiturstimme nach der aktuellen Stimme einfügen
Stimme danach einfügen</translation>
    </message>
    <message>
        <source>Insert a score part before the current part
Insert part before</source>
        <translation>Partiturstimme vor der aktuellen Stimme einfügen
Stimme davor einfügen</translation>
    </message>
    <message>
        <source>Insert a system above the current system
Insert system above</source>
        <translation>System über dem aktuellen System einfügen
System darüber einfügen</translation>
    </message>
    <message>
        <source>Insert a system below the current system
Insert system below</source>
        <translation>System unter dem aktuellen System einfügen
System darunter einfügen</translation>
    </message>
    <message>
        <source>Insert accelerando</source>
        <translation>Accelerando einfügen</translation>
    </message>
    <message>
        <source>Insert accidental</source>
        <translation>Versetzungszeichen einfügen</translation>
    </message>
    <message>
        <source>Insert alt repeat</source>
        <translation>Volta einfügen</translation>
    </message>
    <message>
        <source>Insert an empty measure
Insert measure</source>
        <translation>Leeren Takt einfügen
Takt einfügen</translation>
    </message>
    <message>
        <source>Insert arpeggio</source>
        <translation>Arpeggio einfügen</translation>
    </message>
    <message>
        <source>Insert barline</source>
        <translation>Taktstrich einfügen</translation>
    </message>
    <message>
        <source>Insert breath mark</source>
        <translation>Atemzeichen einfügen</translation>
    </message>
    <message>
        <source>Insert clef</source>
        <translation>Notenschlüssel einfügen</translation>
    </message>
    <message>
        <source>Insert crescendo</source>
        <translation>Crescendo einfügen</translation>
    </message>
    <message>
        <source>Insert decelerando</source>
        <translation>Decelerando einfügen</translation>
    </message>
    <message>
        <source>Insert decrescendo</source>
        <translation>Decrescendo einfügen</translation>
    </message>
    <message>
        <source>Insert expression</source>
        <translation>Vortragsbezeichnung einfügen</translation>
    </message>
    <message>
        <source>Insert fermata</source>
        <translation>Fermate einfügen</translation>
    </message>
    <message>
        <source>Insert glissando</source>
        <translation>Glissando einfügen</translation>
    </message>
    <message>
        <source>Insert guitar chord</source>
        <translation>Gitarrengriff einfügen</translation>
    </message>
    <message>
        <source>Insert instrument</source>
        <translation>Instrument einfügen</translation>
    </message>
    <message>
        <source>Insert jump symbol</source>
        <translation>Sprungzeichen einfügen</translation>
    </message>
    <message>
        <source>Insert legato</source>
        <translation>Legatobogen einfügen</translation>
    </message>
    <message>
        <source>Insert measure</source>
        <translation>Takt einfügen</translation>
    </message>
    <message>
        <source>Insert midi event</source>
        <translation>MIDI-Ereignis einfügen</translation>
    </message>
    <message>
        <source>Insert multi-measure rest symbol</source>
        <translation>Mehrtaktpause einfügen</translation>
    </message>
    <message>
        <source>Insert multiple tie</source>
        <translation>Mehrfachen Haltebogen einfügen</translation>
    </message>
    <message>
        <source>Insert note</source>
        <translation>Note einfügen</translation>
    </message>
    <message>
        <source>Insert ossia</source>
        <translation>Ossia einfügen</translation>
    </message>
    <message>
        <source>Insert ottava alto</source>
        <translation>Ottava alta einfügen</translation>
    </message>
    <message>
        <source>Insert ottava bassa</source>
        <translation>Ottava bassa einfügen</translation>
    </message>
    <message>
        <source>Insert part</source>
        <translation>Stimme einfügen</translation>
    </message>
    <message>
        <source>Insert pedal</source>
        <translation>Pedal einfügen</translation>
    </message>
    <message>
        <source>Insert pedal down &apos;Ped&apos; mark</source>
        <translation>Pedalzeichen &apos;Ped&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert pedal up &apos;*&apos; mark</source>
        <translation>Pedalzeichen &apos;*&apos; einfügen</translation>
    </message>
    <message>
        <source>Insert rehearsal number</source>
        <translation>Studierzeichen einfügen</translation>
    </message>
    <message>
        <source>Insert rest</source>
        <translation>Pause einfügen</translation>
    </message>
    <message>
        <source>Insert ritenuto</source>
        <translation>Ritenuto einfügen</translation>
    </message>
    <message>
        <source>Insert staff</source>
        <translation>Notenzeile einfügen</translation>
    </message>
    <message>
        <source>Insert staff
Insert staff</source>
        <translation>Notenzeile einfügen
Notenzeile einfügen</translation>
    </message>
    <message>
        <source>Insert symbols with the chosen palette tool
Insert (C)</source>
        <translation>Symbole mit dem gewählten Palettenwerkzeug einfügen
Einfügen (C)</translation>
    </message>
    <message>
        <source>Insert system</source>
        <translation>System einfügen</translation>
    </message>
    <message>
        <source>Insert tempo mark</source>
        <translation>Tempobezeichnung einfügen</translation>
    </message>
    <message>
        <source>Insert text</source>
        <translation>Text einfügen</translation>
    </message>
    <message>
        <source>Insert tie</source>
        <translation>Haltebogen einfügen</translation>
    </message>
    <message>
        <source>Insert tremolo</source>
        <translation>Tremolo einfügen</translation>
    </message>
    <message>
        <source>Insert trill</source>
        <translation>Triller einfügen</translation>
    </message>
    <message>
        <source>Insert tuplet</source>
        <translation>N-tole einfügen</translation>
    </message>
    <message>
        <source>Inside</source>
        <translation>Innen</translation>
    </message>
    <message>
        <source>Inside Bracket</source>
        <translation>Innerhalb der Klammer</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Instruments</source>
        <translation>Instrumente</translation>
    </message>
    <message>
        <source>Internal error.
1. Restart Quavermill.
2. Contact Cadorix.</source>
        <translation>Interner Fehler.
1. Starten Sie Quavermill neu.
2. Wenden Sie sich an Cadorix.</translation>
    </message>
    <message>
        <source>Invalid parameter.
1. Contact Cadorix.</source>
        <translation>Ungültiger Parameter.
1. Wenden Sie sich an Cadorix.</translation>
    </message>
    <message>
        <source>Invert image
Invert</source>
        <translation>Bild invertieren
Invertieren</translation>
    </message>
    <message>
        <source>Inverted Mordent
Inverted Mordent</source>
        <translation>Pralltriller
Pralltriller</translation>
    </message>
    <message>
        <source>Invisible</source>
        <translation>Unsichtbar</translation>
    </message>
    <message>
        <source>It appears you are adding %s to groups of %i symbols containing %s.

Do you want to apply this tuplet to similar beamed groupings?</source>
        <translation>Offenbar fügen Sie %s zu Gruppen von %i Symbolen mit %s hinzu.

Möchten Sie diese N-tole auf ähnlich gebalkte Gruppen anwenden?</translation>
    </message>
    <message>
        <source>It appears you are trying to recognize an image in unsupported format.
Please convert the image to grayscale TIFF and try again.</source>
        <translation>Offenbar soll ein Bild in einem nicht unterstützten Format erkannt werden.
Bitte wandeln Sie das Bild in ein Graustufen-TIFF um und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Item has no parent.</source>
        <translation>Element hat kein übergeordnetes Element.</translation>
    </message>
    <message>
        <source>Item is child of &apos;%s&apos;.</source>
        <translation>Element ist untergeordnet zu „%s“.</translation>
    </message>
    <message>
        <source>Item is derived from &apos;%s&apos;.&#13;
</source>
        <translation>Element stammt von „%s“ ab.&#13;
</translation>
    </message>
    <message>
        <source>Item is derived from item which has been removed.&#13;
</source>
        <translation>Element stammt von einem Element ab, das entfernt wurde.&#13;
</translation>
    </message>
    <message>
        <source>Item is new (inserted by user).&#13;
</source>
        <translation>Element ist neu (vom Benutzer eingefügt).&#13;
</translation>
    </message>
    <message>
        <source>Item is original.&#13;
</source>
        <translation>Element ist original.&#13;
</translation>
    </message>
    <message>
        <source>Jump to the beginning
To beginning</source>
        <translation>Zum Anfang springen
Zum Anfang</translation>
    </message>
    <message>
        <source>Jumps</source>
        <translation>Sprungzeichen</translation>
    </message>
    <message>
        <source>Karaoke settings</source>
        <translation>Karaoke-Einstellungen</translation>
    </message>
    <message>
        <source>Keep Overlay</source>
        <translation>Überlagerung beibehalten</translation>
    </message>
    <message>
        <source>Keep Playback Console open</source>
        <translation>Wiedergabekonsole geöffnet lassen</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Tonart</translation>
    </message>
    <message>
        <source>Key Signatures</source>
        <translation>Tonartvorzeichen</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Querformat</translation>
    </message>
    <message>
        <source>Larger</source>
        <translation>Größer</translation>
    </message>
    <message>
        <source>Largest</source>
        <translation>Am größten</translation>
    </message>
    <message>
        <source>Largest System Found = %i part(s) found in %i systems&#13;
</source>
        <translation>Größtes gefundenes System = %i Stimme(n) in %i Systemen&#13;
</translation>
    </message>
    <message>
        <source>Largest System Found = %i part(s) found in 1 system on Page %i&#13;
</source>
        <translation>Größtes gefundenes System = %i Stimme(n) in 1 System auf Seite %i&#13;
</translation>
    </message>
    <message>
        <source>Leave Articulations
(For playback)</source>
        <translation>Artikulationen beibehalten
(Für die Wiedergabe)</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Left Beam
Left Beam</source>
        <translation>Balken links
Balken links</translation>
    </message>
    <message>
        <source>Left Page</source>
        <translation>Linke Seite</translation>
    </message>
    <message>
        <source>Left Repeat
Left Repeat</source>
        <translation>Wiederholung Anfang
Wiederholung Anfang</translation>
    </message>
    <message>
        <source>Legal (8.5 x 14 in.)</source>
        <translation>Legal (8,5 x 14 Zoll)</translation>
    </message>
    <message>
        <source>Legato
Legato</source>
        <translation>Legato
Legato</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Lengthen note duration of associated note.</source>
        <translation>Notendauer der zugehörigen Note verlängern.</translation>
    </message>
    <message>
        <source>Lento
Lento</source>
        <translation>Lento
Lento</translation>
    </message>
    <message>
        <source>Let&apos;s make music!</source>
        <translation>Lass uns Musik machen!</translation>
    </message>
    <message>
        <source>Letter (8.5 x 11 in.)</source>
        <translation>Letter (8,5 x 11 Zoll)</translation>
    </message>
    <message>
        <source>Light leaking into the margins of scanned music and brackets that are cut off are the most likely causes of systems that are incorrectly joined or split. Press &apos;Open Image Editor&apos; to locate and fix these causes. Select &apos;Open Super System&apos; to view detailed information about the largest system found.</source>
        <translation>Licht, das in die Ränder gescannter Noten fällt, und abgeschnittene Klammern sind die häufigsten Ursachen für falsch verbundene oder geteilte Systeme. Klicken Sie auf &apos;Open Image Editor&apos;, um diese Ursachen zu finden und zu beheben. Wählen Sie &apos;Open Super System&apos;, um genaue Angaben zum größten gefundenen System zu sehen.</translation>
    </message>
    <message>
        <source>Line View</source>
        <translation>Linienansicht</translation>
    </message>
    <message>
        <source>Line style:</source>
        <translation>Linienart:</translation>
    </message>
    <message>
        <source>Line tool
Line</source>
        <translation>Linienwerkzeug
Linie</translation>
    </message>
    <message>
        <source>Line width
Line Width</source>
        <translation>Linienstärke
Linienstärke</translation>
    </message>
    <message>
        <source>Lines shown</source>
        <translation>Angezeigte Zeilen</translation>
    </message>
    <message>
        <source>Link parts across systems
Part Linking</source>
        <translation>Stimmen über Systeme hinweg verknüpfen
Stimmenverknüpfung</translation>
    </message>
    <message>
        <source>Loading file
%s
please wait...</source>
        <translation>Datei wird geladen
%s
bitte warten...</translation>
    </message>
    <message>
        <source>Lock to Time Signature</source>
        <translation>An die Taktart binden</translation>
    </message>
    <message>
        <source>Lock to Time Signature:</source>
        <translation>An die Taktart binden:</translation>
    </message>
    <message>
        <source>Long tonality chord names</source>
        <translation>Lange Tonartnamen in Akkorden</translation>
    </message>
    <message>
        <source>Loose Leaf</source>
        <translation>Einzelblätter</translation>
    </message>
    <message>
        <source>Loose Leaf with Header Page</source>
        <translation>Einzelblätter mit Titelseite</translation>
    </message>
    <message>
        <source>Lyric</source>
        <translation>Liedtext</translation>
    </message>
    <message>
        <source>Lyric
Lyric (Shift+L)</source>
        <translation>Liedtext
Liedtext (Umschalt+L)</translation>
    </message>
    <message>
        <source>Lyric Appearance</source>
        <translation>Darstellung des Liedtexts</translation>
    </message>
    <message>
        <source>Lyric font</source>
        <translation>Schrift des Liedtexts</translation>
    </message>
    <message>
        <source>Lyric text</source>
        <translation>Liedtext</translation>
    </message>
    <message>
        <source>Lyricist:</source>
        <translation>Textdichter:</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Liedtexte</translation>
    </message>
    <message>
        <source>MESSAGE</source>
        <translation>MELDUNG</translation>
    </message>
    <message>
        <source>MIDI File does not exist.</source>
        <translation>Die MIDI-Datei ist nicht vorhanden.</translation>
    </message>
    <message>
        <source>MIDI Format 0 (*.mid)</source>
        <translation>MIDI-Format 0 (*.mid)</translation>
    </message>
    <message>
        <source>MIDI Format 1 (*.mid)</source>
        <translation>MIDI-Format 1 (*.mid)</translation>
    </message>
    <message>
        <source>MIDI Format 2 (*.mid)</source>
        <translation>MIDI-Format 2 (*.mid)</translation>
    </message>
    <message>
        <source>MIDI Instrument defaults</source>
        <translation>MIDI-Instrumentvorgaben</translation>
    </message>
    <message>
        <source>MIDI clocks</source>
        <translation>MIDI-Clocks</translation>
    </message>
    <message>
        <source>MIDI creation, please wait...</source>
        <translation>MIDI wird erzeugt, bitte warten...</translation>
    </message>
    <message>
        <source>MIDI file</source>
        <translation>MIDI-Datei</translation>
    </message>
    <message>
        <source>MIDI to Score</source>
        <translation>MIDI in Noten</translation>
    </message>
    <message>
        <source>MIDI to Score converting.
Please wait...</source>
        <translation>MIDI wird in Noten umgewandelt.
Bitte warten...</translation>
    </message>
    <message>
        <source>MP3 Export</source>
        <translation>MP3-Export</translation>
    </message>
    <message>
        <source>Major</source>
        <translation>Dur</translation>
    </message>
    <message>
        <source>Make thick lines of the image thinner
Thin</source>
        <translation>Dicke Linien des Bildes verdünnen
Verdünnen</translation>
    </message>
    <message>
        <source>Make thin lines of the image thicker
Thicken</source>
        <translation>Dünne Linien des Bildes verstärken
Verstärken</translation>
    </message>
    <message>
        <source>Manual not found in # directory.
Return to Help &gt; Quavermill Manual (PDF) and select &apos;Download Using Quavermill 64&apos; and follow installation directions.</source>
        <translation>Handbuch im Ordner # nicht gefunden.
Wählen Sie erneut Hilfe &gt; Quavermill-Handbuch (PDF), wählen Sie „Download Using Quavermill 64“ und folgen Sie den Installationsanweisungen.</translation>
    </message>
    <message>
        <source>Margins</source>
        <translation>Ränder</translation>
    </message>
    <message>
        <source>Master volume slider
Volume</source>
        <translation>Regler für die Gesamtlautstärke
Lautstärke</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Takt</translation>
    </message>
    <message>
        <source>Measure %d</source>
        <translation>Takt %d</translation>
    </message>
    <message>
        <source>Measure numbers</source>
        <translation>Taktnummern</translation>
    </message>
    <message>
        <source>Measures</source>
        <translation>Takte</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Merge systems</source>
        <translation>Systeme zusammenführen</translation>
    </message>
    <message>
        <source>Merge the selected systems
Merge systems</source>
        <translation>Gewählte Systeme zusammenführen
Systeme zusammenführen</translation>
    </message>
    <message>
        <source>Meta Event</source>
        <translation>Meta-Ereignis</translation>
    </message>
    <message>
        <source>Metronome Mark
Metronome Mark</source>
        <translation>Metronomangabe
Metronomangabe</translation>
    </message>
    <message>
        <source>Mezzosoprano Clef
Mezzosoprano Clef</source>
        <translation>Mezzosopranschlüssel
Mezzosopranschlüssel</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Middle Beam
Middle Beam</source>
        <translation>Balken Mitte
Balken Mitte</translation>
    </message>
    <message>
        <source>Midi</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <source>Midi writing</source>
        <translation>MIDI schreiben</translation>
    </message>
    <message>
        <source>Min.</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>Mini Console</source>
        <translation>Mini-Konsole</translation>
    </message>
    <message>
        <source>Minimize reformatting</source>
        <translation>Neuformatierung gering halten</translation>
    </message>
    <message>
        <source>Minor</source>
        <translation>Moll</translation>
    </message>
    <message>
        <source>Mirror the image
Mirror</source>
        <translation>Bild spiegeln
Spiegeln</translation>
    </message>
    <message>
        <source>Mixing of voices from different sources is impossible.</source>
        <translation>Unterstimmen aus verschiedenen Quellen können nicht gemischt werden.</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Modify System Description
System Manager</source>
        <translation>Systembeschreibung ändern
Systemverwaltung</translation>
    </message>
    <message>
        <source>Modify start time and velocity of notes randomly
Randomizer</source>
        <translation>Startzeit und Anschlagstärke der Noten zufällig verändern
Zufallsgenerator</translation>
    </message>
    <message>
        <source>Modify start time and velocity randomly</source>
        <translation>Startzeit und Anschlagstärke zufällig verändern</translation>
    </message>
    <message>
        <source>Mordent
Mordent</source>
        <translation>Mordent
Mordent</translation>
    </message>
    <message>
        <source>Mordent accidental:</source>
        <translation>Versetzungszeichen des Mordents:</translation>
    </message>
    <message>
        <source>More redo actions
Redo List</source>
        <translation>Weitere Aktionen wiederherstellen
Wiederherstellen-Liste</translation>
    </message>
    <message>
        <source>More undo actions
Undo List</source>
        <translation>Weitere Aktionen rückgängig machen
Rückgängig-Liste</translation>
    </message>
    <message>
        <source>Move midi track</source>
        <translation>MIDI-Spur verschieben</translation>
    </message>
    <message>
        <source>Move note pitch/time</source>
        <translation>Tonhöhe/Zeit der Note verschieben</translation>
    </message>
    <message>
        <source>Move notes to another voice
Voice Color</source>
        <translation>Noten in eine andere Unterstimme verschieben
Stimmfarbe</translation>
    </message>
    <message>
        <source>Move the page with the mouse
Hand tool (Shift+H)</source>
        <translation>Die Seite mit der Maus verschieben
Hand (Umschalt+H)</translation>
    </message>
    <message>
        <source>Multimeasure rests</source>
        <translation>Mehrtaktpausen</translation>
    </message>
    <message>
        <source>Multiple Tie
Multiple Tie (V)</source>
        <translation>Mehrfacher Haltebogen
Mehrfacher Haltebogen (V)</translation>
    </message>
    <message>
        <source>Multiple-measure Rest
Multiple-measure Rest</source>
        <translation>Mehrtaktpause
Mehrtaktpause</translation>
    </message>
    <message>
        <source>Music recognition</source>
        <translation>Notenerkennung</translation>
    </message>
    <message>
        <source>MusicXML export</source>
        <translation>MusicXML-Export</translation>
    </message>
    <message>
        <source>Muted string</source>
        <translation>Gedämpfte Saite</translation>
    </message>
    <message>
        <source>NULL</source>
        <translation>NULL</translation>
    </message>
    <message>
        <source>Names and abbreviations</source>
        <translation>Namen und Abkürzungen</translation>
    </message>
    <message>
        <source>Names only</source>
        <translation>Nur Namen</translation>
    </message>
    <message>
        <source>Natural
Natural (Ctrl+1)</source>
        <translation>Auflösungszeichen
Auflösungszeichen (Strg+1)</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>New Layout</source>
        <translation>Neues Layout</translation>
    </message>
    <message>
        <source>New Part Settings</source>
        <translation>Einstellungen der neuen Stimme</translation>
    </message>
    <message>
        <source>New Score</source>
        <translation>Neue Partitur</translation>
    </message>
    <message>
        <source>New chord</source>
        <translation>Neuer Akkord</translation>
    </message>
    <message>
        <source>New frame</source>
        <translation>Neuer Rahmen</translation>
    </message>
    <message>
        <source>New part</source>
        <translation>Neue Stimme</translation>
    </message>
    <message>
        <source>New pattern name</source>
        <translation>Name des neuen Musters</translation>
    </message>
    <message>
        <source>New pattern name:</source>
        <translation>Name des neuen Musters:</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>No CD device was found.</source>
        <translation>Es wurde kein CD-Laufwerk gefunden.</translation>
    </message>
    <message>
        <source>No Drums</source>
        <translation>Kein Schlagzeug</translation>
    </message>
    <message>
        <source>No error</source>
        <translation>Kein Fehler</translation>
    </message>
    <message>
        <source>No errors were found.</source>
        <translation>Es wurden keine Fehler gefunden.</translation>
    </message>
    <message>
        <source>No music was found on page %u.</source>
        <translation>Auf Seite %u wurden keine Noten gefunden.</translation>
    </message>
    <message>
        <source>No printer is installed.</source>
        <translation>Es ist kein Drucker installiert.</translation>
    </message>
    <message>
        <source>No scanner was found.</source>
        <translation>Es wurde kein Scanner gefunden.</translation>
    </message>
    <message>
        <source>No snap</source>
        <translation>Kein Raster</translation>
    </message>
    <message>
        <source>No sound device is available for the conversion.</source>
        <translation>Für die Umwandlung ist kein Audiogerät verfügbar.</translation>
    </message>
    <message>
        <source>No staves were found on this page.</source>
        <translation>Auf dieser Seite wurden keine Notenzeilen gefunden.</translation>
    </message>
    <message>
        <source>No text was found in the selected area.</source>
        <translation>Im gewählten Bereich wurde kein Text gefunden.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Normalize tempo Graphical Controllers by 20%
Normalize tempo by 20%</source>
        <translation>Grafische Tempo-Controller um 20% angleichen
Tempo um 20% angleichen</translation>
    </message>
    <message>
        <source>Normalize tempo Graphical Controllers by 40%
Normalize tempo by 40%</source>
        <translation>Grafische Tempo-Controller um 40% angleichen
Tempo um 40% angleichen</translation>
    </message>
    <message>
        <source>Normalize tempo Graphical Controllers by 60%
Normalize tempo by 60%</source>
        <translation>Grafische Tempo-Controller um 60% angleichen
Tempo um 60% angleichen</translation>
    </message>
    <message>
        <source>Normalize tempo Graphical Controllers by 80%
Normalize tempo by 80%</source>
        <translation>Grafische Tempo-Controller um 80% angleichen
Tempo um 80% angleichen</translation>
    </message>
    <message>
        <source>Normalize velocity Graphical Controllers by 20%
Normalize velocity by 20%</source>
        <translation>Grafische Anschlagstärke-Controller um 20% angleichen
Anschlagstärke um 20% angleichen</translation>
    </message>
    <message>
        <source>Normalize velocity Graphical Controllers by 40%
Normalize velocity by 40%</source>
        <translation>Grafische Anschlagstärke-Controller um 40% angleichen
Anschlagstärke um 40% angleichen</translation>
    </message>
    <message>
        <source>Normalize velocity Graphical Controllers by 60%
Normalize velocity by 60%</source>
        <translation>Grafische Anschlagstärke-Controller um 60% angleichen
Anschlagstärke um 60% angleichen</translation>
    </message>
    <message>
        <source>Normalize velocity Graphical Controllers by 80%
Normalize velocity by 80%</source>
        <translation>Grafische Anschlagstärke-Controller um 80% angleichen
Anschlagstärke um 80% angleichen</translation>
    </message>
    <message>
        <source>Not enough space on the disc.
1. Remove some files from the list.</source>
        <translation>Nicht genug Platz auf der CD.
1. Entfernen Sie einige Dateien aus der Liste.</translation>
    </message>
    <message>
        <source>Notated 32nds</source>
        <translation>Notierte Zweiunddreißigstel</translation>
    </message>
    <message>
        <source>Note 1/1
Note 1/1 (1)</source>
        <translation>Note 1/1
Note 1/1 (1)</translation>
    </message>
    <message>
        <source>Note 1/128
Note 1/128 (8)</source>
        <translation>Note 1/128
Note 1/128 (8)</translation>
    </message>
    <message>
        <source>Note 1/16
Note 1/16 (5)</source>
        <translation>Note 1/16
Note 1/16 (5)</translation>
    </message>
    <message>
        <source>Note 1/2
Note 1/2 (2)</source>
        <translation>Note 1/2
Note 1/2 (2)</translation>
    </message>
    <message>
        <source>Note 1/32
Note 1/32 (6)</source>
        <translation>Note 1/32
Note 1/32 (6)</translation>
    </message>
    <message>
        <source>Note 1/4
Note 1/4 (3)</source>
        <translation>Note 1/4
Note 1/4 (3)</translation>
    </message>
    <message>
        <source>Note 1/64
Note 1/64 (7)</source>
        <translation>Note 1/64
Note 1/64 (7)</translation>
    </message>
    <message>
        <source>Note 1/8
Note 1/8 (4)</source>
        <translation>Note 1/8
Note 1/8 (4)</translation>
    </message>
    <message>
        <source>Note 2/1
Note 2/1 (9)</source>
        <translation>Note 2/1
Note 2/1 (9)</translation>
    </message>
    <message>
        <source>Note Off</source>
        <translation>Note aus</translation>
    </message>
    <message>
        <source>Note On</source>
        <translation>Note ein</translation>
    </message>
    <message>
        <source>Note Properties</source>
        <translation>Noteneigenschaften</translation>
    </message>
    <message>
        <source>NoteDuration</source>
        <translation>Notendauer</translation>
    </message>
    <message>
        <source>NoteOff</source>
        <translation>Note aus</translation>
    </message>
    <message>
        <source>Notes &amp; Rests</source>
        <translation>Noten &amp; Pausen</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>Notify if changing staff properties will cause losing data</source>
        <translation>Benachrichtigen, wenn Änderungen an Notenzeilen zu Datenverlust führen</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Ziffer</translation>
    </message>
    <message>
        <source>Number first measure</source>
        <translation>Ersten Takt nummerieren</translation>
    </message>
    <message>
        <source>Number of Systems Found = %i system(s) found on %i page(s)&#13;
</source>
        <translation>Anzahl gefundener Systeme = %i System(e) auf %i Seite(n) gefunden&#13;
</translation>
    </message>
    <message>
        <source>Numbers of barlines in systems aren&apos;t equal or there are no barlines. 
Please check barlines before merging.</source>
        <translation>Die Anzahl der Taktstriche in den Systemen ist nicht gleich, oder es gibt keine Taktstriche. 
Bitte prüfen Sie die Taktstriche vor dem Zusammenführen.</translation>
    </message>
    <message>
        <source>Numerator</source>
        <translation>Zähler</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>Numerisch</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>OK-New</source>
        <translation>OK-Neu</translation>
    </message>
    <message>
        <source>Off velocity</source>
        <translation>Loslassgeschwindigkeit</translation>
    </message>
    <message>
        <source>On the Beat (Acciaccatura)</source>
        <translation>Auf dem Schlag (Acciaccatura)</translation>
    </message>
    <message>
        <source>Opaque mode
Opaque</source>
        <translation>Deckender Modus
Deckend</translation>
    </message>
    <message>
        <source>Open Event List View
Event List View</source>
        <translation>Ereignislisten-Ansicht öffnen
Ereignislisten-Ansicht</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Bild öffnen</translation>
    </message>
    <message>
        <source>Open Image Editor</source>
        <translation>Bildeditor öffnen</translation>
    </message>
    <message>
        <source>Open Karaoke View
Karaoke View</source>
        <translation>Karaoke-Ansicht öffnen
Karaoke-Ansicht</translation>
    </message>
    <message>
        <source>Open MIDI file</source>
        <translation>MIDI-Datei öffnen</translation>
    </message>
    <message>
        <source>Open Overview
Overview</source>
        <translation>Übersicht öffnen
Übersicht</translation>
    </message>
    <message>
        <source>Open Piano Roll View
Piano Roll View</source>
        <translation>Pianorollen-Ansicht öffnen
Pianorollen-Ansicht</translation>
    </message>
    <message>
        <source>Open Quavermill file</source>
        <translation>Quavermill-Datei öffnen</translation>
    </message>
    <message>
        <source>Open Recent Score</source>
        <translation>Zuletzt verwendete Partitur öffnen</translation>
    </message>
    <message>
        <source>Open Score</source>
        <translation>Partitur öffnen</translation>
    </message>
    <message>
        <source>Open Super System</source>
        <translation>Supersystem öffnen</translation>
    </message>
    <message>
        <source>Open a sample score
Samples</source>
        <translation>Beispielpartitur öffnen
Beispiele</translation>
    </message>
    <message>
        <source>Open an existing document
Open</source>
        <translation>Ein vorhandenes Dokument öffnen
Öffnen</translation>
    </message>
    <message>
        <source>Open an existing document
Open File</source>
        <translation>Ein vorhandenes Dokument öffnen
Datei öffnen</translation>
    </message>
    <message>
        <source>Open another window for the active document
New Window</source>
        <translation>Ein weiteres Fenster für das aktive Dokument öffnen
Neues Fenster</translation>
    </message>
    <message>
        <source>Open in Image Editor</source>
        <translation>Im Bildeditor öffnen</translation>
    </message>
    <message>
        <source>Open string</source>
        <translation>Leere Saite</translation>
    </message>
    <message>
        <source>Open the VST plugin editor
VST Sounds</source>
        <translation>VST-Plug-in-Editor öffnen
VST-Klänge</translation>
    </message>
    <message>
        <source>Open the online help
Online Help</source>
        <translation>Online-Hilfe öffnen
Online-Hilfe</translation>
    </message>
    <message>
        <source>Open the user guide
User Guide</source>
        <translation>Benutzerhandbuch öffnen
Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Open this document</source>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>Ausrichtung</translation>
    </message>
    <message>
        <source>Ornaments</source>
        <translation>Verzierungen</translation>
    </message>
    <message>
        <source>Ossia</source>
        <translation>Ossia</translation>
    </message>
    <message>
        <source>Ossia (bottom)</source>
        <translation>Ossia (unten)</translation>
    </message>
    <message>
        <source>Ossia (top)</source>
        <translation>Ossia (oben)</translation>
    </message>
    <message>
        <source>Ottava Alta
Ottava Alta</source>
        <translation>Ottava alta
Ottava alta</translation>
    </message>
    <message>
        <source>Ottava Bassa
Ottava Bassa</source>
        <translation>Ottava bassa
Ottava bassa</translation>
    </message>
    <message>
        <source>Ottava properties</source>
        <translation>Ottava-Eigenschaften</translation>
    </message>
    <message>
        <source>Ottavas</source>
        <translation>Oktavierungen</translation>
    </message>
    <message>
        <source>Out of memory.
1. Close other programs.
2. Try again.</source>
        <translation>Nicht genug Speicher.
1. Schließen Sie andere Programme.
2. Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Ausgabegerät</translation>
    </message>
    <message>
        <source>Outside</source>
        <translation>Außen</translation>
    </message>
    <message>
        <source>Overlap mode</source>
        <translation>Überlappungsmodus</translation>
    </message>
    <message>
        <source>Overlap notes</source>
        <translation>Noten überlappen</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Überlagerung</translation>
    </message>
    <message>
        <source>Overlay view mode is the current view mode.
You can keep it as the default or turn it off in favor of the split-screen view mode.
Please choose:</source>
        <translation>Die Überlagerungsansicht ist die aktuelle Ansicht.
Sie können sie als Standard beibehalten oder zugunsten der geteilten Ansicht ausschalten.
Bitte wählen Sie:</translation>
    </message>
    <message>
        <source>PAGE: </source>
        <translation>SEITE: </translation>
    </message>
    <message>
        <source>PART: </source>
        <translation>STIMME: </translation>
    </message>
    <message>
        <source>PDF resolution</source>
        <translation>PDF-Auflösung</translation>
    </message>
    <message>
        <source>PDF to Tiff conversion failed.</source>
        <translation>Die Umwandlung von PDF in TIFF ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Page %d</source>
        <translation>Seite %d</translation>
    </message>
    <message>
        <source>Page %d of %d</source>
        <translation>Seite %d von %d</translation>
    </message>
    <message>
        <source>Page Alignment</source>
        <translation>Seitenausrichtung</translation>
    </message>
    <message>
        <source>Page Layout</source>
        <translation>Seitenlayout</translation>
    </message>
    <message>
        <source>Page Margins</source>
        <translation>Seitenränder</translation>
    </message>
    <message>
        <source>Page Type &amp; Printing</source>
        <translation>Seitenart &amp; Drucken</translation>
    </message>
    <message>
        <source>Page Types</source>
        <translation>Seitenarten</translation>
    </message>
    <message>
        <source>Page numbers</source>
        <translation>Seitenzahlen</translation>
    </message>
    <message>
        <source>Page settings</source>
        <translation>Seiteneinstellungen</translation>
    </message>
    <message>
        <source>Page type default settings</source>
        <translation>Standardeinstellungen der Seitenart</translation>
    </message>
    <message>
        <source>Page units</source>
        <translation>Seiteneinheiten</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Paging</source>
        <translation>Seitenanordnung</translation>
    </message>
    <message>
        <source>Paper size</source>
        <translation>Papierformat</translation>
    </message>
    <message>
        <source>Parenthesis
Parenthesis</source>
        <translation>Klammer
Klammer</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>Notenzeile</translation>
    </message>
    <message>
        <source>Part %1 has more staves than the system can hold.</source>
        <translation>Die Stimme %1 hat mehr Notenzeilen, als das System aufnehmen kann.</translation>
    </message>
    <message>
        <source>Part %1 is already linked to part %2.</source>
        <translation>Die Stimme %1 ist bereits mit Stimme %2 verknüpft.</translation>
    </message>
    <message>
        <source>Part %2u</source>
        <translation>Stimme %2u</translation>
    </message>
    <message>
        <source>Part %2u, Track %2u</source>
        <translation>Stimme %2u, Spur %2u</translation>
    </message>
    <message>
        <source>Part %2u, Track %2u: %s</source>
        <translation>Stimme %2u, Spur %2u: %s</translation>
    </message>
    <message>
        <source>Part %d</source>
        <translation>Stimme %d</translation>
    </message>
    <message>
        <source>Part %i</source>
        <translation>Stimme %i</translation>
    </message>
    <message>
        <source>Part names</source>
        <translation>Stimmennamen</translation>
    </message>
    <message>
        <source>Part numbers</source>
        <translation>Stimmennummern</translation>
    </message>
    <message>
        <source>Parts</source>
        <translation>Stimmen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Paste the clipboard with options
Paste Special</source>
        <translation>Die Zwischenablage mit Optionen einfügen
Inhalte einfügen</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Pause playback
Pause</source>
        <translation>Wiedergabe unterbrechen
Pause</translation>
    </message>
    <message>
        <source>Pedal
Pedal</source>
        <translation>Pedal
Pedal</translation>
    </message>
    <message>
        <source>Pedals</source>
        <translation>Pedale</translation>
    </message>
    <message>
        <source>Percussion</source>
        <translation>Schlagzeug</translation>
    </message>
    <message>
        <source>Percussion Clef
Percussion Clef</source>
        <translation>Schlagzeugschlüssel
Schlagzeugschlüssel</translation>
    </message>
    <message>
        <source>Percussion staves cannot be transposed.</source>
        <translation>Schlagzeugnotenzeilen können nicht transponiert werden.</translation>
    </message>
    <message>
        <source>Piano</source>
        <translation>Klavier</translation>
    </message>
    <message>
        <source>Piano
Piano (P)</source>
        <translation>Piano
Piano (P)</translation>
    </message>
    <message>
        <source>Pick the drawing color from the image
Color picker</source>
        <translation>Die Zeichenfarbe aus dem Bild aufnehmen
Farbpipette</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Tonhöhe</translation>
    </message>
    <message>
        <source>Pitch Bend Change</source>
        <translation>Pitchbend-Änderung</translation>
    </message>
    <message>
        <source>Play all measures as written</source>
        <translation>Alle Takte wie notiert spielen</translation>
    </message>
    <message>
        <source>Play metronome ticks during recording
Metronome</source>
        <translation>Während der Aufnahme Metronomschläge spielen
Metronom</translation>
    </message>
    <message>
        <source>Play pairs of beamed notes with swing
Swing</source>
        <translation>Paare gebalkter Noten mit Swing spielen
Swing</translation>
    </message>
    <message>
        <source>Play several files one after another
Jukebox</source>
        <translation>Mehrere Dateien nacheinander spielen
Jukebox</translation>
    </message>
    <message>
        <source>Play/Pause playing
Play/Pause</source>
        <translation>Wiedergabe starten/unterbrechen
Wiedergabe/Pause</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Please Wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Please enter a real value between %1 and %2</source>
        <translation>Bitte geben Sie eine Zahl zwischen %1 und %2 ein</translation>
    </message>
    <message>
        <source>Please enter an integer</source>
        <translation>Bitte geben Sie eine ganze Zahl ein</translation>
    </message>
    <message>
        <source>Please enter an integer between %d and %d.</source>
        <translation>Bitte geben Sie eine ganze Zahl zwischen %d und %d ein.</translation>
    </message>
    <message>
        <source>Please enter an real value</source>
        <translation>Bitte geben Sie eine Zahl ein</translation>
    </message>
    <message>
        <source>Please enter an unsigned integer</source>
        <translation>Bitte geben Sie eine nicht negative ganze Zahl ein</translation>
    </message>
    <message>
        <source>Please enter name for new style.</source>
        <translation>Bitte geben Sie einen Namen für den neuen Stil ein.</translation>
    </message>
    <message>
        <source>Please enter text shorter than %1 characters</source>
        <translation>Bitte geben Sie einen Text mit weniger als %1 Zeichen ein</translation>
    </message>
    <message>
        <source>Please insert a blank disc.</source>
        <translation>Bitte legen Sie eine leere CD ein.</translation>
    </message>
    <message>
        <source>Please measure the line above and provide its length in the box below.</source>
        <translation>Bitte messen Sie die Linie oben und geben Sie ihre Länge im Feld unten ein.</translation>
    </message>
    <message>
        <source>Please restart Quavermill to use the new language.</source>
        <translation>Bitte starten Sie Quavermill neu, um die neue Sprache zu verwenden.</translation>
    </message>
    <message>
        <source>Please select a drum part.</source>
        <translation>Bitte wählen Sie eine Schlagzeugstimme aus.</translation>
    </message>
    <message>
        <source>Please select a system first.</source>
        <translation>Bitte wählen Sie zuerst ein System aus.</translation>
    </message>
    <message>
        <source>Please select at least one part.</source>
        <translation>Bitte wählen Sie mindestens eine Stimme aus.</translation>
    </message>
    <message>
        <source>Please select the notes to transpose.</source>
        <translation>Bitte wählen Sie die zu transponierenden Noten aus.</translation>
    </message>
    <message>
        <source>Please use EDIT &gt; Select All. Then apply.</source>
        <translation>Bitte wählen Sie BEARBEITEN &gt; Alles auswählen. Wenden Sie es dann an.</translation>
    </message>
    <message>
        <source>Poly. key press.</source>
        <translation>Polyph. Tastendruck</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Hochformat</translation>
    </message>
    <message>
        <source>Preparing ...</source>
        <translation>Vorbereitung ...</translation>
    </message>
    <message>
        <source>Pressure</source>
        <translation>Druck</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>Seitenansicht</translation>
    </message>
    <message>
        <source>Print colors</source>
        <translation>Farben drucken</translation>
    </message>
    <message>
        <source>Print in color</source>
        <translation>Farbig drucken</translation>
    </message>
    <message>
        <source>Print note values</source>
        <translation>Notenwerte drucken</translation>
    </message>
    <message>
        <source>Print the active document
Print</source>
        <translation>Das aktive Dokument drucken
Drucken</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Printing and MusicXML output</source>
        <translation>Drucken und MusicXML-Ausgabe</translation>
    </message>
    <message>
        <source>Printing, please wait...</source>
        <translation>Druckvorgang, bitte warten...</translation>
    </message>
    <message>
        <source>Processing.
Please wait...</source>
        <translation>Verarbeitung läuft.
Bitte warten...</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Program Change</source>
        <translation>Programmwechsel</translation>
    </message>
    <message>
        <source>Program Preferences</source>
        <translation>Programmeinstellungen</translation>
    </message>
    <message>
        <source>Program change
Program change</source>
        <translation>Programmwechsel
Programmwechsel</translation>
    </message>
    <message>
        <source>Programming</source>
        <translation>Programmierung</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Prt%i</source>
        <translation>St%i</translation>
    </message>
    <message>
        <source>Quadruplet
Quadruplet</source>
        <translation>Quartole
Quartole</translation>
    </message>
    <message>
        <source>Quantize the selected notes
Quantize</source>
        <translation>Die gewählten Noten quantisieren
Quantisieren</translation>
    </message>
    <message>
        <source>Quarter</source>
        <translation>Viertel</translation>
    </message>
    <message>
        <source>Quavermill 64 User Guide</source>
        <translation>Quavermill 64 Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Quavermill Sample Files</source>
        <translation>Quavermill-Beispieldateien</translation>
    </message>
    <message>
        <source>Quavermill&apos;s Interface
Quavermill&apos;s Interface</source>
        <translation>Die Oberfläche von Quavermill
Die Oberfläche von Quavermill</translation>
    </message>
    <message>
        <source>Quintuplet
Quintuplet</source>
        <translation>Quintole
Quintole</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents
Exit</source>
        <translation>Die Anwendung beenden; fragt, ob Dokumente gespeichert werden sollen
Beenden</translation>
    </message>
    <message>
        <source>REMINDER: You can always open and edit images before Recognition by going to FILE &gt; OPEN and selecting &apos;Image files&apos;.</source>
        <translation>ERINNERUNG: Sie können Bilder vor der Erkennung jederzeit über DATEI &gt; ÖFFNEN und &apos;Bilddateien&apos; öffnen und bearbeiten.</translation>
    </message>
    <message>
        <source>RIFF MIDI (*.rmi)</source>
        <translation>RIFF-MIDI (*.rmi)</translation>
    </message>
    <message>
        <source>ROZ page background</source>
        <translation>Hintergrund der ROZ-Seite</translation>
    </message>
    <message>
        <source>ROZ to PDF conversion</source>
        <translation>ROZ-zu-PDF-Umwandlung</translation>
    </message>
    <message>
        <source>Randomizer</source>
        <translation>Zufallsgenerator</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Recognition</source>
        <translation>Erkennung</translation>
    </message>
    <message>
        <source>Recognition canceled.</source>
        <translation>Erkennung abgebrochen.</translation>
    </message>
    <message>
        <source>Recognition failed for page </source>
        <translation>Erkennung fehlgeschlagen für Seite </translation>
    </message>
    <message>
        <source>Recognition finished.</source>
        <translation>Erkennung abgeschlossen.</translation>
    </message>
    <message>
        <source>Recognition has been finished.</source>
        <translation>Die Erkennung ist abgeschlossen.</translation>
    </message>
    <message>
        <source>Recognition postprocessing, please wait...</source>
        <translation>Nachbearbeitung der Erkennung, bitte warten...</translation>
    </message>
    <message>
        <source>Recognition process, please wait...</source>
        <translation>Erkennung läuft, bitte warten...</translation>
    </message>
    <message>
        <source>Recognize image files
Recognize images</source>
        <translation>Bilddateien erkennen
Bilder erkennen</translation>
    </message>
    <message>
        <source>Recommended resolution: %d dpi</source>
        <translation>Empfohlene Auflösung: %d dpi</translation>
    </message>
    <message>
        <source>Record a new MIDI track
Record New Track</source>
        <translation>Neue MIDI-Spur aufnehmen
Neue Spur aufnehmen</translation>
    </message>
    <message>
        <source>Record into the selected track only
Record track</source>
        <translation>Nur in die gewählte Spur aufnehmen
Spur aufnehmen</translation>
    </message>
    <message>
        <source>Record midi</source>
        <translation>MIDI aufnehmen</translation>
    </message>
    <message>
        <source>Recording timed by external timer messages
External timer</source>
        <translation>Aufnahme nach externen Zeitgebernachrichten
Externer Zeitgeber</translation>
    </message>
    <message>
        <source>Redo %i actions</source>
        <translation>%i Aktionen wiederherstellen</translation>
    </message>
    <message>
        <source>Redo 1 action</source>
        <translation>1 Aktion wiederherstellen</translation>
    </message>
    <message>
        <source>Redo the previously undone action
Redo</source>
        <translation>Die zuletzt rückgängig gemachte Aktion wiederherstellen
Wiederherstellen</translation>
    </message>
    <message>
        <source>Reduce tempo for the duration of this note’s value.</source>
        <translation>Das Tempo für die Dauer dieses Notenwerts verringern.</translation>
    </message>
    <message>
        <source>Reduce the image
Zoom out</source>
        <translation>Bild verkleinern
Verkleinern</translation>
    </message>
    <message>
        <source>Rehearsal Marks</source>
        <translation>Studierzeichen</translation>
    </message>
    <message>
        <source>Rehearsal mark
Rehearsal mark</source>
        <translation>Studierzeichen
Studierzeichen</translation>
    </message>
    <message>
        <source>Rehearsal marks
Rehearsal marks</source>
        <translation>Studierzeichen
Studierzeichen</translation>
    </message>
    <message>
        <source>Relink parts</source>
        <translation>Stimmen neu verknüpfen</translation>
    </message>
    <message>
        <source>Remaining: %s</source>
        <translation>Verbleibend: %s</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove Articulations
(For notation programs)</source>
        <translation>Artikulationen entfernen
(Für Notensatzprogramme)</translation>
    </message>
    <message>
        <source>Remove alt repeat</source>
        <translation>Volta entfernen</translation>
    </message>
    <message>
        <source>Remove midi measure</source>
        <translation>MIDI-Takt entfernen</translation>
    </message>
    <message>
        <source>Remove midi system</source>
        <translation>MIDI-System entfernen</translation>
    </message>
    <message>
        <source>Remove midi track</source>
        <translation>MIDI-Spur entfernen</translation>
    </message>
    <message>
        <source>Remove noise from the image
Clean image</source>
        <translation>Störungen aus dem Bild entfernen
Bild säubern</translation>
    </message>
    <message>
        <source>Remove specks from the image
Despeckle</source>
        <translation>Flecken aus dem Bild entfernen
Entflecken</translation>
    </message>
    <message>
        <source>Remove tempo mark</source>
        <translation>Tempobezeichnung entfernen</translation>
    </message>
    <message>
        <source>Remove the current score part
Remove part</source>
        <translation>Aktuelle Partiturstimme entfernen
Stimme entfernen</translation>
    </message>
    <message>
        <source>Remove the current staff
Remove staff</source>
        <translation>Aktuelle Notenzeile entfernen
Notenzeile entfernen</translation>
    </message>
    <message>
        <source>Remove the current system
Remove system</source>
        <translation>Aktuelles System entfernen
System entfernen</translation>
    </message>
    <message>
        <source>Remove the selected files from the list?</source>
        <translation>Die gewählten Dateien aus der Liste entfernen?</translation>
    </message>
    <message>
        <source>Remove useless clefs</source>
        <translation>Überflüssige Schlüssel entfernen</translation>
    </message>
    <message>
        <source>Removing a barline at the end of a system will cause notes to scroll to next system.

NOTE:
If a change-of-key or time signature was missed at the end of a system,
first insert the signature at the end of the system. Then delete the last barline.</source>
        <translation>Wird ein Taktstrich am Ende eines Systems entfernt, rücken Noten in das nächste System.

HINWEIS:
Wurde am Ende eines Systems ein Tonart- oder Taktartwechsel übersehen,
fügen Sie zuerst das Vorzeichen am Ende des Systems ein. Löschen Sie dann den letzten Taktstrich.</translation>
    </message>
    <message>
        <source>Removing visibility of a staff will result in loss of notation information.
Do you want to remove visibility of this staff?</source>
        <translation>Wird eine Notenzeile ausgeblendet, gehen Noteninformationen verloren.
Möchten Sie diese Notenzeile ausblenden?</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Rename midi track</source>
        <translation>MIDI-Spur umbenennen</translation>
    </message>
    <message>
        <source>Repeat last measure
Repeat last measure</source>
        <translation>Takt wiederholen
Takt wiederholen</translation>
    </message>
    <message>
        <source>Repeat the last action
Repeat</source>
        <translation>Die letzte Aktion wiederholen
Wiederholen</translation>
    </message>
    <message>
        <source>Replace existing events while recording
Replace</source>
        <translation>Vorhandene Ereignisse bei der Aufnahme ersetzen
Ersetzen</translation>
    </message>
    <message>
        <source>Replace specific text with different text
Replace</source>
        <translation>Bestimmten Text durch anderen ersetzen
Ersetzen</translation>
    </message>
    <message>
        <source>Replace with Clipboard contents
Paste</source>
        <translation>Durch den Inhalt der Zwischenablage ersetzen
Einfügen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Reset the tempo controllers
Reset Rubato</source>
        <translation>Tempo-Controller zurücksetzen
Rubato zurücksetzen</translation>
    </message>
    <message>
        <source>Reset the velocity controllers
Reset Velocity</source>
        <translation>Anschlagstärke-Controller zurücksetzen
Anschlagstärke zurücksetzen</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Resolution check</source>
        <translation>Auflösung prüfen</translation>
    </message>
    <message>
        <source>Rest 1/1
Rest 1/1 (Shift+1)</source>
        <translation>Pause 1/1
Pause 1/1 (Umschalt+1)</translation>
    </message>
    <message>
        <source>Rest 1/128
Rest 1/128</source>
        <translation>Pause 1/128
Pause 1/128</translation>
    </message>
    <message>
        <source>Rest 1/16
Rest 1/16 (Shift+5)</source>
        <translation>Pause 1/16
Pause 1/16 (Umschalt+5)</translation>
    </message>
    <message>
        <source>Rest 1/2
Rest 1/2 (Shift+2)</source>
        <translation>Pause 1/2
Pause 1/2 (Umschalt+2)</translation>
    </message>
    <message>
        <source>Rest 1/32
Rest 1/32 (Shift+6)</source>
        <translation>Pause 1/32
Pause 1/32 (Umschalt+6)</translation>
    </message>
    <message>
        <source>Rest 1/4
Rest 1/4 (Shift+3)</source>
        <translation>Pause 1/4
Pause 1/4 (Umschalt+3)</translation>
    </message>
    <message>
        <source>Rest 1/64
Rest 1/64</source>
        <translation>Pause 1/64
Pause 1/64</translation>
    </message>
    <message>
        <source>Rest 1/8
Rest 1/8 (Shift+4)</source>
        <translation>Pause 1/8
Pause 1/8 (Umschalt+4)</translation>
    </message>
    <message>
        <source>Rest 2/1
Rest 2/1</source>
        <translation>Pause 2/1
Pause 2/1</translation>
    </message>
    <message>
        <source>Restore the arrangement of the toolbars and windows
Reset Workspace</source>
        <translation>Anordnung der Symbolleisten und Fenster wiederherstellen
Arbeitsbereich zurücksetzen</translation>
    </message>
    <message>
        <source>Restore the default voices of the selection
Default Voices</source>
        <translation>Standard-Unterstimmen der Auswahl wiederherstellen
Standard-Unterstimmen</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Return to the main view
Main View</source>
        <translation>Zur Hauptansicht zurückkehren
Hauptansicht</translation>
    </message>
    <message>
        <source>Reverb</source>
        <translation>Hall</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Right Beam
Right Beam</source>
        <translation>Balken rechts
Balken rechts</translation>
    </message>
    <message>
        <source>Right Page</source>
        <translation>Rechte Seite</translation>
    </message>
    <message>
        <source>Right Repeat
Right Repeat</source>
        <translation>Wiederholung Ende
Wiederholung Ende</translation>
    </message>
    <message>
        <source>Ritenuto
Ritenuto</source>
        <translation>Ritenuto
Ritenuto</translation>
    </message>
    <message>
        <source>Ritenuto Properties</source>
        <translation>Eigenschaften des Ritenutos</translation>
    </message>
    <message>
        <source>Rotate image by 180 degrees
Rotate 180</source>
        <translation>Bild um 180 Grad drehen
180° drehen</translation>
    </message>
    <message>
        <source>Rotate image by any angle
Rotate</source>
        <translation>Bild um einen beliebigen Winkel drehen
Drehen</translation>
    </message>
    <message>
        <source>Rotate image left
Rotate left</source>
        <translation>Bild nach links drehen
Nach links drehen</translation>
    </message>
    <message>
        <source>Rotate image right
Rotate right</source>
        <translation>Bild nach rechts drehen
Nach rechts drehen</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Rund</translation>
    </message>
    <message>
        <source>Save as MP3
Save as MP3</source>
        <translation>Als MP3 speichern
Als MP3 speichern</translation>
    </message>
    <message>
        <source>Save as MusicXML
Export to MusicXML file</source>
        <translation>Als MusicXML speichern
In MusicXML-Datei exportieren</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen in %1 speichern?</translation>
    </message>
    <message>
        <source>Save copy as</source>
        <translation>Kopie speichern unter</translation>
    </message>
    <message>
        <source>Save rule</source>
        <translation>Speicherregel</translation>
    </message>
    <message>
        <source>Save the active document
Save</source>
        <translation>Das aktive Dokument speichern
Speichern</translation>
    </message>
    <message>
        <source>Save the active document with a new name
Save As</source>
        <translation>Das aktive Dokument unter neuem Namen speichern
Speichern unter</translation>
    </message>
    <message>
        <source>Save the score as a MIDI file
Export MIDI</source>
        <translation>Partitur als MIDI-Datei speichern
MIDI exportieren</translation>
    </message>
    <message>
        <source>Saving as MusicXML is not available.</source>
        <translation>Speichern als MusicXML ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Saving file
%s
please wait...</source>
        <translation>Datei wird gespeichert
%s
bitte warten...</translation>
    </message>
    <message>
        <source>Saving playback as MP3...</source>
        <translation>Wiedergabe wird als MP3 gespeichert...</translation>
    </message>
    <message>
        <source>Saving playback as WAVE...</source>
        <translation>Wiedergabe wird als WAVE gespeichert...</translation>
    </message>
    <message>
        <source>Scan Score</source>
        <translation>Noten scannen</translation>
    </message>
    <message>
        <source>Scanner</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>Scanner error.</source>
        <translation>Scannerfehler.</translation>
    </message>
    <message>
        <source>Scanner not ready.</source>
        <translation>Scanner nicht bereit.</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Scanning canceled.</source>
        <translation>Scannen abgebrochen.</translation>
    </message>
    <message>
        <source>Scanning failed or canceled.</source>
        <translation>Scannen fehlgeschlagen oder abgebrochen.</translation>
    </message>
    <message>
        <source>Scanning failed. Please check the connection of the scanner.</source>
        <translation>Scannen fehlgeschlagen. Bitte prüfen Sie die Verbindung zum Scanner.</translation>
    </message>
    <message>
        <source>Scanning resolution</source>
        <translation>Scan-Auflösung</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Partitur</translation>
    </message>
    <message>
        <source>Score Editing</source>
        <translation>Partiturbearbeitung</translation>
    </message>
    <message>
        <source>Score Part</source>
        <translation>Partiturteil</translation>
    </message>
    <message>
        <source>Score Part %2u</source>
        <translation>Partiturstimme %2u</translation>
    </message>
    <message>
        <source>Score Part %2u: %s</source>
        <translation>Partiturstimme %2u: %s</translation>
    </message>
    <message>
        <source>Score Properties</source>
        <translation>Partitureigenschaften</translation>
    </message>
    <message>
        <source>Score Structure</source>
        <translation>Partiturstruktur</translation>
    </message>
    <message>
        <source>Score colors</source>
        <translation>Partiturfarben</translation>
    </message>
    <message>
        <source>Score editing</source>
        <translation>Partiturbearbeitung</translation>
    </message>
    <message>
        <source>Score structure</source>
        <translation>Partiturstruktur</translation>
    </message>
    <message>
        <source>Score symbols</source>
        <translation>Partitursymbole</translation>
    </message>
    <message>
        <source>Scroll ball</source>
        <translation>Springender Ball</translation>
    </message>
    <message>
        <source>Scroll lyrics</source>
        <translation>Liedtext rollen</translation>
    </message>
    <message>
        <source>Search for a palette tool
Find tool</source>
        <translation>Palettenwerkzeug suchen
Werkzeug suchen</translation>
    </message>
    <message>
        <source>Sec.</source>
        <translation>Sek.</translation>
    </message>
    <message>
        <source>Seek failed</source>
        <translation>Positionieren fehlgeschlagen</translation>
    </message>
    <message>
        <source>Segno
Segno</source>
        <translation>Segno
Segno</translation>
    </message>
    <message>
        <source>Select Scanner Driver</source>
        <translation>Scannertreiber wählen</translation>
    </message>
    <message>
        <source>Select by time range and tracks
Select</source>
        <translation>Nach Zeitbereich und Spuren auswählen
Auswählen</translation>
    </message>
    <message>
        <source>Select symbols or area
Select (O)</source>
        <translation>Symbole oder Bereich auswählen
Auswählen (O)</translation>
    </message>
    <message>
        <source>Select the entire document
Select All</source>
        <translation>Das ganze Dokument auswählen
Alles auswählen</translation>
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
        <source>Selection tool
Select</source>
        <translation>Auswahlwerkzeug
Auswählen</translation>
    </message>
    <message>
        <source>Septuplet
Septuplet</source>
        <translation>Septole
Septole</translation>
    </message>
    <message>
        <source>Set Zoom 25%
Zoom 25%</source>
        <translation>Zoom auf 25% einstellen
Zoom 25%</translation>
    </message>
    <message>
        <source>Set Zoom 50%
Zoom 50%</source>
        <translation>Zoom auf 50% einstellen
Zoom 50%</translation>
    </message>
    <message>
        <source>Set Zoom Normal
Zoom Normal</source>
        <translation>Normalgröße einstellen
Normalgröße</translation>
    </message>
    <message>
        <source>Set beginning page number:</source>
        <translation>Erste Seitenzahl festlegen:</translation>
    </message>
    <message>
        <source>Set default tempo</source>
        <translation>Standardtempo festlegen</translation>
    </message>
    <message>
        <source>Set lyric</source>
        <translation>Liedtext setzen</translation>
    </message>
    <message>
        <source>Set the default tempo of the score
Default Tempo</source>
        <translation>Standardtempo der Partitur festlegen
Standardtempo</translation>
    </message>
    <message>
        <source>Set the range to be played
Play Range</source>
        <translation>Wiedergabebereich festlegen
Wiedergabebereich</translation>
    </message>
    <message>
        <source>Sextuplet
Sextuplet</source>
        <translation>Sextole
Sextole</translation>
    </message>
    <message>
        <source>Sharp
Sharp (Ctrl+3)</source>
        <translation>Kreuz
Kreuz (Strg+3)</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Umschalt</translation>
    </message>
    <message>
        <source>Shorten note duration of associated note.</source>
        <translation>Notendauer der zugehörigen Note verkürzen.</translation>
    </message>
    <message>
        <source>Show &apos;Save as&apos; dialog after recognition</source>
        <translation>Nach der Erkennung den Dialog &apos;Speichern unter&apos; zeigen</translation>
    </message>
    <message>
        <source>Show / hide measure</source>
        <translation>Takt ein-/ausblenden</translation>
    </message>
    <message>
        <source>Show Task Window on Start</source>
        <translation>Aufgabenfenster beim Start zeigen</translation>
    </message>
    <message>
        <source>Show active image information
Image Info</source>
        <translation>Informationen zum aktiven Bild zeigen
Bildinformationen</translation>
    </message>
    <message>
        <source>Show active staff</source>
        <translation>Aktive Notenzeile zeigen</translation>
    </message>
    <message>
        <source>Show all voices in black
Black Voices</source>
        <translation>Alle Stimmen schwarz darstellen
Stimmen schwarz</translation>
    </message>
    <message>
        <source>Show and Print</source>
        <translation>Zeigen und drucken</translation>
    </message>
    <message>
        <source>Show and edit hidden symbols
Hidden Symbols Mode</source>
        <translation>Ausgeblendete Symbole zeigen und bearbeiten
Modus für ausgeblendete Symbole</translation>
    </message>
    <message>
        <source>Show chord names only (no frets)</source>
        <translation>Nur Akkordnamen zeigen (ohne Griffbilder)</translation>
    </message>
    <message>
        <source>Show clefs</source>
        <translation>Notenschlüssel zeigen</translation>
    </message>
    <message>
        <source>Show dashes and underlines</source>
        <translation>Bindestriche und Unterstriche zeigen</translation>
    </message>
    <message>
        <source>Show every part in its own color
Color by Part</source>
        <translation>Jede Partiturstimme in ihrer eigenen Farbe darstellen
Farbe nach Partiturstimme</translation>
    </message>
    <message>
        <source>Show every voice in its own color
Color by Voice</source>
        <translation>Jede Stimme in ihrer eigenen Farbe darstellen
Farbe nach Stimme</translation>
    </message>
    <message>
        <source>Show margins</source>
        <translation>Ränder zeigen</translation>
    </message>
    <message>
        <source>Show notification for hidden symbols</source>
        <translation>Hinweis zu ausgeblendeten Symbolen anzeigen</translation>
    </message>
    <message>
        <source>Show or hide the MIDI toolbar
Toggle MIDI toolbar</source>
        <translation>MIDI-Symbolleiste ein- oder ausblenden
MIDI-Symbolleiste</translation>
    </message>
    <message>
        <source>Show or hide the Mini Console
Toggle Mini Console</source>
        <translation>Mini-Konsole ein- oder ausblenden
Mini-Konsole</translation>
    </message>
    <message>
        <source>Show or hide the active staff
Active Staff</source>
        <translation>Aktive Notenzeile ein- oder ausblenden
Aktive Notenzeile</translation>
    </message>
    <message>
        <source>Show or hide the graphical controllers
Controllers</source>
        <translation>Grafische Controller ein- oder ausblenden
Controller</translation>
    </message>
    <message>
        <source>Show or hide the image toolbar
Toggle image toolbar</source>
        <translation>Bildsymbolleiste ein- oder ausblenden
Bildsymbolleiste</translation>
    </message>
    <message>
        <source>Show or hide the main toolbar
Toggle main toolbar</source>
        <translation>Die Hauptsymbolleiste ein- oder ausblenden
Hauptsymbolleiste</translation>
    </message>
    <message>
        <source>Show or hide the standard toolbar
Toggle standard toolbar</source>
        <translation>Standardsymbolleiste ein- oder ausblenden
Standardsymbolleiste</translation>
    </message>
    <message>
        <source>Show or hide the status bar
Toggle StatusBar</source>
        <translation>Die Statusleiste ein- oder ausblenden
Statusleiste</translation>
    </message>
    <message>
        <source>Show or hide voices
Voice Visibility</source>
        <translation>Unterstimmen ein- oder ausblenden
Sichtbarkeit der Unterstimmen</translation>
    </message>
    <message>
        <source>Show part names:</source>
        <translation>Stimmennamen zeigen:</translation>
    </message>
    <message>
        <source>Show paste options dialog before pasting</source>
        <translation>Vor dem Einfügen den Dialog mit Einfügeoptionen anzeigen</translation>
    </message>
    <message>
        <source>Show summary after recognition</source>
        <translation>Nach der Erkennung eine Zusammenfassung zeigen</translation>
    </message>
    <message>
        <source>Show the articulations palette
Articulations</source>
        <translation>Artikulationspalette zeigen
Artikulationen</translation>
    </message>
    <message>
        <source>Show the clefs and signatures palette
Clefs</source>
        <translation>Palette für Schlüssel und Vorzeichen zeigen
Schlüssel</translation>
    </message>
    <message>
        <source>Show the dynamics palette
Dynamics</source>
        <translation>Dynamikpalette zeigen
Dynamik</translation>
    </message>
    <message>
        <source>Show the image at its actual size
Actual size</source>
        <translation>Bild in Originalgröße zeigen
Originalgröße</translation>
    </message>
    <message>
        <source>Show the measures with rhythmic errors
Error Measures</source>
        <translation>Takte mit rhythmischen Fehlern zeigen
Fehlerhafte Takte</translation>
    </message>
    <message>
        <source>Show the notes palette
Notes</source>
        <translation>Notenpalette zeigen
Noten</translation>
    </message>
    <message>
        <source>Show the recently used symbols
Last Used Symbols</source>
        <translation>Zuletzt verwendete Symbole zeigen
Zuletzt verwendete Symbole</translation>
    </message>
    <message>
        <source>Show the scan view window
Show</source>
        <translation>Das Scan-Ansichtsfenster zeigen
Zeigen</translation>
    </message>
    <message>
        <source>Show the scanner dialog</source>
        <translation>Scannerdialog anzeigen</translation>
    </message>
    <message>
        <source>Show the score as one long system
Scroll View</source>
        <translation>Partitur als ein langes System zeigen
Rollansicht</translation>
    </message>
    <message>
        <source>Show the score page by page
Page View</source>
        <translation>Partitur seitenweise zeigen
Seitenansicht</translation>
    </message>
    <message>
        <source>Show the structure of the score
Score Structure</source>
        <translation>Struktur der Partitur zeigen
Partiturstruktur</translation>
    </message>
    <message>
        <source>Show the tempo controllers
Rubato</source>
        <translation>Tempo-Controller zeigen
Rubato</translation>
    </message>
    <message>
        <source>Show the text palette
Text</source>
        <translation>Textpalette zeigen
Text</translation>
    </message>
    <message>
        <source>Show the velocity controllers
Velocity</source>
        <translation>Anschlagstärke-Controller zeigen
Anschlagstärke</translation>
    </message>
    <message>
        <source>Show the welcome window
Welcome</source>
        <translation>Willkommensfenster zeigen
Willkommen</translation>
    </message>
    <message>
        <source>Show the whole page
Whole page</source>
        <translation>Ganze Seite zeigen
Ganze Seite</translation>
    </message>
    <message>
        <source>Show warning when data can be lost</source>
        <translation>Warnung anzeigen, wenn Daten verloren gehen können</translation>
    </message>
    <message>
        <source>Show/Hide Playback Console
Playback Console</source>
        <translation>Wiedergabekonsole ein-/ausblenden
Wiedergabekonsole</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Zeigen:</translation>
    </message>
    <message>
        <source>Single Page</source>
        <translation>Einzelseite</translation>
    </message>
    <message>
        <source>Sixteenth</source>
        <translation>Sechzehntel</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Size (in %)</source>
        <translation>Größe (in %)</translation>
    </message>
    <message>
        <source>Slur Properties</source>
        <translation>Eigenschaften des Bogens</translation>
    </message>
    <message>
        <source>Slur properties</source>
        <translation>Bogeneigenschaften</translation>
    </message>
    <message>
        <source>Slurs (Legatos)</source>
        <translation>Bögen (Legati)</translation>
    </message>
    <message>
        <source>Smaller</source>
        <translation>Kleiner</translation>
    </message>
    <message>
        <source>Smallest</source>
        <translation>Am kleinsten</translation>
    </message>
    <message>
        <source>Smallest System Found = %i part(s) found in %i systems&#13;
</source>
        <translation>Kleinstes gefundenes System = %i Stimme(n) in %i Systemen&#13;
</translation>
    </message>
    <message>
        <source>Smallest System Found = %i part(s) found in 1 system on Page %i&#13;
</source>
        <translation>Kleinstes gefundenes System = %i Stimme(n) in 1 System auf Seite %i&#13;
</translation>
    </message>
    <message>
        <source>Snap notes</source>
        <translation>Noten einrasten</translation>
    </message>
    <message>
        <source>Snap to 32nd note grid point</source>
        <translation>Auf das Raster von Zweiunddreißigstelnoten einrasten</translation>
    </message>
    <message>
        <source>Snap to 32nd triplet note grid point</source>
        <translation>Auf das Raster von Zweiunddreißigsteltriolen einrasten</translation>
    </message>
    <message>
        <source>Snap to eighth note grid point</source>
        <translation>Auf das Raster von Achtelnoten einrasten</translation>
    </message>
    <message>
        <source>Snap to eighth triplet note grid point</source>
        <translation>Auf das Raster von Achteltriolen einrasten</translation>
    </message>
    <message>
        <source>Snap to half note grid point</source>
        <translation>Auf das Raster halber Noten einrasten</translation>
    </message>
    <message>
        <source>Snap to quarter note grid point</source>
        <translation>Auf das Raster von Viertelnoten einrasten</translation>
    </message>
    <message>
        <source>Snap to sixteenth note grid point</source>
        <translation>Auf das Raster von Sechzehntelnoten einrasten</translation>
    </message>
    <message>
        <source>Snap to sixteenth triplet note grid point</source>
        <translation>Auf das Raster von Sechzehnteltriolen einrasten</translation>
    </message>
    <message>
        <source>Snap to whole note grid point</source>
        <translation>Auf das Raster ganzer Noten einrasten</translation>
    </message>
    <message>
        <source>Soft Accent
Soft Accent</source>
        <translation>Leichter Akzent
Leichter Akzent</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Durchgezogen</translation>
    </message>
    <message>
        <source>Some changes were done.
You can now apply these changes, discard them or 
cancel changing current system, page or part.</source>
        <translation>Es wurden Änderungen vorgenommen.
Sie können diese Änderungen übernehmen, verwerfen oder 
die Änderung von System, Seite oder Stimme abbrechen.</translation>
    </message>
    <message>
        <source>Some drum notes have no drum key. Do you want to use the default keys?</source>
        <translation>Einige Schlagzeugnoten haben keine Schlagzeugtaste. Möchten Sie die Standardtasten verwenden?</translation>
    </message>
    <message>
        <source>Soprano Clef
Soprano Clef</source>
        <translation>Sopranschlüssel
Sopranschlüssel</translation>
    </message>
    <message>
        <source>Sound devices</source>
        <translation>Audiogeräte</translation>
    </message>
    <message>
        <source>Sound effects</source>
        <translation>Klangeffekte</translation>
    </message>
    <message>
        <source>SoundFont</source>
        <translation>SoundFont</translation>
    </message>
    <message>
        <source>Split screen </source>
        <translation>Geteilte Ansicht </translation>
    </message>
    <message>
        <source>Split the voices of the selected chords
Split voices (H)</source>
        <translation>Unterstimmen der gewählten Akkorde trennen
Unterstimmen trennen (H)</translation>
    </message>
    <message>
        <source>Split voices</source>
        <translation>Unterstimmen trennen</translation>
    </message>
    <message>
        <source>Spring-loaded tempo slider
Tempo</source>
        <translation>Federnder Temporegler
Tempo</translation>
    </message>
    <message>
        <source>Staccato</source>
        <translation>Staccato</translation>
    </message>
    <message>
        <source>Staccato
Staccato</source>
        <translation>Staccato
Staccato</translation>
    </message>
    <message>
        <source>Staff %d</source>
        <translation>Notenzeile %d</translation>
    </message>
    <message>
        <source>Staff properties</source>
        <translation>Notenzeileneigenschaften</translation>
    </message>
    <message>
        <source>Standard MIDI files cannot be opened: the MIDI model is not available.</source>
        <translation>Standard-MIDI-Dateien können nicht geöffnet werden: das MIDI-Modell ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Standard MIDI files cannot be saved: the MIDI model is not available.</source>
        <translation>Standard-MIDI-Dateien können nicht gespeichert werden: das MIDI-Modell ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Start of alternative repetition
Start of alternative repetition</source>
        <translation>Beginn der Volta
Beginn der Volta</translation>
    </message>
    <message>
        <source>Start playback
Play</source>
        <translation>Wiedergabe starten
Wiedergabe</translation>
    </message>
    <message>
        <source>Start recording on Play command
Record</source>
        <translation>Aufnahme mit dem Wiedergabebefehl starten
Aufnahme</translation>
    </message>
    <message>
        <source>Start recording when 1-st external message comes
Synchro start</source>
        <translation>Aufnahme mit der ersten externen Nachricht starten
Synchronstart</translation>
    </message>
    <message>
        <source>Start scanning
Scan</source>
        <translation>Scannen starten
Scannen</translation>
    </message>
    <message>
        <source>Start time:</source>
        <translation>Startzeit:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Anfang:</translation>
    </message>
    <message>
        <source>Starting number</source>
        <translation>Startnummer</translation>
    </message>
    <message>
        <source>Starting program</source>
        <translation>Programmstart</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Staves per system</source>
        <translation>Notenzeilen pro System</translation>
    </message>
    <message>
        <source>Stop attempting to find and replace tuplets in this document.</source>
        <translation>Keine weiteren N-tolen in diesem Dokument suchen und ersetzen.</translation>
    </message>
    <message>
        <source>Stop playback
Stop</source>
        <translation>Wiedergabe anhalten
Stopp</translation>
    </message>
    <message>
        <source>Stop playing
Stop</source>
        <translation>Wiedergabe anhalten
Stopp</translation>
    </message>
    <message>
        <source>Stop recording
Stop recording</source>
        <translation>Aufnahme beenden
Aufnahme beenden</translation>
    </message>
    <message>
        <source>String</source>
        <translation>Saite</translation>
    </message>
    <message>
        <source>Style exist!
Overwrite previous style definition?</source>
        <translation>Der Stil ist bereits vorhanden!
Die bisherige Stildefinition überschreiben?</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Subtitle:</source>
        <translation>Untertitel:</translation>
    </message>
    <message>
        <source>Suggest Auto-tuplets</source>
        <translation>Automatische N-tolen vorschlagen</translation>
    </message>
    <message>
        <source>Swap stems</source>
        <translation>Hälse tauschen</translation>
    </message>
    <message>
        <source>Swap the drawing and background colors
Swap colors</source>
        <translation>Zeichen- und Hintergrundfarbe tauschen
Farben tauschen</translation>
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
        <source>Symbol Selection
Symbol Selection</source>
        <translation>Symbolauswahl
Symbolauswahl</translation>
    </message>
    <message>
        <source>SysEx data</source>
        <translation>SysEx-Daten</translation>
    </message>
    <message>
        <source>System %d</source>
        <translation>System %d</translation>
    </message>
    <message>
        <source>System Exclusive</source>
        <translation>Systemexklusiv</translation>
    </message>
    <message>
        <source>System Manager and Part Linking</source>
        <translation>Systemverwaltung und Stimmenverknüpfung</translation>
    </message>
    <message>
        <source>System Type in Part</source>
        <translation>Systemart in der Stimme</translation>
    </message>
    <message>
        <source>System manager changes</source>
        <translation>Änderungen der Systemverwaltung</translation>
    </message>
    <message>
        <source>Systems</source>
        <translation>Systeme</translation>
    </message>
    <message>
        <source>Systems of different parts cannot be joined.</source>
        <translation>Systeme verschiedener Stimmen können nicht verbunden werden.</translation>
    </message>
    <message>
        <source>TAB Number Timer (in sec.)</source>
        <translation>Zeitgeber für TAB-Ziffern (in s)</translation>
    </message>
    <message>
        <source>TEMPO</source>
        <translation>TEMPO</translation>
    </message>
    <message>
        <source>Tablature</source>
        <translation>Tabulatur</translation>
    </message>
    <message>
        <source>Tablature settings</source>
        <translation>Tabulatureinstellungen</translation>
    </message>
    <message>
        <source>Tabloid (11 x 17 in.)</source>
        <translation>Tabloid (11 x 17 Zoll)</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Tempo Marking Properties</source>
        <translation>Eigenschaften der Tempobezeichnung</translation>
    </message>
    <message>
        <source>Tempo mark properties</source>
        <translation>Eigenschaften der Tempobezeichnung</translation>
    </message>
    <message>
        <source>Tempo properties</source>
        <translation>Tempoeigenschaften</translation>
    </message>
    <message>
        <source>Tempo rubato properties</source>
        <translation>Eigenschaften des Tempo rubato</translation>
    </message>
    <message>
        <source>Tempo:</source>
        <translation>Tempo:</translation>
    </message>
    <message>
        <source>Tempo: %d</source>
        <translation>Tempo: %d</translation>
    </message>
    <message>
        <source>Tenor Clef
Tenor Clef</source>
        <translation>Tenorschlüssel
Tenorschlüssel</translation>
    </message>
    <message>
        <source>Tenuto</source>
        <translation>Tenuto</translation>
    </message>
    <message>
        <source>Tenuto
Tenuto</source>
        <translation>Tenuto
Tenuto</translation>
    </message>
    <message>
        <source>Test mode</source>
        <translation>Testmodus</translation>
    </message>
    <message>
        <source>Text
Text (Shift+T)</source>
        <translation>Text
Text (Umschalt+T)</translation>
    </message>
    <message>
        <source>Text Recognition Error</source>
        <translation>Fehler bei der Texterkennung</translation>
    </message>
    <message>
        <source>Text and Tools</source>
        <translation>Text und Werkzeuge</translation>
    </message>
    <message>
        <source>Text recognition failed on page %d.</source>
        <translation>Die Texterkennung auf Seite %d ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Text size</source>
        <translation>Textgröße</translation>
    </message>
    <message>
        <source>Text style exists</source>
        <translation>Textstil vorhanden</translation>
    </message>
    <message>
        <source>Text style named %s already exists in library. Do you want to overwrite the old style with the new one?</source>
        <translation>Ein Textstil namens %s ist in der Bibliothek bereits vorhanden. Möchten Sie den alten Stil durch den neuen ersetzen?</translation>
    </message>
    <message>
        <source>Text styles</source>
        <translation>Textstile</translation>
    </message>
    <message>
        <source>Text symbols</source>
        <translation>Textsymbole</translation>
    </message>
    <message>
        <source>The CD-writer library libqvcdwriter.so could not be found.</source>
        <translation>Die Brennbibliothek libqvcdwriter.so wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The CD-writer library libqvcdwriter.so could not be initialized.</source>
        <translation>Die Brennbibliothek libqvcdwriter.so konnte nicht initialisiert werden.</translation>
    </message>
    <message>
        <source>The CD-writer library libqvcdwriter.so could not be loaded.</source>
        <translation>Die Brennbibliothek libqvcdwriter.so konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>The CD-writer library libqvcdwriter.so does not match this version of Quavermill.</source>
        <translation>Die Brennbibliothek libqvcdwriter.so passt nicht zu dieser Version von Quavermill.</translation>
    </message>
    <message>
        <source>The NIFF import failed.</source>
        <translation>Der NIFF-Import ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The PDF file %s could not be opened.</source>
        <translation>Die PDF-Datei %s konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The PDF file contains no pages.</source>
        <translation>Die PDF-Datei enthält keine Seiten.</translation>
    </message>
    <message>
        <source>The WAVE file %s has been created.</source>
        <translation>Die WAVE-Datei %s wurde erstellt.</translation>
    </message>
    <message>
        <source>The audio file is damaged.
1. Convert the file again.</source>
        <translation>Die Audiodatei ist beschädigt.
1. Wandeln Sie die Datei erneut um.</translation>
    </message>
    <message>
        <source>The conversion has been canceled.</source>
        <translation>Die Umwandlung wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The conversion to WAVE failed.</source>
        <translation>Die Umwandlung in WAVE ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The device does not answer.
1. Try again.</source>
        <translation>Das Gerät antwortet nicht.
1. Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The device is busy.
1. Wait until the other program has finished.
2. Try again.</source>
        <translation>Das Gerät ist belegt.
1. Warten Sie, bis das andere Programm fertig ist.
2. Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The directory is full</source>
        <translation>Das Verzeichnis ist voll</translation>
    </message>
    <message>
        <source>The disc cannot be written.</source>
        <translation>Die CD kann nicht beschrieben werden.</translation>
    </message>
    <message>
        <source>The disc cannot be written.
1. Use a blank CD-R or CD-RW disc.</source>
        <translation>Die CD kann nicht beschrieben werden.
1. Verwenden Sie eine leere CD-R oder CD-RW.</translation>
    </message>
    <message>
        <source>The disc is full.</source>
        <translation>Die CD ist voll.</translation>
    </message>
    <message>
        <source>The disc is not empty.</source>
        <translation>Die CD ist nicht leer.</translation>
    </message>
    <message>
        <source>The disk is full</source>
        <translation>Der Datenträger ist voll</translation>
    </message>
    <message>
        <source>The document %1 has been moved or deleted.</source>
        <translation>Das Dokument %1 wurde verschoben oder gelöscht.</translation>
    </message>
    <message>
        <source>The document %1 is read-only.</source>
        <translation>Das Dokument %1 ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The document has no pages.</source>
        <translation>Das Dokument hat keine Seiten.</translation>
    </message>
    <message>
        <source>The drum part will be written on MIDI channel 10.
Do you want to continue?</source>
        <translation>Die Schlagzeugstimme wird auf MIDI-Kanal 10 geschrieben.
Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>The end of file occurred</source>
        <translation>Das Dateiende wurde erreicht</translation>
    </message>
    <message>
        <source>The export failed.</source>
        <translation>Der Export ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The file %1 is already open.</source>
        <translation>Die Datei %1 ist bereits geöffnet.</translation>
    </message>
    <message>
        <source>The file %s is already in the list.</source>
        <translation>Die Datei %s ist bereits in der Liste.</translation>
    </message>
    <message>
        <source>The file cannot be read as MusicXML: %1.</source>
        <translation>Die Datei kann nicht als MusicXML gelesen werden: %1.</translation>
    </message>
    <message>
        <source>The file holds no part-wise MusicXML score (score-partwise).</source>
        <translation>Die Datei enthält keine stimmenweise MusicXML-Partitur (score-partwise).</translation>
    </message>
    <message>
        <source>The file is invalid</source>
        <translation>Die Datei ist ungültig</translation>
    </message>
    <message>
        <source>The file is not well-formed XML, or nests its elements too deeply.</source>
        <translation>Die Datei ist kein wohlgeformtes XML oder verschachtelt ihre Elemente zu tief.</translation>
    </message>
    <message>
        <source>The file is not well-formed XML: line %1, column %2: %3.</source>
        <translation>Die Datei ist kein wohlgeformtes XML: Zeile %1, Spalte %2: %3.</translation>
    </message>
    <message>
        <source>The file is unnamed</source>
        <translation>Die Datei hat keinen Namen</translation>
    </message>
    <message>
        <source>The font %1 cannot be loaded.</source>
        <translation>Die Schrift %1 kann nicht geladen werden.</translation>
    </message>
    <message>
        <source>The font %1 does not contain the music symbols.</source>
        <translation>Die Schrift %1 enthält keine Notensymbole.</translation>
    </message>
    <message>
        <source>The font %1 is not installed. A default font will be used instead.</source>
        <translation>Die Schrift %1 ist nicht installiert. Stattdessen wird eine Standardschrift verwendet.</translation>
    </message>
    <message>
        <source>The guitar chord library could not be saved.</source>
        <translation>Die Gitarrengriff-Bibliothek konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The guitar chord library has been changed. Do you want to save it?</source>
        <translation>Die Gitarrengriff-Bibliothek wurde geändert. Möchten Sie sie speichern?</translation>
    </message>
    <message>
        <source>The image %1 has been changed. Save changes?</source>
        <translation>Das Bild %1 wurde geändert. Änderungen speichern?</translation>
    </message>
    <message>
        <source>The image has no pages.</source>
        <translation>Das Bild hat keine Seiten.</translation>
    </message>
    <message>
        <source>The image is too large.</source>
        <translation>Das Bild ist zu groß.</translation>
    </message>
    <message>
        <source>The image resolution is %d dpi. Recognition works best between 300 and 400 dpi.
Do you want to continue?</source>
        <translation>Die Bildauflösung beträgt %d dpi. Die Erkennung arbeitet am besten zwischen 300 und 400 dpi.
Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>The last part of a score cannot be removed.</source>
        <translation>Die letzte Stimme einer Partitur kann nicht entfernt werden.</translation>
    </message>
    <message>
        <source>The multimedia component needed for this conversion is missing.</source>
        <translation>Die für diese Umwandlung nötige Multimedia-Komponente fehlt.</translation>
    </message>
    <message>
        <source>The music font is missing. Please reinstall Quavermill.</source>
        <translation>Die Notenschrift fehlt. Bitte installieren Sie Quavermill neu.</translation>
    </message>
    <message>
        <source>The page %1 could not be loaded.</source>
        <translation>Die Seite %1 konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>The part %1 has no staves.</source>
        <translation>Die Stimme %1 hat keine Notenzeilen.</translation>
    </message>
    <message>
        <source>The scanner cannot be opened.</source>
        <translation>Der Scanner kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The score holds more than a score file can store.</source>
        <translation>Die Partitur enthält mehr, als eine Partiturdatei speichern kann.</translation>
    </message>
    <message>
        <source>The selected SoundFont could not be loaded.</source>
        <translation>Der gewählte SoundFont konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>The selected parts belong to different systems.</source>
        <translation>Die gewählten Stimmen gehören zu verschiedenen Systemen.</translation>
    </message>
    <message>
        <source>The selected region contains no notes.</source>
        <translation>Der gewählte Bereich enthält keine Noten.</translation>
    </message>
    <message>
        <source>The selected systems cannot be merged.</source>
        <translation>Die gewählten Systeme können nicht zusammengeführt werden.</translation>
    </message>
    <message>
        <source>The staff lines are very thick. Scanning at a lower resolution is recommended.</source>
        <translation>Die Notenlinien sind sehr dick. Ein Scan mit niedrigerer Auflösung wird empfohlen.</translation>
    </message>
    <message>
        <source>The staff lines are very thin. Scanning at a higher resolution is recommended.</source>
        <translation>Die Notenlinien sind sehr dünn. Ein Scan mit höherer Auflösung wird empfohlen.</translation>
    </message>
    <message>
        <source>The style &apos;%s&apos; is in use. Do you want to delete it anyway?</source>
        <translation>Der Stil &apos;%s&apos; wird verwendet. Möchten Sie ihn trotzdem löschen?</translation>
    </message>
    <message>
        <source>The system %1 is empty.</source>
        <translation>Das System %1 ist leer.</translation>
    </message>
    <message>
        <source>The time is displayed as the number of ticks from the beginning</source>
        <translation>Die Zeit wird als Anzahl der Ticks seit dem Anfang angezeigt</translation>
    </message>
    <message>
        <source>The transposition would move notes outside the MIDI range.</source>
        <translation>Die Transposition würde Noten aus dem MIDI-Bereich verschieben.</translation>
    </message>
    <message>
        <source>There aren&apos;t drum events in selected region. Please correct your selection.</source>
        <translation>Im gewählten Bereich gibt es keine Schlagzeugereignisse. Bitte korrigieren Sie die Auswahl.</translation>
    </message>
    <message>
        <source>There is not enough memory to complete this operation.</source>
        <translation>Für diesen Vorgang reicht der Speicher nicht aus.</translation>
    </message>
    <message>
        <source>This ROZ contains %d score parts.
Each one will be saved in a separate file.</source>
        <translation>Dieses ROZ enthält %d Partiturstimmen.
Jede wird in einer eigenen Datei gespeichert.</translation>
    </message>
    <message>
        <source>This command is not available in the current view.</source>
        <translation>Dieser Befehl ist in der aktuellen Ansicht nicht verfügbar.</translation>
    </message>
    <message>
        <source>This command is not available.</source>
        <translation>Dieser Befehl ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>This image format is not supported.</source>
        <translation>Dieses Bildformat wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>This is a retrieved file.
You should probably save it with a new name and compare it to the original source ROZ file.
Go ahead and Save?</source>
        <translation>Dies ist eine wiederhergestellte Datei.
Sie sollten sie unter einem neuen Namen speichern und mit der ursprünglichen ROZ-Datei vergleichen.
Trotzdem speichern?</translation>
    </message>
    <message>
        <source>This is not MIDI file</source>
        <translation>Dies ist keine MIDI-Datei</translation>
    </message>
    <message>
        <source>This is not a valid audio file</source>
        <translation>Dies ist keine gültige Audiodatei</translation>
    </message>
    <message>
        <source>This is not guitar chord library or its version is unsupported.
Default library will be loaded instead.</source>
        <translation>Dies ist keine Gitarrengriff-Bibliothek, oder ihre Version wird nicht unterstützt.
Stattdessen wird die Standardbibliothek geladen.</translation>
    </message>
    <message>
        <source>This item has no child.
Every ROZ Document &amp; ScorePart should have a child.</source>
        <translation>Dieses Element hat kein untergeordnetes Element.
Jedes ROZ-Dokument und jede Partiturstimme sollte ein untergeordnetes Element haben.</translation>
    </message>
    <message>
        <source>This item has no parent.
Every ScorePart, Part &amp; Voice should have a parent.</source>
        <translation>Dieses Element hat kein übergeordnetes Element.
Jede Partiturstimme, Stimme und Unterstimme sollte ein übergeordnetes Element haben.</translation>
    </message>
    <message>
        <source>This item has too much child.
ROZ Document should not exceed %d children.</source>
        <translation>Dieses Element hat zu viele untergeordnete Elemente.
Ein ROZ-Dokument sollte nicht mehr als %d untergeordnete Elemente haben.</translation>
    </message>
    <message>
        <source>This item has too much child.
ROZ Part should not exceed %d children.</source>
        <translation>Dieses Element hat zu viele untergeordnete Elemente.
Eine ROZ-Stimme sollte nicht mehr als %d untergeordnete Elemente haben.</translation>
    </message>
    <message>
        <source>This item has too much child.
ROZ ScorePart should not exceed %d children.</source>
        <translation>Dieses Element hat zu viele untergeordnete Elemente.
Eine ROZ-Partiturstimme sollte nicht mehr als %d untergeordnete Elemente haben.</translation>
    </message>
    <message>
        <source>This music should be scanned at %d dpi.
Push RESET to return to your scanner&apos;s control window to update resolution (dpi).
Push IGNORE to continue and keep current resolution.</source>
        <translation>Diese Noten sollten mit %d dpi gescannt werden.
Klicken Sie auf ZURÜCKSETZEN, um zum Scannerfenster zurückzukehren und die Auflösung (dpi) anzupassen.
Klicken Sie auf IGNORIEREN, um mit der aktuellen Auflösung fortzufahren.</translation>
    </message>
    <message>
        <source>This part contains voices from different parts.
Mixing of voices from different parts is impossible.</source>
        <translation>Diese Stimme enthält Unterstimmen aus verschiedenen Stimmen.
Unterstimmen aus verschiedenen Stimmen können nicht gemischt werden.</translation>
    </message>
    <message>
        <source>This system contains hidden staves.</source>
        <translation>Dieses System enthält ausgeblendete Notenzeilen.</translation>
    </message>
    <message>
        <source>This version recognize up to %d staves on page.</source>
        <translation>Diese Version erkennt bis zu %d Notenzeilen pro Seite.</translation>
    </message>
    <message>
        <source>Tie
Tie</source>
        <translation>Haltebogen
Haltebogen</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Time Signature</source>
        <translation>Taktart</translation>
    </message>
    <message>
        <source>Time Signature
Time Signature</source>
        <translation>Taktart
Taktart</translation>
    </message>
    <message>
        <source>Time Signatures</source>
        <translation>Taktarten</translation>
    </message>
    <message>
        <source>Time is displayed as the number of measure, bit in this measure and tick in this bit</source>
        <translation>Die Zeit wird als Takt, Schlag in diesem Takt und Tick in diesem Schlag angezeigt</translation>
    </message>
    <message>
        <source>Time: %s</source>
        <translation>Zeit: %s</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>To Coda
To Coda</source>
        <translation>Zur Coda
Zur Coda</translation>
    </message>
    <message>
        <source>Tonality</source>
        <translation>Tongeschlecht</translation>
    </message>
    <message>
        <source>Too many files are opened</source>
        <translation>Zu viele Dateien geöffnet</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Top staff</source>
        <translation>Oberste Notenzeile</translation>
    </message>
    <message>
        <source>Total length: %s</source>
        <translation>Gesamtlänge: %s</translation>
    </message>
    <message>
        <source>Track %2u</source>
        <translation>Spur %2u</translation>
    </message>
    <message>
        <source>Track %2u : %s</source>
        <translation>Spur %2u : %s</translation>
    </message>
    <message>
        <source>Track %2u : &lt;new track&gt;</source>
        <translation>Spur %2u : &lt;neue Spur&gt;</translation>
    </message>
    <message>
        <source>Tracks: %d</source>
        <translation>Titel: %d</translation>
    </message>
    <message>
        <source>Transparent mode switch
Transparent</source>
        <translation>Transparenzmodus umschalten
Transparent</translation>
    </message>
    <message>
        <source>Transpose</source>
        <translation>Transponieren</translation>
    </message>
    <message>
        <source>Transpose the score
Transpose</source>
        <translation>Partitur transponieren
Transponieren</translation>
    </message>
    <message>
        <source>Transpose the selection
Transpose selection</source>
        <translation>Auswahl transponieren
Auswahl transponieren</translation>
    </message>
    <message>
        <source>Transposition failed. Try to unify signatures first and then try again.</source>
        <translation>Die Transposition ist fehlgeschlagen. Vereinheitlichen Sie zuerst die Vorzeichen und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Treble Clef
Treble Clef</source>
        <translation>Violinschlüssel
Violinschlüssel</translation>
    </message>
    <message>
        <source>Tremolo
Tremolo</source>
        <translation>Tremolo
Tremolo</translation>
    </message>
    <message>
        <source>Tremolo properties</source>
        <translation>Tremolo-Eigenschaften</translation>
    </message>
    <message>
        <source>Tremolos</source>
        <translation>Tremoli</translation>
    </message>
    <message>
        <source>Trill
Trill</source>
        <translation>Triller
Triller</translation>
    </message>
    <message>
        <source>Trill properties</source>
        <translation>Trillereigenschaften</translation>
    </message>
    <message>
        <source>Triplet</source>
        <translation>Triole</translation>
    </message>
    <message>
        <source>Triplet
Triplet (T)</source>
        <translation>Triole
Triole (T)</translation>
    </message>
    <message>
        <source>Triplet Angle</source>
        <translation>Winkel der Triolenklammer</translation>
    </message>
    <message>
        <source>Tuning</source>
        <translation>Stimmung</translation>
    </message>
    <message>
        <source>Tuplet numbers</source>
        <translation>N-tolen-Ziffern</translation>
    </message>
    <message>
        <source>Tuplets</source>
        <translation>N-tolen</translation>
    </message>
    <message>
        <source>Turn
Turn</source>
        <translation>Doppelschlag
Doppelschlag</translation>
    </message>
    <message>
        <source>Turn accidentals:</source>
        <translation>Versetzungszeichen des Doppelschlags:</translation>
    </message>
    <message>
        <source>Turn on/off shuttle
Toggle shuttle</source>
        <translation>Shuttle ein-/ausschalten
Shuttle umschalten</translation>
    </message>
    <message>
        <source>Tutorials</source>
        <translation>Anleitungen</translation>
    </message>
    <message>
        <source>Two Pages</source>
        <translation>Zwei Seiten</translation>
    </message>
    <message>
        <source>Unable to open file %s</source>
        <translation>Die Datei %s kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Unable to read %1: access denied or the file is in use.</source>
        <translation>%1 kann nicht gelesen werden: Zugriff verweigert oder Datei in Gebrauch.</translation>
    </message>
    <message>
        <source>Unable to write %1: the file is read-only or in use.</source>
        <translation>%1 kann nicht geschrieben werden: Die Datei ist schreibgeschützt oder in Gebrauch.</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>Unkomprimiert</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Undo %i actions</source>
        <translation>%i Aktionen rückgängig machen</translation>
    </message>
    <message>
        <source>Undo 1 action</source>
        <translation>1 Aktion rückgängig machen</translation>
    </message>
    <message>
        <source>Undo the last action
Undo</source>
        <translation>Die letzte Aktion rückgängig machen
Rückgängig</translation>
    </message>
    <message>
        <source>Unexpected end of MIDI file</source>
        <translation>Unerwartetes Ende der MIDI-Datei</translation>
    </message>
    <message>
        <source>Unexpected file format in %1.</source>
        <translation>Unerwartetes Dateiformat in %1.</translation>
    </message>
    <message>
        <source>Unify Key and Time Signatures
Unify Signatures</source>
        <translation>Tonart- und Taktvorzeichen vereinheitlichen
Vorzeichen vereinheitlichen</translation>
    </message>
    <message>
        <source>Unify Signatures</source>
        <translation>Vorzeichen vereinheitlichen</translation>
    </message>
    <message>
        <source>Unify Signatures after Recognition</source>
        <translation>Nach der Erkennung Vorzeichen vereinheitlichen</translation>
    </message>
    <message>
        <source>Units &amp; zoom</source>
        <translation>Einheiten &amp; Zoom</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Unknown error.
1. Try again.
2. Contact Cadorix.</source>
        <translation>Unbekannter Fehler.
1. Versuchen Sie es erneut.
2. Wenden Sie sich an Cadorix.</translation>
    </message>
    <message>
        <source>Unnamed.roz</source>
        <translation>Unbenannt.roz</translation>
    </message>
    <message>
        <source>Unsupported audio format.
1. Use WAVE files with 44.1 kHz, 16 bit, stereo.</source>
        <translation>Nicht unterstütztes Audioformat.
1. Verwenden Sie WAVE-Dateien mit 44,1 kHz, 16 Bit, Stereo.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Untitled %d</source>
        <translation>Unbenannt %d</translation>
    </message>
    <message>
        <source>Untitled part</source>
        <translation>Unbenannte Stimme</translation>
    </message>
    <message>
        <source>Up Bow
Up Bow</source>
        <translation>Aufstrich
Aufstrich</translation>
    </message>
    <message>
        <source>User Interface</source>
        <translation>Benutzeroberfläche</translation>
    </message>
    <message>
        <source>VELOCITY</source>
        <translation>ANSCHLAGSTÄRKE</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Variation</source>
        <translation>Variation</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Anschlagstärke</translation>
    </message>
    <message>
        <source>Velocity is displayed as number from the range 0-127</source>
        <translation>Die Anschlagstärke wird als Zahl von 0 bis 127 angezeigt</translation>
    </message>
    <message>
        <source>Velocity is displayed as percent of the maximal value</source>
        <translation>Die Anschlagstärke wird in Prozent des Höchstwerts angezeigt</translation>
    </message>
    <message>
        <source>Velocity:</source>
        <translation>Anschlagstärke:</translation>
    </message>
    <message>
        <source>Velocity: %d</source>
        <translation>Anschlagstärke: %d</translation>
    </message>
    <message>
        <source>Verifying ...</source>
        <translation>Überprüfung ...</translation>
    </message>
    <message>
        <source>Vertical alignment</source>
        <translation>Senkrecht ausrichten</translation>
    </message>
    <message>
        <source>Vertical position:</source>
        <translation>Senkrechte Position:</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Unterstimme</translation>
    </message>
    <message>
        <source>Voice %d</source>
        <translation>Unterstimme %d</translation>
    </message>
    <message>
        <source>Voice %d of %d</source>
        <translation>Unterstimme %d von %d</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>WARNUNG</translation>
    </message>
    <message>
        <source>Warn while trying to move voice from one part to another</source>
        <translation>Warnen, wenn eine Unterstimme in eine andere Stimme verschoben werden soll</translation>
    </message>
    <message>
        <source>Warning: File open failed
</source>
        <translation>Warnung: Die Datei konnte nicht geöffnet werden
</translation>
    </message>
    <message>
        <source>Warning: File save failed
</source>
        <translation>Warnung: Die Datei konnte nicht gespeichert werden
</translation>
    </message>
    <message>
        <source>What is first</source>
        <translation>Was zuerst eintritt</translation>
    </message>
    <message>
        <source>When any &apos;prev&apos; or &apos;next&apos; button is selected</source>
        <translation>Wenn eine Schaltfläche &apos;zurück&apos; oder &apos;weiter&apos; gewählt wird</translation>
    </message>
    <message>
        <source>Without first page</source>
        <translation>Ohne erste Seite</translation>
    </message>
    <message>
        <source>Would you like to open the Quavermill 64 User Guide now?&#13;
You can always access it from the HELP menu later.</source>
        <translation>Möchten Sie das Quavermill-64-Benutzerhandbuch jetzt öffnen?&#13;
Sie finden es auch später jederzeit im Menü HILFE.</translation>
    </message>
    <message>
        <source>Write midi</source>
        <translation>MIDI schreiben</translation>
    </message>
    <message>
        <source>Write the audio files to a CD
Burn to CD</source>
        <translation>Audiodateien auf CD brennen
Auf CD brennen</translation>
    </message>
    <message>
        <source>Writing failed.
1. Choose a lower writing speed.
2. Use another blank disc.</source>
        <translation>Schreiben fehlgeschlagen.
1. Wählen Sie eine niedrigere Schreibgeschwindigkeit.
2. Verwenden Sie eine andere leere CD.</translation>
    </message>
    <message>
        <source>Writing speed</source>
        <translation>Schreibgeschwindigkeit</translation>
    </message>
    <message>
        <source>Writing track %d of %d ...</source>
        <translation>Titel %d von %d wird geschrieben ...</translation>
    </message>
    <message>
        <source>Wrong MIDI status byte</source>
        <translation>Fehlerhaftes MIDI-Statusbyte</translation>
    </message>
    <message>
        <source>Wrong MIDI track header</source>
        <translation>Fehlerhafter Kopf einer MIDI-Spur</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>You cannot change number of parts in system.
Please check %1 part(s).</source>
        <translation>Die Anzahl der Stimmen im System kann nicht geändert werden.
Bitte wählen Sie %1 Stimme(n) zusätzlich aus.</translation>
    </message>
    <message>
        <source>You cannot delete standard &apos;%s&apos; style!</source>
        <translation>Der Standardstil &apos;%s&apos; kann nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>You have selected an option that may result in some loss of note data.
Do you want to create a new document with these changes?
(Original document will remain unchanged).</source>
        <translation>Die gewählte Option kann zum Verlust von Noten führen.
Möchten Sie mit diesen Änderungen ein neues Dokument anlegen?
(Das ursprüngliche Dokument bleibt unverändert.)</translation>
    </message>
    <message>
        <source>Your Scanner&apos;s Interface
Your Scanner&apos;s Interface</source>
        <translation>Die Oberfläche Ihres Scanners
Die Oberfläche Ihres Scanners</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Zoom &amp;25%</source>
        <translation>Zoom &amp;25%</translation>
    </message>
    <message>
        <source>Zoom &amp;50%</source>
        <translation>Zoom &amp;50%</translation>
    </message>
    <message>
        <source>Zoom &amp;Normal</source>
        <translation>&amp;Normalgröße</translation>
    </message>
    <message>
        <source>Zoom In/Out
Zoom In/Out</source>
        <translation>Vergrößern/Verkleinern
Vergrößern/Verkleinern</translation>
    </message>
    <message>
        <source>Zoom calibration</source>
        <translation>Zoom-Kalibrierung</translation>
    </message>
    <message>
        <source>Zoom in horizontally
Zoom in</source>
        <translation>Waagerecht vergrößern
Vergrößern</translation>
    </message>
    <message>
        <source>Zoom out horizontally
Zoom out</source>
        <translation>Waagerecht verkleinern
Verkleinern</translation>
    </message>
    <message>
        <source>actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>and</source>
        <translation>und</translation>
    </message>
    <message>
        <source>apply changes</source>
        <translation>Änderungen übernehmen</translation>
    </message>
    <message>
        <source>ask for applying changes</source>
        <translation>nach Übernahme der Änderungen fragen</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>discard changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>dotted</source>
        <translation>punktierte</translation>
    </message>
    <message>
        <source>double</source>
        <translation>doppelte</translation>
    </message>
    <message>
        <source>dpmm</source>
        <translation>dpmm</translation>
    </message>
    <message>
        <source>duplets</source>
        <translation>Duolen</translation>
    </message>
    <message>
        <source>eighth</source>
        <translation>Achtel-</translation>
    </message>
    <message>
        <source>half</source>
        <translation>halbe</translation>
    </message>
    <message>
        <source>in all systems.</source>
        <translation>in allen Systemen.</translation>
    </message>
    <message>
        <source>in first system only.</source>
        <translation>nur im ersten System.</translation>
    </message>
    <message>
        <source>inches</source>
        <translation>Zoll</translation>
    </message>
    <message>
        <source>major</source>
        <translation>Dur</translation>
    </message>
    <message>
        <source>minor</source>
        <translation>Moll</translation>
    </message>
    <message>
        <source>mins</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>new track</source>
        <translation>neue Spur</translation>
    </message>
    <message>
        <source>note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>Noten</translation>
    </message>
    <message>
        <source>page %d</source>
        <translation>Seite %d</translation>
    </message>
    <message>
        <source>part %d, page %d</source>
        <translation>Stimme %d, Seite %d</translation>
    </message>
    <message>
        <source>percent</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>points</source>
        <translation>Punkt</translation>
    </message>
    <message>
        <source>quadruplets</source>
        <translation>Quartolen</translation>
    </message>
    <message>
        <source>quarter</source>
        <translation>Viertel-</translation>
    </message>
    <message>
        <source>quintuplets</source>
        <translation>Quintolen</translation>
    </message>
    <message>
        <source>rest</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>rests</source>
        <translation>Pausen</translation>
    </message>
    <message>
        <source>septuplets</source>
        <translation>Septolen</translation>
    </message>
    <message>
        <source>sextuplets</source>
        <translation>Sextolen</translation>
    </message>
    <message>
        <source>sixteenth</source>
        <translation>Sechzehntel-</translation>
    </message>
    <message>
        <source>triplets</source>
        <translation>Triolen</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>untitled</source>
        <translation>unbenannt</translation>
    </message>
    <message>
        <source>whole</source>
        <translation>ganze</translation>
    </message>
    <message>
        <source>with articulations (for playback)</source>
        <translation>mit Artikulationen (für die Wiedergabe)</translation>
    </message>
    <message>
        <source>without articulations (for notation programs)</source>
        <translation>ohne Artikulationen (für Notensatzprogramme)</translation>
    </message>
</context>
<context>
    <name>CRotateDlg</name>
    <message>
        <source>Angle in degress</source>
        <translation>Winkel in Grad</translation>
    </message>
    <message>
        <source>Clip image</source>
        <translation>Bild beschneiden</translation>
    </message>
    <message>
        <source>Expand image</source>
        <translation>Bild vergrößern</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Drehen</translation>
    </message>
</context>
<context>
    <name>CThresholdDlg</name>
    <message>
        <source>192 kbit/s (Common, high quality)</source>
        <translation>192 kbit/s (üblich, hohe Qualität)</translation>
    </message>
    <message>
        <source>224 kbit/s (High quality)</source>
        <translation>224 kbit/s (hohe Qualität)</translation>
    </message>
    <message>
        <source>256 kbit/s (Highest)</source>
        <translation>256 kbit/s (höchste)</translation>
    </message>
    <message>
        <source>Apply to all pages</source>
        <translation>Auf alle Seiten anwenden</translation>
    </message>
    <message>
        <source>Darkest</source>
        <translation>Am dunkelsten</translation>
    </message>
    <message>
        <source>Good quality, fast</source>
        <translation>Gute Qualität, schnell</translation>
    </message>
    <message>
        <source>Joint Stereo</source>
        <translation>Joint Stereo</translation>
    </message>
    <message>
        <source>Lightest</source>
        <translation>Am hellsten</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Near-best quality, not too slow</source>
        <translation>Nahezu beste Qualität, nicht zu langsam</translation>
    </message>
    <message>
        <source>OK quality, really fast</source>
        <translation>Ausreichende Qualität, sehr schnell</translation>
    </message>
    <message>
        <source>Please select threshold level:</source>
        <translation>Bitte wählen Sie den Schwellenwert:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>This image was scanned and saved as a gray image and needs to be converted to black and white.</source>
        <translation>Dieses Bild wurde als Graustufenbild gescannt und gespeichert und muss in Schwarzweiß umgewandelt werden.</translation>
    </message>
    <message>
        <source>Thresholding</source>
        <translation>Schwellenwert</translation>
    </message>
</context>
<context>
    <name>MusicXmlImport</name>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1 was not imported.</source>
        <translation>%1 wurde nicht importiert.</translation>
    </message>
    <message>
        <source>%1 were not imported.</source>
        <translation>%1 wurden nicht importiert.</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>Haydn ornament</source>
        <translation>Haydn-Verzierung</translation>
    </message>
    <message>
        <source>Haydn ornaments</source>
        <translation>Haydn-Verzierungen</translation>
    </message>
    <message>
        <source>accidental of a note&apos;s notations</source>
        <translation>Vorzeichen in den Notationen einer Note</translation>
    </message>
    <message>
        <source>accidentals of notes&apos; notations</source>
        <translation>Vorzeichen in den Notationen von Noten</translation>
    </message>
    <message>
        <source>accordion registration</source>
        <translation>Akkordeonregistrierung</translation>
    </message>
    <message>
        <source>accordion registrations</source>
        <translation>Akkordeonregistrierungen</translation>
    </message>
    <message>
        <source>arrow</source>
        <translation>Pfeil</translation>
    </message>
    <message>
        <source>arrows</source>
        <translation>Pfeile</translation>
    </message>
    <message>
        <source>bend</source>
        <translation>Bending</translation>
    </message>
    <message>
        <source>bends</source>
        <translation>Bendings</translation>
    </message>
    <message>
        <source>bracket line</source>
        <translation>Klammerlinie</translation>
    </message>
    <message>
        <source>bracket lines</source>
        <translation>Klammerlinien</translation>
    </message>
    <message>
        <source>brass bend</source>
        <translation>Blechbläser-Bending</translation>
    </message>
    <message>
        <source>brass bends</source>
        <translation>Blechbläser-Bendings</translation>
    </message>
    <message>
        <source>caesura</source>
        <translation>Zäsur</translation>
    </message>
    <message>
        <source>caesuras</source>
        <translation>Zäsuren</translation>
    </message>
    <message>
        <source>damp mark</source>
        <translation>Dämpfungszeichen</translation>
    </message>
    <message>
        <source>damp marks</source>
        <translation>Dämpfungszeichen</translation>
    </message>
    <message>
        <source>dashed line</source>
        <translation>gestrichelte Linie</translation>
    </message>
    <message>
        <source>dashed lines</source>
        <translation>gestrichelte Linien</translation>
    </message>
    <message>
        <source>delayed inverted turn</source>
        <translation>verzögerter umgekehrter Doppelschlag</translation>
    </message>
    <message>
        <source>delayed inverted turns</source>
        <translation>verzögerte umgekehrte Doppelschläge</translation>
    </message>
    <message>
        <source>delayed turn</source>
        <translation>verzögerter Doppelschlag</translation>
    </message>
    <message>
        <source>delayed turns</source>
        <translation>verzögerte Doppelschläge</translation>
    </message>
    <message>
        <source>doit</source>
        <translation>Doit</translation>
    </message>
    <message>
        <source>doits</source>
        <translation>Doits</translation>
    </message>
    <message>
        <source>double-tongue mark</source>
        <translation>Doppelzungenzeichen</translation>
    </message>
    <message>
        <source>double-tongue marks</source>
        <translation>Doppelzungenzeichen</translation>
    </message>
    <message>
        <source>dynamics mark of another kind</source>
        <translation>Dynamikzeichen anderer Art</translation>
    </message>
    <message>
        <source>dynamics marks of other kinds</source>
        <translation>Dynamikzeichen anderer Art</translation>
    </message>
    <message>
        <source>eyeglasses mark</source>
        <translation>Brillenzeichen</translation>
    </message>
    <message>
        <source>eyeglasses marks</source>
        <translation>Brillenzeichen</translation>
    </message>
    <message>
        <source>falloff</source>
        <translation>Falloff</translation>
    </message>
    <message>
        <source>falloffs</source>
        <translation>Falloffs</translation>
    </message>
    <message>
        <source>fingernails mark</source>
        <translation>Fingernagelzeichen</translation>
    </message>
    <message>
        <source>fingernails marks</source>
        <translation>Fingernagelzeichen</translation>
    </message>
    <message>
        <source>flip</source>
        <translation>Flip</translation>
    </message>
    <message>
        <source>flips</source>
        <translation>Flips</translation>
    </message>
    <message>
        <source>golpe</source>
        <translation>Golpe</translation>
    </message>
    <message>
        <source>golpes</source>
        <translation>Golpes</translation>
    </message>
    <message>
        <source>half-muted mark</source>
        <translation>Halbgedämpft-Zeichen</translation>
    </message>
    <message>
        <source>half-muted marks</source>
        <translation>Halbgedämpft-Zeichen</translation>
    </message>
    <message>
        <source>hammer-on</source>
        <translation>Aufschlagbindung</translation>
    </message>
    <message>
        <source>hammer-ons</source>
        <translation>Aufschlagbindungen</translation>
    </message>
    <message>
        <source>handbell mark</source>
        <translation>Handglockenzeichen</translation>
    </message>
    <message>
        <source>handbell marks</source>
        <translation>Handglockenzeichen</translation>
    </message>
    <message>
        <source>harmon mute</source>
        <translation>Harmon-Dämpfer</translation>
    </message>
    <message>
        <source>harmon mutes</source>
        <translation>Harmon-Dämpfer</translation>
    </message>
    <message>
        <source>harmonic</source>
        <translation>Flageolett</translation>
    </message>
    <message>
        <source>harmonics</source>
        <translation>Flageoletts</translation>
    </message>
    <message>
        <source>harp pedal diagram</source>
        <translation>Harfenpedaldiagramm</translation>
    </message>
    <message>
        <source>harp pedal diagrams</source>
        <translation>Harfenpedaldiagramme</translation>
    </message>
    <message>
        <source>heel mark</source>
        <translation>Absatzzeichen</translation>
    </message>
    <message>
        <source>heel marks</source>
        <translation>Absatzzeichen</translation>
    </message>
    <message>
        <source>hole mark</source>
        <translation>Lochzeichen</translation>
    </message>
    <message>
        <source>hole marks</source>
        <translation>Lochzeichen</translation>
    </message>
    <message>
        <source>image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>images</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>inverted turn</source>
        <translation>umgekehrter Doppelschlag</translation>
    </message>
    <message>
        <source>inverted turns</source>
        <translation>umgekehrte Doppelschläge</translation>
    </message>
    <message>
        <source>key change inside a measure (it holds from the next measure)</source>
        <translation>Tonartwechsel innerhalb eines Takts (er gilt ab dem nächsten Takt)</translation>
    </message>
    <message>
        <source>key changes inside measures (they hold from the next measure)</source>
        <translation>Tonartwechsel innerhalb von Takten (sie gelten ab dem nächsten Takt)</translation>
    </message>
    <message>
        <source>key signature beyond seven sharps or flats (its notes keep their pitches)</source>
        <translation>Tonartvorzeichnung mit mehr als sieben Kreuz- oder B-Vorzeichen (ihre Noten behalten ihre Tonhöhen)</translation>
    </message>
    <message>
        <source>key signatures beyond seven sharps or flats (their notes keep their pitches)</source>
        <translation>Tonartvorzeichnungen mit mehr als sieben Kreuz- oder B-Vorzeichen (ihre Noten behalten ihre Tonhöhen)</translation>
    </message>
    <message>
        <source>non-arpeggio bracket</source>
        <translation>Nicht-Arpeggio-Klammer</translation>
    </message>
    <message>
        <source>non-arpeggio brackets</source>
        <translation>Nicht-Arpeggio-Klammern</translation>
    </message>
    <message>
        <source>non-traditional key signature (its notes keep their pitches)</source>
        <translation>nicht traditionelle Tonartvorzeichnung (ihre Noten behalten ihre Tonhöhen)</translation>
    </message>
    <message>
        <source>non-traditional key signatures (their notes keep their pitches)</source>
        <translation>nicht traditionelle Tonartvorzeichnungen (ihre Noten behalten ihre Tonhöhen)</translation>
    </message>
    <message>
        <source>note head of another shape</source>
        <translation>Notenkopf anderer Form</translation>
    </message>
    <message>
        <source>note heads of other shapes</source>
        <translation>Notenköpfe anderer Form</translation>
    </message>
    <message>
        <source>open mark</source>
        <translation>Offen-Zeichen</translation>
    </message>
    <message>
        <source>open marks</source>
        <translation>Offen-Zeichen</translation>
    </message>
    <message>
        <source>open-string mark</source>
        <translation>Leersaitenzeichen</translation>
    </message>
    <message>
        <source>open-string marks</source>
        <translation>Leersaitenzeichen</translation>
    </message>
    <message>
        <source>other articulation</source>
        <translation>andere Artikulation</translation>
    </message>
    <message>
        <source>other articulations</source>
        <translation>andere Artikulationen</translation>
    </message>
    <message>
        <source>other direction</source>
        <translation>andere Anweisung</translation>
    </message>
    <message>
        <source>other directions</source>
        <translation>andere Anweisungen</translation>
    </message>
    <message>
        <source>other notation</source>
        <translation>andere Notation</translation>
    </message>
    <message>
        <source>other notations</source>
        <translation>andere Notationen</translation>
    </message>
    <message>
        <source>other ornament</source>
        <translation>andere Verzierung</translation>
    </message>
    <message>
        <source>other ornaments</source>
        <translation>andere Verzierungen</translation>
    </message>
    <message>
        <source>other technical mark</source>
        <translation>anderes Spieltechnikzeichen</translation>
    </message>
    <message>
        <source>other technical marks</source>
        <translation>andere Spieltechnikzeichen</translation>
    </message>
    <message>
        <source>percussion pictogram</source>
        <translation>Schlagzeugpiktogramm</translation>
    </message>
    <message>
        <source>percussion pictograms</source>
        <translation>Schlagzeugpiktogramme</translation>
    </message>
    <message>
        <source>plop</source>
        <translation>Plop</translation>
    </message>
    <message>
        <source>plops</source>
        <translation>Plops</translation>
    </message>
    <message>
        <source>plucking mark</source>
        <translation>Zupfzeichen</translation>
    </message>
    <message>
        <source>plucking marks</source>
        <translation>Zupfzeichen</translation>
    </message>
    <message>
        <source>principal-voice mark</source>
        <translation>Hauptstimmenzeichen</translation>
    </message>
    <message>
        <source>principal-voice marks</source>
        <translation>Hauptstimmenzeichen</translation>
    </message>
    <message>
        <source>pull-off</source>
        <translation>Abzugsbindung</translation>
    </message>
    <message>
        <source>pull-offs</source>
        <translation>Abzugsbindungen</translation>
    </message>
    <message>
        <source>schleifer</source>
        <translation>Schleifer</translation>
    </message>
    <message>
        <source>schleifers</source>
        <translation>Schleifer</translation>
    </message>
    <message>
        <source>scoop</source>
        <translation>Scoop</translation>
    </message>
    <message>
        <source>scoops</source>
        <translation>Scoops</translation>
    </message>
    <message>
        <source>scordatura</source>
        <translation>Skordatur</translation>
    </message>
    <message>
        <source>scordaturas</source>
        <translation>Skordaturen</translation>
    </message>
    <message>
        <source>shake</source>
        <translation>Shake</translation>
    </message>
    <message>
        <source>shakes</source>
        <translation>Shakes</translation>
    </message>
    <message>
        <source>smear</source>
        <translation>Smear</translation>
    </message>
    <message>
        <source>smears</source>
        <translation>Smears</translation>
    </message>
    <message>
        <source>snap pizzicato</source>
        <translation>Bartók-Pizzicato</translation>
    </message>
    <message>
        <source>snap pizzicatos</source>
        <translation>Bartók-Pizzicati</translation>
    </message>
    <message>
        <source>soft accent</source>
        <translation>weicher Akzent</translation>
    </message>
    <message>
        <source>soft accents</source>
        <translation>weiche Akzente</translation>
    </message>
    <message>
        <source>spiccato</source>
        <translation>Spiccato</translation>
    </message>
    <message>
        <source>spiccatos</source>
        <translation>Spiccati</translation>
    </message>
    <message>
        <source>staccatissimo</source>
        <translation>Staccatissimo</translation>
    </message>
    <message>
        <source>staccatissimos</source>
        <translation>Staccatissimi</translation>
    </message>
    <message>
        <source>staff divide</source>
        <translation>Systemteiler</translation>
    </message>
    <message>
        <source>staff divides</source>
        <translation>Systemteiler</translation>
    </message>
    <message>
        <source>stopped mark</source>
        <translation>Gestopft-Zeichen</translation>
    </message>
    <message>
        <source>stopped marks</source>
        <translation>Gestopft-Zeichen</translation>
    </message>
    <message>
        <source>stress mark</source>
        <translation>Betonungszeichen</translation>
    </message>
    <message>
        <source>stress marks</source>
        <translation>Betonungszeichen</translation>
    </message>
    <message>
        <source>string mute mark</source>
        <translation>Dämpferzeichen</translation>
    </message>
    <message>
        <source>string mute marks</source>
        <translation>Dämpferzeichen</translation>
    </message>
    <message>
        <source>tap</source>
        <translation>Tapping</translation>
    </message>
    <message>
        <source>taps</source>
        <translation>Tappings</translation>
    </message>
    <message>
        <source>three-octave line (22ma, 22mb) as such (it came in as 15ma or 15mb)</source>
        <translation>Drei-Oktaven-Linie (22ma, 22mb) als solche (sie wurde als 15ma oder 15mb übernommen)</translation>
    </message>
    <message>
        <source>three-octave lines (22ma, 22mb) as such (they came in as 15ma or 15mb)</source>
        <translation>Drei-Oktaven-Linien (22ma, 22mb) als solche (sie wurden als 15ma oder 15mb übernommen)</translation>
    </message>
    <message>
        <source>thumb position</source>
        <translation>Daumenaufsatz</translation>
    </message>
    <message>
        <source>thumb positions</source>
        <translation>Daumenaufsätze</translation>
    </message>
    <message>
        <source>toe mark</source>
        <translation>Spitzenzeichen</translation>
    </message>
    <message>
        <source>toe marks</source>
        <translation>Spitzenzeichen</translation>
    </message>
    <message>
        <source>triple-tongue mark</source>
        <translation>Tripelzungenzeichen</translation>
    </message>
    <message>
        <source>triple-tongue marks</source>
        <translation>Tripelzungenzeichen</translation>
    </message>
    <message>
        <source>unstress mark</source>
        <translation>Unbetont-Zeichen</translation>
    </message>
    <message>
        <source>unstress marks</source>
        <translation>Unbetont-Zeichen</translation>
    </message>
    <message>
        <source>vertical turn</source>
        <translation>senkrechter Doppelschlag</translation>
    </message>
    <message>
        <source>vertical turns</source>
        <translation>senkrechte Doppelschläge</translation>
    </message>
</context>
</TS>
