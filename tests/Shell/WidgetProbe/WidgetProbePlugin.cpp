// A plugin the window tests load into the running program (through Qt's
// generic-plugin variables) to see its widgets as a user sees them: every
// little while it writes the program's visible windows and their widgets,
// with object names, classes and places, to the file named in the plugin's
// argument. The program itself knows nothing of it.
#include <QtCore/QObject>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QGenericPlugin>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

namespace {

constexpr int kProbeIntervalMs = 250;

class WidgetProbe : public QObject {
public:
    explicit WidgetProbe(const QString& strFile) : m_strFile(strFile)
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Probe(); });
        m_timer.start(kProbeIntervalMs);
    }

private:
    // What a widget says: a window's title, a menu bar's menus and a tab
    // bar's tabs (joined by '|'), a button's or a label's text, a line
    // edit's text or, while empty, its placeholder.
    static QString TextOf(QWidget* pWidget, bool bWindow)
    {
        if (bWindow)
            return pWidget->windowTitle();
        QStringList texts;
        if (auto* pMenuBar = qobject_cast<QMenuBar*>(pWidget)) {
            for (QAction* pAction : pMenuBar->actions())
                texts.append(pAction->text());
        } else if (auto* pTabBar = qobject_cast<QTabBar*>(pWidget)) {
            for (int i = 0; i < pTabBar->count(); ++i)
                texts.append(pTabBar->tabText(i));
        } else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
            texts.append(pButton->text());
        } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
            texts.append(pLabel->text());
        } else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
            texts.append(pEdit->text().isEmpty() ? pEdit->placeholderText() : pEdit->text());
        }
        QString strText = texts.join(QLatin1Char('|'));
        return strText.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    // One line per window and per widget that shows in it: the depth, the
    // object name, the class, its text, the place in the window, the size and,
    // for a window, its state (maximized, minimized, fullscreen or normal).
    static void Describe(QString& strText, QWidget* pWidget, QWidget* pWindow, int nDepth)
    {
        const QPoint place = pWidget == pWindow ? pWidget->pos() : pWidget->mapTo(pWindow, QPoint(0, 0));
        QString strState;
        if (pWidget == pWindow)
            strState = pWidget->isMaximized()    ? QStringLiteral("maximized")
                       : pWidget->isMinimized()  ? QStringLiteral("minimized")
                       : pWidget->isFullScreen() ? QStringLiteral("fullscreen")
                                                 : QStringLiteral("normal");
        strText += QStringLiteral("%1\t%2\t%3\t%4\t%5,%6\t%7x%8\t%9\n")
                       .arg(nDepth)
                       .arg(pWidget->objectName(), QString::fromLatin1(pWidget->metaObject()->className()),
                            TextOf(pWidget, pWidget == pWindow))
                       .arg(place.x())
                       .arg(place.y())
                       .arg(pWidget->width())
                       .arg(pWidget->height())
                       .arg(strState);
        for (QObject* pChild : pWidget->children()) {
            auto* pChildWidget = qobject_cast<QWidget*>(pChild);
            if (pChildWidget != nullptr && !pChildWidget->isWindow() && pChildWidget->isVisible())
                Describe(strText, pChildWidget, pWindow, nDepth + 1);
        }
    }

    void Probe()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return;
        QString strText;
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            if (pWindow->isVisible())
                Describe(strText, pWindow, pWindow, 0);
        }
        if (strText == m_strLast)
            return;
        QSaveFile file(m_strFile);
        if (file.open(QIODevice::WriteOnly) && file.write(strText.toUtf8()) >= 0 && file.commit())
            m_strLast = strText;
    }

    QString m_strFile;
    QString m_strLast;
    QTimer m_timer;
};

} // namespace

class WidgetProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "widgetprobe.json")
public:
    QObject* create(const QString& strKey, const QString& strSpecification) override
    {
        if (strKey.compare(QStringLiteral("qvwidgetprobe"), Qt::CaseInsensitive) != 0 || strSpecification.isEmpty())
            return nullptr;
        return new WidgetProbe(strSpecification);
    }
};

#include "WidgetProbePlugin.moc"
