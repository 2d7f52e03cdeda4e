#!/usr/bin/env python3
"""Fails when a document cites a path of the tree that does not exist.

A cited path is a word in backticks that contains a slash (`engine/include/`, `module/control_*`,
`tests/host/recording_host.*`), or a folder name in the document's diagrams (a word ending in a
slash, or `windows/testhost`). Wildcards match as in a shell. Usage:
    check_doc_paths.py <repository root> <document> [<document> ...]
Exit status: 0 every path exists, 1 some do not (each is listed).
"""

import glob
import os
import re
import sys


def cited_paths(text):
    paths = set(re.findall(r"`([^`\s]*/[^`\s]*)`", text))
    for block in re.findall(r"```(.*?)```", text, flags=re.S):
        paths.update(re.findall(r"(?<![\w./-])((?:[a-z_]+/)+[a-z_.*]*)", block))
    # Not paths of the tree: URLs and paths outside it.
    return sorted(p for p in paths if "://" not in p and not p.startswith(("/", "../", "~")))


def main():
    root, documents = sys.argv[1], sys.argv[2:]
    missing = []
    for document in documents:
        with open(os.path.join(root, document), encoding="utf-8") as f:
            text = f.read()
        for path in cited_paths(text):
            if not glob.glob(os.path.join(root, path.rstrip("/"))):
                missing.append(f"{document}: `{path}` does not exist")
    for line in missing:
        print(line, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
