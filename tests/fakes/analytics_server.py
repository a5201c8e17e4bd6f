#!/usr/bin/python3
"""Fake usage analytics service on 127.0.0.1 for tests.

Prints its port on the first line of standard output, then records every request as one JSON line
(method, path, headers, body) in the record file. The reply comes from the mode file, read anew for
each request: "success" (the default), "fail", "member" (only a member named success) or "notjson".
With --delay-first, the first request is answered only after that many seconds.
"""
import argparse
import http.server
import json
import os
import sys
import threading
import time

import lifeline

REPLIES = {
    "success": b'{"message": "success", "code": 0}',
    "fail": b'{"message": "failed"}',
    "member": b'{"success": "success"}',
    "notjson": b"<html>busy</html>",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--mode-file", required=True)
    parser.add_argument("--delay-first", type=float, default=0.0)
    args = parser.parse_args()
    lock = threading.Lock()
    state = {"first": True}

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            if length < 0 or length > 1 << 20:
                self.send_error(413)
                return
            body = self.rfile.read(length).decode("utf-8", "replace")
            with lock:
                delay = args.delay_first if state["first"] else 0.0
                state["first"] = False
            if delay:
                time.sleep(delay)
            mode = "success"
            if os.path.exists(args.mode_file):
                with open(args.mode_file) as f:
                    mode = f.read().strip() or "success"
            with lock:
                with open(args.record, "a") as f:
                    f.write(json.dumps({"method": "POST", "path": self.path,
                                        "headers": [[k, v] for k, v in self.headers.items()],
                                        "body": body, "mode": mode}) + "\n")
            reply = REPLIES.get(mode, REPLIES["fail"])
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    lifeline.end_with_starter()
    sys.exit(main())
