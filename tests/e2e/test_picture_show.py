#!/usr/bin/python3
"""End-to-end: the picture show (act 9) of the main program Corvane started for real on a private
1920 x 1080 display, driven by a phone in its own network namespace: photos sent over act 12 fill
the layout's slots, the phone's pen draws in the full view, the teacher's clicks reach the phone, a
medal plays, and with the whiteboard program running the photos go there instead. One program start
serves every test, each of which begins by closing the show (cmd 3); the installation and the
private display come from test_main_program.py. As root the whole run happens in a network and PID
namespace of its own."""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import huge_pictures  # noqa: E402
import netns  # noqa: E402
import test_main_program as base  # noqa: E402
from test_main_program import Installation, PhoneSide, save_screenshot, wait_until  # noqa: E402
from test_whiteboard_link import in_pc_namespace  # noqa: E402
from whiteboard_program import ScriptedWhiteboard  # noqa: E402

PHONE_ID = "sim-phone"
# The screen of the display: 1920 x 1080, whose title band is 40 high.
SCREEN = "1920x1080"
CONTROL = re.compile(r'^\s*(0x[0-9a-f]+) .*\("([^"]*)" "([^"]*)"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)')


def act9(cmd):
    return lambda m: m.json is not None and m.json.get("act") == 9 and m.json.get("cmd") == cmd


def windows_of_class(env, class_name):
    """(id, (x, y, width, height)) of every window of this WM_CLASS, from `xwininfo -root -tree`."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True, timeout=60).stdout
    found = []
    for line in tree.splitlines():
        match = CONTROL.match(line)
        if match and match.group(3) == class_name:
            width, height, x, y = (int(match.group(i)) for i in (4, 5, 6, 7))
            found.append((match.group(1), (x, y, width, height)))
    return found


def viewable(env, window_id):
    info = subprocess.run(["xwininfo", "-id", window_id], env=env, capture_output=True, text=True, timeout=60).stdout
    return "IsViewable" in info


def viewable_of_class(env, class_name):
    return [geometry for window, geometry in windows_of_class(env, class_name) if viewable(env, window)]


def pixels(env, x, y, size=9):
    """(r, g, b) of the screen's pixels in the size x size square around (x, y)."""
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "screen.png")
        subprocess.run(["import", "-window", "root", shot], env=env, check=True, timeout=60)
        text = subprocess.run(["convert", shot, "-crop", f"{size}x{size}+{x - size // 2}+{y - size // 2}",
                               "-depth", "8", "txt:-"], capture_output=True, text=True, check=True, timeout=60).stdout
    # One pixel a line, "x,y: (r,g,b)  #RRGGBB  name": the name can be "srgb(r,g,b)" too.
    return [tuple(int(v) for v in m.groups()) for m in re.finditer(r"^\d+,\d+: \((\d+),(\d+),(\d+)", text, re.M)]


def is_blue(rgb):
    return rgb[2] > 180 and rgb[0] < 90 and rgb[1] < 90


def is_green(rgb):
    return rgb[1] > 100 and rgb[0] < 60 and rgb[2] < 60


def pointer(env):
    text = subprocess.run(["xdotool", "getmouselocation"], env=env, capture_output=True, text=True,
                          timeout=30).stdout
    fields = dict(item.split(":") for item in text.split())
    return int(fields["x"]), int(fields["y"])


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=30)


