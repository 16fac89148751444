#!/usr/bin/env python3
"""Builds the fuzz seed corpora from the test fixtures.

fuzz_bank_load seeds: each PELNAM fixture with each PELDAT fixture of the
same folder, as the target reads them (two bytes giving PELNAM's length,
then PELNAM, then PELDAT). fuzz_fields seeds: the fixture files themselves.
fuzz_namelist seeds: the FDS and CFAST input fixtures.
Run from anywhere; it rewrites fuzz/corpus/bank_load, fuzz/corpus/fields and
fuzz/corpus/namelist with files named after the fixtures. The
fuzz_import_table seeds in fuzz/corpus/import_table (two bytes of read size
and bounds, then a table) are written by hand and left alone.
"""
import pathlib
import struct

root = pathlib.Path(__file__).resolve().parent.parent
fixtures = root / "tests" / "fixtures"
corpus = root / "fuzz" / "corpus"

for folder in ("bank_load", "fields", "namelist"):
    (corpus / folder).mkdir(parents=True, exist_ok=True)

for directory in sorted(p for p in fixtures.rglob("*") if p.is_dir()):
    names = sorted(directory.glob("PELNAM*"))
    values = sorted(directory.glob("PELDAT*"))
    for name in names:
        for value in values:
            nam, dat = name.read_bytes(), value.read_bytes()
            if len(nam) > 0xFFFF or len(nam) + len(dat) > 64 * 1024:
                continue
            seed = f"{directory.name}-{name.name}+{value.name}"
            (corpus / "bank_load" / seed).write_bytes(struct.pack(">H", len(nam)) + nam + dat)
    for f in names + values:
        data = f.read_bytes()
        if len(data) <= 64 * 1024:
            (corpus / "fields" / f"{directory.name}-{f.name}").write_bytes(data)

# fuzz_namelist seeds: each model input fixture, handed over 64 bytes at a
# time (the first byte of a seed gives the chunk size less one).
for f in sorted((fixtures / "namelist").glob("*")):
    data = f.read_bytes()
    if len(data) <= 64 * 1024:
        (corpus / "namelist" / f.name).write_bytes(bytes([63]) + data)
