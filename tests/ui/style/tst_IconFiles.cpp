/*
 * Checks the program's pictures from three sides: the SVG files on disk through outside tools, the
 * numbered icons through the style, and the paths named in the style sheet. The first two end in
 * coversSomething(), which catches a drawing that loads but shows nothing. The style object is
 * made once in initTestCase() and shared until cleanupTestCase() deletes it.
 */
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// ZEN_TEST_DATA has to be a string literal, since it is joined to the rest of the path at compile
// time.
QString iconFolder()
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../../../ui/stylebase/icons")).absoluteFilePath();
}

QString sheetFile()
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../../../ui/style/css/PXR5.css")).absoluteFilePath();
}

// One pixel that is not fully transparent is enough. A picture that failed to load has no pixels
// and so answers false as well.
bool coversSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
    return false;
}

} // namespace

// The drawings of the icon set as other programs see them, every numbered
// icon drawn, and every picture the style sheet names present.
class tst_IconFiles : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }

    void filesReadElsewhere()
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        QVERIFY2(!xmllint.isEmpty(), "xmllint is missing (package libxml2-utils)");
        QVERIFY2(!rsvg.isEmpty(), "rsvg-convert is missing (package librsvg2-bin)");
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QStringList files = QDir(iconFolder()).entryList({QStringLiteral("*.svg")}, QDir::Files);
        // At least 180 files. Without a lower limit, an empty or wrong folder would pass, as the
        // loops below would have nothing to do.
        QVERIFY(files.size() > 179);
        QStringList paths;
        for (const QString &name : files)
            paths << QDir(iconFolder()).filePath(name);
        // One parser over every file: it names each file it refuses.
        QProcess lint;
        lint.start(xmllint, QStringList{QStringLiteral("--noout")} + paths);
        QVERIFY(lint.waitForFinished(120000));
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
        // The drawings a few at a time, each into a picture of its own.
        constexpr int kAtOnce = 8;
        // With 180 files the last round starts at 176 and std::min cuts it to four.
        for (int first = 0; first < files.size(); first += kAtOnce) {
            // QProcess can be neither copied nor moved, hence the pointers. When a check fails and
            // returns, their destruction also kills the converters still running.
            std::vector<std::unique_ptr<QProcess>> running;
            for (int i = first; i < std::min<int>(first + kAtOnce, files.size()); ++i) {
                running.push_back(std::make_unique<QProcess>());
                running.back()->start(rsvg, {QStringLiteral("-w"), QStringLiteral("32"), QStringLiteral("-o"),
                                             out.filePath(QString::number(i) + QStringLiteral(".png")), paths.at(i)});
            }
            for (size_t k = 0; k < running.size(); ++k) {
                const QString &name = files.at(first + int(k));
                QVERIFY2(running[k]->waitForFinished(60000) && running[k]->exitStatus() == QProcess::NormalExit
                             && running[k]->exitCode() == 0,
                         qPrintable(name));
                // Read only after its converter has ended, when the file is complete.
                const QImage image(out.filePath(QString::number(first + int(k)) + QStringLiteral(".png")));
                QVERIFY2(coversSomething(image), qPrintable(name));
            }
        }
    }

    void everyIdIsDrawn()
    {
        for (int id = 0; id <= 178; ++id) {
            const QString path = QVexStyle::iconPath(id);
            QVERIFY2(QFile::exists(path), qPrintable(path));
            const QImage image = m_style->iconPixmap(id, Qt::white, QSize(16, 16), 1.0f).toImage();
            QVERIFY2(coversSomething(image), qPrintable(path));
        }
    }

    void sheetPicturesExist()
    {
        QFile file(sheetFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(file.readAll());
        // Captures resource paths only, those starting with a colon: url(:/a/b.svg) gives
        // ":/a/b.svg", while url(b.png) is passed over.
        const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
        int count = 0;
        for (auto it = url.globalMatch(sheet); it.hasNext(); ++count) {
            const QString path = it.next().captured(1);
            QVERIFY2(QFile::exists(path), qPrintable(path));
            // Either way of reading will do: QImage for pictures it can load, svgSize() for
            // drawings.
            QVERIFY2(!QImage(path).isNull() || !m_style->svgSize(path).isEmpty(), qPrintable(path));
        }
        // Keeps the test from passing when the pattern matches little or nothing.
        QVERIFY(count > 10);
    }
};

ZEN_TEST_MAIN(tst_IconFiles)
#include "tst_IconFiles.moc"
