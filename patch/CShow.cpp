#include "CShow.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFPXProfileGenerator.h"
#include "CFixtureBeam.h"
#include "PatchGeneration.h"
#include "PendingEvents.h"
#include "PoolShare.h"
#include "ProfileLibrary.h"
#include "QTimerLocker.h"
#include "RecordPrefetch.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexXmlWriters.h"
#include "CrashThreadStack.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <typeinfo>

namespace {

CShow *g_instance = nullptr;

bool fixtureOrder(const CFixture *a, const CFixture *b)
{
    if (a->fixtureKind() != b->fixtureKind())
        return a->fixtureKind() < b->fixtureKind();
    if (*a->addr() == *b->addr())
        return a->index() < b->index();
    return *a->addr() < *b->addr();
}

// Runs an operation of the show; what it did before an exception stays.
template<typename T, typename F>
T guarded(const char *name, T failed, F &&operation)
{
    try {
        return operation();
    } catch (...) {
        qWarning() << name;
        return failed;
    }
}

CDmxFixture *makeFixture(CFPXFixture *profile)
{
    if (QtVexCoreBuilder *builder = QtVexCore::instance()->coreBuilder())
        return builder->createFixture(profile);
    return new CDmxFixture(profile);
}

} // namespace

CShow::CShow()
{
    CFixtureAddr::setUniverseCount(1);
    g_instance = this;
}

CShow::~CShow()
{
    // Fixtures first: nothing of theirs may outlive the profiles they point
    // into.
    qDeleteAll(m_fixtures);
    m_fixtures.clear();
    // Fixtures taken out of the patch may outlive the show.
    returnPlanLooks();
    patchgeneration::advance();
    qDeleteAll(m_profiles);
    m_profiles.clear();
    qDeleteAll(m_namedSelections);
    m_namedSelections.clear();
    noteTableChanged();
    freeFixtureDataHash(m_fixtureData);
    // A pointer to a deleted show would let later readers (groups, scenes)
    // insert into freed memory.
    if (g_instance == this)
        g_instance = nullptr;
}

CShow *CShow::instance()
{
    return g_instance;
}

void CShow::makeCurrent(CShow *show)
{
    g_instance = show;
}

void CShow::sortFixtures()
{
    // Stable: fixtures equal in kind, address and index keep the order they
    // were read in, so saving a patch twice writes them in the same order.
    std::stable_sort(m_fixtures.begin(), m_fixtures.end(), fixtureOrder);
    patchgeneration::advance();
}

// Takes the fixture into the patch without sorting: its beams go back into
// the named selections they remember, and it gets its record.
void CShow::adoptFixture(CFixture *fixture)
{
    m_fixtures.append(fixture);
    patchgeneration::advance();
    for (CFixtureBeam *beam : fixture->beams()) {
        for (CFixtureBeamSelectionsShow *selection : beam->selectionsShow())
            selection->addBeam(beam, 0);
    }
    noteTableChanged();
    GetFixtureData(m_fixtureData, fixture);
}

bool CShow::arrangeInPatchOrder(FixtureDataHash &table)
{
    const CShow *show = g_instance;
    if (!show || &table == &show->m_fixtureData)
        return false;
    return table.arrangeLike(show->m_fixtureData);
}

bool CShow::AddFixture(CFixture *fixture)
{
    adoptFixture(fixture);
    sortFixtures();
    return true;
}

bool CShow::AddFixtures(const QList<CFixture *> &fixtures)
{
    for (CFixture *fixture : fixtures)
        adoptFixture(fixture);
    sortFixtures();
    return true;
}

bool CShow::DeleteFixture(CFixture *fixture)
{
    return guarded("CShow::DeleteFixture", false, [&] {
        m_fixtures.removeOne(fixture);
        patchgeneration::advance();
        // The current selection too: a removed fixture may be freed while
        // the show still lives (its patch undone, the command dropped).
        for (CFixtureBeam *beam : fixture->beams()) {
            for (CFixtureBeamSelectionsShow *selection : beam->selectionsShow())
                selection->removeIfPresent(beam);
            m_currentSelection.removeIfPresent(beam);
        }
        if (m_selectedFixtures.removeAll(fixture) > 0) {
            const bool profileStays = std::any_of(m_selectedFixtures.cbegin(), m_selectedFixtures.cend(),
                                                  [fixture](const CFixture *f) { return f->profile() == fixture->profile(); });
            if (!profileStays)
                m_selectedProfiles.removeAll(fixture->profile());
        }
        noteTableChanged();
        delete m_fixtureData.take(fixture);
        return true;
    });
}

