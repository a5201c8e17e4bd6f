#!/usr/bin/python3
"""The Debian package of a release build, as an administrator meets it: built with cpack, its file
list and definitions checked, every program's library path and hardening, every service unit's
exposure, lintian's verdict; then, in an isolated copy of this system where neither systemd nor
polkitd runs (isolated_root.py), installed through sudo from an administrator's account with its
recommendations and ufw active, a teacher's main program at work, removed and purged: what the
installation made and said, what runs afterwards (nothing), and what the purge leaves (nothing).
Last, an installation is updated to the next version, built from the same sources, by the update
service and, in another, from the teacher's update box, each keeping the machine's settings, the
configuration files and the autostart entry."""

import argparse
import configparser
import glob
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
# The ports the phone reaches the PC on; the service's UDP 7989 takes only the main program's, and
# TCP 7000, which the AirPlay stand-in holds without listening, serves nobody on the network.
PHONE_PORTS = {("udp", 7990), ("tcp", 7991), ("tcp", 7992), ("tcp", 7994), ("tcp", 7995), ("tcp", 7997), ("tcp", 7998),
               ("tcp", 7999)}
# What the features run, and the packages that hold them; what only a settings link opens is a
# suggestion.
RECOMMENDED = {"network-manager", "nftables", "libreoffice-impress", "python3", "python3-uno", "ffmpeg", "xdg-utils"}
SUGGESTED = {"network-manager-gnome", "firewalld | ufw"}
# What Recommends must not bring along: a keyring that edits PAM's password stack, the network
# applet, a polkit agent, and their autostart entries.
NOT_BROUGHT = {"gnome-keyring", "libpam-gnome-keyring", "network-manager-gnome", "policykit-1-gnome"}
# The administrator's machine settings, which every version reads over the defaults it brings beside
# its programs (the package's script makes the file, no file of the package), and the files of the
# package that keep an administrator's changes.
MACHINE_SETTINGS = "/etc/corvane/config.ini"
DEFAULTS = "corvane/defaults.ini"
CONFFILES = ["/etc/ufw/applications.d/corvane"]
# The README's limit of the phone's ports to the classroom network, in ufw.
README_LIMIT = "ufw delete allow Corvane >/dev/null\nufw allow from 192.168.1.0/24 to any app Corvane >/dev/null\n"
# A routed rule for the application (the PC passing the phone's traffic on), which ufw deletes with
# its own words ("ufw route delete allow ...").
ROUTED_RULE = "ufw route allow to any app Corvane >/dev/null\n"
# systemd-analyze security's exposure of each service unit at most (10 is a unit without any
# hardening): what each keeps is what its work needs.
EXPOSURE = {"VeskUpdate.service": 6.9, "CorvaneService.service": 5.8}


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
            exe = os.readlink("/proc/%s/exe" % pid)
        except OSError:
            continue
        if exe.startswith("/opt/tavix/"):
            running.append(exe)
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
    "settings": entry("/etc/corvane/config.ini"),
    "socket": entry("/run/corvane/CorvaneService.sock"),
    "admin_home": sorted(os.listdir("/home/admin")) if os.path.isdir("/home/admin") else None,
    "ufw": run("ufw", "status")[1] if os.access("/usr/sbin/ufw", os.X_OK) else None,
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


# Inside the isolated root, with the machine's network: the accounts of an administrator (in the
# group sudo) and of a teacher, and what Recommends bring with the package, fetched and installed as
# apt installs them; a JSON report of what they were.
MACHINE = r'''
import json, os, subprocess, sys
share = sys.argv[1]
subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", "--groups", "sudo", "admin"], check=True)
with open("/etc/sudoers.d/admin", "w") as f:
    f.write("admin ALL=(ALL) NOPASSWD: ALL\n")
os.chmod("/etc/sudoers.d/admin", 0o440)
subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", "teacher"], check=True)
def brought():
    result = subprocess.run(["apt-get", "--simulate", "install", share + "/corvane.deb"], capture_output=True,
                            text=True)
    return [line.split()[1] for line in result.stdout.splitlines() if line.startswith("Inst ")], result
autostart = sorted(os.listdir("/etc/xdg/autostart"))
with open("/etc/pam.d/common-password", "rb") as f:
    pam = f.read()
def install(packages):
    others = [p for p in packages if p != "corvane"]
    if not others:
        return [0, ""]
    done = subprocess.run(["apt-get", "install", "--yes", "--quiet"] + others, capture_output=True, text=True)
    return [done.returncode, done.stdout[-3000:] + done.stderr[-3000:]]
packages, result = brought()
report = {"simulated": result.stdout[-3000:] + result.stderr[-3000:], "install": install(packages)}
if report["install"][0] != 0:
    # The machine's package lists may be older than the archive.
    subprocess.run(["apt-get", "update", "--quiet"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    packages, result = brought()
    report["install"] = install(packages)
report["brought"] = packages
report["new_autostart"] = sorted(set(os.listdir("/etc/xdg/autostart")) - set(autostart))
with open("/etc/pam.d/common-password", "rb") as f:
    report["pam_changed"] = f.read() != pam
json.dump(report, open(share + "/machine.json", "w"))
'''

# In the step that removes the package: the teacher's main program runs on a display of the step's
# own (its elevated service with the teacher's rights, through the machine's setting, as no systemd
# starts it here), until its phone link serves the phone's ports; then the ports it listens on, and a
# socket where systemd would leave the elevated service's; teacher.json says what it found.
TEACHER = r'''
import json, os, socket, subprocess, sys, time
share = sys.argv[1]
subprocess.Popen(["Xvfb", ":5", "-nolisten", "tcp", "-screen", "0", "1280x800x24"],
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.makedirs("/tmp/teacher-run", mode=0o700)
subprocess.run(["chown", "teacher:", "/tmp/teacher-run"], check=True)
def until(predicate, seconds):
    end = time.time() + seconds
    while not predicate() and time.time() < end:
        time.sleep(0.1)
    return predicate()
until(lambda: os.path.exists("/tmp/.X11-unix/X5"), 30)
env = {"PATH": "/usr/bin:/bin", "HOME": "/home/teacher", "LANG": "C.UTF-8", "DISPLAY": ":5",
       "XDG_RUNTIME_DIR": "/tmp/teacher-run"}
program = subprocess.Popen(["/usr/sbin/runuser", "-u", "teacher", "--", "/opt/tavix/Corvane/LatestVersion/Corvane"],
                           env=env, stdout=open(share + "/teacher.out", "w"), stderr=subprocess.STDOUT)
with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
    ephemeral = range(*(int(n) + i for i, n in enumerate(f.read().split())))
def listening():
    """The ports bound on every address, but those the kernel hands out to any socket."""
    ports = set()
    for kind, state in (("tcp", "0A"), ("tcp6", "0A"), ("udp", "07"), ("udp6", "07")):
        with open("/proc/net/" + kind) as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                address, port = fields[1].rsplit(":", 1)
                if fields[3] == state and address.strip("0") == "" and int(port, 16) not in ephemeral:
                    ports.add((kind.rstrip("6"), int(port, 16)))
    return ports
# At work: the phone link has opened its ports (7991 alone listens from the program's first
# milliseconds, before its libraries and plugins are loaded).
at_work = {("udp", 7990), ("tcp", 7991), ("tcp", 7992), ("tcp", 7995)}
until(lambda: at_work <= listening() or program.poll() is not None, 120)
os.makedirs("/run/corvane", mode=0o755, exist_ok=True)
systemd_socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
systemd_socket.bind("/run/corvane/CorvaneService.sock")
json.dump({"ports": sorted(listening()), "ended": program.poll()}, open(share + "/teacher.json", "w"))
'''

