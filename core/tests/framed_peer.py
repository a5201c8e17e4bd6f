#!/usr/bin/python3
"""A companion-program stand-in for the local TCP client tests.

Listens on 127.0.0.1 (ephemeral port), keeps the latest accepted connection, and is driven by
line commands on stdin; it reports on stdout:
  port <n>                  once, when listening
  accepted <count>          a connection was accepted (count of all so far)
  frame <hex>               a complete frame arrived (its raw bytes)
  match / mismatch <hex>    result of a pending "expect"
  closed                    the client closed the connection
Commands:
  send <hex>                write raw bytes to the connection
  frame <id> <hexbody>      write pack('<II', 4 + len(body), id) + body
  expect <id> <hexbody>     the next frame must be exactly pack('<II', 4 + len(body), id) + body
  close                     close the connection
  echo on|off               send every complete frame back unchanged
  drop on|off               close every connection right after accepting it
  read on|off               stop or resume reading from the connection
"""
import os
import select
import socket
import struct
import sys


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    # A small receive window, so a client writing to a peer that stops reading stalls soon.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 16)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    out = sys.stdout
    out.write("port %d\n" % listener.getsockname()[1])
    out.flush()

    conn = None
    pending = b""
    accepted = 0
    echo = drop = False
    reading = True
    expected = []
    stdin_buf = b""

    def close_conn():
        nonlocal conn, pending
        if conn is not None:
            conn.close()
        conn = None
        pending = b""

    def send(data):
        if conn is None:
            return
        try:
            conn.sendall(data)
        except ConnectionError:
            pass  # the client reset the connection; its close is reported when read

    while True:
        watched = [listener, 0]
        if conn is not None and reading:
            watched.append(conn)
        ready, _, _ = select.select(watched, [], [])
        if listener in ready:
            new_conn, _ = listener.accept()
            accepted += 1
            if drop:
                new_conn.close()
            else:
                close_conn()
                conn = new_conn
            out.write("accepted %d\n" % accepted)
        if conn is not None and conn in ready:
            try:
                data = conn.recv(1 << 20)
            except ConnectionError:
                data = b""
            if not data:
                close_conn()
                out.write("closed\n")
            else:
                pending += data
                while len(pending) >= 4:
                    (length,) = struct.unpack_from("<I", pending)
                    if len(pending) < 4 + length:
                        break
                    raw, pending = pending[: 4 + length], pending[4 + length:]
                    if expected:
                        want = expected.pop(0)
                        out.write("match\n" if raw == want else "mismatch %s\n" % raw.hex())
                    else:
                        out.write("frame %s\n" % raw.hex())
                    if echo:
                        send(raw)
        if 0 in ready:
            chunk = os.read(0, 1 << 20)
            if not chunk:
                return
            stdin_buf += chunk
            while b"\n" in stdin_buf:
                line, stdin_buf = stdin_buf.split(b"\n", 1)
                words = line.decode().split()
                if not words:
                    continue
                cmd, args = words[0], words[1:]
                if cmd == "send":
                    send(bytes.fromhex(args[0]))
                elif cmd == "frame":
                    body = bytes.fromhex(args[1]) if len(args) > 1 else b""
                    send(struct.pack("<II", 4 + len(body), int(args[0]) & 0xFFFFFFFF) + body)
                elif cmd == "expect":
                    body = bytes.fromhex(args[1]) if len(args) > 1 else b""
                    expected.append(struct.pack("<II", 4 + len(body), int(args[0]) & 0xFFFFFFFF) + body)
                elif cmd == "close":
                    close_conn()
                elif cmd in ("echo", "drop", "read"):
                    on = args[0] == "on"
                    if cmd == "echo":
                        echo = on
                    elif cmd == "drop":
                        drop = on
                    else:
                        reading = on
                out.write("ok %s\n" % cmd)
        out.flush()


if __name__ == "__main__":
    main()
