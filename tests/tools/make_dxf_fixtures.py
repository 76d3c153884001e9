#!/usr/bin/python3
"""Writes the DXF drawings the import tests read, with ezdxf (a real DXF writer), and beside
each the geometry ezdxf gives it (dxf_geometry.py).

Usage: make_dxf_fixtures.py <output folder>
Each drawing is an R2000 file in inches unless its name says otherwise.
"""
import glob
import os
import sys

import ezdxf

import dxf_geometry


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

    faults(folder)
    older_writers(folder)
    view(folder)
    geometry(folder)


def reencode(folder, source, name, convert):
    """A copy of a drawing with its text turned into other bytes, as another writer would have
    written it; its geometry is the source's."""
    with open(os.path.join(folder, source), "rb") as f:
        data = f.read()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(convert(data))


def faults(folder):
    """Drawings that the import once got wrong, one or two a fault."""
    # A part in model space and a 420 x 297 frame on the sheet of Layout1 (paper space).
    doc = new(units=4)
    msp = doc.modelspace()
    msp.add_line((0, -10), (100, -10))
    msp.add_line((100, -10), (100, 0))
    layout = doc.layouts.get("Layout1")
    layout.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    layout.add_line((10, 10), (410, 10))
    save(doc, folder, "paper_space.dxf")

    # Arcs whose ends lie closer together than single precision tells apart at their size: a
    # sliver of 0.000115 degrees of radius 5 at Z -500, one of radius 500 (its ends differ in
    # single precision, its angles do not), and an arc of nearly a whole turn of radius 500.
    doc = new(units=4)
    msp = doc.modelspace()
    msp.add_arc(center=(-500, 10), radius=5, start_angle=90, end_angle=90.000115)
    msp.add_arc(center=(0, 0), radius=500, start_angle=90, end_angle=90.000115)
    msp.add_arc(center=(0, 0), radius=500, start_angle=0, end_angle=359.9999)
    save(doc, folder, "sliver_arcs.dxf")

    # Arcs whose angles lie millions of turns out: a quarter from -972,000,000 degrees (a
    # whole number of turns) and one from 100,000,010 to -49,999,900 degrees.
    doc = new(units=4)
    msp = doc.modelspace()
    msp.add_arc(center=(0, 0), radius=1000, start_angle=-972000000, end_angle=-971999910)
    msp.add_arc(center=(3000, 0), radius=1000, start_angle=1e8 + 10, end_angle=-5e7 + 100)
    save(doc, folder, "far_angle_arcs.dxf")

    # Arcs whose angles lie whole turns apart, which ezdxf draws as whole circles: 0.000543 to
    # 720.000543 degrees and 94.681577 to -625.318423 degrees (radius 64), as writers give
    # them; then, with a fixed seed, arcs whose angles are whole turns apart and arcs of any two
    # angles, each up to thousands of turns out, some in the mirrored plane (extrusion 0, 0, -1).
    # Whether rounding puts the end a hair before the start or after it, the geometry is what
    # ezdxf draws. Such pairs rarely fall where the rounding of a remainder taken towards zero
    # orders them otherwise than one taken downwards, as ezdxf takes it; the seeded stream is
    # searched for a few of those too. Pairs that ezdxf takes as equal angles (no arc at all)
    # are left out.
    import math
    import random

    def towards_zero(start, end):
        """The sweep from remainders taken towards zero (C's fmod), each angle on its own."""
        s, e = math.fmod(start, 360.0), math.fmod(end, 360.0)
        sweep = math.fmod(e - s, 360.0)
        return sweep + 360.0 if sweep <= 0 else sweep

    def drawn_by_ezdxf(start, end):
        """The sweep ezdxf draws (ConstructionArc.flattening, in the arc's own plane)."""
        s, e = start % 360, end % 360
        return (e + 360 if e <= s else e) - s

    def mirrored(start, end):
        """The same, of the angles as the drawing's side sees a mirrored arc."""
        def turned(a):
            r = math.fmod(180.0 - a, 360.0)
            return r + 360.0 if r < 0 else r
        return towards_zero(turned(end), turned(start))

    doc = new(units=4)
    msp = doc.modelspace()
    msp.add_arc(center=(0, 0), radius=64, start_angle=0.000543, end_angle=720.000543)
    msp.add_arc(center=(200, 0), radius=64, start_angle=94.681577, end_angle=-625.318423)
    rng = random.Random(7910)
    pairs = []
    edges = {False: 0, True: 0}
    while len(pairs) < 24 or min(edges.values()) < 4:
        start = rng.uniform(-360, 360) * 10 ** rng.uniform(-3, 0)
        if rng.random() < 0.5:
            end = start + 360 * rng.randint(-2000, 2000)
        else:
            end = rng.uniform(-360, 360) + 360 * rng.randint(-2000, 2000)
        start += 360 * rng.randint(-2000, 2000)
        flip = rng.random() < 0.25
        if math.isclose(start, end):
            continue
        edge = abs((mirrored if flip else towards_zero)(start, end) - drawn_by_ezdxf(start, end))
        edge = edge > 1e-6
        if len(pairs) >= 24 and not edge:
            continue
        if edge:
            if edges[flip] >= 4:
                continue
            edges[flip] += 1
        pairs.append((start, end, flip))
    for n, (start, end, flip) in enumerate(pairs):
        centre = (400 + 100 * (n % 10), 100 * (n // 10))
        attribs = {"extrusion": (0, 0, -1)} if flip else {}
        msp.add_arc(center=centre, radius=rng.uniform(1, 40), start_angle=start, end_angle=end,
                    dxfattribs=attribs)
    # In a folder of their own: ezdxf's points of so many whole circles make megabytes, which
    # the fuzz target's replay of the drawings' folder would read over and over.
    arcs = os.path.join(folder, "arcs")
    os.makedirs(arcs, exist_ok=True)
    save(doc, arcs, "whole_turn_arcs.dxf")
    dxf_geometry.write(ezdxf.readfile(os.path.join(arcs, "whole_turn_arcs.dxf")),
                       os.path.join(arcs, "whole_turn_arcs.geom"))

    # Whole circles as CAD programs write them, a start and that start plus 360 in decimals
    # (10.1 and 370.1 reduce to 10.1 and 10.100000000000023): five of radius 10 mm, 20 to 120 mm
    # from the origin, which ezdxf's drawing shows as five whole circles.
    doc = new(units=4)
    msp = doc.modelspace()
    for n, start in enumerate((0.0, 10.1, 123.456, 213.7, 94.681577)):
        msp.add_arc(center=(20 + 25 * n, -10), radius=10, start_angle=start,
                    end_angle=float("%r" % (start + 360)))
    save(doc, arcs, "whole_circles_in_decimals.dxf")
    dxf_geometry.write(ezdxf.readfile(os.path.join(arcs, "whole_circles_in_decimals.dxf")),
                       os.path.join(arcs, "whole_circles_in_decimals.geom"))
    # Every start angle in tenths, written with its start plus 360 as a writer writes both, is
    # a whole circle to ezdxf's drawing: the tests build such drawings themselves and hold
    # them to the whole circle.
    from ezdxf.math import arc_angle_span_rad
    for tenth in range(3600):
        start = float("%.1f" % (tenth / 10))
        end = float("%.1f" % (tenth / 10 + 360))
        assert arc_angle_span_rad(math.radians(start), math.radians(end)) == math.tau, start

    # Drawings whose units only $MEASUREMENT gives: millimetres, then inches.
    for name, measurement in (("measurement_mm.dxf", 1), ("measurement_inch.dxf", 0)):
        doc = ezdxf.new("R2000")
        del doc.header["$INSUNITS"]
        doc.header["$MEASUREMENT"] = measurement
        doc.modelspace().add_line((0, 0), (-25, 0))
        save(doc, folder, name)

    # A millimetre shaft 100 long, 10 from the axis.
    doc = new(units=4)
    msp = doc.modelspace()
    msp.add_line((0, 0), (0, -10))
    msp.add_line((0, -10), (100, -10))
    msp.add_line((100, -10), (100, 0))
    save(doc, folder, "millimetre_shaft.dxf")

    # A polyface mesh and a 3 x 3 polygon mesh beside a line, as modelling programs export
    # their bodies.
    doc = new()
    msp = doc.modelspace()
    msp.add_line((0, 0), (2, 0))
    face = msp.add_polyface()
    face.append_face([(5, 5, 0), (6, 5, 0), (6, 6, 1), (5, 6, 1)])
    mesh = msp.add_polymesh((3, 3))
    for i in range(3):
        for j in range(3):
            mesh.set_mesh_vertex((i, j), (10 + i, 10 + j, i * j))
    save(doc, folder, "meshes.dxf")

    # A block placed as rectangular arrays, as CAD programs write them (INSERT groups 70/71
    # and 44/45): 2 x 2 copies, and 3 x 2 copies turned by 30 degrees and doubled along x (the
    # spacings run along the turned axes, unscaled).
    doc = new()
    peg = doc.blocks.new(name="PEG", base_point=(0, 0))
    peg.add_line((0, 0), (1, 0))
    peg.add_line((0, 0), (0, 0.5))
    peg.add_circle((0.5, 0.25), 0.1)
    msp = doc.modelspace()
    msp.add_line((-2, 0), (-1, 0))
    msp.add_blockref("PEG", (0, 0), dxfattribs={
        "column_count": 2, "row_count": 2, "column_spacing": 3, "row_spacing": 2})
    msp.add_blockref("PEG", (10, 5), dxfattribs={
        "rotation": 30, "xscale": 2, "column_count": 3, "row_count": 2, "column_spacing": 4,
        "row_spacing": 3})
    save(doc, folder, "insert_array.dxf")

    # Inserts of a mirrored part, in the plane facing away from the viewer (extrusion 0, 0, -1)
    # as a CAD mirror writes them: a key at (10, 0), which the drawing shows at x -10 to -13; a
    # turned, scaled array of it; and a block that holds a mirrored key, placed as it is and
    # mirrored itself.
    doc = new()
    mirrored = {"extrusion": (0, 0, -1)}
    key = doc.blocks.new(name="KEY", base_point=(0, 0))
    key.add_line((0, 0), (3, 0))
    key.add_line((0, 0), (0, 1))
    key.add_arc(center=(2, 0), radius=0.5, start_angle=0, end_angle=90)
    holder = doc.blocks.new(name="HOLDER", base_point=(1, 0))
    holder.add_line((1, 0), (1, -1))
    holder.add_blockref("KEY", (5, 0), dxfattribs=mirrored)
    msp = doc.modelspace()
    msp.add_line((0, -2), (1, -2))
    msp.add_blockref("KEY", (10, 0), dxfattribs=mirrored)
    msp.add_blockref("KEY", (0, 5), dxfattribs=dict(mirrored, rotation=30, xscale=2,
                                                    column_count=2, column_spacing=4))
    msp.add_blockref("HOLDER", (20, 10))
    msp.add_blockref("HOLDER", (20, -10), dxfattribs=mirrored)
    save(doc, folder, "mirrored_insert.dxf")

    # A line of 50 mm and an arc of 10 mm radius in a drawing in metres; the header's
    # $MEASUREMENT says inches, as some writers leave it.
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 6
    doc.header["$MEASUREMENT"] = 0
    msp = doc.modelspace()
    msp.add_line((0, 0), (-0.05, 0))
    msp.add_arc(center=(-0.06, 0), radius=0.01, start_angle=90, end_angle=180)
    save(doc, folder, "metres.dxf")

    # A public drawing's half circle in metres: centre (161.96361333, 215.6609198), radius
    # 7.82484988, from 90 to 270 degrees, and the same half circle with its centre at x 0, 12.5,
    # 50 and 400; then all five as a drawing in millimetres holds them once converted (x
    # 161963.61333 and so on). A line a metre long ends where the first begins, so that the
    # first is cut from its start as the public drawing's is.
    for name, code, scale in (("half_circles_metres.dxf", 6, 1.0),
                              ("half_circles_millimetres.dxf", 4, 1000.0)):
        doc = ezdxf.new("R2000")
        doc.header["$INSUNITS"] = code
        doc.header["$MEASUREMENT"] = 1
        msp = doc.modelspace()
        top = (161.96361333 * scale, (215.6609198 + 7.82484988) * scale)
        msp.add_line((top[0], top[1] + scale), top)
        for x in (161.96361333, 0, 12.5, 50, 400):
            msp.add_arc(center=(x * scale, 215.6609198 * scale), radius=7.82484988 * scale,
                        start_angle=90, end_angle=270)
        save(doc, folder, name)

    # The worked example as other writers store text: with a UTF-8 byte-order mark, with CR
    # alone ending each line, and in UTF-16 with and without its byte-order mark.
    reencode(folder, "worked_example.dxf", "utf8_bom.dxf", lambda d: b"\xef\xbb\xbf" + d)
    reencode(folder, "worked_example.dxf", "cr_only.dxf",
             lambda d: d.replace(b"\r\n", b"\n").replace(b"\n", b"\r"))
    reencode(folder, "worked_example.dxf", "utf16_bom.dxf",
             lambda d: d.decode("ascii").encode("utf-16"))
    reencode(folder, "worked_example.dxf", "utf16_no_bom.dxf",
             lambda d: d.decode("ascii").encode("utf-16-le"))


def header_closed_early(folder, name):
    """Rewrites a drawing as older writers wrote their headers: the section closed after
    $HANDSEED, the header's other variables following it outside any section and closed by a
    second ENDSEC."""
    path = os.path.join(folder, name)
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    pairs = [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    end = next(i for i, (c, v) in enumerate(pairs) if c.strip() == "0" and v == "ENDSEC")
    first = 2  # after "0 SECTION" and "2 HEADER"
    variables = []
    for i in range(first, end):
        if pairs[i][0].strip() == "9":
            variables.append(i)
    variables.append(end)
    groups = {}
    for k in range(len(variables) - 1):
        groups[pairs[variables[k]][1]] = pairs[variables[k]:variables[k + 1]]
    inside = groups.pop("$ACADVER") + groups.pop("$HANDSEED")
    outside = [p for name_ in groups for p in groups[name_]]
    rewritten = pairs[:first] + inside + [pairs[end]] + outside + [pairs[end]] + pairs[end + 1:]
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(c + "\n" + v + "\n" for c, v in rewritten))


def older_writers(folder):
    """Drawings as older writers built on dxflib wrote them: their header closed after
    $HANDSEED, its other variables ($DIMASZ, $INSUNITS, ...) outside any section. A turned
    part in millimetres (R2000: lines, arcs, a circle, a light polyline) and a screw (R12,
    which has no units: lines, arcs, circles, an old-style polyline). What ezdxf makes of each is written
    from the drawing before its header is rewritten: ezdxf reads the rewritten header as no
    writer meant it."""
    doc = new(units=4)
    msp = doc.modelspace()
    msp.add_line((0, 0), (0, -12))
    msp.add_line((0, -12), (30, -12))
    msp.add_arc(center=(30, -11), radius=1, start_angle=270, end_angle=360)
    msp.add_line((31, -11), (31, 0))
    msp.add_lwpolyline([(40, 0), (40, -9), (55, -9, 0, 0, 0), (60, -5), (60, 0)])
    msp.add_circle((20, -20), 1)
    msp.add_arc(center=(70, -6), radius=0.8, start_angle=180, end_angle=270)
    part = (doc, "older_writer_turned_part")

    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    msp.add_line((0, -0.25), (1.5, -0.25))
    for k in range(6):
        z = 0.1 + 0.2 * k
        msp.add_arc(center=(z + 0.05, -0.25), radius=0.05, start_angle=180, end_angle=360)
    msp.add_polyline2d([(1.5, -0.25), (1.5, -0.45), (1.9, -0.45), (1.9, 0)])
    msp.add_circle((1.7, -0.35), 0.05)
    msp.add_circle((2.5, -0.35), 0.1)
    screw = (doc, "older_writer_screw")

    for doc, name in (part, screw):
        save(doc, folder, name + ".dxf")
        base = os.path.join(folder, name)
        # As ezdxf reads the file, not as it holds the document: an R12 file has no $INSUNITS.
        written = ezdxf.readfile(base + ".dxf")
        dxf_geometry.write(written, base + ".geom")
        dxf_geometry.write_view(written, base + ".view")
        header_closed_early(folder, name + ".dxf")


def write_boxes(path, placed):
    """The box ezdxf gives each text: "name x0 y0 x1 y1", one a line."""
    from ezdxf.disassemble import make_primitive
    with open(path, "w") as boxes:
        for name, text in placed:
            points = list(make_primitive(text).vertices())
            xs = [p.x for p in points]
            ys = [p.y for p in points]
            boxes.write("%s %.6f %.6f %.6f %.6f\n" % (name, min(xs), min(ys), max(xs), max(ys)))


def view(folder):
    """Drawings of what the window's view draws in another plane or leaves out."""
    # The letter R at (10, 5) of the drawing's plane, and of the mirrored plane facing away
    # from the viewer (extrusion 0, 0, -1), which the drawing shows at (-10, 5), mirrored; one
    # of a plane standing upright on the drawing's (extrusion 1, 0, 0) has no place in it.
    for name, attribs in (("text_plain.dxf", {}),
                          ("text_mirrored.dxf", {"extrusion": (0, 0, -1)}),
                          ("text_tilted.dxf", {"extrusion": (1, 0, 0)})):
        doc = new()
        doc.modelspace().add_text("R", dxfattribs=dict(attribs, insert=(10, 5), height=1))
        save(doc, folder, name)

    # Texts placed every way a TEXT can be placed, one per row 100 units apart, and an insert's
    # attributes (one visible, one invisible); beside the drawing, the box ezdxf gives each
    # visible text: "name x0 y0 x1 y1".
    from ezdxf.enums import TextEntityAlignment as Align
    doc = new()
    msp = doc.modelspace()
    placed = []
    rows = (("plain", 0, Align.LEFT, False),
            ("backward", 2, Align.LEFT, False),
            ("upside_down", 4, Align.LEFT, False),
            ("backward_upside_down", 6, Align.LEFT, False),
            ("aligned", 0, Align.ALIGNED, True),
            ("fit", 0, Align.FIT, True),
            ("backward_aligned", 2, Align.ALIGNED, True),
            ("center", 0, Align.CENTER, False),
            ("middle", 0, Align.MIDDLE, False),
            ("right", 0, Align.RIGHT, False),
            ("backward_right", 2, Align.RIGHT, False),
            ("top_left", 0, Align.TOP_LEFT, False),
            ("bottom_center", 0, Align.BOTTOM_CENTER, False),
            ("wide", 0, Align.LEFT, False),
            ("aligned_wide", 0, Align.ALIGNED, True))
    for row, (name, flags, align, spanned) in enumerate(rows):
        y = -100 * row
        attribs = {"height": 1, "text_generation_flag": flags}
        if name in ("wide", "aligned_wide"):
            attribs["width"] = 3
        text = msp.add_text("SHAFT", dxfattribs=attribs)
        if spanned:
            text.set_placement((0, y), (12, y), align=align)
        elif align == Align.LEFT:
            text.set_placement((0, y), align=align)
        else:
            text.set_placement((5, y), align=align)
        placed.append((name, text))
    block = doc.blocks.new(name="TAG")
    block.add_attdef("PART", insert=(0, 0), dxfattribs={"height": 1})
    block.add_attdef("HIDDEN", insert=(0, 30), dxfattribs={"height": 1, "flags": 1})
    insert = msp.add_blockref("TAG", (0, -100 * len(rows)))
    insert.add_auto_attribs({"PART": "PART-42", "HIDDEN": "SECRET"})
    for attrib in insert.attribs:
        if attrib.dxf.tag == "PART":
            attrib.set_placement((5, -100 * len(rows)), align=Align.MIDDLE_CENTER)
            placed.append(("attribute", attrib))
    # An attribute justified (right, middle) without its alignment point, as some writers leave
    # it: placed at its insertion point.
    insert = msp.add_blockref("TAG", (0, -100 * (len(rows) + 1)))
    insert.add_auto_attribs({"PART": "PART-43"})
    for attrib in insert.attribs:
        if attrib.dxf.tag == "PART":
            attrib.dxf.insert = (50, -100 * (len(rows) + 1))
            attrib.dxf.halign = 2
            attrib.dxf.valign = 2
            attrib.dxf.discard("align_point")
            placed.append(("attribute_unaligned", attrib))
    save(doc, folder, "texts_placed.dxf")
    write_boxes(os.path.join(folder, "texts_placed.boxes"), placed)

    # An insert's attributes justified every way, and one of many lines, as later versions
    # write them (R2018): their attribute subclass gives groups 71 (the attribute's type) and 72
    # of its own after the text's flags and justification. Beside it the box ezdxf gives each.
    doc = ezdxf.new("R2018")
    doc.header["$INSUNITS"] = 1
    msp = doc.modelspace()
    doc.blocks.new(name="TITLE").add_line((0, 1000), (10, 1000))
    insert = msp.add_blockref("TITLE", (0, 0))
    placed = []
    rows = (("left", Align.LEFT), ("center", Align.CENTER), ("right", Align.RIGHT),
            ("middle", Align.MIDDLE), ("top_left", Align.TOP_LEFT),
            ("top_right", Align.TOP_RIGHT), ("middle_center", Align.MIDDLE_CENTER),
            ("bottom_right", Align.BOTTOM_RIGHT), ("aligned", Align.ALIGNED),
            ("fit", Align.FIT))
    for row, (name, align) in enumerate(rows):
        y = -100 * row
        attrib = insert.add_attrib(name.upper(), "SHAFT", (0, y), dxfattribs={"height": 1})
        if align in (Align.ALIGNED, Align.FIT):
            attrib.set_placement((0, y), (12, y), align=align)
        else:
            attrib.set_placement((5, y), align=align)
        placed.append(("attribute_" + name, attrib))
    from ezdxf.entities import MText
    y = -100 * len(rows)
    attrib = insert.add_attrib("NOTE", "FIRST LINE", (0, y), dxfattribs={"height": 1})
    lines = MText.new(dxfattribs={"insert": (0, y), "char_height": 1})
    lines.text = "FIRST LINE\\PSECOND LINE"
    attrib.embed_mtext(lines)
    placed.append(("attribute_multiline", attrib))
    save(doc, folder, "attributes_r2018.dxf")
    write_boxes(os.path.join(folder, "attributes_r2018.boxes"), placed)

    # Texts with the codes a drawing writes for the diameter, degree, plus-or-minus and percent
    # signs, each above its twin with the signs themselves; a note that starts with 42 blanks
    # and ends with 3. Beside the drawing, the text ezdxf reads of each, in the drawing's order.
    # Written as a later version (UTF-8), so that the signs of the twins are read as written.
    import json
    doc = ezdxf.new("R2018")
    doc.header["$INSUNITS"] = 1
    doc.header["$MEASUREMENT"] = 0
    msp = doc.modelspace()
    rows = (("diameter", "%%c25 h7", "\u00d825 h7"), ("degree", "30%%d", "30\u00b0"),
            ("plus_minus", "%%p0.02", "\u00b10.02"), ("upper_case", "%%C6 %%D %%P", "\u00d86 \u00b0 \u00b1"),
            ("percent", "100%%%", "100%"))
    for row, (name, coded, signs) in enumerate(rows):
        msp.add_text(coded, dxfattribs={"insert": (0, -200 * row), "height": 1})
        msp.add_text(signs, dxfattribs={"insert": (0, -200 * row - 100), "height": 1})
    note = " " * 42 + "NOTE" + " " * 3
    msp.add_text(note, dxfattribs={"insert": (0, -200 * len(rows)), "height": 1})
    save(doc, folder, "texts_signs.dxf")
    from ezdxf.tools.text import plain_text
    read = ezdxf.readfile(os.path.join(folder, "texts_signs.dxf"))
    texts = [plain_text(t.dxf.text) for t in read.modelspace().query("TEXT")]
    assert texts[-1] == note
    with open(os.path.join(folder, "texts_signs.json"), "w", encoding="utf-8") as f:
        json.dump(texts, f, ensure_ascii=True)

    # Texts of drawings older than the UTF-8 versions, written in the code page their header
    # names: Windows-1252 (R12 and R2000) with its own signs, and Windows-1251. Beside them, the
    # texts ezdxf reads of each.
    pages = {}
    for name, version, encoding, text in (
            ("texts_r12_cp1252.dxf", "R12", None, "\u00d825 \u00b10.02 \u00bd\" 30\u00b0 \u2013 \u20ac5 Stra\u00dfe"),
            ("texts_r2000_cp1252.dxf", "R2000", None, "\u00d825 \u00b10.02 \u00bd\" 30\u00b0 \u2013 \u20ac5 Stra\u00dfe"),
            ("texts_r2000_cp1251.dxf", "R2000", "cp1251", "\u0420\u0435\u0437\u0435\u0446 \u2116 2")):
        doc = ezdxf.new(version)
        if encoding:
            doc.encoding = encoding
        doc.modelspace().add_text(text, dxfattribs={"insert": (0, 0), "height": 1})
        save(doc, folder, name)
        read = ezdxf.readfile(os.path.join(folder, name))
        pages[name] = [plain_text(t.dxf.text) for t in read.modelspace().query("TEXT")]
        assert pages[name] == [text], pages[name]
    with open(os.path.join(folder, "texts_code_pages.json"), "w", encoding="utf-8") as f:
        json.dump(pages, f, ensure_ascii=True)

    # A note of 3,003 characters, and beneath it its first 1,001.
    doc = new()
    msp = doc.modelspace()
    note = "SHAFT " * 500 + "END"
    msp.add_text(note, dxfattribs={"insert": (0, 0), "height": 1})
    msp.add_text(note[:1001], dxfattribs={"insert": (0, -100), "height": 1})
    save(doc, folder, "long_text.dxf")

    # Drawings of one kind of entity each that the view does not draw.
    def ellipse(msp):
        msp.add_ellipse((0, 0), major_axis=(2, 0), ratio=0.5)

    def spline(msp):
        msp.add_spline([(0, 0), (1, 1), (2, 0), (3, 1)])

    def hatch(msp):
        msp.add_hatch().paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)

    def solid(msp):
        msp.add_solid([(0, 0), (1, 0), (1, 1)])

    def face(msp):
        msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0)])

    def dimension(msp):
        msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(3, 0)).render()

    def tilted_insert(msp):
        msp.doc.blocks.new(name="PEG").add_line((0, 0), (1, 0))
        msp.add_blockref("PEG", (0, 0), dxfattribs={"extrusion": (0, 1, 0)})

    for name, add in (("only_ellipse.dxf", ellipse), ("only_spline.dxf", spline),
                      ("only_hatch.dxf", hatch), ("only_solid.dxf", solid),
                      ("only_3dface.dxf", face), ("only_dimension.dxf", dimension),
                      ("tilted_insert.dxf", tilted_insert)):
        doc = ezdxf.new("R2000", setup=name == "only_dimension.dxf")
        doc.header["$INSUNITS"] = 1
        add(doc.modelspace())
        save(doc, folder, name)


def geometry(folder):
    for path in glob.glob(os.path.join(folder, "*.dxf")):
        name = os.path.basename(path)
        if name.startswith(("utf16", "utf8", "cr_only")):
            path = os.path.join(folder, "worked_example.dxf")
        if name.startswith("older_writer"):
            continue  # their geometry is ezdxf's of the drawing before its header was rewritten
        try:
            doc = ezdxf.readfile(path)
        except ezdxf.DXFStructureError:
            continue  # the drawings that lack a value on purpose
        base = os.path.join(folder, os.path.splitext(name)[0])
        dxf_geometry.write(doc, base + ".geom")
        # Only the views a test holds the window's view against: a view's arcs are points a
        # millionth of a unit apart, megabytes for an arc of metres, and the fuzz target's
        # replay reads every file of the folder.
        if name in ("insert_array.dxf", "meshes.dxf", "mirrored_insert.dxf"):
            dxf_geometry.write_view(doc, base + ".view")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
