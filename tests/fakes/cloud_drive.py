#!/usr/bin/python3
"""Fake cloud drive over HTTPS on 127.0.0.1 for the board upload tests.

Makes its own certificate authority and a server certificate for 127.0.0.1 with openssl in the
given folder, plus a second authority that signed nothing. Prints "port <n>", "ca <path>" and
"otherca <path>", then serves the drive's three JSON paths and an upload form at "/form".

Every request is recorded as one JSON line in the record file (path, headers, body, and for the
form: its fields in order, the file's name and its bytes as hex), and reported as "request <path>".
Commands on standard input, each acknowledged with "ok <command>":
  answer <name> <status> <hex body>   how <name> (valid, form, create, blackboard) answers from now;
                                      "{origin}" in the body becomes https://127.0.0.1:<port>,
                                      "{plain}" http://127.0.0.1:<port>
  hang <name>                         <name> never answers
  reset                               the default answers again, nothing hangs
"""
import argparse
import email.parser
import email.policy
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading

import lifeline

PATHS = {
    "/api/v1/drive/upload/valid": "valid",
    "/form": "form",
    "/api/v1/drive/upload/create/special": "create",
    "/api/v1/drive/blackboard/new": "blackboard",
}

DEFAULT_ANSWERS = {
    "valid": (200, json.dumps({"error_code": 0, "data": [{
        "needToUpload": True,
        "uploadFormMeta": {"url": "{origin}/form", "fields": [
            {"key": "policy", "value": "策略-form-secret"},
            {"key": "signature", "value": "sig-form-secret"}]},
        "store": {"id": 77}}]}, ensure_ascii=False)),
    "form": (200, '{"code": 0, "data": {"storeid": "S-88"}}'),
    "create": (200, '{"error_code": 0, "data": [{"id": "R-99"}]}'),
    "blackboard": (200, '{"error_code": 0}'),
}

MAX_BODY = 100 << 20


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_authority(folder, name):
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=Fake Cloud " + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_certificates(folder):
    ca_key, ca = make_authority(folder, "ca")
    _, other = make_authority(folder, "otherca")
    key, csr = os.path.join(folder, "server.key"), os.path.join(folder, "server.csr")
    cert, ext = os.path.join(folder, "server.pem"), os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    return ca, other, cert, key


def parse_form(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    fields, file_name, file_hex = [], None, None
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        data = part.get_payload(decode=True) or b""
        if part.get_filename() is not None:
            file_name, file_hex = part.get_filename(), data.hex()
        else:
            fields.append([name, data.decode("utf-8", "replace")])
    return fields, file_name, file_hex


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    ca, other, cert, key = make_certificates(args.folder)
    lock = threading.Lock()
    answers = dict(DEFAULT_ANSWERS)
    hung = set()
    never = threading.Event()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            if length < 0 or length > MAX_BODY:
                self.send_error(413)
                return
            body = self.rfile.read(length)
            name = PATHS.get(self.path)
            # http.server reads header bytes as Latin-1; the program sends UTF-8.
            headers = [[k, v.encode("latin-1").decode("utf-8", "replace")] for k, v in self.headers.items()]
            entry = {"path": self.path, "headers": headers,
                     "body": body.decode("utf-8", "replace")}
            if name == "form":
                entry["fields"], entry["fileName"], entry["fileHex"] = parse_form(
                    self.headers.get("Content-Type", ""), body)
                entry["body"] = ""
            with lock:
                with open(args.record, "a") as f:
                    f.write(json.dumps(entry, ensure_ascii=False) + "\n")
                status, reply = answers.get(name, (404, "{}"))
                hang = name in hung
            print("request " + self.path, flush=True)
            if hang:
                never.wait()
            reply = reply.replace("{origin}", "https://127.0.0.1:%d" % port)
            reply = reply.replace("{plain}", "http://127.0.0.1:%d" % port).encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port %d" % port, flush=True)
    print("ca " + ca, flush=True)
    print("otherca " + other, flush=True)

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        with lock:
            if words[0] == "answer":
                answers[words[1]] = (int(words[2]), bytes.fromhex(words[3]).decode() if len(words) > 3 else "")
            elif words[0] == "hang":
                hung.add(words[1])
            elif words[0] == "reset":
                answers = dict(DEFAULT_ANSWERS)
                hung.clear()
        print("ok " + words[0], flush=True)


if __name__ == "__main__":
    lifeline.end_with_starter()
    sys.exit(main())