bool CShow::DeleteFixtureAt(const CFixtureAddr &address)
{
    CFixture *found = GetFixtureByAddress(address);
    return found ? DeleteFixture(found) : false;
}

bool CShow::DeleteFixtures(const QList<CFixture *> &fixtures)
{
    bool all = true;
    for (CFixture *fixture : fixtures) {
        CShow *show = instance() ? instance() : this;
        all = show->DeleteFixture(fixture) && all;
    }
    return all;
}

bool CShow::ChangeAddress(CFixture *fixture, const CFixtureAddr &address, bool force)
{
    return guarded("CShow::ChangeAddress", false, [&] {
        if (address.address > 512 || address.universe > CFixtureAddr::universeMaximum())
            return false;
        CDmxAddr target;
        target.address = address.address;
        target.universe = address.universe;
        target.channelsPerUniverse = address.channelsPerUniverse;
        target.kind = address.kind;
        const int n = fixture->channelCount();
        if (!force && !IsAddressFree(address, n)) {
            bool found = false;
            for (int start = address.address; start <= 513 - n; ++start) {
                target.address = quint16(start);
                if (IsAddressFree(target, n)) {
                    found = true;
                    break;
                }
            }
            // No free block from there to the end of the universe: placing
            // the fixture anyway would overlap another one or leave the
            // universe, so it stays where it is.
            if (!found)
                return false;
        }
        fixture->setAddress(target);
        sortFixtures();
        return true;
    });
}

int CShow::ChangeAddresses(const QList<CFixture *> &fixtures, const QVector<CDmxAddr> &addresses, bool force)
{
    int moved = 0;
    const int n = qMin(fixtures.size(), addresses.size());
    for (int i = 0; i < n; ++i)
        moved += ChangeAddress(fixtures.at(i), addresses.at(i), force) ? 1 : 0;
    return moved;
}

int CShow::ChangeDmxAddresses(const QList<CFixture *> &fixtures, const QVector<CDmxAddr> &addresses, bool force)
{
    int moved = 0;
    const int n = qMin(fixtures.size(), addresses.size());
    for (int i = 0; i < n; ++i) {
        if (fixtures.at(i)->fixtureKind() == CFixtureAddr::Dmx)
            moved += ChangeAddress(fixtures.at(i), addresses.at(i), force) ? 1 : 0;
    }
    return moved;
}

void CShow::ClearSelection()
{
    m_currentSelection = CFixtureBeamSelections();
    m_selectedFixtures.clear();
    m_selectedProfiles.clear();
}

bool CShow::IsBeamSelected(const CFixtureBeam *beam) const
{
    return m_currentSelection.contains(beam);
}

void CShow::noteSelected(CFixtureBeam *beam)
{
    CFixture *fixture = beam ? beam->fixture() : nullptr;
    if (!fixture)
        return;
    if (!m_selectedFixtures.contains(fixture))
        m_selectedFixtures.append(fixture);
    if (fixture->profile() && !m_selectedProfiles.contains(fixture->profile()))
        m_selectedProfiles.append(fixture->profile());
}

void CShow::AddToSelection(const CFixtureBeamSelections &selection)
{
    if (m_currentSelection.count() > 0)
        m_currentSelection.appendSelections(selection);
    else
        m_currentSelection = selection;
    // A whole rig's beams at once: the fixtures and profiles are looked up
    // in sets rather than searched in their lists once per beam.
    QSet<const CFixture *> fixtures(m_selectedFixtures.cbegin(), m_selectedFixtures.cend());
    QSet<const CFPXFixture *> profiles(m_selectedProfiles.cbegin(), m_selectedProfiles.cend());
    for (int i = 0; i < selection.count(); ++i) {
        const CFixtureBeam *beam = selection.itemAt(i)->beam;
        CFixture *fixture = beam ? beam->fixture() : nullptr;
        if (!fixture || fixtures.contains(fixture))
            continue;
        fixtures.insert(fixture);
        m_selectedFixtures.append(fixture);
        CFPXFixture *profile = fixture->profile();
        if (profile && !profiles.contains(profile)) {
            profiles.insert(profile);
            m_selectedProfiles.append(profile);
        }
    }
}

