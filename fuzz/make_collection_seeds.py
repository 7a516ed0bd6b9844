#!/usr/bin/env python3
"""Writes the seeds of collection_fuzz: stream forms of a sorted string list and a collection."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "collection")
os.makedirs(here, exist_ok=True)


def rec(s: bytes) -> bytes:
    return struct.pack("<H", len(s)) + s


strings = [b"alpha", b"Beta", "Höhe".encode()]
sorted_list = struct.pack("<HHHH", 1003, len(strings), 10, 10) + b"".join(rec(s) for s in strings) + b"\0"
collection = struct.pack("<HHH", 2, 4, 4) + struct.pack("<H", 1003) + rec(b"x") + struct.pack("<H", 0)
with open(os.path.join(here, "sorted_list"), "wb") as f:
    f.write(sorted_list)
with open(os.path.join(here, "collection"), "wb") as f:
    f.write(collection)
