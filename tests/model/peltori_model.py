#!/usr/bin/env python3
"""An executable model of the whole PELTORI run, written on its own.

Given the bytes of PELNAM and PELDAT (or None for a missing file) and the
bytes of standard input, run_model() computes what the program writes to
standard output and standard error, its exit status and what PELNAM and
PELDAT hold afterwards (None: the file does not exist).

Used as a script it behaves like the program on the current directory:
    python3 peltori_model.py < answers.txt

The console reader can also be driven line by line (see Console.provider):
a dialogue generator then chooses each answer while the run goes on, from
the prompt that asks for it.
"""

import sys
from fractions import Fraction

CAPACITY = 50
IN_USE = 20
VALUES = 40
MAX_INT = 2147483647
MIN_INT = -2147483648
MIN_NORMAL = 2.2250738585072014e-308
SAVE_CAP = 1.79765e308

CATALOGUE = [
    (b"ZJOZZ", b"THERMAL CONDUCTIVITY (W/M DEG K)"),
    (b"ZCOZZ", b"SPECIFIC HEAT (J/KG DEG)"),
    (b"VMOZZ", b"DENSITY (KG/M3)"),
    (b"EB", b"EMISSIVITY/ABSORPTIVITY OF SURFACE"),
    (b"XGAMMA", b"AIR/FUEL MASS RATIO"),
    (b"XGAMAS", b"STOICHIOMETRIC AIR/FUEL MASS RATIO"),
    (b"CHI", b"COMBUSTION ENERGY, FRACTION RELEASED"),
    (b"QF", b"HEAT OF COMBUSTION(JOULES/KG)"),
    (b"QVAP", b"HEAT OF VAPORIZATION(JOULES/KG)"),
    (b"ZKOPY", b"TEMPERATURE OF PYROLYSIS"),
    (b"FCO2", b"MASS FRACTION EVOLVED AS CO2"),
    (b"FCO", b"MASS FRACTION EVOLVED AS CO"),
    (b"FS", b"MASS FRACTION EVOLVED AS SMOKE"),
    (b"FHC", b"MASS FRACTION EVOLVED AS HYDROCARBONS"),
    (b"FH2O", b"MASS FRACTION EVOLVED AS H2O"),
    (b"AFIRE", b"FIRE SPREAD PARAMETER"),
    (b"ZKOIG", b"TEMPERATURE OF IGNITION(DEG K)"),
    (b"PSI", b"SEMIAPEX ANGLE OF FLAME"),
    (b"TBURN", b"Burnout time (sec)"),
    (b"ZUFZZ", b"Flame extinction coef. (1/m)"),
]

# Screen records, each with its leading carriage-control blank.
BANNER = [b"", b"", b"", b" " * 21 + b"PELTORI",
          b" " * 12 + b"VERSION 1.0 - MAY 5, 1988", b"", b"",
          b" Data bank of materials and their fire properties.",
          b" Its files PELNAM and PELDAT are read by the ORLIX fire"
          b" simulation programs.",
          b"", b"", b"", b" ****>  ALL INPUT SHOULD BE IN CAPITAL LETTERS",
          b"", b""]
HELP = [b" This program creates and maintains a data base of materials and"
        b" their",
        b" fire properties for use by the QTV/Talvorn fire simulation"
        b" programs (ORLIX).",
        b" There are two files:",
        b"   PELNAM holds the names of the materials whose",
        b" " * 14 + b"properties are stored.",
        b"   PELDAT holds the stored data.",
        b"", b""]
PAUSE = b' Press "RETURN" <CR> to continue'
EMPTY = b" The data bank is empty."
FULL = b" The data bank is full."
ONLY_50 = b" Only the first 50 materials of PELNAM were loaded."
AFTER_BLANK = (b" PELNAM has materials after a blank name; they were not"
               b" loaded.")
AFTER_MARK = (b" PELNAM has materials after an end-of-file mark; they were"
              b" not loaded.")
