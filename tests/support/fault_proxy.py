#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 for fault tests: forwards every connection to a target port and, on
commands read line by line from standard input, stalls, cuts or throttles the traffic.

Commands (each answered with one line, "ok" or a number):
  stall-after N   stop all forwarding, in every connection old and new, once N more bytes in all
                  have passed (0: at once); nothing more is read, so the senders' buffers fill up
  resume          forward again
  cut-after N     close every open connection once N more bytes in all have passed (0: at once);
                  connections made afterwards pass normally
  throttle R      R bytes per second in each direction, shared by all connections (0: no limit)
  total           the bytes forwarded so far, both directions, all connections
It prints "listening PORT" once it accepts connections.
"""
import asyncio
import sys
import time


class Link:
    def __init__(self):
        self.total = 0
        self.stall_after = None
        self.cut_after = None
        self.flowing = asyncio.Event()
        self.flowing.set()
        self.rate = 0
        self.next_slot = {"up": 0.0, "down": 0.0}
        self.connections = set()

    def chunk(self):
        return max(1024, min(65536, self.rate // 20)) if self.rate else 65536

    async def pace(self, direction, size):
        """Waits for this direction's shared slot: one link's worth of bytes per second."""
        if not self.rate:
            return
        now = time.monotonic()
        start = max(now, self.next_slot[direction])
        self.next_slot[direction] = start + size / self.rate
        if start > now:
            await asyncio.sleep(start - now)

    def passed(self, size):
        self.total += size
        if self.stall_after is not None and self.total >= self.stall_after:
            self.flowing.clear()
        if self.cut_after is not None and self.total >= self.cut_after:
            self.cut_after = None
            self.cut()

    def cut(self):
        for writers in list(self.connections):
            for writer in writers:
                writer.transport.abort()
        self.connections.clear()


async def pipe(link, direction, reader, writer):
    try:
        while True:
            await link.flowing.wait()
            data = await reader.read(link.chunk())
            if not data:
                break
            await link.pace(direction, len(data))
            await link.flowing.wait()
            writer.write(data)
            await writer.drain()
            link.passed(len(data))
    except (ConnectionError, OSError):
        pass
    finally:
        writer.transport.abort()


async def serve(link, target, client_reader, client_writer):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
    except OSError:
        client_writer.transport.abort()
        return
    pair = (client_writer, server_writer)
    link.connections.add(pair)
    await asyncio.gather(pipe(link, "up", client_reader, server_writer),
                         pipe(link, "down", server_reader, client_writer))
    link.connections.discard(pair)


async def main():
    target = int(sys.argv[1])
    link = Link()
    server = await asyncio.start_server(lambda r, w: serve(link, target, r, w), "127.0.0.1", 0)
    print("listening", server.sockets[0].getsockname()[1], flush=True)
    commands = asyncio.StreamReader()
    await asyncio.get_running_loop().connect_read_pipe(
        lambda: asyncio.StreamReaderProtocol(commands), sys.stdin)
    while line := await commands.readline():
        words = line.decode().split()
        if not words:
            continue
        verb, value = words[0], int(words[1]) if len(words) > 1 else 0
        if verb == "stall-after":
            link.stall_after = link.total + value
            link.passed(0)
        elif verb == "resume":
            link.stall_after = None
            link.flowing.set()
        elif verb == "cut-after":
            link.cut_after = link.total + value
            link.passed(0)
        elif verb == "throttle":
            link.rate = value
        elif verb == "total":
            print(link.total, flush=True)
            continue
        print("ok", flush=True)


asyncio.run(main())
