#!/usr/bin/python3
"""Fake upper update service for the lower side of the update service: the socket endpoint on
--address (an ephemeral port) and the package web server on --address:9090 over --folder.

Prints "PORT <port>" once both listen, then "PACKAGE <command> <payload hex>" for every package a
lower service sends and "GET <path>" for every web request. Reads lines from its input:
"ANSWER <command> <payload hex>" sends a package on the newest connection, "DROP" closes it,
"ENDLESS <path> <length>" answers requests for <path> from then on with a body that never ends,
announced as <length> bytes ("-": no length announced; "off": the file again), and prints "SENT <path> <bytes>" when the
downloader gives up, "MARK" prints "MARK" (everything reported before came earlier).
Ends when its input closes.
"""
import argparse
import functools
import http.server
import socket
import sys
import threading

import lifeline
import socket_frames as frames

PACKAGE_PORT = 9090


class Endpoint:
    def __init__(self, address):
        self.server = socket.socket()
        self.server.bind((address, 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.lock = threading.Lock()
        self.connection = None
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            connection, _ = self.server.accept()
            with self.lock:
                self.connection = connection
            threading.Thread(target=self.read, args=(connection,), daemon=True).start()

    @staticmethod
    def read(connection):
        try:
            while True:
                command, payload = frames.read_package(connection)
                print("PACKAGE", command.decode("latin-1"), payload.hex(), flush=True)
        except (ConnectionError, OSError):
            pass

    def send(self, command, payload):
        with self.lock:
            if self.connection:
                self.connection.sendall(frames.build(command, payload))

    def drop(self):
        with self.lock:
            if self.connection:
                self.connection.shutdown(socket.SHUT_RDWR)
                self.connection.close()
                self.connection = None


ENDLESS = {}
CHUNK = b"\x90" * 65536


class Files(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        print("GET", self.path, flush=True)
        if self.path not in ENDLESS:
            super().do_GET()
            return
        self.send_response(200)
        if ENDLESS[self.path] != "-":
            self.send_header("Content-Length", ENDLESS[self.path])
        self.end_headers()
        sent = 0
        try:
            while True:
                self.wfile.write(CHUNK)
                sent += len(CHUNK)
        except OSError:
            print("SENT", self.path, sent, flush=True)
        self.close_connection = True

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--folder", required=True)
    args = parser.parse_args()
    lifeline.end_with_starter()

    endpoint = Endpoint(args.address)
    web = http.server.ThreadingHTTPServer((args.address, PACKAGE_PORT),
                                          functools.partial(Files, directory=args.folder))
    threading.Thread(target=web.serve_forever, daemon=True).start()
    print("PORT", endpoint.port, flush=True)
    for line in sys.stdin:
        words = line.split()
        if words[:1] == ["ANSWER"] and len(words) == 3:
            endpoint.send(words[1].encode("latin-1"), bytes.fromhex(words[2]))
        elif words[:1] == ["ENDLESS"] and len(words) == 3 and words[2] == "off":
            ENDLESS.pop(words[1], None)
        elif words[:1] == ["ENDLESS"] and len(words) == 3:
            ENDLESS[words[1]] = words[2]
        elif words == ["DROP"]:
            endpoint.drop()
        elif words == ["MARK"]:
            print("MARK", flush=True)


if __name__ == "__main__":
    main()
