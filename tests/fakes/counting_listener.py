#!/usr/bin/python3
"""A listener on an AF_UNIX stream socket, open to everyone, that takes every connection and counts
the bytes they bring and never answers: another user squatting on a pipe's name, or a hung peer.
Prints "listening" once it listens and "received <n> bytes in <m> connections" once its stdin
closes; then removes the socket.

Usage: counting_listener.py SOCKET_PATH"""

import os
import select
import socket
import sys

import lifeline


def main():
    lifeline.end_with_starter()
    path = sys.argv[1]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    os.chmod(path, 0o777)
    server.listen(8)
    print("listening", flush=True)
    connections, received, taken = [], 0, 0
    try:
        while True:
            ready, _, _ = select.select([server, sys.stdin] + connections, [], [])
            if sys.stdin in ready and not sys.stdin.readline():
                break
            if server in ready:
                connections.append(server.accept()[0])
                taken += 1
            for conn in [c for c in ready if c in connections]:
                try:
                    chunk = conn.recv(4096)
                except OSError:
                    chunk = b""
                received += len(chunk)
                if not chunk:
                    connections.remove(conn)
                    conn.close()
    finally:
        os.unlink(path)
    print(f"received {received} bytes in {taken} connections", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
