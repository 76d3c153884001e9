#!/usr/bin/python3
"""Writes what ezdxf makes of a drawing, for the tests that check a converted program's path.

Usage: dxf_geometry.py <output folder> <drawing.dxf>...
For each drawing, <output folder>/<name>.geom holds, one item a line:
  path <radius> <x> <y> <x> <y> ...   a model-space entity the import cuts, as the points of its
                                      path in world coordinates (an arc by points on it, a
                                      millionth of its radius apart from its chords; a
                                      polyline by its vertices, since the import cuts bulges as
                                      chords); radius is the arc's, 0 for straight segments
  unconverted <TYPE>                  a type of model-space entity the import lists as not
                                      converted
  paper <count>                       entities on the active layout's sheet (paper space)
  units <code>                        the drawing's $INSUNITS when it is a length unit other
                                      than inches and millimetres: the points are then in
                                      inches (imperial units) or millimetres (metric ones)

write_view() writes what the drawing shows, one model-space line, arc or circle a line, polylines
and inserts exploded (every copy of an array, in the insert's plane), meshes left out:
  shape <x> <y> <x> <y> ...           points along it in world coordinates, a millionth of a
                                      unit apart from their chords
"""
import io
import math
import os
import sys

from ezdxf import recover, units
from ezdxf.math import ConstructionEllipse, arc_angle_span_rad

# The $INSUNITS codes of the imperial length units; the others besides 0, 1 and 4 are metric.
IMPERIAL = {2, 3, 8, 9, 10, 21, 22, 23, 24}


def tilted(entity):
    """An entity whose own plane is not the drawing's (its extrusion is not +-Z)."""
    if not entity.dxf.hasattr("extrusion"):
        return False
    x, y, z = entity.dxf.extrusion
    length = math.sqrt(x * x + y * y + z * z)
    return length == 0 or abs(x) > 1e-9 * length or abs(y) > 1e-9 * length


def arc_points(arc, sagitta):
    """An arc's points as ezdxf's drawing shows it. Angles that name one place of the turn
    (10.1 and 370.1, as writers give a whole circle) are the whole circle there, where the arc's
    own flattening, comparing the reduced angles exactly, can give a sliver."""
    start, end = arc.dxf.start_angle, arc.dxf.end_angle
    if arc_angle_span_rad(math.radians(start), math.radians(end)) != math.tau:
        return list(arc.flattening(sagitta))
    radius = abs(arc.dxf.radius)
    ellipse = ConstructionEllipse.from_arc(center=arc.dxf.center, radius=radius,
                                           extrusion=arc.dxf.extrusion, start_angle=start,
                                           end_angle=start + 360)
    step = 2 * math.acos(1 - min(sagitta / radius, 1.0)) if radius > 0 else math.tau
    count = max(8, int(math.ceil(math.tau / step))) + 1
    first = math.radians(start)
    return list(ellipse.vertices(first + math.tau * i / (count - 1) for i in range(count)))


def polyline_points(entity):
    if entity.dxftype() == "LWPOLYLINE":
        points = list(entity.vertices_in_wcs())
    elif entity.is_2d_polyline:
        points = list(entity.ocs().points_to_wcs(entity.points()))
    else:
        points = list(entity.points())
    if points and entity.is_closed:
        points.append(points[0])
    return points


def has_bulges(entity):
    """A segment of the polyline is an arc (an open polyline's last bulge bends nothing)."""
    if entity.dxftype() == "LWPOLYLINE":
        bulges = [p[0] for p in entity.get_points("b")]
    else:
        bulges = [v.dxf.get("bulge", 0) for v in entity.vertices]
    if not entity.is_closed:
        bulges = bulges[:-1]
    return any(b != 0 for b in bulges)


def describe(doc):
    paths, unconverted = [], []

    def note(text):
        if text not in unconverted:
            unconverted.append(text)

    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "LINE":
            paths.append((0.0, [e.dxf.start, e.dxf.end]))
        elif kind == "ARC" and not tilted(e):
            radius = abs(e.dxf.radius)
            points = arc_points(e, max(radius * 1e-6, 1e-9))
            paths.append((radius, points))
        elif kind in ("LWPOLYLINE", "POLYLINE") and not tilted(e):
            if kind == "POLYLINE" and (e.is_poly_face_mesh or e.is_polygon_mesh):
                note(kind)
                continue
            if has_bulges(e):
                note(kind)
            points = polyline_points(e)
            if points:
                paths.append((0.0, points))
        else:
            note(kind)
    return paths, unconverted, len(doc.active_layout())


def scale_of(doc):
    code = doc.header.get("$INSUNITS", 0)
    if code in (0, 1, 4) or code > 24:
        return code, 1.0
    return code, units.conversion_factor(code, units.IN if code in IMPERIAL else units.MM)


def write(doc, out_path):
    paths, unconverted, paper = describe(doc)
    code, scale = scale_of(doc)
    with open(out_path, "w", encoding="ascii") as f:
        for radius, points in paths:
            f.write("path %r %s\n" % (radius * scale, " ".join(
                "%r %r" % (p[0] * scale, p[1] * scale) for p in points)))
        if scale != 1.0:
            f.write("units %d\n" % code)
        for kind in unconverted:
            f.write("unconverted %s\n" % kind)
        f.write("paper %d\n" % paper)


def shown(entity):
    """What the drawing shows of a model-space entity or one an insert places."""
    kind = entity.dxftype()
    if kind == "INSERT":
        for copy in entity.multi_insert():
            for placed in copy.virtual_entities():
                yield from shown(placed)
    elif kind == "LINE":
        yield [entity.dxf.start, entity.dxf.end]
    elif kind == "ARC":
        yield arc_points(entity, 1e-6)
    elif kind in ("CIRCLE", "ELLIPSE"):  # a circle scaled unevenly is an ellipse
        yield list(entity.flattening(1e-6))
    elif kind == "LWPOLYLINE" or (kind == "POLYLINE" and not (
            entity.is_poly_face_mesh or entity.is_polygon_mesh)):
        for piece in entity.virtual_entities():
            yield from shown(piece)


def write_view(doc, out_path):
    with open(out_path, "w", encoding="ascii") as f:
        for e in doc.modelspace():
            for points in shown(e):
                f.write("shape %s\n" % " ".join("%r %r" % (p[0], p[1]) for p in points))


def main(folder, drawings):
    os.makedirs(folder, exist_ok=True)
    for drawing in drawings:
        name = os.path.splitext(os.path.basename(drawing))[0]
        # The recovering reader takes drawings that other programs wrote loosely (layer names
        # that are no valid names, for one) as they are. Texts do not matter here: their
        # "\U+" escapes, which some writers break across lines, are made plain.
        with open(drawing, "rb") as f:
            data = f.read().replace(b"\\U+", b"U+")
        doc, _ = recover.read(io.BytesIO(data))
        write(doc, os.path.join(folder, name + ".geom"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