LIST_HEAD = [b" Material names currently in the data bank (jot down the"
             b" number(s) of items",
             b" to be changed):", b""]
MENU = [b" This program has SIX use options:",
        b"   A) Add a material to the data bank ",
        b"   C) Change material data already in the bank ",
        b"   D) Delete a material ",
        b"   E) Exit program; write data base to disk file",
        b"   S) Sort (alphabetize) the data bank ",
        b"   V) View a material in the bank",
        b" Enter your choice: A, C, D, E, S or V"]
LOOP_PROMPT = [b" Enter index number of item to be changed followed by a"
               b" comma,",
               b" followed by the new value (F15.5).  Enter 0,0 to end"
               b" changes."]
OUT_OF_RANGE = b" VALUE NUMBER OUTSIDE OF PERMITTED RANGE."
MORE_VALUES = [b" DO YOU WANT TO CHANGE ANY MORE VALUES?. ENTER",
               b' "Y" IF SO.']
NEGATIVE = b" NEGATIVE VALUES CANNOT BE STORED."
BLANK_NAME = b" A BLANK NAME CANNOT BE STORED."
IS_CORRECT = b" Is this correct? (Y/N)"
NEW_NAME_IS = b" The new material name is"
COMMENT_IS = b" Current material comment is"
NEW_COMMENT = b" Enter new comments (75 charactrs max)"
ADD_NAME = (b" Enter name of the  NEW MATERIAL: THE NAME SHOULD START IN"
            b" COLUMN 1.")
RECAP = [b"", b"", b" Recapitulation of data for this material", b""]
ANY_CORR = b" Any corrections? ans (Y/N)"
FORMAT_IS = b" THE FORMAT IS F15.5"
CHANGE_NUM = (b" Enter the number of the material whose data is to be"
              b" changed.")
CHANGE_NAME_Q = (b" DO YOU WANT TO CHANGE THE NAME OF THE MATERIAL? IF SO,"
                 b' ENTER "Y"')
CHANGE_NEW_NAME = b" Enter the new material name."
DELETE_NUM = (b" Enter the number of the material to be deleted from the"
              b" data bank")
DELETE_IS = b" The material to be deleted is"
DELETE_Q = b" Proceed with deletion? Ans (Y/N)"
SORTING = b" Sorting data base"
VIEW_NUM = b" ENTER THE NUMBER OF THE MATERIAL TO BE DISPLAYED"
VIEW_RANGE = b" NUMBER OUTSIDE RANGE OF DATA BANK"

TEXT_EOF = b"End of input encountered"
TEXT_INVALID = b"Invalid character in numeric field"
TEXT_OVERFLOW = b"Arithmetic overflow: number too large"
TEXT_UNDERFLOW = b"Arithmetic underflow: number too small"

DIGITS = b"0123456789"


def pad(text, width):
    """A character field: cut to the width or filled with blanks."""
    return text[:width].ljust(width, b" ")


CONTROL_BYTES = bytes(b for b in range(256) if (b < 0x20 and b != 0x09) or b == 0x7F)


def on_screen(text):
    """A name or comment as the screen shows it: each control byte as '?'."""
    return text.translate(bytes.maketrans(CONTROL_BYTES, b"?" * len(CONTROL_BYTES)))


def i3(number):
    text = b"%d" % number
    return b"***" if len(text) > 3 else text.rjust(3)


def split_records(data):
    """The records of a byte stream: CR LF, a lone LF or a lone CR ends a
    record, byte 26 ends the data, and characters after the last line end
    form one more record."""
    cut = data.find(b"\x1a")
    if cut >= 0:
        data = data[:cut]
    records = []
    start = 0
    i = 0
    n = len(data)
    while i < n:
        b = data[i]
        if b == 13 or b == 10:
            records.append(data[start:i])
            if b == 13 and i + 1 < n and data[i + 1] == 10:
                i += 1
            start = i + 1
        i += 1
    if start < n:
        records.append(data[start:])
    return records


# ---------------------------------------------------------------- numbers