# After an update while the teacher's program ran: waits until the program runs the given version's
# main program, at most the seconds given, and says in moved.json whether it did.
MOVED = r'''
import json, os, sys, time
share, program, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
def runs():
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink("/proc/%s/exe" % pid) == program:
                return True
        except OSError:
            pass
    return False
end = time.time() + seconds
while not runs() and time.time() < end:
    time.sleep(0.2)
json.dump({"moved": runs()}, open(share + "/moved.json", "w"))
'''

# Inside the isolated root, in a network namespace of its own: version N installed, the fake cloud
# offers N+1 with its signature and the installed update service downloads it. With "service", an
# application asks it and confirms, the update service installs it through apt-get, then the
# launcher starts the newest program. With "box", a teacher's main program runs on a display with
# openbox and wakes the elevated service as systemd would; its start-up check records the package,
# and at the program's next start it offers it in its box; the test clicks Yes, and the elevated
# service installs it.
SELF_UPDATE = r'''
import glob, hashlib, json, os, pwd, select, signal, socket, subprocess, sys, threading, time
share, next_version, mode = sys.argv[1], sys.argv[2], sys.argv[3]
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

def log(folder=base + "/logs", prefix="VeskUpdate-Server"):
    text = ""
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.startswith(prefix) and name.endswith(".log"):
            text += open(os.path.join(folder, name), errors="replace").read()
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
# The administrator's: a setting of the machine, a line in the ufw profile, and the settings an
# earlier version kept in its own folder, whose programs the package manager took already.
def set_setting(key, value):
    with open("/etc/corvane/config.ini", "a", encoding="utf-8") as f:
        f.write("%s=%s\n" % (key, value))

set_setting("DeepFreezeConsole", "/opt/冰点/DFC")
with open("/etc/ufw/applications.d/corvane", "a") as f:
    f.write("# the administrator's\n")
os.makedirs(ROOT + "/Corvane_3.0.9.9/corvane")
with open(ROOT + "/Corvane_3.0.9.9/corvane/config.ini", "w") as f:
    f.write("[GENERAL]\nWpsLibrary=/opt/wps/libwpsapi.so\n")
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

def teacher_clicks_yes(offered):
    """The teacher's main program, started twice; the elevated service's box at the second start,
    seen and answered with a click on Yes. What was seen and done, as report entries."""
    seen = {"clicked": False, "box": None}
    if not offered:
        return seen
    subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", "--groups", "corvane", "teacher"], check=True)
    uid = pwd.getpwnam("teacher").pw_uid
    runtime = "/run/user/%d" % uid
    os.makedirs(runtime)
    os.chown(runtime, uid, uid)
    os.chmod(runtime, 0o700)
    # logind's state: the teacher's session in front on seat0, on display :5.
    for folder, name, text in (("sessions", "c1", "UID=%d\nUSER=teacher\nACTIVE=1\nREMOTE=0\nCLASS=user\n"
                                                  "TYPE=x11\nDISPLAY=:5\nSEAT=seat0\n" % uid),
                               ("seats", "seat0", "IS_SEAT0=1\nACTIVE=c1\nACTIVE_UID=%d\n" % uid)):
        os.makedirs("/run/systemd/" + folder, exist_ok=True)
        with open("/run/systemd/%s/%s" % (folder, name), "w") as f:
            f.write(text)
    display = dict(env, DISPLAY=":5")
    subprocess.Popen(["Xvfb", ":5", "-nolisten", "tcp", "-screen", "0", "1280x800x24"], stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
    until(lambda: os.path.exists("/tmp/.X11-unix/X5"), 30)
    teacher = {"PATH": "/usr/bin:/bin", "HOME": "/home/teacher", "LANG": "C.UTF-8", "DISPLAY": ":5",
               "XDG_RUNTIME_DIR": runtime}
    subprocess.Popen(["/usr/sbin/runuser", "-u", "teacher", "--", "openbox"], env=teacher,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # systemd's part: the socket unit's socket, and the elevated service started at a datagram
    # with it as descriptor 3, again after it ended.
    os.makedirs("/run/corvane", mode=0o755)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
    listener.bind("/run/corvane/CorvaneService.sock")
    os.chmod("/run/corvane/CorvaneService.sock", 0o666)
    fd = listener.fileno()
    starts = []
    def end_what_it_left(service):
        """systemd's end of a stopped service (KillMode=control-group): whatever the service started
        and left running, here all that shares its session, gets SIGTERM."""
        for stat in glob.glob("/proc/[0-9]*/stat"):
            try:
                fields = open(stat).read().rsplit(")", 1)[1].split()
                if int(fields[3]) == service.pid:
                    os.kill(int(stat.split("/")[2]), signal.SIGTERM)
            except (OSError, ValueError, IndexError):
                pass
    def activate():
        while len(starts) < 4 and select.select([listener], [], [], 600)[0]:
            starts.append(subprocess.Popen(["/bin/sh", "-c", "exec 3<&%d %d<&-; LISTEN_PID=$$ LISTEN_FDS=1 exec \"$0\""
                                            % (fd, fd), ROOT + "/LatestVersion/CorvaneService"],
                                           env=env, pass_fds=(fd,), stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           start_new_session=True))
            starts[-1].wait()
            end_what_it_left(starts[-1])
    threading.Thread(target=activate, daemon=True).start()
    record = "/root/.config/Tavix/CorvaneService/VeskUpdateInfo.txt"
    recorded = lambda: os.path.exists(record) and open(record).read().strip()
    program = lambda: subprocess.Popen(["/usr/sbin/runuser", "-u", "teacher", "--",
                                        ROOT + "/LatestVersion/Corvane"], env=teacher,
                                       stdout=open(share + "/teacher.out", "a"), stderr=subprocess.STDOUT)
    first = program()
    seen["recorded"] = until(recorded, 120)
    # The lesson ends: the program (not runuser, which would kill it 2 s later) leaves through its
    # exit sequence, which ends the service too.
    main = os.path.realpath(ROOT + "/LatestVersion/Corvane")
    for pid in os.listdir("/proc"):
        if pid.isdigit() and os.path.realpath("/proc/%s/exe" % pid) == main:
            os.kill(int(pid), signal.SIGTERM)
    first.wait(timeout=60)
    until(lambda: starts and starts[0].poll() is not None, 60)
    second = program()
    title = lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Corvane update$"],
                                   env=display, capture_output=True, text=True).stdout.split()
    box = until(title, 120)
    if not box:
        seen["box"] = "no box; windows: " + subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                                                          env=display, capture_output=True, text=True).stdout
        second.kill()
        return seen
    window = box[0]
    shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=display, capture_output=True,
                           text=True).stdout
    seen["box"] = dict(line.split("=", 1) for line in shape.split())
    # Yes, left of No at the box's lower right: Qt's buttons of at least 80 pixels, 6 apart, 11
    # from the box's edges.
    x, y = int(seen["box"]["WIDTH"]) - 11 - 80 - 6 - 40, int(seen["box"]["HEIGHT"]) - 11 - 12
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env=display, check=True)
    seen["clicked"] = True
    # The program leaves through its exit sequence and the version installed takes its place.
    subprocess.run([sys.executable, share + "/moved.py", share, ROOT + "/Corvane_%s/Corvane" % next_version, "300"],
                   check=True)
    seen["moved"] = json.load(open(share + "/moved.json"))["moved"]
    return seen

service = subprocess.Popen([ROOT + "/VeskUpdate/VeskUpdate"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
newest = lambda: subprocess.run(["dpkg-query", "-W", "-f=${Version} ${db:Status-Abbrev}", "corvane"],
                                capture_output=True, text=True).stdout.split() == [next_version, "ii"]
try:
    offered = until(ready, 120)
    report["offered"] = offered.updateFileName.decode() if offered else log()[-6000:]
    if mode == "box":
        report.update(teacher_clicks_yes(bool(offered)))
        report["installed"] = bool(until(newest, 300 if report["clicked"] else 1))
    else:
        confirm = pb.ConfirmMessage(updateConfirm=True, appKey=KEY.encode()).SerializeToString()
        reply = pb.ConfirmMessage()
        reply.ParseFromString(ask(CONFIRM, confirm)[1])
        report["confirmed"] = reply.updateConfirm
        # The package configured in its new version, and the service's word on the installation's end.
        installed = lambda: newest() and "DebianPackage::Install installed /var/lib/tavix" in log()
        report["installed"] = bool(until(installed, 300 if report["confirmed"] else 1))
    report["latest"] = os.readlink(ROOT + "/LatestVersion")
    report["settings"] = open("/etc/corvane/config.ini", encoding="utf-8").read()
    report["profile"] = open("/etc/ufw/applications.d/corvane").read()
    report["earlier"] = os.path.exists(ROOT + "/Corvane_3.0.9.9")
    report["autostart"] = open("/etc/xdg/autostart/Corvane.desktop").read() \
        if os.path.exists("/etc/xdg/autostart/Corvane.desktop") else None
    report["log"] = [l for l in log().splitlines() if "apt-get: " in l or "Install" in l][-200:]
    report["audit"] = subprocess.run(["dpkg", "--audit"], capture_output=True, text=True).stdout
    if mode == "box":
        report["elevated"] = log("/root/.config/Tavix/CorvaneService/logs", "").splitlines()[-300:]
        report["teacher"] = log("/home/teacher/.config/Tavix/Corvane/logs", "").splitlines()[-300:]
finally:
    service.send_signal(signal.SIGTERM)
    report["service_status"] = service.wait(timeout=60)
    cloud.kill()
if mode == "box":
    json.dump(report, open(share + "/self-update.json", "w"))
    sys.exit(0)
# The launcher (as started with no argument) starts the newest main program; the elevation
# command here only records what it was asked to run.
with open("/tmp/elevate", "w") as f:
    f.write("#!/bin/sh\necho \"$@\" > /tmp/elevated\n")
os.chmod("/tmp/elevate", 0o755)
set_setting("ElevationCommand", "/tmp/elevate")
subprocess.run([ROOT + "/CorvaneLauncher/CorvaneLauncher"], env=env, capture_output=True, timeout=120)
report["launched"] = open("/tmp/elevated").read().split() if os.path.exists("/tmp/elevated") else None
json.dump(report, open(share + "/self-update.json", "w"))
'''


