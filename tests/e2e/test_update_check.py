#!/usr/bin/python3
"""The main program's update check (the update manager and its checker, with the real update client
library) against the update program itself, alone in a network and PID namespace, on a private
machine root with the fake cloud: the first check finds nothing and the service starts the download;
once the package is in, a check finds it, records it in the user's configuration folder (not beside
the program, whose folder belongs to root in an installation) and the package manager installs it. The about
page's update dialog, on a private Xvfb, tells the cloud's "no update" from a check the cloud could
not answer.

usage: test_update_check.py --host <UpdateCheckHost> --veskupdate <VeskUpdate> [--shots <folder>]
                            [unittest arguments]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import types
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(ROOT, "tests", "fakes"))
sys.path.insert(0, os.path.join(ROOT, "update", "service", "tests"))
sys.path.insert(0, os.path.join(ROOT, "update", "client", "tests"))

import test_update_client as client_test  # noqa: E402
import test_veskupdate as service_test  # noqa: E402
from own_namespaces import run_in_own_namespaces  # noqa: E402
import xvfb_server  # noqa: E402
from waiting import wait_until  # noqa: E402

ARGS = None
VERSION = "3.2.0.0"
# The service answers the first request once the cloud has, before its download ends: on a loaded
# machine some seconds. The library would give up only after 100 s, the cloud query after 30 s.
FIRST_ANSWER_LIMIT = 60


def debian_package(folder):
    """The program's package "corvane" at VERSION, as its release is built; its bytes."""
    tree = tempfile.mkdtemp(dir=folder)
    os.makedirs(os.path.join(tree, "DEBIAN"))
    with open(os.path.join(tree, "DEBIAN", "control"), "w") as f:
        f.write("Package: corvane\nVersion: %s\nArchitecture: all\nMaintainer: T <t@t.invalid>\nDescription: t\n"
                % VERSION)
    path = os.path.join(folder, "corvane.deb")
    subprocess.run(["dpkg-deb", "--build", "--root-owner-group", tree, path], check=True, capture_output=True)
    with open(path, "rb") as f:
        return f.read()