void CShow::SelectBeam(CFixtureBeam *beam)
{
    m_currentSelection.addBeam(beam, 0);
    noteSelected(beam);
}

void CShow::DeleteUniverse()
{
    CFixtureAddr::setUniverseCount(CFixtureAddr::universeCount() - 1);
}

void CShow::AddUniverse()
{
    CFixtureAddr::setUniverseCount(CFixtureAddr::universeCount() + 1);
}

void CShow::SetUniverseCount(int count)
{
    CFixtureAddr::setUniverseCount(count);
}

CFixture *CShow::GetFixtureByIndex(int position) const
{
    return guarded("CShow::GetFixtureByIndex", static_cast<CFixture *>(nullptr), [&]() -> CFixture * {
        if (position < 0 || position >= m_fixtures.size())
            return nullptr;
        return m_fixtures.at(position);
    });
}

CFixture *CShow::GetFixtureByAddress(const CFixtureAddr &address) const
{
    return guarded("CShow::GetFixtureByAddress", static_cast<CFixture *>(nullptr), [&]() -> CFixture * {
        for (CFixture *fixture : m_fixtures) {
            if (fixture->containsAddress(address))
                return fixture;
        }
        return nullptr;
    });
}

int CShow::GetHighestFixtureNumber() const
{
    int highest = 0;
    for (const CFixture *fixture : m_fixtures) {
        if (fixture)
            highest = qMax(highest, fixture->index());
    }
    return highest;
}

bool CShow::IsAddressFree(const CFixtureAddr &address, int channelCount) const
{
    return guarded("CShow::IsAddressFree", false, [&] {
        if (address.kind != CFixtureAddr::Dmx)
            return false;
        const int perUniverse = address.channelsPerUniverse;
        if (int(address.address) + channelCount - 1 > perUniverse)
            return false;
        for (int i = 0; i < channelCount; ++i) {
            const int d = (int(address.universe) - 1) * perUniverse + int(address.address) - 1 + i;
            if (GetFixtureByAddress(CDmxAddr(quint16(d % perUniverse + 1), quint16(d / perUniverse + 1))))
                return false;
        }
        return true;
    });
}

QList<CFixtureBeam *> CShow::selectedBeamsOfProfile(const CFPXFixture *profile) const
{
    QList<CFixtureBeam *> beams;
    for (int i = 0; i < m_currentSelection.count(); ++i) {
        CFixtureBeam *beam = m_currentSelection.itemAt(i)->beam;
        if (beam && beam->fixture() && beam->fixture()->profile() == profile)
            beams.append(beam);
    }
    return beams;
}

void CShow::insertBeamSelection(CFixtureBeamSelectionsShow *selection, int position)
{
    if (!selection)
        return;
    if (position < 0 || position > m_namedSelections.size())
        m_namedSelections.append(selection);
    else
        m_namedSelections.insert(position, selection);
    for (int i = 0; i < selection->count(); ++i) {
        if (CFixtureBeam *beam = selection->itemAt(i)->beam)
            beam->selectionsShow().append(selection);
    }
}

void CShow::removeBeamSelection(CFixtureBeamSelectionsShow *selection)
{
    m_namedSelections.removeAll(selection);
    for (int i = 0; i < selection->count(); ++i) {
        if (CFixtureBeam *beam = selection->itemAt(i)->beam)
            beam->selectionsShow().removeAll(selection);
    }
}

bool CShow::Save(QXmlStreamWriter &)
{
    return false;
}

struct CShow::PlanRefresh
{
    struct Beam
    {
        CFixtureBeam *beam;
        const CDmxFixtureData *record;
        // Exactly a CDmxFixtureBeam on a fixture that keeps no wheel states.
        bool wheelless;
        CDmxFixtureBeam::LookSource source;
    };