# Inside the isolated root: version N installed, a program running from its folder (a decoding
# helper waiting for its picture), and a package of another name that owns a file of N+1, so that
# N+1's unpack fails half-way; what N looks like afterwards, in failed-upgrade.json.
FAILED_UPGRADE = r'''
import json, os, subprocess, sys
share, version, following = sys.argv[1], sys.argv[2], sys.argv[3]
ROOT = "/opt/tavix/Corvane"
def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return [result.returncode, result.stdout + result.stderr]
subprocess.run(["apt-get", "install", "--yes", "--no-install-recommends", share + "/corvane.deb"], check=True,
               stdout=subprocess.DEVNULL)
subprocess.run(["dpkg", "--install", share + "/conflict.deb"], check=True, stdout=subprocess.DEVNULL)
folder = "%s/Corvane_%s" % (ROOT, version)
helper = subprocess.Popen([folder + "/CorvaneDecoder", "photo", "1073741824", "15", "png", str(os.getpid())],
                          stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
report = {"upgrade": run("apt-get", "install", "--yes", "--no-install-recommends", share + "/corvane_next.deb")}
report["status"] = run("dpkg-query", "-W", "-f=${Version} ${db:Status-Abbrev}", "corvane")[1].strip()
report["verify"] = run("dpkg", "--verify", "corvane")
report["audit"] = run("dpkg", "--audit")[1]
report["folder"] = os.path.isdir(folder)
report["kept"] = os.listdir("/opt/tavix/Corvane-running") if os.path.isdir("/opt/tavix/Corvane-running") else []
report["latest"] = os.path.realpath(ROOT + "/LatestVersion/Corvane")
report["helper_runs_from"] = os.readlink("/proc/%d/exe" % helper.pid) if helper.poll() is None else None
helper.kill()
json.dump(report, open(share + "/failed-upgrade.json", "w"))
'''


