# Reads DXF files with ezdxf and prints, one line per file, what the planner's outline import
# keeps of it: straight segments (every LINE; one per pair of consecutive
# vertices of a POLYLINE and of a LWPOLYLINE of constant width), triangles
# (two per 3DFACE), then the other entity kinds of the drawing's layouts and
# blocks, which the import passes over.
import sys

import ezdxf

KEPT = {"LINE", "3DFACE", "POLYLINE", "LWPOLYLINE"}

def counts(path):
    doc = ezdxf.readfile(path)
    segments = 0
    triangles = 0
    skipped = set()
    for block in doc.blocks:
        for entity in block:
            kind = entity.dxftype()
            if kind == "LINE":
                segments += 1
            elif kind == "3DFACE":
                triangles += 2
            elif kind == "POLYLINE":
                segments += max(len(entity.vertices) - 1, 0)
            elif kind == "LWPOLYLINE":
                if entity.dxf.hasattr("const_width"):
                    segments += max(len(entity) - 1, 0)
            else:
                skipped.add(kind)
    return "%d %d %s" % (segments, triangles, ",".join(sorted(skipped)))


for path in sys.argv[1:]:
    print(counts(path))
