#!/usr/bin/env python3
"""Writes fuzz/dict/<harness>.dict: the element and attribute names the
harness's readers and writers spell out (every upper-case literal in their
sources), as tags and as attributes, and for the datagram harnesses their
fixed words. Run again when a reader learns a new name."""
import glob
import os
import re

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)

sources = {
    'profile_file': ['profiles/*.cpp'],
    'profile_library': ['profiles/*.cpp'],
    'patch': ['patch/*.cpp', 'profiles/*.cpp'],
    'fixture': ['patch/CDmxFixture*.cpp', 'patch/CFixture*.cpp'],
    'fixturedata': ['patch/CDmxFixtureData*.cpp'],
    'groups': ['patch/CFixtureGroup.cpp', 'patch/CFixtureBeamSelections.cpp'],
    'palette': ['model/CColorPaletteLibrary.cpp', 'model/QVexColor.cpp'],
    'scenes': ['scenes/*.cpp', 'effects/CEffect*.cpp', 'patch/CMappingItem.cpp',
               'patch/CDmxFixtureData.cpp', 'patch/CFixtureBeamSelections.cpp'],
    'racks': ['scenes/CRack*.cpp', 'effects/CEffect*.cpp', 'patch/CMappingItem.cpp'],
    'effect': ['effects/*.cpp', 'model/QVexColor.cpp'],
    'timeline': ['scenes/CTimeLine*.cpp'],
    'devices': ['devices/CDevice*.cpp'],
    'project': ['app/CZentrova5ProjectFile.cpp', 'app/Zentrova5ProjectFileProcedures.cpp', 'devices/CDevice*.cpp',
                'triggers/CTrigger*.cpp', 'scenes/CSceneBank.cpp', 'scenes/CSceneLive*.cpp',
                'patch/CFixtureGroup.cpp', 'patch/CShow*.cpp'],
    'mappings': ['triggers/*.cpp'],
    'legacy': ['app/CZentrova5ProjectLegacy.cpp', 'app/Zentrova5ProjectFileProcedures.cpp',
               'triggers/CTrigger*.cpp'],
    'ko2': ['visualizer/scene/*.cpp', 'profiles/*.cpp'],
    'kos': ['visualizer/scene/CKoProjectOldStage.cpp'],
}
# Words of the harness besides the element and attribute names.
extra = {
    'project': ['VexCryptV4', 'HVXFILE', 'VERSION=\"5\"', 'VERSIONFILE=\"2\"', 'VERSION=\"4\"'],
    'legacy': ['HVXFILE', 'VERSION=\"4\"'],
    'ko2': ['KO2FILE', 'VERSION=\"3\"', ':/library/plane.dae', ':/models/par/base.dae', '_imported/RgbParPlain.fpx2'],
    'kos': ['HVXFILE', 'KorvoLibrary\\\\', 'NULL', 'Tessary\\\\_test\\\\PAR64', '513', '512'],
}
literal = re.compile(r'(?:QLatin1String|QStringLiteral)\("([A-Z][A-Z0-9_]{1,40})"\)')
bare = re.compile(r'"([A-Z][A-Z0-9_]{1,40})"')
# The XML the readers meet besides their own names.
common = ['<', '>', '/>', '</', '="', '"', '<?xml version="1.0" encoding="UTF-8"?>',
          '<?xml version="1.0" encoding="ISO-8859-1"?>', '&amp;', '&#x1F600;', '<![CDATA[', ']]>',
          '<!--', '-->', '<!DOCTYPE a [<!ENTITY e "x">]>', '&e;', 'TRUE', 'FALSE', '-1', '1e+06',
          'nan', 'inf', '2147483648', '4294967296', '{', '}']


def esc(text):
    return text.replace('\\', '\\\\').replace('"', '\\"')


os.makedirs(os.path.join(here, 'dict'), exist_ok=True)
for harness, patterns in sources.items():
    names = set()
    for pattern in patterns:
        for path in glob.glob(os.path.join(root, pattern)):
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
                names.update(literal.findall(text))
                # The legacy import spells its names as plain literals.
                if harness == 'legacy':
                    names.update(bare.findall(text))
                # The older stages' keys are mixed case, the walls' composed.
                if harness == 'kos':
                    names.update(re.findall(r'"(Ko[A-Z][A-Za-z]+|[A-Z][A-Z0-9_]{1,40})"', text))
                    names.update('KOS%s%s' % (w, k) for w in ('FLOOR', 'BACK', 'TOP', 'LEFT', 'RIGHT', 'FRONT')
                                 for k in ('COLOR', 'TEXFILE', 'TEXCOORDX', 'TEXCOORDY', 'NOWALL'))
    lines = ['# Element and attribute names of the readers behind fuzz_%s.' % harness]
    for n in sorted(names):
        lines += ['"%s"' % n, '"<%s "' % n, '"</%s>"' % n, '" %s=\\""' % n]
    lines += ['"%s"' % esc(c) for c in common]
    lines += ['"%s"' % w for w in extra.get(harness, [])]
    with open(os.path.join(here, 'dict', harness + '.dict'), 'w') as f:
        f.write('\n'.join(lines) + '\n')

fixed = {
    'osc': ['#bundle\\x00', '/zentrova/', '/a', '/*', '//', '?', '[!a-z]', '{a,b}', ',iifsbhtdScrmTFNI[]',
            ',', '\\x00\\x00\\x00\\x00', '\\x00\\x00\\x00\\x10', '\\xff\\xff\\xff\\xff', '\\x7f\\xff\\xff\\xff',
            '\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x01'],
    'artnet': ['Art-Net\\x00', '\\x00\\x50', '\\x00\\x20', '\\x00\\x21', '\\x00\\x0e', '\\x02\\x00',
               '\\x00\\x02', '\\x7f\\xff'],
    'midi': ['\\xf0\\x7e\\x00\\x06\\x02', '\\xf0\\x7e\\x7f\\x06\\x01\\xf7', '\\xf7', '\\xf8', '\\xfa', '\\xfc',
             '\\x90', '\\x80', '\\xb0', '\\xe0', '\\x47\\x29', '\\x47\\x28', '\\x47\\x4f'],
    'remote': ['Zentrova', '\\x1f\\x00', '\\x20\\x00', 'show.json', 'update.json', 'image/', '\\x12\\x00\\x00\\x00',
               '{\\"', '\\":', '[', ']}', 'true', 'false', 'null', '-1.5e3'],
}
for harness, words in fixed.items():
    with open(os.path.join(here, 'dict', harness + '.dict'), 'w') as f:
        f.write('# Fixed words of the datagrams behind fuzz_%s.\n' % harness)
        f.write('\n'.join('"%s"' % w for w in words) + '\n')
