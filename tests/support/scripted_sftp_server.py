#!/usr/bin/python3
"""An SFTP server on 127.0.0.1 that serves one local file and lies about it as told, or a local
folder that takes uploads and refuses what it is told to, for tests of what a client makes of a
server it cannot trust. Built on Debian's python3-paramiko.

  scripted_sftp_server.py FILE PASSWORD [--claim SIZE] [--cap BYTES] [--fail-from OFFSET]
  scripted_sftp_server.py FOLDER PASSWORD [--refuse-close] [--refuse-write]

A file shows as /NAME (NAME: the file's own name) in the folder "/". Any user signs in with
PASSWORD; the host key is made anew for each run.
  --claim SIZE        the size that listings and stat report, whatever the file holds
  --cap BYTES         no read is answered with more than BYTES
  --fail-from OFFSET  a read at OFFSET or beyond that is not at the end of the file fails
Reads are answered from the file as it is at that moment.
A folder is served as "/", with everything below it, to read and to change: files are made, written,
renamed (never over another entry) and removed, folders made and removed, modes and times set.
  --refuse-close      the close of a file opened for writing fails (SSH_FX_FAILURE), as a server
                      reports a full disk or a quota only then; the bytes written stay in the file
  --refuse-write      every write fails (SSH_FX_FAILURE)
Prints "listening PORT" once it accepts connections; ends when its standard input closes.
"""
import argparse
import errno
import os
import socket
import stat
import sys
import threading

import paramiko


class Served:
    def __init__(self, args):
        self.path = os.path.abspath(args.file)
        self.name = "/" + os.path.basename(self.path)
        self.claim = args.claim
        self.cap = args.cap
        self.fail_from = args.fail_from
        self.password = args.password
        self.refuse_close = args.refuse_close
        self.refuse_write = args.refuse_write

    def attributes(self, path):
        if path == "/":
            attributes = paramiko.SFTPAttributes.from_stat(os.stat(os.path.dirname(self.path)), "/")
            attributes.st_mode = stat.S_IFDIR | 0o755
            return attributes
        if path != self.name:
            return None
        attributes = paramiko.SFTPAttributes.from_stat(os.stat(self.path), self.name[1:])
        if self.claim is not None:
            attributes.st_size = self.claim
        return attributes


class Handle(paramiko.SFTPHandle):
    def __init__(self, served):
        super().__init__()
        self.served = served

    def read(self, offset, length):
        if self.served.cap:
            length = min(length, self.served.cap)
        with open(self.served.path, "rb") as file:
            file.seek(offset)
            data = file.read(length)
        if data and self.served.fail_from is not None and offset >= self.served.fail_from:
            return paramiko.SFTP_FAILURE
        return data

    def stat(self):
        return self.served.attributes(self.served.name)


class Files(paramiko.SFTPServerInterface):
    def __init__(self, server, served, *args, **kwargs):
        super().__init__(server, *args, **kwargs)
        self.served = served

    def canonicalize(self, path):
        return os.path.normpath("/" + path.lstrip("/"))

    def stat(self, path):
        return self.served.attributes(self.canonicalize(path)) or paramiko.SFTP_NO_SUCH_FILE

    lstat = stat

    def list_folder(self, path):
        if self.canonicalize(path) != "/":
            return paramiko.SFTP_NO_SUCH_FILE
        return [self.served.attributes(self.served.name)]

    def open(self, path, flags, attr):
        if self.canonicalize(path) != self.served.name or flags & (os.O_WRONLY | os.O_RDWR):
            return paramiko.SFTP_PERMISSION_DENIED
        return Handle(self.served)


def answered(call):
    """Runs `call`, giving what it gives, or the SFTP status of the OSError it raised."""
    try:
        return call()
    except OSError as error:
        return paramiko.SFTPServer.convert_errno(error.errno)


class WrittenFile(paramiko.SFTPHandle):
    """A file of the served folder, opened as the client asked."""

    def __init__(self, served, descriptor, flags):
        super().__init__(flags)
        self.served = served
        self.writing = bool(flags & (os.O_WRONLY | os.O_RDWR))
        self.descriptor = descriptor

    def read(self, offset, length):
        return answered(lambda: os.pread(self.descriptor, length, offset))

    def write(self, offset, data):
        if self.served.refuse_write:
            return paramiko.SFTP_FAILURE

        def write_all():
            done = 0
            while done < len(data):
                done += os.pwrite(self.descriptor, data[done:], offset + done)
            return paramiko.SFTP_OK

        return answered(write_all)

    def stat(self):
        return answered(lambda: paramiko.SFTPAttributes.from_stat(os.fstat(self.descriptor)))

    def chattr(self, attr):
        return answered(lambda: changed(self.descriptor, attr))

    def close(self):
        # Called again for handles still open when the session ends.
        if self.descriptor is None:
            return
        os.close(self.descriptor)
        self.descriptor = None
        # paramiko answers a close that raises with SSH_FX_FAILURE.
        if self.writing and self.served.refuse_close:
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))


