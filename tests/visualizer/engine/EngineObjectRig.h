/*
 * Turns a few numbers into a complete fixture that a test can drive with DMX values. The string
 * helpers nest: preset() texts go through presetSet() into channel(), and the channels into
 * profile(), whose bytes Rig::load() writes to a temporary file and reads back as a fixture
 * profile. load() then builds the model and gives its nodes their engine objects. A test writes
 * levels with set() and reads the result from the engine light or motor. The frame pointer is
 * registered for the whole process, so only one Rig should be alive at a time.
 */
#pragma once

// A visualizer fixture built from a profile written by the test, patched at
// 1.1 with engine objects on every node, and the DMX frames its lights and
// motors read.

#include "CEngineLight.h"
#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoMotor.h"
#include "CKorvo2AppBase.h"
#include "Ko_Builders.h"
#include "QtVexCore.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "../../../bench/BenchSpotProfile.h"

namespace enginerig {

// Pair: -1 for a plain channel, else the partner's index, the coarse half
// stating MSB and the fine half LSB.
inline QString channel(int type, const QString &presets = QString(), int msbOf = -1, int lsbOf = -1)
{
    return benchspot::channelXml(type, QStringLiteral("C%1").arg(type), presets, msbOf, lsbOf);
}

// extra: further attributes, e.g. the value range.
inline QString preset(int type, int start, int end, const QString &extra = QString())
{
    return benchspot::presetXml(type, QStringLiteral("P"), start, end, start, false, extra);
}

inline QString params(int a, int b, bool reversed = false)
{
    // Starts with a space, because the text is handed to preset() as extra and follows other
    // attributes in the same tag. params(0, 100) maps the levels 0 to 255 onto 0 to 100; the level
    // range is fixed here.
    return QStringLiteral(" FPXPRESETPARAMMIN=\"%1\" FPXPRESETPARAMMAX=\"%2\" FPXPRESETLEVELMIN=\"0\" "
                          "FPXPRESETLEVELMAX=\"255\" FPXPRESETEFFECTTYPE=\"%3\" FPXPRESETRANDOM=\"0\" "
                          "FPXPRESETPRIORITY=\"0\"")
        .arg(a)
        .arg(b)
        .arg(reversed ? 1 : 0);
}

inline QString presetSet(const QStringList &list)
{
    return benchspot::presetsXml(list);
}

// The fixture type: 0 moving head, 1 scanner, 6 panel. Beam cells as
// "x,y" in grid units; none gives the profile one beam.
inline QByteArray profile(const QStringList &channels, int fixtureType = 0, int opening = 16,
                          const QStringList &cells = QStringList())
{
    // Stays empty when no cells are given, and the document then has no beam list at all.
    QString beams;
    if (!cells.isEmpty()) {
        beams = QStringLiteral("<FPXBEAMS FPXNBBEAM=\"%1\">").arg(cells.size());
        for (const QString &cell : cells) {
            // One grid unit is 100 in the file, so "2,-1" gives 200 and -100. A missing part reads
            // as 0, because value() returns an empty string for it.
            const QStringList xy = cell.split(QLatin1Char(','));
            beams += QStringLiteral("<FPXBEAM FPXBEAMPOSX=\"%1\" FPXBEAMPOSY=\"%2\"/>")
                         .arg(xy.value(0).toInt() * 100)
                         .arg(xy.value(1).toInt() * 100);
        }
        beams += QStringLiteral("</FPXBEAMS>");
    }
    const QString doc = QStringLiteral(
        "<HVXFILE><FPXLIBRARY FPXFIXUID=\"5d0f4e21-3b7d-4f6a-9e52-1d0c6b7a9f11\" FPXNAME=\"_test/Rig.fpx2\">"
        "<FPXPROPERTIES FPXFIXTFAMILY=\"0\" FPXFIXTTYPE=\"%1\" FPXSIZEX=\"300\" FPXSIZEY=\"400\" FPXSIZEZ=\"250\" "
        "FPXWEIGHT=\"18\" FPXBEAMOPENING=\"%2\" FPXBEAMOPENING2=\"60\" FPXAMPLIPAN=\"540\" FPXAMPLITILT=\"270\" "
        "FPXTIMEPAN=\"2500\" FPXTIMETILT=\"1800\" FPXPANCENTER=\"127\" FPXTILTCENTER=\"127\" FPXLAMPPOWER=\"250\" "
        "FPXLAMPLUX=\"9000\" FPXLAMPLIFE=\"3000\" FPXLAMPTEMP=\"6600\" FPXLAMPTYPE=\"LED\" FPXLAMPREF=\"\" "
        "FPXBEAMTYPE=\"0\" FPXICON=\"\" FPX3DOBJECTFILE=\"\" FPX3DOBJECTFILE2=\"\" FPXCOLOR=\"16777215\" "
        "FPXRDMMANUFACTURERNAME=\"\" FPXRDMMANUFACTURERID=\"0\" FPXRDMFIXTURENAME=\"\" FPXRDMFIXTUREID=\"0\" "
        "FPXTYPEDRAW=\"0\" FPXINVPAN=\"0\" FPXINVTILT=\"0\" FPXCREATOR=\"Test\">%3</FPXPROPERTIES>"
        "<FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"%4\">%5</FPXMODE></FPXMODES>"
        "</FPXLIBRARY></HVXFILE>");
    // Each arg() fills the lowest marker still open, so this order must match %1 to %5. The
    // channel texts come last, so a percent sign in them cannot be taken for a marker by a later
    // arg().
    return doc.arg(fixtureType).arg(opening).arg(beams).arg(channels.size()).arg(channels.join(QString())).toUtf8();
}

// Gives every node of the tree its engine object.
inline void createEngineObjects(CKoObject *node)
{
    // Goes from the top down: a node has its engine object before its children get theirs.
    CEngineObject::create(node);
    for (CKoObject *child : node->children())
        createEngineObjects(child);
}

inline CKoMotor *findMotor(CKoObject *node, const QString &name)
{
    // Searches depth first and returns the first motor of that name, or null. The starting node
    // itself is not tested.
    for (CKoObject *child : node->children()) {
        if (child->type() == CKoObject::MotorType && child->name() == name)
            return static_cast<CKoMotor *>(child);
        if (CKoMotor *found = findMotor(child, name))
            return found;
    }
    return nullptr;
}

// One dimmer channel, full open at 255.
inline QByteArray dimmerProfile(int fixtureType)
{
    return profile({channel(7, presetSet({preset(4, 0, 255, params(0, 100))}))}, fixtureType);
}

class Rig
{
public:
    Rig() : frames(CKorvo2AppBase::FrameBytes, '\0')
    {
        // The core is shared by the process, so the builder is installed by the first Rig and
        // found in place by later ones.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        CKoFixture::installFactories();
        // The engine keeps this raw pointer. The array must therefore not be resized, nor copied
        // and then written to, because QByteArray would move its data and the engine would go on
        // reading the old buffer.
        CEngineObject::setDmxFrames(reinterpret_cast<const quint8 *>(frames.constData()));
    }

