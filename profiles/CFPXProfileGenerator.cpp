#include "CFPXProfileGenerator.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "MatrixArrangement.h"
#include "ProfileLibrary.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"

#include <QDir>
#include <QPoint>

namespace {

// Indexes inside a cell point at channels of the same cell; in the generated
// mode the cell starts at offset, so they move with it.
int shifted(int index, int cellChannels, int offset)
{
    return index >= 0 && index < cellChannels ? index + offset : index;
}

CFPXFixture *generate(const CFPXFixture &source, const QList<QPoint> &cells, int fixtureType,
                      const QString &fileName)
{
    if (cells.isEmpty())
        return nullptr;

    QtFPXBuilder *builder = QtFPX::instance()->builder();
    const QList<CFPXChannel *> cellChannels = source.channels();
    const int c = cellChannels.size();

    CFPXMode *mode = builder->createMode();
    mode->setIndex(0);
    auto *profile = new CFPXFixture;
    profile->copyPropertiesFrom(source);
    profile->setFixtureType(fixtureType);
    mode->setProfile(profile);

    int added = 0;
    for (const QPoint &cell : cells) {
        CFPXBeam *beam = builder->createBeam(profile);
        beam->setPosition(float(cell.x()), float(cell.y()));
        profile->addBeam(beam, QPointF(cell));
        for (const CFPXChannel *channel : cellChannels) {
            auto *copy = new CFPXChannel(*channel);
            const int beamIndex = added / c;
            const int offset = beamIndex * c;
            copy->setBeamIndexes({beamIndex});
            copy->setPartnerIndex(shifted(copy->partnerIndex(), c, offset));
            copy->setLinkIndex(shifted(copy->linkIndex(), c, offset));
            for (const QList<CFPXPreset *> &set : copy->presets()) {
                for (CFPXPreset *preset : set)
                    preset->setTargetIndex(shifted(preset->targetIndex(), c, offset));
            }
            mode->addChannel(copy);
            ++added;
        }
    }

    profile->setSize(1, 1, 1);
    profile->setLampOutput(50);
    profile->setBeamOpening(20);
    profile->setBeamOpening2(20);
    profile->setObjectFile2(QStringLiteral(":/FIXTURES/OBJECTS/PANEL"));
    profile->setPath(fileName);
    profile->addMode(mode);
    profile->setCurrentMode(0);

    // Failing to store the file is not an error: the profile still works for
    // this run, it is only not found again by path.
    // Only "_temp" is made: a missing library folder stays missing. The
    // shipped library may be read-only: generated files go to the user's,
    // which a new user does not have yet.
    const QString userLibrary = profileUserLibraryPath();
    if (userLibrary != profileLibraryPath())
        QDir().mkpath(userLibrary);
    const QDir library(userLibrary);
    const QString temp = QStringLiteral("_temp");
    if ((library.exists(temp) || library.mkdir(temp))
        && profile->saveFile(library.filePath(temp + QLatin1Char('/') + fileName), true))
        profile->setPath(temp + QLatin1Char('/') + fileName);
    return profile;
}

} // namespace

QString CFPXProfileGenerator::matrixFileName(const CFPXFixture &source, int columns, int rows,
                                             int arrangement)
{
    return QStringLiteral("MATRIX_%1_%2_%3_%4.fpx2")
        .arg(source.fileBaseName().toUpper())
        .arg(columns)
        .arg(rows)
        .arg(arrangement);
}

QString CFPXProfileGenerator::stripFileName(const CFPXFixture &source, int cells)
{
    return QStringLiteral("STRIP_%1_%2.fpx2").arg(source.fileBaseName().toUpper()).arg(cells);
}

CFPXFixture *CFPXProfileGenerator::createMatrixProfile(const CFPXFixture &source, int columns,
                                                       int rows, int arrangement)
{
    return generate(source, matrixArrangement(rows, columns, arrangement), CFPXFixture::Matrix,
                    matrixFileName(source, columns, rows, arrangement));
}

CFPXFixture *CFPXProfileGenerator::createStripProfile(const CFPXFixture &source, int cells)
{
    QList<QPoint> positions;
    for (int i = 0; i < cells; ++i)
        positions.append(QPoint(i, 0));
    return generate(source, positions, CFPXFixture::Strip, stripFileName(source, cells));
}
