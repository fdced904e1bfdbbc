#!/usr/bin/python3
"""An SFTP server on 127.0.0.1 that serves one local file and lies about it as told, for tests of
what a client makes of a server it cannot trust. Built on Debian's python3-paramiko.

  scripted_sftp_server.py FILE PASSWORD [--claim SIZE] [--cap BYTES] [--fail-from OFFSET]

The file shows as /NAME (NAME: the file's own name) in the folder "/". Any user signs in with
PASSWORD; the host key is made anew for each run.
  --claim SIZE        the size that listings and stat report, whatever the file holds
  --cap BYTES         no read is answered with more than BYTES
  --fail-from OFFSET  a read at OFFSET or beyond that is not at the end of the file fails
Reads are answered from the file as it is at that moment. Prints "listening PORT" once it accepts
connections; ends when its standard input closes.
"""
import argparse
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
    transport.set_subsystem_handler("sftp", paramiko.SFTPServer, Files, served)
    try:
        transport.start_server(server=Server(served))
    except (paramiko.SSHException, EOFError, OSError):
        transport.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("password")
    parser.add_argument("--claim", type=int)
    parser.add_argument("--cap", type=int)
    parser.add_argument("--fail-from", type=int)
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
