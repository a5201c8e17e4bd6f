#!/usr/bin/python3
"""CorvaneLauncher run as a program in an installation root of its own: the log-on tasks it
registers and deletes (task store and autostart entries), the newest installed programs it picks,
the AutoStart setting it writes and the box for an unknown command line."""

import argparse
import os
import pwd
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))

from install_root import InstallRoot, parse_exec, read_ini  # noqa: E402

LAUNCHER = None
NEWEST = "3.0.12.100"


class LauncherTest(unittest.TestCase):
    def setUp(self):
        self.install = InstallRoot(LAUNCHER)
        self.addCleanup(self.install.close)
        self.newest = self.install.add_version(NEWEST)
        self.install.add_version("3.0.9.9999")

    def run_launcher(self, *args, env=None, code=0):
        result = subprocess.run([self.install.launcher, *args], env=env or self.install.env, capture_output=True,
                                timeout=120)
        self.assertEqual(result.returncode, code, result.stderr.decode(errors="replace")[-3000:])
        return result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace")

    def assert_registered(self, folder):
        self.assertEqual(self.install.tasks(), ["Corvane.task", "CorvaneService.task"])
        service, main = self.install.task("CorvaneService"), self.install.task("Corvane")
        for task in (service, main):
            self.assertEqual((task["Author"], task["PrincipalId"], task["LogonType"], task["TriggerType"],
                              task["TriggerId"], task["StartWhenAvailable"], task["DisallowStartIfOnBatteries"]),
                             ("Tavix", "Principal1", "InteractiveToken", "Logon", "Trigger1", "1", "0"))
        self.assertEqual((service["ActionPath"], service["Arguments"], service["RunLevel"], service["Delay"]),
                         (os.path.join(folder, "CorvaneService"), "", "Highest", ""))
        self.assertEqual((main["ActionPath"], main["Arguments"], main["RunLevel"], main["Delay"]),
                         (os.path.join(folder, "Corvane"), "-toTray", "LeastPrivilege", "PT10S"))
        self.assertEqual(self.install.autostart_files(), ["Corvane.desktop", "CorvaneService.desktop"])
        service_entry, main_entry = self.install.autostart("CorvaneService"), self.install.autostart("Corvane")
        # The highest run level goes through the elevation command.
        self.assertEqual(parse_exec(service_entry["Exec"]), [self.install.elevate, os.path.join(folder, "CorvaneService")])
        self.assertNotIn("X-GNOME-Autostart-Delay", service_entry)
        self.assertEqual(parse_exec(main_entry["Exec"]), [os.path.join(folder, "Corvane"), "-toTray"])
        self.assertEqual(main_entry["X-GNOME-Autostart-Delay"], "10")

    def auto_start(self):
        return read_ini(self.install.setting_file())["GENERAL"]["AutoStart"]

    def test_register_makes_the_two_log_on_tasks_for_the_newest_version_and_again_replaces_them(self):
        for _ in range(2):
            out, _ = self.run_launcher("register")
            self.assertEqual(out.count("Success! Task successfully registered."), 2, out)
            self.assert_registered(self.newest)
            self.assertEqual(self.auto_start(), "1")

    def test_unregister_removes_the_tasks_and_writes_auto_start_off(self):
        self.run_launcher("register")
        for _ in range(2):  # the second time without tasks
            self.run_launcher("unregister")
            self.assertEqual(self.install.tasks(), [])
            self.assertEqual(self.install.autostart_files(), [])
            self.assertEqual(self.auto_start(), "0")

    def test_unregister_creates_a_missing_setting_file_with_one_section_and_key(self):
        self.run_launcher("unregister")
        parser = read_ini(self.install.setting_file())
        self.assertEqual(parser.sections(), ["GENERAL"])
        self.assertEqual(dict(parser["GENERAL"]), {"AutoStart": "0"})

    def test_an_unknown_command_line_shows_the_box_and_changes_nothing(self):
        for line in (" register", "Register", "register ", "注册"):
            with self.subTest(line=line):
                _, err = self.run_launcher(line)
                self.assertIn("message box: " + line, err)
                self.assertEqual(self.install.tasks(), [])
                self.assertEqual(self.install.autostart_files(), [])
                self.assertFalse(os.path.exists(self.install.setting_file()))

    def test_files_that_must_not_count_as_the_newest_program(self):
        cases = {
            "another letter case": lambda: self.install.add_version("9.0.0.0", names=("corvane", "CORVANESERVICE")),
            "a folder anyone may write": lambda: os.chmod(self.install.add_version("9.0.0.1"), 0o777),
            "a link to a newer program": lambda: [os.symlink(
                os.path.join(self.install.add_version("9.0.0.2", folder="../外面"), n),
                os.path.join(self.install.add_version("1.0.0.0", names=()), n)) for n in ("Corvane", "CorvaneService")],
            "a link to a newer folder": lambda: os.symlink(self.install.add_version("9.0.0.3", folder="../外面2"),
                                                           os.path.join(self.install.root, "Corvane_9.0.0.3")),
        }
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody").pw_uid
            cases["a file of another user"] = lambda: [os.chown(os.path.join(self.install.add_version("9.0.0.4"), n),
                                                                nobody, -1) for n in ("Corvane", "CorvaneService")]
        for name, plant in cases.items():
            with self.subTest(name):
                plant()
                self.run_launcher("register")
                self.assert_registered(self.newest)

    def test_a_program_path_with_a_line_break_is_refused_and_registers_nothing(self):
        self.install.add_version("9.0.0.0", folder="Corvane_9.0.0.0\n[Task]")
        out, err = self.run_launcher("register", code=1)
        self.assertIn("Error saving the Task : refused", out)
        self.assertIn("line break", err)
        self.assertEqual(self.install.tasks(), [])
        self.assertEqual(self.install.autostart_files(), [])
        self.assertFalse(os.path.exists(self.install.setting_file()), "AutoStart written for tasks that do not exist")

    def test_a_register_that_cannot_write_its_tasks_fails_and_leaves_auto_start_as_it_was(self):
        self.run_launcher("unregister")
        # The task store cannot be made: a file stands where its folder would be.
        tasks = os.path.join(self.install.system, "tasks")
        if os.path.isdir(tasks):
            os.rmdir(tasks)
        with open(os.path.join(self.install.system, "tasks"), "w") as f:
            f.write("not a folder\n")
        out, _ = self.run_launcher("register", code=1)
        self.assertNotIn("Success!", out)
        # The system's words for the error and its number in decimal, not the number in hex.
        self.assertRegex(out, r"Cannot get Root Folder pointer: (Not a directory \(20\)|File exists \(17\))")
        self.assertEqual(self.auto_start(), "0")

    @unittest.skipUnless(os.geteuid() == 0, "needs root to act for another user")
    def test_as_root_for_another_user_the_setting_is_written_by_and_for_that_user(self):
        nobody = pwd.getpwnam("nobody")
        os.makedirs(self.install.config_home)
        os.chown(self.install.config_home, nobody.pw_uid, nobody.pw_gid)
        env = dict(self.install.env, SUDO_UID=str(nobody.pw_uid))
        self.run_launcher("register", env=env)
        self.assertEqual(self.auto_start(), "1")
        for path in (self.install.setting_file(), os.path.dirname(self.install.setting_file())):
            self.assertEqual(os.stat(path).st_uid, nobody.pw_uid, path)
        self.assert_registered(self.newest)
        # A folder the user cannot write stays untouched: root does not write it for the user.
        os.remove(self.install.setting_file())
        os.chown(os.path.dirname(self.install.setting_file()), 0, 0)
        self.run_launcher("unregister", env=env)
        self.assertFalse(os.path.exists(self.install.setting_file()))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    options, rest = parser.parse_known_args()
    LAUNCHER = options.launcher
    unittest.main(argv=[sys.argv[0], *rest])