    // What the beams below were read from: the patch's generation, the
    // table's stamp and the number of fixtures.
    quint64 patch = 0;
    quint64 table = 0;
    int fixtures = -1;
    // Unique among all shows' listings: a view that looked the slots up in
    // another show looks them up again.
    quint64 listing = 0;
    std::vector<Beam> beams;
    // Each beam's look, lent to the beam while it is listed.
    std::vector<CFixtureBeam::LookState> looks;
    // What the looks of beams without wheels were computed from, each
    // beam's inputs side by side.
    std::vector<CDmxFixtureBeam::LookInput> inputs;
    // Each beam's colour, beside it in the list.
    std::vector<QRgb> colours;
    // Runs of beams, [first, end); a fixture's beams share a run, as beams
    // of one fixture may share its wheels.
    std::vector<std::pair<size_t, size_t>> runs;
    PoolShare share;
};

void CShow::rebuildPlanRefresh(PlanRefresh &plan)
{
    // Records found by position, one after the other: the table holds them
    // in the order the fixtures were added.
    constexpr size_t kRun = 256;
    static std::atomic<quint64> listings{0};
    plan.listing = listings.fetch_add(1, std::memory_order_relaxed) + 1;
    returnPlanLooks();
    plan.beams.clear();
    plan.runs.clear();
    plan.inputs.clear();
    const FixtureDataHash &table = m_fixtureData;
    int cursor = 0;
    size_t runStart = 0;
    std::vector<size_t> inputsAt;
    for (CFixture *fixture : qAsConst(m_fixtures)) {
        const CDmxFixtureData *record = table.valueNear(fixture, cursor);
        if (!record)
            continue;
        const CFPXFixture *profile = fixture->profile();
        if (!profile || profile->fixtureType() == CFPXFixture::Laser || profile->fixtureType() == CFPXFixture::Smoke)
            continue;
        if (plan.beams.size() >= runStart + kRun || plan.runs.empty()) {
            if (!plan.runs.empty())
                plan.runs.back().second = plan.beams.size();
            runStart = plan.beams.size();
            plan.runs.emplace_back(runStart, runStart);
        }
        for (CFixtureBeam *beam : fixture->beams()) {
            const CFixture *owner = beam->fixture();
            const auto *dmx = dynamic_cast<const CDmxFixture *>(owner);
            const bool wheelless = typeid(*beam) == typeid(CDmxFixtureBeam) && (!dmx || dmx->wheelStates().isEmpty());
            CDmxFixtureBeam::LookSource source;
            source.profileBeam = beam->profileBeam();
            source.index = beam->index();
            source.dimMin = owner ? owner->minDimmer() : 0.0f;
            source.dimMax = owner ? owner->maxDimmer() : 1.0f;
            // Where its inputs start: the list may move while it grows.
            inputsAt.push_back(plan.inputs.size());
            if (wheelless) {
                CDmxFixtureBeam::listLookInputs(source.profileBeam, plan.inputs);
                source.inputCount = int(plan.inputs.size() - inputsAt.back());
            }
            plan.beams.push_back({beam, record, wheelless, source});
        }
    }
    if (!plan.runs.empty())
        plan.runs.back().second = plan.beams.size();
    plan.colours.assign(plan.beams.size(), 0);
    for (size_t i = 0; i < plan.beams.size(); ++i)
        plan.beams[i].source.inputs = plan.inputs.data() + inputsAt[i];
    // Placed in full before any is lent: the places must not move while lent.
    plan.looks.resize(plan.beams.size());
    for (size_t i = 0; i < plan.beams.size(); ++i)
        plan.beams[i].beam->lendLook(&plan.looks[i]);
}

void CShow::returnPlanLooks()
{
    if (!m_planRefresh)
        return;
    for (CFixtureBeam::LookState &look : m_planRefresh->looks) {
        if (look.holder)
            look.holder->takeLookBack();
    }
}

quint64 CShow::planListing() const
{
    return m_planRefresh ? m_planRefresh->listing : 0;
}

