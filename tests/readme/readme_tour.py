#!/usr/bin/env python3
"""The README's quick start and tour, run as a newcomer runs them.

Usage: readme_tour.py SOURCE_DIR

Clones the repository at SOURCE_DIR into a scratch directory (its working
tree's tracked files as they are now, committed in the clone), runs the
README's first command there with its answers piped in as the README says,
checks that `git status --porcelain` is empty after it, then runs every line
of the README's `console` blocks in that clone, in order and in one shell,
and compares what each prints (standard output and error together) with the
lines the README shows under it. Trailing blanks are not compared: the
screen pads its lines, the README's lines are not padded.

The second quick-start command builds and runs every test, this one too, so
it is not run: it must be the exact test line of .ci/run.

Exits 77 (skipped) with a message where git is missing or SOURCE_DIR is not
a git checkout.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
MARK = "@@readme-tour-command@@"


def quick_start(readme):
    """The two lines of the first sh block under "## Quick start"."""
    section = readme.split("\n## Quick start\n", 1)[1]
    block = re.search(r"```sh\n(.*?)```", section, re.S).group(1)
    return block.strip("\n").split("\n")


def pipe_answers(readme):
    """The answers the README tells to pipe into the first command."""
    found = re.search(r"`printf '([^']*)' \| \./build/peltori build/sample-bank`", readme)
    return found.group(1).encode().decode("unicode_escape")


def tour(readme):
    """Each console block's commands ($ lines) and the lines after each."""
    steps = []
    for block in re.findall(r"```console\n(.*?)```", readme, re.S):
        for line in block.rstrip("\n").split("\n"):
            if line.startswith("$ "):
                steps.append((line[2:], []))
            else:
                steps[-1][1].append(line)
    return steps


def run(command, cwd, **extra):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, **extra)


def clone(source, into):
    """A clone whose HEAD holds the tracked files of `source` as they are."""
    done = run(["git", "clone", "-q", "--no-hardlinks", source, into], None)
    if done.returncode != 0:
        return done.stderr
    tracked = run(["git", "ls-files", "-z"], source).stdout.split("\0")
    for name in filter(None, tracked):
        there = os.path.join(into, name)
        here = os.path.join(source, name)
        if os.path.lexists(here):
            os.makedirs(os.path.dirname(there), exist_ok=True)
            if os.path.lexists(there):
                os.remove(there)
            shutil.copy2(here, there, follow_symlinks=False)
        elif os.path.lexists(there):
            os.remove(there)
    identity = ["-c", "user.name=README tour", "-c", "user.email=tour@localhost"]
    run(["git", "add", "-A"], into)
    run(["git", *identity, "commit", "-q", "--allow-empty", "-m", "working tree"], into)
    return ""


def main():
    source = os.path.abspath(sys.argv[1])
    if shutil.which("git") is None:
        print("skipped: git is missing")
        return SKIP
    if run(["git", "rev-parse", "--is-inside-work-tree"], source).returncode != 0:
        print("skipped: " + source + " is not a git checkout")
        return SKIP
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    failures = []

    first, second = quick_start(readme)
    with open(os.path.join(source, ".ci", "run"), encoding="utf-8") as f:
        if second not in f.read().split("\n"):
            failures.append("the second command is not a line of .ci/run: " + second)

    scratch = tempfile.mkdtemp(prefix="readme-tour-")
    try:
        work = os.path.join(scratch, "peltori")
        problem = clone(source, work)
        if problem:
            print("cannot clone " + source + ": " + problem)
            return 1
        started = run(["bash", "-c", first], work, input=pipe_answers(readme))
        if started.returncode != 0:
            failures.append("the first command ended with status %d:\n%s%s" %
                            (started.returncode, started.stdout[-2000:], started.stderr[-2000:]))
        if "Material names currently in the data bank" not in started.stdout:
            failures.append("the first command did not show the sample bank's list")
        status = run(["git", "status", "--porcelain"], work).stdout
        if status:
            failures.append("git status after the first command:\n" + status)

        steps = tour(readme)
        # One shell for the whole tour, so that `echo $?` sees the command
        # before it: the mark between two commands keeps the status.
        script = "exec 2>&1\n"
        for command, _ in steps:
            script += 's=$?; echo "%s"; (exit $s)\n%s\n' % (MARK, command)
        toured = run(["bash", "-c", script], work, stdin=subprocess.DEVNULL)
        printed = toured.stdout.split(MARK + "\n")[1:]
        if len(printed) != len(steps):
            failures.append("the tour stopped after %d of %d commands:\n%s" %
                            (len(printed), len(steps), toured.stdout[-2000:]))
        for (command, expected), got in zip(steps, printed):
            got_lines = [line.rstrip() for line in got.split("\n")]
            if got_lines and got_lines[-1] == "":
                got_lines.pop()
            want_lines = [line.rstrip() for line in expected]
            if got_lines != want_lines:
                failures.append("$ %s\nthe README shows:\n%s\nit printed:\n%s" %
                                (command, "\n".join(want_lines), "\n".join(got_lines)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    for failure in failures:
        print("FAIL: " + failure + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
