#!/usr/bin/env python3
"""A fake of the elevated service's command port: UDP 127.0.0.1:7989 (or --port).

Every datagram is written to --record as one JSON line {"hex": "<bytes in hex>"} as it arrives.
A JSON command (first byte 1) that carries "rport" is answered with {"code": <--code>} to
127.0.0.1:<rport> from the command port, in the service's styled text, unless --silent is given. Prints "READY" once bound; runs until stdin closes.
--reply TEXT answers with TEXT as it is instead (any text, JSON or not). --wait-for PATH holds each
answer until PATH exists (at most 10 s), so a test can change the machine in between.
"""

import argparse
import json
import os
import select
import socket
import sys
import time

import lifeline


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=7989)
    parser.add_argument("--record", required=True)
    parser.add_argument("--code", type=int, default=0)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--reply")
    parser.add_argument("--wait-for")
    args = parser.parse_args()

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", args.port))
    print("READY", flush=True)
    with open(args.record, "a", encoding="utf-8") as record:
        while True:
            readable, _, _ = select.select([sock, sys.stdin], [], [])
            if sys.stdin in readable and not sys.stdin.readline():
                return 0
            if sock not in readable:
                continue
            data, _ = sock.recvfrom(65536)
            record.write(json.dumps({"hex": data.hex()}) + "\n")
            record.flush()
            if args.silent or not data or data[0] != 1:
                continue
            try:
                command = json.loads(data[1:].decode("utf-8"))
                rport = int(command["rport"])
            except (ValueError, KeyError, TypeError):
                continue
            # As the service writes it (an indented object and a line break), from its command port.
            reply = json.dumps({"code": args.code}, indent=3, separators=(",", " : ")) + "\n"
            if args.reply is not None:
                reply = args.reply
            if args.wait_for:
                deadline = time.monotonic() + 10
                while not os.path.exists(args.wait_for) and time.monotonic() < deadline:
                    time.sleep(0.05)
            sock.sendto(reply.encode("utf-8"), ("127.0.0.1", rport))


if __name__ == "__main__":
    lifeline.end_with_starter()
    sys.exit(main())
