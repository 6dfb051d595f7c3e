#!/usr/bin/env python3
"""Writes the model files the loader tests read, from the three formats' layouts alone.

Usage: model_files.py OUTPUT_FOLDER
"""
import os
import struct
import sys

# A tetrahedron: four corners, four outward counter-clockwise faces.
TETRA_POINTS = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)]
TETRA_FACES = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]


def y3d(index_kind, floats, vertex_count, index_count):
    settings = struct.pack("<ii11iiBBBBi", 1, floats, 3, floats - 3, *([0] * 9), 0, 0, 0, 1, 0, 0)
    assert len(settings) == 64
    header = b"Y3D" + struct.pack("<i", index_kind) + settings + struct.pack("<II", vertex_count, index_count)
    vertices = struct.pack("<%df" % (vertex_count * floats), *[0.5 * i for i in range(vertex_count * floats)])
    indices = [0, 1, 2, 2, 3, 0][:index_count]
    packed = struct.pack("<%d%s" % (index_count, "H" if index_kind == 2 else "I"), *indices)
    return header + vertices + packed


def ply(properties, vertices, faces, leading=None):
    """Faces are written with their corner count first, or with `leading` in its place."""
    lines = ["ply", "format ascii 1.0", "comment made by the loader tests",
             "element vertex %d" % len(vertices)]
    lines += ["property %s %s" % p for p in properties]
    lines += ["element face %d" % len(faces), "property list uchar int vertex_indices", "end_header"]
    lines += [" ".join(str(v) for v in vertex) for vertex in vertices]
    lines += ["%d %s" % (leading or len(face), " ".join(str(i) for i in face)) for face in faces]
    return ("\n".join(lines) + "\n").encode("ascii")


def chunk(identifier, body):
    return struct.pack("<HI", identifier, 6 + len(body)) + body


def vertex_list(points):
    return chunk(0x4110, struct.pack("<H", len(points)) + b"".join(struct.pack("<3f", *p) for p in points))


def face_list(faces):
    return chunk(0x4120, struct.pack("<H", len(faces)) + b"".join(struct.pack("<4H", *f, 0) for f in faces))


def studio(points, face_lists, name=b"mesh"):
    mesh = chunk(0x4100, vertex_list(points) + b"".join(face_list(f) for f in face_lists))
    named = chunk(0x4000, name + b"\0" + mesh)
    return chunk(0x4D4D, chunk(0x3D3D, named))


FILES = {
    "kind2.y3d": y3d(2, 5, 4, 6),
    "kind1.y3d": y3d(1, 5, 4, 6),
    "colour.ply": ply([("float", "x"), ("float", "y"), ("float", "z"),
                       ("uchar", "red"), ("uchar", "green"), ("uchar", "blue")],
                      [(0, 0, 0, 255, 0, 51), (1, 0, 0, 0, 255, 0), (0, 1, 0, 0, 0, 255)], [(0, 1, 2)]),
    "double.ply": ply([("float", "x"), ("double", "y"), ("float", "z")], [(1, 2, 3), (4, 5, 6), (7, 8, 9)],
                      [(2, 1, 0)], leading=9),
    "two-lists.3ds": studio([(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0)], [[(0, 1, 2)], [(1, 3, 2)]]),
    "tetra.ply": ply([("float", "x"), ("float", "y"), ("float", "z")], TETRA_POINTS, TETRA_FACES),
    "tetra.3ds": studio(TETRA_POINTS, [TETRA_FACES]),
}

if __name__ == "__main__":
    for name, content in FILES.items():
        with open(os.path.join(sys.argv[1], name), "wb") as out:
            out.write(content)
