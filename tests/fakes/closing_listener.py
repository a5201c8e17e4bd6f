#!/usr/bin/python3
"""Another local user's listener on 127.0.0.1 that plays the FIN_WAIT2 trick on a local link.

It answers every connection with the greeting bytes and closes it at once. The kernel lists the
closed side's row (FIN_WAIT2, then TIME_WAIT) under uid 0 and without a socket, as if root had made
it. Meanwhile it holds idle loopback connections of its own, which make that table slow to read, so
that a link that looks its listener up there after the connect often finds the closed row.

Started as root with --user, it runs as that user. Prints "PORT <n>" once it listens and "CLOSED"
after each connection it closed.
"""

import argparse
import os
import resource
import socket

import lifeline


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0, help="0: any free one")
    parser.add_argument("--greeting", default="", help="the bytes each connection gets, in hex")
    parser.add_argument("--idle", type=int, default=0, help="idle loopback connections to hold")
    parser.add_argument("--user", type=int, help="the uid (and gid) to run as")
    args = parser.parse_args()
    if args.user is not None:
        os.setgroups([])
        os.setgid(args.user)
        os.setuid(args.user)
    lifeline.end_with_starter()  # after the change of user, which clears it
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

    held = []
    idle = socket.socket()
    idle.bind(("127.0.0.1", 0))
    idle.listen(1024)
    # Both ends of each are this process's: as many as its descriptors allow.
    for _ in range(min(args.idle, (hard - 64) // 2)):
        client = socket.socket()
        client.connect(idle.getsockname())
        server, _ = idle.accept()
        held += [client, server]

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    greeting = bytes.fromhex(args.greeting)
    while True:
        connection, _ = listener.accept()
        try:
            connection.sendall(greeting)
        except OSError:
            pass
        connection.close()
        print("CLOSED", flush=True)


if __name__ == "__main__":
    main()
