"""Fails when a built library or program instantiates std::codecvt<wchar_t, char, ...>.

That facet is how std::filesystem's wide conversions (path::wstring(), a path made from a
std::wstring) and std::wstring_convert reach the process locale, which this program never sets: in
the classic locale they throw for any non-ASCII character. Text goes through platform::TextCodec
instead. Usage: no_locale_conversion.py <build folder>"""

import mmap
import os
import subprocess
import sys

# The mangled spelling of std::codecvt<wchar_t, ...>, as the symbol table holds it.
FACET = b"7codecvtIw"
ELF_MAGIC = b"\x7fELF"
ARCHIVE_MAGIC = b"!<arch>\n"
# Static libraries, shared libraries, programs and test programs.
FOLDERS = ("archive", "lib", "bin", "tests")


def built_files(build):
    for folder in FOLDERS:
        path = os.path.join(build, folder)
        for name in sorted(os.listdir(path)) if os.path.isdir(path) else []:
            file = os.path.join(path, name)
            if os.path.isfile(file) and not os.path.islink(file):
                yield file


def names_facet(path):
    """Whether `path`, a static library or an ELF file, names the facet; None for other files.
    A plain search of the bytes: far faster than listing the symbols of every file."""
    with open(path, "rb") as file:
        magic = file.read(8)
        if not (magic.startswith(ELF_MAGIC) or magic == ARCHIVE_MAGIC) or os.fstat(file.fileno()).st_size == 0:
            return None
        with mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as data:
            return data.find(FACET) >= 0


def symbols(path):
    """The symbols of `path` that name the facet, demangled, each with its object file."""
    listing = subprocess.run(["nm", "-A", "-C", path], capture_output=True, text=True, errors="replace")
    return sorted({line for line in listing.stdout.splitlines() if "codecvt<wchar_t" in line})


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: no_locale_conversion.py <build folder>")
    checked = 0
    offenders = []
    for path in built_files(sys.argv[1]):
        found = names_facet(path)
        if found is not None:
            checked += 1
            if found:
                offenders.append(path)
    if checked == 0:
        sys.exit("nothing built to check in " + sys.argv[1])
    if offenders:
        print("These convert wide text through the process locale (std::codecvt<wchar_t>), which throws for "
              "non-ASCII text here; convert with platform::TextCodec:")
        for path in offenders:
            print(path)
            for line in symbols(path)[:10]:
                print("  " + line)
        sys.exit(1)
    print("%d libraries and programs checked: none converts wide text through the locale" % checked)


if __name__ == "__main__":
    main()
