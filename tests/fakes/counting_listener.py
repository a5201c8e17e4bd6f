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
from silent_listening import take_and_read


def main():
    lifeline.end_with_starter()
    path = sys.argv[1]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    os.chmod(path, 0o777)
    server.listen(8)
    server.setblocking(False)
    print("listening", flush=True)
    connections, received, taken = [], 0, 0
    try:
        ending = False
        while not ending:
            ready, _, _ = select.select([server, sys.stdin] + connections, [], [])
            ending = sys.stdin in ready and not sys.stdin.readline()
            took, read = take_and_read([server], connections, ready, ending)
            taken += took
            received += read
    finally:
        os.unlink(path)
    print(f"received {received} bytes in {taken} connections", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
