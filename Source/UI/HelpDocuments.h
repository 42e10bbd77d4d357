// The program's own help: the read-me and the manual page installed with the
// program, found from the program's folder, read and made into pages a text
// browser shows; and the keyboard shortcuts of a menu bar as a page. Nothing
// is fetched from a network.
#pragma once

#include <QtCore/QString>

class QMenuBar;

namespace qv {

// Where the read-me is: "doc/README.md" beside the program (a build tree)
// or "../share/doc/quavermill/README.md" (an installation); empty when
// neither exists.
QString FindReadMe(const QString& strProgramFolder);
// Where the manual page is: "doc/quavermill.1" beside the program, or
// "../share/man/man1/quavermill.1.gz" (or uncompressed) of an installation;
// empty when none exists.
QString FindManualPage(const QString& strProgramFolder);

// The text of a help file as UTF-8, a gzip-compressed one (".gz")
// uncompressed; empty when it cannot be read.
QString ReadHelpFile(const QString& strPath);

// A manual page's roff source as HTML: the man macros the page uses
// (.TH, .SH, .SS, .PP, .TP, .IP, .B, .I, .BR and the other alternations,
// .br, .nf/.fi) and the inline font changes \fB, \fI, \fR, \fP.
QString ManualPageToHtml(const QString& strRoff);

// The commands of the menus that have keyboard shortcuts, menu by menu, as
// an HTML table of command and keys.
QString ShortcutsToHtml(const QMenuBar* pMenuBar);

} // namespace qv
