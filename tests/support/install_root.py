"""An installation root as the installer leaves it, for the launcher's and the repair program's
tests: version folders "Corvane_a.b.c.d" holding Corvane and CorvaneService (files that carry the
product version marker), the launcher copied to CorvaneLauncher/CorvaneLauncher, and the recording
elevation command that the end-to-end tests use (it records its arguments, then execs them). Each
installation has its own machine root, $XDG_CONFIG_DIRS and home."""

import configparser
import os
import shutil
import tempfile

MARKER = b"CORVANE-PRODUCT-VERSION:"


def parse_exec(value):
    """The argument vector of a desktop entry's Exec value: the value's escapes first, then the
    quoting of the Exec key, then the doubled "%"."""
    text = value.replace("\\\\", "\\")
    argv, word, quoted, in_word, i = [], "", False, False, 0
    while i < len(text):
        c = text[i]
        if quoted and c == "\\" and i + 1 < len(text):
            word += text[i + 1]
            i += 2
            continue
        if c == '"':
            quoted, in_word = not quoted, True
        elif c == " " and not quoted:
            if in_word:
                argv.append(word)
            word, in_word = "", False
        else:
            word, in_word = word + c, True
        i += 1
    if in_word:
        argv.append(word)
    return [a.replace("%%", "%") for a in argv]


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser


def section(path, name):
    """One section of an INI file as a dict; None when the file is missing."""
    return dict(read_ini(path)[name]) if os.path.exists(path) else None


def listing(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


class InstallRoot:
    """The folders of one case below a fresh temporary folder; `name` is the installation root's
    own name (Chinese, with a blank, so that quoting and conversions are exercised)."""

    def __init__(self, launcher, name="课堂 软件"):
        self.base = tempfile.mkdtemp(prefix="corvane-launcher-")
        os.chmod(self.base, 0o755)
        self.root = os.path.join(self.base, name)
        self.system = os.path.join(self.base, "system")
        self.xdg_dirs = os.path.join(self.base, "xdg")
        self.home = os.path.join(self.base, "家")
        self.config_home = os.path.join(self.home, ".config")
        for folder in (self.root, self.system, self.xdg_dirs, self.home):
            os.makedirs(folder, mode=0o755)
            os.chmod(folder, 0o755)
        self.elevate_args = os.path.join(self.base, "elevate.args")
        self.elevate = os.path.join(self.base, "elevate")
        with open(self.elevate, "w") as f:
            f.write(f'#!/bin/sh\necho "$@" >> \'{self.elevate_args}\'\nexec "$@"\n')
        os.chmod(self.elevate, 0o755)
        self.launcher = os.path.join(self.root, "CorvaneLauncher", "CorvaneLauncher")
        self.install_program(launcher, self.launcher)
        self.env = dict(os.environ)
        for variable in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SUDO_UID", "PKEXEC_UID"):
            self.env.pop(variable, None)
        self.env.update({"CORVANE_SYSTEM_ROOT": self.system, "XDG_CONFIG_DIRS": self.xdg_dirs + ":/etc/xdg",
                         "HOME": self.home, "XDG_CONFIG_HOME": self.config_home})

    def close(self):
        shutil.rmtree(self.base, ignore_errors=True)

    def install_program(self, source, path):
        """A copy of `source` at `path` (its own folder finds its configuration beside it), set to
        take the recording elevation command."""
        os.makedirs(os.path.join(os.path.dirname(path), "corvane"), exist_ok=True)
        shutil.copy2(source, path)
        with open(os.path.join(os.path.dirname(path), "corvane", "config.ini"), "w") as f:
            f.write(f"[GENERAL]\nElevationCommand={self.elevate}\n")

    def add_version(self, version, folder=None, names=("Corvane", "CorvaneService")):
        """A version folder (by default "Corvane_<version>") with programs that carry `version`."""
        folder = os.path.join(self.root, folder or "Corvane_" + version)
        os.makedirs(folder, exist_ok=True)
        for name in names:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"\x7fELF-ish\0" + MARKER + version.encode() + b"\0")
            os.chmod(os.path.join(folder, name), 0o755)
        return folder

    def task(self, name):
        """The task's record as a dict, or None."""
        return section(os.path.join(self.system, "tasks", name + ".task"), "Task")

    def tasks(self):
        return listing(os.path.join(self.system, "tasks"))

    def autostart(self, name):
        return section(os.path.join(self.xdg_dirs, "autostart", name + ".desktop"), "Desktop Entry")

    def autostart_files(self):
        return listing(os.path.join(self.xdg_dirs, "autostart"))

    def setting_file(self):
        return os.path.join(self.config_home, "Tavix", "Corvane", "config.ini")

    def elevations(self):
        try:
            with open(self.elevate_args, encoding="utf-8") as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []
