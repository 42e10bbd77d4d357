/*
 * Finds the read-me and the manual page, reads them as text, and makes HTML of the manual page and
 * of a menu bar's shortcuts. The finders try their paths in order and return the first that is a
 * file; ReadHelpFile then reads it. ManualPageToHtml walks the roff source line by line, with
 * flags for the open block, and leaves the words within a line to RoffInline and RoffAlternation.
 * A failure comes back as an empty string, so callers test for empty.
 */
#include "UI/HelpDocuments.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <zlib.h>

namespace qv {

namespace {

// The first of the paths below the folder that is a file.
QString FirstExisting(const QString& strFolder, const QStringList& relativePaths)
{
    // The order of the list is the order of preference. cleanPath takes out the ".." by text
    // alone: "../share/x" below "/opt/app/bin" becomes "/opt/app/share/x".
    const QDir folder(strFolder);
    for (const QString& strRelative : relativePaths) {
        const QString strPath = QDir::cleanPath(folder.filePath(strRelative));
        if (QFileInfo(strPath).isFile())
            return strPath;
    }
    return {};
}

// A gzip file's content; empty when it cannot be read whole.
QByteArray ReadGzip(const QString& strPath)
{
    gzFile file = gzopen(QFile::encodeName(strPath).constData(), "rb");
    if (file == nullptr)
        return {};
    QByteArray content;
    char buffer[16384];
    int nRead = 0;
    while ((nRead = gzread(file, buffer, sizeof buffer)) > 0)
        content.append(buffer, nRead);
    // gzread gives 0 at the end and a negative number on an error, and both end the loop. After an
    // error the part already read is dropped, so no half page is shown.
    const bool bFailed = nRead < 0;
    gzclose(file);
    return bFailed ? QByteArray() : content;
}

// A request line's arguments: words split at spaces, "double quotes"
// holding spaces.
QStringList RoffArguments(const QString& strRest)
{
    QStringList arguments;
    QString strWord;
    bool bQuoted = false;
    // Kept apart from strWord being empty, so that "" still counts as an argument while several
    // spaces in a row add none. The words "foo bar" -x give two arguments, foo bar and -x.
    bool bInWord = false;
    for (const QChar c : strRest) {
        if (c == QLatin1Char('"')) {
            bQuoted = !bQuoted;
            bInWord = true;
        } else if (c == QLatin1Char(' ') && !bQuoted) {
            if (bInWord)
                arguments.append(strWord);
            strWord.clear();
            bInWord = false;
        } else {
            strWord += c;
            bInWord = true;
        }
    }
    if (bInWord)
        arguments.append(strWord);
    return arguments;
}

// Text with roff's escapes and inline font changes, as HTML.
QString RoffInline(const QString& strText)
{
    QString strHtml;
    QString strFont; // the open element: "b", "i" or none
    const auto closeFont = [&] {
        if (!strFont.isEmpty())
            strHtml += "</" + strFont + ">";
        strFont.clear();
    };
    const qsizetype nLength = strText.size();
    for (qsizetype i = 0; i < nLength; ++i) {
        const QChar c = strText[i];
        if (c != QLatin1Char('\\') || i + 1 >= nLength) {
            strHtml += QString(c).toHtmlEscaped();
            continue;
        }
        const QChar escape = strText[++i];
        if (escape == QLatin1Char('f') && i + 1 < nLength) {
            const QChar font = strText[++i];
            closeFont();
            if (font == QLatin1Char('B'))
                strFont = QStringLiteral("b");
            else if (font == QLatin1Char('I'))
                strFont = QStringLiteral("i");
            if (!strFont.isEmpty())
                strHtml += "<" + strFont + ">";
        } else if (escape == QLatin1Char('-')) {
            strHtml += QLatin1Char('-');
        } else if (escape == QLatin1Char('e') || escape == QLatin1Char('\\')) {
            strHtml += QLatin1Char('\\');
        } else if (escape == QLatin1Char(' ')) {
            strHtml += QStringLiteral("&nbsp;");
        } else if (escape == QLatin1Char('(') && i + 2 < nLength) {
            const QString strName = strText.mid(i + 1, 2);
            i += 2;
            if (strName == QLatin1String("em"))
                strHtml += QChar(0x2014);
            else if (strName == QLatin1String("en"))
                strHtml += QChar(0x2013);
            else if (strName == QLatin1String("bu"))
                strHtml += QChar(0x2022);
            else if (strName == QLatin1String("aq"))
                strHtml += QLatin1Char('\'');
            else if (strName == QLatin1String("dq"))
                strHtml += QStringLiteral("&quot;");
        }
        // \& and escapes the page does not use stand for nothing.
    }
    closeFont();
    return strHtml;
}

// .BR, .IR, .RB ...: the arguments in turn in the two fonts, run together.
QString RoffAlternation(const QString& strFonts, const QStringList& arguments)
{
    // strFonts needs two letters, as i % 2 picks the first or the second; ManualPageToHtml checks
    // this before the call. With BR, the arguments ls and (1) give a bold ls directly followed by
    // a plain (1).
    QString strHtml;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QChar font = strFonts[int(i % 2)];
        const QString strPiece = RoffInline(arguments[i]);
        if (font == QLatin1Char('B'))
            strHtml += "<b>" + strPiece + "</b>";
        else if (font == QLatin1Char('I'))
            strHtml += "<i>" + strPiece + "</i>";
        else
            strHtml += strPiece;
    }
    return strHtml;
}

// The label as the user sees it: the part before a tab, without the & of the access key. A doubled
// && is a real &, so it is parked as character 1 while single ones are removed: "Find && &Replace"
// becomes "Find & Replace".
QString MenuText(const QAction* pAction)
{
    QString strText = pAction->text().split(QLatin1Char('\t')).first();
    strText.replace(QLatin1String("&&"), QLatin1String("\x01"));
    strText.remove(QLatin1Char('&'));
    strText.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return strText;
}

void CollectShortcuts(const QMenu* pMenu, QStringList& rows)
{
    for (const QAction* pAction : pMenu->actions()) {
        if (pAction->menu() != nullptr) {
            CollectShortcuts(pAction->menu(), rows);
        } else if (!pAction->isSeparator() && !pAction->shortcut().isEmpty()) {
            // Both texts go in with one arg() call: with two calls in a row, a %2 within a menu
            // text would be taken for a place to fill.
            rows.append(QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                            .arg(MenuText(pAction).toHtmlEscaped(),
                                 pAction->shortcut().toString(QKeySequence::NativeText).toHtmlEscaped()));
        }
    }
}

} // namespace

