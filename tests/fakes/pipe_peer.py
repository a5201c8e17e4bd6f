#!/usr/bin/python3
"""A scripted pipe server: the far end of a named pipe (an AF_UNIX stream socket) for tests.

Usage: pipe_peer.py SOCKET_PATH ACTION...

Actions run in order:
  sleep=SECONDS   wait (before "accept": the server is late)
  accept          listen on SOCKET_PATH (it appears only once listening) and take one connection
  read=N          read exactly N bytes; prints "read <hex>"
  readframe       read one frame; prints "frame <total> <type hex> <content hex>"
  send=HEX        write raw bytes
  sendframe=N     write a byte frame of N content bytes ('a'..'z' repeated)
  sendtext=TEXT   write a byte frame holding TEXT (UTF-8)
  sendint=V       write an integer frame holding V
  close           close the connection
Output lines are flushed at once; the socket file is removed at exit.
"""
import os
import socket
import struct
import sys
import time

import lifeline

BYTES_TYPE = 0x80000000
INT_TYPE = 0x40000000


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError("peer closed after %d of %d bytes" % (len(data), n))
        data += chunk
    return data


def frame(kind, content):
    return struct.pack("<II", len(content) + 8, kind) + content


def main():
    path = sys.argv[1]
    server = None
    conn = None
    try:
        for action in sys.argv[2:]:
            name, _, arg = action.partition("=")
            if name == "sleep":
                time.sleep(float(arg))
            elif name == "accept":
                temp = path + ".tmp"
                server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                server.bind(temp)
                server.listen(1)
                os.rename(temp, path)  # clients never see a socket that is not listening yet
                server.settimeout(60)
                conn, _ = server.accept()
            elif name == "read":
                print("read", read_exact(conn, int(arg)).hex(), flush=True)
            elif name == "readframe":
                total, kind = struct.unpack("<II", read_exact(conn, 8))
                content = read_exact(conn, total - 8)
                print("frame %d %08x %s" % (total, kind, content.hex()), flush=True)
            elif name == "send":
                conn.sendall(bytes.fromhex(arg))
            elif name == "sendframe":
                content = bytes(ord("a") + i % 26 for i in range(int(arg)))
                conn.sendall(frame(BYTES_TYPE, content))
            elif name == "sendtext":
                conn.sendall(frame(BYTES_TYPE, arg.encode("utf-8")))
            elif name == "sendint":
                conn.sendall(frame(INT_TYPE, struct.pack("<i", int(arg))))
            elif name == "close":
                conn.close()
                conn = None
            else:
                raise ValueError("unknown action " + action)
        print("done", flush=True)
    finally:
        if conn is not None:
            conn.close()
        if server is not None:
            server.close()
            if os.path.exists(path):
                os.unlink(path)


if __name__ == "__main__":
    lifeline.end_with_starter()
    main()
