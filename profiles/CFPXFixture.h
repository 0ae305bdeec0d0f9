#pragma once

#include "QVexUuidManager.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFPXBeam;
class CFPXChannel;
class CFPXMode;
class CFPXPreset;
class CFPXWheelImage;

// What the 3D visualizer's profile settings dialog reads and writes.
struct CFPXVisualSettings
{
    int sizeX = 0;
    int sizeY = 0;
    int sizeZ = 0;
    int fixtureType = 0;
    int beamType = 0;
    QString objectFile2;
    int lampOutput = 0;
    int lampTemperature = 0;
    int beamOpening = 0;
    int beamOpening2 = 0;
    bool invertPan = false;
    bool invertTilt = false;
    int panRange = 0;
    int tiltRange = 0;
    int panTime = 0;
    int tiltTime = 0;
};

// A fixture profile: the model's properties, its beams and its modes, read
// from a .fpx2 file or from a project's embedded FPXLIBRARY element. One of
// its modes is current; the lookups answer for a mode number, where any
// number from 128 to 255 means the current mode.
//
// Owns its modes (and through them channels and presets), its beams and its
// wheel images. Made through the profile builder.
class CFPXFixture : public QVexUuidManager
{
public:
    enum FixtureType {
        Head = 0, Scan = 1, Trad = 2, Led = 3, Roller = 4, Multi = 5, Panel = 6,
        Object = 7, Laser = 8, Smoke = 9, Strip = 10, Matrix = 11
    };
    static constexpr int CurrentMode = 255;

    // An empty profile: every default, creator "Unknow".
    CFPXFixture();
    // Opens a profile file; path is library-relative or full. With headerOnly
    // only what a profile list shows is read: properties, beams, modes and
    // their channel counts. Not loaded when the file cannot be opened or is
    // XML under no key.
    CFPXFixture(const QString &path, bool headerOnly);
    CFPXFixture(const CFPXFixture &) = delete;
    CFPXFixture &operator=(const CFPXFixture &) = delete;
    ~CFPXFixture() override;

    // The properties of another profile (a generated profile starts from its
    // cell's); path, 3D object file 2, modes, beams and preset lists stay.
    void copyPropertiesFrom(const CFPXFixture &source);

    // A matrix or strip profile made of this one-cell profile, written into
    // the library's "_temp" folder; the caller owns it (null for no cell).
    CFPXFixture *createMatrixProfile(int columns, int rows, int arrangement) const;
    CFPXFixture *createStripProfile(int cells) const;

    // Reads the FPXLIBRARY element the reader stands on and leaves the reader
    // on its end element. False when a mode failed to read or there is none;
    // otherwise the first mode becomes current (and, unless headerOnly, is
    // prepared).
    bool readXml(QXmlStreamReader &reader, bool headerOnly);
    // Reads the file again, keeping path, uuid and, when it still exists, the
    // current mode.
    void reload();
    bool writeLibrary(QXmlStreamWriter &writer, bool currentModeOnly) const;
    // The FPXPROPERTIES element with its beams.
    void writeXml(QXmlStreamWriter &writer) const;
    void writeModes(QXmlStreamWriter &writer, bool currentModeOnly) const;
    virtual void readHeader(QXmlStreamReader &reader);
    virtual void writeHeader(QXmlStreamWriter &writer) const;

    // The profile as the system stores a file of its own: an HVXFILE root
    // holding the library (normally with the current mode only), no
    // declaration, no white space, Latin-1.
    QByteArray fileDocument(bool currentModeOnly = true) const;
    // fileDocument enciphered with the profile key, written to fileName
    // (replacing it). False when the file cannot be written.
    bool saveFile(const QString &fileName, bool currentModeOnly = true) const;

    // --- current mode and lookups ---------------------------------------
    // True and prepared when modeAt finds the mode; otherwise nothing changes.
    bool setCurrentMode(int mode);
    // Index of the current mode; negative when there is none.
    int currentModeIndex() const { return m_currentMode; }
    // Links the current mode's channels, fills the beams, builds the wheel
    // images and the fixture-wide presets.
    void prepareCurrentMode();
    bool isSameAs(const CFPXFixture *other) const;
    // The file name without folder and ".fpx2", lower case.
    QString fileBaseName() const;
    CFPXVisualSettings visualSettings() const;
    void setVisualSettings(const CFPXVisualSettings &settings);

