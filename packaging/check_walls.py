#!/usr/bin/env python3
"""The walls between the project's rooms: every #include "..." of the sources
and the tests, against the one table of which room may include which.

    packaging/check_walls.py [ROOT]

ROOT (by default the checkout) is read as the project's tree: its files are
those git lists there, or, outside a git checkout, every file under it. An
include is found as the compiler finds it: beside the including file, then
(for a file under tests/) under tests/, then under ROOT. Each include that
crosses a wall, or is found nowhere, is one line on standard output
("FILE:LINE: ..."); the status is 1 when there is any, 0 otherwise, 2 for a
usage error.
"""

import os
import re
import subprocess
import sys

# The layers of the program, lowest first: each room and the rooms right
# below it. A room may include itself and every room below it, through any
# number of layers. A room inside another (a folder of a folder) is its own
# room; a file belongs to the longest room its path begins with.
LAYERS = {
    "recio": [],
    "place": ["recio"],
    "commit": ["place"],
    "bank": ["commit"],
    "texts": ["bank"],
    "dialogue": ["texts"],
    "pelbank/formats": ["bank"],
    "pelbank/planner": ["pelbank/formats"],
    "pelbank": ["pelbank/planner", "texts"],
}

# The folders beside the layers, each with the rooms it may include besides
# itself: a layer named here brings the layers below it, any other room
# itself alone. The tests of a layer see that layer and tests/support, as
# each test program links its layer's library and the support library; the
# end-to-end tests link texts/ for the few sequences of a save they set up
# and the programs' lines they compare.
USERS = {
    "fuzz": ["pelbank/planner"],
    "bench": [],
    "tests/support": ["bank"],
    "tests/faultinject": [],
    "tests/recio": ["recio", "tests/support"],
    "tests/place": ["place", "tests/support"],
    "tests/commit": ["commit", "tests/support"],
    "tests/bank": ["bank", "tests/support"],
    "tests/texts": ["texts", "tests/support"],
    "tests/dialogue": ["dialogue", "tests/support"],
    "tests/pelbank": ["pelbank", "tests/support"],
    "tests/e2e": ["texts", "tests/support"],
}

# Rooms with one face: the headers the rooms above may include. The room's
# other headers are its insides, included by the room itself and by the
# rooms named here alone, each with its reason.
FACES = {
    "commit": {
        "public": ["commit/replacement_set.h", "commit/bank_heal.h", "commit/signal_guard.h"],
        "insides_seen_by": {
            "tests/commit": "the tests of the record, the healing decision and the strays",
            "tests/support": "planted_save.h writes a save's record as a save would",
            "tests/e2e": "a save armed by hand (interrupt_test.cpp) and records "
                         "written as a save would (record_trust_test.cpp)",
            "fuzz": "fuzz_save_record.cpp reads records and decides their healing",
        },
    },
}

# Files the check does not read: data, not the project's code.
DATA = ["tests/fixtures"]

# Includes across a wall that stand for now, each with its reason:
# (including file, included file) -> why. None stands.
KNOWN_EXCEPTIONS = {}

SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def below(room, seen=None):
    """The layers `room` may include: itself and every layer under it."""
    seen = set() if seen is None else seen
    if room in seen:
        return seen
    seen.add(room)
    for lower in LAYERS.get(room, []):
        below(lower, seen)
    return seen


def allowed(room):
    if room in LAYERS:
        return below(room)
    rooms = {room}
    for other in USERS[room]:
        rooms |= below(other) if other in LAYERS else {other}
    return rooms


def room_of(path):
    best = None
    for room in list(LAYERS) + list(USERS):
        if (path == room or path.startswith(room + "/")) and (best is None or len(room) > len(best)):
            best = room
    return best


def inside_of(room, target_room, target):
    """None when `room` may include `target` of `target_room`, which it may
    reach; otherwise the public headers it may include of that room."""
    face = FACES.get(target_room)
    if face is None or room == target_room or target in face["public"]:
        return None
    if room in face["insides_seen_by"]:
        return None
    return ", ".join(os.path.basename(h) for h in face["public"])


def project_files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "--full-name", "."],
                                capture_output=True, text=True, check=True)
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(root):
            return sorted(listed.stdout.split())
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for directory, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(directory, name), root))
    return sorted(found)


def resolve(root, path, included):
    places = [os.path.dirname(path)]
    if path.startswith("tests/"):
        places.append("tests")
    places.append("")
    for place in places:
        candidate = os.path.normpath(os.path.join(place, included))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        print("usage: check_walls.py [ROOT]", file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    files = [f for f in project_files(root)
             if SOURCE.search(f) and not any(f == d or f.startswith(d + "/") for d in DATA)]
    for path in files:
        room = room_of(path)
        if room is None:
            problems.append(f"{path}:1: in no room of the wall table (packaging/check_walls.py)")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                target = resolve(root, path, included)
                if target is None:
                    problems.append(f'{path}:{number}: "{included}" is found nowhere')
                    continue
                target_room = room_of(target)
                if (path, target) in KNOWN_EXCEPTIONS:
                    continue
                if target_room in allowed(room):
                    inside = inside_of(room, target_room, target)
                    if inside is None:
                        continue
                    problems.append(f'{path}:{number}: "{included}" is inside {target_room}/, '
                                    f"whose face to {room}/ is {inside}")
                    continue
                problems.append(f'{path}:{number}: "{included}" is in {target_room or "no room"}/, '
                                f"which {room}/ may not include")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_walls: {len(problems)} include(s) across a wall")
        return 1
    print(f"check_walls: {len(files)} files, no include across a wall")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
