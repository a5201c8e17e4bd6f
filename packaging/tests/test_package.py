#!/usr/bin/python3
"""The Debian package of a release build: built with cpack, its file list and definitions checked,
then unpacked into a private root and installed as dpkg would install it. Its maintainer scripts run
in a mount namespace of their own where /opt/tavix is the unpacked tree and /etc/systemd/system and
/run are empty, with the machine root, the autostart folder and the home below the test's folder and
recording stand-ins for systemctl, firewall-cmd, ufw and pkexec: nothing of the machine's own units,
firewall or /etc is touched."""

import argparse
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

ARGS = None
INSIDE = "CORVANE_TEST_PACKAGE_NAMESPACE"
ROOT = "/opt/tavix/Corvane"
LIBRARIES = ["libLibVeskUpdate.so", "libMagnification.so", "libPlugwatch.so", "libQuellonPaper.so",
             "libRQTCam_Tavix.so", "libSlidara.so", "libairplay.so", "libboardEye.so", "libboardEye_V1.so",
             "libplatform_automation.so", "libplatform_desktop.so"]
# The ports the phone reaches the PC on; the service's UDP 7989 takes only the main program's.
PHONE_PORTS = {("udp", 7990), ("tcp", 7991), ("tcp", 7992), ("tcp", 7994), ("tcp", 7995), ("tcp", 7997), ("tcp", 7998),
               ("tcp", 7999), ("tcp", 7000)}
