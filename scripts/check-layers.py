#!/usr/bin/env python3
"""Reads every #include of the tree and fails on one against the layers.

The folders depend one way: the emulated PC (platform/) at the bottom, the hosts' kit beside
it, picture/ and records/ on the PC, game/ on those, app/ on top. The one run of the program
(platform/run/) and the hosts above it reach the game only through app/program.h, and only a
host's own folder may include SDL or emscripten. Unit tests may
also use the headless host and the test kit. HACKING.md explains the why.
"""
import pathlib
import re
import sys

EMULATED_PC = "platform"
KIT = "platform/kit"
# The one way a host starts the program: above the kit, below every host.
RUN = "platform/run"
# The hosts named here have system headers of their own below; check_tree adds the rest.
HOSTS = {"platform/headless", "platform/sdl", "platform/web"}

# Who may include whom, by folder.
ALLOWED = {
    EMULATED_PC: {EMULATED_PC},
    KIT: {EMULATED_PC, KIT},
    "picture": {EMULATED_PC},
    "records": {EMULATED_PC},
    "game": {EMULATED_PC, "picture", "records"},
    "app": {EMULATED_PC, "picture", "records", "game"},
    "tools": {EMULATED_PC, KIT},
    RUN: {EMULATED_PC, KIT},
}
for host in HOSTS:
    ALLOWED[host] = {EMULATED_PC, KIT, RUN, host}
# The one header through which the run of the program, and a host, start the game.
HOST_ENTRY = "app/program.h"
# Whole-program tests, the test kit, benchmarks and fuzz targets stand above everything;
# a unit test beside its code may also use the headless host, the hosts' kit and the test kit.
ANYTHING = ("tests", "bench", "fuzz")
TEST_EXTRAS = {"platform/headless", KIT, "tests"}

SYSTEM_HEADERS = {
    "platform/sdl": re.compile(r"^(SDL[^/]*\.h|SDL2/)"),
    "platform/web": re.compile(r"^emscripten"),
}
# Who else may include a host's system headers: the window's benchmarks measure an SDL
# program of their own beside the game.
SYSTEM_HEADERS_ALSO = {"platform/sdl": {"bench"}}
# The streams bring the C++ library's whole locale machinery with them: in the browser build
# that was half the .wasm. Only what the browser never links may use them: the desktop hosts,
# the tools, the unit tests and everything above the layers.
STREAM_HEADERS = re.compile(r"^(iostream|[io]stream|[io]?[fs]stream|iomanip|locale|syncstream)$")
NATIVE_ONLY = ("platform/headless", "platform/sdl", "tools") + ANYTHING
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = ("*.cpp", "*.h")


def folder_of(path):
    """The layer folder of a repo-relative path: platform/kit, platform/sdl..., or the top."""
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) >= 3 and parts[0] == "platform":
        return "platform/" + parts[1]
    return parts[0]


def problems_in(root, rel):
    text = (root / rel).read_text(encoding="utf-8", errors="replace")
    own = folder_of(rel)
    is_test = rel.endswith("_test.cpp")
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quote, header = match.groups()
        where = f"{rel}:{number}: includes {header}"
        if quote == "<":
            for host, pattern in SYSTEM_HEADERS.items():
                allowed_here = {host} | SYSTEM_HEADERS_ALSO.get(host, set())
                if pattern.match(header) and own not in allowed_here:
                    found.append(f"{where}, which only {host}/ may include")
            if STREAM_HEADERS.match(header) and own not in NATIVE_ONLY and not is_test:
                found.append(f"{where}, which the browser build links: use <cstdio>")
            continue
        if "/" not in header:
            continue
        target = folder_of(header)
        if own in ANYTHING or target == own:
            continue
        allowed = set(ALLOWED.get(own, set()))
        if is_test:
            allowed |= TEST_EXTRAS
        if (own in HOSTS or own == RUN) and header == HOST_ENTRY:
            continue
        if target not in allowed:
            found.append(f"{where}: {own}/ may not include {target}/")
    return found


