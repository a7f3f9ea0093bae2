#!/usr/bin/env python3
"""Reads a Universal File Format file of dataset 58 records by the fixed columns of the
format's Fortran layouts (I6; 80A1; I5,I10,I5,I10,1X,10A1,I10,I4,1X,10A1,I10,I4;
3I10,3E13.5; I10,3I5,1X,20A1,1X,20A1; 6E13.5) and writes JSON: every line's length, the
fields of every record, and the data values. Usage: read_uff.py file.uff out.json"""
import json
import sys


def cols(line, widths):
    out, at = [], 0
    for w in widths:
        out.append(line[at:at + w])
        at += w
    return out


def axis(line):
    f = cols(line, [10, 5, 5, 5, 1, 20, 1, 20])
    return {"type": int(f[0]), "label": f[5].rstrip(), "units": f[7].rstrip(), "blanks": f[4] + f[6]}


def main(path, out):
    raw = open(path, "rb").read()
    crlf = raw.endswith(b"\r\n") and raw.count(b"\n") == raw.count(b"\r\n")
    lines = raw.decode("latin-1").split("\r\n")[:-1]
    result = {"crlf": crlf, "lengths": [len(l) for l in lines], "datasets": []}
    i = 0
    while i < len(lines):
        if int(lines[i][:6]) != -1:
            raise ValueError("no separator at line %d" % i)
        number = int(lines[i + 1][:6])
        ds = {"number": number, "title": lines[i + 2].rstrip(), "id2": lines[i + 3].rstrip(),
              "date": lines[i + 4], "id4": lines[i + 5].rstrip(), "id5": lines[i + 6].rstrip()}
        r6 = cols(lines[i + 7], [5, 10, 5, 10, 1, 10, 10, 4, 1, 10, 10, 4])
        ds["functionType"] = int(r6[0])
        ds["responseEntity"] = r6[5].rstrip()
        ds["referenceEntity"] = r6[9].rstrip()
        r7 = cols(lines[i + 8], [10, 10, 10, 13, 13, 13])
        ds["ordinateType"], ds["count"], ds["spacing"] = int(r7[0]), int(r7[1]), int(r7[2])
        ds["abscissaMin"], ds["abscissaIncrement"], ds["z"] = float(r7[3]), float(r7[4]), float(r7[5])
        ds["axes"] = [axis(lines[i + k]) for k in range(9, 13)]
        per_value = 2 if ds["ordinateType"] in (5, 6) else 1
        numbers = []
        k = i + 13
        while len(numbers) < ds["count"] * per_value:
            line = lines[k]
            for at in range(0, len(line), 13):
                numbers.append(float(line[at:at + 13]))
            k += 1
        if per_value == 2:
            ds["real"] = numbers[0::2]
            ds["imaginary"] = numbers[1::2]
        else:
            ds["values"] = numbers
        ds["dataLines"] = k - (i + 13)
        if int(lines[k][:6]) != -1:
            raise ValueError("no closing separator at line %d" % k)
        result["datasets"].append(ds)
        i = k + 1
    json.dump(result, open(out, "w"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
