#!/usr/bin/python3
"""CorvaneService's install command (00 80), end to end: the program installed in a folder of its
own, the update-info file in its configuration folder naming a package, the package manager played by
stand-ins (the program installed from "corvane" 3.0.0.0), and the main program's window as the
service reaches it (its message endpoint in the desktop user's runtime folder). A package that may be
installed is installed, the main program is told it is installed (and moves to it through its exit
sequence) and the service exits with 0 at once; without one (a downloaded program, which root never
starts, among them) the service logs the command and goes on. Every case runs in a
network and PID namespace of its own, so the process list is this test's alone. Needs root;
skipped (exit 77) otherwise."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import service_installation as installation  # noqa: E402
from service_installation import Installation  # noqa: E402
from service_test_support import ServiceClient, styled, wait_until  # noqa: E402
from test_service_hotspot import MainWindow  # noqa: E402
from test_service_program import SHUTDOWN_LINES  # noqa: E402

INSTALL = b"\x00\x80"
INSTALLED = 2031


class UpdateHandOffTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="corvane-update-")
        os.chmod(self.root, 0o755)
        self.addCleanup(shutil.rmtree, self.root, True)
        self.install = Installation(self.root, installation.SERVICE)
        self.addCleanup(self.install.stop)
        self.client = ServiceClient(os.path.join(self.install.env["XDG_RUNTIME_DIR"], "CorvaneService.sock"))
        self.addCleanup(self.client.close)
        self.download = os.path.join(self.install.env["CORVANE_SYSTEM_ROOT"], "Tavix", "Veskupdate", "veskupdate",
                                     "NginxDownload")
        self.mark = os.path.join(self.root, "package-ran")
        self.window = MainWindow(self.install.env["XDG_RUNTIME_DIR"])
        self.addCleanup(self.window.close)
        tools = os.path.join(self.root, "工具")
        os.makedirs(tools)
        for name, body in (("apt-get", "touch '%s'" % self.mark),
                           ("dpkg-query", 'case "$1" in --search) printf "corvane: %s\\n" "$3";; '
                                          '*) echo "installed 3.0.0.0";; esac'),
                           ("dpkg", 'exec /usr/bin/dpkg "$@"')):
            with open(os.path.join(tools, name), "w") as f:
                f.write("#!/bin/sh\n%s\n" % body)
            os.chmod(os.path.join(tools, name), 0o755)
        self.install.env["CORVANE_SYSTEM_TOOLS"] = tools

    def start_service(self):
        self.install.start()
        self.assertTrue(wait_until(lambda: ">> listening on" in self.install.log()
                                   or self.install.process.poll() is not None), "the service does not listen")
        self.assertIsNone(self.install.process.poll(), self.install.log()[-4000:])

    def package(self, folder, mode=0o755):
        """The program's package "corvane" 3.1.0.0 in `folder`, which the stand-in package manager
        installs by leaving the mark; its path."""
        os.makedirs(folder, exist_ok=True)
        tree = tempfile.mkdtemp(dir=self.root)
        os.makedirs(os.path.join(tree, "DEBIAN"))
        with open(os.path.join(tree, "DEBIAN", "control"), "w") as f:
            f.write("Package: corvane\nVersion: 3.1.0.0\nArchitecture: all\nMaintainer: T <t@t.invalid>\n"
                    "Description: t\n")
        path = os.path.join(folder, "安装包.deb")
        subprocess.run(["dpkg-deb", "--build", "--root-owner-group", tree, path], check=True, capture_output=True)
        os.chmod(path, mode)
        return path

    def program(self, folder):
        """A downloaded program that leaves the mark when it runs; its path."""
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "安装包.sh")
        with open(path, "w") as f:
            f.write("#!/bin/sh\ntouch '%s'\n" % self.mark)
        os.chmod(path, 0o755)
        return path

    def record(self, text):
        """The service's update-info file, in its configuration folder; None removes it."""
        folder = os.path.join(self.install.env["XDG_CONFIG_HOME"], "Tavix", "CorvaneService")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "VeskUpdateInfo.txt")
        if text is None:
            if os.path.exists(path):
                os.remove(path)
            return
        with open(path, "w") as f:
            f.write(text)

    def test_a_package_of_the_download_folder_runs_then_the_main_program_hears_of_it_and_the_service_ends(self):
        self.record(self.package(os.path.join(self.download, "应用")))
        self.start_service()
        self.client.send(INSTALL)
        self.assertEqual(self.install.process.wait(timeout=60), 0)
        self.assertTrue(wait_until(lambda: os.path.exists(self.mark)), "the package was not installed")
        self.assertEqual(self.window.messages(1), [INSTALLED])
        log = self.install.log()
        self.assertIn("Do Update.", log)
        for line in SHUTDOWN_LINES:
            self.assertNotIn(line, log, "the service went through its shut-down")

    def test_without_a_package_that_may_run_the_command_changes_nothing(self):
        open_folder = os.path.join(self.download, "敞开")
        os.makedirs(open_folder)
        os.chmod(open_folder, 0o777)
        cases = (
            ("no update-info file", None),
            ("an empty update-info file", ""),
            ("a package that is not there", os.path.join(self.download, "应用", "没有.deb")),
            ("a package outside the download folder", self.package(os.path.join(self.root, "别处"))),
            ("a path out of the download folder", self.package(os.path.join(self.download, "..", "外面"))),
            ("a package the group may change", self.package(os.path.join(self.download, "组"), 0o775)),
            ("a package in a folder anybody may change", self.package(open_folder)),
            ("a downloaded program, not a package", self.program(os.path.join(self.download, "程序"))),
        )
        self.start_service()
        for name, recorded in cases:
            with self.subTest(name):
                self.record(recorded)
                before = self.install.log().count("Do Update.")
                self.client.send(INSTALL)
                self.client.send_json({"act": 2, "cmd": 6})
                self.assertEqual(self.client.receive()[0], styled(0), "the next command was not answered")
                self.assertEqual(self.install.log().count("Do Update."), before + 1)
                self.assertFalse(os.path.exists(self.mark), "a package ran")
                self.assertEqual(self.window.messages(0.1), [], "the main program was told")
                self.assertIsNone(self.install.process.poll(), "the service ended")


if __name__ == "__main__":
    sys.exit(installation.run_service_script(__file__))
