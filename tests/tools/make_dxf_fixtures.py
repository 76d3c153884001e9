#!/usr/bin/python3
"""Writes the DXF drawings the import tests read, with ezdxf (a real DXF writer).

Usage: make_dxf_fixtures.py <output folder>
Each drawing is an R2000 file in inches unless its name says otherwise.
"""
import os
import sys

import ezdxf


def new(units=1):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = units
    doc.header["$MEASUREMENT"] = 1 if units == 4 else 0
    return doc


def save(doc, folder, name):
    doc.saveas(os.path.join(folder, name))


def without_groups(folder, name, handle, codes, last_only=False):
    """Takes the groups of the given codes out of the entity with that handle, as a writer that
    leaves values out would have written it; with last_only, only the last such group."""
    path = os.path.join(folder, name)
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    pairs = [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    # The entity that holds the handle runs from its group 0 to the next.
    start = next(i for i, (c, v) in enumerate(pairs) if c == "5" and v.strip() == handle)
    while pairs[start][0] != "0":
        start -= 1
    end = start + 1
    while pairs[end][0] != "0":
        end += 1
    drop = [i for i in range(start, end) if pairs[i][0] in codes]
    if last_only:
        drop = drop[-1:]
    kept = [p for i, p in enumerate(pairs) if i not in drop]
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(c + "\n" + v + "\n" for c, v in kept))


def main(folder):
    os.makedirs(folder, exist_ok=True)

    # One line, cut from the end nearer to the tool start (Z 4, X 1).
    doc = new()
    doc.modelspace().add_line((1, -0.5), (3, -0.5))
    save(doc, folder, "worked_example.dxf")

    # Every kind of entity the import meets, in the drawing's order.
    doc = new()
    msp = doc.modelspace()
    msp.add_line((0, 0), (2, 0))
    msp.add_line((2, 0), (2, 0.5))
    msp.add_arc(center=(1, 3), radius=1, start_angle=0, end_angle=90)
    msp.add_lwpolyline([(3, 0), (3, -1), (4, -1)])
    msp.add_lwpolyline([(5, 0), (6, 0), (6, 1)], close=True)
    msp.add_lwpolyline([(7, 0, 0, 0, 1), (8, 0, 0, 0, 0), (8, 1)], format="xyseb")
    msp.add_polyline2d([(0, 2), (1, 2), (1, 3)], close=True)
    msp.add_polyline2d([(2, 2), (3, 2), (3, 3)], close=True, dxfattribs={"flags": 128})
    msp.add_circle((10, 10), 1)
    msp.add_circle((12, 10), 1)
    msp.add_circle((14, 10), 1)
    msp.add_text("SHAFT", dxfattribs={"insert": (0, 5), "height": 0.25})
    pin = doc.blocks.new(name="PIN", base_point=(0, 0))
    pin.add_line((0, 0), (0.5, 0))
    pin.add_circle((0, 0), 0.1)
    msp.add_blockref("PIN", (9, 1))
    save(doc, folder, "all_entities.dxf")

    # A block's own lines must not be cut where the block is defined.
    doc = new()
    bolt = doc.blocks.new(name="BOLT", base_point=(0, 0))
    bolt.add_line((100, 100), (101, 100))
    bolt.add_arc(center=(100, 100), radius=1, start_angle=0, end_angle=90)
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 0))
    msp.add_blockref("BOLT", (5, 5))
    save(doc, folder, "block_insert.dxf")

    # An arc over 180 degrees: three quarters of a circle, counterclockwise from 0 degrees.
    doc = new()
    doc.modelspace().add_arc(center=(0, 0), radius=1, start_angle=0, end_angle=270)
    save(doc, folder, "arc_270.dxf")

    # A millimetre drawing.
    doc = new(units=4)
    doc.modelspace().add_line((0, 0), (-25, 0))
    save(doc, folder, "millimetres.dxf")

    # A drawing whose units the header leaves open.
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 0
    del doc.header["$MEASUREMENT"]
    doc.modelspace().add_line((0, 0), (-1, 0))
    save(doc, folder, "no_units.dxf")

    # Entities of a mirrored part, stored in their own plane facing away from the viewer
    # (extrusion 0, 0, -1): in the drawing the arc's centre is (-1, 0.5) and it runs from 90 to
    # 180 degrees, the circle's centre is (-3, 0), the polyline runs from (-4, 0) to (-5, 0)
    # with a clockwise half circle through (-4.5, -0.5). An arc in a plane standing upright on
    # the drawing's (extrusion 1, 0, 0) has no place on the lathe's plane.
    doc = new()
    msp = doc.modelspace()
    mirrored = {"extrusion": (0, 0, -1)}
    msp.add_arc(center=(1, 0.5), radius=0.5, start_angle=0, end_angle=90, dxfattribs=mirrored)
    msp.add_circle((3, 0), 0.5, dxfattribs=mirrored)
    msp.add_lwpolyline([(4, 0, 0, 0, 1), (5, 0)], format="xyseb", dxfattribs=mirrored)
    msp.add_arc(center=(0, 0), radius=1, start_angle=0, end_angle=90,
                dxfattribs={"extrusion": (1, 0, 0)})
    msp.add_line((0, 0), (-1, 0))
    save(doc, folder, "mirrored.dxf")

    # Entities that lack a value the conversion reads, each in a drawing of its own after a
    # whole line.
    for name, add, codes, last_only in [
        ("line_without_end.dxf", lambda m: m.add_line((0, 0), (1, 0)), {"11", "21"}, False),
        ("arc_without_radius.dxf",
         lambda m: m.add_arc(center=(0, 0), radius=1, start_angle=0, end_angle=90), {"40"},
         False),
        ("polyline_without_y.dxf", lambda m: m.add_lwpolyline([(0, 0), (1, 0), (1, 1)]),
         {"20"}, True),
    ]:
        doc = new()
        msp = doc.modelspace()
        msp.add_line((0, 2), (1, 2))
        handle = add(msp).dxf.handle
        save(doc, folder, name)
        without_groups(folder, name, handle, codes, last_only)

    # An arc of a thousandth of a degree, whose ends print as one point, and a whole circle
    # drawn as an arc.
    doc = new()
    msp = doc.modelspace()
    msp.add_arc(center=(0, 0), radius=0.25, start_angle=90, end_angle=90.001)
    msp.add_arc(center=(2, 0), radius=0.25, start_angle=0, end_angle=360)
    save(doc, folder, "tiny_arc.dxf")

    # A shaft with a ball: the ball's arc reaches 1.1 from the axis at 270 degrees, well
    # beyond its ends and the shaft's 0.5.
    doc = new()
    msp = doc.modelspace()
    msp.add_line((0, -0.5), (2, -0.5))
    msp.add_arc(center=(3, 0), radius=1.1, start_angle=200, end_angle=340)
    save(doc, folder, "ball_shaft.dxf")

    # The same shape from a polyline: a counterclockwise half circle from (5, -0.4) to
    # (6, -0.4) reaches 0.9 from the axis.
    doc = new()
    msp = doc.modelspace()
    msp.add_line((0, -0.4), (5, -0.4))
    msp.add_lwpolyline([(5, -0.4, 0, 0, 1), (6, -0.4)], format="xyseb")
    save(doc, folder, "bulged_shaft.dxf")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
