#!/usr/bin/python3
"""The layer check: which folder may include or link which.

  layercheck.py includes ROOT
      Reads every #include of the tree's C++ files and reports each forbidden
      edge as FILE:LINE: reason.
  layercheck.py symbols LAYER=ARCHIVE...
      Reads the static libraries with nm and reports every symbol a library
      needs that a library not below it defines.

Both exit 1 when they report anything, 0 otherwise.
"""
import os
import re
import subprocess
import sys

LOWER = ("plat", "kit", "lib", "res")
UPPER = ("view", "document", "shell", "editor", "sitebox")
OURS = LOWER + UPPER + ("tests", "bench")

# The folders of our own headers each lower folder may include.
LOWER_MAY_INCLUDE = {
    "plat": {"plat"},
    "kit": {"kit", "plat"},
    "lib": {"lib", "kit", "plat"},
    "res": {"res", "kit"},
}
# Which libraries lie below which, for the symbol check: a library may use
# what those below it define, never what one above or beside it defines.
BELOW = {
    "plat": set(),
    "kit": {"plat"},
    "lib": {"kit", "plat"},
    "res": {"kit", "plat"},
    "view": {"lib", "res", "kit", "plat"},
    "program": {"view", "lib", "res", "kit", "plat"},
}

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's headers: <QWidget>, <QtCore/qstring.h>, <qpa/...>, <qstring.h>.
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9_]*|Qt[A-Za-z]+/.*|qpa/.*|q[a-z0-9_]+\.h)$")


def is_test_driver(path):
    return path.startswith("kit/test_driver.")


def qt_allowed(path):
    top = path.split("/")[0]
    return top in ("kit", "bench") or path.startswith("tests/kit/")


def our_header(rel, target, quoted):
    """The tree path of an included header of ours, or None for a system one."""
    first = target.split("/")[0]
    if first in OURS:
        return target
    if quoted:
        # A quoted name beside the including file; such an include could
        # otherwise slip past the rules.
        return os.path.normpath(os.path.join(os.path.dirname(rel), target))
    return None


def forbidden(rel, header):
    """Why the file at rel may not include our header, or None when it may."""
    parts = rel.split("/")
    top = parts[0]
    htop = header.split("/")[0]
    if htop not in OURS:
        return "includes %s, which is no header of the tree's folders" % header
    if top in LOWER:
        if htop in UPPER:
            return "%s/ is below the upper folders but includes %s" % (top, header)
        if htop not in LOWER_MAY_INCLUDE[top]:
            return "%s/ may include only %s/ but includes %s" % (
                top, "/, ".join(sorted(LOWER_MAY_INCLUDE[top])), header)
        if is_test_driver(header) and not is_test_driver(rel):
            return "only tests use the kit's test driver, but this includes %s" % header
        return None
    if top in UPPER:
        return upper_forbidden(top, header, "%s/" % top)
    if top == "tests":
        folder = parts[1] if len(parts) > 2 else ""
        if folder in ("support", "fuzz"):
            return None
        if htop == "tests":
            if header.startswith("tests/support/") or header.startswith("tests/%s/" % folder):
                return None
            return "tests/%s may include only tests/support and its own tests' headers, not %s" % (
                folder, header)
        if folder in LOWER:
            allowed = LOWER_MAY_INCLUDE[folder]
            if is_test_driver(header) and "kit" in allowed:
                return None
            if htop not in allowed:
                return "tests/%s may include only %s/ but includes %s" % (
                    folder, "/, ".join(sorted(allowed)), header)
            return None
        if folder in UPPER:
            if is_test_driver(header):
                return None
            return upper_forbidden(folder, header, "tests/%s" % folder)
        return "tests/%s is no test folder of a source folder, but includes %s" % (folder, header)
    if top == "bench":
        return None
    return "%s lies in no layer of the tree" % rel


def upper_forbidden(folder, header, who):
    htop = header.split("/")[0]
    # The page view engine stands below the other upper folders, as the
    # library does below the shell (its tests show pages of the program).
    if who == "view/" and htop in UPPER and htop != "view":
        return "view/ stands below the other upper folders but includes %s" % header
    if htop == folder or htop in LOWER:
        if is_test_driver(header):
            return "only tests use the kit's test driver, but %s includes %s" % (who, header)
        return None
    if htop in UPPER:
        if header == "%s/services.h" % htop:
            return None
        return "%s may include only %s/services.h of %s/, not %s" % (who, htop, htop, header)
    return "%s may not include %s" % (who, header)


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            # Build trees and the repository's own data are no source.
            dirnames[:] = [d for d in dirnames if not d.startswith(("build", "."))]
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.normpath(os.path.join(rel_dir, name))


def check_includes(root):
    problems = []
    files = edges = 0
    for rel in source_files(root):
        files += 1
        with open(os.path.join(root, rel), encoding="latin-1") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                edges += 1
                quoted, target = m.group(1) == '"', m.group(2).strip()
                if QT_HEADER.match(target):
                    if not qt_allowed(rel):
                        problems.append("%s:%d: Qt's header %s outside kit/ (and its tests and the benchmarks)"
                                        % (rel, number, target))
                    continue
                header = our_header(rel, target, quoted)
                if header is None:
                    continue
                why = forbidden(rel, header)
                if why:
                    problems.append("%s:%d: %s" % (rel, number, why))
    return problems, files, edges


def symbols(archive, defined):
    """The external symbols the archive defines (or needs, when not defined)."""
    flag = "--defined-only" if defined else "--undefined-only"
    out = subprocess.run(["nm", flag, archive], check=True, capture_output=True, text=True).stdout
    found = set()
    for line in out.splitlines():
        fields = line.split()
        if defined and len(fields) == 3 and fields[1] in "TDBR":
            found.add(fields[2])
        elif not defined and len(fields) == 2 and fields[0] == "U":
            found.add(fields[1])
    return found


def check_symbols(archives):
    defined = {layer: symbols(path, True) for layer, path in archives.items()}
    problems = []
    for layer, path in archives.items():
        needed = symbols(path, False)
        for other in archives:
            if other == layer or other in BELOW[layer]:
                continue
            for name in sorted(needed & defined[other]):
                problems.append("%s: %s needs %s, which %s defines" % (path, layer, name, other))
    return problems


def main(argv):
    if len(argv) >= 2 and argv[1] == "includes" and len(argv) == 3:
        problems, files, edges = check_includes(argv[2])
        for p in problems:
            print(p)
        if not problems:
            print("layer check: %d includes in %d files, none forbidden" % (edges, files))
        return 1 if problems else 0
    if len(argv) >= 3 and argv[1] == "symbols":
        archives = {}
        for arg in argv[2:]:
            layer, _, path = arg.partition("=")
            if layer not in BELOW or not path:
                print("unknown layer or missing archive: %s" % arg)
                return 2
            archives[layer] = path
        problems = check_symbols(archives)
        for p in problems:
            print(p)
        if not problems:
            print("symbol check: no library needs a symbol from one not below it")
        return 1 if problems else 0
    print(__doc__.strip())
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
