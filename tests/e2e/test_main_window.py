#!/usr/bin/python3
"""End-to-end: the main window of the program Corvane started for real on its own Xvfb, with the
installations, the fake elevated service and the screen helpers of test_main_program.py: the
first-run guide, the QR code with a download address and with a panel's board address, a
classroom network without the Internet, the hotspot switch with the real elevated service or the fake Wavemast (the panel's widgets read
through AT-SPI), and a start-up without a reachable X display. As root the whole run happens in a
network and PID namespace of its own."""

import argparse
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import accessible_widgets  # noqa: E402
import netns  # noqa: E402
import test_main_program as base  # noqa: E402
from test_main_program import (Installation, PhoneSide, click, dummy_links_namespaces, packed,  # noqa: E402
                               save_screenshot, scan_screen, skip_unless_root_and, viewable_top_levels, wait_until,
                               window_geometry, window_id_geometry)

GUIDE_SHOWN = "first-run guide shown at the first start"
# The fake Wavemast (tests/fakes/FakeWavemast.cpp), put beside the program where a test needs it.
WAVEMAST = None
COMPUTER_NAME = "三年二班讲台电脑"


class FirstRunGuideTest(unittest.TestCase):
    """The guide comes up over a hidden window on the first start only, after the servers opened."""

    def setUp(self):
        skip_unless_root_and(self, "import", "zbarimg", "xwininfo")

    def test_the_guide_comes_on_the_first_start_only(self):
        inst = Installation()
        self.addCleanup(inst.close)
        with netns.NamespacePair(tag="cg") as net, PhoneSide(net) as side:
            # No "first" marker: the first start. Every window mapped on the screen is recorded.
            maps = MapRecorder(inst.env)
            self.addCleanup(maps.stop)
            process = inst.start(prefix=net.pc_command([]))
            self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
            self.assertTrue(wait_until(lambda: GUIDE_SHOWN in inst.log(), timeout=60), "no guide on the first start")
            self.assertTrue(wait_until(lambda: viewable_top_levels(inst.env), timeout=30), "the guide is not on screen")
            save_screenshot(inst.env, "first-run-guide")
            # Only the guide's first page is on screen: its app download code, not the window's code.
            self.assertTrue(wait_until(lambda: b"type=download" in scan_screen(inst.env), timeout=60),
                            f"the guide's download code is not on screen: {scan_screen(inst.env)!r}")
            self.assertFalse(scan_screen(inst.env).startswith(b"i"), "the window shows beside the guide")
            self.assertEqual(maps.hidden_again(), [], "a window flashed up before the guide")
            # The servers are open while the guide is up: a phone logs in.
            login = side.call(lambda phone: phone.login())
            self.assertIsNotNone(login, "no login answer while the guide is up")
            self.assertEqual(login.json.get("result"), "1")
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(timeout=60), 0)

        self.assertTrue(os.path.exists(os.path.join(inst.program_folder(), "first")), "no marker after the first start")
        second = inst.start(prefix=base.dummy_links_namespaces(["192.0.2.10/24"]))
        self.assertTrue(inst.wait_ready(second), f"not ready (exit code {second.poll()})")
        shown = wait_until(lambda: scan_screen(inst.env).startswith(b"i"), timeout=60)
        save_screenshot(inst.env, "second-start")
        self.assertTrue(shown, "the window with its QR code is not shown on the second start")
        self.assertEqual(inst.log().count(GUIDE_SHOWN), 1, "the guide came again")


class MapRecorder:
    """The top-level windows mapped on the display from now on, as xev(1) reports them."""

    def __init__(self, env):
        self.env = env
        self.log = tempfile.NamedTemporaryFile(mode="w+", suffix=".xev")
        self.process = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=env, stdout=self.log,
                                        stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def hidden_again(self):
        """The windows that were mapped and are no longer viewable, as xwininfo(1) describes them."""
        self.log.flush()
        with open(self.log.name) as f:
            ids = set(re.findall(r"MapNotify event.*\n\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+)", f.read()))
        hidden = []
        for window in sorted(ids):
            info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True).stdout
            if info and "IsViewable" not in info:
                hidden.append(info.strip().splitlines()[0])
        return hidden


