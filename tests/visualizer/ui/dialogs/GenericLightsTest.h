#pragma once

// Every profile of the shipped Generic library in the visualizer as a user
// meets it: started as the program starts, the add-fixture dialog lists the
// brand, patches the profile at 1.1 into an empty project, and the fixture
// built from it loads the built-in models its profile names, takes the
// profile's size and, given the chart's full-on DMX, lights the floor under
// its first beam in the main view. Fog and haze machines make no light:
// they are patched and built, and nothing more; scanners are aimed at the
// floor, but where their beam lands is out of the probe's view. The library
// is lit in three parts, each a test of its own, so that each stays short.
#include "../../FloorProbe.h"
#include "DialogsTestRig.h"

#include "CEngine.h"
#include "CDirectoryPath.h"
#include "CEngineObject.h"
#include "CKoConfiguration.h"
#include "CKorvo2App.h"
#include "IProjectObserver.h"
#include "Ko2_ControlFixtureList.h"
#include "Ko2_DialogAddFixture.h"
#include "Ko2_MainWindow.h"
#include "Ko2_Style.h"
#include "QDialogLibrarySettings.h"
#include "VexGlobals.h"

#include "CFPXFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QUndoStack>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>


namespace genericlights {

using Ko2::QDialogAddFixture;
using floorprobe::FloorColour;

// Bounds of a failure only; the sanitized build draws several times slower.
constexpr int kLightsWaitMs = 20000;

inline QJsonObject chart()
{
    QFile file(qEnvironmentVariable("ZEN_GENERIC_CHART"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

class Test : public QObject
{
    Q_OBJECT

public:
    // Lights the profiles whose place in the chart, modulo parts, is part.
    Test(const QString &folder, int part, int parts) : m_folder(folder), m_part(part), m_parts(parts) {}

private:
    OpenGLWidget *mainView() const { return qobject_cast<OpenGLWidget *>(m_window->views().value(0)); }

    QString m_folder;
    int m_part;
    int m_parts;
    std::unique_ptr<Ko2_MainWindow> m_window;
    std::vector<quint8> m_frames;
    DialogsWarnings m_warnings;

private slots:
    void initTestCase()
    {
        const QString library = QDir(qEnvironmentVariable("ZEN_GENERIC_LIBRARY")).absolutePath();
        QVERIFY2(QFileInfo(library + QStringLiteral("/Generic")).isDir(), qPrintable(library));
        setProfileLibraryPathOverride(library + QLatin1Char('/'));
        const QString program = QDir(m_folder).filePath(QStringLiteral("Korvo2"));
        QVERIFY(QDir().mkpath(program));
        setApplicationFolderOverride(program);
        auto *style = new Ko2_Style;
        Ko2_Style::setInstance(style);
        QApplication::setStyle(style);
        CKoFixture::installFactories();
        QDialogLibrarySettings::initModelResources();
        CKorvo2App *app = CKorvo2App::instance();
        QVERIFY(app->init());
        m_window = std::make_unique<Ko2_MainWindow>();
        m_window->initialize();
        m_window->resize(800, 560);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        app->startRenderTimer();
        CKoProject::instance()->newProject();
        IProjectObserver::notifyAll(CKoProject::instance(), IProjectObserver::Current);
        QVERIFY(QTest::qWaitFor([] { return CEngine::instance()->gizmo() != nullptr; }, kLightsWaitMs));
        m_frames.assign(CKorvo2App::FrameBytes, 0);
        CEngineObject::setDmxFrames(m_frames.data());
    }

    void cleanupTestCase()
    {
        CEngineObject::setDmxFrames(nullptr);
        if (m_window) {
            if (OpenGLWidget *view = mainView()) {
                view->makeCurrent();
                CEngine::instance()->releaseGL();
                view->doneCurrent();
            }
            m_window.reset();
        }
        setApplicationFolderOverride(QString());
        setProfileLibraryPathOverride(QString());
    }

    // The dialog's tree holds the brand with every profile of the chart.
    void dialogListsTheBrand()
    {
        QDialogAddFixture dialog;
        const QAbstractItemModel *model = dialog.libraryTree()->model();
        const QModelIndex brand = dialogsRow(model, QStringLiteral("GENERIC"));
        QVERIFY(brand.isValid());
        QCOMPARE(model->rowCount(brand), chart().size());
    }

    // Each row's fixture goes as it came: its patch undone.
    void cleanup()
    {
        while (undoStack()->canUndo())
            undoStack()->undo();
        undoStackClear();
    }

    void lights_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVector3D>("size");
        QTest::addColumn<QByteArray>("fullOn");
        const QJsonObject profiles = chart();
        QVERIFY(!profiles.isEmpty());
        int place = 0;
        for (auto it = profiles.begin(); it != profiles.end(); ++it) {
            if (place++ % m_parts != m_part)
                continue;
            const QJsonObject entry = it.value().toObject();
            QByteArray bytes;
            const QJsonArray first = entry.value(QStringLiteral("modes")).toArray().at(0).toObject().value(
                QStringLiteral("fullOn")).toArray();
            for (const QJsonValue &byte : first)
                bytes.append(char(byte.toInt()));
            const QJsonArray size = entry.value(QStringLiteral("size")).toArray();
            const QString name = QFileInfo(it.key()).completeBaseName().toLower();
            QTest::newRow(qPrintable(name))
                << QStringLiteral("GENERIC/") + name << entry.value(QStringLiteral("type")).toInt()
                << QVector3D(float(size.at(0).toInt()), float(size.at(1).toInt()), float(size.at(2).toInt()))
                << bytes;
        }
    }

    void lights()
    {
        QFETCH(QString, row);
        QFETCH(int, type);
        QFETCH(QVector3D, size);
        QFETCH(QByteArray, fullOn);

        std::fill(m_frames.begin(), m_frames.end(), quint8(0));
        QVERIFY(CKoProject::instance()->koFixtures().isEmpty());
        m_warnings.warnings.clear();
        {
            QDialogAddFixture dialog;
            dialog.show();
            const QModelIndex index = dialogsRow(dialog.libraryTree()->model(), row);
            QVERIFY2(index.isValid(), qPrintable(row));
            dialog.libraryTree()->setCurrentIndex(index);
            QVERIFY(dialog.patchButton()->isEnabled());
            dialog.OnButtonPatch();
        }
        QCOMPARE(CKoProject::instance()->koFixtures().size(), 1);
        auto *fixture = static_cast<CKoFixture *>(CKoProject::instance()->koFixtures().first());
        QCOMPARE(fixture->addr()->address, quint16(1));
        QVERIFY2(m_warnings.warnings.isEmpty(), qPrintable(m_warnings.warnings.join(QLatin1Char('\n'))));
        const QVector3D built = fixture->size();
        QVERIFY2((built - size).length() < 1.0f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(built.x()).arg(built.y()).arg(built.z())));
        QVERIFY(!fixture->children().isEmpty());
        if (type == CFPXFixture::Smoke)
            return;

        OpenGLWidget *view = mainView();
        QVector3D floorPoint;
        // Hung as added, heads and pars shine down; a scanner's mirror sends
        // its beam sideways, and the user turns it towards the floor.
        bool aimed = false;
        for (float angle : {0.0f, 180.0f, 90.0f, -90.0f}) {
            fixture->setRotation(QVector3D(angle, 0.0f, 0.0f));
            CKoProject::instance()->setTransformsDirty(true);
            aimed = QTest::qWaitFor(
                [&] { return floorprobe::beamOnFloor(fixture->lightAt(0), floorPoint, 0.3f); }, 1000);
            if (aimed)
                break;
        }
        QVERIFY2(aimed, "the beam does not reach the floor");
        // A scanner's mirror throws its beam far across the floor, out of
        // the probe's view: its model and aim are checked, not its light.
        if (type == CFPXFixture::Scan)
            return;
        CKoProject::instance()->clearSelection();
        floorprobe::viewCamera(view)->setView(SCameraView{float(1.2 * M_PI), 0.0f, QVector3D(0.0f, 0.0f, 1200.0f)});
        QVERIFY(floorprobe::settleCamera(view, floorPoint, kLightsWaitMs));
        const FloorColour unlit = floorprobe::floorColour(view, floorPoint);

        std::copy(fullOn.begin(), fullOn.end(), m_frames.begin());
        FloorColour seen;
        const bool lit = QTest::qWaitFor(
            [&] {
                seen = floorprobe::floorColour(view, floorPoint);
                return seen.brightness() > unlit.brightness() + 60.0;
            },
            kLightsWaitMs);
        QVERIFY2(lit, qPrintable(seen.text() + QStringLiteral(" unlit ") + unlit.text()));
    }
};

// The test's own entry: a program start as the visualizer's, with the
// user's settings kept out of it.
inline int run(int argc, char *argv[], int part, int parts)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString home = folder.filePath(QLatin1String(name));
        QDir().mkpath(home);
        qputenv(name, QFile::encodeName(home));
    }
    int result = 1;
    {
        CKorvo2App app(argc, argv);
        Test test(folder.path(), part, parts);
        result = QTest::qExec(&test, argc, argv);
        delete CKoProject::instance();
        delete CEngine::instance();
    }
    return result;
}

} // namespace genericlights
