#!/usr/bin/python3
"""A fake panel MCU: serves SOCK_SEQPACKET at SOCKET_PATH, one 64-byte packet per message.

Usage: fake_mcu.py SOCKET_PATH

Prints "READY" once listening, "CONNECTED" when the PC opens the link, "RECV <hex>" for every
packet it receives and "GONE" when the PC closes it. Commands on standard input, one per line:
  packet MAIN SUB DATAHEX   send FB MAIN SUB len 00 DATA, padded with zeros to 64 bytes
  raw HEX                   send the bytes as they are (short or long packets)
  close                     close the PC's link (the server keeps listening)
Each command is acknowledged with "OK". Ends when standard input closes.
"""
import os
import select
import socket
import sys

import lifeline


def packet(main, sub, data):
    body = bytes([0xFB, main, sub, len(data), 0]) + data
    return body + bytes(64 - len(body))


def main():
    path = sys.argv[1]
    temp = path + ".tmp"
    server = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    server.bind(temp)
    server.listen(4)
    os.rename(temp, path)
    print("READY", flush=True)
    conn = None
    try:
        while True:
            watched = [server, sys.stdin] + ([conn] if conn else [])
            readable, _, _ = select.select(watched, [], [], 60)
            if server in readable:
                if conn:
                    conn.close()
                conn, _ = server.accept()
                print("CONNECTED", flush=True)
            if conn and conn in readable:
                data = conn.recv(4096)
                if not data:
                    conn.close()
                    conn = None
                    print("GONE", flush=True)
                else:
                    print("RECV", data.hex(), flush=True)
            if sys.stdin in readable:
                line = sys.stdin.readline()
                if not line:
                    return 0
                words = line.split()
                if words and words[0] == "packet" and conn:
                    data = bytes.fromhex(words[3]) if len(words) > 3 else b""
                    conn.send(packet(int(words[1], 16), int(words[2], 16), data))
                elif words and words[0] == "raw" and conn:
                    conn.send(bytes.fromhex(words[1]))
                elif words and words[0] == "close" and conn:
                    conn.close()
                    conn = None
                print("OK", flush=True)
    finally:
        os.unlink(path)


if __name__ == "__main__":
    lifeline.end_with_starter()
    sys.exit(main())