const QRgb *CShow::planColours() const
{
    return m_planRefresh ? m_planRefresh->colours.data() : nullptr;
}

int CShow::planSlot(const CFixtureBeam *beam) const
{
    // A beam not listed here holds its look itself, or in another show's
    // places.
    if (!m_planRefresh || !beam)
        return -1;
    const std::vector<CFixtureBeam::LookState> &looks = m_planRefresh->looks;
    const auto at = reinterpret_cast<std::uintptr_t>(beam->m_look);
    const auto first = reinterpret_cast<std::uintptr_t>(looks.data());
    if (at < first || at >= first + looks.size() * sizeof(CFixtureBeam::LookState))
        return -1;
    const size_t slot = (at - first) / sizeof(CFixtureBeam::LookState);
    return looks[slot].holder == beam ? int(slot) : -1;
}

void CShow::RenderFixtureBeams()
{
    // Reads the records into the beams' own pictures, which nothing the
    // engine tick computes depends on: not counted as an edit.
    QTimerLocker lock("CShow::RenderFixtureBeams", QTimerLocker::EngineTick);
    // Walking the fixtures waited on each fixture, its beam list, its beams
    // and its record in turn, all spread over the heap. The beams and their
    // records are listed once, and again only when the patch or the table
    // changed: a refresh then reads and writes arrays in order (the beams'
    // looks are lent to them from there) and, of the heap, only each record
    // and the beams that draw wheels. Every fixture already has its record
    // (AddFixture made it), so the tasks only read the table and need no
    // lock of their own.
    if (!m_planRefresh)
        m_planRefresh = std::make_unique<PlanRefresh>();
    PlanRefresh &plan = *m_planRefresh;
    const quint64 patch = patchgeneration::current();
    const quint64 table = m_fixtureData.stamp();
    if (patch != plan.patch || table != plan.table || m_fixtures.size() != plan.fixtures) {
        rebuildPlanRefresh(plan);
        plan.patch = patch;
        plan.table = table;
        plan.fixtures = m_fixtures.size();
    }
    // One time for the whole refresh: the clock costs more than some beams'
    // whole update, and beams of one frame share its moment anyway.
    const qint64 nowMs = CDmxFixtureBeam::now();
    std::vector<PlanRefresh::Beam> &beams = plan.beams;
    CFixtureBeam::LookState *const looks = plan.looks.data();
    QRgb *const colours = plan.colours.data();
    const auto refreshRun = [&beams, looks, colours, nowMs](const std::pair<size_t, size_t> &run) {
        CrashThreadStack::prepare();
        const size_t first = run.first;
        const size_t end = run.second;
        // The record is asked for a few beams ahead, its value block once
        // the record's own line has come; a beam refreshed as a whole object
        // with it.
        constexpr size_t kAhead = 8;
        constexpr size_t kValuesAhead = 4;
        const auto ask = [&](size_t i) {
            const PlanRefresh::Beam &b = beams[i];
            __builtin_prefetch(b.record);
            if (!b.wheelless)
                recordprefetch::lines(b.beam, sizeof(CDmxFixtureBeam));
        };
        for (size_t i = first; i < end && i < first + kAhead; ++i)
            ask(i);
        for (size_t i = first; i < end && i < first + kValuesAhead; ++i)
            recordprefetch::values(*beams[i].record);
        for (size_t i = first; i < end; ++i) {
            if (i + kAhead < end)
                ask(i + kAhead);
            if (i + kValuesAhead < end)
                recordprefetch::values(*beams[i + kValuesAhead].record);
            PlanRefresh::Beam &b = beams[i];
            if (b.wheelless) {
                colours[i] = CDmxFixtureBeam::refreshWheelless(looks[i], b.source, *b.record, nowMs);
            } else {
                b.beam->updateFromDataAt(*b.record, nowMs);
                colours[i] = b.beam->color().rgba();
            }
        }
    };
    // A run of changing beams takes a few tens of microseconds, about what
    // waking a pool thread costs here: a helper pays only for a large share,
    // so a full plan of 8,192 beams has one beside the caller, and the
    // engine lock is held half as long as alone.
    constexpr size_t kRunsPerHelper = 16;
    plan.share.forChunks(plan.runs.size(), 1, m_parallelRender ? kRunsPerHelper : 0,
                         [&plan, &refreshRun](size_t first, size_t end) {
                             for (size_t i = first; i < end; ++i)
                                 refreshRun(plan.runs[i]);
                         });
}

