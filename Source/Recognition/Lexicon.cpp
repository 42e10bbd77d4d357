#include "Recognition/Lexicon.h"

#include <QtCore/QFile>

namespace qv {

void Lexicon::LoadLexicon(const char* lpszPath)
{
    QFile file(QString::fromUtf8(lpszPath));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& word : file.readAll().simplified().split(' '))
            if (!word.isEmpty())
                AddWord(CString(word.constData()));
    }
    m_bLoaded = true;
}

void Lexicon::AddWord(const CString& strWord)
{
    m_words.push_back(strWord);
}

} // namespace qv
