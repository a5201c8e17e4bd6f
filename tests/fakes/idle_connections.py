#!/usr/bin/python3
"""An attacker that holds many TCP connections to one port, all from one address: each connection,
once made, sends the given bytes and then waits. Prints "HELD <n>" (the connections made) once it
has tried them all, and closes them when its stdin closes.

Usage: idle_connections.py --host H --port P --source S --count N [--send HEX]"""

import argparse
import resource
import socket
import sys

import lifeline

# Lets connect choose the source port by the whole address pair, as for a few thousand connections
# from one address the ports chosen by bind alone may run short.
IP_BIND_ADDRESS_NO_PORT = getattr(socket, "IP_BIND_ADDRESS_NO_PORT", 24)


def main():
    lifeline.end_with_starter()
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--send", default="")
    args = parser.parse_args()
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    data = bytes.fromhex(args.send)
    held = []
    for _ in range(args.count):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            sock.setsockopt(socket.SOL_IP, IP_BIND_ADDRESS_NO_PORT, 1)
            sock.bind((args.source, 0))
            sock.settimeout(10)
            sock.connect((args.host, args.port))
        except OSError:
            sock.close()
            continue
        held.append(sock)
        try:
            sock.sendall(data)
        except OSError:
            pass  # refused after all: the PC reset it
    print(f"HELD {len(held)}", flush=True)
    sys.stdin.read()
    for sock in held:
        sock.close()


if __name__ == "__main__":
    main()
