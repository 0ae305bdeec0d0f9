/*
 * Checks that the profile readers make their objects through whichever builder is installed in the
 * QtFPX holder, and that the holder owns that builder. A counting builder is installed, a profile
 * is loaded through it, and the counters are compared with what that profile contains. A preset
 * subclass with one more attribute shows that a program's own type survives reading, writing and
 * copying. The library override set in initTestCase() must be in place before a profile is loaded
 * by its relative path.
 */
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "ProfileLibrary.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {
// A preset that keeps one attribute more, the way a program's own builder
// extends the profile classes.
class NotedPreset : public CFPXPreset
{
public:
    // Declaring the copy constructor below removes the implicit default constructor, which
    // createPreset() needs.
    NotedPreset() = default;
    NotedPreset(const NotedPreset &other) = default;
    QString note;

protected:
    void readExtra(QXmlStreamReader &reader) override
    {
        // The attributes belong to the element the reader stands on, so they must be read before
        // it moves on. Without a NOTE attribute the note becomes empty.
        note = reader.attributes().value(QLatin1String("NOTE")).toString();
    }
    void writeExtra(QXmlStreamWriter &writer) const override
    {
        // QXmlStreamWriter accepts attributes just after a start tag, so this hook has to run
        // before the base class writes any child element or text.
        writer.writeAttribute(QStringLiteral("NOTE"), note);
    }
};

// Each override counts the call and passes it on to the default builder, so loading behaves as
// usual. Presets differ: new ones are NotedPreset objects.
class CountingBuilder : public QtFPXBuilder
{
public:
    explicit CountingBuilder(bool *deleted = nullptr) : m_deleted(deleted) {}
    ~CountingBuilder() override
    {
        // The flag is optional. When given, it must outlive the builder, which the holder may
        // delete later.
        if (m_deleted)
            *m_deleted = true;
    }

    CFPXFixture *createProfile(const QString &path, bool headerOnly) override
    {
        ++profiles;
        return QtFPXBuilder::createProfile(path, headerOnly);
    }
    CFPXMode *createMode() override
    {
        ++modes;
        return QtFPXBuilder::createMode();
    }
    CFPXMode *copyMode(const CFPXMode *mode) override
    {
        ++modeCopies;
        return QtFPXBuilder::copyMode(mode);
    }
    CFPXChannel *createChannel() override
    {
        ++channels;
        return QtFPXBuilder::createChannel();
    }
    CFPXChannel *copyChannel(const CFPXChannel *channel) override
    {
        ++channelCopies;
        return QtFPXBuilder::copyChannel(channel);
    }
    CFPXBeam *createBeam(CFPXFixture *profile) override
    {
        ++beams;
        return QtFPXBuilder::createBeam(profile);
    }
    CFPXPreset *createPreset() override
    {
        ++presets;
        return new NotedPreset;
    }
    CFPXPreset *copyPreset(const CFPXPreset *preset) override
    {
        ++presetCopies;
        // Copying a NotedPreset through the base class would cut it down to a CFPXPreset and lose
        // the note, so the real type is looked up first.
        if (auto *noted = dynamic_cast<const NotedPreset *>(preset))
            return new NotedPreset(*noted);
        return QtFPXBuilder::copyPreset(preset);
    }

    int profiles = 0, modes = 0, modeCopies = 0, channels = 0, channelCopies = 0, beams = 0, presets = 0,
        presetCopies = 0;

private:
    bool *m_deleted;
};
} // namespace

class tst_QtFPX : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void holderAlwaysHasABuilder();
    void installedBuilderMakesWhatReadersCreate();
};

void tst_QtFPX::initTestCase()
{
    setProfileLibraryPathOverride(QDir(QStringLiteral(ZEN_TEST_DATA)).absoluteFilePath(QStringLiteral("Tessary")));
}

void tst_QtFPX::cleanup()
{
    // Deletes the builder a test installed and puts a default one back. A test must not keep a
    // pointer to its builder beyond this.
    QtFPX::instance()->setBuilder(nullptr);
}

void tst_QtFPX::holderAlwaysHasABuilder()
{
    QtFPX *holder = QtFPX::instance();
    QCOMPARE(QtFPX::instance(), holder);
    QVERIFY(holder->builder());

    bool firstDeleted = false, secondDeleted = false;
    auto *first = new CountingBuilder(&firstDeleted);
    holder->setBuilder(first);
    QCOMPARE(holder->builder(), first);
    // Installing the builder that is already there must change nothing; deleting the old one
    // without comparing would leave the holder with a dangling pointer.
    holder->setBuilder(first);
    QVERIFY(!firstDeleted);
    holder->setBuilder(new CountingBuilder(&secondDeleted));
    QVERIFY(firstDeleted);
    holder->setBuilder(nullptr);
    QVERIFY(secondDeleted);
    // Null does not leave the holder empty, so readers can use builder() without a check.
    QVERIFY(holder->builder());
    QVERIFY(!dynamic_cast<CountingBuilder *>(holder->builder()));
}

// Installing another builder changes what the readers make, without any
// change to the readers.
void tst_QtFPX::installedBuilderMakesWhatReadersCreate()
{
    // The holder owns this pointer, and it stays valid until cleanup(). The profile and the copies
    // below are freed earlier, at the end of this function.
    auto *builder = new CountingBuilder;
    QtFPX::instance()->setBuilder(builder);

    std::unique_ptr<CFPXFixture> p(QtFPX::instance()->builder()->createProfile(QStringLiteral("_user/PanTilt16.fpx2"), false));
    QVERIFY(p->isLoaded());
    QCOMPARE(builder->profiles, 1);
    QCOMPARE(builder->modes, 1);
    QCOMPARE(builder->channels, 6);
    QCOMPARE(builder->beams, 1);
    // Read: three dimmer presets; generated: pan and tilt; copied to the fine halves: 1 + 1 + 3.
    QCOMPARE(builder->presets, 5);
    QCOMPARE(builder->presetCopies, 5);
    // Every preset in the profile, whether read, generated or copied, must have come from the
    // builder; a plain CFPXPreset fails the cast.
    for (const CFPXChannel *channel : p->channels()) {
        for (const CFPXPreset *preset : channel->presetList())
            QVERIFY(dynamic_cast<const NotedPreset *>(preset));
    }

    const QByteArray xml = "<FPXPRESET FPXPRESETTYPE=\"19\" FPXPRESETNAME=\"Open\" NOTE=\"kept\"/>";
    QXmlStreamReader reader(xml);
    // Moves the reader from the start of the document onto the FPXPRESET element, where readXml()
    // is called and the attributes can be read.
    reader.readNextStartElement();
    std::unique_ptr<CFPXPreset> preset(QtFPX::instance()->builder()->createPreset());
    QVERIFY(preset->readXml(reader));
    QByteArray out;
    QXmlStreamWriter writer(&out);
    preset->writeXml(writer);
    writer.writeEndDocument();
    QVERIFY(out.contains("NOTE=\"kept\""));

    std::unique_ptr<CFPXMode> copy(QtFPX::instance()->builder()->copyMode(p->modeAt()));
    QCOMPARE(builder->modeCopies, 1);
    QCOMPARE(builder->channelCopies, 6);
    // The mode's six channels hold 5 made and 5 copied presets. Copying the mode copies all 10, on
    // top of the 5 copies counted while loading.
    QCOMPARE(builder->presetCopies, 5 + 10);
}

ZEN_TEST_MAIN(tst_QtFPX)
#include "tst_QtFPX.moc"
