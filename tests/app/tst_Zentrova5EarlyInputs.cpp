// The controller reads its inputs from the moment they are open, while the
// rest of start-up still runs a step a pass: an input may come before the
// project is opened, before the screens are built, while they are half built
// (the profile library's scan lets events through), or once they are built.
// Each case starts the probe (zentrova5_early_probe, the program's start-up
// with the program's trigger host) on a saved project, fires one mapped
// action (or a file-open event) at one of those moments and reads what the
// engine and the screens hold once start-up is done: no crash, the action's
// effect on the project, and what it asked of the screens shown by them.
//
// An action before the project opens acts on the new project that the
// opened one then replaces; only the feature board's tab, which no project
// keeps, stays.
#include "PlacedProgram.h"
#include "ZenTestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What start-up makes of tests/app/data/projects/sample.pxr untouched: the
// probe's report, a line for each thing an action may change.
const QStringList kStored = {
    QStringLiteral("file sample.pxr"),
    QStringLiteral("playing "),
    QStringLiteral("pause 0"),
    QStringLiteral("banks 2 groups 2"),
    QStringLiteral("scenes 1"),
    QStringLiteral("mixer blackout 0 full 0"),
    QStringLiteral("page 1 engine 1"),
    QStringLiteral("page button 1"),
    QStringLiteral("bank tab 0"),
    QStringLiteral("group tab 0"),
    QStringLiteral("feature tab 0"),
    QStringLiteral("tools tab 0"),
    QStringLiteral("selected "),
    QStringLiteral("live edits 0 beams 0"),
};

// "page button 1" and "page 1 engine 1" report two things.
QString keyOf(const QString &line)
{
    return line.startsWith(QLatin1String("page button")) ? QStringLiteral("page button")
                                                         : line.section(QLatin1Char(' '), 0, 0);
}

// The stored report with each change in place of the line of its key.
QStringList reportWith(const QStringList &changes)
{
    QStringList report = kStored;
    for (const QString &change : changes) {
        for (QString &line : report) {
            if (keyOf(line) == keyOf(change))
                line = change;
        }
    }
    return report;
}

// The file-open event's row.
constexpr int kFileOpen = -1;

// Only a probe that hangs runs this long: a sanitized start-up takes a few
// seconds alone and some forty on a busy machine of two processors.
constexpr int kProbeHangGuardMs = 180000;

} // namespace

class tst_Zentrova5EarlyInputs : public QObject
{
    Q_OBJECT

