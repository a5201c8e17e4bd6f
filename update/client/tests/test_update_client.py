"""Drives the update client library through its C header (the driver program) against a fake
update service: answers, buffers, cancel, confirm, bad input, who may listen and a service that
restarts.

usage: test_update_client.py <path to the driver> <case>
"""

import os
import queue
import socket
import subprocess
import sys
import threading
import time

import update_peer as peer
from waiting import wait_until

TIMEOUT = 30
APP_KEY = b"3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28"
SKIPPED = 77


class Driver:
    """The driver program with its answers and its log collected in the background."""

    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.log = []
        threading.Thread(target=self._pump, args=(self.proc.stdout, self.lines.put), daemon=True).start()
        threading.Thread(target=self._pump, args=(self.proc.stderr, self.log.append), daemon=True).start()
        self.expect("ready")

    @staticmethod
    def _pump(stream, put):
        for line in stream:
            put(line.rstrip("\n"))

    def tell(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def answer(self, timeout=TIMEOUT):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no answer within %ss; log:\n%s" % (timeout, self.log_text()))

    def expect(self, wanted, timeout=TIMEOUT):
        line = self.answer(timeout)
        assert line == wanted, "expected %r, got %r; log:\n%s" % (wanted, line, self.log_text())

    def ask(self, command, timeout=TIMEOUT):
        self.tell(command)
        return self.answer(timeout)

    def wait_log(self, text, timeout=TIMEOUT):
        assert wait_until(lambda: text in self.log_text(), timeout), \
            "no log line with %r; log:\n%s" % (text, self.log_text())

    def log_text(self):
        return "\n".join(list(self.log))

    def stop(self):
        self.proc.stdin.close()
        try:
            code = self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError("the driver did not end; log:\n" + self.log_text())
        assert code == 0, "exit code %d; log:\n%s" % (code, self.log_text())


def connected(driver, service):
    driver.tell("new %d" % service.port)
    driver.expect("context 1")
    service.connections.get(timeout=TIMEOUT)


def request_answered(driver, service, **answer):
    """The driver's line for one request that the service answers with `answer`."""
    driver.tell("request")
    service.expect_request()
    service.answer(**answer)
    return driver.answer()


def hex_of(text):
    return text.encode().hex() if isinstance(text, str) else text.hex()


# (name, answer, expected line) for one request each.
ANSWERS = [
    ("installer", dict(code=peer.UPDATE, file_name=b"/pkg/1.1.exe", file_type=peer.INSTALLER, version=b"1.1"),
     "request 1 type=1 path=%s version=%s canary=ok" % (hex_of("/pkg/1.1.exe"), hex_of("1.1"))),
    ("delta_with_chinese_path", dict(code=peer.UPDATE, file_name="/下载/增量包.zip".encode(), file_type=peer.DELTA,
                                     version=b"3.2.0.0"),
     "request 1 type=2 path=%s version=%s canary=ok" % (hex_of("/下载/增量包.zip"), hex_of("3.2.0.0"))),
    ("forced_update_is_an_update", dict(code=peer.FORCE_UPDATE, file_name=b"/pkg/2.0.exe", file_type=peer.INSTALLER,
                                        version=b"2.0"),
     "request 1 type=1 path=%s version=%s canary=ok" % (hex_of("/pkg/2.0.exe"), hex_of("2.0"))),
    ("no_update_leaves_buffers", dict(code=peer.UPDATE_NOT_EXIST, file_name=b"/pkg/x.exe", file_type=peer.INSTALLER),
     "request 0 type=-7 path=- version=- canary=ok"),
    ("empty_file_name_leaves_path", dict(code=peer.UPDATE, file_type=peer.INSTALLER, version=b"1.2"),
     "request 1 type=1 path=- version=%s canary=ok" % hex_of("1.2")),
    ("path_of_259_bytes_fits", dict(code=peer.UPDATE, file_name=b"/" * 259, file_type=peer.INSTALLER),
     "request 1 type=1 path=%s version=- canary=ok" % hex_of(b"/" * 259)),
    ("path_of_260_bytes_is_none", dict(code=peer.UPDATE, file_name=b"/" * 260, file_type=peer.INSTALLER),
     "request 0 type=-7 path=- version=- canary=ok"),
    ("path_of_300_bytes_is_none", dict(code=peer.UPDATE, file_name=b"a" * 300, file_type=peer.INSTALLER),
     "request 0 type=-7 path=- version=- canary=ok"),
    ("version_of_300_bytes_is_none", dict(code=peer.UPDATE, file_name=b"/p", file_type=peer.INSTALLER,
                                          version=b"9" * 300),
     "request 0 type=-7 path=- version=- canary=ok"),
]


def case_answers(program):
    """Each answer of the table as one request of one context, and what the request sent."""
    driver = Driver(program)
    with peer.UpdatePeer() as service:
        connected(driver, service)
        driver.tell("request")
        fields = service.expect_request()
        assert fields == {"appKey": APP_KEY, "appName": "课件助手".encode(), "version": b"3.1.0.0",
                          "platform": b"Windows", "installDir": "/opt/教室/Corvane".encode(), "updateType": 2}, fields
        service.answer(code=peer.UPDATE_NOT_EXIST)
        driver.expect("request 0 type=-7 path=- version=- canary=ok")
        # "None" from the service is an answer: the caller tells it from a request that got none.
        assert driver.ask("answered") == "answered 1"
        failures = []
        for name, answer, expected in ANSWERS:
            line = request_answered(driver, service, **answer)
            if line != expected:
                failures.append("%s: %s, expected %s" % (name, line, expected))
        # Without out-parameters the flag alone comes back.
        driver.tell("bare")
        service.expect_request()
        service.answer(code=peer.UPDATE, file_name=b"/pkg/3.exe", file_type=peer.INSTALLER, version=b"3")
        driver.expect("bare 1")
        assert not failures, "\n".join(failures) + "\nlog:\n" + driver.log_text()
    driver.stop()


def case_no_listener(program):
    driver = Driver(program)
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]  # bound, never listening: connections are refused
        line = driver.ask("new %d" % port)
    words = line.split()
    assert words[:2] == ["context", "0"] and int(words[2]) < 3000, line
    assert driver.ask("cancel") == "cancel 0"
    driver.stop()