def changed(target, attr):
    """Gives `target` (a path or a descriptor) the mode and times of `attr` that are set."""
    if attr._flags & attr.FLAG_PERMISSIONS:
        os.chmod(target, attr.st_mode & 0o7777)
    if attr._flags & attr.FLAG_AMTIME:
        os.utime(target, (attr.st_atime, attr.st_mtime))
    return paramiko.SFTP_OK


class Folder(paramiko.SFTPServerInterface):
    """The served folder as "/", every path kept inside it."""

    def __init__(self, server, served, *args, **kwargs):
        super().__init__(server, *args, **kwargs)
        self.served = served

    def canonicalize(self, path):
        return os.path.normpath("/" + path.lstrip("/"))

    def local(self, path):
        return os.path.join(self.served.path, self.canonicalize(path).lstrip("/"))

    def attributes(self, path, look):
        local = self.local(path)
        return paramiko.SFTPAttributes.from_stat(look(local), os.path.basename(local))

    def stat(self, path):
        return answered(lambda: self.attributes(path, os.stat))

    def lstat(self, path):
        return answered(lambda: self.attributes(path, os.lstat))

    def list_folder(self, path):
        local = self.local(path)
        return answered(
            lambda: [
                paramiko.SFTPAttributes.from_stat(os.lstat(os.path.join(local, name)), name)
                for name in os.listdir(local)
            ]
        )

    def open(self, path, flags, attr):
        mode = attr.st_mode & 0o7777 if attr._flags & attr.FLAG_PERMISSIONS else 0o666
        local = self.local(path)
        return answered(lambda: WrittenFile(self.served, os.open(local, flags | os.O_NOFOLLOW, mode), flags))

    def remove(self, path):
        return answered(lambda: os.unlink(self.local(path)) or paramiko.SFTP_OK)

    def rename(self, oldpath, newpath):
        # Version 3: never over another entry.
        if os.path.lexists(self.local(newpath)):
            return paramiko.SFTP_FAILURE
        return answered(lambda: os.rename(self.local(oldpath), self.local(newpath)) or paramiko.SFTP_OK)

    def mkdir(self, path, attr):
        mode = attr.st_mode & 0o7777 if attr._flags & attr.FLAG_PERMISSIONS else 0o777
        return answered(lambda: os.mkdir(self.local(path), mode) or paramiko.SFTP_OK)

    def rmdir(self, path):
        return answered(lambda: os.rmdir(self.local(path)) or paramiko.SFTP_OK)

    def chattr(self, path, attr):
        return answered(lambda: changed(self.local(path), attr))

    def readlink(self, path):
        return answered(lambda: os.readlink(self.local(path)))


class Server(paramiko.ServerInterface):
    def __init__(self, served):
        self.served = served

    def get_allowed_auths(self, username):
        return "password"

    def check_auth_password(self, username, password):
        if password == self.served.password:
            return paramiko.AUTH_SUCCESSFUL
        return paramiko.AUTH_FAILED

    def check_channel_request(self, kind, chanid):
        return paramiko.OPEN_SUCCEEDED if kind == "session" else paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED


def serve(connection, key, served):
    transport = paramiko.Transport(connection)
    transport.add_server_key(key)
    files = Folder if os.path.isdir(served.path) else Files
    transport.set_subsystem_handler("sftp", paramiko.SFTPServer, files, served)
    try:
        transport.start_server(server=Server(served))
    except (paramiko.SSHException, EOFError, OSError):
        transport.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")  # or a folder
    parser.add_argument("password")
    parser.add_argument("--claim", type=int)
    parser.add_argument("--cap", type=int)
    parser.add_argument("--fail-from", type=int)
    parser.add_argument("--refuse-close", action="store_true")
    parser.add_argument("--refuse-write", action="store_true")
    served = Served(parser.parse_args())
    key = paramiko.ECDSAKey.generate()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def accept():
        while True:
            connection, _ = listener.accept()
            threading.Thread(target=serve, args=(connection, key, served), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    print("listening", listener.getsockname()[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
