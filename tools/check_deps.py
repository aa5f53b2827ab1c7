#!/usr/bin/env python3
"""Keeps the library graph a clean stack.

Reads CMake's own description of the build (the file API's code model) and
the quoted #include lines of every library's sources and headers, then fails
when
  - the include graph between library targets has a cycle,
  - a file under a lower layer (engine/, platform/) includes a game folder,
  - a library includes another library's header without linking it
    (directly or through its link dependencies),
  - a library declares a direct link to another of our libraries that none
    of its files includes (a dependency in name only).

Usage: check_deps.py BUILD_DIR [--source DIR]
BUILD_DIR must have been configured by CMake; the script adds the file-API
query and re-runs the configure step, which is quick.
"""

import argparse
import json
import os
import re
import subprocess
import sys
from collections import defaultdict

LOWER_LAYERS = ("engine/", "platform/")
GAME_FOLDERS = ("core/", "combat/", "ui/", "net/", "player/", "services/", "script/",
                "host/", "tools/", "demo/")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_EXT = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc", ".inl", ".def")
COMPILED_EXT = (".c", ".cc", ".cpp")


def load_codemodel(build):
    query = os.path.join(build, ".cmake", "api", "v1", "query")
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, "codemodel-v2"), "a").close()
    subprocess.run(["cmake", build], check=True, stdout=subprocess.DEVNULL)
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index = sorted(f for f in os.listdir(reply) if f.startswith("index-"))[-1]
    with open(os.path.join(reply, index)) as f:
        idx = json.load(f)
    cm_file = idx["reply"]["codemodel-v2"]["jsonFile"]
    with open(os.path.join(reply, cm_file)) as f:
        cm = json.load(f)
    source_root = cm["paths"]["source"]
    targets = {}
    config = cm["configurations"][0]
    for t in config["targets"]:
        with open(os.path.join(reply, t["jsonFile"])) as f:
            targets[t["id"]] = json.load(f)
    return source_root, targets


def load_direct_links(build):
    out = os.path.join(build, "check_deps", "graph.dot")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    subprocess.run(["cmake", "--graphviz=" + out, build], check=True, stdout=subprocess.DEVNULL)
    links = defaultdict(set)
    edge = re.compile(r'^\s*"node\d+" -> "node\d+".*// (\S+) -> (\S+)\s*$')
    with open(out) as f:
        for line in f:
            m = edge.match(line)
            if m:
                links[m.group(1)].add(m.group(2))
    return links