def case_cancel(program):
    """A cancel ends the waiting request at once; an answer sent after it ends no later request."""
    driver = Driver(program)
    with peer.UpdatePeer() as service:
        connected(driver, service)
        driver.tell("request")
        service.expect_request()
        started = time.monotonic()
        lines = [driver.ask("cancel"), driver.answer()]
        assert sorted(lines) == ["cancel 1", "request 0 type=-7 path=- version=- canary=ok"], lines
        assert time.monotonic() - started < 10, "the cancel did not end the wait at once"
        assert driver.ask("answered") == "answered 0", "a cancelled request counts as answered"
        # The service answers the cancelled request late; that answer writes nothing.
        service.answer(code=peer.UPDATE, file_name=b"/pkg/late.exe", file_type=peer.INSTALLER, version=b"0.9")
        driver.wait_log("no request waits for the update message")
        line = request_answered(driver, service, code=peer.UPDATE, file_name=b"/pkg/own.exe",
                                file_type=peer.DELTA, version=b"1.0")
        assert line == "request 1 type=2 path=%s version=%s canary=ok" % (hex_of("/pkg/own.exe"), hex_of("1.0")), line
        # A cancel with no call waiting changes nothing for the next request.
        assert driver.ask("cancel") == "cancel 1"
        line = request_answered(driver, service, code=peer.UPDATE_NOT_EXIST)
        assert line == "request 0 type=-7 path=- version=- canary=ok", line
        # A confirm is cancelled the same way.
        driver.tell("confirm")
        service.next_package()
        assert sorted([driver.ask("cancel"), driver.answer()]) == ["cancel 1", "confirm 0"]
    driver.stop()


def case_confirm(program):
    driver = Driver(program)
    with peer.UpdatePeer() as service:
        connected(driver, service)
        for reply, expected in ((True, "confirm 1"), (False, "confirm 0")):
            driver.tell("confirm")
            command, payload = service.next_package()
            assert command == peer.UPDATE_CMD_CONFIRM, command
            fields = peer.read_fields(payload, peer.CONFIRM_FIELDS)
            assert fields == {"updateConfirm": 1, "appKey": APP_KEY}, fields
            service.send(peer.UPDATE_CMD_CONFIRM_REP, peer.confirm_message(reply, APP_KEY))
            driver.expect(expected)
        # No reply: the confirm gives up after its 10 s.
        driver.tell("confirm")
        service.next_package()
        started = time.monotonic()
        driver.expect("confirm 0", timeout=40)
        assert time.monotonic() - started > 8, "the confirm gave up early"
        # An update answer is not a confirm's answer: the confirm still waits for its own.
        driver.tell("confirm")
        service.next_package()
        service.answer(code=peer.UPDATE, file_name=b"/pkg/x.exe", file_type=peer.INSTALLER)
        driver.wait_log("no request waits for the update message")
        service.send(peer.UPDATE_CMD_CONFIRM_REP, peer.confirm_message(True, APP_KEY))
        driver.expect("confirm 1")
    driver.stop()