# Inside the isolated root, with the machine's network: firewalld installed and not running, the
# package installed, its service added to two zones and named by a rich rule, as a firewalld that ran
# before left them, then the package purged; what firewalld's configuration says afterwards, in
# firewalld.json.
FIREWALLD_STOPPED = r'''
import json, subprocess, sys
share = sys.argv[1]
def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return [result.returncode, result.stdout + result.stderr]
if run("apt-get", "install", "--yes", "--no-install-recommends", "firewalld")[0] != 0:
    subprocess.run(["apt-get", "update", "--quiet"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["apt-get", "install", "--yes", "--no-install-recommends", "firewalld"], check=True,
                   stdout=subprocess.DEVNULL)
subprocess.run(["apt-get", "install", "--yes", "--no-install-recommends", share + "/corvane.deb"], check=True,
               stdout=subprocess.DEVNULL)
offline = ["firewall-offline-cmd"]
report = {"added": [run(*offline, "--zone=" + zone, "--add-service=corvane") for zone in ("public", "internal")]}
report["added"].append(run(*offline, "--zone=public", "--add-rich-rule=rule family=ipv4 source address=192.168.1.0/24 "
                                                     "service name=corvane accept"))
report["purge"] = run("apt-get", "purge", "--yes", "corvane")
report["zones"] = {zone: run(*offline, "--zone=" + zone, "--list-services")[1].split()
                   for zone in ("public", "internal")}
report["rich"] = run(*offline, "--zone=public", "--list-rich-rules")[1]
report["check"] = run(*offline, "--check-config")
json.dump(report, open(share + "/firewalld.json", "w"))
'''


def next_version(version):
    parts = version.split(".")
    parts[-1] = str(int(parts[-1]) + 1)
    return ".".join(parts)


