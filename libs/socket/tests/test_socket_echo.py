"""Drives the socket library's echo program over loopback: framing, limits, keep-alive, reconnects.

usage: test_socket_echo.py <path to socket_echo> <case>
"""

import json
import os
import queue
import resource
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "fakes"))

import socket_frames as frames  # noqa: E402

TIMEOUT = 30


def golden_cases():
    """The shared golden cases: (name, command, payload, expected package bytes)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "frames.json")
    with open(path) as f:
        cases = json.load(f)
    result = []
    for case in cases:
        command = case["command"].encode()
        payload = case.get("payloadHex")
        payload = bytes.fromhex(payload) if payload is not None else bytes(i & 0xFF for i in range(case["payloadPattern"]))
        result.append((case["name"], command, payload, bytes.fromhex(case["packageHex"])))
    return result


class Program:
    """The echo program with its stdout and stderr lines collected in the background."""

    def __init__(self, args, nofile=None):
        def limit():
            if nofile:
                resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, nofile))

        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, preexec_fn=limit)
        self.lines = queue.Queue()
        self.log = []
        self.log_lock = threading.Lock()
        threading.Thread(target=self._pump_out, daemon=True).start()
        threading.Thread(target=self._pump_err, daemon=True).start()

    def _pump_out(self):
        for line in self.proc.stdout:
            self.lines.put(line.strip())

    def _pump_err(self):
        for line in self.proc.stderr:
            with self.log_lock:
                self.log.append(line.rstrip())

    def expect(self, wanted, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        seen = []
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                break
            seen.append(line)
            if line == wanted:
                return
        raise AssertionError("no line %r within %ss; saw %r\nlog:\n%s" % (wanted, timeout, seen, self.log_text()))

    def wait_log(self, text, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.log_text():
                return
            time.sleep(0.05)
        raise AssertionError("no log line with %r; log:\n%s" % (text, self.log_text()))

    def log_text(self):
        with self.log_lock:
            return "\n".join(self.log)

    def stop(self):
        try:
            self.proc.stdin.close()
            code = self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError("program did not end after stdin closed; log:\n" + self.log_text())
        assert code == 0, "exit code %d; log:\n%s" % (code, self.log_text())


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(program, max_connections=16, keep_alive=0, nofile=None):
    # Another program may take the probed port before the server binds it: probe again.
    for attempt in range(5):
        port = free_port()
        server = Program([program, "server", str(port), str(max_connections), str(keep_alive)], nofile=nofile)
        line = server.lines.get(timeout=TIMEOUT)
        if line == "listening":
            return server, port
        server.proc.stdin.close()
        server.proc.wait(timeout=TIMEOUT)
    raise AssertionError("the echo server did not start; log:\n" + server.log_text())


def connect(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def assert_closed_by_peer(sock):
    try:
        data = sock.recv(1)
    except ConnectionResetError:
        return
    assert data == b"", "expected the server to close, got %r" % data


def echo_once(sock, command=b"ping", payload=b"\x01\x02"):
    sock.sendall(frames.build(command, payload))
    assert frames.read_package(sock) == (command, payload)


def case_golden_frames(program):
    for name, command, payload, package in golden_cases():
        assert frames.build(command, payload) == package, name
    # The program echoes every golden package byte for byte.
    server, port = start_server(program)
    with connect(port) as s:
        for name, command, payload, package in golden_cases():
            s.sendall(package)
            assert frames.recv_exactly(s, len(package)) == package, name
    server.stop()


def case_head_one_byte_at_a_time(program):
    server, port = start_server(program)
    package = frames.build(b"slow", b"abcdef")
    with connect(port) as s:
        for byte in package:
            s.sendall(bytes([byte]))
            time.sleep(0.01)
        assert frames.recv_exactly(s, len(package)) == package
    server.stop()


def case_two_packages_back_to_back(program):
    server, port = start_server(program)
    first, second = frames.build(b"one", b"1" * 10), frames.build(b"two", b"2" * 700)
    with connect(port) as s:
        s.sendall(first + second)
        assert frames.read_package(s) == (b"one", b"1" * 10)
        assert frames.read_package(s) == (b"two", b"2" * 700)
    server.expect("received one 10")
    server.expect("received two 700")
    server.stop()


def case_oversize_lengths_close_the_connection(program):
    server, port = start_server(program)
    for body_length in (0x4000000, 0x4000000 - 9, 0xFFFFFFFF):
        with connect(port) as s:
            s.sendall(frames.head_only(body_length))
            assert_closed_by_peer(s)
    server.wait_log("parse get body size=67108864")
    server.wait_log("parse get wholePackageSize package size=67108865")
    server.wait_log("reason=broken stream")
    with connect(port) as s:
        echo_once(s)
    server.stop()


def case_largest_package_is_accepted(program):
    server, port = start_server(program)
    payload = bytes(i & 0xFF for i in range(0x4000000 - 10 - 4))
    with connect(port) as s:
        s.sendall(frames.build(b"big!", payload))
        command, echoed = frames.read_package(s)
        assert command == b"big!" and echoed == payload
    server.stop()


def case_peer_vanishing_mid_package(program):
    server, port = start_server(program)
    package = frames.build(b"cut", b"z" * 5000)
    for cut in (1, 5, 9, 100, len(package) - 1):
        with connect(port) as s:
            s.sendall(package[:cut])
        server.expect("disconnected")
    server.wait_log("reason=End of file")
    with connect(port) as s:
        echo_once(s)
    server.stop()


def case_max_connections(program):
    server, port = start_server(program, max_connections=2)
    a, b = connect(port), connect(port)
    echo_once(a)
    echo_once(b)
    c = connect(port)
    assert_closed_by_peer(c)
    server.wait_log("more than the maximum number of connections=2")
    c.close()
    a.close()
    server.expect("disconnected")  # c, refused
    server.expect("disconnected")  # a
    with connect(port) as d:
        echo_once(d)
    b.close()
    server.stop()


def case_keep_alive_closes_idle_peer(program):
    server, port = start_server(program, keep_alive=1)
    with connect(port) as busy, connect(port) as idle:
        echo_once(busy)
        idle.settimeout(TIMEOUT)
        assert_closed_by_peer(idle)
    server.wait_log("reason=keep alive timeout: 1 seconds")
    server.stop()


def case_auto_reconnect_after_server_restart(program):
    port = free_port()
    client = Program([program, "client", str(port), "1"])
    for round_ in range(2):
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(4)
        listener.settimeout(TIMEOUT)
        peer, _ = listener.accept()
        peer.settimeout(TIMEOUT)
        client.expect("connected")
        assert frames.read_package(peer) == (b"hello", b"x")
        peer.sendall(frames.build(b"welcome%d" % round_, b""))
        client.expect("received welcome%d" % round_)
        peer.close()
        listener.close()
        client.expect("disconnected")
    client.wait_log("AUTO CONNECT")
    client.stop()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def case_out_of_descriptors_backs_off(program):
    """Descriptors run out under a flood of idle connections: the listener keeps its socket and waits
    between accepts, logs the failures once a second with a count, and serves again once some close."""
    server, port = start_server(program, max_connections=1000, nofile=40)
    # One whole connection first, so that the sanitizers' type caches are warm before descriptors run
    # out (their checks need descriptors of their own on a cache miss).
    with connect(port) as s:
        echo_once(s)
    server.expect("disconnected")
    held = []
    while "accept failed" not in server.log_text() and len(held) < 200:
        try:
            held.append(connect(port))
        except OSError:
            time.sleep(0.05)
    # The peers left in the backlog keep every accept failing while they are held.
    server.wait_log("more failures since the last line")
    failure_lines = server.log_text().count("accept failed")
    started, cpu_before = time.monotonic(), cpu_seconds(server.proc.pid)
    deadline = started + TIMEOUT
    while server.log_text().count("accept failed") < failure_lines + 3 and time.monotonic() < deadline:
        time.sleep(0.1)
    elapsed, cpu = time.monotonic() - started, cpu_seconds(server.proc.pid) - cpu_before
    lines = server.log_text().count("accept failed") - failure_lines
    assert lines >= 3, "accept failures stopped being logged; log:\n" + server.log_text()
    assert lines <= elapsed + 1, "%d failure lines in %.1f s" % (lines, elapsed)
    assert cpu < elapsed / 2, "%.1f s of processor time in %.1f s" % (cpu, elapsed)
    assert server.log_text().count("listen succeed") == 1, "listened anew; log:\n" + server.log_text()
    for s in held:
        s.close()
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            with connect(port) as s:
                echo_once(s)
            break
        except (OSError, AssertionError):
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)
    server.stop()


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.exit("usage: %s <socket_echo> <%s>" % (sys.argv[0], "|".join(CASES)))
    CASES[sys.argv[2]](sys.argv[1])
    print("1 passed, 0 failed")