def exponent_field(value, width=10, digits=5):
    """The exponent field Ew.d: point, digits, exponent part; rounded half
    away from zero on the exact binary value."""
    negative = value < 0
    if value == 0:
        mant = 0
        exp = 0
    else:
        exact = Fraction(abs(value))
        exp = exact.numerator.bit_length() - exact.denominator.bit_length()
        exp = int(exp * 0.30102999566398120)  # a first guess at the decade
        while exact >= Fraction(10) ** exp:
            exp += 1
        while exact < Fraction(10) ** (exp - 1):
            exp -= 1
        scaled = exact * Fraction(10) ** (digits - exp)
        mant = int(scaled + Fraction(1, 2))
        if mant >= 10 ** digits:
            mant //= 10
            exp += 1
    sign = b"-" if negative else b""
    text = b"." + (b"%d" % mant).rjust(digits, b"0")
    if -99 <= exp <= 99:
        text += b"E" + (b"+" if exp >= 0 else b"-") + b"%02d" % abs(exp)
    else:
        text += (b"+" if exp >= 0 else b"-") + b"%03d" % abs(exp)
    text = sign + text
    if len(text) > width:
        return b"*" * width
    if len(text) < width:
        text = sign + b"0" + text[len(sign):]
    return text.rjust(width)


def save_field(value):
    """A value as the save writes it into PELDAT: 4 significant digits for
    a negative value (it needs the sign's column); a value that would round
    past the largest double, or a negative one that would round below the
    smallest, is written as the nearest value that reads back."""
    if value >= SAVE_CAP:
        return b".17976+309"
    if value <= -1.7975e308:
        return b"-.1797+309"
    if -2.2255e-308 < value < 0:
        return b"-.2226-307"
    if value < 0:
        return exponent_field(value, 10, 4)
    return exponent_field(value, 10, 5)


class NumberError(Exception):
    """kind: 'invalid', 'overflow' or 'underflow'."""

    def __init__(self, kind):
        super().__init__(kind)
        self.kind = kind


def exact_value(negative, int_digits, frac_digits, exp, scale=0):
    """(magnitude estimate, Fraction) of a decimal number; the Fraction is
    None when the number is far outside every range (no huge powers)."""
    digits = (int_digits + frac_digits).lstrip(b"0")
    if not digits:
        return Fraction(0)
    power = exp - len(frac_digits) - scale
    magnitude = len(digits) + power  # value < 10**magnitude
    if magnitude > 400:
        return "huge"
    if magnitude < -400:
        return "tiny"
    f = Fraction(int(digits)) * Fraction(10) ** power
    return -f if negative else f


def to_real(value):
    """The nearest double; arithmetic failures for what does not fit."""
    if value == "huge":
        raise NumberError("overflow")
    if value == "tiny":
        raise NumberError("underflow")
    if value == 0:
        return 0.0
    try:
        result = float(value)
    except OverflowError:
        raise NumberError("overflow")
    if result in (float("inf"), float("-inf")):
        raise NumberError("overflow")
    if abs(result) < MIN_NORMAL:
        raise NumberError("underflow")
    return result


def to_integer(value):
    """Cut toward zero; an arithmetic failure outside the 32-bit range."""
    if value == "huge":
        raise NumberError("overflow")
    if value == "tiny":
        return 0
    result = int(value)  # truncates toward zero
    if result > MAX_INT or result < MIN_INT:
        raise NumberError("overflow")
    return result


