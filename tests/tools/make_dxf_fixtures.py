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


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
