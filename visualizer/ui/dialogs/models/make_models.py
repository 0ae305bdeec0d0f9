#!/usr/bin/env python3
"""Writes the built-in fixture models the profile dialog lists: one folder
per fixture type under FIXTURES/, one sub-folder per model, each part a
COLLADA box (or a few) in scene units (centimetres), wound outward with
face normals, and the resource list fixturemodels.qrc beside this script.
Run it again after changing a model; the output is committed."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

# type folder -> model -> part -> boxes (min x, y, z, max x, y, z) and grey
MODELS = {
    "HEADS": {
        "SPOT_HEAD": {
            "BASE": ([(-18, 0, -14, 18, 12, 14)], 0.2),
            "HANG": ([(-16, -30, -4, -12, 0, 4), (12, -30, -4, 16, 0, 4), (-16, -2, -4, 16, 0, 4)], 0.25),
            "HEAD": ([(-11, -44, -11, 11, -16, 11)], 0.15),
            "BULB": ([(-7, -47, -7, 7, -44, 7)], 0.9),
        },
        "WASH_HEAD": {
            "BASE": ([(-20, 0, -16, 20, 14, 16)], 0.2),
            "HANG": ([(-19, -28, -5, -15, 0, 5), (15, -28, -5, 19, 0, 5), (-19, -2, -5, 19, 0, 5)], 0.25),
            "HEAD": ([(-14, -40, -14, 14, -16, 14)], 0.15),
            "BULB": ([(-12, -42, -12, 12, -40, 12)], 0.9),
        },
        "BEAM_HEAD": {
            "BASE": ([(-15, 0, -12, 15, 10, 12)], 0.2),
            "HANG": ([(-13, -26, -3, -10, 0, 3), (10, -26, -3, 13, 0, 3), (-13, -2, -3, 13, 0, 3)], 0.25),
            "HEAD": ([(-9, -38, -9, 9, -14, 9)], 0.15),
            "BULB": ([(-5, -40, -5, 5, -38, 5)], 0.9),
        },
    },
    "SCANS": {
        "MIRROR_SCAN": {
            "BASE": ([(-10, -12, -40, 10, 12, 0)], 0.2),
            "BULB": ([(-8, -8, 0, 8, 8, 6)], 0.9),
        },
        "BARREL_SCAN": {
            "BASE": ([(-12, -12, -30, 12, 12, 0)], 0.2),
            "BULB": ([(-10, -10, 0, 10, 10, 4)], 0.9),
        },
    },
    "TRADS": {
        "PAR64": {
            "BASE": ([(-12, -12, -30, 12, 12, 0), (-14, -20, -16, 14, -12, -12)], 0.15),
            "BULB": ([(-11, -11, 0, 11, 11, 2)], 0.9),
        },
        "FRESNEL": {
            "BASE": ([(-14, -14, -26, 14, 14, 0), (-16, -22, -14, 16, -14, -10)], 0.15),
            "BULB": ([(-12, -12, 0, 12, 12, 3)], 0.9),
        },
    },
    "LEDS": {
        "LED_PAR": {
            "BASE": ([(-11, -11, -14, 11, 11, 0), (-13, -18, -8, 13, -11, -5)], 0.15),
            "BULB": ([(-10, -10, 0, 10, 10, 1)], 0.9),
        },
        "LED_BAR": {
            "BASE": ([(-50, -5, -8, 50, 5, 0)], 0.15),
            "BULB": ([(-48, -4, 0, 48, 4, 1)], 0.9),
        },
    },
    "ROLLERS": {
        "ROLLER": {
            "BASE": ([(-14, -14, -36, 14, 14, 0)], 0.2),
            "BULB": ([(-9, -9, 0, 9, 9, 5)], 0.9),
        },
        "DRUM_ROLLER": {
            "BASE": ([(-18, -12, -28, 18, 12, 0)], 0.2),
            "BULB": ([(-14, -8, 0, 14, 8, 4)], 0.9),
        },
    },
    "PANELS": {
        "SQUARE_PANEL": {
            "BASE": ([(-30, -30, -6, 30, 30, 0)], 0.15),
            "BULB": ([(-3, -3, 0, 3, 3, 1)], 0.9),
        },
        "WIDE_PANEL": {
            "BASE": ([(-60, -20, -6, 60, 20, 0)], 0.15),
            "BULB": ([(-3, -3, 0, 3, 3, 1)], 0.9),
        },
    },
    "OBJECTS": {
        "BULB_OBJECT": {
            "BULB": ([(-6, -10, -6, 6, 10, 6)], 0.9),
        },
        "TUBE_OBJECT": {
            "BULB": ([(-60, -2, -2, 60, 2, 2)], 0.9),
        },
    },
    "LASERS": {
        "SMALL_LASER": {
            "BASE": ([(-10, 0, -14, 10, 8, 14), (-3, 2, 14, 3, 6, 15)], 0.2),
        },
        "BIG_LASER": {
            "BASE": ([(-18, 0, -22, 18, 14, 22), (-5, 4, 22, 5, 10, 23)], 0.2),
        },
    },
    "OTHERS": {
        "HAZER": {
            "BASE": ([(-20, 0, -30, 20, 30, 30)], 0.2),
        },
        "FOGGER": {
            "BASE": ([(-15, 0, -25, 15, 20, 25), (-3, 8, 25, 3, 14, 30)], 0.2),
        },
    },
}

# Per face: the normal and the corners (indices into a box's eight, listed
# so that the front face winds counter-clockwise seen from outside).
FACES = [
    ((0, -1, 0), (0, 1, 2, 3)),
    ((0, 1, 0), (4, 7, 6, 5)),
    ((0, 0, -1), (0, 4, 5, 1)),
    ((1, 0, 0), (1, 5, 6, 2)),
    ((0, 0, 1), (2, 6, 7, 3)),
    ((-1, 0, 0), (3, 7, 4, 0)),
]


def box_corners(b):
    x0, y0, z0, x1, y1, z1 = b
    return [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1),
            (x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)]


def collada(name, boxes, grey):
    positions, normals, indices = [], [], []
    for b in boxes:
        base = len(positions)
        positions.extend(box_corners(b))
        for normal, (a, bb, c, d) in FACES:
            n = len(normals)
            normals.append(normal)
            for corner in (a, bb, c, a, c, d):
                indices.extend((base + corner, n))
    fmt = lambda v: " ".join("%g" % x for p in v for x in p)
    return f"""<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset>
    <contributor><authoring_tool>make_models.py</authoring_tool></contributor>
    <unit name="meter" meter="1"/>
    <up_axis>Y_UP</up_axis>
  </asset>
  <library_effects>
    <effect id="{name}-effect"><profile_COMMON><technique sid="common"><phong>
      <diffuse><color sid="diffuse">{grey} {grey} {grey} 1</color></diffuse>
    </phong></technique></profile_COMMON></effect>
  </library_effects>
  <library_materials>
    <material id="{name}-material" name="{name}"><instance_effect url="#{name}-effect"/></material>
  </library_materials>
  <library_geometries>
    <geometry id="{name}-mesh" name="{name}">
      <mesh>
        <source id="{name}-positions">
          <float_array id="{name}-positions-array" count="{3 * len(positions)}">{fmt(positions)}</float_array>
          <technique_common>
            <accessor source="#{name}-positions-array" count="{len(positions)}" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <source id="{name}-normals">
          <float_array id="{name}-normals-array" count="{3 * len(normals)}">{fmt(normals)}</float_array>
          <technique_common>
            <accessor source="#{name}-normals-array" count="{len(normals)}" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="{name}-vertices"><input semantic="POSITION" source="#{name}-positions"/></vertices>
        <triangles material="material" count="{len(indices) // 6}">
          <input semantic="VERTEX" source="#{name}-vertices" offset="0"/>
          <input semantic="NORMAL" source="#{name}-normals" offset="1"/>
          <p>{" ".join(str(i) for i in indices)}</p>
        </triangles>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene" name="scene">
      <node id="{name}" name="{name}">
        <instance_geometry url="#{name}-mesh">
          <bind_material><technique_common>
            <instance_material symbol="material" target="#{name}-material"/>
          </technique_common></bind_material>
        </instance_geometry>
      </node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
"""


def main():
    files = []
    for kind, models in MODELS.items():
        for model, parts in models.items():
            folder = os.path.join(HERE, "FIXTURES", kind, model)
            os.makedirs(folder, exist_ok=True)
            for part, (boxes, grey) in parts.items():
                relative = f"FIXTURES/{kind}/{model}/{part}.DAE"
                name = f"{model.lower()}-{part.lower()}"
                with open(os.path.join(HERE, relative), "w", newline="\n") as out:
                    out.write(collada(name, boxes, grey))
                files.append(relative)
    with open(os.path.join(HERE, "..", "fixturemodels.qrc"), "w", newline="\n") as qrc:
        qrc.write('<RCC>\n    <qresource prefix="/">\n')
        for relative in sorted(files):
            qrc.write(f'        <file alias="{relative}">models/{relative}</file>\n')
        qrc.write("    </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
