#!/usr/bin/env python3
"""Reads a semicolon-separated file with Python's csv module and writes JSON: whether it
begins with the UTF-8 byte-order mark, whether every line ends with CR LF, and the rows
as lists of cells. Usage: read_csv.py file.csv out.json"""
import csv
import json
import sys


def main(path, out):
    raw = open(path, "rb").read()
    bom = raw.startswith(b"\xef\xbb\xbf")
    lines = raw.split(b"\n")
    crlf = all(line.endswith(b"\r") for line in lines[:-1]) and lines[-1] == b""
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = [row for row in csv.reader(f, delimiter=";")]
    json.dump({"bom": bom, "crlf": crlf, "rows": rows}, open(out, "w"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
