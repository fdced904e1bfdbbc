#!/usr/bin/env python3
"""Writes an archive with exactly the entries a test describes, hostile ones included.

Reads JSON from standard input: {"path": ..., "entries": [{"name": base64 bytes, "type":
"file"|"dir"|"symlink"|"hardlink"|"char"|"fifo", "data": base64, "zeros": count,
"target": base64}]}. The format follows the path: .zip, .tar.gz/.tgz, else plain tar.
"""
import base64
import io
import json
import stat
import sys
import tarfile
import zipfile

CHUNK = b"\0" * (1 << 20)


def raw(entry, key):
    return base64.b64decode(entry.get(key, ""))


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, allowZip64=True) as archive:
        for entry in entries:
            name = raw(entry, "name").decode("utf-8", "surrogateescape")
            kind = entry.get("type", "file")
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            if kind == "dir":
                info.external_attr = (stat.S_IFDIR | 0o755) << 16
                archive.writestr(info, b"")
            elif kind == "symlink":
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, raw(entry, "target"))
            else:
                info.external_attr = (stat.S_IFREG | 0o644) << 16
                zeros = entry.get("zeros", 0)
                with archive.open(info, "w", force_zip64=zeros > (1 << 30) - 1) as out:
                    out.write(raw(entry, "data"))
                    while zeros > 0:
                        piece = CHUNK[: min(zeros, len(CHUNK))]
                        out.write(piece)
                        zeros -= len(piece)


def write_tar(path, entries, mode):
    kinds = {"file": tarfile.REGTYPE, "dir": tarfile.DIRTYPE, "symlink": tarfile.SYMTYPE,
             "hardlink": tarfile.LNKTYPE, "char": tarfile.CHRTYPE, "fifo": tarfile.FIFOTYPE}
    with tarfile.open(path, mode, format=tarfile.PAX_FORMAT, encoding="utf-8",
                      errors="surrogateescape") as archive:
        for entry in entries:
            info = tarfile.TarInfo(raw(entry, "name").decode("utf-8", "surrogateescape"))
            info.type = kinds[entry.get("type", "file")]
            info.mode = 0o755 if info.type == tarfile.DIRTYPE else 0o644
            info.linkname = raw(entry, "target").decode("utf-8", "surrogateescape")
            data = raw(entry, "data") + b"\0" * entry.get("zeros", 0)
            if info.type == tarfile.CHRTYPE:
                info.devmajor, info.devminor = 1, 3
            if info.type == tarfile.REGTYPE:
                info.size = len(data)
                archive.addfile(info, io.BytesIO(data))
            else:
                archive.addfile(info)


def main():
    request = json.load(sys.stdin)
    path = request["path"]
    if path.endswith(".zip"):
        write_zip(path, request["entries"])
    elif path.endswith(".tar.gz") or path.endswith(".tgz"):
        write_tar(path, request["entries"], "w:gz")
    else:
        write_tar(path, request["entries"], "w")


main()
