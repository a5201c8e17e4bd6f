#!/usr/bin/python3
"""End-to-end: the main program Corvane started for real under its own Xvfb, from a program folder
of its own with a fake elevated service (CorvaneService) beside it and a recording elevation command;
the last case runs it with the real service, both in a network and PID namespace of their own.
As root the whole run happens in a network and PID namespace of its own, so the fixed port 7991 it
uses is its own. Every test gets fresh home, runtime and machine folders."""

import argparse
import glob
import json
import os
import queue
import re
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import e2e_host  # noqa: E402
import netns  # noqa: E402
import waiting  # noqa: E402
from phone_simulator import PhoneSimulator  # noqa: E402
import xvfb_server  # noqa: E402
from private_tmp import enter_private_tmp  # noqa: E402
from resting_thread import send_to_a_resting_thread  # noqa: E402

PROGRAM = None
SERVICE = None
REAL_SERVICE = None
VESKUPDATE = None
DISPLAY = None
# The program, and the service it starts, alone in a network and a PID namespace: the fixed ports
# and the process list (where the program looks for its service) are theirs only.
PRIVATE_NAMESPACES = ("unshare", "--net", "--pid", "--fork", "--mount-proc", "--kill-child", "sh", "-c",
                      'ip link set lo up && exec "$0" "$@"')


def with_update_service():
    """PRIVATE_NAMESPACES in which the update program VeskUpdate starts first; the program follows
    once it listens on 127.0.0.1:39172 (at most 10 s later)."""
    script = ('ip link set lo up && "$0" >/dev/null 2>&1 & i=0; '
              'while [ $i -lt 100 ] && ! grep -q "0100007F:9904 00000000:0000 0A" /proc/net/tcp; '
              'do sleep 0.1; i=$((i+1)); done; exec "$@"')
    return (*PRIVATE_NAMESPACES[:-1], script, VESKUPDATE)


SERVICE_SHUTDOWN = [">> stop command", ">> EndCommandProcessThread finished.", ">> UnInitWiFi finished.",
                    ">> UpdateCheckEnd finished.", ">> UnInit UserAnalytics finished.",
                    ">> CommandProcessThread joined."]

READY_LINE = "deferred start-up done"


def wait_until(predicate, timeout=60.0, step=0.05):
    return waiting.wait_until(predicate, timeout, step)


def skip_unless_root_and(test, *tools):
    """Skips `test` without root (the namespaces need it) or without one of `tools`."""
    if os.geteuid() != 0:
        test.skipTest("namespaces need root")
    for tool in tools:
        if shutil.which(tool) is None:
            test.skipTest(f"{tool} is not installed")


class Installation:
    """A program folder with Corvane (a hard link, so that the program finds its siblings here),
    links to its texts, optionally the fake service, and the settings folders of one user."""

    def __init__(self, with_service=True, elevation="exec", real_service=False, freed_memory_kept_mb=None):
        self.root = tempfile.mkdtemp(prefix="corvane-e2e-")
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(os.path.join(self.bin, "corvane"))
        source_bin = os.path.dirname(PROGRAM)
        for name in os.listdir(source_bin):
            # Each installation gets its own program and service files.
            if name not in ("Corvane", "CorvaneService", "corvane"):
                os.symlink(os.path.join(source_bin, name), os.path.join(self.bin, name))
        # The build's own "corvane" folder (pictures) goes inside the installation's, which is private.
        source_corvane = os.path.join(source_bin, "corvane")
        for name in os.listdir(source_corvane) if os.path.isdir(source_corvane) else []:
            os.symlink(os.path.join(source_corvane, name), os.path.join(self.bin, "corvane", name))
        self.program = os.path.join(self.bin, "Corvane")
        try:
            os.link(PROGRAM, self.program)
        except OSError:
            shutil.copy2(PROGRAM, self.program)
        if with_service:
            shutil.copy2(REAL_SERVICE if real_service else SERVICE, os.path.join(self.bin, "CorvaneService"))
        self.elevate_args = os.path.join(self.root, "elevate.args")
        self.elevate = os.path.join(self.root, "elevate")
        # "ask" waits for the user's answer, which the test writes into a pipe (bounded at 60 s).
        self.elevation_answer = os.path.join(self.root, "elevation.answer")
        body = {"exec": f'echo "$@" >> {self.elevate_args}\nexec "$@"\n', "refuse": "exit 126\n",
                "ask": f'answer=$(timeout 60 head -n 1 {self.elevation_answer})\n'
                       f'[ "$answer" = yes ] && exec "$@"\nexit 126\n'}[elevation]
        if elevation == "ask":
            os.mkfifo(self.elevation_answer, 0o600)
        with open(self.elevate, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(self.elevate, 0o700)
        with open(os.path.join(self.bin, "corvane", "config.ini"), "w") as f:
            f.write(f"[GENERAL]\nElevationCommand={self.elevate}\n")
        self.service_log = os.path.join(self.root, "service.log")
        # The user's folders as on a Chinese desktop, the documents folder named in the user's configuration.
        self.home = os.path.join(self.root, e2e_host.HOME_NAME)
        self.config = os.path.join(self.home, ".config")
        self.documents = os.path.join(self.home, e2e_host.DOCUMENTS_NAME)
        self.env = dict(os.environ)
        self.env.pop("XDG_DOCUMENTS_DIR", None)
        for variable, path, mode in (("HOME", self.home, 0o700), ("XDG_CONFIG_HOME", self.config, 0o700),
                                     ("XDG_RUNTIME_DIR", os.path.join(self.root, "run"), 0o700),
                                     ("CORVANE_SYSTEM_ROOT", os.path.join(self.root, "system"), 0o755),
                                     ("TMPDIR", os.path.join(self.root, "tmp"), 0o700)):
            os.makedirs(path, exist_ok=True)
            os.chmod(path, mode)
            self.env[variable] = path
        with open(os.path.join(self.config, "user-dirs.dirs"), "w", encoding="utf-8") as f:
            f.write(f'XDG_DOCUMENTS_DIR="$HOME/{e2e_host.DOCUMENTS_NAME}"\n')
        # The sanitizers' reports go to files beside the installation (the program's own output goes
        # nowhere), printed when it closes. A test that weighs the program's memory keeps the freed
        # memory the address sanitizer holds back (its quarantine, 256 MB) small.
        quarantine = "" if freed_memory_kept_mb is None else f":quarantine_size_mb={freed_memory_kept_mb}"
        self.env.update({"DISPLAY": DISPLAY, "CORVANE_FAKE_SERVICE_LOG": self.service_log,
                         "ASAN_OPTIONS": f"detect_leaks=0{quarantine}:log_path={self.sanitizer_log()}",
                         "UBSAN_OPTIONS": ":".join(filter(None, (os.environ.get("UBSAN_OPTIONS"),
                                                                  f"log_path={self.sanitizer_log()}")))})
        self.env.pop("QT_QPA_PLATFORM", None)
        self.processes = []

    def start(self, *args, prefix=()):
        # The program alone (not the namespace wrappers before it, nor its own children) gets the
        # preload that traces an exit with a failure status (CMake names it).
        preload = os.environ.get("CORVANE_E2E_PRELOAD")
        traced = ["env", f"LD_PRELOAD={preload}", f"CORVANE_EXIT_TRACE={self.exit_trace()}"] if preload else []
        # Its standard error keeps what a library says as it ends the program (Qt, the C++ runtime).
        with open(self.error_output(), "ab") as errors:
            process = subprocess.Popen([*prefix, *traced, self.program, *args], env=self.env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        self.processes.append(process)
        return process

    def add_libraries(self, as_packaged=False):
        """The build's libraries' folder, from which the program loads its camera, magnifier and office
        libraries: beside the program's folder as the build lays it out, or inside it as the package
        installs it."""
        os.symlink(os.path.join(os.path.dirname(os.path.dirname(PROGRAM)), "lib"),
                   os.path.join(self.bin if as_packaged else self.root, "lib"))

    def program_folder(self):
        return os.path.join(self.config, "Tavix", "Corvane")

    def log(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.program_folder(), "logs", "*.info.log"))):
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def real_service_log(self):
        text = ""
        pattern = os.path.join(self.config, "Tavix", "CorvaneService", "logs", "*.info.log")
        for path in sorted(glob.glob(pattern)):
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def service_lines(self):
        try:
            with open(self.service_log) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def exit_trace(self):
        return os.path.join(self.root, "exit-trace.txt")

    def error_output(self):
        return os.path.join(self.root, "program.err")

    def sanitizer_log(self):
        return os.path.join(self.root, "sanitizer")

    def crash_reports(self):
        """The program's crash reports and the stacks of its exits with a failure status, for the message
        of a failed test."""
        text = ""
        for path in sorted(glob.glob(os.path.join(self.program_folder(), "crash-*.txt"))) + [self.exit_trace()]:
            if not os.path.exists(path):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def wait_ready(self, process):
        # Generous: the sanitized program starts slowly on a loaded machine.
        return (wait_until(lambda: READY_LINE in self.log() or process.poll() is not None, timeout=120)
                and process.poll() is None)

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
            elif process.returncode not in (0, -signal.SIGTERM) and os.path.exists(self.error_output()):
                # A negative status is the signal that ended it; the tests' own stops, by SIGTERM, left out.
                with open(self.error_output(), errors="replace") as errors:
                    print(f"the program ended by itself with exit status {process.returncode}; its standard error "
                          f"ends:\n{errors.read()[-3000:]}", flush=True)
        self.processes = []
        # A program that ended itself with a failure status, crashed or left a sanitizer's report says
        # from where, whichever test ran it.
        text = self.crash_reports()
        for path in sorted(glob.glob(self.sanitizer_log() + ".*")):
            with open(path, errors="replace") as report:
                text += report.read()
        if text:
            print(text, flush=True)
        # The next test's program must not take this service for its own.
        for line in self.service_lines():
            if line.startswith("started "):
                pid = int(line.split()[1])
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                wait_until(lambda: not os.path.exists(f"/proc/{pid}"), timeout=20)
        shutil.rmtree(self.root, ignore_errors=True)


