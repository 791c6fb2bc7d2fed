// Group boxes as the main window's definition places them: the caption on
// the frame's top line, the frame starting where the box starts.

#include "qt/GroupBoxStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QStyleFactory>
#include <QTest>

namespace {

// The first row, from the top, in which column `x` is not the background.
int FirstLineAt(const QImage& image, int x, QColor background)
{
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) != background)
            return y;
    }
    return -1;
}

} // namespace

class GroupBoxStyleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setStyle(new sveltra::GroupBoxStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    }
    void frameLine_data();
    void frameLine();
};

void GroupBoxStyleTest::frameLine_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("caption") << QStringLiteral("  Папка с файлами  ");
    QTest::newRow("no caption") << QString();
}

void GroupBoxStyleTest::frameLine()
{
    QFETCH(QString, title);

    QGroupBox box(title);
    box.resize(312, 116);
    const QImage image = box.grab().toImage();
    const QColor background = box.palette().color(QPalette::Window);
    const int textHeight = box.fontMetrics().height();
    const int expectedTop = title.isEmpty() ? 0 : textHeight / 2;

    // Right of the caption, the top line runs through the caption's middle.
    QCOMPARE(FirstLineAt(image, box.width() - 20, background), expectedTop);
    // The sides start there too, so nothing of the frame lies lower.
    QCOMPARE(FirstLineAt(image, 0, background), expectedTop);
    if (title.isEmpty())
        return;

    // Where the caption stands the line is broken: in the gap between two
    // letters, nothing is drawn at the line's height.
    const int gap = 9; // inside the caption's two leading spaces
    QCOMPARE(image.pixelColor(gap, expectedTop), background);
    // And the caption's text is drawn, across the line's height.
    const int textLeft = 8 + box.fontMetrics().horizontalAdvance(QStringLiteral("  "));
    int inked = 0;
    for (int x = textLeft; x < textLeft + 40; ++x)
        for (int y = 0; y < textHeight; ++y)
            inked += image.pixelColor(x, y) != background;
    QVERIFY(inked > 20);
}

QTEST_MAIN(GroupBoxStyleTest)
#include "test_group_box_style.moc"