class UpdateCheckTest(unittest.TestCase):
    def setUp(self):
        service_test.ARGS = types.SimpleNamespace(program=ARGS.veskupdate)
        self.machine = service_test.Machine()
        self.addCleanup(self.machine.close)
        self.folder = tempfile.mkdtemp(prefix="update-check-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.program_folder = os.path.join(self.folder, "课件助手")
        os.makedirs(self.program_folder)
        self.program = shutil.copy2(ARGS.host, self.program_folder)
        # The update offer's texts; without them Init would ask the user about a missing file.
        os.makedirs(os.path.join(self.program_folder, "lang"))
        with open(os.path.join(self.program_folder, "lang", "lang_EN.ini"), "w", encoding="utf-8") as f:
            f.write("[General]\ncorvane_update_title=Corvane 更新\n"
                    "corvane_update_confirm=新版本已下载，现在安装吗？\n")
        self.marker = os.path.join(self.folder, "安装包已运行")

    def start_host(self, display=None):
        """The host; its dialogs on the X server `display`."""
        env = dict(self.machine.env)
        if display:
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
        with mock.patch.dict(os.environ, env):
            driver = client_test.Driver(self.program)
        self.addCleanup(lambda: driver.proc.poll() is None and driver.proc.kill())
        return driver

    def check(self, driver, timeout=client_test.TIMEOUT):
        """The result line of one check; on no answer, the failure carries the service's log too."""
        try:
            return driver.ask("check", timeout)
        except AssertionError as error:
            raise AssertionError("%s\nservice log:\n%s\ncloud requests: %s" % (
                error, self.machine.log()[-4000:], self.machine.requests)) from None

    def update_info(self):
        self.assertFalse(os.path.exists(os.path.join(self.program_folder, "VeskUpdateInfo.txt")))
        stem = os.path.splitext(os.path.basename(self.program))[0]
        path = os.path.join(self.machine.env["XDG_CONFIG_HOME"], "Tavix", stem, "VeskUpdateInfo.txt")
        with open(path, encoding="utf-8") as f:
            return f.read()

    def test_check_finds_the_downloaded_package_and_installs_it(self):
        machine = self.machine
        # The machine's package manager, the program installed from "corvane" 3.0: its installation of
        # a package leaves the marker.
        tools = service_test.package_manager_stand_ins(machine)
        for name, body in (("apt-get", "echo \"$*\" > '%s'" % self.marker),
                           ("dpkg-query", 'case "$1" in --search) printf "corvane: %s\\n" "$3";; '
                                          '*) echo "installed 3.0.0.0";; esac')):
            with open(os.path.join(tools, name), "w") as f:
                f.write("#!/bin/sh\n%s\n" % body)
        machine.start()
        self.assertTrue(machine.wait_listening(), machine.log()[-4000:])
        driver = self.start_host()
        words = driver.ask("init").split()
        self.assertEqual(words[:2], ["init", "1"], driver.log_text())
        key = words[2][len("key="):]
        self.assertNotEqual(words[3], "version=" + VERSION)
        # The program's record is root's, made at its installation, and names its package.
        register = ["-register", key, "3.0.0.0", self.program_folder, "课件助手", "Linux", "corvane"]
        self.assertEqual(machine.start(register).wait(timeout=60), 0, machine.log()[-4000:])
        machine.offer(key, VERSION, debian_package(self.folder))

        self.assertEqual(self.check(driver, FIRST_ANSWER_LIMIT), "check 2")
        package = os.path.join(machine.root, "Tavix", "Veskupdate", "veskupdate", "NginxDownload", key,
                               VERSION + ".deb")
        self.assertTrue(wait_until(lambda: os.path.exists(package), 60),
                        "no package\n" + machine.log()[-4000:])
        self.assertTrue(wait_until(lambda: self.check(driver) == "check 1", 60, step=0.2),
                        "no update found\n" + driver.log_text() + "\n" + machine.log()[-4000:])
        self.assertEqual(self.update_info(), package)
        # A known update is not asked for again.
        self.assertEqual(self.check(driver), "check 1")

        self.assertFalse(os.path.exists(self.marker))
        self.assertEqual(driver.ask("run"), "run 1", driver.log_text())
        with open(self.marker) as f:
            installed = f.read().split()
        self.assertEqual((installed[:2], installed[-1]), (["install", "--yes"], package), "not installed")
        driver.stop()

    def test_the_about_page_says_the_check_failed_when_the_cloud_could_not_answer(self):
        machine = self.machine
        machine.start()
        self.assertTrue(machine.wait_listening(), machine.log()[-4000:])
        xvfb, display = xvfb_server.start_xvfb("800x600")
        self.addCleanup(xvfb_server.stop, xvfb)
        driver = self.start_host(display)
        words = driver.ask("init").split()
        self.assertEqual(words[:2], ["init", "1"], driver.log_text())
        key = words[2][len("key="):]
        shots = ARGS.shots or self.folder
        os.makedirs(shots, exist_ok=True)
        # The failed query comes last: the library then waits on for the answer that never comes,
        # and the dialog's checker with it.
        for name, status, body, text in (
                ("无更新", 200, service_test.flat({"hasUpdate": False}), "The current version is the latest version!"),
                ("云端故障", 500, "服务暂停", "The update check failed. Please try again later.")):
            with self.subTest(name):
                machine.answer(key, status, body)
                shot = os.path.join(shots, "关于-%s.png" % name)
                self.assertEqual(driver.ask("about " + shot, FIRST_ANSWER_LIMIT), "about " + text,
                                 driver.log_text()[-4000:] + "\n" + machine.log()[-4000:])
                self.assertTrue(os.path.getsize(shot) > 0)
        self.assertTrue("the cloud could not be asked and no update is ready: no answer" in machine.log(),
                        "the service answered the failed query")
        driver.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--veskupdate", required=True)
    parser.add_argument("--shots", help="keep the dialog's pictures in this folder")
    ARGS, rest = parser.parse_known_args()
    ARGS.host = os.path.abspath(ARGS.host)
    ARGS.veskupdate = os.path.abspath(ARGS.veskupdate)
    ARGS.shots = ARGS.shots and os.path.abspath(ARGS.shots)
    return run_in_own_namespaces(__file__, rest)


if __name__ == "__main__":
    sys.exit(main())
