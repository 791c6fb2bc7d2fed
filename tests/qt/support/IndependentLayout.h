#pragma once
// Display lines computed afresh with Qt's own text layout, independent of the
// text view under test.

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

namespace sveltra::test {

// Where each display line starts when every line of `text` is laid out afresh
// at `width`, breaking at word boundaries or anywhere.
inline QList<qsizetype> RowStarts(const QString& text, const QFont& font, qreal width)
{
    QList<qsizetype> starts;
    qsizetype lineStart = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(line, font);
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(width);
            starts.append(lineStart + row.textStart());
        }
        layout.endLayout();
        lineStart += line.size() + 1;
    }
    return starts;
}

} // namespace sveltra::test
