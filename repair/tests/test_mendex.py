#!/usr/bin/python3
"""Mendex run from a version folder of an installation root of its own: the LatestVersion link, the
machine's settings an earlier version kept, the firewall rules, the registry values, the launcher
run elevated to re-register the log-on tasks (through the recording elevation command, or directly
when Mendex runs as root, as the package's script runs it) and the pruning of old version folders."""

import argparse
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))

from install_root import InstallRoot, read_ini  # noqa: E402

MENDEX = None
LAUNCHER = None
VERSIONS = ["3.0.1.1", "3.0.2.1", "3.0.10.1", "3.0.9.5", "3.0.12.100"]
PRODUCT_CODE = "{6F2B8C41-3D7A-4E95-B0C2-9A1E5D7F3B68}"


class MendexTest(unittest.TestCase):
    def setUp(self):
        self.install = InstallRoot(LAUNCHER)
        self.addCleanup(self.install.close)
        self.rules_file = os.path.join(self.install.system, "firewall", "rules")
        self.registry = os.path.join(self.install.system, "registry", "HKLM", "SOFTWARE")

    def folder(self, version):
        return os.path.join(self.install.root, "Corvane_" + version)

    def install_versions(self, versions, seed_rules=True):
        for version in versions:
            self.install.add_version(version)
        if seed_rules:  # what earlier installations left
            os.makedirs(os.path.dirname(self.rules_file), exist_ok=True)
            with open(self.rules_file, "w", encoding="utf-8") as f:
                for version in versions:
                    f.write(f"Corvane\tin\tallow\t{self.folder(version)}/Corvane\n")
                    f.write(f"Corvane Service\tin\tallow\t{self.folder(version)}/CorvaneService\n")
                f.write("Corvane\tnot a rule line\n")

    def run_mendex(self, version, status=0):
        program = os.path.join(self.folder(version), "Mendex")
        if not os.path.exists(program):
            self.install.install_program(MENDEX, program)
        result = subprocess.run([program], env=self.install.env, capture_output=True, timeout=300)
        self.assertEqual(result.returncode, status, result.stderr.decode(errors="replace")[-3000:])
        return result.stderr.decode(errors="replace")

    def rules(self):
        with open(self.rules_file, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]

    def value(self, key, name):
        path = os.path.join(self.registry, *key, "values.ini")
        return dict(read_ini(path)["Values"]).get(name) if os.path.exists(path) else None

    def state(self):
        """Everything a run changes, to compare two runs."""
        tasks = {name: self.install.task(name[:-len(".task")]) for name in self.install.tasks()}
        entries = {name: self.install.autostart(name[:-len(".desktop")]) for name in self.install.autostart_files()}
        values = {}
        for folder, _, files in os.walk(os.path.join(self.install.system, "registry")):
            for name in files:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    values[os.path.join(folder, name)] = f.read()
        return (sorted(os.listdir(self.install.root)), os.readlink(os.path.join(self.install.root, "LatestVersion")),
                self.rules(), tasks, entries, values)

    def test_a_new_version_takes_over_the_installation_and_prunes_by_version_order(self):
        self.install_versions(VERSIONS)
        os.makedirs(os.path.join(self.registry, "tavix", "Corvane"))
        with open(os.path.join(self.registry, "tavix", "Corvane", "values.ini"), "w") as f:
            f.write("[Values]\nRootPath=C:\\old\nappkey=课堂\n")
        self.run_mendex("3.0.12.100")

        # Numeric order: 3.0.9.5 and 3.0.10.1 stay below 3.0.12.100, 3.0.1.1 and 3.0.2.1 go.
        self.assertEqual(sorted(os.listdir(self.install.root)),
                         ["CorvaneLauncher", "Corvane_3.0.10.1", "Corvane_3.0.12.100", "Corvane_3.0.9.5",
                          "LatestVersion"])
        self.assertEqual(os.readlink(os.path.join(self.install.root, "LatestVersion")), "Corvane_3.0.12.100")
        product = ("tavix", "Corvane")
        self.assertIsNone(self.value(product, "RootPath"))
        self.assertEqual(self.value(product, "appkey"), "课堂")
        self.assertEqual(self.value(product, "path"), self.install.root)
        self.assertEqual(self.value(product, "version"), "3.0.12.100")
        uninstall = ("Microsoft", "Windows", "CurrentVersion", "Uninstall", PRODUCT_CODE)
        self.assertEqual(self.value(uninstall, "DisplayVersion"), "3.0.12.100")
        # The removed versions' rules are gone, the others' stay once each, the line that is no rule too.
        expected = []
        for version in ("3.0.10.1", "3.0.9.5", "3.0.12.100"):
            expected += [f"Corvane\tin\tallow\t{self.folder(version)}/Corvane",
                         f"Corvane Service\tin\tallow\t{self.folder(version)}/CorvaneService"]
        self.assertEqual(sorted(self.rules()), sorted(expected + ["Corvane\tnot a rule line"]))
        # The real launcher ran elevated, unregister first, and registered the new version's programs;
        # root needs no elevation and asks none (pkexec would need polkitd running).
        self.assertEqual(self.install.elevations(),
                         [] if os.geteuid() == 0 else
                         [self.install.launcher + " unregister", self.install.launcher + " register"])
        self.assertEqual(self.install.task("Corvane")["ActionPath"], os.path.join(self.folder("3.0.12.100"), "Corvane"))
        self.assertEqual(self.install.task("CorvaneService")["ActionPath"],
                         os.path.join(self.folder("3.0.12.100"), "CorvaneService"))

        before = self.state()
        self.run_mendex("3.0.12.100")
        self.assertEqual(self.state(), before)

    def test_the_rules_of_a_new_installation_are_added_once(self):
        self.install_versions(["3.0.12.100"], seed_rules=False)
        for _ in range(2):
            self.run_mendex("3.0.12.100")
            self.assertEqual(self.rules(), [f"Corvane\tin\tallow\t{self.folder('3.0.12.100')}/Corvane",
                                            f"Corvane Service\tin\tallow\t{self.folder('3.0.12.100')}/CorvaneService"])

    def test_under_ufw_the_phones_ports_are_allowed_and_no_program_rule_is_kept(self):
        # A recording ufw, active and knowing the package's application profile.
        tools = os.path.join(self.install.base, "工具")
        os.makedirs(tools)
        with open(os.path.join(tools, "ufw"), "w") as f:
            f.write('#!/bin/sh\necho "$*" >> "%s/calls"\n'
                    '[ "$1" = status ] && echo "Status: active"\nexit 0\n' % tools)
        os.chmod(os.path.join(tools, "ufw"), 0o755)
        self.install.env["CORVANE_SYSTEM_TOOLS"] = tools
        self.install_versions(VERSIONS)
        with open(self.rules_file, encoding="utf-8") as f:
            seeded = f.read()
        self.run_mendex("3.0.12.100")
        self.assertEqual(len(os.listdir(self.install.root)), 5)  # pruned all the same
        with open(os.path.join(tools, "calls")) as f:
            changes = [line.strip() for line in f if line.strip() != "status"]
        # The ports are the product's, not a version's: the pruned versions close none.
        self.assertEqual(changes, ["allow Corvane"])
        with open(self.rules_file, encoding="utf-8") as f:
            self.assertEqual(f.read(), seeded)

    def test_a_launcher_that_cannot_register_fails_the_run_after_every_step(self):
        self.install_versions(VERSIONS)
        # The task store cannot be made: the launcher's register ends with 1.
        with open(os.path.join(self.install.system, "tasks"), "w") as f:
            f.write("no folder")
        err = self.run_mendex("3.0.12.100", status=1)
        self.assertIn("did not register the log-on tasks", err)
        self.assertEqual(os.readlink(os.path.join(self.install.root, "LatestVersion")), "Corvane_3.0.12.100")
        self.assertEqual(len(os.listdir(self.install.root)), 5)  # pruned all the same

    def test_three_versions_are_all_kept(self):
        self.install_versions(VERSIONS[:3])
        self.run_mendex("3.0.10.1")
        self.assertTrue(all(os.path.isdir(self.folder(v)) for v in VERSIONS[:3]))

    def test_the_running_version_keeps_its_folder_even_below_the_three_newest(self):
        self.install_versions(VERSIONS)
        self.run_mendex("3.0.2.1")
        self.assertEqual(sorted(n for n in os.listdir(self.install.root) if n.startswith("Corvane_")),
                         ["Corvane_3.0.10.1", "Corvane_3.0.12.100", "Corvane_3.0.2.1", "Corvane_3.0.9.5"])
        self.assertEqual(os.readlink(os.path.join(self.install.root, "LatestVersion")), "Corvane_3.0.2.1")

    def test_the_settings_an_earlier_version_kept_beside_it_are_carried_over_once(self):
        self.install_versions(VERSIONS[2:])
        # The running version's settings file is a link to the machine's file, as the package lays
        # it out; that file holds the written defaults.
        machine = os.path.join(self.install.base, "etc", "corvane", "config.ini")
        os.makedirs(os.path.dirname(machine))
        with open(machine, "w", encoding="utf-8") as f:
            f.write("; the machine's settings\n[GENERAL]\nDeepFreezeConsole=\nAppKey=default\n"
                    f"ElevationCommand={self.install.elevate}\n")
        os.chmod(machine, 0o644)
        self.run_mendex("3.0.12.100")  # puts Mendex in place; nothing to carry over yet
        own = os.path.join(self.folder("3.0.12.100"), "corvane", "config.ini")
        os.remove(own)
        os.symlink(machine, own)
        # What two earlier versions kept beside their programs; the older one's programs are gone
        # already (the package manager took them), only the settings held its folder.
        old = {"3.0.9.5": "[GENERAL]\nDeepFreezeConsole=/opt/冰点/DFC\nAppKey=old\n[Other]\nKey=值\n",
               "3.0.10.1": "[GENERAL]\nAppKey=newer\n"}
        for version, text in old.items():
            os.makedirs(os.path.join(self.folder(version), "corvane"))
            with open(os.path.join(self.folder(version), "corvane", "config.ini"), "w", encoding="utf-8") as f:
                f.write(text)
        for name in ("Corvane", "CorvaneService"):
            os.remove(os.path.join(self.folder("3.0.9.5"), name))

        for _ in range(2):
            self.run_mendex("3.0.12.100")
            self.assertTrue(os.path.islink(own))
            settings = read_ini(machine)
            self.assertEqual(dict(settings["GENERAL"]), {"DeepFreezeConsole": "/opt/冰点/DFC", "AppKey": "newer",
                                                         "ElevationCommand": self.install.elevate})
            self.assertEqual(dict(settings["Other"]), {"Key": "值"})
            with open(machine, encoding="utf-8") as f:
                self.assertTrue(f.read().startswith("; the machine's settings\n"))
            self.assertEqual(os.stat(machine).st_mode & 0o777, 0o644)
            self.assertFalse(os.path.exists(self.folder("3.0.9.5")))
            self.assertEqual(sorted(os.listdir(self.folder("3.0.10.1"))), ["Corvane", "CorvaneService"])

    def test_entries_that_are_no_version_folder_are_left_alone(self):
        self.install_versions(VERSIONS)
        outside = os.path.join(self.install.base, "外面")
        os.makedirs(outside)
        with open(os.path.join(outside, "保留.txt"), "w") as f:
            f.write("keep")
        odd = {"Corvane_1.2.3": "folder", "Corvane_1.2.3.4x": "folder", "Corvane_99999999999.0.0.0": "folder",
               "Corvane_0.0.0.1": "file", "Corvane_0.0.0.2": "link", "Corvane_1..2.3": "folder"}
        for name, kind in odd.items():
            path = os.path.join(self.install.root, name)
            if kind == "folder":
                self.install.add_version("0.0.0.0", folder=name)
            elif kind == "file":
                open(path, "w").close()
            else:
                os.symlink(outside, path)
        latest = os.path.join(self.install.root, "LatestVersion")
        os.makedirs(latest)
        open(os.path.join(latest, "文件"), "w").close()

        err = self.run_mendex("3.0.12.100")
        names = set(os.listdir(self.install.root))
        self.assertTrue(set(odd) <= names, names)
        self.assertEqual(os.listdir(outside), ["保留.txt"])
        self.assertEqual(os.listdir(latest), ["文件"])
        self.assertIn("LatestVersion is not a link", err)
        self.assertIn("beyond the version range", err)
        self.assertFalse(os.path.exists(self.folder("3.0.1.1")) or os.path.exists(self.folder("3.0.2.1")))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--mendex", required=True)
    parser.add_argument("--launcher", required=True)
    options, rest = parser.parse_known_args()
    MENDEX, LAUNCHER = options.mendex, options.launcher
    unittest.main(argv=[sys.argv[0], *rest])
