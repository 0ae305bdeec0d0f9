#include <QtTest>

#include "VexGlobals.h"
#include "ZenTestMain.h"

class TestVexGlobals : public QObject
{
    Q_OBJECT
private slots:
    // Images made before start-up has run (tests, tools) get the program's
    // size all the same.
    void beamImageSizeStartsAtTheProgramsSize()
    {
        QCOMPARE(beamImageSize(), 36);
        setBeamImageSize(48);
        QCOMPARE(beamImageSize(), 48);
        setBeamImageSize(36);
    }
};

ZEN_TEST_GUILESS_MAIN(TestVexGlobals)
#include "tst_VexGlobals.moc"
