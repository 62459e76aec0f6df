#!/usr/bin/env python3
"""The lines a function's definition spans, as clang sees them (used by scripts/tidy.sh).

    function_extent.py BUILD_DIR FILE LINE:COL:NAME...

For each LINE:COL:NAME (the position of the function's name, as clang-tidy reports it, and
the name) prints "LINE:COL FIRST LAST": FIRST is the line where the definition begins (its
template header or return type), LAST the line of the body's closing brace; "LINE:COL - -"
when no definition has its name there.

How: clang-check parses FILE with its compile command from BUILD_DIR/compile_commands.json
and dumps the declarations whose qualified name contains NAME (--ast-dump-filter).  Each
declaration line of the dump carries its source range <begin, end> and the position of its
name.  The dump writes a position in full (file:line:col) only when the file changes, as
line:L:C when only the line changes, as col:C otherwise; every "Dumping" block starts
afresh.  So the positions are read in the order they are written, quoted type names and
string values (which may hold text such as "(lambda at f.cpp:3:4)") left out, and each
function-like declaration whose name stands at LINE:COL of FILE gives its range.  The
union over them (the template, the function, its instantiations) is the extent.
"""

import os
import re
import subprocess
import sys

FUNCTION_KINDS = {
    "FunctionDecl",
    "CXXMethodDecl",
    "CXXConstructorDecl",
    "CXXDestructorDecl",
    "CXXConversionDecl",
    "CXXDeductionGuideDecl",
    "FunctionTemplateDecl",
}
NODE = re.compile(r"^[\s|`-]*(\w+) 0x[0-9a-f]+")
QUOTED = re.compile(r"\"(?:\\.|[^\"\\])*\"|'[^']*'")
POSITION = re.compile(
    r"<invalid sloc>|\bline:(\d+):(\d+)|\bcol:(\d+)"
    r"|(<built-in>|<scratch space>|<command line>|[^\s<>,]+):(\d+):(\d+)"
)


def declarations(dump):
    """Yields (kind, begin, end, name) for each function-like declaration of the dump;
    each position is (file, line, col)."""
    file, line = None, 0
    for text in dump.splitlines():
        if text.startswith("Dumping "):
            file, line = None, 0
            continue
        text = QUOTED.sub("''", text).replace("<Spelling=", "<")
        node = NODE.match(text)
        positions = []  # (start, end, (file, line, col)) in the order written
        for m in POSITION.finditer(text):
            if m.group(0) == "<invalid sloc>":
                positions.append((m.start(), m.end(), None))
                continue
            if m.group(1) is not None:
                line, col = int(m.group(1)), int(m.group(2))
            elif m.group(3) is not None:
                col = int(m.group(3))
            else:
                file, line, col = m.group(4), int(m.group(5)), int(m.group(6))
            positions.append((m.start(), m.end(), (file, line, col)))
        if node is None or node.group(1) not in FUNCTION_KINDS or len(positions) < 2:
            continue
        # <begin, end> name, or <begin> name when the range is one position.
        if len(positions) >= 3 and text[positions[0][1] : positions[1][0]] == ", ":
            begin, end, name = positions[0][2], positions[1][2], positions[2][2]
        else:
            begin, end, name = positions[0][2], positions[0][2], positions[1][2]
        if None not in (begin, end, name):
            yield node.group(1), begin, end, name


def same(a, b):
    return os.path.realpath(a) == os.path.realpath(b)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    build, path, wanted = argv[0], argv[1], argv[2:]
    by_name = {}
    for w in wanted:
        line, col, name = w.split(":", 2)
        by_name.setdefault(name, []).append((int(line), int(col)))
    for name, places in by_name.items():
        run = subprocess.run(
            ["clang-check", "-p", build, path, "--ast-dump", "--ast-dump-filter=" + name],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
            errors="replace",
            check=False,
        )
        spans = {}
        for _, begin, end, at in declarations(run.stdout):
            if not (same(at[0], path) and same(begin[0], path) and same(end[0], path)):
                continue
            key = (at[1], at[2])
            if key in places:
                first, last = spans.get(key, (begin[1], end[1]))
                spans[key] = (min(first, begin[1]), max(last, end[1]))
        for line, col in places:
            first, last = spans.get((line, col), ("-", "-"))
            print(f"{line}:{col} {first} {last}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