    // The first mode with index m, else the mode at position m; null if none.
    CFPXMode *modeAt(int mode = CurrentMode) const;
    // Empty / null when the mode or channel does not exist.
    QList<CFPXChannel *> channels(int mode = CurrentMode) const;
    CFPXChannel *channelAt(int i, int mode = CurrentMode) const;
    int channelCount(int mode = CurrentMode) const;
    bool containsChannel(const CFPXChannel *channel, int mode = CurrentMode) const;

    const QList<CFPXBeam *> &beams() const { return m_beams; }
    int beamCount() const { return m_beams.size(); }
    // Null outside 0..beamCount() - 1.
    CFPXBeam *beamAt(int i) const;

    // For beam >= 0 the beam's own answer; below 0, for the current mode as
    // a whole.
    bool hasDimmer(int beam = -1) const;
    bool hasPanTilt(int beam = -1) const;
    bool hasStrobe(int beam = -1) const;
    bool hasColorMix(int beam = -1) const;

    QList<CFPXChannel *> channelsOfFeature(int kind) const;
    QList<CFPXChannel *> channelsWithPresetKind(int kind) const;
    // Preset kinds of the current mode; 1000 stands for colour mixing and
    // 1001 for position.
    QList<int> presetKinds() const;
    QList<CFPXPreset *> presetsOfType(int type, const CFPXChannel *channel) const;

    const QList<CFPXMode *> &modes() const { return m_modes; }
    int modeCount() const { return m_modes.size(); }
    // Takes ownership and makes this the mode's profile.
    void addMode(CFPXMode *mode);
    // Takes ownership of the beam; position is its stored place.
    void addBeam(CFPXBeam *beam, const QPointF &position);
    const QVector<QPointF> &beamPositions() const { return m_beamPositions; }
    const QList<CFPXWheelImage *> &wheelImages() const { return m_wheelImages; }
    CFPXPreset *masterDimmerPreset() const { return m_masterDimmerPreset; }
    // What turning a beam on applies at full besides its beam values: the
    // fixture-wide dimmer; null when the profile has none.
    CFPXPreset *beamOnPreset() const { return m_masterDimmerPreset; }
    const QList<CFPXPreset *> &globalPresets() const { return m_globalPresets; }

