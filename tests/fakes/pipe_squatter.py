#!/usr/bin/python3
"""Another local user who reads the office's pipe names off every process's command line in /proc
(the office's "--accept=pipe,name=<name>;..." and the office helper's "impress_bridge.py <name>")
and tries, at once and again at each look, to listen under each name it has seen where the office
would make the pipe's socket, /tmp/OSL_PIPE_<uid>_<name>, before the office does. It takes every connection and counts
the bytes they bring, never answering. Prints "watching" once it reads /proc, and once its stdin
closes "saw <n> names, listened on <m>, received <b> bytes" and a line of the names it listened
under; then removes its sockets.

Usage: pipe_squatter.py <the office user's uid>"""

import os
import re
import select
import socket
import sys

import lifeline
from silent_listening import take_and_read

ACCEPT = re.compile(r"--accept=pipe,name=([^;,]+)")


def names_in_proc():
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        for at, arg in enumerate(argv):
            found.update(ACCEPT.findall(arg))
            if arg.endswith("impress_bridge.py") and at + 1 < len(argv) and argv[at + 1]:
                found.add(argv[at + 1])
    return found


def main():
    lifeline.end_with_starter()
    uid = int(sys.argv[1])
    seen, servers, connections = set(), [], []
    received = 0
    print("watching", flush=True)
    try:
        while True:
            seen |= names_in_proc()
            for name in seen - {path.split("_", 3)[3] for _, path in servers}:
                path = f"/tmp/OSL_PIPE_{uid}_{name}"
                server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                try:
                    server.bind(path)
                    os.chmod(path, 0o777)
                    server.listen(8)
                    server.setblocking(False)
                    servers.append((server, path))
                except OSError:
                    server.close()
            ready, _, _ = select.select([sys.stdin] + [s for s, _ in servers] + connections, [], [], 0.002)
            ending = sys.stdin in ready and not sys.stdin.readline()
            received += take_and_read([s for s, _ in servers], connections, ready, ending)[1]
            if ending:
                break
    finally:
        for server, path in servers:
            server.close()
            try:
                os.unlink(path)
            except OSError:
                pass
    print(f"saw {len(seen)} names, listened on {len(servers)}, received {received} bytes", flush=True)
    print(" ".join(path.split("_", 3)[3] for _, path in servers), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
