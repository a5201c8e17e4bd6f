#!/usr/bin/python3
"""Fake update cloud for tests: HTTPS on 127.0.0.1 with a certificate made for this run,
and the same answers over plain HTTP on a second port (for redirects that leave HTTPS).

Makes a test CA and a server certificate for 127.0.0.1 with openssl in --folder; with --foreign
the server's certificate comes from a second CA that nobody trusts. Prints "CA <path>" (the CA to
trust), "PLAIN <port>" and "PORT <port>", then one line "REQUEST <json>" per request (path and raw query).

Answers come from the scenario file (JSON), read anew for each request:
  {"update": {"<appKey>": ANSWER}, "onlineconfig": ANSWER, "files": {"<name>": ANSWER},
   "sign_key": "<private key PEM>"}
ANSWER is {"status": 200, "body": "<text>" | "body_hex": "<hex>", "location": "<url>",
"stall": true, "trickle": true, "delay": <seconds>, "below": "<version>"}; with "stall" only the first
half of the body is sent, then nothing for a minute; with "trickle" the body goes a byte every half
second, until the client closes; "delay" waits before answering; with "below" an update query
whose versionCode is not older than that version is answered {"hasUpdate": false}, as the cloud
answers an application newer than what it offers. Whatever
the scenario does not name gets a 404. /api/v1/update takes its appKey from the query,
/api/v1/onlineconfig has one answer, /files/<name> serves the files. With "sign_key",
/files/<name>.sig that the scenario does not name is the signature of /files/<name>'s body with that
key, as the maker signs its packages (RSA-PSS over SHA-256).
"""
import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import lifeline


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(folder, name):
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=Corvane test " + name)
    return key, cert


def make_server_cert(folder, ca_key, ca_cert):
    key, csr, cert = (os.path.join(folder, "server" + e) for e in (".key", ".csr", ".pem"))
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    return key, cert


def signature(folder, key, body):
    """The package signature of `body` with the private key file `key`."""
    with tempfile.NamedTemporaryFile(dir=folder) as data, tempfile.NamedTemporaryFile(dir=folder) as out:
        data.write(body)
        data.flush()
        openssl("dgst", "-sha256", "-sigopt", "rsa_padding_mode:pss", "-sigopt", "rsa_pss_saltlen:32",
                "-sign", key, "-out", out.name, data.name)
        return out.read()


def version_older(a, b):
    """Dotted versions compared part by part; a text that is no version counts as newest."""
    try:
        return [int(p) for p in a.split(".")] < [int(p) for p in b.split(".")]
    except ValueError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--foreign", action="store_true")
    args = parser.parse_args()

    os.makedirs(args.folder, exist_ok=True)
    ca_key, ca_cert = make_ca(args.folder, "ca")
    signer = make_ca(args.folder, "foreign-ca") if args.foreign else (ca_key, ca_cert)
    server_key, server_cert = make_server_cert(args.folder, *signer)
    output = threading.Lock()

    def answer_for(path, query):
        try:
            with open(args.scenario) as f:
                scenario = json.load(f)
        except (OSError, ValueError):
            scenario = {}
        if path == "/api/v1/update":
            fields = urllib.parse.parse_qs(query)
            answer = scenario.get("update", {}).get(fields.get("appKey", [""])[0])
            asked = fields.get("versionCode", [""])[0]
            if answer and "below" in answer and not version_older(asked, answer["below"]):
                return {"status": 200, "body": json.dumps({"hasUpdate": False}), "delay": answer.get("delay", 0)}
            return answer
        if path == "/api/v1/onlineconfig":
            return scenario.get("onlineconfig")
        if path.startswith("/files/"):
            files = scenario.get("files", {})
            name = urllib.parse.unquote(path[len("/files/"):])
            signed = files.get(name[:-len(".sig")]) if name.endswith(".sig") else None
            if name not in files and signed and "sign_key" in scenario:
                body = bytes.fromhex(signed["body_hex"]) if "body_hex" in signed else signed.get("body", "").encode()
                return {"status": 200, "body_hex": signature(args.folder, scenario["sign_key"], body).hex()}
            return files.get(name)
        return None

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            path, _, query = self.path.partition("?")
            with output:
                print("REQUEST " + json.dumps({"path": path, "query": query}), flush=True)
            answer = answer_for(path, query) or {"status": 404, "body": "not found"}
            time.sleep(answer.get("delay", 0))
            body = bytes.fromhex(answer["body_hex"]) if "body_hex" in answer else answer.get("body", "").encode()
            self.send_response(answer.get("status", 200))
            if "location" in answer:
                self.send_header("Location", answer["location"])
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if answer.get("stall"):
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                time.sleep(60)
                return
            if answer.get("trickle"):
                for byte in body:
                    try:
                        self.wfile.write(bytes([byte]))
                        self.wfile.flush()
                    except OSError:
                        return  # the client gave up
                    time.sleep(0.5)
                return
            self.wfile.write(body)

        def log_message(self, *unused):
            pass

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

        def handle_error(self, request, client_address):
            pass  # refused handshakes are part of the tests

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(server_cert, server_key)
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    plain = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    print("CA " + ca_cert, flush=True)
    print("PLAIN %d" % plain.server_address[1], flush=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    lifeline.end_with_starter()
    sys.exit(main())
