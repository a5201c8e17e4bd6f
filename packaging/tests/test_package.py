#!/usr/bin/python3
"""The Debian package of a release build, as an administrator meets it: built with cpack, its file
list and definitions checked, every program's library path and hardening, lintian's verdict, then
installed, removed and purged with apt in an isolated copy of this system where neither systemd nor
polkitd runs (isolated_root.py): what the installation made, what runs afterwards (nothing), and
what the purge leaves (nothing)."""

import argparse
import configparser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from isolated_root import SHARE, IsolatedRoot  # noqa: E402

ARGS = None
ROOT = "/opt/tavix/Corvane"
LIBRARIES = ["libLibVeskUpdate.so", "libMagnification.so", "libPlugwatch.so", "libQuellonPaper.so",
             "libRQTCam_Tavix.so", "libSlidara.so", "libairplay.so", "libboardEye.so", "libboardEye_V1.so",
             "libplatform_automation.so", "libplatform_desktop.so"]
UNITS = ["VeskUpdate.service", "CorvaneService.socket", "CorvaneService.service"]
# Where an enabled unit is linked from: the update service at boot, the elevated service's socket
# with the other sockets; the elevated service itself only by its socket.
WANTED_BY = {"VeskUpdate.service": ["multi-user.target.wants"], "CorvaneService.socket": ["sockets.target.wants"],
             "CorvaneService.service": []}
# The ports the phone reaches the PC on; the service's UDP 7989 takes only the main program's.
PHONE_PORTS = {("udp", 7990), ("tcp", 7991), ("tcp", 7992), ("tcp", 7994), ("tcp", 7995), ("tcp", 7997), ("tcp", 7998),
               ("tcp", 7999), ("tcp", 7000)}
# What the programs run when a feature is used, and the packages that hold them.
RECOMMENDED = {"network-manager", "nftables", "libreoffice-impress", "python3-uno", "ffmpeg", "xdg-utils",
               "network-manager-gnome"}

