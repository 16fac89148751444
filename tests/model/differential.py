#!/usr/bin/env python3
"""Differential test: long random dialogues run against the real peltori
and against the model (peltori_model.py); every difference in standard
output, standard error, exit status, PELNAM or PELDAT is reported with a
shrunk case.

    differential.py --binary build/peltori --seed 1 --count 300

Each case is generated from the seed and its index, so one case can be run
again alone with --case N. The exit status is 1 when a difference was
found.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leave the source tree as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peltori_model as pm  # noqa: E402

WORDS = [b"WOOD", b"PINE", b"OAK", b"PVC", b"NYLON", b"FOAM", b"PU FOAM",
         b"CARPET", b"GYPSUM", b"STEEL", b"GLASS", b"WOOL", b"COTTON",
         b"PAPER", b"PMMA", b"POLYSTYRENE", b"RUBBER", b"CHIPBOARD",
         b"X", b"W", b"A", b"AB", b"ABC", b"Z9", b"1", b"42 SHEET"]


# ---------------------------------------------------------------- values

def nice_value(rng):
    """A value as a user or the bank would give it (non-negative)."""
    r = rng.random()
    if r < 0.15:
        return 0.0
    if r < 0.55:
        return round(rng.uniform(0, 2000), rng.choice([0, 1, 2, 3, 5]))
    if r < 0.75:
        return rng.choice([1, 2, 5, 1.5, 0.5, 0.25, 850, 12345.678, 12344.5,
                           99999.5, 0.999996, 1.5e7, 2.5e-3, 1e150, 1e-120,
                           4.5e6, 0.05, 1e99, 9.99995e99, 1e-99, 1.23456e-100,
                           1.7976e308, 1.79766e308, 1.7976931348623157e308,
                           2.2250738585072014e-308, 3e-308, 123456789.0])
    if r < 0.85:
        # Six significant digits ending in 5: a half in decimal, which the
        # exact binary value decides one way or the other.
        return float("%d5e%d" % (rng.randint(10000, 99999),
                                 rng.randint(-300, 300)))
    if r < 0.9:
        return rng.uniform(1, 10) * 10.0 ** rng.randint(-307, 307)
    return rng.uniform(0, 10) * 10.0 ** rng.randint(-30, 30)


BOUNDARY_NUMBERS = [
    b"2147483647", b"2147483647.9", b"-2147483648", b"-2147483648.5",
    b"2147483648", b"-2147483649", b"21474836.47E2", b"21474836.48E2",
    b"0.0000000000001E13", b"1E9", b"1E10", b"9.99999999999E9",
    b"1" + b"0" * 29, b"1" + b"0" * 30, b"-" + b"0" * 28 + b"3",
    b"-" + b"0" * 29 + b"3", b"+" + b"0" * 29 + b"3", b"0." + b"0" * 28 + b"1",
    b"." + b"0" * 29 + b"1", b"3E" + b"0" * 29 + b"1", b"3E" + b"0" * 30 + b"1",
    b"3E-" + b"0" * 28 + b"1", b"3E-" + b"0" * 29 + b"1", b"3-" + b"0" * 29 + b"1",
    b"1.7976931348623157E308", b"1.7976931348623158E308",
    b"1.7976931348623159E308", b"2.2250738585072014E-308",
    b"2.2250738585072011E-308", b"2.225073858507201E-308", b"4.9E-324",
    b"1E-330", b"0E999999", b"0.0E-999999", b"1E999999999999",
    b"00000000000000000000000000000000005", b"1.79765E308", b"1.79764E308",
    b"99999*5", b"0*5", b"000*5", b"1" * 31 + b"*5", b"2147483647*1"]


def typed_number(rng, value):
    """One way of typing a non-negative value."""
    forms = [repr(value), "%g" % value, "%.5E" % value, "%.3e" % value]
    text = rng.choice(forms)
    if rng.random() < 0.15:
        text = text.replace("e", rng.choice(["E", "D", "d", "e"]))
    if rng.random() < 0.05 and "e" in text:
        text = text.replace("e+", "+").replace("e-", "-")
    if rng.random() < 0.05 and text.endswith(".0"):
        text = text[:-1]  # 5.
    if rng.random() < 0.05 and text.startswith("0."):
        text = text[1:]  # .5
    if rng.random() < 0.05:
        text = "+" + text
    return text.encode()


def odd_number(rng):
    """Inputs at a number prompt that are not a plain number."""
    return rng.choice([
        b"abc", b"Y", b"1.5x", b"12abc", b"1.5.3", b"3;4", b"-", b".",
        b"1E", b"1E+", b"2-", b"- 5", b"-1.5", b"-0", b"-0.0", b"-2.5x",
        b"1E400", b"1E-400", b"-1E400", b"1E-310", b"99999999999",
        b"1.8E308", b"/", b",", b"", b"   ", b"\t", b"1.5 2.5", b"2*7",
        b"2*", b"3*1.5", b"0*5", b"1*-5", b"1.5E3", b"1.5e3", b"1.5D3",
        b"1.5d3", b"1.5+3", b"1.5-3", b"5.", b".5", b"+.5E+1", b"1 5",
        b"1234567890123456789012345678901", b"0.000000000000000000000000001",
        b"1E0000000000000000000000000000001", b"'", b"*", b"2*x",
        b"1,2", b"\t3\t", b"4/", b"  7  ", b"7 /", b"85O", b"3,85O",
        b"17 7OO", b"2*5x", b"1E400x", b"5,abc"])


def soup(rng, alphabet, longest):
    """A few characters drawn from the characters that a field reader
    treats in some special way."""
    return bytes(rng.choice(alphabet) for _ in range(rng.randint(0, longest)))


FREE_FORM_SOUP = b"0123456789012345.,/ *+-EeDd\tx"
I3_SOUP = b"0123456789 +-,.x\t"


def number_line(rng, value_like):
    r = rng.random()
    if r < 0.01:
        # A number after a long run of blanks, across the reader's blocks.
        return (b" " * rng.randint(3000, 70000) +
                typed_number(rng, value_like))
    if r < 0.04:
        return rng.choice(BOUNDARY_NUMBERS)
    if r < 0.75:
        return typed_number(rng, value_like)
    if r < 0.85:
        return soup(rng, FREE_FORM_SOUP, 9)
    return odd_number(rng)


def random_text(rng, width):
    r = rng.random()
    if r < 0.1:
        return b""
    if r < 0.2:
        return b" " * rng.randint(1, width + 3)
    parts = []
    for _ in range(rng.randint(1, 6)):
        parts.append(rng.choice(WORDS))
    text = b" ".join(parts)
    if rng.random() < 0.15:
        text = text.lower()
    if rng.random() < 0.1:
        text = b" " * rng.randint(1, 3) + text
    if rng.random() < 0.1:
        text = text * 4
    if rng.random() < 0.05:
        text += bytes([rng.choice([9, 126, 33, 200, 255, 0, 127])])
    if rng.random() < 0.03:
        text = bytes([rng.choice([0, 1, 9, 31, 127, 128, 200, 255])]) + text
    if rng.random() < 0.01:
        text = text * rng.randint(200, 3000)  # a very long line
    return text


def random_name(rng, pool):
    if pool and rng.random() < 0.2:
        return rng.choice(pool)  # a duplicate
    r = rng.random()
    if r < 0.04:
        return b""
    if r < 0.06:
        return b" " * rng.randint(1, 30)
    name = random_text(rng, 23).strip(b" ") or b"N"
    if rng.random() < 0.1:
        name = b" " + name
    pool.append(name)
    return name


# ---------------------------------------------------------------- banks

def value_field(rng, value):
    """A PELDAT field: mostly as the save writes it, sometimes in other
    forms that the load accepts."""
    r = rng.random()
    if r < 0.85 or not 1e-290 < value < 1e290:
        return pm.save_field(value)
    if r < 0.93:
        return b"%10s" % ("%.4g" % value).encode()[:10]
    if r < 0.96:
        return b" " * 10
    return b"%10s" % rng.choice([b"   1234567", b"  1.5D3   ", b"  -12345.6", b"-1.5E+2   ",
                       b"  -0      ", b"1.5+3     ", b"    .5    ",
                       b"179766E308", b"  1 2 3 . ", b" 1.25e  -2",
                       b"-.1235E+05", b"  +7.25   ", b"1.5d-3    ",
                       b"-%d.%04d%+d" % (rng.randint(1, 9),
                                         rng.randint(0, 9999),
                                         rng.randint(-99, 99)),
                       b"-%d%+d" % (rng.randint(1, 99999),
                                    rng.randint(-200, 200)),
                       b"%d%+d" % (rng.randint(1, 99999),
                                   rng.randint(-200, 200))])


BAD_FIELDS = [b"**********", b"1.8E+308  ", b"   1E-310 ", b".         ",
              b"  -       ", b"1.5E      ", b"1.5.3     ", b"12abc     ",
              b"-17976E308", b"\t1.0      ", b"1,5       "]


def join_lines(rng, records):
    """Records as file bytes: CR LF mostly, sometimes LF or CR alone."""
    style = rng.random()
    if style < 0.9:
        return b"".join(r + b"\r\n" for r in records)
    if style < 0.95:
        end = rng.choice([b"\n", b"\r"])
        return b"".join(r + end for r in records)
    return b"".join(r + rng.choice([b"\n", b"\r", b"\r\n"])
                    for r in records)


def random_bank(rng):
    """(PELNAM bytes or None, PELDAT bytes or None)."""
    r = rng.random()
    if r < 0.05:
        return None, None
    if r < 0.07:
        return b"", rng.choice([None, b"", b"junk\r\n"])
    if r < 0.09:
        return (rng.choice([b" " * 23, b"", b" " * 98]) + b"\r\n",
                rng.choice([None, b"", b"junk\r\n"]))
    count = rng.choice([rng.randint(1, 8), rng.randint(1, 8),
                        rng.randint(1, 20), rng.randint(40, 50), 50, 49])
    pool = []
    names = []
    for _ in range(count):
        name = random_name(rng, pool).strip(b" ") or b"M"
        if rng.random() < 0.1:
            name = b" " + name
        if rng.random() < 0.01:
            name = b"\t" + name
        names.append(pad_or_cut(name, rng))
    comments = [random_text(rng, 75) for _ in range(count)]
    records = []
    for name, comment in zip(names, comments):
        if rng.random() < 0.1:
            records.append(name)  # a line holding the name alone
        else:
            records.append(pm.pad(name, 23) + pm.pad(comment, 75) +
                           (b"tail" if rng.random() < 0.03 else b""))
    extra = rng.random()
    if extra < 0.03:
        records.append(rng.choice([b" " * 23, b"", b" " * 30 + b"x"]))
        records.append(b"AFTER BLANK" + b" " * 12 + b"lost")
    elif extra < 0.06 and count >= 45:
        for k in range(rng.randint(1, 12)):
            records.append(pm.pad(b"MORE %d" % k, 98))
        if rng.random() < 0.4:
            records.append(b" " * 23)
            if rng.random() < 0.6:
                records.append(b"AFTER BLANK")
    if rng.random() < 0.9:
        records.append(b" " * 23)
        if rng.random() < 0.05:
            records.append(b"AFTER THE TERMINATOR")
    pelnam = join_lines(rng, records)
    r = rng.random()
    if r < 0.04:
        pelnam = pelnam.rstrip(b"\r\n")  # a last line without its line end
    elif r < 0.06 and records:
        k = rng.randrange(len(pelnam) + 1)
        pelnam = pelnam[:k] + b"\x1a" + pelnam[k:]
    value_records = []
    for _ in range(count):
        values = [nice_value(rng) if rng.random() < 0.7 else 0.0
                  for _ in range(40)]
        fields = [value_field(rng, v) for v in values]
        line = b"".join(fields)
        if rng.random() < 0.04:
            line = line[:10 * rng.randint(0, 40)]
        elif rng.random() < 0.005:
            line = line[:rng.randint(0, 400)]
        elif rng.random() < 0.01:
            line += b"beyond column 400"
        value_records.append(line)
    if rng.random() < 0.04 and value_records:
        k = rng.randrange(len(value_records))
        j = rng.randrange(40)
        line = pm.pad(value_records[k], 400)
        value_records[k] = (line[:10 * j] + rng.choice(BAD_FIELDS) +
                            line[10 * j + 10:])
    if rng.random() < 0.03 and value_records:
        value_records.pop()  # fewer records than materials
    if rng.random() < 0.05:
        value_records.append(b"extra")
    peldat = join_lines(rng, value_records)
    r = rng.random()
    if r < 0.03:
        peldat = None
    elif r < 0.06:
        peldat = peldat.rstrip(b"\r\n")
    elif r < 0.07:
        k = rng.randrange(len(peldat) + 1)
        peldat = peldat[:k] + b"\x1a" + peldat[k:]
    return pelnam, peldat


def pad_or_cut(name, rng):
    if rng.random() < 0.05:
        return (name + b" LONG NAME PAST COLUMN TWENTY-THREE")[:30]
    return name


# ---------------------------------------------------------------- dialogues

class Driver:
    """Chooses each answer from the prompt that asks for it."""

    def __init__(self, rng):
        self.rng = rng
        self.budget = rng.choice([20, 60, 150, 300, 600])
        self.eof_at = None
        if rng.random() < 0.12:
            self.eof_at = rng.randint(0, self.budget)
        self.names = []

    def finishing(self, model):
        return len(model.con.lines) >= self.budget

    def __call__(self, kind, model):
        rng = self.rng
        if self.eof_at is not None and len(model.con.lines) >= self.eof_at:
            return None
        if len(model.con.lines) > self.budget + 400:
            return None  # a dialogue that does not come to its end
        fin = self.finishing(model)
        base = kind.rstrip("+")
        count = len(model.bank)
        if base == "pause":
            return rng.choice([b""] * 8 + [b"E", b"N", b"x y z", b" "])
        if base == "menu":
            if fin:
                return rng.choice([b"E"] * 9 + [b"EXIT"])
            return rng.choices(
                [b"A", b"C", b"D", b"S", b"V", b"E", b"x", b"a", b"e", b" E",
                 b"", b"VIEW", b"ADD", b"Delete"],
                [3, 3.5, 2, 1, 2.5, 0.15, 0.2, 0.2, 0.1, 0.1, 0.2, 0.3, 0.3,
                 0.2])[0]
        if base in ("add_name", "change_name"):
            return random_name(rng, self.names)
        if base in ("add_comment", "change_comment"):
            return random_text(rng, 75)
        if base in ("add_name_ok", "change_name_ok"):
            return rng.choices([b"Y", b"N", b"y", b"", b"YES", b"x"],
                               [6, 1.5, 0.4, 0.4, 0.5, 0.3])[0]
        if base in ("add_comment_ok", "change_comment_ok"):
            return rng.choices([b"Y", b"N", b"", b"n", b"YES"],
                               [6, 1, 0.4, 0.3, 0.3])[0]
        if base == "change_comment_q":
            return rng.choices([b"Y", b"N", b"", b"x"], [4, 2, 0.5, 0.3])[0]
        if base == "change_name_q":
            return rng.choices([b"Y", b"N", b"", b"y"], [3, 3, 0.6, 0.3])[0]
        if base == "any_corr":
            return rng.choices([b"N", b"Y", b"", b"n", b"NO"],
                               [5, 4, 0.5, 0.3, 0.3])[0]
        if base == "more":
            return rng.choices([b"N", b"Y", b"", b"y"],
                               [6 if not fin else 20, 2, 0.5, 0.3])[0]
        if base == "delete_ok":
            return rng.choices([b"Y", b"N", b"YES", b"yes", b""],
                               [5, 2, 0.5, 0.5, 0.5])[0]
        if base == "value":
            if kind.endswith("+"):
                return rng.choice([typed_number(rng, nice_value(rng)), b"",
                                   b"5", b"/"])
            return number_line(rng, nice_value(rng))
        if base == "pair":
            return self.pair(kind, fin)
        if base in ("change_num", "delete_num"):
            if kind.endswith("+"):
                return rng.choice([b"1", b"", b"%d" % max(count, 1)])
            return self.material_number(count, free_form=True)
        if base == "view_num":
            return self.material_number(count, free_form=False)
        raise AssertionError(kind)

    def material_number(self, count, free_form):
        rng = self.rng
        if count and rng.random() < 0.75:
            n = rng.randint(1, count)
            if free_form:
                return rng.choice([b"%d" % n, b"%d" % n, b" %d " % n,
                                   b"%d.9" % n, b"%d,7" % n, b"%d/" % n,
                                   b"+%d" % n, b"%d.0E0" % n])
            return rng.choice([b"%d" % n, b"%d" % n, b"%02d" % n,
                               b"%03d" % n, b" %d" % n, b"%d  " % n,
                               b"%d,5" % n, b"%-3dxyz" % n, b"+%d" % n])
        if rng.random() < 0.3:
            return soup(rng, FREE_FORM_SOUP if free_form else I3_SOUP, 6)
        if free_form and rng.random() < 0.2:
            return rng.choice(BOUNDARY_NUMBERS)
        if free_form:
            return rng.choice([b"0", b"%d" % (count + 1), b"-1", b"/", b",",
                               b"", b"3x", b"abc", b"99999999999", b"0.5",
                               b"1E400", b"  ", b"2*3", b"-0", b"1E1",
                               b"2147483647", b"-2147483648", b"2147483648"])
        return rng.choice([b"", b"0", b"abc", b"1.5", b"5-", b"1 2", b"1234",
                           b"-1", b"+", b"-", b"+5", b",", b"1,5", b"\t1",
                           b"99", b"%d" % (count + 1), b"--1", b" - 1"])

    def pair(self, kind, fin):
        rng = self.rng
        if kind.endswith("+"):
            return rng.choice([typed_number(rng, nice_value(rng)),
                               typed_number(rng, nice_value(rng)), b"",
                               b"/", b",", b"abc", b"-1.5", b"0",
                               soup(rng, FREE_FORM_SOUP, 6)])
        if fin and rng.random() < 0.6:
            return b"0,0"
        item = rng.choices(
            [rng.randint(1, 20), 0, 21, 40, -4, 99999999999],
            [10, 2.5, 0.5, 0.2, 0.3, 0.1])[0]
        value = typed_number(rng, nice_value(rng))
        sep = rng.choice([b",", b",", b" ", b" , ", b"\t", b", "])
        r = rng.random()
        if r < 0.62:
            return b"%d" % item + sep + value
        if r < 0.68:
            return b"%d" % item  # the value comes on the next line
        if r < 0.72:
            return b"%d.9" % item + b"," + value
        if r < 0.75:
            return b"," + value
        if r < 0.78:
            return b"%d/" % item
        if r < 0.8:
            return b"%d,,%s" % (item, value)
        if r < 0.83:
            return b"%d,%s,5,2.0" % (item, value)
        if r < 0.86:
            return b"%d,-%s" % (item, value)
        if r < 0.88:
            return b"%d,%sx" % (item, value)
        if r < 0.9:
            return b"%d,-%sx" % (item, value)
        if r < 0.92:
            return rng.choice([b"2*7", b"2*", b"0/", b"0", b"/", b",", b"",
                               b"0.7,5", b"2*-3"])
        if r < 0.96:
            return soup(rng, FREE_FORM_SOUP, 10)
        if r < 0.98:
            return rng.choice(BOUNDARY_NUMBERS) + rng.choice(
                [b",", b" "]) + rng.choice(BOUNDARY_NUMBERS + [value])
        return b"%d," % item + odd_number(rng)


def serialize(lines, rng):
    """The typed lines as standard input bytes."""
    style = rng.random()
    if style < 0.75:
        ends = [b"\n"] * len(lines)
    elif style < 0.9:
        ends = [b"\r\n"] * len(lines)
    else:
        ends = [rng.choice([b"\n", b"\r\n", b"\r"]) for _ in lines]
    # A lone CR followed by a line of its own that begins with LF would
    # read as CR LF: keep such a pair apart.
    for k in range(len(lines) - 1):
        if ends[k] == b"\r" and lines[k + 1] == b"" and ends[k + 1] != b"\r":
            ends[k] = b"\r\n"
    data = b"".join(l + e for l, e in zip(lines, ends))
    tail = rng.random()
    if lines and tail < 0.05 and lines[-1]:
        data = data[:-len(ends[-1])]  # the last line without a line end
    elif tail < 0.08:
        data += b"\x1a" + b"AFTER CTRL-Z\n"
    elif tail < 0.11 and data:
        # The input ends (or a Ctrl-Z stands) somewhere inside the last
        # lines, perhaps inside a line.
        cut = rng.randrange(max(0, len(data) - 60), len(data))
        data = data[:cut] + rng.choice([b"", b"\x1a", b"\x1aY\n"])
    return data


def generate(seed, index):
    rng = random.Random("%s-%d" % (seed, index))
    pelnam, peldat = random_bank(rng)
    driver = Driver(rng)
    first = pm.run_model(pelnam, peldat, b"", provider=driver)
    stdin = serialize(first.lines, rng)
    return pelnam, peldat, stdin


# ---------------------------------------------------------------- running

class Outcome:
    FIELDS = ("status", "stdout", "stderr", "pelnam", "peldat")

    def __init__(self, status, stdout, stderr, pelnam, peldat):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.pelnam = pelnam
        self.peldat = peldat

    def differences(self, other):
        return [f for f in self.FIELDS
                if getattr(self, f) != getattr(other, f)]


def run_program(binary, pelnam, peldat, stdin):
    with tempfile.TemporaryDirectory(prefix="peltori-diff-") as d:
        for name, data in (("PELNAM", pelnam), ("PELDAT", peldat)):
            if data is not None:
                with open(os.path.join(d, name), "wb") as f:
                    f.write(data)
        # The input is closed after its last byte, so every run ends on its
        # own: it is waited for however long a loaded machine takes. A run
        # that never ends is stopped by the test's own time limit in CTest.
        p = subprocess.run([binary], input=stdin, cwd=d, capture_output=True)
        status = p.returncode
        out, err = p.stdout, p.stderr

        def read(name):
            try:
                with open(os.path.join(d, name), "rb") as f:
                    return f.read()
            except FileNotFoundError:
                return None
        return Outcome(status, out, err, read("PELNAM"), read("PELDAT"))


def run_expected(pelnam, peldat, stdin):
    r = pm.run_model(pelnam, peldat, stdin)
    return Outcome(r.status, r.stdout, r.stderr, r.pelnam, r.peldat)


def compare(binary, case):
    expected = run_expected(*case)
    actual = run_program(binary, *case)
    return expected, actual, expected.differences(actual)


# ---------------------------------------------------------------- shrinking

def stdin_lines(data):
    """The input cut into lines, each with its line end."""
    lines = []
    start = 0
    i = 0
    while i < len(data):
        if data[i] in (10, 13):
            if data[i] == 13 and i + 1 < len(data) and data[i + 1] == 10:
                i += 1
            lines.append(data[start:i + 1])
            start = i + 1
        i += 1
    if start < len(data):
        lines.append(data[start:])
    return lines


def bank_records(data):
    return None if data is None else stdin_lines(data)


def shrink(binary, case, signature, budget=2500):
    pelnam, peldat, stdin = case
    runs = [0]

    def still(pn, pd, si):
        if runs[0] >= budget:
            return False
        runs[0] += 1
        return compare(binary, (pn, pd, si))[2] == signature

    lines = stdin_lines(stdin)
    chunk = max(1, len(lines) // 2)
    while chunk >= 1:
        i = 0
        changed = False
        while i < len(lines):
            trial = lines[:i] + lines[i + chunk:]
            if still(pelnam, peldat, b"".join(trial)):
                lines = trial
                changed = True
            else:
                i += chunk
        if not changed:
            chunk //= 2
    stdin = b"".join(lines)
    # Fewer materials: drop a PELNAM record with its PELDAT record.
    names = bank_records(pelnam)
    values = bank_records(peldat)
    if names is not None:
        i = 0
        while i < len(names):
            tn = names[:i] + names[i + 1:]
            tv = values
            if values is not None and i < len(values):
                tv = values[:i] + values[i + 1:]
            pn = b"".join(tn)
            pd = None if tv is None else b"".join(tv)
            if still(pn, pd, stdin):
                names, values, pelnam, peldat = tn, tv, pn, pd
            else:
                i += 1
    if values is not None:
        i = 0
        while i < len(values):
            tv = values[:i] + values[i + 1:]
            pd = b"".join(tv)
            if still(pelnam, pd, stdin):
                values, peldat = tv, pd
            else:
                i += 1
    # Simpler input lines.
    lines = stdin_lines(stdin)
    for i in range(len(lines)):
        body = lines[i].rstrip(b"\r\n")
        end = lines[i][len(body):]
        for simpler in (b"", b"Y", b"N", b"0,0", b"1"):
            if simpler == body or len(simpler) >= len(body) and simpler:
                continue
            trial = lines[:i] + [simpler + end] + lines[i + 1:]
            if still(pelnam, peldat, b"".join(trial)):
                lines = trial
                break
    return pelnam, peldat, b"".join(lines)


def first_difference(a, b):
    n = min(len(a), len(b))
    for i in range(n):
        if a[i] != b[i]:
            return i
    return n


def describe(expected, actual, fields):
    out = []
    for f in fields:
        e = getattr(expected, f)
        a = getattr(actual, f)
        if f == "status" or e is None or a is None or isinstance(e, int):
            out.append("  %s: model %r, program %r" % (f, e, a))
            continue
        pos = first_difference(e, a)
        lo = max(0, pos - 160)
        out.append("  %s differs at byte %d (model %d bytes, program %d):"
                   % (f, pos, len(e), len(a)))
        out.append("    context : %r" % e[lo:pos])
        out.append("    model   : %r" % e[pos:pos + 160])
        out.append("    program : %r" % a[pos:pos + 160])
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--seed", default="1")
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--start", type=int, default=0)
    ap.add_argument("--case", type=int, default=None,
                    help="run this case index alone")
    ap.add_argument("--no-shrink", action="store_true")
    ap.add_argument("--max-report", type=int, default=5,
                    help="shrink and print at most this many differences")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()

    indices = ([args.case] if args.case is not None
               else range(args.start, args.start + args.count))
    failures = 0
    lines_total = 0
    reported = 0
    for index in indices:
        case = generate(args.seed, index)
        lines_total += len(stdin_lines(case[2]))
        expected, actual, fields = compare(args.binary, case)
        if not fields:
            continue
        failures += 1
        print("DIFFERENCE in case %d (seed %s): %s" % (index, args.seed,
                                                       ", ".join(fields)))
        sys.stdout.flush()
        if reported >= args.max_report:
            continue
        reported += 1
        if not args.no_shrink:
            case = shrink(args.binary, case, fields)
            expected, actual, fields = compare(args.binary, case)
        pelnam, peldat, stdin = case
        print("  pelnam = %r" % (pelnam,))
        print("  peldat = %r" % (peldat,))
        print("  stdin  = %r" % (stdin,))
        print(describe(expected, actual, fields))
        sys.stdout.flush()
    count = 1 if args.case is not None else args.count
    print("%d dialogues (%d input lines), %d with differences"
          % (count, lines_total, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
