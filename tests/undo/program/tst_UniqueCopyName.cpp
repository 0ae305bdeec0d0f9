/*
 * Checks uniqueCopyName() row by row: a name missing from the list comes back unchanged, and a
 * listed one gets the lowest free number from 2 up, in brackets behind the whole name.
 */
#include <QtTest>

#include "UniqueCopyName.h"
#include "ZenTestMain.h"

class TestUniqueCopyName : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
};

void TestUniqueCopyName::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first copy") << "Scene" << QStringList{"Scene"} << "Scene (2)";
    QTest::newRow("next free number") << "Scene" << QStringList{"Scene", "Scene (2)"} << "Scene (3)";
    // A number already in the name is not counted up. "Scene (2)" is treated as a whole, so the
    // result is "Scene (2) (2)" and not "Scene (3)".
    QTest::newRow("copy of a copy") << "Scene (2)" << QStringList{"Scene", "Scene (2)"} << "Scene (2) (2)";
    QTest::newRow("stem missing") << "Live (2)" << QStringList{"Live (2)"} << "Live (2) (2)";
    QTest::newRow("unlisted") << "Intro" << QStringList{"Scene", "Scene (2)"} << "Intro";
    QTest::newRow("numbered stem listed") << "Live" << QStringList{"Live", "Live (2)"} << "Live (3)";
    QTest::newRow("case matters") << "scene" << QStringList{"Scene"} << "scene";
    QTest::newRow("no blank before number") << "Page(2)" << QStringList{"Page(2)"} << "Page(2) (2)";
    QTest::newRow("empty list") << "Bank 1" << QStringList{} << "Bank 1";
}

void TestUniqueCopyName::names()
{
    QFETCH(QString, name);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QCOMPARE(uniqueCopyName(name, names), expected);
}

ZEN_TEST_APPLESS_MAIN(TestUniqueCopyName)
#include "tst_UniqueCopyName.moc"