def window_viewable(env):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if '"Corvane"' in line:
            window_id = line.split()[0]
            info = subprocess.run(["xwininfo", "-id", window_id], env=env, capture_output=True, text=True).stdout
            if "IsViewable" in info:
                return True
    return False


class LocalCommandPeer:
    """A program of the PC's user on the local command port 127.0.0.1:7996, inside the PC's network
    namespace; reads the frames the main program sends."""

    def __init__(self, net):
        made = {}

        def connect():
            # The socket belongs to the namespace of the thread that makes it.
            netns.enter(net.pc_ns)
            made["socket"] = socket.create_connection(("127.0.0.1", 7996), timeout=10)

        thread = threading.Thread(target=connect)
        thread.start()
        thread.join(30)
        self.socket = made["socket"]

    def close(self):
        self.socket.close()

    def send(self, message, body=b"{}"):
        self.socket.sendall(struct.pack("<II", 4 + len(body), message) + body)

    def wait_for(self, message, predicate=lambda body: True, timeout=30):
        """The body (parsed) of the next frame `message` that satisfies `predicate`, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.socket.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                length, received = struct.unpack("<II", self.socket.recv(8, socket.MSG_WAITALL))
                body = json.loads(self.socket.recv(length - 4, socket.MSG_WAITALL) or b"null")
            except (socket.timeout, struct.error):
                return None
            if received == message and predicate(body):
                return body
        return None


class MainProgramTest(unittest.TestCase):
    def install(self, **kwargs):
        installation = Installation(**kwargs)
        self.addCleanup(installation.close)
        return installation

    def start_ready(self, installation, *args):
        process = installation.start(*args)
        self.assertTrue(installation.wait_ready(process),
                        f"not ready (exit code {process.poll()}):\n" + installation.log()[-4000:])
        return process

    def test_termination_leaves_through_the_exit_sequence_and_tells_the_service(self):
        inst = self.install()
        process = self.start_ready(inst)
        # Its log (read above) and its receive folder lie below the home.
        self.assertTrue(os.path.isdir(os.path.join(inst.documents, "Corvane")), os.listdir(inst.home))
        with open(inst.elevate_args) as f:
            self.assertEqual(f.read().split(), [os.path.join(inst.bin, "CorvaneService")] * 2)
        self.assertNotIn("listen network fail", inst.log())
        # Every server is up, the local command server last: a local peer gets its handshake.
        with socket.create_connection(("127.0.0.1", 7996), timeout=10) as peer:
            peer.sendall(struct.pack("<II", 6, 101) + b"{}")
            head = peer.recv(8, socket.MSG_WAITALL)
            length, message = struct.unpack("<II", head)
            body = peer.recv(length - 4, socket.MSG_WAITALL)
        self.assertEqual(message, 102)
        self.assertIn(b'"HandshakeState" : true', body)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertEqual([line for line in inst.service_lines() if not line.startswith("started")], ["00 FF"])
        log = inst.log()
        self.assertIn("asked to end; leaving through the exit sequence", log)
        self.assertIn("exit", log)
        # The watchdog ended with the program: nothing started the service again.
        time.sleep(2)
        self.assertEqual(len([l for l in inst.service_lines() if l.startswith("started")]), 1)

    def test_a_service_that_keeps_dying_is_restarted_twice_then_left_down(self):
        inst = self.install()
        process = self.start_ready(inst)

        def starts():
            return [int(line.split()[1]) for line in inst.service_lines() if line.startswith("started ")]

        for expected in (2, 3):
            os.kill(starts()[-1], signal.SIGKILL)
            self.assertTrue(wait_until(lambda: len(starts()) == expected, timeout=30),
                            f"restart {expected - 1}: starts {starts()}\n{inst.log()[-3000:]}")
        os.kill(starts()[-1], signal.SIGKILL)
        self.assertTrue(wait_until(lambda: "it is not started again" in inst.log(), timeout=30))
        time.sleep(2)
        self.assertEqual(len(starts()), 3)
        self.assertIsNone(process.poll())

    def test_a_second_copy_brings_up_the_first_and_ends(self):
        inst = self.install()
        # Not a first start: the first-run guide, a window of the program's name too, would show.
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        # Under a window manager, whose minimised windows are off the screen: without a tray, a
        # start for the tray leaves the window minimised.
        if shutil.which("openbox") is None:
            self.skipTest("openbox is not installed")
        start_openbox(self, inst.env)
        first = self.start_ready(inst, "-toTray")
        self.assertFalse(window_viewable(inst.env), "-toTray shows the window")
        second = inst.start()
        self.assertEqual(second.wait(timeout=60), 255)
        self.assertTrue(wait_until(lambda: window_viewable(inst.env), timeout=20), "first copy not shown")
        self.assertIsNone(first.poll())
        self.assertIn("another copy of the program asked for the window", inst.log())

    def test_a_lock_another_account_holds_on_the_settings_folders_holds_no_start_up(self):
        # Debian's homes are open to read: a student can open the settings folders an earlier version
        # left open and hold an flock on them. The program neither waits for that nor leaves them open.
        inst = self.install()
        folders = [inst.config, os.path.join(inst.config, "Tavix"), inst.program_folder()]
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        for folder in (inst.root, inst.home, *folders):
            os.chmod(folder, 0o755)
        holder = subprocess.Popen(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", sys.executable, "-c",
             "import fcntl, os, sys\n"
             "held = 0\n"
             "for folder in sys.argv[1:]:\n"
             "    fcntl.flock(os.open(folder, os.O_RDONLY | os.O_DIRECTORY), fcntl.LOCK_EX)\n"
             "    held += 1\n"
             "print(held, flush=True)\n"
             "sys.stdin.read()\n", *folders],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline().strip(), str(len(folders)), "the student took no lock")
        process = inst.start()
        self.assertTrue(wait_until(lambda: READY_LINE in inst.log() or process.poll() is not None, timeout=60),
                        "no start while a student holds the settings folders")
        self.assertIsNone(process.poll())
        for folder in folders[1:]:
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)

    def test_a_version_that_cannot_run_leaves_the_program_running_the_version_it_has(self):
        # The installation's newest program is a file that is no program (an update gone wrong):
        # the program leaves through its exit sequence to run it, cannot, and starts again as the
        # version it is, in the same process, saying so; it moves to that file no more, and a
        # termination still ends it through its exit sequence.
        inst = self.install()
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        os.symlink("bin", os.path.join(inst.root, "LatestVersion"))
        process = self.start_ready(inst)
        following = os.path.join(inst.root, "Corvane_9.9.9.9")
        os.makedirs(following)
        with open(os.path.join(following, "Corvane"), "w") as f:
            f.write("no program\n")
        os.chmod(os.path.join(following, "Corvane"), 0o644)
        os.symlink("Corvane_9.9.9.9", os.path.join(inst.root, "LatestVersion.new"))
        os.rename(os.path.join(inst.root, "LatestVersion.new"), os.path.join(inst.root, "LatestVersion"))
        told = "could not run (Permission denied): this version runs on and does not move to that file"
        self.assertTrue(wait_until(lambda: told in inst.log() and inst.log().count(READY_LINE) >= 2, 120),
                        inst.log()[-4000:])
        self.assertIsNone(process.poll())
        time.sleep(3)  # past the installation folder's settling: it looks once more, and stays
        self.assertEqual(inst.log().count("leaves through its exit sequence and runs it"), 1)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=60), 0)

    def test_without_a_service_start_up_ends_with_code_1(self):
        cases = (("no service program", dict(with_service=False)),
                 ("elevation refused", dict(with_service=True, elevation="refuse")))
        for name, kwargs in cases:
            with self.subTest(name):
                inst = self.install(**kwargs)
                process = inst.start()
                self.assertEqual(process.wait(timeout=60), 1)
                log = inst.log()
                self.assertIn("Start Service Fail", log)
                self.assertNotIn("start service demon", log)

    def test_a_phone_logs_in_while_the_service_is_asked_for_and_is_told_when_it_is_refused(self):
        if os.geteuid() != 0:
            self.skipTest("network namespaces need root")
        inst = self.install(elevation="ask")
        with netns.NamespacePair(tag="ca") as net, PhoneSide(net) as side:
            process = inst.start(prefix=net.pc_command([]))
            # The elevation asks once the phone link is up: its question is open when the pipe's
            # reader is.
            asking = {}
            opener = threading.Thread(target=lambda: asking.update(fd=os.open(inst.elevation_answer, os.O_WRONLY)),
                                      daemon=True)
            opener.start()
            opener.join(60)
            self.assertIn("fd", asking, "the elevation was not asked\n" + inst.log()[-3000:])
            login = side.call(lambda phone: phone.login(name="王老师的手机"))
            self.assertIsNotNone(login, "no login answer while the elevation is asked")
            self.assertEqual(login.json.get("result"), "1")
            self.assertIsNone(process.poll())
            os.write(asking["fd"], b"no\n")
            os.close(asking["fd"])
            notice = side.call(lambda phone: phone.wait_for(
                lambda m: m.json is not None and m.json.get("act") == 1 and m.json.get("cmd") == 23, timeout=30))
            self.assertIsNotNone(notice, "the phone was not told that the PC leaves")
            self.assertEqual(process.wait(timeout=60), 1)
        log = inst.log()
        self.assertIn("Start Service Fail", log)
        self.assertNotIn("start service demon", log)

    def test_a_taken_phone_port_is_reported_and_the_program_keeps_running(self):
        blocker = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        blocker.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        blocker.bind(("0.0.0.0", 7991))
        blocker.listen(1)
        self.addCleanup(blocker.close)
        inst = self.install()
        process = self.start_ready(inst)
        log = inst.log()
        self.assertIn("Tcp Command Server Start Error", log)
        self.assertIn("listen network fail,port is used", log)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=60), 0)

    def test_a_phone_logs_in_to_the_running_program(self):
        if os.geteuid() != 0:
            self.skipTest("network namespaces need root")
        inst = self.install()
        with netns.NamespacePair(tag="cm") as net:
            process = inst.start(prefix=net.pc_command([]))
            self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
            answers = {}

            def phone_side():
                # The simulator's sockets and threads must all live in the phone's namespace.
                net.enter_phone_side()
                with PhoneSimulator(net.pc_ip, net.phone_ip) as phone:
                    login = phone.login()
                    answers["login"] = login.json if login is not None else None
                    process.send_signal(signal.SIGTERM)
                    answers["exit"] = process.wait(timeout=60)

            side = threading.Thread(target=phone_side)
            side.start()
            side.join(120)
            self.assertIsNotNone(answers.get("login"), "no login answer")
            self.assertEqual(answers["login"].get("result"), "1")
            self.assertEqual(answers.get("exit"), 0)
            self.assertEqual([line for line in inst.service_lines() if not line.startswith("started")], ["00 FF"])

    def test_a_local_peer_follows_the_phone_and_disconnects_it(self):
        if os.geteuid() != 0:
            self.skipTest("network namespaces need root")
        inst = self.install()
        with netns.NamespacePair(tag="cp") as net, PhoneSide(net) as side:
            process = inst.start(prefix=net.pc_command([]))
            self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
            peer = LocalCommandPeer(net)
            self.addCleanup(peer.close)
            peer.send(101)
            self.assertIsNotNone(peer.wait_for(102), "no handshake answer")

            login = side.call(lambda phone: phone.login(name="王老师的手机"))
            self.assertIsNotNone(login, "no login answer")
            self.assertEqual(login.json.get("result"), "1")
            status = peer.wait_for(108, lambda body: body.get("ConnectionState") is True)
            self.assertIsNotNone(status, "no status push for the phone's login\n" + inst.log()[-3000:])
            self.assertEqual(status.get("ConnectionName"), "王老师的手机")

            peer.send(114)
            notice = side.call(lambda phone: phone.wait_for(
                lambda m: m.json is not None and m.json.get("act") == 1 and m.json.get("cmd") == 23, timeout=20))
            self.assertIsNotNone(notice, "no disconnect notice at the phone")
            self.assertIsNotNone(peer.wait_for(108, lambda body: body.get("ConnectionState") is False),
                                 "no status without the phone\n" + inst.log()[-3000:])
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(timeout=60), 0)

    def test_a_crash_writes_a_report_without_passwords(self):
        inst = self.install()
        folder = inst.program_folder()
        os.makedirs(folder, exist_ok=True)
        # Not a first start: the crash lands in a program at rest, not in one building the guide.
        open(os.path.join(folder, "first"), "w").close()
        with open(os.path.join(folder, "config.ini"), "w") as f:
            f.write("[GENERAL]\nPassword=conn-Secret-42\nap_pass=ApSecret77\n")
        process = self.start_ready(inst)
        # On a thread that waits: one that runs may be inside the allocator, whose lock the log's
        # reader then waits for until the report goes without the log (as designed).
        thread = send_to_a_resting_thread(process.pid, signal.SIGSEGV)
        self.assertIsNotNone(thread, "no thread of the program waits")
        self.assertEqual(process.wait(timeout=60), -signal.SIGSEGV)
        reports = glob.glob(os.path.join(folder, "crash-*.txt"))
        self.assertEqual(len(reports), 1)
        with open(reports[0], encoding="utf-8", errors="replace") as f:
            report = f.read()
        for field in ("AppKey: ", "AppVersion: ", "DeviceId: ", "Signal: SIGSEGV 11", f"Thread: {thread}\n",
                      "Backtrace:", "Log:\n"):
            self.assertIn(field, report)
        # The log part is the tail of the program's own log (its last 10 KiB, so the first lines may be
        # cut off when start-up logged much): it ends as the log file ends.
        logged = report.split("Log:\n", 1)[1].strip()
        self.assertNotEqual(logged, "(no log text)")
        last_line = inst.log().strip().splitlines()[-1]
        self.assertIn(last_line, logged)
        self.assertNotIn("conn-Secret-42", report)
        self.assertNotIn("ApSecret77", report)


def child_of(pid):
    """The first child of a process (the program that unshare started), or None."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = f.read().split()
    except FileNotFoundError:
        return None
    return int(children[0]) if children else None


