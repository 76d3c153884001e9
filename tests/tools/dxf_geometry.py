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
"""
import io
import math
import os
import sys

from ezdxf import recover


def tilted(entity):
    """An entity whose own plane is not the drawing's (its extrusion is not +-Z)."""
    if not entity.dxf.hasattr("extrusion"):
        return False
    x, y, z = entity.dxf.extrusion
    length = math.sqrt(x * x + y * y + z * z)
    return length == 0 or abs(x) > 1e-9 * length or abs(y) > 1e-9 * length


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
            points = list(e.flattening(max(radius * 1e-6, 1e-9)))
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


def write(doc, out_path):
    paths, unconverted, paper = describe(doc)
    with open(out_path, "w", encoding="ascii") as f:
        for radius, points in paths:
            f.write("path %r %s\n" % (radius, " ".join("%r %r" % (p[0], p[1]) for p in points)))
        for kind in unconverted:
            f.write("unconverted %s\n" % kind)
        f.write("paper %d\n" % paper)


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
