#pragma once

#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "ILogger.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "ProfileLibrary.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStandardItemModel>
#include <QTimer>
#include <QWidget>

// The test library (enciphered by the build) as the profile library, and a
// visualizer project as the show, with models that draw nothing.
class DialogsLibraryRig
{
public:
    class NoMesh : public Mesh
    {
    public:
        int vertexCount() const override { return 4; }
    };

    DialogsLibraryRig()
    {
        library = QDir(QStringLiteral(ZEN_TEST_BUILD "/Library")).absolutePath() + QLatin1Char('/');
        setProfileLibraryPathOverride(library);
        QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        CKoFixture::installFactories();
        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new NoMesh; });
        CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
    }
    ~DialogsLibraryRig()
    {
        undoStackClear();
        CKoProject::setInstance(nullptr);
        delete CEngine::instance();
        CKoProject::setModelLoader(nullptr);
        CKoProject::setMissingFileQuestion(nullptr);
        QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
        QtVexCore::instance()->setCoreBuilder(nullptr);
        setProfileLibraryPathOverride(QString());
    }

    // A fresh project of that many universes as the current show.
    static CKoProject *newProject(int universes = 40)
    {
        undoStackClear();
        auto *project = new CKoProject;
        project->SetUniverseCount(universes);
        CKoProject::setInstance(project);
        return project;
    }

    QString library;
};

// "TEXT{child,child}" of every row of a model, rows in order.
inline QString dialogsModelText(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    QStringList rows;
    for (int i = 0; model && i < model->rowCount(parent); ++i) {
        const QModelIndex index = model->index(i, 0, parent);
        QString text = index.data().toString();
        if (model->rowCount(index) > 0)
            text += QLatin1Char('{') + dialogsModelText(model, index) + QLatin1Char('}');
        rows << text;
    }
    return rows.join(QLatin1Char(','));
}

// The row whose texts from the top are these ("ALPHA/SUB/deep").
inline QModelIndex dialogsRow(const QAbstractItemModel *model, const QString &path)
{
    QModelIndex parent;
    for (const QString &text : path.split(QLatin1Char('/'))) {
        QModelIndex found;
        for (int i = 0; model && i < model->rowCount(parent) && !found.isValid(); ++i)
            if (model->index(i, 0, parent).data().toString() == text)
                found = model->index(i, 0, parent);
        if (!found.isValid())
            return QModelIndex();
        parent = found;
    }
    return parent;
}

// The warnings logged while it lives.
class DialogsWarnings : public ILogger
{
public:
    void log(const QString &text, int level) override
    {
        if (level == LogLevel::Warning)
            warnings.append(text);
    }
    QStringList warnings;
};

// Closes the next modal box once it is open and keeps its texts.
inline void dialogsCloseNextBox(QStringList *texts)
{
    QTimer::singleShot(0, [texts] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        texts->append(box->windowTitle());
        for (const QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts->append(label->text());
        box->close();
    });
}