class RealServiceTest(unittest.TestCase):
    def test_the_program_runs_with_its_service_and_a_termination_ends_both(self):
        if os.geteuid() != 0:
            self.skipTest("namespaces need root")
        inst = Installation(real_service=True)
        self.addCleanup(inst.close)
        process = inst.start(prefix=with_update_service())
        self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()}):\n" + inst.log()[-4000:])
        self.assertIn("VU_ContextNew Ok.", inst.log())
        self.assertTrue(wait_until(lambda: ">> listening on " in inst.real_service_log()),
                        "the service does not listen:\n" + inst.real_service_log()[-4000:])
        self.assertIsNone(process.poll(), "the program did not stay up")
        self.assertNotIn("Start Service Fail", inst.log())
        program = child_of(process.pid)
        self.assertIsNotNone(program)
        os.kill(program, signal.SIGTERM)
        self.assertEqual(process.wait(timeout=60), 0)
        log = inst.real_service_log()
        positions = [log.find(line) for line in SERVICE_SHUTDOWN]
        self.assertNotIn(-1, positions, log[-4000:])
        self.assertEqual(positions, sorted(positions), log[-4000:])
        # It ended on its own before the program did, and nothing started it again.
        self.assertIn("the service has ended", inst.log())
        self.assertEqual(log.count("Application version: "), 1)


