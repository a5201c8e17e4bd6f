#!/usr/bin/python3
"""The program's Qt translations are complete: every text lupdate finds in the sources (one run of
scripts/update-translations.sh into a temporary file) has a finished translation in corvane_zh.ts
and corvane_tw.ts and an entry in corvane_en.ts, the files hold no text the sources lost, and
lrelease builds the Chinese files without an unfinished entry."""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TRANSLATIONS = os.path.join(ROOT, "core", "lang", "translations")
LRELEASE = "lrelease"
PLACEHOLDER = re.compile(r"%L?\d")


def messages(path):
    """{(context, source): translation element} of a translation source."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found[(name, message.findtext("source"))] = message.find("translation")
    return found


class TranslationsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="corvane-translations-")
        found = os.path.join(cls.folder.name, "found.ts")
        run = subprocess.run([os.path.join(ROOT, "scripts", "update-translations.sh"), "--ts", found],
                             capture_output=True, text=True, timeout=120)
        cls.lupdate_output = run.stdout + run.stderr
        cls.lupdate_status = run.returncode
        cls.found = messages(found) if run.returncode == 0 else {}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_lupdate_finds_the_texts_in_their_classes(self):
        self.assertEqual(self.lupdate_status, 0, self.lupdate_output)
        # A tr() whose class lupdate cannot place would land in a context the program never asks.
        self.assertNotIn("unknown namespace/class", self.lupdate_output)
        self.assertGreater(len(self.found), 100, "lupdate found too few texts")
        self.assertIn(("CorvaneClass", "AboutCaption"), self.found, "the about caption is asked in the form's context")

    def test_every_text_has_a_finished_chinese_translation(self):
        for language in ("zh", "tw"):
            with self.subTest(language=language):
                translated = messages(os.path.join(TRANSLATIONS, f"corvane_{language}.ts"))
                for key in self.found:
                    element = translated.get(key)
                    self.assertIsNotNone(element, f"{language}: no entry for {key}")
                    self.assertFalse(element.get("type"), f"{language}: {element.get('type')} entry for {key}")
                    self.assertTrue((element.text or "").strip(), f"{language}: empty translation of {key}")
                    self.assertNotEqual(element.text, key[1], f"{language}: the English kept for {key}")
                    self.assertEqual(sorted(PLACEHOLDER.findall(key[1])), sorted(PLACEHOLDER.findall(element.text)),
                                     f"{language}: placeholders of {key}")
                self.assertEqual(sorted(set(translated) - set(self.found)), [],
                                 f"{language}: entries the sources no longer have; run scripts/update-translations.sh")

    def test_english_gives_every_text_and_the_english_of_the_keys(self):
        english = messages(os.path.join(TRANSLATIONS, "corvane_en.ts"))
        self.assertEqual(sorted(set(self.found) - set(english)), [], "texts missing from corvane_en.ts")
        for key in [("CorvaneFrame", "MainCaption"), ("CorvaneFrame", "ToolTip"), ("CorvaneFrame", "TrayMenu_Open"),
                    ("CorvaneFrame", "TrayMenu_Exit"), ("CorvaneClass", "AboutCaption"),
                    ("BubbleDialog", "ScanQRCodeTips")]:
            with self.subTest(key=key):
                text = english[key].text or ""
                self.assertTrue(text and text != key[1], f"no English for the key {key}")

    def test_lrelease_reports_no_unfinished_entry(self):
        for language in ("en", "zh", "tw"):
            with self.subTest(language=language):
                qm = os.path.join(self.folder.name, f"{language}.qm")
                run = subprocess.run([LRELEASE, os.path.join(TRANSLATIONS, f"corvane_{language}.ts"), "-qm", qm],
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                counts = re.search(r"\((\d+) finished and (\d+) unfinished\)", run.stdout)
                self.assertIsNotNone(counts, run.stdout)
                self.assertEqual(counts.group(2), "0", run.stdout)
                self.assertNotIn("untranslated", run.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--lrelease", default=LRELEASE)
    options, rest = parser.parse_known_args()
    LRELEASE = options.lrelease
    unittest.main(argv=[sys.argv[0]] + rest)
