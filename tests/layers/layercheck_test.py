#!/usr/bin/python3
"""The layer check finds a forbidden edge planted in a small fixture tree and
names its file and line, and lets the allowed edges pass."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layercheck  # noqa: E402

# A tree that keeps the rules: every kind of allowed edge once.
GOOD_TREE = {
    "plat/tick.h": "#pragma once\n#include <cstdint>\n",
    "kit/win.h": '#pragma once\n#include "plat/tick.h"\n',
    "kit/win.cpp": '#include "kit/win.h"\n#include <QWidget>\n#include <QtGui/qimage.h>\n',
    "kit/test_driver.h": '#pragma once\n#include "kit/win.h"\n',
    "lib/store.h": '#pragma once\n#include "kit/win.h"\n#include "plat/tick.h"\n',
    "lib/xlocal/names.cpp": '#include "lib/store.h"\n',
    "res/strings.cpp": '#include "kit/win.h"\n',
    "view/services.h": '#pragma once\n#include "view/layout.h"\n',
    "view/layout.h": '#pragma once\n#include "lib/store.h"\n',
    "shell/app.cpp": '#include "view/services.h"\n#include "res/strings.h"\n#include "shell/app.h"\n',
    "tests/kit/win_test.cpp": '#include "kit/test_driver.h"\n#include <QImage>\n#include "tests/support/tempfolder.h"\n',
    "tests/kit/canvas.h": '#pragma once\n',
    "tests/kit/draw_test.cpp": '#include "tests/kit/canvas.h"\n',
    "tests/lib/store_test.cpp": '#include "lib/store.h"\n#include "kit/test_driver.h"\n',
    "tests/shell/app_test.cpp": '#include "shell/app.h"\n#include "view/services.h"\n#include "lib/store.h"\n',
    "tests/support/dump.cpp": '#include "view/layout.h"\n',
    "tests/fuzz/fuzz_store.cpp": '#include "lib/store.h"\n#include "tests/support/dump.h"\n',
    "bench/layout.cpp": '#include "view/layout.h"\n#include <QImageReader>\n',
    "build/asan/gen.cpp": '#include "shell/app.h"\n',  # build trees are not read
}

# Each case adds one file to the good tree: (path, text, the report expected
# or None when the edge is allowed).
CASES = [
    ("lib/gif.cpp", '#include <cstdio>\n\n#include "shell/app.h"\n',
     "lib/gif.cpp:3: lib/ is below the upper folders but includes shell/app.h"),
    ("plat/window.cpp", '#include "kit/win.h"\n',
     "plat/window.cpp:1: plat/ may include only plat/ but includes kit/win.h"),
    ("kit/mem.cpp", '#include "lib/store.h"\n',
     "kit/mem.cpp:1: kit/ may include only kit/, plat/ but includes lib/store.h"),
    ("res/menus.cpp", '#include "lib/store.h"\n',
     "res/menus.cpp:1: res/ may include only kit/, res/ but includes lib/store.h"),
    ("lib/image.cpp", '#include <QImage>\n',
     "lib/image.cpp:1: Qt's header QImage outside kit/ (and its tests and the benchmarks)"),
    ("shell/draw.cpp", '#include <QtGui/qpainter.h>\n',
     "shell/draw.cpp:1: Qt's header QtGui/qpainter.h outside kit/ (and its tests and the benchmarks)"),
    ("tests/lib/img_test.cpp", '#include <QImage>\n',
     "tests/lib/img_test.cpp:1: Qt's header QImage outside kit/ (and its tests and the benchmarks)"),
    ("shell/page.cpp", '#include "view/services.h"\n#include "view/layout.h"\n',
     "shell/page.cpp:2: shell/ may include only view/services.h of view/, not view/layout.h"),
    ("tests/shell/page_test.cpp", '#include "view/layout.h"\n',
     "tests/shell/page_test.cpp:1: tests/shell may include only view/services.h of view/, not view/layout.h"),
    ("lib/crud.cpp", '#include "kit/test_driver.h"\n',
     "lib/crud.cpp:1: only tests use the kit's test driver, but this includes kit/test_driver.h"),
    ("tests/plat/tick_test.cpp", '#include "kit/win.h"\n',
     "tests/plat/tick_test.cpp:1: tests/plat may include only plat/ but includes kit/win.h"),
    ("tests/lib/dump_test.cpp", '#include "tests/kit/canvas.h"\n',
     "tests/lib/dump_test.cpp:1: tests/lib may include only tests/support and its own tests' headers,"
     " not tests/kit/canvas.h"),
    # A name beside the file is read as the file beside it.
    ("lib/http.cpp", '#include "../shell/app.h"\n',
     "lib/http.cpp:1: lib/ is below the upper folders but includes shell/app.h"),
    ("lib/sock.cpp", '  #  include "shell/app.h" // spaced out\n',
     "lib/sock.cpp:1: lib/ is below the upper folders but includes shell/app.h"),
    ("tools/gen.cpp", '#include <cstdio>\n', None),  # system headers are anyone's
    ("tools/make.cpp", '#include "lib/store.h"\n',
     "tools/make.cpp:1: tools/make.cpp lies in no layer of the tree"),
    ("sitebox/graph.cpp", '#include "shell/services.h"\n#include "lib/xlocal/names.h"\n', None),
    # The page view engine includes no other upper folder, not even its
    # services; its tests show the program's pages.
    ("view/print.cpp", '#include "view/services.h"\n#include "shell/services.h"\n',
     "view/print.cpp:2: view/ stands below the other upper folders but includes shell/services.h"),
    ("view/imagecache.cpp", '#include "document/services.h"\n',
     "view/imagecache.cpp:1: view/ stands below the other upper folders but includes document/services.h"),
    ("tests/view/print_test.cpp", '#include "view/services.h"\n#include "document/services.h"\n', None),
    ("tests/fuzz/fuzz_layout.cpp", '#include "view/layout.h"\n', None),
]


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


class IncludeCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        plant(self.root, GOOD_TREE)

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_a_tree_that_keeps_the_rules_passes(self):
        problems, files, edges = layercheck.check_includes(self.root)
        self.assertEqual(problems, [])
        self.assertEqual(files, len(GOOD_TREE) - 1)

    def test_each_planted_edge_is_named_by_file_and_line(self):
        for path, text, expected in CASES:
            with self.subTest(path=path):
                plant(self.root, {path: text})
                problems, _, _ = layercheck.check_includes(self.root)
                os.remove(os.path.join(self.root, path))
                self.assertEqual(problems, [expected] if expected else [])

    def test_the_command_fails_on_a_bad_edge_and_prints_it(self):
        plant(self.root, {"kit/bad.cpp": '#include "shell/app.h"\n'})
        run = subprocess.run([sys.executable, layercheck.__file__, "includes", self.root],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("kit/bad.cpp:1: kit/ is below the upper folders but includes shell/app.h", run.stdout)


@unittest.skipUnless(shutil.which("cc") and shutil.which("ar") and shutil.which("nm"), "needs cc, ar and nm")
class SymbolCheck(unittest.TestCase):
    """Two small archives: the library's calls one routine of its own layer,
    and one routine the program defines."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def archive(self, name, source):
        c = os.path.join(self.dir, name + ".c")
        o = os.path.join(self.dir, name + ".o")
        a = os.path.join(self.dir, "lib%s.a" % name)
        with open(c, "w") as f:
            f.write(source)
        subprocess.run(["cc", "-c", c, "-o", o], check=True)
        subprocess.run(["ar", "rcs", a, o], check=True)
        return a

    def test_a_library_that_needs_the_program_is_caught(self):
        kit = self.archive("kit", "int kit_size(void) { return 1; }\n")
        lib = self.archive("lib", "int kit_size(void);\nint app_home(void);\n"
                           "int lib_open(void) { return kit_size() + app_home(); }\n")
        program = self.archive("program", "int lib_open(void);\nint app_home(void) { return lib_open(); }\n")
        problems = layercheck.check_symbols({"kit": kit, "lib": lib, "program": program})
        self.assertEqual(problems, ["%s: lib needs app_home, which program defines" % lib])

    def test_a_view_that_calls_the_shell_is_caught(self):
        lib = self.archive("lib", "int lib_open(void) { return 1; }\n")
        view = self.archive("view", "int lib_open(void);\nint shell_status(void);\n"
                            "int view_paint(void) { return lib_open() + shell_status(); }\n")
        program = self.archive("program", "int view_paint(void);\nint shell_status(void) { return view_paint(); }\n")
        problems = layercheck.check_symbols({"lib": lib, "view": view, "program": program})
        self.assertEqual(problems, ["%s: view needs shell_status, which program defines" % view])

    def test_calls_down_only_pass(self):
        kit = self.archive("kit", "int kit_size(void) { return 1; }\n")
        program = self.archive("program", "int kit_size(void);\nint app_home(void) { return kit_size(); }\n")
        self.assertEqual(layercheck.check_symbols({"kit": kit, "program": program}), [])


if __name__ == "__main__":
    unittest.main()