def read_exponent_field(field):
    """One E10.5 field on input (blanks ignored, an all-blank field is 0,
    without a point the last 5 digits are the fraction)."""
    s = field.replace(b" ", b"")
    if not s:
        return 0.0
    i = 0
    n = len(s)
    negative = False
    if s[i:i + 1] in (b"+", b"-"):
        negative = s[i:i + 1] == b"-"
        i += 1
    j = i
    while i < n and s[i] in DIGITS:
        i += 1
    int_digits = s[j:i]
    frac_digits = b""
    point = False
    if i < n and s[i:i + 1] == b".":
        point = True
        i += 1
        j = i
        while i < n and s[i] in DIGITS:
            i += 1
        frac_digits = s[j:i]
    if not int_digits and not frac_digits:
        raise NumberError("invalid")
    exp = 0
    if i < n:
        c = s[i:i + 1]
        if c in b"EeDd":
            i += 1
            if i < n and s[i:i + 1] in (b"+", b"-"):
                i += 1
        elif c in (b"+", b"-"):
            i += 1
        else:
            raise NumberError("invalid")
        j = i
        while i < n and s[i] in DIGITS:
            i += 1
        if i == j or i != n:
            raise NumberError("invalid")
        exp = int(s[j - 1:i]) if s[j - 1:j] in (b"+", b"-") else int(s[j:i])
    scale = 0 if point else 5
    return to_real(exact_value(negative, int_digits, frac_digits, exp, scale))


def read_i3(line):
    """The integer field I3: three columns, blanks ignored, a comma ends
    the field, one sign before the first digit."""
    sign = None
    digits = b""
    for c in line[:3]:
        ch = bytes([c])
        if ch == b" ":
            continue
        if ch == b",":
            break
        if ch in (b"+", b"-"):
            if sign is not None or digits:
                return None
            sign = ch
        elif ch in DIGITS:
            digits += ch
        else:
            return None
    if sign is not None and not digits:
        return None
    value = int(digits) if digits else 0
    return -value if sign == b"-" else value


# ---------------------------------------------------------------- console

class Stop(Exception):
    """The end of the run: exit status and standard error bytes."""

    def __init__(self, status, stderr=b""):
        super().__init__(status)
        self.status = status
        self.stderr = stderr


def report(text, unit=None):
    """The failure report: unit is None, (file, number) or
    (file, number, record, position)."""
    out = b"\r\n" + text
    if unit is not None and len(unit) == 2:
        out += b", File=%s, Unit=%d" % unit
    elif unit is not None:
        out += b",\r\n File=%s, Unit=%d, Record=%d, Position=%d" % unit
    out += b"\r\n in _MAIN\r\n"
    return out


class EndOfInput(Exception):
    pass


class Console:
    """ConsoleIn: whole lines, a lasting end of input, the statement count.
    provider(kind, model) is asked for a line when the given lines are used
    up; it returns bytes, or None for the end of input."""

    def __init__(self, data, provider=None, model=None):
        self.lines = split_records(data) if data is not None else []
        self.idx = 0
        self.eof = False
        self.count = 0
        self.provider = provider
        self.model = model
        self.kinds = []

    def next_line(self, kind):
        if self.eof:
            return None
        if self.idx >= len(self.lines) and self.provider is not None:
            line = self.provider(kind, self.model)
            if line is None:
                self.provider = None
            else:
                self.lines.append(line)
                self.kinds.append(kind)
        if self.idx >= len(self.lines):
            self.eof = True
            return None
        line = self.lines[self.idx]
        self.idx += 1
        return line

    def eof_stop(self):
        return Stop(4, report(TEXT_EOF, (b"CON", 5, self.count, 0)))

    def read_line(self, kind):
        """A whole-line read; the end of input ends the run."""
        self.count += 1
        line = self.next_line(kind)
        if line is None:
            raise self.eof_stop()
        return line


SEPARATORS = (b",", b"/", b" ", b"\t")