# Stands in for the system tools the scripts may find: records its arguments, knows no firewall.
STAND_IN = '#!/bin/sh\necho "$(basename "$0") $*" >> "%s"\nexit 1\n'
# systemctl as the update service's install meets it: a unit is loaded once its file is there.
SYSTEMCTL = ('#!/bin/sh\necho "$*" >> "%s"\n'
             'if [ "$1" = show ]; then\n'
             '  if [ -f "/etc/systemd/system/$4" ]; then echo LoadState=loaded; else echo LoadState=not-found; fi\n'
             'fi\nexit 0\n')


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def ini(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = tempfile.mkdtemp(prefix="corvane-package-")
        cls.version_folder = "Corvane_" + ARGS.version
        run(["cpack", "--config", os.path.join(ARGS.build_dir, "CPackConfig.cmake"), "-B",
             os.path.join(cls.base, "cpack")])
        debs = [name for name in os.listdir(os.path.join(cls.base, "cpack")) if name.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.base, "cpack", debs[0])
        cls.files = {}
        for line in run(["dpkg-deb", "--contents", cls.deb]).splitlines():
            mode, owner, _, _, _, path = line.split(None, 5)
            cls.files[path.split(" -> ")[0].rstrip("/").lstrip(".") or "/"] = (mode, owner, path)
        cls.tree = os.path.join(cls.base, "root")
        run(["dpkg-deb", "--extract", cls.deb, cls.tree])
        cls.control = os.path.join(cls.base, "control")
        run(["dpkg-deb", "--control", cls.deb, cls.control])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, ignore_errors=True)

    def unpacked(self, path):
        return os.path.join(self.tree, path.lstrip("/"))

    def test_the_package_lays_out_what_the_launcher_and_repair_program_expect(self):
        version = ROOT + "/" + self.version_folder
        expected = [version + "/" + name for name in ("Corvane", "CorvaneService", "Mendex")]
        expected += [version + "/lib/" + name for name in LIBRARIES + ["impress_bridge.py"]]
        expected += [version + "/" + name for name in ("corvane_zh.qm", "corvane_tw.qm", "corvane_en.qm",
                                                       "lang/lang_EN.ini", "logo.png",
                                                       "resources/boardEyeLocate.json")]
        expected += [ROOT + "/CorvaneLauncher/CorvaneLauncher", ROOT + "/CorvaneLauncher/lib/libplatform_desktop.so",
                     ROOT + "/VeskUpdate/VeskUpdate", ROOT + "/VeskUpdate/lib/libplatform_desktop.so",
                     "/usr/share/applications/corvane.desktop", "/usr/share/icons/hicolor/64x64/apps/corvane.png",
                     "/usr/share/polkit-1/actions/com.tavix.corvane.policy",
                     "/usr/lib/firewalld/services/corvane.xml", "/etc/ufw/applications.d/corvane"]
        for path in expected:
            self.assertIn(path, self.files)
        self.assertEqual(self.files[ROOT + "/LatestVersion"][2], "./opt/tavix/Corvane/LatestVersion -> "
                         + self.version_folder)
        for path in (ROOT + "/CorvaneLauncher/CorvaneLauncher", ROOT + "/VeskUpdate/VeskUpdate",
                     version + "/Corvane", version + "/CorvaneService", version + "/Mendex"):
            self.assertEqual(self.files[path][0], "-rwxr-xr-x", path)
        # Nothing a run or a test left in the build, everything root's and nobody else's to change.
        for path, (mode, owner, _) in self.files.items():
            self.assertEqual(owner, "root/root", path)
            self.assertTrue(mode[0] == "l" or mode[8] != "w", path)
            self.assertTrue(path == "/" or path.startswith(("/opt", "/usr", "/etc")), path)
        self.assertNotIn(version + "/corvane", self.files)  # a run's configuration
        # Each program and library finds its libraries beside it, none in the build folder.
        for path in expected:
            if path.endswith(".so") or os.access(self.unpacked(path), os.X_OK) and "." not in os.path.basename(path):
                dynamic = run(["readelf", "-d", self.unpacked(path)])
                self.assertIn("[$ORIGIN/lib:$ORIGIN]", dynamic, path)
                self.assertNotIn(ARGS.build_dir, dynamic, path)
        fields = run(["dpkg-deb", "--field", self.deb, "Package", "Version"])
        self.assertEqual(fields, "Package: corvane\nVersion: %s\n" % ARGS.version)
        # The codec, window and HTTP libraries the programs load at their first call, which their
        # dynamic sections do not name, are dependencies of the package all the same.
        depends = {item.split()[0] for item in run(["dpkg-deb", "--field", self.deb, "Depends"]).split(",")}
        for soname in ("libavcodec.so.59", "libavformat.so.59", "libavdevice.so.59", "libswscale.so.6",
                       "libx264.so.164", "libSDL2-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libcurl.so.4"):
            owner = run(["dpkg-query", "--search", "/usr/lib/x86_64-linux-gnu/" + soname]).split(":")[0]
            self.assertIn(owner, depends, soname)
        for script in ("postinst", "prerm"):
            self.assertEqual(os.stat(os.path.join(self.control, script)).st_mode & 0o7777, 0o755)

    def test_the_definitions_name_the_installed_programs_and_the_phones_ports(self):
        policy = self.unpacked("/usr/share/polkit-1/actions/com.tavix.corvane.policy")
        if shutil.which("xmllint") and os.path.exists("/usr/share/polkit-1/policyconfig-1.dtd"):
            run(["xmllint", "--noout", "--dtdvalid", "/usr/share/polkit-1/policyconfig-1.dtd", policy])
        actions = {}
        for action in ElementTree.parse(policy).getroot().iter("action"):
            annotations = {a.get("key"): a.text for a in action.iter("annotate")}
            defaults = {d.tag: d.text for d in action.find("defaults")}
            self.assertEqual(defaults, {"allow_any": "auth_admin", "allow_inactive": "auth_admin",
                                        "allow_active": "auth_admin_keep"})
            languages = {m.get("{http://www.w3.org/XML/1998/namespace}lang") for m in action.iter("message")}
            self.assertEqual(languages, {None, "zh_CN", "zh_TW"})
            actions[action.get("id")] = annotations["org.freedesktop.policykit.exec.path"]
        version = ROOT + "/" + self.version_folder
        self.assertEqual(actions, {"com.tavix.corvane.service": version + "/CorvaneService",
                                   "com.tavix.corvane.launcher": ROOT + "/CorvaneLauncher/CorvaneLauncher",
                                   "com.tavix.corvane.program": version + "/Corvane"})
        for path in actions.values():
            self.assertIn(path, self.files)

        firewalld = ElementTree.parse(self.unpacked("/usr/lib/firewalld/services/corvane.xml")).getroot()
        self.assertEqual({(p.get("protocol"), int(p.get("port"))) for p in firewalld.iter("port")}, PHONE_PORTS)
        ufw = ini(self.unpacked("/etc/ufw/applications.d/corvane"))["Corvane"]
        ports = set()
        for part in ufw["ports"].split("|"):
            numbers, protocol = part.split("/")
            ports |= {(protocol, int(number)) for number in numbers.split(",")}
        self.assertEqual(ports, PHONE_PORTS)

        entry = ini(self.unpacked("/usr/share/applications/corvane.desktop"))["Desktop Entry"]
        self.assertEqual(entry["Exec"], ROOT + "/LatestVersion/Corvane")
        self.assertEqual(entry["Icon"], "corvane")

    def test_installed_as_the_installer_does_and_removed_again(self):
        case = tempfile.mkdtemp(prefix="install-", dir=self.base)
        calls = os.path.join(case, "calls")
        tools = os.path.join(case, "工具")
        os.makedirs(tools)
        with open(os.path.join(tools, "systemctl"), "w") as f:
            f.write(SYSTEMCTL % os.path.join(case, "systemctl.calls"))
        stand_in = os.path.join(case, "stand-in")
        with open(stand_in, "w") as f:
            f.write(STAND_IN % calls)
        elevate = os.path.join(case, "elevate")
        with open(elevate, "w") as f:
            f.write('#!/bin/sh\necho "$@" >> "%s"\nexec "$@"\n' % os.path.join(case, "elevations"))
        for path in (os.path.join(tools, "systemctl"), stand_in, elevate):
            os.chmod(path, 0o755)
        # The repair program and the launcher take the recording elevation command, as a classroom
        # PC's take pkexec.
        for folder in (self.version_folder, "CorvaneLauncher"):
            config = self.unpacked(ROOT + "/" + folder + "/corvane/config.ini")
            os.makedirs(os.path.dirname(config), exist_ok=True)
            with open(config, "w") as f:
                f.write("[GENERAL]\nElevationCommand=%s\n" % elevate)
        home = os.path.join(case, "家")
        xdg = os.path.join(case, "xdg")
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": home, "APPDATA": os.path.join(home, "appdata"),
               "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_CONFIG_DIRS": xdg,
               "CORVANE_SYSTEM_ROOT": os.path.join(case, "system"), "CORVANE_INIT_SYSTEM": "systemd",
               "CORVANE_SYSTEM_TOOLS": tools, "CORVANE_SYSTEMD_UNIT_FOLDER": "/etc/systemd/system"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LD_PRELOAD"):
            env.pop(name, None)
        os.makedirs(home)

        # One shell in the mount namespace: the tree at /opt/tavix, empty unit folder and /run, the
        # stand-ins over whatever system tools there are; then the scripts, and a look at the unit.
        setup = ["set -e", "mount --make-rprivate /", "mount -t tmpfs corvane-opt /opt", "mkdir /opt/tavix",
                 "mount --bind '%s' /opt/tavix" % self.unpacked("/opt/tavix"),
                 "mount -t tmpfs corvane-run /run", "mount -t tmpfs corvane-units /etc/systemd/system"]
        for tool in ("/usr/bin/systemctl", "/bin/systemctl", "/usr/bin/firewall-cmd", "/usr/sbin/ufw",
                     "/usr/bin/pkexec"):
            setup.append("if [ -e %s ] && [ ! -L %s ]; then mount --bind '%s' %s; fi" % (tool, tool, stand_in, tool))
        unit = "/etc/systemd/system/VeskUpdate.service"
        script = setup + [
            "sh '%s/postinst' configure" % self.control,
            "cp %s '%s/unit'" % (unit, case),
            "cp -r '%s/system/tasks' '%s/tasks-installed'" % (case, case),
            "find %s -type f \\( -perm -u+x -o -name '*.so' \\) -exec ldd {} + > '%s/ldd' 2>&1 || true" % (ROOT, case),
        ]
        if os.access("/usr/bin/systemd-analyze", os.X_OK):
            script.append("/usr/bin/systemd-analyze verify %s > '%s/verify' 2>&1" % (unit, case))
        script += ["sh '%s/prerm' remove" % self.control, "ls -A /etc/systemd/system > '%s/units-after'" % case]
        result = subprocess.run(["unshare", "--mount", "sh", "-c", "\n".join(script)], env=env, capture_output=True,
                                text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        def read(name):
            with open(os.path.join(case, name), encoding="utf-8") as f:
                return f.read()

        # The update service: a unit that runs the program outside the version folders, at boot.
        self.assertIn('\nExecStart="%s/VeskUpdate/VeskUpdate"\n' % ROOT, read("unit"))
        self.assertIn("\nWantedBy=multi-user.target\n", read("unit"))
        changes = [line.strip() for line in read("systemctl.calls").splitlines() if not line.startswith("show ")]
        self.assertEqual(changes, ["daemon-reload", "enable -- VeskUpdate.service", "daemon-reload",
                                   "start -- VeskUpdate.service"])
        if os.path.exists(os.path.join(case, "verify")):
            self.assertEqual(read("verify"), "")
        # Every program and library finds its libraries.
        self.assertIn("libplatform_desktop.so => /opt/tavix/Corvane/", read("ldd"))
        self.assertNotIn("not found", read("ldd"))

        # The repair program took the installation over: its link, rules, values and tasks.
        self.assertEqual(os.readlink(self.unpacked(ROOT + "/LatestVersion")), self.version_folder)
        system = os.path.join(case, "system")
        with open(os.path.join(system, "firewall", "rules"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "Corvane\tin\tallow\t%s/%s/Corvane\nCorvane Service\tin\tallow\t%s/%s/"
                             "CorvaneService\n" % (ROOT, self.version_folder, ROOT, self.version_folder))
        values = ini(os.path.join(system, "registry", "HKLM", "SOFTWARE", "tavix", "Corvane", "values.ini"))
        self.assertEqual(values["Values"]["path"], ROOT)
        self.assertEqual(values["Values"]["version"], ARGS.version)
        self.assertEqual(read("elevations").splitlines(),
                         [ROOT + "/CorvaneLauncher/CorvaneLauncher unregister",
                          ROOT + "/CorvaneLauncher/CorvaneLauncher register"])
        tasks = os.path.join(case, "tasks-installed")
        actions = {name: ini(os.path.join(tasks, name))["Task"]["ActionPath"] for name in os.listdir(tasks)}
        self.assertEqual(actions, {"Corvane.task": ROOT + "/" + self.version_folder + "/Corvane",
                                   "CorvaneService.task": ROOT + "/" + self.version_folder + "/CorvaneService"})
        self.assertFalse(os.path.exists(calls), "no firewall, systemctl or pkexec of the machine was asked")

        # The removal took the unit, the tasks and the autostart entries away again.
        self.assertEqual(read("units-after"), "")
        self.assertEqual(os.listdir(os.path.join(system, "tasks")), [])
        self.assertEqual(os.listdir(os.path.join(xdg, "autostart")), [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build_dir = os.path.abspath(ARGS.build_dir)
    if not os.path.exists(os.path.join(ARGS.build_dir, "CPackConfig.cmake")):
        print("SKIP: no release build in " + ARGS.build_dir)
        return 77
    if (os.geteuid() != 0 or not shutil.which("dpkg-deb") or not shutil.which("unshare")
            or not os.path.isdir("/etc/systemd/system")):
        print("SKIP: needs root, dpkg-deb, unshare and a unit folder to hide for a private root")
        return 77
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