    QString probePath() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/zentrova5_early_probe");
    }

    // The probe as "Zentrova5" in a program folder of its own with the
    // project and a second one to ask for by a file-open event.
    bool makeProgramFolder(const QTemporaryDir &dir)
    {
        if (!dir.isValid() || !zentest::placeProgram(probePath(), dir.filePath(QStringLiteral("Zentrova5"))))
            return false;
        QFile ini(dir.filePath(QStringLiteral("_global.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        // The start-up version check asks a closed port of this machine.
        ini.write("[General]\nOEM=ZENTROVA\n[WebService]\nBaseUrl=https://127.0.0.1:9\n");
        ini.close();
        const QString stored = QStringLiteral(ZEN_TEST_DATA "/projects/sample.pxr");
        return QFile::copy(stored, dir.filePath(QStringLiteral("sample.pxr")))
               && QFile::copy(stored, dir.filePath(QStringLiteral("other.pxr")))
               && QDir(dir.path()).mkpath(QStringLiteral("home/state/Zentrova5"));
    }

    // The probe's report after the action at the moment; empty when it hung.
    QStringList run(const QTemporaryDir &dir, const QString &moment, int code, bool selectFirst, QString &errors)
    {
        QProcess p;
        QProcessEnvironment env = zentest::placedProgramEnvironment(dir.path());
        env.insert(QStringLiteral("ZEN_EARLY_MOMENT"), moment);
        if (code == kFileOpen)
            env.insert(QStringLiteral("ZEN_EARLY_OPEN"), dir.filePath(QStringLiteral("other.pxr")));
        else
            env.insert(QStringLiteral("ZEN_EARLY_CODES"), QString::number(code));
        if (selectFirst)
            env.insert(QStringLiteral("ZEN_EARLY_SELECT"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(dir.filePath(QStringLiteral("Zentrova5")), {dir.filePath(QStringLiteral("sample.pxr"))});
        if (!p.waitForFinished(kProbeHangGuardMs)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        qInfo("the probe ran %lld ms", clock.elapsed());
        errors = QString::fromUtf8(p.readAllStandardError()).right(4000);
        QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        out << QStringLiteral("exit status %1 code %2").arg(int(p.exitStatus())).arg(p.exitCode());
        return out;
    }

    // One row per kind of mapped action of the family (those that change
    // the project and the engine, or only what the screens show): its code,
    // what it leaves once the project is open, and the screens' state at the
    // moment.
    enum Family { Engine, Screens };
    void actionRows(Family family, const char *screens, bool projectOpen)
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("selectFirst");
        QTest::addColumn<QString>("screens");
        QTest::addColumn<QStringList>("report");
        const struct
        {
            Family family;
            const char *name;
            int code;
            QStringList changes;
            // Every beam selected first, for the actions on the selection.
            bool selectFirst = false;
        } actions[] = {
            {Screens, "show SETUP", 0, {QStringLiteral("page 0 engine 0")}},
            {Screens, "show TOUCH", 2, {QStringLiteral("page 2 engine 2")}},
            {Screens, "show the MIXER tools", 6, {QStringLiteral("tools tab 2")}},
            {Screens, "previous feature group", 28, {QStringLiteral("feature tab 7")}},
            // A group chosen has every beam of it selected.
            {Screens, "select a group", 30, {QStringLiteral("group tab 1"), QStringLiteral("live edits 0 beams 4")}},
            {Screens, "next group", 31, {QStringLiteral("group tab 1"), QStringLiteral("live edits 0 beams 4")}},
            {Screens, "next bank", 34, {QStringLiteral("bank tab 1")}},
            {Engine, "add a bank", 7, {QStringLiteral("banks 3 groups 2")}},
            {Engine, "add a group", 9, {QStringLiteral("banks 2 groups 3")}},
            {Engine, "master pause", 53, {QStringLiteral("pause 1")}},
            {Engine, "play a scene", 107, {QStringLiteral("playing New Scene")}},
            {Engine, "add a scene", 153, {QStringLiteral("scenes 2"), QStringLiteral("selected New Scene")}},
            {Engine, "group blackout", 235, {QStringLiteral("mixer blackout 1 full 0")}},
            {Engine, "group full", 237, {QStringLiteral("mixer blackout 0 full 1")}},
            // The selection's live edits are what the output shows.
            {Engine, "turn the beams off", 19, {QStringLiteral("live edits 2 beams 4")}, true},
            {Engine, "fader", 210, {QStringLiteral("live edits 2 beams 4")}, true},
            {Engine, "feature preset", 223, {QStringLiteral("live edits 2 beams 4")}, true},
        };
        for (const auto &action : actions) {
            if (action.family != family)
                continue;
            QStringList changes = action.changes;
            // The opened project replaces whatever came before it.
            if (!projectOpen)
                changes = action.code == 28 ? action.changes : QStringList();
            QTest::newRow(action.name) << action.code << action.selectFirst << QString::fromLatin1(screens)
                                       << reportWith(changes);
        }
        // The file asked for is the one open, whenever it was asked for.
        if (family == Engine)
            QTest::newRow("file-open event") << kFileOpen << false << QString::fromLatin1(screens)
                                         << reportWith({QStringLiteral("file other.pxr")});
    }

    void checkRow(const QString &moment)
    {
        QFETCH(int, code);
        QFETCH(bool, selectFirst);
        QFETCH(QString, screens);
        QFETCH(QStringList, report);
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/early-XXXXXX"));
        QVERIFY(makeProgramFolder(dir));
        QString errors;
        const QStringList out = run(dir, moment, code, selectFirst, errors);
        const QString all = out.join(QLatin1Char('\n')) + QLatin1Char('\n') + errors;
        QVERIFY2(out.contains(QStringLiteral("exit status 0 code 0")), qPrintable(all));
        // The action met the moment it was meant for.
        QVERIFY2(out.contains(QStringLiteral("moment screens ") + screens), qPrintable(all));
        // A new project has no channel or preset to map a fader or preset to.
        if (code != kFileOpen)
            QVERIFY2(out.contains(QStringLiteral("fired %1").arg(code))
                         || (moment == QLatin1String("open") && out.contains(QStringLiteral("unmapped %1").arg(code))),
                     qPrintable(all));
        const int from = out.indexOf(QStringLiteral("started")) + 1;
        QVERIFY2(from > 0, qPrintable(all));
        QCOMPARE(out.mid(from, report.size()).join(QLatin1Char(';')), report.join(QLatin1Char(';')));
    }

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(probePath()), qPrintable(probePath())); }

    void engineBeforeTheProjectOpens_data() { actionRows(Engine, "none", false); }
    void engineBeforeTheProjectOpens() { checkRow(QStringLiteral("open")); }
    void screensBeforeTheProjectOpens_data() { actionRows(Screens, "none", false); }
    void screensBeforeTheProjectOpens() { checkRow(QStringLiteral("open")); }

    void engineBeforeTheScreens_data() { actionRows(Engine, "none", true); }
    void engineBeforeTheScreens() { checkRow(QStringLiteral("screens")); }
    void screensBeforeTheScreens_data() { actionRows(Screens, "none", true); }
    void screensBeforeTheScreens() { checkRow(QStringLiteral("screens")); }

    void engineWhileTheScreensAreBuilt_data() { actionRows(Engine, "partial", true); }
    void engineWhileTheScreensAreBuilt() { checkRow(QStringLiteral("building")); }
    void screensWhileTheScreensAreBuilt_data() { actionRows(Screens, "partial", true); }
    void screensWhileTheScreensAreBuilt() { checkRow(QStringLiteral("building")); }

    void engineOnceTheScreensAreBuilt_data() { actionRows(Engine, "whole", true); }
    void engineOnceTheScreensAreBuilt() { checkRow(QStringLiteral("finish")); }
    void screensOnceTheScreensAreBuilt_data() { actionRows(Screens, "whole", true); }
    void screensOnceTheScreensAreBuilt() { checkRow(QStringLiteral("finish")); }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    tst_Zentrova5EarlyInputs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Zentrova5EarlyInputs.moc"