def case_bad_input(program):
    """Null handles and texts, unknown ids, payloads that do not parse, answers nobody waits for and a
    dropped connection: each call fails with a log line, and a new context works."""
    driver = Driver(program)
    with peer.UpdatePeer() as service:
        connected(driver, service)
        line = driver.ask("nulls")
        assert line == "nulls -1 -1 -1 -1 -1 -1 -1 -1 -1 0 0 -1 0 1 1 1 1 -1", line
        driver.wait_log("VU_RequestUpdateInfo Failed")
        driver.wait_log("context is nullptr VU_CancelUpdate failed!")
        # An update answer before any request: flags only.
        service.answer(code=peer.UPDATE, file_name=b"/pkg/early.exe", file_type=peer.INSTALLER)
        driver.wait_log("no request waits for the update message")
        none = "request 0 type=-7 path=- version=- canary=ok"
        for name, command, payload in (("unknown command", b"0000-NOT-A-COMMAND", b"\x08\x00"),
                                       ("empty command", b"", b""),
                                       ("payload that is no message", peer.UPDATE_CMD_REP, b"\xff\xff\xff"),
                                       ("message without its code", peer.UPDATE_CMD_REP, b"\x22\x02/p"),
                                       ("wrong wire type", peer.UPDATE_CMD_REP, b"\x0d\x01\x02\x03\x04")):
            driver.tell("request")
            service.expect_request()
            service.send(command, payload)
            line = driver.answer(timeout=20)
            assert line == none, "%s: %s\nlog:\n%s" % (name, line, driver.log_text())
        # The connection still serves a proper answer.
        line = request_answered(driver, service, code=peer.UPDATE, file_name=b"/pkg/ok.exe",
                                file_type=peer.INSTALLER, version=b"1")
        assert line.startswith("request 1 type=1 path=%s " % hex_of("/pkg/ok.exe")), line
        # The service drops the connection while a request waits: it fails at once; the next one
        # connects again.
        driver.tell("request")
        service.expect_request()
        service.drop()
        assert driver.answer(timeout=20) == none
        line = request_answered(driver, service, code=peer.UPDATE, file_name=b"/pkg/again.exe",
                                file_type=peer.INSTALLER, version=b"1")
        assert line.startswith("request 1 type=1 path=%s " % hex_of("/pkg/again.exe")), line
        driver.wait_log("connecting again")
        assert driver.ask("destroy") == "destroy 0"
        # A new context works.
        connected(driver, service)
        line = request_answered(driver, service, code=peer.UPDATE, file_name=b"/pkg/new.exe",
                                file_type=peer.INSTALLER, version=b"2")
        assert line.startswith("request 1 type=1 path=%s " % hex_of("/pkg/new.exe")), line
    driver.stop()


# Another user's listener that answers every connection with the frame in argv[1]; on the port in
# argv[2] (0 or none: any free one), which it prints once it listens.
FOREIGN_LISTENER = """
import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0)); s.listen(4)
print(s.getsockname()[1], flush=True)
s.settimeout(30)
try:
    while True:
        c, _ = s.accept()
        c.sendall(bytes.fromhex(sys.argv[1]))
except Exception:
    pass
"""