class PictureShowTest(unittest.TestCase):
    # The name the PC stored each photo under, by the photo.
    photos = {}

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("network namespaces need root")
        for tool in ("xdotool", "xwininfo", "import", "convert"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(f"{tool} is not installed")
        cls.inst = Installation()
        # Not a first run: no guide window over the show.
        os.makedirs(cls.inst.program_folder(), exist_ok=True)
        open(os.path.join(cls.inst.program_folder(), "first"), "w").close()
        cls.net = netns.NamespacePair(tag="ps").__enter__()
        cls.side = PhoneSide(cls.net).__enter__()
        cls.process = cls.inst.start(prefix=cls.net.pc_command([]))
        if not cls.inst.wait_ready(cls.process):
            cls.tearDownClass()
            raise AssertionError(f"not ready (exit code {cls.process.poll()})")
        login = cls.side.call(lambda phone: phone.login(uid=PHONE_ID))
        if login is None or login.json.get("result") != "1":
            cls.tearDownClass()
            raise AssertionError("the phone did not log in")

    @classmethod
    def tearDownClass(cls):
        cls.side.__exit__(None, None, None)
        cls.inst.close()
        cls.net.__exit__(None, None, None)

    def setUp(self):
        self.send({"cmd": 3})
        self.assertTrue(wait_until(lambda: not viewable_of_class(self.inst.env, "Corvane_picture_main"), 30),
                        "the last show did not close")

    def send(self, command):
        self.side.call(lambda phone: phone.send_json(dict({"act": 9}, **command)))

    def ask(self, command, answer_cmd, timeout=30):
        """Sends act 9 `command`; the phone's first act-9 message of `answer_cmd`, or None in time."""
        def run(phone):
            phone.drain(0.2)
            phone.send_json(dict({"act": 9}, **command))
            return phone.wait_for(act9(answer_cmd), timeout)
        answer = self.side.call(run, timeout=timeout + 30)
        self.assertIsNotNone(answer, f"no act 9 cmd {answer_cmd}\n" + self.inst.log()[-3000:])
        return answer.json

    def photo(self, name, size, colour="white"):
        """A JPEG of `size` in one `colour` sent over act 12; the name the PC stored it under."""
        key = (name, size, colour)
        if key not in PictureShowTest.photos:
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "photo.jpg")
                subprocess.run(["convert", "-size", size, "xc:" + colour, path], check=True, timeout=120)
                with open(path, "rb") as f:
                    PictureShowTest.photos[key] = self.upload(name, f.read())
        return PictureShowTest.photos[key]

    def upload(self, name, data):
        """Sends `data` over act 12 as file `name`; the name the PC stored it under."""
        md5 = hashlib.md5(data).hexdigest()
        transfer = "p" + md5[:31]

        def send(phone):
            phone.drain(0.2)
            phone.send_json({"act": 12, "cmd": 1, "filename": name, "filesize": len(data), "deviceUUID": PHONE_ID,
                             "transmitID": transfer, "md5": md5, "uuid": transfer})
            if phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 12 and m.json.get("cmd") == 2,
                              20) is None:
                return None
            phone.send_file_frames(transfer, [data[i:i + 60000] for i in range(0, len(data), 60000)])
            return phone.wait_for(lambda m: m.json is not None and m.json.get("act") == 12 and
                                  m.json.get("cmd") == 4, 60)

        done = self.side.call(send)
        self.assertIsNotNone(done, "the file did not arrive")
        return done.json["filename"]

    def show(self, template, photos):
        answer = self.ask({"cmd": 0, "opentype": 0, "template": template}, 20)
        self.assertEqual((answer["result"], answer["opentype"]), (True, 0))
        for position, (name, size) in enumerate(photos, 1):
            stored = self.photo(name, size)
            answer = self.ask({"cmd": 1, "filename": stored, "deviceUUID": PHONE_ID, "position": position}, 25)
            self.assertEqual((answer["result"], answer["filename"], answer["position"]), (True, stored, position))

    def test_photos_fill_their_slots_and_bad_templates_and_names_are_refused(self):
        env = self.inst.env
        self.show("0", [("大照片.jpg", "4000x3000")])
        self.assertTrue(wait_until(lambda: (300, 40, 1320, 990) in viewable_of_class(env, "Corvane_picture_control"),
                                   30), windows_of_class(env, "Corvane_picture_control"))
        save_screenshot(env, "picture_show_single")
        answer = self.ask({"cmd": 1, "filename": "../../etc/hostname", "deviceUUID": "..", "position": 1}, 25)
        self.assertEqual((answer["result"], answer["filename"]), (False, "../../etc/hostname"))
        # One photo: nothing opens in full.
        self.assertEqual(self.ask({"cmd": 2, "position": 1}, 21)["result"], False)
        for template in ("2", "", "00000"):
            answer = self.ask({"cmd": 0, "opentype": 0, "template": template}, 20)
            self.assertEqual((answer["result"], answer["opentype"]), (False, 0), template)
        answer = self.ask({"cmd": 0, "opentype": 0, "template": "0110"}, 20)
        self.assertEqual(answer["result"], True)
        slots = [g for g in (geometry for _, geometry in windows_of_class(env, "Corvane_picture_control"))
                 if g[2] > 40]
        self.assertEqual(sorted(slots), [(20, 40, 440, 990), (500, 40, 440, 990), (980, 40, 920, 475),
                                         (980, 555, 920, 475)])

    def test_the_phones_pen_draws_in_the_full_view_only(self):
        env = self.inst.env
        self.show("00", [("第一张.jpg", "1600x1200"), ("第二张.jpg", "1600x1200")])
        self.assertEqual(self.ask({"cmd": 2, "position": 1}, 21)["result"], True)
        self.assertTrue(viewable_of_class(env, "Corvane_picture_Full"))
        self.send({"cmd": 7, "color": 0x0000FF})
        # The colour goes over TCP, the pen over UDP: the pen waits until the colour is taken.
        self.assertTrue(wait_until(lambda: "pen colour 0xff0000" in self.inst.log(), 30), "blue was not taken")
        for command in ("F1 8000 8000", "F2 9000 9000", "F3 A000 A000"):
            self.side.call(lambda phone, c=command: phone.send_bytes(bytes.fromhex(c)))
        self.assertTrue(wait_until(lambda: pointer(env) == (1200, 675), 30), pointer(env))
        self.assertTrue(wait_until(lambda: any(is_blue(p) for p in pixels(env, 1080, 607)), 30),
                        "no blue ink between the pen's points")
        save_screenshot(env, "picture_show_phone_ink")
        self.send({"cmd": 4})
        self.assertTrue(wait_until(lambda: not viewable_of_class(env, "Corvane_picture_Full"), 30))
        xdotool(env, "mousemove", "--sync", "100", "100")
        dropped = self.inst.log().count("dropped: no full view is open")
        for command in ("F1 8000 8000", "F2 9000 9000", "F3 A000 A000"):
            self.side.call(lambda phone, c=command: phone.send_bytes(bytes.fromhex(c)))
        self.assertTrue(wait_until(lambda: self.inst.log().count("dropped: no full view is open") >= dropped + 3, 30))
        self.assertEqual(pointer(env), (100, 100))

    def test_the_teachers_clicks_reach_the_phone_and_a_medal_plays(self):
        env = self.inst.env
        self.show("00", [("第一张.jpg", "1600x1200"), ("第二张.jpg", "1600x1200")])
        self.send({"cmd": 5, "position": 1, "medal": 0})

        def notice(cmd, *actions):
            def run(phone):
                phone.drain(0.2)
                for action in actions:
                    xdotool(env, *action)
                return phone.wait_for(act9(cmd), 30)
            message = self.side.call(run)
            self.assertIsNotNone(message, f"no notice {cmd}\n" + self.inst.log()[-3000:])
            return message.json

        # The second photo lies at (980, 190), 920 x 690.
        opened = notice(24, ("mousemove", "--sync", "1400", "500"), ("click", "--repeat", "2", "--delay", "80", "1"))
        self.assertEqual(opened, {"act": 9, "cmd": 24, "position": 2})
        self.assertTrue(viewable_of_class(env, "Corvane_picture_Full"))
        closed = notice(22, ("mousemove", "--sync", "1900", "1060"), ("click", "1"))
        self.assertEqual(closed, {"act": 9, "cmd": 22})
        self.assertTrue(wait_until(lambda: not viewable_of_class(env, "Corvane_picture_Full"), 30))
        # The medal plays in the first photo's top-right corner (its frames are 160 x 160), then rests:
        # two looks in a row, each longer than a frame, see the same frame.
        corner = lambda: pixels(env, 860, 270, size=41)  # noqa: E731
        self.assertTrue(wait_until(lambda: any(p != (255, 255, 255) for p in corner()), 30), "no medal")
        last = [corner()]

        def resting():
            # Between its frames the medal may leave the corner white for a moment: only the medal
            # itself, seen twice alike, is at rest.
            now = corner()
            same = now == last[0] and any(p != (255, 255, 255) for p in now)
            last[0] = now
            return same

        self.assertTrue(wait_until(resting, 30), "the medal does not rest")
        save_screenshot(env, "picture_show_medal")
        # A second medal for the same photo is ignored: the frame stays.
        self.send({"cmd": 5, "position": 1, "medal": 1})
        self.assertEqual(self.ask({"cmd": 2, "position": 2}, 21)["result"], True)
        self.send({"cmd": 4})
        self.assertTrue(wait_until(lambda: not viewable_of_class(env, "Corvane_picture_Full"), 30))

        def drawn():
            now = corner()
            return now if any(p != (255, 255, 255) for p in now) else None

        # The show draws the corner again once the full view has gone (on a loaded machine, a moment
        # later): the medal's resting frame, not a medal starting anew.
        self.assertEqual(wait_until(drawn, 30), last[0])
        ended = notice(23, ("mousemove", "--sync", "1900", "1060"), ("click", "1"))
        self.assertEqual(ended, {"act": 9, "cmd": 23})
        self.assertTrue(wait_until(lambda: not viewable_of_class(env, "Corvane_picture_main"), 30))

    def test_huge_photos_are_answered_false_without_being_decoded(self):
        """Photos whose headers claim more pixels than the PC shows, sent as the attacker sent them,
        take no slot and are answered false; the program's peak memory tells they were not decoded."""
        huge = [self.upload(name, data) for name, data in
                (("巨幅照片.jpg", huge_pictures.progressive_jpeg(65500, 65500)),
                 ("巨幅截图.png", huge_pictures.grey_png(23000, 23000)))]
        limit = huge_pictures.peak_resident(self.process) + huge_pictures.GROWTH_BOUND
        answer = self.ask({"cmd": 0, "opentype": 0, "template": "00"}, 20)
        self.assertEqual((answer["result"], answer["opentype"]), (True, 0))

        def add(name, position):
            self.side.call(lambda phone: (phone.drain(0.2), phone.send_json(
                {"act": 9, "cmd": 1, "filename": name, "deviceUUID": PHONE_ID, "position": position})))
            return huge_pictures.answer_within_memory(
                self, self.process, lambda: self.side.call(lambda phone: phone.wait_for(act9(25), 0.5)), limit).json

        for name in huge:
            self.assertEqual(add(name, 1), {"act": 9, "cmd": 25, "result": False, "filename": name, "position": 1})
        stored = self.photo("第一张.jpg", "1600x1200")
        self.assertEqual(add(stored, 1)["result"], True)
        self.assertLess(huge_pictures.peak_resident(self.process), limit)
        self.assertIsNone(self.process.poll(), "the program ended")

    def test_a_photo_after_a_picture_that_paints_for_minutes_shows_while_it_is_decoded(self):
        """A packed SVG of 199,000 rectangles, each the whole canvas, into the first slot, and while
        its helper paints a green photo into the second, as the phone sends them: the photo shows,
        and the phone hears so, before the picture's helper is ended by its processor-time limit and
        the phone hears the picture cannot be shown."""
        env = self.inst.env
        painting = self.upload("油画.svgz", huge_pictures.svgz_of_full_canvas_rectangles())
        green = self.photo("绿色照片.jpg", "1600x1200", "green")
        answer = self.ask({"cmd": 0, "opentype": 0, "template": "00"}, 20)
        self.assertEqual((answer["result"], answer["opentype"]), (True, 0))
        self.side.call(lambda phone: (phone.drain(0.2), phone.send_json(
            {"act": 9, "cmd": 1, "filename": painting, "deviceUUID": PHONE_ID, "position": 1})))
        self.assertTrue(wait_until(lambda: huge_pictures.decoding_helpers(self.process) > 0, 30),
                        "the picture's helper did not start")
        self.send({"cmd": 1, "filename": green, "deviceUUID": PHONE_ID, "position": 2})

        def answer_25():
            message = self.side.call(lambda phone: phone.wait_for(act9(25), 120), timeout=150)
            self.assertIsNotNone(message, self.inst.log()[-3000:])
            return message.json

        # The photo is answered once it shows, the picture once its helper has ended: the photo's
        # answer comes first.
        self.assertEqual(answer_25(), {"act": 9, "cmd": 25, "result": True, "filename": green, "position": 2})
        # The second slot of template "00" lies at (980, 190), 920 x 690.
        self.assertTrue(wait_until(lambda: all(is_green(p) for p in pixels(env, 1440, 535)), 30),
                        "the photo does not show in its slot")
        save_screenshot(env, "picture_show_photo_beside_a_painting")
        self.assertEqual(answer_25(), {"act": 9, "cmd": 25, "result": False, "filename": painting, "position": 1})
        self.assertIsNone(self.process.poll(), "the program ended")

    def test_with_the_whiteboard_program_the_photos_go_there(self):
        env = self.inst.env
        stored = [self.photo(f"板书{n}.jpg", "320x240") for n in range(1, 4)]
        # Without the whiteboard program: a picture show.
        answer = self.ask({"cmd": 0, "opentype": 1, "template": "011"}, 20)
        self.assertEqual((answer["result"], answer["opentype"]), (True, 0))
        self.send({"cmd": 3})
        self.assertTrue(wait_until(lambda: not viewable_of_class(env, "Corvane_picture_main"), 30))
        folder = tempfile.mkdtemp(prefix="vesknote-")
        vesknote = os.path.join(folder, "VeskNote")
        shutil.copy2("/bin/sleep", vesknote)
        sleeper = subprocess.Popen([vesknote, "600"])
        board = in_pc_namespace(self.net, ScriptedWhiteboard)
        try:
            # The program finds the whiteboard program once its process and its port are both there.
            answers = []

            def whiteboard_mode():
                answers.append(self.ask({"cmd": 0, "opentype": 1, "template": "011"}, 20))
                if answers[-1]["opentype"] != 1:
                    self.send({"cmd": 3})
                return answers[-1]["opentype"] == 1

            self.assertTrue(wait_until(whiteboard_mode, 30, step=0.5), answers)
            self.assertEqual(answers[-1], {"act": 9, "cmd": 20, "result": True, "opentype": 1})
            self.assertFalse(viewable_of_class(env, "Corvane_picture_main"))

            def three(phone):
                phone.drain(0.2)
                for position, name in enumerate(stored, 1):
                    phone.send_json({"act": 9, "cmd": 1, "filename": name, "deviceUUID": PHONE_ID,
                                     "position": position})
                return phone.wait_for(act9(25), 5)

            self.assertIsNone(self.side.call(three), "a whiteboard photo was answered")
            frame = board.wait_for_frame(101, 20)
            self.assertIsNotNone(frame, self.inst.log()[-3000:])
            paras = frame["json"]["Paras"]
            self.assertEqual([p["pos"] for p in paras], [1, 2, 3])
            self.assertTrue(all(p["src"].endswith(name) for p, name in zip(paras, stored)))
        finally:
            board.close()
            sleeper.kill()
            sleeper.wait()
            shutil.rmtree(folder, ignore_errors=True)


