#!/usr/bin/env python3
"""Builds fuzz/seeds/ for zelscan_fuzz from the whole-program cases.

Each seed is three flag bytes (one bit per optional flag of zelscan_fuzz.cpp,
set from the case's command line), a zero byte (no heap request fails) and
then the case's files joined with "\\n====\\n" in the fuzzer's file order:
the input list as PROG.OLL, the sources as MAIN.ZEL and SUB.ZEL, an include
file as DEFS.H and an extension file as EXT.LEX. References to the renamed
files are renamed in the texts. Cases whose files do not fit these slots are
skipped; seeds of other names (written by hand) are kept.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "..", "tests", "cases")
SEEDS = os.path.join(HERE, "seeds")

# Must match OPTIONAL_FLAGS in zelscan_fuzz.cpp, bit by bit.
FLAGS = ["-o+", "-p+", "-bOUT", "-g+", "-w-", "-idk", "-tqv", "-tdk", "-lEXT", "-c20", "-DX",
         "-ibld", "-T1", "-tdkwa", "SUB.ZEL", "-IINC", "-tnj", "-tdkg", "-tdkw", "-fppo", "-rSUB",
         "-t?", "-c5", "-UX"]


def flag_bits(words):
    bits = 0
    for w in words:
        if w.startswith("-b"):
            w = "-bOUT"
        elif w.startswith("-l"):
            w = "-lEXT"
        elif w.startswith("-c"):
            w = "-c5" if w == "-c5" else "-c20"
        elif w.startswith("-D"):
            w = "-DX"
        elif w.startswith("-T"):
            w = "-T1"
        elif w.startswith("-U"):
            w = "-UX"
        elif w.startswith("-I"):
            w = "-IINC"
        if w in FLAGS:
            bits |= 1 << FLAGS.index(w)
    return bits


def read(path):
    with open(path, "rb") as f:
        return f.read()


def seed_for(case):
    folder = os.path.join(CASES, case)
    words = read(os.path.join(folder, "cmd")).decode("latin-1").split()
    if not words or words[0] != "zelscan" or len(words) < 2:
        return None
    names = [n for n in sorted(os.listdir(folder))
             if os.path.isfile(os.path.join(folder, n)) and n not in ("cmd", "env")]
    first = words[1].upper()
    slots = {}
    renames = {}
    sources = []
    for n in names:
        up = n.upper()
        base, _, ext = up.rpartition(".")
        if base == first or (up == first and ext in ("OLL", "BLD", "LST")):
            slots[0] = n
        elif ext in ("ZEL", "MOD", "PPO"):
            sources.append(n)
        elif ext in ("H", "INC") and 3 not in slots:
            slots[3] = n
            renames[up] = "DEFS.H"
        elif ext in ("LEX", "DEF") and 4 not in slots:
            slots[4] = n
            renames[up] = "EXT.LEX"
        else:
            return None
    if 0 not in slots and sources:
        pass  # a module given as the input: it is read as the list
    sources.sort(key=lambda n: (n.upper() != "MAIN.ZEL", n))
    if len(sources) > 2:
        return None
    for slot, n in zip((1, 2), sources):
        slots[slot] = n
        renames[n.upper()] = ("MAIN.ZEL", "SUB.ZEL")[slot - 1]
        renames[n.upper().rpartition(".")[0]] = ("MAIN", "SUB")[slot - 1]
    if 0 not in slots:
        return None
    parts = []
    for slot in range(5):
        text = read(os.path.join(folder, slots[slot])) if slot in slots else b""
        for old, new in sorted(renames.items(), key=lambda kv: -len(kv[0])):
            if old in ("MAIN", "SUB", "MAIN.ZEL", "SUB.ZEL"):
                continue
            text = re.sub(rb"(?i)\b" + re.escape(old.encode()) + rb"\b", new.encode(), text)
        parts.append(text)
    while parts and parts[-1] == b"":
        parts.pop()
    bits = flag_bits(words[2:])
    return bytes([bits & 0xFF, (bits >> 8) & 0xFF, bits >> 16, 0]) + b"\n====\n".join(parts)


def main():
    os.makedirs(SEEDS, exist_ok=True)
    made = 0
    for case in sorted(os.listdir(CASES)):
        if not os.path.isfile(os.path.join(CASES, case, "cmd")):
            continue
        seed = seed_for(case)
        if seed is None:
            continue
        with open(os.path.join(SEEDS, case), "wb") as f:
            f.write(seed)
        made += 1
    print(f"{made} seeds in {SEEDS}", file=sys.stderr)


if __name__ == "__main__":
    main()