# The PC alone in its namespaces with links of the given addresses (veth ends); sysfs is mounted anew so that the program
# sees the namespace's links.
def dummy_links_namespaces(links, running=False):
    """Network, PID and mount namespaces holding a software link for each address of `links`, no
    default route; with `running` their links run (the other end is up too), as a network's do."""
    script = "mount -t sysfs sysfs /sys && ip link set lo up"
    for index, address in enumerate(links):
        script += (f" && ip link add d{index} type veth peer name p{index} && ip addr add {address} dev d{index}"
                   f" && ip link set d{index} up" + (f" && ip link set p{index} up" if running else ""))
    return ("unshare", "--net", "--pid", "--fork", "--mount-proc", "--kill-child", "sh", "-c",
            script + ' && exec "$0" "$@"')


def scan_screen(env):
    """The bytes of the QR codes zbarimg reads from a screenshot of the whole display."""
    # A helper that a loaded machine starves reads nothing this time; the callers poll again.
    try:
        shot = subprocess.run(["import", "-window", "root", "png:-"], env=env, capture_output=True, timeout=60)
        if shot.returncode != 0:
            return b""
        found = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sbinary", "png:-"], input=shot.stdout,
                               capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return b""
    return found.stdout


# Libraries of Mesa's OpenGL stack (its GLX vendor library, DRI drivers, their compiler); not the
# dispatch libraries that Qt's GUI library links.
GL_STACK = ("libLLVM", "_dri.so", "libGLX_mesa", "libglapi")
# FFmpeg's and SDL's libraries, which with all they link are tens of megabytes: loaded when a stream,
# a recording, a sound or a video window first needs them, never by the start.
MEDIA_LIBRARIES = ("libavcodec", "libavformat", "libavdevice", "libavutil", "libswscale", "libx264", "libSDL2")