QString FindReadMe(const QString& strProgramFolder)
{
    return FirstExisting(strProgramFolder, {"doc/README.md", "../share/doc/quavermill/README.md"});
}

QString FindManualPage(const QString& strProgramFolder)
{
    return FirstExisting(strProgramFolder,
                         {"doc/quavermill.1", "../share/man/man1/quavermill.1.gz", "../share/man/man1/quavermill.1"});
}

QString ReadHelpFile(const QString& strPath)
{
    if (strPath.endsWith(QLatin1String(".gz")))
        return QString::fromUtf8(ReadGzip(strPath));
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each source line is a comment, text or a request starting with a dot. Requests open and close
// blocks; addText puts text where the flags say. The lines .TP, -v and "Shows the version" give a
// list with the term -v and that sentence as its description.
QString ManualPageToHtml(const QString& strRoff)
{
    QString strHtml;
    bool bParagraph = false; // a <p> is open
    bool bList = false;      // a <dl> is open, its last <dd> too once a term came
    bool bTermNext = false;  // the next text line is a .TP term
    bool bPreformatted = false;
    // Ends the paragraph or list and drops a term still awaited. bPreformatted is left alone: only
    // .fi or the end of the source closes that block.
    const auto closeBlocks = [&] {
        if (bParagraph)
            strHtml += QStringLiteral("</p>\n");
        if (bList)
            strHtml += QStringLiteral("</dd></dl>\n");
        bParagraph = bList = bTermNext = false;
    };
    // Text goes to one of three places: the awaited term, whose description opens at once; the
    // block already open; or a new paragraph. That is opened only when text comes, so several .PP
    // in a row leave no empty ones.
    const auto addText = [&](const QString& strLineHtml) {
        if (bTermNext) {
            strHtml += "<dt>" + strLineHtml + "</dt><dd>";
            bTermNext = false;
            return;
        }
        if (!bList && !bParagraph && !bPreformatted) {
            strHtml += QStringLiteral("<p>");
            bParagraph = true;
        }
        strHtml += strLineHtml + QLatin1Char('\n');
    };
    for (const QString& strLine : strRoff.split(QLatin1Char('\n'))) {
        // Comment lines have to go first, since one of their two forms starts with a dot and would
        // pass for a request.
        if (strLine.startsWith(QLatin1String(".\\\"")) || strLine.startsWith(QLatin1String("'\\\"")))
            continue;
        if (!strLine.startsWith(QLatin1Char('.'))) {
            if (!strLine.isEmpty() || bPreformatted)
                addText(RoffInline(strLine));
            continue;
        }
        const qsizetype nSpace = strLine.indexOf(QLatin1Char(' '));
        // For ".SH NAME" nSpace is 3: the request is the 2 characters from position 1 and the
        // arguments start at position 4. Without a space, -1 makes mid() take the whole rest.
        const QString strRequest = strLine.mid(1, nSpace < 0 ? -1 : nSpace - 1);
        const QStringList arguments = RoffArguments(nSpace < 0 ? QString() : strLine.mid(nSpace + 1));
        if (strRequest == QLatin1String("TH")) {
            closeBlocks();
            strHtml += QStringLiteral("<h1>%1(%2)</h1>\n")
                           .arg(arguments.value(0).toHtmlEscaped(), arguments.value(1).toHtmlEscaped());
        } else if (strRequest == QLatin1String("SH") || strRequest == QLatin1String("SS")) {
            closeBlocks();
            const QString strLevel = strRequest == QLatin1String("SH") ? QStringLiteral("h2") : QStringLiteral("h3");
            strHtml += "<" + strLevel + ">" + RoffInline(arguments.join(QLatin1Char(' '))) + "</" + strLevel + ">\n";
        } else if (strRequest == QLatin1String("PP") || strRequest == QLatin1String("P") ||
                   strRequest == QLatin1String("LP")) {
            closeBlocks();
        } else if (strRequest == QLatin1String("TP") || strRequest == QLatin1String("IP")) {
            if (bParagraph)
                strHtml += QStringLiteral("</p>\n");
            bParagraph = false;
            // The first item opens the list, a later one ends the description before it. .TP takes
            // its term from the next text line, .IP from its first argument.
            strHtml += bList ? QStringLiteral("</dd>\n") : QStringLiteral("<dl>\n");
            bList = true;
            bTermNext = strRequest == QLatin1String("TP");
            if (!bTermNext)
                strHtml += "<dt>" + RoffInline(arguments.value(0)) + "</dt><dd>";
        } else if (strRequest == QLatin1String("br")) {
            strHtml += QStringLiteral("<br>\n");
        } else if (strRequest == QLatin1String("nf")) {
            // An HTML paragraph cannot hold preformatted text, so it ends first; an open list
            // stays open and takes the block in.
            if (bParagraph)
                strHtml += QStringLiteral("</p>\n");
            bParagraph = false;
            strHtml += QStringLiteral("<pre>");
            bPreformatted = true;
        } else if (strRequest == QLatin1String("fi")) {
            if (bPreformatted)
                strHtml += QStringLiteral("</pre>\n");
            bPreformatted = false;
        } else if (strRequest == QLatin1String("B") || strRequest == QLatin1String("I")) {
            const QString strTag = strRequest == QLatin1String("B") ? QStringLiteral("b") : QStringLiteral("i");
            addText("<" + strTag + ">" + RoffInline(arguments.join(QLatin1Char(' '))) + "</" + strTag + ">");
        } else if (strRequest.size() == 2 && QStringLiteral("BIR").contains(strRequest[0]) &&
                   QStringLiteral("BIR").contains(strRequest[1]) && strRequest[0] != strRequest[1]) {
            // The request's two letters are the fonts themselves: BI, BR, IB, IR, RB or RI.
            addText(RoffAlternation(strRequest, arguments));
        }
        // Indentation (.RS/.RE) and requests a manual page rarely uses are
        // left out; their text lines still show.
    }
    if (bPreformatted)
        strHtml += QStringLiteral("</pre>\n");
    closeBlocks();
    return strHtml;
}

QString ShortcutsToHtml(const QMenuBar* pMenuBar)
{
    QString strHtml;
    if (pMenuBar == nullptr)
        return strHtml;
    for (const QAction* pAction : pMenuBar->actions()) {
        if (pAction->menu() == nullptr)
            continue;
        QStringList rows;
        CollectShortcuts(pAction->menu(), rows);
        if (rows.isEmpty())
            continue;
        strHtml += "<h2>" + MenuText(pAction).toHtmlEscaped() + "</h2>\n<table cellpadding=\"3\">\n" +
                   rows.join(QLatin1Char('\n')) + "\n</table>\n";
    }
    return strHtml;
}

} // namespace qv
