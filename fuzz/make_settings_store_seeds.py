#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_settings_store: stores as the game writes them (same table, WAL
journal), one with changes still waiting in its WAL file, and damaged copies of both.

Each seed is what the fuzz target reads: a 4-byte little-endian length L, then L bytes of the
settings file, then the bytes of its WAL file (none when nothing follows).

    fuzz/make_settings_store_seeds.py fuzz/corpus/fuzz_settings_store
"""
import os
import shutil
import sqlite3
import struct
import sys
import tempfile

CREATE = ("CREATE TABLE IF NOT EXISTS settings ( key TEXT PRIMARY KEY NOT NULL,"
          " kind TEXT NOT NULL CHECK (kind IN ('int', 'text')), int_value INTEGER, text_value TEXT)")
EMPTY = "99+E+E+E+99+99+99"
LEVEL20 = ("99+PushPull;0;1;False;1;6;12.18*PushPull;240;2;True;1;4.62;14.57*PushPull;120;3;True;1;"
           "7.38;14.57+E+E+7+99+99")


def rows_first_start():
    rows = []
    for n in range(1, 122):
        rows.append((f"Level-{n}", "text", None, LEVEL20 if n == 20 else EMPTY))
        rows.append((f"L-{n}", "int", 0, None))
    rows.append(("currentSoundVolume", "int", 80, None))
    return rows


def rows_small():
    return [("Level-1", "text", None, "3+PushPull;0;1;True;1;6;9+E+E+3+99+99+" + "0" * 32),
            ("L-1", "int", 1, None), ("Level-14", "text", None, EMPTY),
            ("currentSoundVolume", "int", -5, None), ("empty", "text", None, "")]


def make_store(path, rows, keep_wal=False):
    """Returns (file bytes, WAL bytes). With keep_wal the last rows stay in the WAL."""
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=FULL")
    db.execute("PRAGMA wal_autocheckpoint=0")
    db.execute(CREATE)
    split = len(rows) // 2 if keep_wal else len(rows)
    db.execute("BEGIN IMMEDIATE")
    db.executemany("INSERT OR REPLACE INTO settings VALUES (?, ?, ?, ?)", rows[:split])
    db.execute("COMMIT")
    if keep_wal:
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        db.execute("BEGIN IMMEDIATE")
        db.executemany("INSERT OR REPLACE INTO settings VALUES (?, ?, ?, ?)", rows[split:])
        db.execute("DELETE FROM settings WHERE key = 'L-1'")
        db.execute("COMMIT")
        main = open(path, "rb").read()
        wal = open(path + "-wal", "rb").read()
        db.close()
        return main, wal
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()
    return open(path, "rb").read(), b""


def seed(out_dir, name, main, wal=b""):
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(struct.pack("<I", len(main)) + main + wal)


def flipped(data, offset, count=16):
    data = bytearray(data)
    for i in range(offset, min(offset + count, len(data))):
        data[i] ^= 0x5A
    return bytes(data)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        first, _ = make_store(os.path.join(work, "a.sqlite3"), rows_first_start())
        small, _ = make_store(os.path.join(work, "b.sqlite3"), rows_small())
        base, wal = make_store(os.path.join(work, "c.sqlite3"), rows_small() + rows_first_start()[:40], True)
        empty_db = sqlite3.connect(os.path.join(work, "d.sqlite3"))
        empty_db.execute("PRAGMA user_version = 3")
        empty_db.close()
        empty = open(os.path.join(work, "d.sqlite3"), "rb").read()

        seed(out_dir, "first_start", first)
        seed(out_dir, "small", small)
        seed(out_dir, "with_wal", base, wal)
        seed(out_dir, "empty_database", empty)
        seed(out_dir, "nothing", b"")
        seed(out_dir, "text_file", b"my notes, not a database\n")
        # Damage: a cut file, a cut WAL, a page of zeros, a bad header, a WAL of another file.
        seed(out_dir, "truncated", first[: len(first) // 2])
        seed(out_dir, "header_only", first[:100])
        seed(out_dir, "wal_truncated", base, wal[: len(wal) // 2])
        seed(out_dir, "wal_bad_checksum", base, flipped(wal, 32 + 24 + 100))
        seed(out_dir, "wal_bad_salt", base, flipped(wal, 16, 8))
        seed(out_dir, "wal_without_file", b"", wal)
        zeroed = bytearray(first)
        zeroed[4096:8192] = bytes(4096)
        seed(out_dir, "zeroed_page", bytes(zeroed))
        seed(out_dir, "bad_page_size", first[:16] + b"\x00\x03" + first[18:])
        seed(out_dir, "flipped_schema", flipped(first, 100 + 8, 64))
        foreign = os.path.join(work, "e.sqlite3")
        fdb = sqlite3.connect(foreign)
        fdb.execute("CREATE TABLE settings (a, b)")
        fdb.execute("INSERT INTO settings VALUES (1, 2)")
        fdb.commit()
        fdb.close()
        seed(out_dir, "foreign_table", open(foreign, "rb").read())
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
