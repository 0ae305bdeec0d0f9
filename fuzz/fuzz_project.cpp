// Whole project files opened through the main window's open procedure
// (header, CONFIGURATION, PATCHS or PATCH, groups, scenes with their
// selections, mappings, touch pages, devices), plain or enciphered (see
// projectFileOnDisk), saved through the save procedure, opened and saved
// again.

#include "FuzzProject.h"

namespace {

// ZEN_FUZZ_SEEDS=<folder> writes the seeds: the sample project saved, the
// same asking to be enciphered (plain body and enciphered blocks), a real
// enciphered file, one without any whitespace, and a plain PATCH.
void writeSeeds(const QString &folder)
{
    using zenfuzz::kCipherTag;
    using zenfuzz::writeSeedFile;
    zenfuzz::projectWindow().createNewProject();
    zenfuzz::buildSampleProject(*CZentrova5Project::instance());
    const QByteArray project = zenfuzz::savedProject(zenfuzz::scratchPath(QStringLiteral("seed.pxr")));
    writeSeedFile(folder + QStringLiteral("/seed-sample.pxr"), project);
    writeSeedFile(folder + QStringLiteral("/seed-sample_tag_plain.pxr"), kCipherTag + project);
    writeSeedFile(folder + QStringLiteral("/seed-sample_tag_blocks.pxr"), kCipherTag + "\n" + project);
    writeSeedFile(folder + QStringLiteral("/seed-sample_enciphered.pxr"),
                  zenfuzz::projectFileOnDisk(kCipherTag + "\n" + project));
    QByteArray flat = project;
    flat.replace("\n", "");
    while (flat.contains("  "))
        flat.replace("  ", " ");
    flat.replace("> <", "><");
    writeSeedFile(folder + QStringLiteral("/seed-sample_flat.pxr"), flat);
    const QByteArray &patch = zenfuzz::rigPatch();
    writeSeedFile(folder + QStringLiteral("/seed-plain_patch.pxr"),
                  "<HVXFILE TYPE=\"Zentrova\" VERSION=\"5\" VEXBUILD=\"1\" VERSIONFILE=\"2\">"
                      + patch.mid(patch.indexOf("<PATCH"))
                      + "<SCENES><BANK NAME=\"B\"><SCENE NAME=\"S\"/></BANK>"
                        "<VEX_SELECTIONS SELECTED_LIVE_BANK=\"1\"/></SCENES></HVXFILE>");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    zenfuzz::setUpProjectModel();
    zenfuzz::rigPatch();
    zenfuzz::projectWindow();
    const QString seeds = QString::fromLocal8Bit(qgetenv("ZEN_FUZZ_SEEDS"));
    if (!seeds.isEmpty())
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zenfuzz::projectFileRoundTrip("project", data, size);
    return 0;
}
