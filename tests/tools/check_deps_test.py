#!/usr/bin/env python3
"""Runs tools/check_deps.py on tiny CMake projects made here, one per case."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv[1]
CMAKE = sys.argv[2]

# Two engine libraries and one game library, stacked: eng_top -> eng_low,
# game -> eng_top.
BASE = {
    "engine/low/low.h": "#pragma once\nint low();\n",
    "engine/low/low.cpp": '#include "engine/low/low.h"\nint low() { return 1; }\n',
    "engine/top/top.h": "#pragma once\nint top();\n",
    "engine/top/top.cpp": '#include "engine/top/top.h"\n#include "engine/low/low.h"\nint top() { return low(); }\n',
    "core/game.h": "#pragma once\nint game();\n",
    "core/game.cpp": '#include "core/game.h"\n#include "engine/top/top.h"\nint game() { return top(); }\n',
}
LISTS = """cmake_minimum_required(VERSION 3.20)
project(planted CXX)
add_library(eng_low STATIC engine/low/low.cpp)
add_library(eng_top STATIC engine/top/top.cpp)
target_link_libraries(eng_top PUBLIC eng_low {top_extra})
add_library(game STATIC core/game.cpp)
target_link_libraries(game PUBLIC {game_links})
target_include_directories(eng_low PUBLIC ${{CMAKE_SOURCE_DIR}})
"""


def run_case(files=None, top_extra="", game_links="eng_top"):
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        tree = dict(BASE)
        tree.update(files or {})
        for rel, text in tree.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write(LISTS.format(top_extra=top_extra, game_links=game_links))
        build = os.path.join(root, "build")
        subprocess.run([CMAKE, "-S", src, "-B", build], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        r = subprocess.run([sys.executable, CHECK, build], capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr


class CheckDeps(unittest.TestCase):
    def test_clean_stack_passes(self):
        code, out = run_case()
        self.assertEqual(code, 0, out)
        self.assertIn("no cycle", out)

    def test_planted_cycle_fails_and_names_the_include(self):
        code, out = run_case(
            files={"engine/low/low.cpp": '#include "engine/low/low.h"\n#include "engine/top/top.h"\n'
                                         "int low() { return 1; }\n"},
            top_extra="")
        self.assertEqual(code, 1, out)
        self.assertIn("cycle between eng_low, eng_top", out)
        self.assertIn('eng_low -> eng_top  (engine/low/low.cpp: #include "engine/top/top.h")', out)

    def test_engine_including_game_code_fails(self):
        code, out = run_case(
            files={"engine/top/top.cpp": '#include "engine/top/top.h"\n#include "engine/low/low.h"\n'
                                         '#include "core/game.h"\nint top() { return low(); }\n'})
        self.assertEqual(code, 1, out)
        self.assertIn("layer: engine/top/top.cpp includes game code core/game.h", out)

    def test_include_without_link_fails(self):
        code, out = run_case(game_links="eng_low")
        self.assertEqual(code, 1, out)
        self.assertIn("undeclared: game uses eng_top without linking it", out)

    def test_link_without_include_fails(self):
        code, out = run_case(game_links="eng_top eng_low")
        self.assertEqual(code, 1, out)
        self.assertIn("unused: game links eng_low but includes none of its headers", out)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=1)