def packed(*addresses):
    import base64
    return base64.b64encode(b"".join(socket.inet_aton(a) for a in addresses))


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        skip_unless_root_and(self, "import", "zbarimg")

    def start_window(self, links):
        inst = Installation()
        self.addCleanup(inst.close)
        inst.add_libraries(as_packaged=True)
        # Not a first start: no guide covers the window.
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        process = inst.start(prefix=dummy_links_namespaces(links))
        self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()}):\n" + inst.log()[-4000:])
        return inst, process

    def suffix(self, inst):
        for line in inst.log().splitlines():
            if "load guid:" in line:
                return line.split("load guid:")[1].strip()[-4:].encode()
        self.fail("no guid in the log")

    def test_the_code_on_screen_carries_the_reachable_addresses(self):
        inst, process = self.start_window(["192.0.2.10/24", "198.51.100.7/24", "169.254.10.3/16"])
        expected = b"i" + packed("192.0.2.10", "198.51.100.7") + b"\nu" + self.suffix(inst) + b"\n"
        seen = wait_until(lambda: scan_screen(inst.env) == expected, timeout=60)
        self.assertTrue(seen, f"screen shows {scan_screen(inst.env)!r}, expected {expected!r}")
        self.assertNotIn(packed("169.254.10.3")[:4], scan_screen(inst.env))
        self.assertNotIn("p12", inst.log())
        program = child_of(process.pid)
        self.assertIsNotNone(program)
        # Nothing the window shows draws with OpenGL, so Mesa's stack stays out of the program; the camera
        # library is loaded at start from the libraries' folder in the program's, its recording and sound
        # libraries are not.
        with open(f"/proc/{program}/maps") as f:
            mapped = {line.split()[-1] for line in f if "/" in line}
        unwanted = GL_STACK + MEDIA_LIBRARIES
        self.assertEqual(sorted(path for path in mapped if any(name in path for name in unwanted)), [])
        self.assertTrue(any(path.endswith("/libRQTCam_Tavix.so") for path in mapped), sorted(mapped))

        # A link that comes up later is in the code at the next refresh.
        subprocess.run(["nsenter", "-t", str(program), "-n", "sh", "-c",
                        "ip link add d9 type veth peer name p9 && ip addr add 203.0.113.9/24 dev d9 && ip link set d9 up"],
                       check=True)
        expected = b"i" + packed("192.0.2.10", "198.51.100.7", "203.0.113.9") + b"\nu" + self.suffix(inst) + b"\n"
        self.assertTrue(wait_until(lambda: scan_screen(inst.env) == expected, timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}")


# Where the phone page's Disconnect button is, from the window's top-left corner.
DISCONNECT_BUTTON = (326, 470)


def viewable_geometries(env, name="Corvane"):
    """(top level, (x, y, width, height)) of each viewable window with this name: the program's
    top-level windows are children of the root, its tray icon sits inside the tray host's window."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    found = []
    for line in tree.splitlines():
        if f'"{name}":' not in line:
            continue
        info = subprocess.run(["xwininfo", "-id", line.split()[0]], env=env, capture_output=True, text=True).stdout
        if "IsViewable" not in info:
            continue
        fields = dict(l.strip().split(":", 1) for l in info.splitlines() if ":" in l)
        geometry = tuple(int(fields[k].strip()) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                          "Width", "Height"))
        found.append((len(line) - len(line.lstrip()) <= 5, geometry))
    return found


def window_geometry(env):
    """(x, y, width, height) of the program's viewable main window (the notices are narrower), or None."""
    return next((g for top, g in viewable_geometries(env) if top and g[2] >= 540), None)


def tray_icon_geometry(env):
    """(x, y, width, height) of the program's icon in the tray host, or None."""
    return next((g for top, g in viewable_geometries(env) if not top), None)


def viewable_top_levels(env):
    """The ids of the viewable children of the root window."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True, text=True).stdout
    ids = []
    for line in tree.splitlines():
        line = line.strip()
        if line.startswith("0x"):
            info = subprocess.run(["xwininfo", "-id", line.split()[0]], env=env, capture_output=True,
                                  text=True).stdout
            if "IsViewable" in info:
                ids.append(line.split()[0])
    return ids


def window_id_geometry(env, window_id):
    """(x, y, width, height) of a viewable window by its id, or None."""
    info = subprocess.run(["xwininfo", "-id", window_id], env=env, capture_output=True, text=True).stdout
    if "IsViewable" not in info:
        return None
    fields = dict(l.strip().split(":", 1) for l in info.splitlines() if ":" in l)
    return tuple(int(fields[k].strip()) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def click(env, x, y, button=1):
    # No --sync: it waits for the pointer to leave where it was, and one that already rests on (x, y),
    # as after an earlier click on the same spot, never does; xdotool then gives up only after 15 s,
    # half this call's bound, more on a loaded machine. The fake motion and button events go on one
    # connection, which the server takes in order: the press comes at (x, y).
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], env=env, check=True, timeout=30)


def send_window_message(inst, message, wparam, lparam=0):
    """Sends a window message to the main window's endpoint, as another program of the session does."""
    endpoints = glob.glob(os.path.join(inst.env["XDG_RUNTIME_DIR"], "corvane-windows", "Qt5QWindowIcon.*"))
    if len(endpoints) != 1:
        raise AssertionError(f"main window endpoints: {endpoints}")
    with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as sender:
        sender.sendto(struct.pack("<IQq", message, wparam, lparam), endpoints[0])


def save_screenshot(env, name):
    """Keeps a screenshot of the display in CORVANE_E2E_SHOTS (when set) for a person to look at."""
    folder = os.environ.get("CORVANE_E2E_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], env=env, timeout=60)


class PhoneSide:
    """A phone simulator whose sockets and threads all live in the phone's namespace: `call` runs a
    function of the phone there. The X display and the window endpoint are used from the caller's
    side only (an X client in the phone's namespace can reach another display of the machine)."""

    def __init__(self, net):
        self.net = net
        self.jobs = queue.Queue()
        self.results = queue.Queue()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.jobs.put(None)
        self.thread.join(60)
        return False

    def call(self, function, timeout=120):
        self.jobs.put(function)
        ok, value = self.results.get(timeout=timeout)
        if not ok:
            raise value
        return value

    def _run(self):
        try:
            self.net.enter_phone_side()
            with PhoneSimulator(self.net.pc_ip, self.net.phone_ip) as phone:
                # Steps on the screen may take long on a loaded machine: the phone stays logged in.
                phone.beat()
                for job in iter(self.jobs.get, None):
                    try:
                        self.results.put((True, job(phone)))
                    except Exception as error:  # handed to the caller
                        self.results.put((False, error))
        except Exception as error:
            self.results.put((False, error))


def start_with_phone(test_class, tag, first_start=True, **installation):
    """For the setUpClass of tests that share one program start: `test_class` gets `inst`, `net`
    (the namespace pair `tag`), `side` and `process`, the program running in the PC's namespace and
    the phone logged in. Without `first_start` the program starts as after its first run (no
    guide). `installation` goes to the Installation. A start that fails is torn down through the
    class's tearDownClass and raised."""
    test_class.inst = Installation(**installation)
    if not first_start:
        os.makedirs(test_class.inst.program_folder(), exist_ok=True)
        open(os.path.join(test_class.inst.program_folder(), "first"), "w").close()
    test_class.net = netns.NamespacePair(tag=tag).__enter__()
    test_class.side = PhoneSide(test_class.net).__enter__()
    test_class.process = test_class.inst.start(prefix=test_class.net.pc_command([]))
    if not test_class.inst.wait_ready(test_class.process):
        test_class.tearDownClass()
        raise AssertionError(f"not ready (exit code {test_class.process.poll()})")
    login = test_class.side.call(lambda phone: phone.login())
    if login is None or login.json.get("result") != "1":
        test_class.tearDownClass()
        raise AssertionError("the phone did not log in")


def stop_with_phone(test_class):
    """For the tearDownClass of tests that started with start_with_phone."""
    test_class.side.__exit__(None, None, None)
    test_class.inst.close()
    test_class.net.__exit__(None, None, None)


def lock_notice(phone):
    """The cmd (25 locked, 26 unlocked) of the next act 1 lock notice at the phone, or None."""
    m = phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 1 and m.json.get("cmd") in (25, 26),
                       timeout=20)
    return m.json["cmd"] if m is not None else None


class PhoneOnTheWindowTest(unittest.TestCase):
    """A phone logged in to the program on the screen: the panel's phone page, its Disconnect button
    and the session lock messages."""

    def setUp(self):
        skip_unless_root_and(self, "import", "zbarimg", "xdotool", "xwininfo")

    def test_phone_page_disconnect_and_session_lock(self):
        inst = Installation()
        self.addCleanup(inst.close)
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        with netns.NamespacePair(tag="cw") as net, PhoneSide(net) as side:
            process = inst.start(prefix=net.pc_command([]))
            self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
            self.assertTrue(wait_until(lambda: scan_screen(inst.env).startswith(b"i"), timeout=60), "no QR code")
            before = set(viewable_top_levels(inst.env))

            login = side.call(lambda phone: phone.login())
            self.assertIsNotNone(login, "no login answer")
            self.assertEqual(login.json.get("result"), "1")
            # The notice stays two seconds: looked for first, with the window list alone, since a
            # look for the code (a screenshot read by zbarimg) can take longer on a busy machine.
            self.assertTrue(wait_until(lambda: set(viewable_top_levels(inst.env)) - before, timeout=90),
                            "no notice came up")
            self.assertTrue(wait_until(lambda: scan_screen(inst.env) == b"", timeout=30),
                            "the QR code stays on screen with a phone logged in")
            save_screenshot(inst.env, "phone-page")

            # wParam 5 (a log-on) is no lock change: the next notice after 5 and 7 is the lock, after 5 and
            # 8 the unlock (a 5 taken for either would show first).
            for wparam, expected in ((7, 25), (8, 26)):
                send_window_message(inst, 689, 5)
                send_window_message(inst, 689, wparam)
                self.assertEqual(side.call(lock_notice), expected, f"wParam {wparam}\n{inst.log()[-3000:]}")

            geometry = window_geometry(inst.env)
            self.assertIsNotNone(geometry, "the main window is not viewable")
            click(inst.env, geometry[0] + DISCONNECT_BUTTON[0], geometry[1] + DISCONNECT_BUTTON[1])
            notice = side.call(lambda phone: phone.wait_for(
                lambda m: m.json is not None and m.json.get("act") == 1 and m.json.get("cmd") == 23, timeout=20))
            self.assertIsNotNone(notice, "no disconnect notice at the phone")
            self.assertEqual(notice.json.get("code"), 2)
            self.assertTrue(wait_until(lambda: scan_screen(inst.env).startswith(b"i"), timeout=30),
                            "the QR code does not come back after Disconnect")
            save_screenshot(inst.env, "after-disconnect")
            self.assertIsNone(process.poll())


def main_window_geometry(env):
    """(x, y, width, height) of the program's viewable main window, also inside a window manager's
    frame, or None."""
    return next((g for _, g in viewable_geometries(env) if g[2] >= 540), None)


def mean_colour(env, geometry):
    """The mean (r, g, b) of the screen within `geometry`, from a screenshot."""
    x, y, width, height = geometry
    out = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-resize", "1x1!", "-depth", "8", "txt:-"], env=env, capture_output=True, text=True,
                         timeout=60).stdout
    found = re.search(r"#([0-9A-Fa-f]{6})", out)
    if found is None:
        raise AssertionError(f"no colour in {out!r}")
    value = int(found.group(1), 16)
    return value >> 16, (value >> 8) & 255, value & 255