def program_of(folder):
    """The process ids of the main program in `folder`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") == os.path.join(folder, "Corvane"):
                found.append(int(pid))
        except OSError:
            pass
    return found


class UpdateInLessonTest(unittest.TestCase):
    """The program runs from a version folder of an installation (LatestVersion names it) while the
    phone shows photos; the package manager's update moves that folder aside (what the package does
    for a folder programs run from) and puts the next version beside it. The next photo still shows;
    once the phone logs out the program runs the next version, in the same process, and the phone
    logs in again."""

    ask = PictureShowTest.ask
    upload = PictureShowTest.upload
    photo = PictureShowTest.photo
    show = PictureShowTest.show
    send = PictureShowTest.send

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("network namespaces need root")
        self.inst = Installation()
        self.addCleanup(self.inst.close)
        os.makedirs(self.inst.program_folder(), exist_ok=True)
        open(os.path.join(self.inst.program_folder(), "first"), "w").close()
        os.symlink("bin", os.path.join(self.inst.root, "LatestVersion"))
        self.net = netns.NamespacePair(tag="up").__enter__()
        self.addCleanup(self.net.__exit__, None, None, None)
        self.side = PhoneSide(self.net).__enter__()
        self.addCleanup(self.side.__exit__, None, None, None)

    def login(self):
        answer = self.side.call(lambda phone: phone.login(uid=PHONE_ID))
        return answer is not None and answer.json.get("result") == "1"

    def update(self):
        """The old version folder kept aside, the next one unpacked beside it with a program file of
        its own, LatestVersion pointed at it: the next version's folder."""
        old = self.inst.bin
        kept = os.path.join(self.inst.root, "kept", "Corvane_3.1.0.0")
        os.makedirs(os.path.dirname(kept))
        os.rename(old, kept)
        following = os.path.join(self.inst.root, "Corvane_3.1.0.1")
        shutil.copytree(kept, following, symlinks=True)
        link = os.path.join(self.inst.root, "LatestVersion.new")
        os.symlink("Corvane_3.1.0.1", link)
        os.rename(link, os.path.join(self.inst.root, "LatestVersion"))
        return kept, following

    def test_the_program_keeps_its_helpers_across_an_update_and_moves_once_the_phone_left(self):
        process = self.inst.start(prefix=self.net.pc_command([]))
        self.assertTrue(self.inst.wait_ready(process), self.inst.log()[-3000:])
        self.assertTrue(self.login(), "the phone did not log in")
        [pid] = program_of(self.inst.bin)
        self.show("0", [("更新前.jpg", "800x600")])

        kept, following = self.update()
        self.assertEqual(program_of(kept), [pid], "the program follows its folder")
        self.send({"cmd": 3})
        self.show("0", [("更新后.jpg", "640x480")])
        self.assertTrue(wait_until(lambda: "moves to it once no phone is logged in" in self.inst.log(), 30))
        self.assertEqual(program_of(following), [])

        self.side.call(lambda phone: phone.logout(uid=PHONE_ID))
        self.assertTrue(wait_until(lambda: program_of(following) == [pid], 60), self.inst.log()[-3000:])
        log = self.inst.log()
        self.assertIn("leaves through its exit sequence and runs it", log)
        # The next version started in the same process and serves the phone again.
        self.assertTrue(wait_until(lambda: log.count(base.READY_LINE) < self.inst.log().count(base.READY_LINE),
                                   120), self.inst.log()[-3000:])
        self.assertTrue(self.login(), "the phone did not log in to the next version")
        self.show("0", [("更新后.jpg", "640x480")])


def main():
    return base.run_script(__file__, "CORVANE_PICTURE_SHOW_TEST_DISPLAY", SCREEN)


if __name__ == "__main__":
    sys.exit(main())