def build_next_package(folder, version):
    """Package N+1 as the next release is made: the release build of the same sources with the next
    version number. The release build itself is taken to N+1, packaged and taken back to N, so only
    what the version reaches is built again (the version marker of each program and library and
    the package's own files), not the whole tree."""
    following = next_version(version)
    jobs = os.environ.get("CORVANE_JOBS", str(os.cpu_count() or 2))

    def build(number):
        run(["cmake", "-DCORVANE_VERSION=" + number, ARGS.build_dir])
        run(["nice", "-n", "19", "cmake", "--build", ARGS.build_dir, "-j", jobs])

    build(following)
    try:
        cpack = os.path.join(folder, "cpack-next")
        run(["cpack", "--config", os.path.join(ARGS.build_dir, "CPackConfig.cmake"), "-B", cpack])
        debs = [name for name in os.listdir(cpack) if name.endswith(".deb")]
        assert debs == ["corvane_%s_amd64.deb" % following], debs
        package = os.path.join(folder, "corvane_next.deb")
        shutil.move(os.path.join(cpack, debs[0]), package)
        shutil.rmtree(cpack)
    finally:
        build(version)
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
        dbgsyms = [name for name in os.listdir(os.path.join(cls.base, "cpack")) if name.endswith(".ddeb")]
        cls.dbgsym = os.path.join(cls.base, "cpack", dbgsyms[0]) if len(dbgsyms) == 1 else None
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
                     "/usr/share/doc/corvane/changelog.gz", "/usr/share/lintian/overrides/corvane"]
        expected += ["/lib/systemd/system/" + unit for unit in UNITS]
        self.assertNotIn("/etc/systemd/system", {os.path.dirname(path) for path in self.files})
        self.assertNotIn(MACHINE_SETTINGS, self.files)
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
        # Every program folder's settings are the machine's, which an update keeps, over the
        # defaults of this version; no run's own.
        for folder in (version, ROOT + "/CorvaneLauncher", ROOT + "/VeskUpdate"):
            self.assertEqual(self.files[folder + "/corvane"][0], "drwxr-xr-x")
            self.assertEqual(self.files[folder + "/corvane/config.ini"][2],
                             ".%s/corvane/config.ini -> %s" % (folder, MACHINE_SETTINGS))
            self.assertEqual(self.files[folder + "/" + DEFAULTS][0], "-rw-r--r--")
            settings = ini(self.unpacked(folder + "/" + DEFAULTS))["GENERAL"]
            self.assertEqual(dict(settings), {"DeepFreezeConsole": "",
                                              "AppKey": "3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28",
                                              "ElevationCommand": "/usr/bin/pkexec"})
        self.assertEqual(sorted(path for path in self.files if path.startswith(version + "/corvane/")),
                         [version + "/corvane/config.ini", version + "/" + DEFAULTS])
        fields = run(["dpkg-deb", "--field", self.deb, "Package", "Version"])
        self.assertEqual(fields, "Package: corvane\nVersion: %s\n" % ARGS.version)
        # The codec, window and HTTP libraries the programs load at their first call, which their
        # dynamic sections do not name, are dependencies of the package all the same.
        depends = [item.split()[0] for item in self.field("Depends").split(",")]
        self.assertEqual(sorted(depends), sorted(set(depends)), "a package named twice")
        for soname in ("libavcodec.so.59", "libavformat.so.59", "libavdevice.so.59", "libswscale.so.6",
                       "libx264.so.164", "libSDL2-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libcurl.so.4"):
            owner = run(["dpkg-query", "--search", "/usr/lib/x86_64-linux-gnu/" + soname]).split(":")[0]
            self.assertIn(owner, depends, soname)
        self.assertEqual({item.strip() for item in self.field("Recommends").split(",")}, RECOMMENDED)
        self.assertEqual({item.strip() for item in self.field("Suggests").split(",")}, SUGGESTED)
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 2)
        for line in description[1:]:
            self.assertRegex(line, r"^ [^ ;]", "an extended description line")
        for script in ("preinst", "postinst", "prerm", "postrm"):
            self.assertEqual(os.stat(os.path.join(self.control, script)).st_mode & 0o7777, 0o755)
        with open(os.path.join(self.control, "conffiles")) as f:
            self.assertEqual(f.read().split(), CONFFILES)
        # The debug information goes apart, for the programs' build ids.
        self.assertTrue(self.dbgsym)
        debug = [path for path in run(["dpkg-deb", "--contents", self.dbgsym]).split()
                 if path.startswith("./usr/lib/debug/.build-id/") and path.endswith(".debug")]
        self.assertGreaterEqual(len(debug), len(LIBRARIES) + 6)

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
                # Stack protected, and stripped (the debug information is in the dbgsym package).
                symbols = run(["readelf", "--dyn-syms", "--wide", self.unpacked(path)])
                self.assertRegex(symbols, r"\b__stack_chk_fail\b")
                self.assertNotIn(".debug_line", run(["readelf", "--sections", "--wide", self.unpacked(path)]))
                # Debian's own verdict on the hardening its build flags give (the fortified calls
                # are lintian's to judge below: hardening-check also counts a program whose calls
                # the compiler could not size as unprotected).
                if shutil.which("hardening-check"):
                    result = subprocess.run(["hardening-check", "--nocfprotection", "--nofortify",
                                             self.unpacked(path)], capture_output=True, text=True)
                    self.assertEqual(result.returncode, 0, result.stdout)

    def test_lintian_reports_nothing_the_packages_do_not_say_why_they_keep(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed (scripts/install-deps.sh installs it)")
        # Down to its informational tags (-I), which the check for fortified calls below is one of;
        # --info explains each tag shown.
        result = subprocess.run(["lintian", "-I", "--info", "--tag-display-limit", "0", self.deb, self.dbgsym],
                                capture_output=True, text=True, timeout=600)
        tags = {}
        for line in result.stdout.splitlines():
            match = re.match(r"([EWI]): (corvane(?:-dbgsym)?)(?: \w+)?: (\S+)", line)
            if match:
                tags.setdefault((match.group(1), match.group(2)), set()).add(match.group(3))
        # The errors, warnings and informational tags that stay are overridden by the package's own
        # file, each with its reason; the symbols package is as Debian's own are, its documentation
        # the main package's (which lintian cannot look into from the symbols package alone).
        self.assertEqual({kind: found for kind, found in tags.items() if kind != ("I", "corvane-dbgsym")}, {},
                         result.stdout)
        self.assertLessEqual(tags.get(("I", "corvane-dbgsym"), set()),
                             {"cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package"}, result.stdout)
        with open(self.unpacked("/usr/share/lintian/overrides/corvane")) as f:
            lines = [line.rstrip("\n") for line in f]
        for number, line in enumerate(lines):
            if line and not line.startswith("#"):
                self.assertTrue(number > 0 and lines[number - 1].startswith("#"), "no reason for " + line)
        # Fortified calls wherever the compiler could check them, in every program.
        self.assertNotIn("hardening-no-fortify-functions", tags.get(("I", "corvane"), set()), result.stdout)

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

    def test_each_service_unit_is_hardened_as_far_as_its_work_allows(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is not installed")
        services = [unit for unit in UNITS if unit.endswith(".service")]
        self.assertEqual(set(services), set(EXPOSURE))
        for unit in services:
            with self.subTest(unit=unit):
                result = subprocess.run(["systemd-analyze", "security", "--offline=true",
                                         self.unpacked("/lib/systemd/system/" + unit)],
                                        capture_output=True, text=True)
                match = re.search(r"Overall exposure level for \S+: ([0-9.]+)", result.stdout)
                self.assertIsNotNone(match, result.stdout + result.stderr)
                self.assertLessEqual(float(match.group(1)), EXPOSURE[unit], result.stdout)

    def test_an_administrator_installs_removes_and_purges_it_with_a_teacher_at_work(self):
        """In a copy of the system without systemd or polkit, ufw active: an administrator's account
        installs the package with the README's command through sudo (Recommends on), a teacher's
        main program runs, the administrator removes and purges the package."""
        case = tempfile.mkdtemp(prefix="isolated-", dir=self.base)
        root = IsolatedRoot(case)
        shutil.copy(self.deb, root.shared("corvane.deb"))
        for name, text in (("inspect.py", INSPECT), ("machine.py", MACHINE), ("teacher.py", TEACHER),
                           ("moved.py", MOVED)):
            with open(root.shared(name), "w") as f:
                f.write(text)
        # The elevated service with the teacher's own rights, where no systemd starts it.
        with open(root.shared("same-user"), "w") as f:
            f.write('#!/bin/sh\nexec "$@"\n')
        os.chmod(root.shared("same-user"), 0o755)
        as_admin = "su --login admin --command 'sudo %s' >> %s/admin.out 2>&1" % ("%s", SHARE)

        def step(name, commands, network=True):
            # Output into a pipe the test reads to its end: a daemon left holding it would hang here.
            script = "set -e\n%s\npython3 %s/inspect.py %s %s/%s.json %s" % (
                commands, SHARE, name, SHARE, name, " ".join(UNITS))
            result = root.run(script, network=network)
            self.assertEqual(result.returncode, 0, "%s: %s%s%s" % (name, result.stdout[-6000:], result.stderr[-3000:],
                                                                   self.shared_text(root, "admin.out")[-6000:]))
            with open(root.shared(name + ".json")) as f:
                return json.load(f)

        # What an earlier installation or test left on this machine does not count.
        root.run("rm -rf /var/lib/tavix /root/.config/Tavix /etc/xdg/autostart/Corvane*.desktop /etc/corvane")
        result = root.run("python3 %s/machine.py %s" % (SHARE, SHARE), timeout=900)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        with open(root.shared("machine.json")) as f:
            machine = json.load(f)
        # Recommends bring what the features run, and nothing that changes the desktop's log-in.
        self.assertIn("corvane", machine["brought"], machine["simulated"])
        self.assertEqual(machine["install"][0], 0, machine["install"][1])
        self.assertEqual(set(machine["brought"]) & NOT_BROUGHT, set(), machine["brought"])
        self.assertEqual(machine["new_autostart"], [])
        self.assertFalse(machine["pam_changed"])
        before = root.snapshot()

        installed = step("installed", "ufw --force enable >/dev/null\n" +
                         as_admin % ("apt install --yes %s/corvane.deb" % SHARE) +
                         "\nadduser --quiet teacher corvane")
        output = self.shared_text(root, "admin.out")
        self.assertEqual(installed["status"], "ii", output)
        self.assertEqual(installed["running"], [], "nothing runs after the installation")
        # Nothing in the home of the administrator who ran it.
        self.assertNotIn(".config", installed["admin_home"])
        # The phone's ports, opened to anyone and said so, with the way to admit only the classroom.
        self.assertEqual(sorted(line.split()[0] for line in installed["ufw"].splitlines() if "Corvane" in line),
                         ["Corvane", "Corvane"], installed["ufw"])
        self.assertIn("ufw admits the phone's ports from any address", output)
        self.assertIn("ufw allow from 192.168.1.0/24 to any app Corvane", output)
        for unit in UNITS:
            # A file of the package, enabled for the first boot of a system with systemd.
            self.assertEqual(installed["owners"][unit], "corvane: /lib/systemd/system/" + unit)
            self.assertEqual(installed["links"][unit],
                             [wants + ":/lib/systemd/system/" + unit for wants in WANTED_BY[unit]])
        if "verify" in installed:
            self.assertEqual(installed["verify"], [0, ""])
        self.assertIn("libplatform_desktop.so => /opt/tavix/Corvane/", installed["ldd"])
        self.assertNotIn("not found", installed["ldd"])
        self.assertEqual(installed["settings"][:3], [oct(0o100644), 0, 0])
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

        removed = step("removed", "ufw --force enable >/dev/null\n" + README_LIMIT + ROUTED_RULE +
                       "echo 'ElevationCommand=%s/same-user' >> %s\n"
                       "python3 %s/teacher.py %s\n" % (SHARE, MACHINE_SETTINGS, SHARE, SHARE) +
                       as_admin % "apt remove --yes corvane")
        with open(root.shared("teacher.json")) as f:
            teacher = json.load(f)
        # The teacher's program served the phone on the ports the firewall opens, and no other.
        self.assertIsNone(teacher["ended"], self.shared_text(root, "teacher.out")[-4000:])
        self.assertIn(["tcp", 7991], teacher["ports"])
        self.assertLessEqual({tuple(port) for port in teacher["ports"]}, PHONE_PORTS)
        self.assertEqual(removed["status"], "rc", self.shared_text(root, "admin.out"))  # the configuration stays
        self.assertIsNotNone(removed["conffile"])
        self.assertIsNotNone(removed["settings"])
        self.assertEqual(removed["running"], [], "the teacher's program was told to end")
        self.assertIn("asked to end; leaving through the exit sequence", self.teacher_log(root))
        self.assertIsNone(removed["socket"])
        self.assertEqual(removed["tasks"], [])
        self.assertEqual(removed["autostart"], [])
        # The administrator's limit to the classroom network went with the installation's rule.
        self.assertNotIn("Corvane", removed["ufw"])
        self.assert_no_ufw_rule_names_the_package(root)

        purged = step("purged", as_admin % "apt purge --yes corvane")
        self.assertIn("no packages found matching corvane", purged["status"], self.shared_text(root, "admin.out"))
        self.assertEqual(purged["group"], [])
        self.assert_nothing_left(root, before, "the purge")
        self.assert_no_ufw_rule_names_the_package(root)

        # Installed again, the administrator's settings edited and the ports limited, ufw then
        # stopped, a teacher's program at work; an unattended upgrade to a version whose defaults
        # changed, as a script on forty PCs runs it: no question, no extra option, no input.
        package, following = self.next_package()
        changed = self.with_changed_defaults(package, root.shared("corvane_changed.deb"))
        upgraded = step("upgraded", "ufw --force enable >/dev/null\n" +
                        as_admin % ("apt install --yes %s/corvane.deb" % SHARE) +
                        "\necho 'DeepFreezeConsole=/opt/冰点/DFC' >> %s\n" % MACHINE_SETTINGS + README_LIMIT +
                        "ufw disable >/dev/null\n"
                        "echo 'ElevationCommand=%s/same-user' >> %s\n" % (SHARE, MACHINE_SETTINGS) +
                        "python3 %s/teacher.py %s\n" % (SHARE, SHARE) +
                        # No systemd here to start the elevated service at the socket teacher.py left.
                        "rm -f /run/corvane/CorvaneService.sock\nrc=0\n" +
                        "DEBIAN_FRONTEND=noninteractive apt-get install -y %s/corvane_changed.deb </dev/null "
                        ">%s/upgrade.out 2>&1 || rc=$?\necho $rc > %s/upgrade.rc\n" % (SHARE, SHARE, SHARE) +
                        "python3 %s/moved.py %s %s/Corvane_%s/Corvane 120" % (SHARE, SHARE, ROOT, following))
        output = self.shared_text(root, "upgrade.out")
        self.assertEqual(self.shared_text(root, "upgrade.rc").strip(), "0", output[-4000:])
        self.assertEqual(upgraded["status"], "ii", output[-4000:])
        # The teacher's program kept its folder through the upgrade and moved to the new version by
        # itself, no phone being logged in, through its exit sequence.
        old_folder = ROOT + "/" + self.version_folder
        self.assertIn("corvane: programs run from %s; it is kept as /opt/tavix/Corvane-running/%s until they end"
                      % (old_folder, self.version_folder), output)
        with open(root.shared("moved.json")) as f:
            self.assertTrue(json.load(f)["moved"], self.teacher_log(root)[-4000:])
        self.assertIn("leaves through its exit sequence and runs it", self.teacher_log(root))
        etc = os.path.join(root.upper, "etc", "corvane")
        self.assertEqual(sorted(os.listdir(etc)), ["config.ini"], "no copy of an unasked question beside it")
        settings = ini(os.path.join(etc, "config.ini"))
        self.assertEqual(dict(settings["GENERAL"]), {"DeepFreezeConsole": "/opt/冰点/DFC",
                                                     "ElevationCommand": SHARE + "/same-user"})
        latest = os.readlink(os.path.join(root.upper, ROOT.lstrip("/"), "LatestVersion"))
        defaults = ini(os.path.join(root.upper, ROOT.lstrip("/"), latest, DEFAULTS))["GENERAL"]
        self.assertEqual(defaults["NewSetting"], "新的默认")

        # Purged with ufw stopped: no rule comes back when it starts again.
        step("purged-off", as_admin % "apt purge --yes corvane" + "\nufw --force enable >/dev/null")
        self.assert_nothing_left(root, before, "the purge with ufw stopped")
        self.assert_no_ufw_rule_names_the_package(root)

    @staticmethod
    def teacher_log(root):
        logs = os.path.join(root.upper, "home", "teacher", ".config", "Tavix", "Corvane", "logs")
        told = ""
        for name in sorted(os.listdir(logs)) if os.path.isdir(logs) else []:
            if not os.path.islink(os.path.join(logs, name)):
                with open(os.path.join(logs, name), errors="replace") as f:
                    told += f.read()
        return told

    def assert_nothing_left(self, root, before, what):
        # The teacher's own settings stay theirs; ufw's state is the test's (it enabled ufw), and
        # sudo keeps its own marks.
        left = {path: change for path, change in root.snapshot().items()
                if before.get(path) != change and not IsolatedRoot.bookkeeping(path)
                and not path.startswith(("/home/teacher/", "/etc/ufw/", "/var/lib/sudo/"))
                and path != "/home/admin/.sudo_as_admin_successful"}
        self.assertEqual(left, {}, "left on disk after " + what)

    def assert_no_ufw_rule_names_the_package(self, root):
        for rules in ("user.rules", "user6.rules"):
            path = os.path.join(root.upper, "etc", "ufw", rules)
            if os.path.exists(path):
                with open(path) as f:
                    self.assertNotIn("Corvane", f.read(), rules)

    @classmethod
    def next_package(cls):
        """The next version's package and number, made once for the tests that update to it."""
        if not hasattr(cls, "following"):
            cls.following = build_next_package(cls.base, ARGS.version)
        return cls.following

    @staticmethod
    def with_changed_defaults(package, changed, values=None):
        """`package` as a later version whose defaults changed: a setting of its own, new, and the
        `values` given in place of the defaults of their keys."""
        tree = tempfile.mkdtemp(prefix="changed-", dir=os.path.dirname(changed))
        try:
            run(["dpkg-deb", "--raw-extract", package, tree])
            for defaults in glob.glob(os.path.join(tree, ROOT.lstrip("/"), "Corvane_*", DEFAULTS)):
                with open(defaults, encoding="utf-8") as f:
                    text = f.read()
                for key, value in (values or {}).items():
                    text = re.sub(r"(?m)^%s=.*$" % key, "%s=%s" % (key, value), text)
                with open(defaults, "w", encoding="utf-8") as f:
                    f.write(text + "; A setting this version brings.\nNewSetting=新的默认\n")
            run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", tree, changed])
        finally:
            shutil.rmtree(tree)
        return changed

    @staticmethod
    def shared_text(root, name):
        try:
            with open(root.shared(name), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def self_update(self, mode, package, following):
        """SELF_UPDATE in a fresh isolated root with N+1 at the fake cloud; its report."""
        root = IsolatedRoot(tempfile.mkdtemp(prefix="self-update-%s-" % mode, dir=self.base))
        shutil.copy(self.deb, root.shared("corvane.deb"))
        shutil.copy(package, root.shared("corvane_next.deb"))
        sources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        shutil.copytree(os.path.join(sources, "tests", "fakes"), root.shared("fakes"))
        os.makedirs(root.shared("protocol"))
        folder, name = os.path.split(os.path.abspath(ARGS.proto))
        run([ARGS.protoc, "-I", folder, "--python_out", root.shared("protocol"), os.path.join(folder, name)])
        for name, text in (("self_update.py", SELF_UPDATE), ("moved.py", MOVED)):
            with open(root.shared(name), "w") as f:
                f.write(text)
        result = root.run("python3 %s/self_update.py %s %s %s" % (SHARE, SHARE, following, mode), timeout=900,
                          network=True)
        self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-4000:])
        with open(root.shared("self-update.json")) as f:
            return root, json.load(f)

    def test_an_upgrade_whose_unpack_fails_leaves_the_installed_version_whole(self):
        """N+1's unpack stops at a file another package owns, while a program runs from N's folder,
        which the upgrade moved aside: dpkg unwinds, and N is whole and in place again."""
        package, following = self.next_package()
        root = IsolatedRoot(tempfile.mkdtemp(prefix="failed-upgrade-", dir=self.base))
        shutil.copy(self.deb, root.shared("corvane.deb"))
        shutil.copy(package, root.shared("corvane_next.deb"))
        tree = tempfile.mkdtemp(prefix="conflict-", dir=self.base)
        owned = os.path.join(tree, ROOT.lstrip("/"), "Corvane_" + following, "Corvane")
        os.makedirs(os.path.dirname(owned))
        with open(owned, "w") as f:
            f.write("another package's file\n")
        os.makedirs(os.path.join(tree, "DEBIAN"))
        with open(os.path.join(tree, "DEBIAN", "control"), "w") as f:
            f.write("Package: corvane-conflict\nVersion: 1.0\nArchitecture: all\nMaintainer: T <t@t.invalid>\n"
                    "Description: a file of the next version\n")
        run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", tree, root.shared("conflict.deb")])
        with open(root.shared("failed_upgrade.py"), "w") as f:
            f.write(FAILED_UPGRADE)
        result = root.run("python3 %s/failed_upgrade.py %s %s %s" % (SHARE, SHARE, ARGS.version, following),
                          timeout=900, network=True)
        self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-4000:])
        with open(root.shared("failed-upgrade.json")) as f:
            report = json.load(f)
        self.assertNotEqual(report["upgrade"][0], 0, "the upgrade did not fail: the case shows nothing")
        self.assertIn("corvane: programs run from", report["upgrade"][1])
        self.assertEqual(report["status"], ARGS.version + " ii", report["upgrade"][1][-4000:])
        self.assertEqual(report["verify"], [0, ""], report["upgrade"][1][-4000:])
        # dpkg leaves the triggers the unpack set off pending after any failed run (ufw's, for the
        # application profile): the next run of the package manager processes them. Nothing of
        # corvane's is left half-done.
        self.assertNotIn("corvane", report["audit"])
        self.assertTrue(report["folder"], report["upgrade"][1][-4000:])
        self.assertEqual(report["kept"], [])
        self.assertEqual(report["latest"], ROOT + "/" + self.version_folder + "/Corvane")
        self.assertEqual(report["helper_runs_from"], ROOT + "/" + self.version_folder + "/CorvaneDecoder")

    def test_a_purge_with_firewalld_stopped_leaves_no_zone_naming_the_service(self):
        root = IsolatedRoot(tempfile.mkdtemp(prefix="firewalld-", dir=self.base))
        shutil.copy(self.deb, root.shared("corvane.deb"))
        with open(root.shared("firewalld.py"), "w") as f:
            f.write(FIREWALLD_STOPPED)
        # With the machine's network: firewalld comes from the archive.
        result = root.run("python3 %s/firewalld.py %s" % (SHARE, SHARE), timeout=900)
        self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-4000:])
        with open(root.shared("firewalld.json")) as f:
            report = json.load(f)
        self.assertEqual([rc for rc, _ in report["added"]], [0, 0, 0], report["added"])
        self.assertEqual(report["purge"][0], 0, report["purge"][1][-4000:])
        for zone, services in report["zones"].items():
            self.assertNotIn("corvane", services, zone)
        self.assertNotIn("corvane", report["rich"])
        self.assertEqual(report["check"][0], 0, report["check"][1])

    def test_settings_a_release_kept_as_a_conffile_give_way_to_later_defaults(self):
        """A release brought /etc/corvane/config.ini as a file of the package, every default set in
        it; the administrator set one key. Upgraded to a version whose default of another key
        changed, the machine reads that new default, and the administrator's key stays theirs."""
        package, following = self.next_package()
        root = IsolatedRoot(tempfile.mkdtemp(prefix="conffile-", dir=self.base))
        release = root.shared("corvane_conffile.deb")
        tree = tempfile.mkdtemp(prefix="conffile-", dir=self.base)
        run(["dpkg-deb", "--raw-extract", self.deb, tree])
        defaults = ini(os.path.join(tree, ROOT.lstrip("/"), self.version_folder, DEFAULTS))["GENERAL"]
        os.makedirs(os.path.join(tree, "etc", "corvane"))
        with open(os.path.join(tree, "etc", "corvane", "config.ini"), "w") as f:
            f.write("; The machine's settings of Corvane.\n[GENERAL]\nDeepFreezeConsole=\nAppKey=%s\n"
                    "ElevationCommand=/usr/bin/pkexec\n" % defaults["AppKey"])
        with open(os.path.join(tree, "DEBIAN", "conffiles"), "a") as f:
            f.write(MACHINE_SETTINGS + "\n")
        control = os.path.join(tree, "DEBIAN", "control")
        with open(control) as f:
            text = f.read()
        with open(control, "w") as f:
            f.write(re.sub(r"(?m)^Version: .*$", "Version: %s~conffile" % ARGS.version, text))
        run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", tree, release])
        shutil.rmtree(tree)
        changed = self.with_changed_defaults(package, root.shared("corvane_changed.deb"),
                                             {"ElevationCommand": "/usr/bin/pkexec --keep-cwd"})
        commands = ("set -e\napt-get install --yes --no-install-recommends %s >/dev/null\n"
                    "sed -i 's|^DeepFreezeConsole=$|DeepFreezeConsole=/opt/冰点/DFC|' %s\n"
                    "DEBIAN_FRONTEND=noninteractive apt-get install --yes --no-install-recommends %s </dev/null "
                    ">/dev/null\ndpkg-query -W -f='${Version} ${db:Status-Abbrev}' corvane > %s/status\n"
                    % (SHARE + "/corvane_conffile.deb", MACHINE_SETTINGS, SHARE + "/corvane_changed.deb", SHARE))
        result = root.run(commands, timeout=900, network=True)
        self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-4000:])
        self.assertEqual(self.shared_text(root, "status").strip(), following + " ii")
        settings = ini(os.path.join(root.upper, MACHINE_SETTINGS.lstrip("/")))
        self.assertEqual(dict(settings["GENERAL"]), {"DeepFreezeConsole": "/opt/冰点/DFC"})
        latest = os.readlink(os.path.join(root.upper, ROOT.lstrip("/"), "LatestVersion"))
        defaults = ini(os.path.join(root.upper, ROOT.lstrip("/"), latest, DEFAULTS))["GENERAL"]
        self.assertEqual(defaults["ElevationCommand"], "/usr/bin/pkexec --keep-cwd")

    def assert_the_machine_kept_its_settings(self, report, following):
        """The machine's settings, the administrator's changes to the configuration files and the
        autostart entry survive; what an earlier version kept in its own folder was carried over."""
        self.assertEqual(report["latest"], "Corvane_" + following)
        settings = configparser.ConfigParser(interpolation=None)
        settings.optionxform = str
        settings.read_string(report["settings"])
        self.assertEqual(dict(settings["GENERAL"]), {"DeepFreezeConsole": "/opt/冰点/DFC",
                                                     "WpsLibrary": "/opt/wps/libwpsapi.so"})
        self.assertTrue(report["profile"].endswith("# the administrator's\n"))
        self.assertFalse(report["earlier"])
        self.assertIsNotNone(report["autostart"])
        self.assertIn("Corvane_" + following, report["autostart"])

    def test_the_next_version_is_installed_by_the_update_service_and_from_the_teachers_box(self):
        if not ARGS.protoc or not shutil.which("openssl"):
            self.skipTest("needs protoc and openssl")
        package, following = self.next_package()
        offered = ("/var/lib/tavix/Tavix/Veskupdate/veskupdate/NginxDownload/3c6e0b8a9042f1a7d5e2c8b4f6a1d9e07b3c5f28/"
                   "%s.deb" % following)
        self.maxDiff = None
        with self.subTest("an application confirms at the update service's endpoint"):
            _, report = self.self_update("service", package, following)
            self.assertEqual(report["offered"], offered)
            self.assertTrue(report["confirmed"])
            self.assertTrue(report["installed"], "\n".join(report["log"]))
            self.assertEqual(report["audit"], "")
            self.assert_the_machine_kept_its_settings(report, following)
            # The installation's output went to the service's log, and its result.
            self.assertTrue(any("apt-get: Setting up corvane (%s)" % following in line for line in report["log"]),
                            "\n".join(report["log"]))
            self.assertEqual(report["service_status"], 0)
            newest = ROOT + "/Corvane_" + following + "/Corvane"
            self.assertEqual(report["launched"], [newest, newest])
        with self.subTest("the teacher answers Yes in the elevated service's box"):
            root, report = self.self_update("box", package, following)
            self.assertEqual(report["offered"], offered)
            self.assertTrue(report["recorded"], self.shared_text(root, "teacher.out")[-4000:])
            self.assertIsInstance(report["box"], dict, report["box"])
            elevated = "\n".join(report["elevated"])
            self.assertIn("question box: A new version of Corvane is ready. Install it now?", elevated)
            # The elevated service installed it, and the teacher's program left through its exit
            # sequence for the version installed, in the teacher's session.
            self.assertTrue(report["installed"], elevated)
            self.assertIn("apt-get: Setting up corvane (%s)" % following, elevated)
            # The program's exit told the service to end only once the installation had ended: the
            # package manager has nothing left half-done, though systemd ends what a stopped service
            # leaves running.
            self.assertEqual(report["audit"], "", elevated)
            teacher = "\n".join(report["teacher"])
            self.assertTrue(report["moved"], teacher)
            self.assertIn("the elevated service installed the update", teacher)
            self.assertIn("leaves through its exit sequence and runs it", teacher)
            self.assert_the_machine_kept_its_settings(report, following)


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
