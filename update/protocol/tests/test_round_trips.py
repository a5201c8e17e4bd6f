#!/usr/bin/python3
"""The update protocol's messages between Python's protobuf runtime and ours, field by field, both
ways: complete messages, messages missing required fields (which go on with what was read) and
payloads that are no messages at all."""
import argparse
import importlib
import json
import subprocess
import sys
import tempfile

GBK_NAME = "课件助手".encode("gbk")  # 8-bit text in the system code page, not UTF-8
UTF8_DIR = "/opt/教室/Corvane//".encode()
KEY = b"3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28"

APP = {"appKey": KEY, "version": b"1.2.3.4", "platform": b"Linux", "upperAppKey": b"f" * 40}

# (name, type, fields, complete)
CASES = [
    ("app_info_complete", "AppInfo", APP, True),
    ("app_info_without_upper_key", "AppInfo", {k: v for k, v in APP.items() if k != "upperAppKey"}, False),
    ("request_complete", "RequestMessage",
     {"appKey": KEY, "appName": GBK_NAME, "version": b"3.1.0.0", "platform": b"Windows",
      "installDir": UTF8_DIR, "updateType": 2, "upperAppKey": b"a" * 40, "ip": b"192.168.1.7",
      "app": [APP, {"appKey": b"b" * 40, "version": b"", "platform": b"", "upperAppKey": b""}]}, True),
    ("request_only_key", "RequestMessage", {"appKey": KEY}, False),
    ("request_lower_app_missing_fields", "RequestMessage",
     {"appKey": KEY, "appName": b"x", "version": b"1", "platform": b"Linux", "installDir": b"/x",
      "updateType": 0, "app": [{"appKey": KEY}]}, False),
    ("request_empty", "RequestMessage", {}, False),
    ("confirm_true", "ConfirmMessage", {"updateConfirm": True, "appKey": KEY}, True),
    ("confirm_false", "ConfirmMessage", {"updateConfirm": False, "appKey": KEY}, True),
    ("confirm_without_flag", "ConfirmMessage", {"appKey": KEY}, False),
    ("update_every_field", "UpdateMessage",
     {"updateCode": 1, "appKey": KEY, "updateVersion": b"3.2.0.0", "updateFileName": UTF8_DIR + b"3.2.0.0.deb",
      "updateFileType": 1, "fileMd5": b"0123456789abcdef0123456789abcdef", "platform": b"Linux"}, True),
    ("update_last_code", "UpdateMessage", {"updateCode": 7}, True),
    ("update_without_code", "UpdateMessage", {"updateVersion": b"3.2.0.0"}, False),
]

# Payloads that are no messages: (name, type, bytes)
BAD_PAYLOADS = [
    ("json_text", "RequestMessage", b'{"appKey":"x"}'),
    ("truncated_length", "RequestMessage", b"\x0a\x50abc"),
    ("wrong_wire_type", "ConfirmMessage", b"\x0d\x01\x02"),
    ("zero_tag", "UpdateMessage", b"\x00\x00\x00"),
]


def to_json(fields):
    out = {}
    for name, value in fields.items():
        if isinstance(value, bytes):
            out[name] = value.hex()
        elif isinstance(value, list):
            out[name] = [to_json(v) for v in value]
        else:
            out[name] = value
    return out


def fill(message, fields):
    for name, value in fields.items():
        if isinstance(value, list):
            for element in value:
                fill(getattr(message, name).add(), element)
        else:
            setattr(message, name, value)


def fields_of(message):
    out = {}
    for field, value in message.ListFields():
        if field.label == field.LABEL_REPEATED:
            out[field.name] = [fields_of(v) for v in value]
        else:
            out[field.name] = value
    return out


class Codec:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer:
            raise RuntimeError("the codec ended on: " + line[:80])
        return json.loads(answer)

    def close(self):
        self.process.stdin.close()
        return self.process.wait(timeout=30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--codec", required=True)
    parser.add_argument("--protoc", required=True)
    parser.add_argument("--proto", required=True)
    args = parser.parse_args()

    failures = []
    with tempfile.TemporaryDirectory() as out:
        folder, name = args.proto.rsplit("/", 1)
        subprocess.run([args.protoc, "-I", folder, "--python_out", out, args.proto], check=True)
        sys.path.insert(0, out)
        pb = importlib.import_module(name.replace(".proto", "_pb2"))
        codec = Codec(args.codec)

        for case, type_name, fields, complete in CASES:
            message = getattr(pb, type_name)()
            fill(message, fields)
            assert message.IsInitialized() == complete, case

            # Python -> ours
            answer = codec.ask(f"decode {type_name} {message.SerializePartialToString().hex()}")
            if answer["fields"] != to_json(fields) or answer["parsed"] != complete:
                failures.append(f"{case}: ours read {answer}")

            # ours -> Python
            answer = codec.ask(f"encode {type_name} {json.dumps(to_json(fields))}")
            back = getattr(pb, type_name)()
            back.MergeFromString(bytes.fromhex(answer["hex"]))
            if fields_of(back) != fields:
                failures.append(f"{case}: Python read {fields_of(back)}")
            if answer["hex"] != message.SerializePartialToString().hex():
                failures.append(f"{case}: wire forms differ: {answer['hex']}")

        for case, type_name, payload in BAD_PAYLOADS:
            answer = codec.ask(f"decode {type_name} {payload.hex()}")
            if answer["parsed"]:
                failures.append(f"bad payload {case} was taken: {answer}")
        # A valid message after the bad ones still reads.
        message = pb.ConfirmMessage(updateConfirm=True, appKey=KEY)
        answer = codec.ask(f"decode ConfirmMessage {message.SerializeToString().hex()}")
        if not answer["parsed"] or answer["fields"] != to_json({"updateConfirm": True, "appKey": KEY}):
            failures.append(f"valid message after bad payloads: {answer}")

        if codec.close() != 0:
            failures.append("the codec did not end cleanly")

    for failure in failures:
        print("FAIL", failure)
    print(f"{len(CASES)} cases, {len(BAD_PAYLOADS)} bad payloads, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
