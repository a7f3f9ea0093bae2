#!/usr/bin/env python3
"""Writes tests/data/balancing/lstsq-cases.txt: complex least-squares systems and their
minimum-norm solutions computed by numpy, to check the balancing solver against.

Run by hand from the top of the checkout (needs python3-numpy):
    python3 tools/balancing/make_lstsq_cases.py

Format, per case:
    case <name> <rows> <cols>
    A  <rows * cols lines, row by row: real imaginary>
    b  <rows lines: real imaginary>
    x  <cols lines: real imaginary>
Numbers are printed with %.17g so that they read back exactly.
"""
import os
import numpy as np

rng = np.random.default_rng(20261214)


def random_complex(shape):
    return rng.standard_normal(shape) + 1j * rng.standard_normal(shape)


def cases():
    for p in range(1, 9):
        yield f"square{p}", random_complex((p, p)), random_complex(p)
    yield "tall5x2", random_complex((5, 2)), random_complex(5)
    yield "tall8x3", random_complex((8, 3)), random_complex(8)
    a = random_complex((6, 3))
    a[:, 2] = a[:, 1]
    yield "equalcolumns6x3", a, random_complex(6)
    a = random_complex((6, 3))
    a[:, 0] *= 1e-6
    a[:, 2] *= 1e6
    yield "scaledcolumns6x3", a, random_complex(6)


def write_numbers(out, values):
    for z in values:
        out.write("%.17g %.17g\n" % (z.real, z.imag))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "tests", "data", "balancing", "lstsq-cases.txt")
    with open(path, "w") as out:
        for name, a, b in cases():
            x = np.linalg.lstsq(a, b, rcond=None)[0]
            out.write("case %s %d %d\n" % (name, a.shape[0], a.shape[1]))
            out.write("A\n")
            write_numbers(out, a.reshape(-1))
            out.write("b\n")
            write_numbers(out, b)
            out.write("x\n")
            write_numbers(out, x)


if __name__ == "__main__":
    main()
