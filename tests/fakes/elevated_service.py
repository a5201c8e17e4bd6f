#!/usr/bin/python3
"""A fake of the elevated service's command socket: the AF_UNIX datagram socket
$XDG_RUNTIME_DIR/CorvaneService.sock (or --socket).

Every datagram is written to --record as one JSON line {"hex": "<bytes in hex>"} as it arrives.
A JSON command (first byte 1) is answered with {"code": <--code>} to the socket it came from, in
the service's styled text, unless --silent is given. Prints "READY" once bound; runs until stdin
closes.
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
    parser.add_argument("--socket", default=os.path.join(os.environ.get("XDG_RUNTIME_DIR", "/tmp"),
                                                         "CorvaneService.sock"))
    parser.add_argument("--record", required=True)
    parser.add_argument("--code", type=int, default=0)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--reply")
    parser.add_argument("--wait-for")
    args = parser.parse_args()

    if os.path.exists(args.socket):
        os.unlink(args.socket)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    sock.bind(args.socket)
    print("READY", flush=True)
    with open(args.record, "a", encoding="utf-8") as record:
        while True:
            readable, _, _ = select.select([sock, sys.stdin], [], [])
            if sys.stdin in readable and not sys.stdin.readline():
                return 0
            if sock not in readable:
                continue
            data, sender = sock.recvfrom(65536)
            record.write(json.dumps({"hex": data.hex()}) + "\n")
            record.flush()
            if args.silent or not data or data[0] != 1:
                continue
            try:
                json.loads(data[1:].decode("utf-8"))
            except ValueError:
                continue
            if not sender:
                continue
            # As the service writes it (an indented object and a line break), from its command socket.
            reply = json.dumps({"code": args.code}, indent=3, separators=(",", " : ")) + "\n"
            if args.reply is not None:
                reply = args.reply
            if args.wait_for:
                deadline = time.monotonic() + 10
                while not os.path.exists(args.wait_for) and time.monotonic() < deadline:
                    time.sleep(0.05)
            sock.sendto(reply.encode("utf-8"), sender)


if __name__ == "__main__":
    lifeline.end_with_starter()
    sys.exit(main())