# Lintian's tags the package keeps, and why. Anything else it reports fails the test.
ACCEPTED_TAGS = {
    # The product lays itself out below /opt/tavix/Corvane as its launcher and repair program expect:
    # version folders side by side, "LatestVersion" renewed by the repair program, updates that add
    # a version folder beside the running one. Debian's archive keeps /opt to the administrator.
    "dir-or-file-in-opt",
    # The release build keeps line tables (-g1), so that logs and crash reports name files and lines.
    "unstripped-binary-or-object",
    # The desktop entry starts the newest version through the "LatestVersion" link, which lintian
    # does not follow: the link is a file of the package, the program one of its version folder.
    "desktop-command-not-in-package",
    # The office helper serves slide shows in Impress alone, which need python3-uno (recommended,
    # and it brings python3); the main program runs it through /usr/bin/python3 only then.
    "python3-script-but-no-python3-dep",
}


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def ini(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


# Inside the isolated root: what the installation made, as JSON into the shared folder.
INSPECT = r'''
import grp, json, os, subprocess, sys
stage, out = sys.argv[1], sys.argv[2]
def run(*command):
    r = subprocess.run(command, capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr
def entry(path):
    if not os.path.lexists(path):
        return None
    s = os.lstat(path)
    link = os.readlink(path) if os.path.islink(path) else None
    return [oct(s.st_mode), s.st_uid, s.st_gid, link]
def listing(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else None
running = []
for pid in os.listdir("/proc"):
    if pid.isdigit() and int(pid) not in (os.getpid(), os.getppid()):
        try:
            running.append(os.readlink("/proc/%s/exe" % pid))
        except OSError:
            pass
report = {
    "status": run("dpkg-query", "-W", "-f=${db:Status-Abbrev}", "corvane")[1].strip(),
    "owners": {u: run("dpkg", "-S", "/lib/systemd/system/" + u)[1].strip() for u in sys.argv[3:]},
    "links": {u: sorted(os.path.basename(os.path.dirname(l)) + ":" + os.readlink(l) for l in
                        __import__("glob").glob("/etc/systemd/system/*.wants/" + u)) for u in sys.argv[3:]},
    "masks": {u: entry("/etc/systemd/system/" + u) for u in sys.argv[3:]},
    "group": [g.gr_name for g in grp.getgrall() if g.gr_name == "corvane"],
    "machine": {name: entry("/var/lib/tavix/" + name) for name in
                ("mutexes", "mutexes/Corvane.lock", "mutexes/ZLService.lock")},
    "tasks": listing("/var/lib/tavix/tasks"),
    "autostart": [n for n in listing("/etc/xdg/autostart") or [] if n.startswith("Corvane")],
    "conffile": entry("/etc/ufw/applications.d/corvane"),
    "running": running,
    "record": None,
}
record = "/var/lib/tavix/Tavix/Veskupdate/veskupdate/ConfigDirectory/3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28.ini"
if os.path.exists(record):
    report["record"] = [entry(record), open(record, encoding="utf-8").read()]
if stage == "installed":
    report["ldd"] = run("sh", "-c", "find /opt/tavix/Corvane -type f \\( -perm -u+x -o -name '*.so' \\) "
                                    "-exec ldd {} + 2>&1")[1]
    if os.access("/usr/bin/systemd-analyze", os.X_OK):
        report["verify"] = run("systemd-analyze", "verify", *["/lib/systemd/system/" + u for u in sys.argv[3:]])
    report["task_actions"] = {}
    for name in report["tasks"] or []:
        with open("/var/lib/tavix/tasks/" + name, encoding="utf-8") as f:
            report["task_actions"][name] = [l.split("=", 1)[1].strip() for l in f if l.startswith("ActionPath=")]
json.dump(report, open(out, "w"))
'''


# Inside the isolated root, in a network namespace of its own: version N installed, the fake cloud
# offers N+1 with its signature, the installed update service downloads it for an application that
# asks and confirms, and installs it through apt-get; then the launcher starts the newest program.
SELF_UPDATE = r'''
import hashlib, json, os, signal, socket, subprocess, sys, threading, time
share, next_version = sys.argv[1], sys.argv[2]
sys.path[:0] = [share + "/fakes", share + "/protocol"]
import socket_frames as frames
import ServerClient_pb2 as pb
APP_REQ = b"69ABCA45-A222-4179-BF79-B24FE175E8D9"
CONFIRM = b"1E8FA1BA-CFEC-46A3-BAB8-88262F45E51F"
KEY = "3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28"
ROOT = "/opt/tavix/Corvane"
base = "/var/lib/tavix/Tavix/Veskupdate/veskupdate"
report = {}

def until(predicate, seconds):
    end = time.time() + seconds
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    return predicate()

def log():
    text = ""
    for name in sorted(os.listdir(base + "/logs")) if os.path.isdir(base + "/logs") else []:
        if name.startswith("VeskUpdate-Server") and name.endswith(".log"):
            text += open(base + "/logs/" + name, errors="replace").read()
    return text

def ask(command, payload):
    with socket.create_connection(("127.0.0.1", 39172), timeout=60) as sock:
        sock.sendall(frames.build(command, payload))
        return frames.read_package(sock)

def ready():
    request = pb.RequestMessage(appKey=KEY.encode(), appName=b"Corvane", version=b"3.1.0.0", platform=b"Linux",
                                installDir=ROOT.encode(), updateType=1)
    try:
        answer = pb.UpdateMessage()
        answer.ParseFromString(ask(APP_REQ, request.SerializeToString())[1])
        return answer if answer.updateCode == pb.UpdateMessage.UPDATE else None
    except (OSError, ConnectionError):
        return None

subprocess.run(["apt-get", "install", "--yes", "--no-install-recommends", share + "/corvane.deb"], check=True,
               stdout=subprocess.DEVNULL)
# The maker's key: the cloud signs the package, the service takes only what it signed.
os.makedirs(base, mode=0o755, exist_ok=True)  # the installation registered the program there
subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                "/tmp/maker.key"], check=True, stderr=subprocess.DEVNULL)
subprocess.run(["openssl", "pkey", "-in", "/tmp/maker.key", "-pubout", "-out", base + "/package.pem"], check=True)
cloud = subprocess.Popen([sys.executable, share + "/fakes/update_cloud.py", "--folder", "/tmp/cloud", "--scenario",
                          "/tmp/scenario.json"], stdout=subprocess.PIPE, text=True)
lines = {}
while "PORT" not in lines:
    word, _, value = cloud.stdout.readline().strip().partition(" ")
    lines[word] = value
threading.Thread(target=lambda: [None for _ in cloud.stdout], daemon=True).start()  # its request lines
url = "https://127.0.0.1:" + lines["PORT"]
subprocess.run(["cp", lines["CA"], base + "/cloud-ca.pem"], check=True)
with open(base + "/VeskUpdate.ini", "w") as f:
    f.write("[VeskUpdate]\nCloudURL=%s\nCloudCAFile=%s/cloud-ca.pem\nPackageKeyFile=%s/package.pem\n"
            "RetryPauseSeconds=1\n" % (url, base, base))
package = open(share + "/corvane_next.deb", "rb").read()
name = "corvane_%s_amd64.deb" % next_version
answer = {"hasUpdate": True, "delta": False, "isForceInstall": False, "name": "Corvane", "originVersionCode": "3.1.0.0",
          "targetVersionCode": next_version, "downloadUrl": url + "/files/" + name,
          "fileMd5": hashlib.md5(package).hexdigest()}
with open("/tmp/scenario.json", "w") as f:
    json.dump({"update": {KEY: {"status": 200, "body": json.dumps(answer, separators=(",", ":"))}},
               "files": {name: {"status": 200, "body_hex": package.hex()}},
               "sign_key": "/tmp/maker.key"}, f)
env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LANG": "C.UTF-8"}
service = subprocess.Popen([ROOT + "/VeskUpdate/VeskUpdate"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    offered = until(ready, 120)
    report["offered"] = offered.updateFileName.decode() if offered else log()[-6000:]
    confirm = pb.ConfirmMessage(updateConfirm=True, appKey=KEY.encode()).SerializeToString()
    reply = pb.ConfirmMessage()
    reply.ParseFromString(ask(CONFIRM, confirm)[1])
    report["confirmed"] = reply.updateConfirm
    # The package configured in its new version, and the service's word on the installation's end.
    installed = lambda: subprocess.run(["dpkg-query", "-W", "-f=${Version} ${db:Status-Abbrev}", "corvane"],
                                       capture_output=True, text=True).stdout.split() == [next_version, "ii"] \
        and "DebianPackage::Install installed /var/lib/tavix" in log()
    report["installed"] = bool(until(installed, 300 if report["confirmed"] else 1))
    report["latest"] = os.readlink(ROOT + "/LatestVersion")
    report["log"] = [l for l in log().splitlines() if "apt-get: " in l or "Install" in l][-200:]
finally:
    service.send_signal(signal.SIGTERM)
    report["service_status"] = service.wait(timeout=60)
    cloud.kill()
# The launcher (as started with no argument) starts the newest main program; the elevation
# command here only records what it was asked to run.
with open("/tmp/elevate", "w") as f:
    f.write("#!/bin/sh\necho \"$@\" > /tmp/elevated\n")
os.chmod("/tmp/elevate", 0o755)
os.makedirs(ROOT + "/CorvaneLauncher/corvane", exist_ok=True)
with open(ROOT + "/CorvaneLauncher/corvane/config.ini", "w") as f:
    f.write("[GENERAL]\nElevationCommand=/tmp/elevate\n")
subprocess.run([ROOT + "/CorvaneLauncher/CorvaneLauncher"], env=env, capture_output=True, timeout=120)
report["launched"] = open("/tmp/elevated").read().split() if os.path.exists("/tmp/elevated") else None
json.dump(report, open(share + "/self-update.json", "w"))
'''


def next_version(version):
    parts = version.split(".")
    parts[-1] = str(int(parts[-1]) + 1)
    return ".".join(parts)


def build_next_package(deb, folder, version):
    """Package N+1 from package N: what the next release's cpack makes, its version folder, its
    programs' version marker, its control and scripts naming the next version (one release build
    serves for both)."""
    following = next_version(version)
    tree = os.path.join(folder, "next")
    run(["dpkg-deb", "--raw-extract", deb, tree])
    old_folder, new_folder = "Corvane_" + version, "Corvane_" + following
    os.rename(os.path.join(tree, ROOT.lstrip("/"), old_folder), os.path.join(tree, ROOT.lstrip("/"), new_folder))
    latest = os.path.join(tree, ROOT.lstrip("/"), "LatestVersion")
    os.remove(latest)
    os.symlink(new_folder, latest)
    old_marker, new_marker = ("CORVANE-PRODUCT-VERSION:" + v + "\0" for v in (version, following))
    assert len(old_marker) == len(new_marker)
    for where, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(where, name)
            if os.path.islink(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            changed = data.replace(old_marker.encode(), new_marker.encode())
            if where.endswith("DEBIAN") or path.endswith(".policy"):
                changed = changed.replace(old_folder.encode(), new_folder.encode())
                if name == "control":
                    changed = changed.replace(b"Version: " + version.encode(), b"Version: " + following.encode())
            if changed != data:
                mode = os.stat(path).st_mode
                with open(path, "wb") as f:
                    f.write(changed)
                os.chmod(path, mode)
    os.remove(os.path.join(tree, "DEBIAN", "md5sums"))
    package = os.path.join(folder, "corvane_next.deb")
    run(["dpkg-deb", "-Zgzip", "-z1", "--root-owner-group", "--build", tree, package])
    shutil.rmtree(tree)
    return package, following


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

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name]).strip()

    def test_the_package_lays_out_what_the_launcher_and_repair_program_expect(self):
        version = ROOT + "/" + self.version_folder
        expected = [version + "/" + name
                    for name in ("Corvane", "CorvaneDecoder", "CorvaneService", "Mendex", "tool/amd64/devtool")]
        expected += [version + "/lib/" + name for name in LIBRARIES + ["impress_bridge.py"]]
        expected += [version + "/" + name for name in ("corvane_zh.qm", "corvane_tw.qm", "corvane_en.qm",
                                                       "lang/lang_EN.ini", "logo.png",
                                                       "resources/boardEyeLocate.json")]
        expected += [ROOT + "/CorvaneLauncher/CorvaneLauncher", ROOT + "/CorvaneLauncher/lib/libplatform_desktop.so",
                     ROOT + "/VeskUpdate/VeskUpdate", ROOT + "/VeskUpdate/lib/libplatform_desktop.so",
                     "/usr/share/applications/corvane.desktop", "/usr/share/icons/hicolor/64x64/apps/corvane.png",
                     "/usr/share/polkit-1/actions/com.tavix.corvane.policy",
                     "/usr/lib/firewalld/services/corvane.xml", "/etc/ufw/applications.d/corvane",
                     "/usr/libexec/corvane/setup-machine", "/usr/share/doc/corvane/copyright",
                     "/usr/share/doc/corvane/changelog.gz"]
        expected += ["/lib/systemd/system/" + unit for unit in UNITS]
        self.assertNotIn("/etc/systemd/system", {os.path.dirname(path) for path in self.files})
        for path in expected:
            self.assertIn(path, self.files)
        self.assertEqual(self.files[ROOT + "/LatestVersion"][2], "./opt/tavix/Corvane/LatestVersion -> "
                         + self.version_folder)
        for path in (ROOT + "/CorvaneLauncher/CorvaneLauncher", ROOT + "/VeskUpdate/VeskUpdate",
                     version + "/Corvane", version + "/CorvaneDecoder", version + "/CorvaneService",
                     version + "/Mendex", "/usr/libexec/corvane/setup-machine"):
            self.assertEqual(self.files[path][0], "-rwxr-xr-x", path)
        # Nothing a run or a test left in the build, everything root's and nobody else's to change.
        for path, (mode, owner, _) in self.files.items():
            self.assertEqual(owner, "root/root", path)
            self.assertTrue(mode[0] == "l" or mode[8] != "w", path)
            self.assertNotIn("s", mode[:10], path)
            self.assertTrue(path == "/" or path.startswith(("/opt", "/usr", "/etc", "/lib")), path)
        self.assertNotIn(version + "/corvane", self.files)  # a run's configuration
        fields = run(["dpkg-deb", "--field", self.deb, "Package", "Version"])
        self.assertEqual(fields, "Package: corvane\nVersion: %s\n" % ARGS.version)
        # The codec, window and HTTP libraries the programs load at their first call, which their
        # dynamic sections do not name, are dependencies of the package all the same.
        depends = {item.split()[0] for item in self.field("Depends").split(",")}
        for soname in ("libavcodec.so.59", "libavformat.so.59", "libavdevice.so.59", "libswscale.so.6",
                       "libx264.so.164", "libSDL2-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libcurl.so.4"):
            owner = run(["dpkg-query", "--search", "/usr/lib/x86_64-linux-gnu/" + soname]).split(":")[0]
            self.assertIn(owner, depends, soname)
        self.assertEqual({item.strip() for item in self.field("Recommends").split(",")}, RECOMMENDED)
        for script in ("postinst", "prerm", "postrm"):
            self.assertEqual(os.stat(os.path.join(self.control, script)).st_mode & 0o7777, 0o755)
        with open(os.path.join(self.control, "conffiles")) as f:
            self.assertEqual(f.read().split(), ["/etc/ufw/applications.d/corvane"])

    def test_no_program_finds_a_library_outside_the_installation_and_each_is_hardened(self):
        elves = [path for path, (mode, _, _) in self.files.items()
                 if mode[0] == "-" and is_elf(self.unpacked(path))]
        self.assertIn(ROOT + "/" + self.version_folder + "/tool/amd64/devtool", elves)
        for path in elves:
            with self.subTest(path=path):
                dynamic = run(["readelf", "--dynamic", "--wide", self.unpacked(path)])
                for search in re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]", dynamic):
                    for folder in search.split(":"):
                        # Only the installation's own folders, named from the file's own place.
                        self.assertTrue(folder.startswith("$ORIGIN"), folder)
                        where = os.path.normpath(folder.replace("$ORIGIN", os.path.dirname(path)))
                        self.assertTrue(where.startswith(ROOT + "/"), where)
                # Every symbol bound at load, the relocated data read-only then.
                self.assertRegex(dynamic, r"\(FLAGS(_1)?\)\s+Flags:.*\b(BIND_NOW|NOW)\b")
                self.assertIn("GNU_RELRO", run(["readelf", "--program-headers", "--wide", self.unpacked(path)]))

    def test_lintian_reports_only_the_accepted_tags(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed (scripts/install-deps.sh installs it)")
        result = subprocess.run(["lintian", "--no-tag-display-limit", self.deb], capture_output=True, text=True,
                                timeout=600)
        tags = set()
        for line in result.stdout.splitlines():
            match = re.match(r"([EW]): corvane(?: \w+)?: (\S+)", line)
            if match:
                tags.add(match.group(2))
        self.assertEqual(tags - ACCEPTED_TAGS, set(), result.stdout)
        # Fortified calls wherever the compiler could check them, in every program.
        self.assertNotIn("hardening-no-fortify-functions", result.stdout)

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
        unit = ini(self.unpacked("/lib/systemd/system/VeskUpdate.service"))
        self.assertEqual(unit["Service"]["ExecStart"], '"%s/VeskUpdate/VeskUpdate"' % ROOT)
        self.assertEqual(unit["Install"]["WantedBy"], "multi-user.target")

    def test_installed_removed_and_purged_in_a_copy_of_the_system_without_systemd_or_polkit(self):
        case = tempfile.mkdtemp(prefix="isolated-", dir=self.base)
        root = IsolatedRoot(case)
        shutil.copy(self.deb, root.shared("corvane.deb"))
        with open(root.shared("inspect.py"), "w") as f:
            f.write(INSPECT)

        def step(name, commands):
            # Output into a pipe the test reads to its end: a daemon left holding it would hang here.
            script = "set -e\n%s\npython3 %s/inspect.py %s %s/%s.json %s" % (
                commands, SHARE, name, SHARE, name, " ".join(UNITS))
            result = root.run(script)
            self.assertEqual(result.returncode, 0, "%s: %s%s" % (name, result.stdout[-6000:], result.stderr[-3000:]))
            with open(root.shared(name + ".json")) as f:
                return json.load(f), result.stdout + result.stderr

        # What an earlier installation or test left on this machine does not count.
        root.run("rm -rf /var/lib/tavix /root/.config/Tavix /etc/xdg/autostart/Corvane*.desktop")
        before = root.snapshot()

        installed, output = step("installed", "apt-get install --yes --no-install-recommends "
                                              "%s/corvane.deb" % SHARE)
        self.assertEqual(installed["status"], "ii", output)
        self.assertEqual(installed["running"], [], "nothing runs after the installation")
        for unit in UNITS:
            # A file of the package, enabled for the first boot of a system with systemd.
            self.assertEqual(installed["owners"][unit], "corvane: /lib/systemd/system/" + unit)
            self.assertEqual(installed["links"][unit],
                             [wants + ":/lib/systemd/system/" + unit for wants in WANTED_BY[unit]])
        if "verify" in installed:
            self.assertEqual(installed["verify"], [0, ""])
        self.assertIn("libplatform_desktop.so => /opt/tavix/Corvane/", installed["ldd"])
        self.assertNotIn("not found", installed["ldd"])
        # The group and the lock folder with its lock files.
        self.assertEqual(installed["group"], ["corvane"])
        gid = int(run(["getent", "group", "root"]).split(":")[2])
        folder, shared_lock, service_lock = (installed["machine"][name] for name in
                                             ("mutexes", "mutexes/Corvane.lock", "mutexes/ZLService.lock"))
        self.assertEqual(folder[:2], [oct(0o40750), 0])
        self.assertNotEqual(folder[2], gid)
        self.assertEqual(shared_lock, [oct(0o100640), 0, folder[2], None])
        self.assertEqual(service_lock, [oct(0o100600), 0, gid, None])
        # The repair program took the installation over; its launcher made the log-on task of the
        # main program (with polkitd not running: the scripts run as root and ask no elevation).
        # The elevated service is the system service: no log-on task, no password at log-on.
        version = ROOT + "/" + self.version_folder
        self.assertEqual(installed["task_actions"], {"Corvane.task": [version + "/Corvane"]})
        self.assertEqual(installed["autostart"], ["Corvane.desktop"])
        # The program's update record is root's from the installation: no user's request takes it.
        mode_and_owner, record = installed["record"]
        self.assertEqual(mode_and_owner[1], 0)
        for line in ("RegisteredBy=0", "VersionBak=" + self.version_folder.split("_", 1)[1], "Platform=Linux",
                     "InstallDir=" + version, "AppName=Corvane"):
            self.assertIn(line, record.splitlines())

        removed, output = step("removed", "apt-get remove --yes corvane")
        self.assertEqual(removed["status"], "rc", output)  # the configuration stays, so purge finds it
        self.assertIsNotNone(removed["conffile"])
        self.assertEqual(removed["running"], [])
        self.assertEqual(removed["tasks"], [])
        self.assertEqual(removed["autostart"], [])

        purged, output = step("purged", "apt-get purge --yes corvane")
        self.assertIn("no packages found matching corvane", purged["status"], output)
        self.assertEqual(purged["group"], [])
        after = root.snapshot()
        left = {path: what for path, what in after.items()
                if before.get(path) != what and not IsolatedRoot.bookkeeping(path)}
        self.assertEqual(left, {}, "left on disk after the purge")


    def test_the_update_service_installs_the_next_version_of_the_package(self):
        if not ARGS.protoc or not shutil.which("openssl"):
            self.skipTest("needs protoc and openssl")
        case = tempfile.mkdtemp(prefix="self-update-", dir=self.base)
        root = IsolatedRoot(case)
        shutil.copy(self.deb, root.shared("corvane.deb"))
        _, following = build_next_package(self.deb, root.share, ARGS.version)
        sources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        shutil.copytree(os.path.join(sources, "tests", "fakes"), root.shared("fakes"))
        os.makedirs(root.shared("protocol"))
        folder, name = os.path.split(os.path.abspath(ARGS.proto))
        run([ARGS.protoc, "-I", folder, "--python_out", root.shared("protocol"), os.path.join(folder, name)])
        with open(root.shared("self_update.py"), "w") as f:
            f.write(SELF_UPDATE)
        result = root.run("python3 %s/self_update.py %s %s" % (SHARE, SHARE, following), timeout=900, network=True)
        self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-4000:])
        with open(root.shared("self-update.json")) as f:
            report = json.load(f)
        self.maxDiff = None
        self.assertEqual(report["offered"], "/var/lib/tavix/Tavix/Veskupdate/veskupdate/NginxDownload/"
                         "3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28/%s.deb" % following)
        self.assertTrue(report["confirmed"])
        self.assertTrue(report["installed"], "\n".join(report["log"]))
        self.assertEqual(report["latest"], "Corvane_" + following)
        # The installation's output went to the service's log, and its result.
        self.assertTrue(any("apt-get: Setting up corvane (%s)" % following in line for line in report["log"]),
                        "\n".join(report["log"]))
        self.assertEqual(report["service_status"], 0)
        newest = ROOT + "/Corvane_" + following + "/Corvane"
        self.assertEqual(report["launched"], [newest, newest])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--protoc")
    parser.add_argument("--proto")
    ARGS, rest = parser.parse_known_args()
    ARGS.build_dir = os.path.abspath(ARGS.build_dir)
    if not os.path.exists(os.path.join(ARGS.build_dir, "CPackConfig.cmake")):
        print("SKIP: no release build in " + ARGS.build_dir)
        return 77
    if os.geteuid() != 0 or not shutil.which("dpkg-deb") or not shutil.which("unshare"):
        print("SKIP: needs root, dpkg-deb and unshare for an isolated copy of the system")
        return 77
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