class FreeForm:
    """One free-form read: numbers typed without regard to columns."""

    def __init__(self, con, kind):
        self.con = con
        self.kind = kind
        self.line = None
        self.pos = 0
        self.cur = b","
        self.used = False

    def _load(self):
        line = self.con.next_line(self.kind + ("+" if self.line is not None
                                               else ""))
        if line is None:
            raise EndOfInput()
        self.line = line
        self.pos = 0
        self._look()

    def _look(self):
        if self.pos < len(self.line):
            self.cur = self.line[self.pos:self.pos + 1]
            self.used = False
        else:
            self.cur = b" "
            self.used = True

    def _advance(self):
        if self.line is None or self.used:
            self._load()
        else:
            self.pos += 1
            self._look()

    def _skip(self):
        while self.cur in (b" ", b"\t"):
            self._advance()

    def _is_separator(self):
        return self.used or self.cur in SEPARATORS

    def _starts_number(self):
        return self.cur in (b"+", b"-", b".") or self.cur[0] in DIGITS

    def _number(self):
        """The number at the current character, as an exact value (or
        'huge' / 'tiny'); a syntax error raises 'invalid'."""
        line = self.line
        n = len(line)
        i = self.pos
        negative = False
        if i < n and line[i:i + 1] in (b"+", b"-"):
            negative = line[i:i + 1] == b"-"
            i += 1
        sign_len = i - self.pos
        j = i
        while i < n and line[i] in DIGITS:
            i += 1
        int_digits = line[j:i]
        frac_digits = b""
        if i < n and line[i:i + 1] == b".":
            i += 1
            j = i
            while i < n and line[i] in DIGITS:
                i += 1
            frac_digits = line[j:i]
        if not int_digits and not frac_digits:
            raise NumberError("invalid")
        if sign_len + len(int_digits) + len(frac_digits) > 30:
            raise NumberError("invalid")
        exp = 0
        if i < n and line[i:i + 1] in (b"E", b"e", b"D", b"d", b"+", b"-"):
            if line[i:i + 1] not in (b"+", b"-"):
                i += 1
            j = i
            if i < n and line[i:i + 1] in (b"+", b"-"):
                i += 1
            k = i
            while i < n and line[i] in DIGITS:
                i += 1
            if i == k or i - j > 30:
                raise NumberError("invalid")
            exp = int(line[j:i])
        self.pos = i
        self._look()
        return exact_value(negative, int_digits, frac_digits, exp)

    @staticmethod
    def convert(value, dest_kind):
        if dest_kind == "int":
            return to_integer(value)
        return to_real(value)

    def read(self, kinds, store):
        """kinds: 'int' or 'real' per destination; store(k, value) gets each
        value once it is read and a separator follows it. Returns 'ok',
        'fail' or 'eof'."""
        self.con.count += 1
        if self.con.eof:
            return "eof"
        repeats = 0
        repeat_value = None
        try:
            for k, dest_kind in enumerate(kinds):
                if repeats > 0:
                    if repeat_value is not None:
                        store(k, self.convert(repeat_value, dest_kind))
                    repeats -= 1
                    continue
                self._skip()
                if self.cur == b",":
                    self._advance()
                    self._skip()
                if self.cur in (b",", b"/"):
                    continue
                if not self._starts_number():
                    return "fail"
                if self.cur[0] in DIGITS:
                    j = self.pos
                    while j < len(self.line) and self.line[j] in DIGITS:
                        j += 1
                    if j < len(self.line) and self.line[j:j + 1] == b"*":
                        count = int(self.line[self.pos:j])
                        self.pos = j
                        self._look()
                        self._advance()  # past the asterisk
                        repeats = count - 1 if count > 0 else 1 << 30
                        if self._is_separator():
                            repeat_value = None
                            continue
                        if not self._starts_number():
                            return "fail"
                        repeat_value = self._number()
                        # A typo after the value: nothing of it is stored.
                        if not self._is_separator():
                            return "fail"
                        store(k, self.convert(repeat_value, dest_kind))
                        continue
                value = self._number()
                if not self._is_separator():
                    return "fail"
                store(k, self.convert(value, dest_kind))
            return "ok"
        except EndOfInput:
            return "eof"
        except NumberError:
            return "fail"


# ---------------------------------------------------------------- the run

class Material:
    def __init__(self, name, comment, values):
        self.name = name
        self.comment = comment
        self.values = values