CDmxFixtureData *CShow::GetFixtureData(FixtureDataHash &table, CFixture *fixture)
{
    // Found by a read-only look-up: a writable slot would draw the table a
    // new stamp, and readers that keep record pointers for as long as the
    // stamp stands would work them out again on every tick.
    if (CDmxFixtureData *found = table.value(fixture))
        return found;
    CDmxFixtureData *&record = table[fixture];
    if (!record)
        record = new CDmxFixtureData(fixture);
    return record;
}

// --- profiles ------------------------------------------------------------------

CFPXFixture *CShow::GetProfile(const QString &path, int mode)
{
    for (CFPXFixture *profile : qAsConst(m_profiles)) {
        if (profile->path() == path && profile->currentModeIndex() == mode)
            return profile;
    }
    QString fullPath = path;
    if (QFileInfo::exists(profileLibraryFile(path)))
        fullPath = profileLibraryFile(path);
    CFPXFixture *profile = QtFPX::instance()->builder()->createProfile(fullPath, false);
    if (profile && profile->isLoaded() && profile->setCurrentMode(mode) && profile->channelCount() > 0) {
        for (CFPXFixture *existing : qAsConst(m_profiles)) {
            if (existing->isSameAs(profile)) {
                delete profile;
                return existing;
            }
        }
        m_profiles.append(profile);
        return profile;
    }
    delete profile;
    return nullptr;
}

CFPXFixture *CShow::generatedProfile(const QString &fileName, const std::function<CFPXFixture *()> &generate)
{
    const QString path = QStringLiteral("_temp/") + fileName;
    for (CFPXFixture *profile : qAsConst(m_profiles)) {
        if (profile->path().compare(path, Qt::CaseInsensitive) == 0)
            return profile;
    }
    CFPXFixture *profile = generate();
    if (profile)
        m_profiles.append(profile);
    return profile;
}

CFPXFixture *CShow::GetMatrixProfile(CFPXFixture *base, int columns, int rows, int arrangement)
{
    if (!base)
        return nullptr;
    const QString name = CFPXProfileGenerator::matrixFileName(*base, columns, rows, arrangement);
    return generatedProfile(name, [&] { return base->createMatrixProfile(columns, rows, arrangement); });
}

CFPXFixture *CShow::GetStripProfile(CFPXFixture *base, int cells)
{
    if (!base)
        return nullptr;
    const QString name = CFPXProfileGenerator::stripFileName(*base, cells);
    return generatedProfile(name, [&] { return base->createStripProfile(cells); });
}

// --- stored form -------------------------------------------------------------

bool CShow::savePatch(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("PATCH"));
    writeIntAttribute(writer, QStringLiteral("NBFIXTURE"), m_fixtures.size());
    for (const CFPXFixture *profile : m_profiles) {
        QList<const CFixture *> own;
        for (const CFixture *fixture : m_fixtures) {
            if (fixture->profile() && fixture->profile()->isSameAs(profile))
                own.append(fixture);
        }
        if (own.isEmpty())
            continue;
        writer.writeStartElement(QStringLiteral("FIXTURES"));
        profile->writeLibrary(writer, true);
        for (const CFixture *fixture : qAsConst(own))
            fixture->writeXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    if (!m_customProfiles.isEmpty()) {
        writer.writeStartElement(QStringLiteral("CUSTOM"));
        writeIntAttribute(writer, QStringLiteral("NBFIXTURE"), m_fixtures.size());
        for (const CFPXFixture *profile : m_customProfiles) {
            writer.writeStartElement(QStringLiteral("FIXTURE"));
            writer.writeAttribute(QStringLiteral("NAME"), profile->path());
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    return true;
}

bool CShow::LoadFile(QXmlStreamReader &reader)
{
    return guarded("CShow::LoadFile", false, [&] {
        while (!reader.atEnd() && !reader.hasError()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == QLatin1String("PATCH"))
                LoadPatch(reader);
            else if (reader.name() == QLatin1String("CUSTOM"))
                LoadCustomProfiles(reader);
            else if (reader.name() == QLatin1String("FIXTUREGROUP"))
                readGroupSelections(reader);
        }
        return true;
    });
}

// The named selections a group carries are the show's own; the base show
// makes no group of them. The reader stops at the group's end tag even when
// the group lacks its selection element, so nothing after it is swallowed.
void CShow::readGroupSelections(QXmlStreamReader &reader)
{
    int depth = 1;
    while (depth > 0 && !reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (reader.name() == QLatin1String("BEAMSELECTION"))
                break;
        } else if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QLatin1String("BEAMS")) {
                auto *selection = new CFixtureBeamSelectionsShow(reader.attributes().value(QLatin1String("NAME")).toString());
                selection->readXml(reader);
                insertBeamSelection(selection, -1);
            } else {
                ++depth;
            }
        }
    }
}