    ~Rig()
    {
        // Has to be explicit: members are destroyed in reverse order, so m_profile would otherwise
        // go before the fixture that was built from it.
        fixture.reset();
        CEngineObject::setDmxFrames(nullptr);
    }

    // Returns false if the file cannot be written or the profile has no channels; fixture is then
    // not set. Meant to be called once for each Rig, before the accessors, which use fixture
    // unchecked.
    bool load(const QByteArray &document)
    {
        const QString path = m_dir.filePath(QStringLiteral("Rig.xml"));
        QFile file(path);
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
            return false;
        // Closing flushes the text to disk before the profile opens the same path.
        file.close();
        m_profile = std::make_unique<CFPXFixture>(path, false);
        if (m_profile->channelCount() == 0)
            return false;
        fixture = std::make_unique<CKoFixture>(m_profile.get());
        fixture->buildModel();
        // Address 1.1 puts the fixture's first channel at offset 0 of the frames, so set(0, 255)
        // drives it fully.
        fixture->setAddress(CDmxAddr(1, 1));
        // Comes after buildModel(), because it walks the children that exist at this moment; nodes
        // added later would have no engine object.
        createEngineObjects(fixture.get());
        return true;
    }

    CKoLight *light(int index = 0) const { return fixture->lightAt(index); }
    CEngineLight *engineLight(int index = 0) const
    {
        // Null when there is no such light. The cast is unchecked and relies on a light's engine
        // object being a CEngineLight.
        return light(index) ? static_cast<CEngineLight *>(light(index)->engineObject()) : nullptr;
    }
    CEngineMotor *engineMotor(const QString &name) const
    {
        CKoMotor *motor = findMotor(fixture.get(), name);
        return motor ? static_cast<CEngineMotor *>(motor->engineObject()) : nullptr;
    }
    // The channel at that offset of the fixture's first universe.
    void set(int offset, int value) { frames[offset] = char(quint8(value)); }
    // The first beam's channel at that index of the mode.
    CFPXChannel *profileChannel(int index) const
    {
        // Matches by the channel's own index, not by its place in the beam's list. Needs a loaded
        // profile with at least one beam.
        for (CFPXChannel *c : m_profile->beams().value(0)->channels()) {
            if (c->index() == index)
                return c;
        }
        return nullptr;
    }

    QByteArray frames;
    std::unique_ptr<CKoFixture> fixture;

private:
    QTemporaryDir m_dir;
    // The fixture is built from this raw pointer, so the profile has to outlive it.
    std::unique_ptr<CFPXFixture> m_profile;
};

} // namespace enginerig