    // --- properties --------------------------------------------------------
    bool isLoaded() const { return m_loaded; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString creator() const { return m_creator; }
    void setCreator(const QString &creator) { m_creator = creator; }
    int sizeX() const { return m_sizeX; }
    int sizeY() const { return m_sizeY; }
    int sizeZ() const { return m_sizeZ; }
    void setSize(int x, int y, int z) { m_sizeX = x; m_sizeY = y; m_sizeZ = z; }
    int weight() const { return m_weight; }
    void setWeight(int weight) { m_weight = weight; }
    int beamOpening() const { return m_beamOpening; }
    void setBeamOpening(int angle) { m_beamOpening = angle; }
    int beamOpening2() const { return m_beamOpening2; }
    void setBeamOpening2(int angle) { m_beamOpening2 = angle; }
    int panRange() const { return m_panRange; }
    void setPanRange(int degrees) { m_panRange = degrees; }
    int tiltRange() const { return m_tiltRange; }
    void setTiltRange(int degrees) { m_tiltRange = degrees; }
    int panTime() const { return m_panTime; }
    void setPanTime(int time) { m_panTime = time; }
    int tiltTime() const { return m_tiltTime; }
    void setTiltTime(int time) { m_tiltTime = time; }
    int lampPower() const { return m_lampPower; }
    void setLampPower(int power) { m_lampPower = power; }
    int lampOutput() const { return m_lampOutput; }
    void setLampOutput(int lux) { m_lampOutput = lux; }
    int lampLife() const { return m_lampLife; }
    void setLampLife(int life) { m_lampLife = life; }
    int lampTemperature() const { return m_lampTemperature; }
    void setLampTemperature(int kelvin) { m_lampTemperature = kelvin; }
    int drawingType() const { return m_drawingType; }
    void setDrawingType(int type) { m_drawingType = type; }
    bool invertPan() const { return m_invertPan; }
    void setInvertPan(bool on) { m_invertPan = on; }
    bool invertTilt() const { return m_invertTilt; }
    void setInvertTilt(bool on) { m_invertTilt = on; }
    quint8 panCenter() const { return m_panCenter; }
    void setPanCenter(quint8 value) { m_panCenter = value; }
    quint8 tiltCenter() const { return m_tiltCenter; }
    void setTiltCenter(quint8 value) { m_tiltCenter = value; }
    int family() const { return m_family; }
    void setFamily(int family) { m_family = family; }
    int fixtureType() const { return m_fixtureType; }
    void setFixtureType(int type) { m_fixtureType = type; }
    int beamType() const { return m_beamType; }
    void setBeamType(int type) { m_beamType = type; }
    QString icon() const { return m_icon; }
    void setIcon(const QString &icon) { m_icon = icon; }
    QString objectFile() const { return m_objectFile; }
    void setObjectFile(const QString &file) { m_objectFile = file; }
    QString objectFile2() const { return m_objectFile2; }
    void setObjectFile2(const QString &file) { m_objectFile2 = file; }
    QString lampType() const { return m_lampType; }
    void setLampType(const QString &type) { m_lampType = type; }
    QString lampReference() const { return m_lampReference; }
    void setLampReference(const QString &reference) { m_lampReference = reference; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    int rdmManufacturerId() const { return m_rdmManufacturerId; }
    void setRdmManufacturerId(int id) { m_rdmManufacturerId = id; }
    int rdmFixtureId() const { return m_rdmFixtureId; }
    void setRdmFixtureId(int id) { m_rdmFixtureId = id; }
    QString rdmManufacturerName() const { return m_rdmManufacturerName; }
    void setRdmManufacturerName(const QString &name) { m_rdmManufacturerName = name; }
    QString rdmFixtureName() const { return m_rdmFixtureName; }
    void setRdmFixtureName(const QString &name) { m_rdmFixtureName = name; }

private:
    bool readBody(QXmlStreamReader &reader, bool headerOnly);
    void readProperties(QXmlStreamReader &reader);
    void readBeams(QXmlStreamReader &reader);
    bool readModes(QXmlStreamReader &reader, bool headerOnly);
    void deleteContent();
    bool presetKindQualifies(const CFPXChannel *channel, int kind) const;

    bool m_loaded = false;
    QString m_path;
    QString m_creator;
    qint8 m_currentMode = 0;
    int m_sizeX = -1;
    int m_sizeY = -1;
    int m_sizeZ = -1;
    int m_weight = -1;
    int m_beamOpening = 16;
    int m_beamOpening2 = 60;
    int m_panRange = 360;
    int m_tiltRange = 220;
    int m_panTime = 1000;
    int m_tiltTime = 1000;
    int m_lampPower = -1;
    int m_lampOutput = -1;
    int m_lampLife = -1;
    int m_lampTemperature = 7000;
    int m_drawingType = -1;
    bool m_invertPan = false;
    bool m_invertTilt = false;
    quint8 m_panCenter = 127;
    quint8 m_tiltCenter = 127;
    int m_family = 0;
    int m_fixtureType = 0;
    int m_beamType = 0;
    QString m_icon;
    QString m_objectFile = QStringLiteral("Heads\\Head.x1");
    QString m_objectFile2;
    QString m_lampType;
    QString m_lampReference;
    QColor m_color = Qt::white;
    int m_rdmManufacturerId = 0;
    int m_rdmFixtureId = 0;
    QString m_rdmManufacturerName;
    QString m_rdmFixtureName;
    QList<CFPXMode *> m_modes;
    QList<CFPXWheelImage *> m_wheelImages;
    CFPXPreset *m_masterDimmerPreset = nullptr;
    QList<CFPXBeam *> m_beams;
    QList<CFPXPreset *> m_globalPresets;
    QVector<QPointF> m_beamPositions;
};