class Model:
    def __init__(self, pelnam, peldat, stdin, provider=None):
        self.pelnam = pelnam
        self.peldat = peldat
        self.con = Console(stdin, provider, self)
        self.out = bytearray()
        self.bank = []
        self.work = [0.0] * (VALUES + 1)
        self.number = 0

    # screen
    def rec(self, *records):
        for r in records:
            self.out += b"\n" + r[1:]

    def sheet_line(self, i, values):
        key, desc = CATALOGUE[i - 1]
        return (i3(i) + b"  " + pad(key, 6) + b"     " +
                exponent_field(values[i]) + b"   " + pad(desc, 37))

    def pause(self):
        self.rec(PAUSE)
        self.con.read_line("pause")

    def answer(self, kind):
        line = self.con.read_line(kind)
        return line[:1] if line else b" "

    def sheet(self, values):
        for i in range(1, IN_USE + 1):
            self.rec(self.sheet_line(i, values))
        self.pause()

    def entry(self, n):
        return i3(n) + b" " + on_screen(self.bank[n - 1].name)

    # start and load
    def run(self):
        try:
            self.rec(*BANNER)
            self.rec(*HELP)
            self.pause()
            self.load()
            self.main_loop()
        except Stop as stop:
            if self.out:
                self.out += b"\n"
            return stop.status, stop.stderr
        raise AssertionError("the main loop has no other way out")

    def load(self):
        if self.pelnam is None:
            self.pelnam = b""
        records = split_records(self.pelnam)
        blank = b" " * 23
        first_blank = None
        for idx, r in enumerate(records):
            if pad(r[:23], 23) == blank:
                first_blank = idx
                break
        materials = records if first_blank is None else records[:first_blank]
        for r in materials[:CAPACITY]:
            self.bank.append(Material(pad(r[:23], 23), pad(r[23:98], 75),
                                      [0.0] * (VALUES + 1)))
        notices = []
        if len(materials) > CAPACITY:
            notices.append(ONLY_50)
        if first_blank is not None and any(
                pad(r[:23], 23) != blank for r in records[first_blank + 1:]):
            notices.append(AFTER_BLANK)
        mark = self.pelnam.find(b"\x1a")
        if mark >= 0 and self.pelnam[mark + 1:].strip(b" \r\n\x1a\x00"):
            notices.append(AFTER_MARK)
        if self.bank:
            self.load_values()
        self.rec(*notices)

    def load_values(self):
        if self.peldat is None:
            self.peldat = b""
        value_records = split_records(self.peldat)
        for i, m in enumerate(self.bank):
            if i >= len(value_records):
                raise Stop(4, report(TEXT_EOF, (b"PELDAT", 8, i + 1, 0)))
            line = value_records[i]
            column = 0
            for j in range(1, VALUES + 1):
                field = pad(line[column:column + 10], 10)
                taken = 10
                try:
                    m.values[j] = read_exponent_field(field)
                except NumberError as e:
                    if e.kind == "invalid":
                        raise Stop(4, report(TEXT_INVALID,
                                             (b"PELDAT", 8, i + 1, column + 10)))
                    raise Stop(4, report(TEXT_OVERFLOW if e.kind == "overflow"
                                         else TEXT_UNDERFLOW))
                column += taken

    def save(self):
        names = b"".join(m.name + m.comment + b"\r\n" for m in self.bank)
        self.pelnam = names + b" " * 23 + b"\r\n"
        if self.peldat is None:
            self.peldat = b""
        if self.bank:
            self.peldat = b"".join(
                b"".join(save_field(m.values[j])
                         for j in range(1, VALUES + 1)) + b"\r\n"
                for m in self.bank)

    # main loop
    def main_loop(self):
        show_list = True
        if not self.bank:
            self.rec(EMPTY)
            show_list = False
        while True:
            if show_list:
                self.material_list()
            show_list = True
            self.rec(*MENU)
            choice = self.answer("menu")
            if choice == b"E":
                self.save()
                raise Stop(0)
            elif choice == b"A":
                self.add()
            elif choice == b"D":
                self.delete()
            elif choice == b"C":
                self.change()
            elif choice == b"S":
                self.sort()
            elif choice == b"V":
                self.view()

    def material_list(self):
        self.rec(*LIST_HEAD)
        n = len(self.bank)
        for k in range(0, n, 3):
            self.rec(b"".join(self.entry(m)
                              for m in range(k + 1, min(k + 3, n) + 1)))
        self.pause()

    # one value or pair at a time
    def free_form(self, kind, kinds, store):
        status = FreeForm(self.con, kind).read(kinds, store)
        if status == "eof":
            raise self.con.eof_stop()
        return status == "ok"

    def read_material_number(self, kind):
        def store(k, v):
            self.number = v
        return self.free_form(kind, ["int"], store)

    def name_entry(self, prompt, kind):
        while True:
            self.rec(*prompt)
            name = pad(self.con.read_line(kind), 23)
            if name == b" " * 23:
                self.rec(BLANK_NAME)
                continue
            return name

    def confirm_name(self, n, prompt, kind):
        """Name entry with its confirmation; returns the confirmed name."""
        while True:
            name = self.name_entry(prompt, kind)
            while True:
                self.rec(NEW_NAME_IS, b"     " + i3(n) + b" " + on_screen(name),
                         IS_CORRECT)
                a = self.answer(kind + "_ok")
                if a == b"Y":
                    return name
                if a == b"N":
                    break

    def comment_echo(self, comment):
        self.rec(COMMENT_IS, b"", b" " + on_screen(comment), b"")

    def correction_loop(self):
        item = [IN_USE + 1]
        while True:  # prompting
            self.rec(*LOOP_PROMPT)
            closing = False
            while True:  # reading pairs
                negative = [False]

                def store(k, v):
                    if k == 0:
                        item[0] = v
                    elif 1 <= item[0] <= IN_USE:
                        if v < 0:
                            negative[0] = True
                        else:
                            self.work[item[0]] = v
                if not self.free_form("pair", ["int", "real"], store):
                    break
                if item[0] < 1:
                    closing = True
                    break
                if item[0] > IN_USE:
                    self.rec(OUT_OF_RANGE)
                    break
                if negative[0]:
                    self.rec(NEGATIVE)
                    break
            if not closing:
                continue
            self.sheet(self.work)
            item[0] = IN_USE + 1
            self.rec(*MORE_VALUES)
            if self.answer("more") != b"Y":
                return

    # operations
    def add(self):
        if len(self.bank) >= CAPACITY:
            self.rec(FULL)
            return
        n = len(self.bank) + 1
        self.number = n
        name = self.confirm_name(n, [ADD_NAME, b"", b""], "add_name")
        while True:
            self.rec(NEW_COMMENT)
            comment = pad(self.con.read_line("add_comment"), 75)
            self.comment_echo(comment)
            self.rec(IS_CORRECT)
            if self.answer("add_comment_ok") == b"Y":
                break
        self.work = [0.0] * (VALUES + 1)
        for i in range(1, IN_USE + 1):
            while True:
                self.rec(self.sheet_line(i, self.work))
                self.rec(b" WHAT VALUE DO YOU WANT FOR THE " +
                         pad(CATALOGUE[i - 1][1], 37) + b"?",
                         FORMAT_IS, b"")
                negative = [False]

                def store(k, v):
                    if v < 0:
                        negative[0] = True
                    else:
                        self.work[i] = v
                if not self.free_form("value", ["real"], store):
                    continue
                if negative[0]:
                    self.rec(NEGATIVE)
                    continue
                self.rec(self.sheet_line(i, self.work))
                break
        self.rec(*RECAP)
        self.sheet(self.work)
        self.rec(ANY_CORR)
        if self.answer("any_corr") != b"N":
            self.correction_loop()
        m = Material(name, comment, [0.0] * (VALUES + 1))
        m.values[1:IN_USE + 1] = self.work[1:IN_USE + 1]
        self.bank.append(m)

    def change(self):
        if not self.bank:
            self.rec(EMPTY)
            return
        while True:
            self.rec(CHANGE_NUM)
            if not self.read_material_number("change_num"):
                continue
            if 1 <= self.number <= len(self.bank):
                break
        n = self.number
        m = self.bank[n - 1]
        self.rec(self.entry(n))
        self.rec(CHANGE_NAME_Q)
        if self.answer("change_name_q") == b"Y":
            m.name = self.confirm_name(n, [CHANGE_NEW_NAME], "change_name")
        self.comment_echo(m.comment)
        while True:  # the question about the stored comment
            self.rec(IS_CORRECT)
            if self.answer("change_comment_q") != b"N":
                break
            done = False
            while True:  # entering a new comment
                self.rec(NEW_COMMENT)
                comment = pad(self.con.read_line("change_comment"), 75)
                self.comment_echo(comment)
                self.rec(IS_CORRECT)
                a = self.answer("change_comment_ok")
                if a == b"Y":
                    m.comment = comment
                    done = True
                    break
                if a != b"N":
                    break
            if done:
                break
        self.rec(b" Current data for " + on_screen(m.name) + b" is")
        self.work[1:IN_USE + 1] = m.values[1:IN_USE + 1]
        self.sheet(self.work)
        self.correction_loop()
        m.values[1:IN_USE + 1] = self.work[1:IN_USE + 1]

    def delete(self):
        if not self.bank:
            self.rec(EMPTY)
            return
        while True:
            self.rec(DELETE_NUM)
            if not self.read_material_number("delete_num"):
                continue
            if 1 <= self.number <= len(self.bank):
                break
            self.rec(OUT_OF_RANGE)
        n = self.number
        self.rec(DELETE_IS, self.entry(n), DELETE_Q)
        if self.answer("delete_ok") == b"Y":
            del self.bank[n - 1]

    def sort(self):
        self.rec(SORTING)
        b = self.bank
        m = len(b)
        for i in range(m):
            j = i + 1
            while j < m:
                if b[j].name < b[i].name:
                    b[i], b[j] = b[j], b[i]
                    j = i + 1
                else:
                    j += 1

    def view(self):
        if not self.bank:
            self.rec(EMPTY)
            return
        while True:
            self.rec(VIEW_NUM)
            self.con.count += 1
            line = self.con.next_line("view_num")
            if line is None:
                raise self.con.eof_stop()
            value = read_i3(line)
            if value is None:
                continue
            self.number = value
            if 1 <= value <= len(self.bank):
                break
            self.rec(VIEW_RANGE)
        m = self.bank[self.number - 1]
        self.comment_echo(m.comment)
        self.rec(b" Current data for " + on_screen(m.name) + b" is")
        self.pause()
        self.sheet(m.values)