def guid_suffix(inst):
    for line in inst.log().splitlines():
        if "load guid:" in line:
            return line.split("load guid:")[1].strip()[-4:].encode()
    return None


class FakeMcu:
    """tests/fakes/fake_mcu.py on the installation's MCU socket, answering the board check with
    `model` and the address request with `address`, as a panel's MCU does."""

    def __init__(self, inst, model, address):
        folder = os.path.join(inst.env["XDG_RUNTIME_DIR"], "corvane-pipes")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes", "fake_mcu.py")
        self.process = subprocess.Popen([sys.executable, script, os.path.join(folder, "mcu")], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.ready = threading.Event()
        self.answers = {"RECV fb340c": f"packet 34 0d {model.encode().hex()}",
                        "RECV fb3410": f"packet 34 11 {address.encode().hex()}"}
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        for line in self.process.stdout:
            line = line.strip()
            if line == "READY":
                self.ready.set()
            for prefix, answer in self.answers.items():
                if line.startswith(prefix):
                    self.process.stdin.write(answer + "\n")
                    self.process.stdin.flush()

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def decoded_url_text(scanned, address):
    """The raw text in the "qr" parameter of a code that holds the download address, or None."""
    text = scanned.decode(errors="replace")
    if not text.startswith(address + "?"):
        return None
    values = urllib.parse.parse_qs(urllib.parse.urlsplit(text).query).get("qr")
    return values[0].encode() if values else None


class CodeOnScreenTest(unittest.TestCase):
    """What the main window's QR code holds with a download address and with a panel's board."""

    def setUp(self):
        skip_unless_root_and(self, "import", "zbarimg", "xdotool", "xwininfo")

    def start(self, download_url=None, before_start=None):
        inst = Installation()
        self.addCleanup(inst.close)
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        if download_url is not None:
            with open(os.path.join(inst.bin, "corvane", "config.ini"), "a") as f:
                f.write(f"DownloadURL={download_url}\n")
        if before_start:
            before_start(inst)
        process = inst.start(prefix=dummy_links_namespaces(["192.0.2.10/24"]))
        self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
        self.assertTrue(wait_until(lambda: guid_suffix(inst), timeout=30), "no guid in the log")
        return inst, process

    def raw(self, inst, *addresses):
        return b"i" + packed(*addresses) + b"\nu" + guid_suffix(inst) + b"\n"

    def test_a_download_address_carries_the_raw_text_until_the_menu_asks_for_the_raw_form(self):
        address = "http://example.invalid/app"
        inst, process = self.start(download_url=address)
        raw = self.raw(inst, "192.0.2.10")
        self.assertTrue(wait_until(lambda: decoded_url_text(scan_screen(inst.env), address) == raw, timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}")
        save_screenshot(inst.env, "download-address-code")

        geometry = window_geometry(inst.env)
        self.assertIsNotNone(geometry, "the main window is not viewable")
        x, y, width, _ = geometry
        before = set(viewable_top_levels(inst.env))
        # The menu button is the third from the right of the title bar's 48-pixel buttons.
        click(inst.env, x + width - 1 - 2 * 48 - 24, y + 1 + 24)
        menu = wait_until(lambda: set(viewable_top_levels(inst.env)) - before, timeout=30)
        self.assertTrue(menu, "no menu")
        save_screenshot(inst.env, "download-address-menu")
        menu_geometry = window_id_geometry(inst.env, sorted(menu)[0])
        self.assertIsNotNone(menu_geometry)
        # Its entry above the last switches to the raw form: on this desktop without a tray the last
        # is Exit. Entries are 31 pixels apart, the last one's middle 19 above the menu's foot.
        mx, my, mwidth, mheight = menu_geometry
        click(inst.env, mx + mwidth // 2, my + mheight - 19 - 31)
        self.assertTrue(wait_until(lambda: scan_screen(inst.env) == raw, timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}, expected {raw!r}")
        save_screenshot(inst.env, "download-address-raw")
        self.assertIsNone(process.poll())

    def test_a_download_address_that_does_not_parse_gives_the_raw_text(self):
        inst, _ = self.start(download_url="http://exa mple.invalid/%zz")
        raw = self.raw(inst, "192.0.2.10")
        self.assertTrue(wait_until(lambda: scan_screen(inst.env) == raw, timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}, expected {raw!r}")
        self.assertIn("the download address does not parse", inst.log())

    def test_the_board_address_of_a_panel_comes_first(self):
        mcus = []

        def start_mcu(inst):
            mcu = FakeMcu(inst, "NLTQ572_2G_410", "192.0.2.1")
            mcus.append(mcu)
            self.addCleanup(mcu.close)
            self.assertTrue(mcu.ready.wait(30), "the fake MCU did not start")

        inst, _ = self.start(before_start=start_mcu)
        raw = self.raw(inst, "192.0.2.1", "192.0.2.10")
        self.assertTrue(wait_until(lambda: scan_screen(inst.env) == raw, timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}, expected {raw!r}")
        save_screenshot(inst.env, "board-address-code")


SWITCH_PICTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "Resources",
                              "hotspot_unchecked.png")


def find_picture(env, geometry, picture):
    """The centre on screen of the place in the window at `geometry` that looks most like `picture`."""
    x, y, width, height = geometry
    shot = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", "png:-"],
                          env=env, capture_output=True, timeout=60, check=True).stdout
    found = subprocess.run(["compare", "-metric", "RMSE", "-subimage-search", "png:-", picture, "null:"],
                           input=shot, capture_output=True, timeout=120)
    # "<distance> (<normalised>) @ x,y" on standard error; a place that looks nothing like it is no match.
    text = found.stderr.decode(errors="replace")
    if "@" not in text or float(text.split("(")[1].split(")")[0]) > 0.3:
        raise AssertionError(f"no {os.path.basename(picture)} in the window: {text!r}")
    px, py = (int(v) for v in text.split("@")[1].split(",")[:2])
    return x + px + 7, y + py + 7


class ClassroomNetworkTest(unittest.TestCase):
    """A classroom network with no way on to the Internet (an address on a running link, no default
    route) is the network the phone joins: the panel says to connect the phone to it, not that the
    computer has no network."""

    def setUp(self):
        skip_unless_root_and(self, "import", "zbarimg")
        missing = accessible_widgets.available()
        if missing:
            self.skipTest(missing)

    def test_a_network_without_the_internet_is_the_one_the_phone_joins(self):
        inst = Installation()
        self.addCleanup(inst.close)
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        widgets = accessible_widgets.AccessibilityBus(inst.root, inst.env)
        self.addCleanup(widgets.close)
        inst.env.update(widgets.program_environment())
        process = inst.start(prefix=dummy_links_namespaces(["10.96.6.1/24"], running=True))
        self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
        local_network = "Connect Your Phone to Local Computer Network and Scan to Connect"
        self.assertTrue(wait_until(lambda: local_network in widgets.texts("Corvane", showing=True), timeout=60),
                        f"the panel shows {widgets.texts('Corvane', showing=True)!r}")
        texts = widgets.texts("Corvane", showing=True)
        for failure in ("Connect Your Phone and Computer to Same Network", "Network configuration failed",
                        "Please Troubleshoot Network Connectivity Problems"):
            self.assertNotIn(failure, texts)
        self.assertTrue(wait_until(lambda: packed("10.96.6.1") in scan_screen(inst.env), timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}")
        save_screenshot(inst.env, "classroom-network-without-internet")


class HotspotSwitchTest(unittest.TestCase):
    """The panel's switch opens the PC's hotspot by the route the WindowsVersion setting picks: the
    real elevated service's access point (simulated) without the setting or below 10, the Wavemast
    beside the program (the fake one) from 10 on. The code gains the hotspot's name and password and
    loses them when the service reports the hotspot gone."""

    def setUp(self):
        skip_unless_root_and(self, "import", "compare", "zbarimg", "xdotool", "xwininfo")

    def install(self, windows_version=None):
        """An installation with the real service on its simulated access point; (installation, the
        simulation's folder)."""
        inst = Installation(real_service=True)
        self.addCleanup(inst.close)
        softap = os.path.join(inst.root, "softap")
        os.makedirs(softap)
        with open(os.path.join(softap, "results"), "w") as f:
            f.write("Run=0\n")
        with open(os.path.join(inst.bin, "corvane", "config.ini"), "a") as f:
            if windows_version is not None:
                f.write(f"WindowsVersion={windows_version}\n")
            f.write(f"SoftApBackend=Simulation\nSoftApSimulation={softap}\n")
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        return inst, softap

    def start_and_switch_on(self, inst):
        """Starts the program, waits for its code without a hotspot and flips the switch; (process,
        the code's address part, its suffix part)."""
        process = inst.start(prefix=dummy_links_namespaces(["192.0.2.10/24"]))
        self.assertTrue(inst.wait_ready(process), f"not ready (exit code {process.poll()})")
        self.assertTrue(wait_until(lambda: guid_suffix(inst), timeout=30), "no guid in the log")
        self.assertTrue(wait_until(lambda: ">> listening on " in inst.real_service_log()),
                        "the service does not listen:\n" + inst.real_service_log()[-4000:])
        addresses, suffix = b"i" + packed("192.0.2.10") + b"\n", b"u" + guid_suffix(inst) + b"\n"
        self.assertTrue(wait_until(lambda: scan_screen(inst.env) == addresses + suffix, timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}")

        geometry = window_geometry(inst.env)
        self.assertIsNotNone(geometry, "the main window is not viewable")
        click(inst.env, *find_picture(inst.env, geometry, SWITCH_PICTURE))
        return process, addresses, suffix

    def test_the_switch_puts_the_hotspot_in_the_code_until_the_service_reports_it_gone(self):
        inst, softap = self.install(windows_version="6.1")
        process, addresses, suffix = self.start_and_switch_on(inst)
        run = wait_until(lambda: access_point_start(softap), timeout=60)
        self.assertTrue(run, f"the service did not start the hotspot: {access_point_calls(softap)}\n"
                             f"{hotspot_trail(inst)}")
        ssid = run[1]
        password = self.stored_password(inst)
        self.assertEqual(run[2], str(len(password)))
        hotspot = addresses + b"s" + ssid.encode() + b"\np" + password.encode() + b"\n" + suffix
        self.assertTrue(wait_until(lambda: scan_screen(inst.env) == hotspot, timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}, expected {hotspot!r}")
        save_screenshot(inst.env, "hotspot-started-code")

        # The access point goes down by itself: the service sends message 2029 to the window.
        open(os.path.join(softap, "stop"), "w").close()
        self.assertTrue(wait_until(lambda: scan_screen(inst.env) == addresses + suffix, timeout=60),
                        f"screen shows {scan_screen(inst.env)!r} after the hotspot went")
        save_screenshot(inst.env, "hotspot-gone-code")
        self.assertIsNone(process.poll())

    def test_the_windows_version_setting_picks_the_route_and_the_panel_shows_the_hotspot(self):
        missing = accessible_widgets.available()
        if missing:
            self.skipTest(missing)
        if not WAVEMAST:
            self.skipTest("no fake Wavemast given")
        cases = (("no setting: the elevated service's access point", None, "service"),
                 ("Windows 10: Wavemast", "10.0", "wavemast"))
        for name, windows_version, route in cases:
            with self.subTest(name):
                inst, softap = self.install(windows_version)
                widgets = accessible_widgets.AccessibilityBus(inst.root, inst.env)
                try:
                    self.check_route(inst, softap, widgets, route)
                finally:
                    # One program at a time on the display: the next case clicks its own switch.
                    inst.close()
                    widgets.close()

    def test_a_machine_without_networkmanager_gets_the_unsupported_page_and_no_restart(self):
        missing = accessible_widgets.available()
        if missing:
            self.skipTest(missing)
        inst = Installation(real_service=True)
        self.addCleanup(inst.close)
        # The real soft access point on a machine where NetworkManager's nmcli is not installed.
        with open(os.path.join(inst.bin, "corvane", "config.ini"), "a") as f:
            f.write(f"SoftApNmcli={os.path.join(inst.root, 'no-networkmanager', 'nmcli')}\n")
        os.makedirs(inst.program_folder(), exist_ok=True)
        open(os.path.join(inst.program_folder(), "first"), "w").close()
        widgets = accessible_widgets.AccessibilityBus(inst.root, inst.env)
        self.addCleanup(widgets.close)
        inst.env.update(widgets.program_environment())
        process, _, _ = self.start_and_switch_on(inst)

        self.assertTrue(wait_until(lambda: "Hotspot Status:7" in inst.log(), timeout=60),
                        f"the start was not answered as unsupported:\n{hotspot_trail(inst)}")
        unsupported = "Your NIC driver unable to start hotspot."
        self.assertTrue(wait_until(lambda: unsupported in widgets.texts("Corvane"), timeout=60),
                        f"the unsupported page is not shown: {widgets.texts('Corvane')!r}")
        save_screenshot(inst.env, "hotspot-unsupported-page")
        texts = widgets.texts("Corvane")
        self.assertFalse([t for t in texts if "restart" in t.lower()], f"a restart is offered: {texts!r}")
        self.assertIsNone(process.poll())

    def check_route(self, inst, softap, widgets, route):
        """Switches the hotspot on and checks that `route` ("service" or "wavemast") opened it and
        that the panel shows it."""
        # The computer name the panel shows beside the hotspot, as a teacher may have set it.
        with open(os.path.join(inst.program_folder(), "config.ini"), "w", encoding="utf-8") as f:
            f.write(f"[GENERAL]\nDeviceName={COMPUTER_NAME}\n")
        wavemast_log = self.install_wavemast(inst)
        inst.env.update(widgets.program_environment())
        self.start_and_switch_on(inst)

        password = self.stored_password(inst)
        if route == "service":
            run = wait_until(lambda: access_point_start(softap), timeout=60)
            self.assertTrue(run, f"the service did not start the hotspot: {access_point_calls(softap)}\n"
                                 f"{hotspot_trail(inst)}")
            ssid = run[1]
            self.assertEqual(run[2], str(len(password)))
            self.assertEqual(wavemast_lines(wavemast_log, "started "), [], "Wavemast was started")
        else:
            sent = wait_until(lambda: wavemast_lines(wavemast_log, "bytes "), timeout=60)
            self.assertTrue(sent, f"Wavemast got no start request: {wavemast_lines(wavemast_log, '')}")
            request = json.loads(bytes.fromhex(sent[0].split()[1]).decode("utf-8"))
            self.assertEqual((request["act"], request["password"]), (-2, password))
            ssid = request["ssid"]
            self.assertIsNone(access_point_start(softap), "the service's access point was started")

        # The panel: the hotspot's name and password under the switch, its name as the network, the
        # computer's name; the code carries name and password.
        def shown():
            texts = widgets.texts("Corvane")
            return (any(ssid in t and password in t.split("\n")[-1] for t in texts if "\n" in t)
                    and ssid in texts and COMPUTER_NAME in texts)
        self.assertTrue(wait_until(shown, timeout=60),
                        f"the panel shows {widgets.texts('Corvane')!r}, expected {ssid!r} and {password!r}")
        hotspot = b"s" + ssid.encode() + b"\np" + password.encode() + b"\n"
        self.assertTrue(wait_until(lambda: hotspot in scan_screen(inst.env), timeout=60),
                        f"screen shows {scan_screen(inst.env)!r}, expected {hotspot!r} in it")
        save_screenshot(inst.env, f"hotspot-route-{route}")

    @staticmethod
    def install_wavemast(inst):
        """The fake Wavemast beside the program, answering a start with code 0; the path of its log."""
        shutil.copy2(WAVEMAST, os.path.join(inst.bin, "Wavemast"))
        log, reply = os.path.join(inst.root, "wavemast.log"), os.path.join(inst.root, "wavemast.reply")
        with open(reply, "w") as f:
            f.write('{"code": 0}')
        inst.env.update({"CORVANE_FAKE_WAVEMAST_LOG": log, "CORVANE_FAKE_WAVEMAST_REPLY": reply})
        return log

    @staticmethod
    def stored_password(inst):
        with open(os.path.join(inst.program_folder(), "config.ini"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("ap_pass="):
                    return line.split("=", 1)[1].strip()
        raise AssertionError("no hotspot password stored")


def access_point_calls(softap):
    """What the service asked of the simulated access point, a call a line."""
    try:
        with open(os.path.join(softap, "calls")) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def hotspot_trail(inst):
    """What the program and its service logged of the switch's start, for the message of a failed wait:
    whether the click reached the program, the command left it, and the service took it."""
    program = [line for line in inst.log().splitlines() if "Hotspot" in line or "Udp Json" in line]
    service = [line for line in inst.real_service_log().splitlines() if "act " in line or "CS_AP_" in line]
    return "program:\n" + "\n".join(program[-20:]) + "\nservice:\n" + "\n".join(service[-20:])


def access_point_start(softap):
    """The fields of the simulated access point's first start (Run, name, password length), or None."""
    return next((line.split("\t") for line in access_point_calls(softap) if line.startswith("Run\t")), None)


def wavemast_lines(log, prefix):
    """The fake Wavemast's log lines that start with `prefix`, without it."""
    try:
        with open(log) as f:
            return [line.rstrip("\n")[len(prefix):] for line in f if line.startswith(prefix)]
    except FileNotFoundError:
        return []


class MissingDisplayTest(unittest.TestCase):
    def test_an_unreachable_display_ends_start_up_with_a_log_line(self):
        # Above the numbers the tests' own servers take (tests/support/xvfb_server.py).
        cases = (("no such display", ":59999"), ("no display set", ""))
        for name, display in cases:
            with self.subTest(name):
                inst = Installation()
                self.addCleanup(inst.close)
                inst.env["DISPLAY"] = display
                process = inst.start()
                self.assertEqual(process.wait(timeout=120), 1)
                log = inst.log()
                self.assertIn("Corvane needs a desktop session", log)
                # It ended before anything started: no service, no crash report.
                self.assertNotIn("start service", log)
                self.assertEqual(inst.service_lines(), [])
                self.assertEqual(glob.glob(os.path.join(inst.program_folder(), "crash-*.txt")), [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--real-service", required=True)
    parser.add_argument("--wavemast")
    args, rest = parser.parse_known_args()
    global WAVEMAST
    WAVEMAST = os.path.abspath(args.wavemast) if args.wavemast else None
    base.PROGRAM, base.SERVICE = os.path.abspath(args.program), os.path.abspath(args.service)
    base.REAL_SERVICE = os.path.abspath(args.real_service)
    if shutil.which("Xvfb") is None:
        print("SKIP: Xvfb is not installed")
        return 77
    return base.run_on_private_display(__file__, "CORVANE_MAIN_WINDOW_TEST_DISPLAY", rest)


if __name__ == "__main__":
    sys.exit(main())