def is_ours(path):
    return not path.startswith("/") and not path.startswith("build")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--source", help="source root (default: from the code model)")
    args = ap.parse_args()

    source_root, targets = load_codemodel(args.build)
    if args.source:
        source_root = os.path.abspath(args.source)

    libs = {}  # id -> target json, our static libraries only
    for tid, t in targets.items():
        if t["type"] != "STATIC_LIBRARY":
            continue
        src_dir = t["paths"]["source"]
        if not is_ours(src_dir) or src_dir.startswith("tests") or src_dir.startswith("bench"):
            continue
        libs[tid] = t
    name_of = {tid: t["name"] for tid, t in libs.items()}

    # Which library owns which folder: the folders of its sources, then the
    # folder of its CMakeLists.txt for header-only folders beneath it.
    dir_owner = {}
    cmake_dir_owner = {}
    for tid, t in libs.items():
        cmake_dir_owner.setdefault(t["paths"]["source"], tid)
        for s in t.get("sources", []):
            p = s["path"]
            if os.path.isabs(p) or not p.endswith(SOURCE_EXT):
                continue
            dir_owner.setdefault(os.path.dirname(p), tid)

    def owner(rel):
        d = os.path.dirname(rel)
        if d in dir_owner:
            return dir_owner[d]
        while True:
            if d in cmake_dir_owner:
                return cmake_dir_owner[d]
            if not d:
                return None
            d = os.path.dirname(d)

    # Every file of ours under the folders the libraries own: the sources a
    # library compiles, and the headers beside them. A source file that no
    # library compiles (a compile-only check, a generator) is nobody's.
    compiled = {}
    for tid, t in libs.items():
        for src in t.get("sources", []):
            if not os.path.isabs(src["path"]):
                compiled[src["path"]] = tid
    files = defaultdict(set)  # lib id -> rel paths
    def claim(rel):
        if rel.endswith(COMPILED_EXT):
            o = compiled.get(rel)
        else:
            o = owner(rel)
        if o is not None:
            files[o].add(rel)

    for d in set(dir_owner) | set(cmake_dir_owner):
        for base, _dirs, fs in os.walk(os.path.join(source_root, d)):
            for f in fs:
                if f.endswith(SOURCE_EXT):
                    claim(os.path.relpath(os.path.join(base, f), source_root))

    errors = []
    edges = defaultdict(dict)  # a -> b -> example "file: include"
    for tid, rels in files.items():
        for rel in sorted(rels):
            with open(os.path.join(source_root, rel), errors="replace") as f:
                text = f.read()
            for inc in INCLUDE_RE.findall(text):
                if not os.path.exists(os.path.join(source_root, inc)):
                    continue  # relative to its own folder or generated: not a library edge
                if rel.startswith(LOWER_LAYERS) and inc.startswith(GAME_FOLDERS):
                    errors.append(f"layer: {rel} includes game code {inc}")
                other = owner(inc)
                if other is None or other == tid:
                    continue
                edges[tid].setdefault(other, f"{rel}: #include \"{inc}\"")

    # Cycles (Tarjan's strongly connected components).
    index = {}
    low = {}
    stack = []
    on_stack = set()
    sccs = []
    counter = [0]

    def strong(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                strong(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                sccs.append(comp)

    sys.setrecursionlimit(10000)
    for v in sorted(libs, key=lambda x: name_of[x]):
        if v not in index:
            strong(v)
    for comp in sccs:
        names = sorted(name_of[c] for c in comp)
        errors.append("cycle between " + ", ".join(names) + ":")
        members = set(comp)
        for a in sorted(comp, key=lambda x: name_of[x]):
            for b, why in sorted(edges.get(a, {}).items(), key=lambda x: name_of[x[0]]):
                if b in members:
                    errors.append(f"    {name_of[a]} -> {name_of[b]}  ({why})")

    # Declared link dependencies against the include edges. The code model
    # lists a static library's dependencies transitively; CMake's graph
    # output has the direct ones as written in the CMake files.
    declared = load_direct_links(args.build)
    id_of = {t["name"]: tid for tid, t in libs.items()}
    direct = {}
    for tid in libs:
        direct[tid] = {id_of[n] for n in declared.get(name_of[tid], ()) if n in id_of}
    # Interface targets (bundles of external packages) pass our libraries on.
    via = {n: ds for n, ds in declared.items() if n not in id_of}

    def closure(tid):
        seen = set()
        todo = list(declared.get(name_of[tid], ()))
        names = set()
        while todo:
            n = todo.pop()
            if n in names:
                continue
            names.add(n)
            if n in id_of:
                seen.add(id_of[n])
            todo.extend(declared.get(n, ()) if n in id_of else via.get(n, ()))
        return seen

    for tid in sorted(libs, key=lambda x: name_of[x]):
        reach = closure(tid)
        for other, why in sorted(edges.get(tid, {}).items(), key=lambda x: name_of[x[0]]):
            if other not in reach:
                errors.append(f"undeclared: {name_of[tid]} uses {name_of[other]} without linking it ({why})")
        used = set(edges.get(tid, {}))
        for d in sorted(direct[tid], key=lambda x: name_of[x]):
            # A dependency counts as real when this library includes it, or
            # when either side has no files of ours (a bundle of external
            # sources or packages).
            if d not in used and files.get(tid) and files.get(d):
                errors.append(f"unused: {name_of[tid]} links {name_of[d]} but includes none of its headers")

    if errors:
        print("check_deps: the library graph is not a clean stack", file=sys.stderr)
        for e in errors:
            print("  " + e, file=sys.stderr)
        return 1
    print(f"check_deps: {len(libs)} libraries, {sum(len(e) for e in edges.values())} include edges, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