bool CShow::LoadPatch(QXmlStreamReader &reader)
{
    return guarded("CShow::LoadPatch", false, [&] {
        while (!reader.atEnd() && !reader.hasError()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("FIXTURES"))
                LoadFixture(reader);
            else if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("PATCH"))
                break;
            processPendingEvents();
        }
        return true;
    });
}

bool CShow::LoadFixture(QXmlStreamReader &reader)
{
    QList<CFixture *> read;
    const bool ok = guarded("CShow::LoadFixture", false, [&] {
        CFPXFixture *profile = nullptr;
        while (!reader.atEnd() && !reader.hasError()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("FIXTURES"))
                break;
            if (token == QXmlStreamReader::StartElement) {
                if (reader.name() == QLatin1String("LIBRARY")) {
                    QString name = reader.attributes().value(QLatin1String("NAME")).toString();
                    if (!name.isEmpty()) {
                        name += QLatin1Char('2');
                        QString path = profileLibraryFile(name);
                        if (!QFileInfo::exists(path)) {
                            emit QtVexCore::instance()->fpxMissingQuestion(name);
                            path = QtVexCore::instance()->replacementPath();
                        }
                        if (!path.isEmpty())
                            profile = GetProfile(path, 0);
                    }
                    reader.skipCurrentElement();
                } else if (reader.name() == QLatin1String("FPXLIBRARY")) {
                    CFPXFixture *embedded = QtFPX::instance()->builder()->createEmptyProfile();
                    if (!embedded->readXml(reader, false)) {
                        delete embedded;
                        profile = nullptr;
                    } else {
                        profile = embedded;
                        for (CFPXFixture *existing : qAsConst(m_profiles)) {
                            if (existing->isSameAs(embedded)) {
                                delete embedded;
                                profile = existing;
                                break;
                            }
                        }
                        if (profile == embedded)
                            m_profiles.append(embedded);
                    }
                } else if (reader.name() == QLatin1String("FIXTURE")) {
                    if (!profile) {
                        reader.skipCurrentElement(); // its profile is gone
                    } else {
                        CDmxFixture *fixture = makeFixture(profile);
                        read.append(fixture);
                        fixture->readXml(reader);
                    }
                }
            }
            processPendingEvents();
        }
        return true;
    });
    // What was read before a failure stays in the show.
    if (!read.isEmpty())
        AddFixtures(read);
    return ok;
}

bool CShow::LoadCustomProfiles(QXmlStreamReader &reader)
{
    return guarded("CShow::LoadCustomProfiles", false, [&] {
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("FIXTURE")) {
                const QString name = reader.attributes().value(QLatin1String("NAME")).toString();
                CFPXFixture *profile = nullptr;
                for (CFPXFixture *existing : qAsConst(m_profiles)) {
                    if (existing->path().compare(name, Qt::CaseInsensitive) == 0) {
                        profile = existing;
                        break;
                    }
                }
                if (!profile && !name.isEmpty())
                    profile = GetProfile(name, 0);
                if (profile && !m_customProfiles.contains(profile))
                    m_customProfiles.append(profile);
            }
            reader.skipCurrentElement();
        }
        return true;
    });
}
