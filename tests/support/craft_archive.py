#!/usr/bin/env python3
"""Writes an archive with exactly the entries a test describes, hostile ones included.

Reads JSON from standard input: {"path": ..., "entries": [{"name": base64 bytes, "type":
"file"|"dir"|"symlink"|"hardlink"|"char"|"block"|"fifo", "data": base64, "zeros": count,
"target": base64}]}. The format follows the path: .zip, .tar.gz/.tgz, .tar.bz2, else plain tar.
"""
import base64
import bz2
import gzip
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


ZERO_RUN = bytes(16 << 20)


class Plain:
    def __init__(self, out):
        self.out = out

    def write(self, data):
        self.out.write(data)

    def write_zeros(self, count):
        while count > 0:
            run = min(count, len(ZERO_RUN))
            self.out.write(memoryview(ZERO_RUN)[:run])
            count -= run


class Members:
    """Compresses every write as a member of its own (readers join members). A run of zeros is
    compressed once per length, so a bomb of gigabytes takes moments to write."""

    def __init__(self, out, compress):
        self.out, self.compress, self.zeros = out, compress, {}

    def write(self, data):
        self.out.write(self.compress(data))

    def write_zeros(self, count):
        while count > 0:
            run = min(count, len(ZERO_RUN))
            if run not in self.zeros:
                self.zeros[run] = self.compress(memoryview(ZERO_RUN)[:run])
            self.out.write(self.zeros[run])
            count -= run


def write_tar(out, entries):
    kinds = {"file": tarfile.REGTYPE, "dir": tarfile.DIRTYPE, "symlink": tarfile.SYMTYPE,
             "hardlink": tarfile.LNKTYPE, "char": tarfile.CHRTYPE, "block": tarfile.BLKTYPE,
             "fifo": tarfile.FIFOTYPE}
    for entry in entries:
        info = tarfile.TarInfo(raw(entry, "name").decode("utf-8", "surrogateescape"))
        info.type = kinds[entry.get("type", "file")]
        info.mode = 0o755 if info.type == tarfile.DIRTYPE else 0o644
        info.linkname = raw(entry, "target").decode("utf-8", "surrogateescape")
        data, zeros = raw(entry, "data"), entry.get("zeros", 0)
        if info.type in (tarfile.CHRTYPE, tarfile.BLKTYPE):
            info.devmajor, info.devminor = 1, 3
        if info.type == tarfile.REGTYPE:
            info.size = len(data) + zeros
        out.write(info.tobuf(tarfile.PAX_FORMAT, "utf-8", "surrogateescape"))
        if info.type != tarfile.REGTYPE:
            continue
        if data:
            out.write(data)
        out.write_zeros(zeros)
        if info.size % tarfile.BLOCKSIZE:
            out.write_zeros(tarfile.BLOCKSIZE - info.size % tarfile.BLOCKSIZE)
    out.write_zeros(2 * tarfile.BLOCKSIZE)


def main():
    request = json.load(sys.stdin)
    path = request["path"]
    compressors = {".tar.gz": lambda b: gzip.compress(b, 1), ".tgz": lambda b: gzip.compress(b, 1),
                   ".tar.bz2": lambda b: bz2.compress(b, 1)}
    if path.endswith(".zip"):
        write_zip(path, request["entries"])
        return
    with open(path, "wb") as out:
        compress = next((c for suffix, c in compressors.items() if path.endswith(suffix)), None)
        write_tar(Members(out, compress) if compress else Plain(out), request["entries"])


main()