def start_openbox(test, env):
    """openbox on the test's display until the test ends; waits until it manages the screen."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    test.addCleanup(lambda: (manager.terminate(), manager.wait()))
    test.assertTrue(wait_until(lambda: "window id #" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True).stdout,
        timeout=120), "openbox does not manage the screen")


class WindowClicks:
    """Starts the program with its window shown and opens its menus by clicks, as the teacher does."""

    def start_program(self, inst, prefix=PRIVATE_NAMESPACES):
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        process = inst.start(prefix=prefix)
        self.assertTrue(inst.wait_ready(process),
                        f"not ready (exit code {process.poll()})\n{inst.crash_reports()}\n{inst.log()[-3000:]}")
        geometry = wait_until(lambda: main_window_geometry(inst.env), timeout=30)
        self.assertIsNotNone(geometry, "the window is not viewable")
        return process, geometry

    def start_on(self, desktop):
        """A new installation's program on the bare X server, or under openbox for "openbox":
        (inst, process, window)."""
        inst = Installation()
        self.addCleanup(inst.close)
        if desktop == "openbox":
            start_openbox(self, inst.env)
        process, window = self.start_program(inst)
        return inst, process, window

    def open_menu(self, inst, x, y, button=1):
        """Clicks (x, y) and returns the geometry of the menu that opens there. A click that a loaded
        machine delivers before the program took the pointer is lost: a few bounded tries."""
        before = set(viewable_top_levels(inst.env))
        for _ in range(3):
            click(inst.env, x, y, button=button)
            menu = wait_until(lambda: set(viewable_top_levels(inst.env)) - before, timeout=30)
            self.assertTrue(menu, "no menu")
            geometry = window_id_geometry(inst.env, sorted(menu)[0])
            if geometry is not None:
                return geometry
        self.fail("the menu did not stay open")

    def open_title_menu(self, inst, window):
        x, y, width, _ = window
        # The menu button is the third of the title bar's 48-pixel buttons from the right, inside
        # the frame's one-pixel border.
        return self.open_menu(inst, x + width - 1 - 48 * 2 - 24, y + 1 + 24)

    def assert_on_screen_and_dark(self, inst, menu, name):
        x, y, width, height = menu
        save_screenshot(inst.env, name)
        self.assertTrue(x >= 0 and y >= 0 and x + width <= 1280 and y + height <= 800,
                        f"{name} at {menu} is not wholly on the 1280x800 screen")
        # Inside its drawn shadow the menu is dark, as the program's other menus (not Qt's plain white).
        colour = mean_colour(inst.env, (x + 8, y + 10, width - 16, height - 20))
        self.assertTrue(all(channel < 110 for channel in colour), f"{name} is not dark: {colour}")


class TrayTest(WindowClicks, unittest.TestCase):
    """The window's close button, the tray icon's menu with a tray host (trayer) on the display, and
    the title-bar menu's Exit on a desktop without a tray; on a bare X server and under openbox."""

    def setUp(self):
        skip_unless_root_and(self, "trayer", "xdotool", "xwininfo", "xprop", "openbox", "import")

    def start_tray_host(self, inst, edge="top", align="center", dock=False):
        """Starts trayer on the test's display and waits for its window. The host is a fixture, not
        the program under test: one that ends before its window shows is started once more."""
        errors = os.path.join(inst.root, "trayer.err")
        for attempt in range(2):
            with open(errors, "w") as err:
                tray = subprocess.Popen(["trayer", "--edge", edge, "--align", align, "--widthtype", "pixel",
                                         "--width", "200", "--height", "32", "--SetDockType",
                                         "true" if dock else "false"],
                                        env=inst.env, stdout=subprocess.DEVNULL, stderr=err)
            self.addCleanup(lambda tray=tray: (tray.kill(), tray.wait()))
            shown = wait_until(lambda: tray.poll() is not None or "trayer" in subprocess.run(
                ["xwininfo", "-root", "-tree"], env=inst.env, capture_output=True, text=True).stdout, timeout=30)
            if shown and tray.poll() is None:
                return tray
            ended = tray.poll()
            tray.kill()
            tray.wait()
            with open(errors) as err:
                print(f"trayer (attempt {attempt + 1}) ended with {ended} or showed no window: {err.read()}")
        self.fail("no tray host")

    def exit_through(self, inst, process, menu, entry_y):
        x, y, width, height = menu
        click(inst.env, x + width // 2, entry_y)
        self.assertTrue(wait_until(lambda: process.poll() is not None, timeout=60), "the program runs on")
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertEqual([line for line in inst.service_lines() if not line.startswith("started")], ["00 FF"])

    def close_and_exit_from_the_tray(self, inst, process, window, desktop):
        x, y, width, height = window
        # The close button is the title bar's last, 48 pixels wide, inside the frame's one-pixel border.
        click(inst.env, x + width - 1 - 24, y + 1 + 24)
        self.assertTrue(wait_until(lambda: main_window_geometry(inst.env) is None, timeout=30), "close did not hide")
        self.assertIsNone(process.poll(), "close ended the program")
        save_screenshot(inst.env, f"{desktop}-tray-hidden")
        icon = tray_icon_geometry(inst.env)
        self.assertIsNotNone(icon, "the tray icon went with the window")
        menu = self.open_menu(inst, icon[0] + icon[2] // 2, icon[1] + icon[3] // 2, button=3)
        self.assert_on_screen_and_dark(inst, menu, f"{desktop}-tray-menu")
        # The menu's second (lower) entry is Exit.
        self.exit_through(inst, process, menu, menu[1] + menu[3] * 3 // 4)

    def test_close_hides_and_the_tray_menu_exit_ends_the_program(self):
        inst = Installation()
        self.addCleanup(inst.close)
        self.start_tray_host(inst)
        process, window = self.start_program(inst)
        # No update service listens in these namespaces: the update check is off, the program runs on.
        self.assertIn("no update service answers on 127.0.0.1:39172: updates are not checked", inst.log())
        self.assertTrue(wait_until(lambda: tray_icon_geometry(inst.env), timeout=30), "no tray icon")
        save_screenshot(inst.env, "tray-window")
        self.close_and_exit_from_the_tray(inst, process, window, "bare")

    def test_under_openbox_a_tray_at_the_bottom_right_keeps_its_menu_on_the_screen(self):
        inst = Installation()
        self.addCleanup(inst.close)
        start_openbox(self, inst.env)
        self.start_tray_host(inst, edge="bottom", align="right", dock=True)
        process, window = self.start_program(inst)
        self.assertTrue(wait_until(lambda: tray_icon_geometry(inst.env), timeout=30), "no tray icon")
        icon = tray_icon_geometry(inst.env)
        self.assertGreater(icon[0], 1280 - 200 - 1, f"the tray icon at {icon} is not at the right")
        self.assertGreater(icon[1], 800 - 32 - 1, f"the tray icon at {icon} is not at the bottom")
        save_screenshot(inst.env, "openbox-tray-window")
        # With a tray the title-bar menu leaves Exit to the tray: its last entry switches the QR code.
        menu = self.open_title_menu(inst, window)
        self.assert_on_screen_and_dark(inst, menu, "openbox-title-menu-with-tray")
        click(inst.env, menu[0] + menu[2] // 2, menu[1] + menu[3] - 19)
        settings = os.path.join(inst.program_folder(), "config.ini")

        def qr_type():
            try:
                with open(settings, encoding="utf-8", errors="replace") as f:
                    return re.search(r"QRCodeWidgetIndex=(\d)", f.read()).group(1)
            except (OSError, AttributeError):
                return None
        self.assertTrue(wait_until(lambda: qr_type() == "1", timeout=30),
                        f"the last entry did not switch the QR code: QRCodeWidgetIndex {qr_type()}")
        self.assertIsNone(process.poll())
        self.close_and_exit_from_the_tray(inst, process, window, "openbox")

    def test_without_a_tray_the_title_bar_menu_ends_the_program(self):
        for desktop in ("bare X server", "openbox"):
            with self.subTest(desktop):
                inst, process, window = self.start_on(desktop)
                menu = self.open_title_menu(inst, window)
                self.assert_on_screen_and_dark(inst, menu, f"no-tray-title-menu-{desktop.split()[0]}")
                # Exit is the last entry, whose middle lies 19 pixels above the menu's foot.
                self.exit_through(inst, process, menu, menu[1] + menu[3] - 19)
                self.assertIn("exit chosen in the title-bar menu", inst.log())
                self.doCleanups()


def with_opener(inst, script):
    """PRIVATE_NAMESPACES in which /usr/bin/xdg-open is `script` (a shell script's body), or is
    missing for None: an overlay of the test's own over /usr/bin, seen only in those namespaces."""
    upper, work = os.path.join(inst.root, "usr-bin"), os.path.join(inst.root, "usr-bin-work")
    os.makedirs(upper)
    os.makedirs(work)
    opener = os.path.join(upper, "xdg-open")
    if script is None:
        os.mknod(opener, 0o600 | stat.S_IFCHR, os.makedev(0, 0))  # the overlay's mark of a removed file
    else:
        with open(opener, "w") as f:
            f.write("#!/bin/sh\n" + script + "\n")
        os.chmod(opener, 0o755)
    mount = f"mount -t overlay overlay -o lowerdir=/usr/bin,upperdir={upper},workdir={work} /usr/bin"
    return (*PRIVATE_NAMESPACES[:-1], f'ip link set lo up && {mount} && exec "$0" "$@"')


class LinksTest(WindowClicks, unittest.TestCase):
    """Help on a desktop that cannot open it: the teacher is told in the program's message box."""

    def setUp(self):
        skip_unless_root_and(self, "xdotool", "xwininfo", "import")

    def test_help_that_the_desktop_cannot_open_is_told_to_the_teacher(self):
        # xdg-open ends with 3 where it finds no browser.
        for name, script in (("no-opener", None), ("no-browser", "exit 3")):
            with self.subTest(name):
                inst = Installation()
                self.addCleanup(inst.close)
                process, window = self.start_program(inst, prefix=with_opener(inst, script))
                menu = self.open_title_menu(inst, window)
                before = set(viewable_top_levels(inst.env))
                # Help is the third entry; entries are 31 pixels apart, the first one's middle 17
                # below the menu's top.
                click(inst.env, menu[0] + menu[2] // 2, menu[1] + 17 + 2 * 31)
                self.assertTrue(wait_until(lambda: "The web page cannot be opened" in inst.log(), timeout=60),
                                inst.log()[-2000:])
                box = wait_until(lambda: set(viewable_top_levels(inst.env)) - before, timeout=30)
                self.assertTrue(box, "no message box")
                save_screenshot(inst.env, f"help-{name}")
                self.assertIsNone(process.poll())
                # The program ends as at a logout, the box still up (unshare passes no signal on).
                os.kill(child_of(process.pid), signal.SIGTERM)
                self.assertEqual(process.wait(timeout=60), 0)
                self.doCleanups()


def main():
    global PROGRAM, SERVICE, REAL_SERVICE, VESKUPDATE, DISPLAY
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--real-service", required=True)
    parser.add_argument("--simulator")
    parser.add_argument("--veskupdate", required=True)
    args, rest = parser.parse_known_args()
    PROGRAM, SERVICE = os.path.abspath(args.program), os.path.abspath(args.service)
    REAL_SERVICE = os.path.abspath(args.real_service)
    VESKUPDATE = os.path.abspath(args.veskupdate)
    if shutil.which("Xvfb") is None:
        print("SKIP: Xvfb is not installed")
        return 77
    return run_on_private_display(__file__, "CORVANE_MAIN_PROGRAM_TEST_DISPLAY", rest)


def run_script(script, display_variable, size="1280x800"):
    """The main of an end-to-end script that starts the program (given as --program, --service and
    --real-service): its tests on a private display, or 77 (skipped) without Xvfb."""
    global PROGRAM, SERVICE, REAL_SERVICE
    parser = argparse.ArgumentParser()
    for option in ("--program", "--service", "--real-service"):
        parser.add_argument(option, required=True)
    args, rest = parser.parse_known_args()
    PROGRAM, SERVICE, REAL_SERVICE = (os.path.abspath(path) for path in (args.program, args.service, args.real_service))
    if shutil.which("Xvfb") is None:
        print("SKIP: Xvfb is not installed")
        return 77
    return run_on_private_display(script, display_variable, rest, size)


def run_on_private_display(script, display_variable, argv, size="1280x800"):
    """Runs the tests of `script` on an Xvfb of their own with a `size` screen; as root inside a
    network and PID namespace of their own (run again there, with the display in `display_variable`)."""
    global DISPLAY
    if os.environ.get(display_variable):
        DISPLAY = os.environ[display_variable]
        return run_tests(argv)
    if os.geteuid() == 0:
        # Behind a /tmp of their own, the X server's socket cannot be removed or taken over by the X
        # servers of other tests (one in a PID namespace of its own takes the live pids in the
        # display lock files for dead ones and replaces their sockets), and the program sees by
        # their pipes only the offices of this test: another test's or the user's would be taken
        # for the teacher's and asked to listen, and start an office on this test's display.
        shots = os.environ.get("CORVANE_E2E_SHOTS")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        enter_private_tmp(keep=[os.path.dirname(os.path.dirname(PROGRAM)), source] + ([shots] if shots else []))
    # The X server stays outside the PID namespace below: a server inside would take the pids in the
    # display lock files for dead ones and take over the displays of other tests on the machine.
    xvfb, DISPLAY = xvfb_server.start_xvfb(size)
    try:
        if os.geteuid() != 0:
            return run_tests(argv)
        # The program tells whether its service runs from the process list: alone in a PID
        # namespace, it sees only the services of this test, not those of other tests on the machine.
        # bash is the namespace's first process: it reaps the services left behind, which would
        # otherwise stay in the list as zombies of that name. A program the tests start outside the
        # namespaces of their own finds the product's fixed ports on this namespace's loopback,
        # which no other test or program on the machine holds. The X server outside is reached
        # through its socket file in the private /tmp/.X11-unix.
        env = dict(os.environ, **{display_variable: DISPLAY})
        return subprocess.run(["unshare", "--net", "--pid", "--fork", "--mount-proc", "--kill-child", "bash", "-c",
                               'ip link set lo up || exit 1; "$@" & wait $!', "bash", sys.executable,
                               os.path.abspath(script), *sys.argv[1:]], env=env).returncode
    finally:
        xvfb.terminate()
        xvfb.wait()


def run_tests(argv):
    program = unittest.main(argv=[sys.argv[0], *argv], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