def check_tree(root):
    files = sorted(
        str(p.relative_to(root))
        for pattern in SOURCES
        for p in root.rglob(pattern)
        if not any(part.startswith("build") or part.startswith(".") for part in p.relative_to(root).parts)
    )
    # Every other folder of platform/ is a host: a new one needs no line here.
    for folder in {folder_of(f) for f in files}:
        if folder.startswith(EMULATED_PC + "/") and folder not in ALLOWED:
            ALLOWED[folder] = {EMULATED_PC, KIT, RUN, folder}
            HOSTS.add(folder)
    unknown = sorted({folder_of(f) for f in files} - set(ALLOWED) - set(ANYTHING))
    found = [f"{folder}/: a folder the layers do not know; add it to scripts/check-layers.py"
             for folder in unknown]
    for rel in files:
        found += problems_in(root, rel)
    return files, found


def self_test():
    """The check itself: a small tree with one include of each wrong kind, and fine ones."""
    import tempfile
    tree = {
        "game/ok.cpp": '#include "platform/screen.h"\n#include "records/high_score.h"\n',
        "game/up.cpp": '#include "app/menus.h"\n',
        "platform/kit_down.cpp": '#include "platform/kit/frame_image.h"\n',
        "platform/kit/run.cpp": '#include "app/program.h"\n',
        "platform/run/ok.cpp": '#include "app/program.h"\n#include "platform/kit/keys.h"\n',
        "platform/run/host_inside.cpp": '#include "platform/sdl/sdl_host.h"\n',
        "platform/sdl/runs.cpp": '#include "platform/run/run_end.h"\n',
        "platform/kit/menus_too.cpp": '#include "app/menus.h"\n',
        "records/window.cpp": "#include <SDL.h>\n",
        "bench/floor.cpp": "#include <SDL.h>\n",
        "tests/window.cpp": "#include <SDL.h>\n",
        "platform/sdl/ok.cpp": '#include <SDL.h>\n#include "app/program.h"\n',
        "platform/sdl/game_inside.cpp": '#include "game/game.h"\n',
        "app/browser.cpp": "#include <emscripten/emscripten.h>\n",
        "game/beside_test.cpp": '#include "platform/headless/headless_host.h"\n',
        "records/told.cpp": "#include <cstdio>\n#include <iostream>\n",
        "platform/web/told.cpp": "#include <sstream>\n",
        "platform/sdl/told.cpp": "#include <iostream>\n#include <fstream>\n",
        "attic/lost.cpp": "",
    }
    expected = {
        "game/up.cpp:1", "platform/kit_down.cpp:1", "platform/kit/menus_too.cpp:1",
        "platform/kit/run.cpp:1", "platform/run/host_inside.cpp:1",
        "records/window.cpp:1", "tests/window.cpp:1",
        "platform/sdl/game_inside.cpp:1", "app/browser.cpp:1", "attic/",
        "records/told.cpp:2", "platform/web/told.cpp:1",
    }
    with tempfile.TemporaryDirectory() as temp:
        root = pathlib.Path(temp)
        for rel, text in tree.items():
            (root / rel).parent.mkdir(parents=True, exist_ok=True)
            (root / rel).write_text(text)
        _, found = check_tree(root)
    reported = {line.split(":")[0] + ":" + line.split(":")[1] if ":" in line else line
                for line in found}
    reported = {r if not r.startswith("attic/") else "attic/" for r in reported}
    if reported != expected:
        print("check-layers self-test: expected", sorted(expected), "got", sorted(reported))
        return 1
    print(f"check-layers self-test: all {len(expected)} wrong includes caught, none else")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    files, found = check_tree(root)
    for line in found:
        print(line)
    print(f"check-layers: {len(files)} files, {len(found)} against the layers")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
