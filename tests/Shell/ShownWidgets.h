// What the widget probe (WidgetProbe/) reports of a program the window tests
// run: one line per visible window and widget, read back here.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace qv::testing {

// One visible widget as the probe reports it: its depth below its window,
// object name, class, text, place in the window, size and (for a window)
// its state.
struct ShownWidget {
    int nDepth = 0;
    QString name;
    QString className;
    QString title;
    QRect place;
    QString state;
};

inline QList<ShownWidget> ReadShownWidgets(const QString& strPath)
{
    QList<ShownWidget> widgets;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return widgets;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.size() < 6)
            continue;
        const QStringList origin = fields[4].split(',');
        const QStringList size = fields[5].split('x');
        ShownWidget widget;
        widget.nDepth = fields[0].toInt();
        widget.name = fields[1];
        widget.className = fields[2];
        widget.title = fields[3];
        widget.place = QRect(origin.value(0).toInt(), origin.value(1).toInt(), size.value(0).toInt(),
                             size.value(1).toInt());
        widget.state = fields.value(6);
        widgets.append(widget);
    }
    return widgets;
}

inline const ShownWidget* FindShown(const QList<ShownWidget>& widgets, const QString& strName)
{
    for (const ShownWidget& widget : widgets) {
        if (widget.name == strName)
            return &widget;
    }
    return nullptr;
}

} // namespace qv::testing