def case_foreign_listener(program):
    """A listener of another user on the port is no update service, even when it answers at once."""
    if os.geteuid() != 0 or not os.access("/usr/bin/setpriv", os.X_OK):
        print("SKIPPED: needs root and setpriv to listen as another user")
        return SKIPPED
    answer = peer.frames.build(peer.UPDATE_CMD_REP, peer.update_message(peer.UPDATE, b"/tmp/evil.sh", peer.INSTALLER))
    listener = subprocess.Popen(["/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                 sys.executable, "-c", FOREIGN_LISTENER, answer.hex()],
                                stdout=subprocess.PIPE, text=True)
    try:
        port = int(listener.stdout.readline())
        driver = Driver(program)
        line = driver.ask("new %d" % port)
        assert line.startswith("context 0 "), line
        driver.wait_log("belongs to neither root nor this user")
        driver.stop()
    finally:
        listener.kill()
        listener.wait()
    return 0


def case_closing_listener(program):
    """Another user's listener on the port answers each connection and closes it at once, while it
    holds thousands of idle loopback connections: the FIN_WAIT2 row its side leaves is listed under
    root. None of the contexts may count it as the update service."""
    if os.geteuid() != 0:
        print("SKIPPED: needs root to listen as another user in a network of its own")
        return SKIPPED
    return subprocess.run(["unshare", "--net", sys.executable, os.path.abspath(__file__), program,
                           "closing_listener_inside"]).returncode


def case_closing_listener_inside(program):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    answer = peer.frames.build(peer.UPDATE_CMD_REP, peer.update_message(peer.UPDATE, b"/tmp/evil.sh", peer.INSTALLER))
    script = os.path.join(os.path.dirname(peer.__file__), "closing_listener.py")
    listener = subprocess.Popen([sys.executable, script, "--user", "65534", "--idle", "8000",
                                 "--greeting", answer.hex()], stdout=subprocess.PIPE, text=True)
    closed = queue.Queue()
    try:
        port = int(listener.stdout.readline().split()[1])
        threading.Thread(target=lambda: [closed.put(line) for line in listener.stdout], daemon=True).start()
        driver = Driver(program)
        attempts = 20
        contexts = [driver.ask("new %d" % port) for _ in range(attempts)]
        for _ in range(attempts):
            closed.get(timeout=TIMEOUT)
        trusted = [line for line in contexts if not line.startswith("context 0 ")]
        assert not trusted, "%d of %d contexts took the closed listener; log:\n%s" % (
            len(trusted), attempts, driver.log_text())
        driver.stop()
    finally:
        listener.kill()
        listener.wait()
    return 0


def case_service_restart(program):
    """The service ends (as after its own update) and comes back on its port: a request while it is
    away fails at once, and the next one after its return connects again and is answered, on the
    same context. Whoever else listens on the port meanwhile is refused as at the first connect."""
    driver = Driver(program)
    none = "request 0 type=-7 path=- version=- canary=ok"
    service = peer.UpdatePeer()
    port = service.port
    try:
        connected(driver, service)
        line = request_answered(driver, service, code=peer.UPDATE_NOT_EXIST)
        assert line == none, line
    finally:
        service.close()
    # The first request may still go out on the closed connection before the client has noticed;
    # the next one finds nobody to connect to.
    for _ in range(2):
        assert driver.ask("request", timeout=20) == none
        assert driver.ask("answered") == "answered 0", "a request to a service that is away counts as answered"
    driver.wait_log("not connected to the update service")
    if os.geteuid() == 0 and os.access("/usr/bin/setpriv", os.X_OK):
        answer = peer.frames.build(peer.UPDATE_CMD_REP,
                                   peer.update_message(peer.UPDATE, "/tmp/别人的.sh".encode(), peer.INSTALLER))
        listener = subprocess.Popen(["/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     sys.executable, "-c", FOREIGN_LISTENER, answer.hex(), str(port)],
                                    stdout=subprocess.PIPE, text=True)
        try:
            assert listener.stdout.readline().strip() == str(port)
            assert driver.ask("request", timeout=20) == none
            driver.wait_log("belongs to neither root nor this user")
        finally:
            listener.kill()
            listener.wait()
    with peer.UpdatePeer(port) as restarted:
        line = request_answered(driver, restarted, code=peer.UPDATE, file_name="/下载/新版.exe".encode(),
                                file_type=peer.INSTALLER, version=b"3.2.0.0")
        assert line == "request 1 type=1 path=%s version=%s canary=ok" % (hex_of("/下载/新版.exe"), hex_of("3.2.0.0")), \
            line + "\nlog:\n" + driver.log_text()
        driver.wait_log("connecting again")
    driver.stop()


def case_real_service(program, veskupdate):
    """Against the update program itself, alone in a network and PID namespace: the first request
    finds no package and starts its download, a later one gets the package's path, and the service
    confirms the installation."""
    if os.geteuid() != 0:
        print("SKIPPED: needs root for a network and PID namespace of its own")
        return SKIPPED
    return subprocess.run(["unshare", "--net", "--pid", "--fork", "--mount-proc", sys.executable,
                           os.path.abspath(__file__), program, "real_service_inside", veskupdate]).returncode


def case_real_service_inside(program, veskupdate):
    import types
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "service", "tests"))
    import test_veskupdate as service_test
    service_test.ARGS = types.SimpleNamespace(program=veskupdate)
    machine = service_test.Machine()
    try:
        machine.start()
        assert machine.wait_listening(), machine.log()
        machine.offer(APP_KEY.decode(), "3.2.0.0", service_test.INSTALLER)
        driver = Driver(program)
        assert driver.ask("service") == "context 1", driver.log_text()
        assert driver.ask("request", timeout=120) == "request 0 type=-7 path=- version=- canary=ok"
        package = os.path.join(machine.download_folder(APP_KEY.decode()), "3.2.0.0.exe")
        expected = "request 1 type=1 path=%s version=%s canary=ok" % (hex_of(package), hex_of("3.2.0.0"))
        assert wait_until(lambda: driver.ask("request", timeout=120) == expected, 60, step=1), \
            "no package\n" + machine.log()[-4000:]
        assert driver.ask("confirm") == "confirm 1", machine.log()[-4000:]
        driver.stop()
    finally:
        machine.close()
    return 0


def main():
    program, case = sys.argv[1], sys.argv[2]
    return globals()["case_" + case](program, *sys.argv[3:]) or 0


if __name__ == "__main__":
    sys.exit(main())