class Result:
    def __init__(self, stdout, stderr, status, pelnam, peldat, lines=None,
                 kinds=None):
        self.stdout = stdout
        self.stderr = stderr
        self.status = status
        self.pelnam = pelnam
        self.peldat = peldat
        self.lines = lines
        self.kinds = kinds


def run_model(pelnam, peldat, stdin, provider=None):
    """Run the model; files are bytes or None (missing)."""
    model = Model(pelnam, peldat, stdin, provider)
    status, stderr = model.run()
    return Result(bytes(model.out), stderr, status, model.pelnam,
                  model.peldat, model.con.lines, model.con.kinds)


def main():
    import os

    def read(name):
        try:
            with open(name, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None
    pelnam, peldat = read("PELNAM"), read("PELDAT")
    result = run_model(pelnam, peldat, sys.stdin.buffer.read())
    sys.stdout.buffer.write(result.stdout)
    sys.stderr.buffer.write(result.stderr)
    for name, data, old in (("PELNAM", result.pelnam, pelnam),
                            ("PELDAT", result.peldat, peldat)):
        if data is not None and data != old:
            with open(name, "wb") as f:
                f.write(data)
        elif data is not None and old is None:
            open(name, "wb").close()
    sys.stdout.flush()
    os._exit(result.status)


if __name__ == "__main__":
    main()
