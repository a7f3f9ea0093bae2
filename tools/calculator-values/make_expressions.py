#!/usr/bin/env python3
"""Writes tests/data/calculator/expressions.tsv: expression texts with the values the
calculator's expression engine must give, each worked out here by hand from the rules of
the grammar and of the operations (written as Python arithmetic), not by our C++ code.

Rules used: every binary operator groups from the left ("^" included); ">" binds tighter
than the unary minus, which binds tighter than "*" and "/" but looser than "^" and "@";
"a@b" is the a-th root of b (the real root for an odd integer order); the angle-unit
functions scale by fixed factors and snap results below 1e-12 in magnitude to zero.

Columns: text, expected value (repr of a double, "nan", "inf", "-inf"), and "exact" or
"rel" (within a relative 1e-14). Run by hand from the top of the checkout:
    python3 tools/calculator-values/make_expressions.py
"""

import math
import os

DEG_IN = 0.017453292519943295
DEG_OUT = 57.29577951308232
GRAD_IN = 0.015707963267948967
GRAD_OUT = 63.66197723675813
NAN = float("nan")
INF = float("inf")


def snap(v):
    return 0.0 if abs(v) < 1e-12 else v


def div(a, b):
    """IEEE division as C does it (Python raises on a zero divisor)."""
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return NAN
        return math.copysign(INF, a) * math.copysign(1.0, b)
    return a / b


def trig(fn, x, factor):
    return snap(fn(x * factor))


def cot(x, factor, snap_tan_first):
    t = math.tan(x * factor)
    if snap_tan_first:
        return div(1.0, snap(t))
    return snap(div(1.0, t))


def arc(fn, x, factor):
    return snap(fn(x)) * factor


def acot(x, offset, factor):
    return offset - snap(math.atan(x)) * factor


def root(order, radicand):
    if radicand < 0 and order == math.trunc(order) and math.fmod(order, 2.0) != 0.0:
        return -math.pow(-radicand, 1.0 / order)
    try:
        return math.pow(radicand, 1.0 / order)
    except ValueError:
        return NAN


def c_min(a, b):
    return b if a > b else a


def c_max(a, b):
    return b if b > a else a


ROWS = [
    # Grouping and precedence.
    ("2^3^2", (2.0 ** 3) ** 2, "exact"),
    ("2+3*4^2", 2 + 3 * 4.0 ** 2, "exact"),
    ("2^3>(2)", 2.0 ** (3.0 ** 2), "exact"),
    ("2>3^2", (2.0 ** 3) ** 2, "exact"),
    ("-2^2", -(2.0 ** 2), "exact"),
    ("-2>(2)", -(2.0 ** 2), "exact"),
    ("(-2)>(2)", (-2.0) ** 2, "exact"),
    ("-2*3", -2.0 * 3, "exact"),
    ("2*-3", 2 * -3.0, "exact"),
    ("3--2", 3 - (-2.0), "exact"),
    ("-3^2*2", -(3.0 ** 2) * 2, "exact"),
    ("2^-1", 2.0 ** -1, "exact"),
    ("2+3*-2", 2 + 3 * -2.0, "exact"),
    ("8/2/2", (8.0 / 2) / 2, "exact"),
    ("2-3-4", (2.0 - 3) - 4, "exact"),
    ("3@8", root(3.0, 8.0), "rel"),
    ("2@9^2", root(2.0, 9.0) ** 2, "rel"),
    ("1.5E+2+.5", 150.5, "exact"),
    ("min(3,-1)+max(2,5)", -1.0 + 5.0, "exact"),
    ("abs(-2.5)", 2.5, "exact"),
    ("sqrt(16)+exp(0)+log(1)", 4.0 + 1.0 + 0.0, "exact"),
    ("ln(exp(2))", math.log(math.exp(2.0)), "rel"),
    ("log10(1000)", math.log10(1000.0), "rel"),
    ("recip(4)+square(3)+cube(2)", 0.25 + 9 + 8, "exact"),
    ("erf(0.5)+erfc(0.5)", math.erf(0.5) + math.erfc(0.5), "rel"),
    ("sinh(1)-cosh(1)+tanh(0.5)", math.sinh(1.0) - math.cosh(1.0) + math.tanh(0.5), "rel"),
    ("sec(0.5)*csc(0.5)", div(1.0, math.cos(0.5)) * div(1.0, math.sin(0.5)), "rel"),
    ("sin(30)", math.sin(30.0), "rel"),
    ("2>(0.5)", 2.0 ** 0.5, "rel"),
    ("x*x; x=3", 9.0, "exact"),
    # Angle units.
    ("sin_o(180)", trig(math.sin, 180.0, DEG_IN), "exact"),
    ("sin_g(200)", trig(math.sin, 200.0, GRAD_IN), "exact"),
    ("cos_o(90)", trig(math.cos, 90.0, DEG_IN), "exact"),
    ("sin_o(30)", trig(math.sin, 30.0, DEG_IN), "rel"),
    ("tan_o(45)", trig(math.tan, 45.0, DEG_IN), "rel"),
    ("cot_o(90)", cot(90.0, DEG_IN, False), "exact"),
    ("cot_o(180)", cot(180.0, DEG_IN, False), "rel"),
    ("cot_g(0)", cot(0.0, GRAD_IN, True), "exact"),
    ("cot_g(200)", cot(200.0, GRAD_IN, True), "exact"),
    ("cot_g(100)", cot(100.0, GRAD_IN, True), "rel"),
    ("cot_r(0.5)", cot(0.5, 1.0, False), "rel"),
    ("asin_o(1)", arc(math.asin, 1.0, DEG_OUT), "rel"),
    ("acos_g(-1)", arc(math.acos, -1.0, GRAD_OUT), "rel"),
    ("acos_o(1)", arc(math.acos, 1.0, DEG_OUT), "exact"),
    ("atan_g(1)", arc(math.atan, 1.0, GRAD_OUT), "rel"),
    ("acot_o(0)", acot(0.0, 90.0, DEG_OUT), "exact"),
    ("acot_g(1)", acot(1.0, 100.0, GRAD_OUT), "rel"),
    ("acot_r(0)", snap(1.5707963267948966 - math.atan(0.0)), "exact"),
    ("acot_r(2)", snap(1.5707963267948966 - math.atan(2.0)), "rel"),
    ("cos_r(1)+tan_r(1)", trig(math.cos, 1.0, 1.0) + trig(math.tan, 1.0, 1.0), "rel"),
    # Not-a-number, infinities and domains.
    ("min(0/0,1)", c_min(NAN, 1.0), "exact"),
    ("max(0/0,1)", c_max(NAN, 1.0), "exact"),
    ("min(1,0/0)", c_min(1.0, NAN), "exact"),
    ("step(0/0)", 0.0, "exact"),
    ("delta(0/0)", 0.0, "exact"),
    ("step(0)+delta(0)", 2.0, "exact"),
    ("1/0", div(1.0, 0.0), "exact"),
    ("-1/0", div(-1.0, 0.0), "exact"),
    ("sqrt(-1)", NAN, "exact"),
    ("1e999", float("1e999"), "exact"),
    ("1e-999", float("1e-999"), "exact"),
    # Roots: the real root of a negative radicand for odd orders.
    ("cbrt(-8)", -2.0, "exact"),
    ("cbrt(27)", 3.0, "rel"),
    ("3@(-8)", root(3.0, -8.0), "rel"),
    ("5@(-32)", root(5.0, -32.0), "rel"),
    ("2@(-4)", root(2.0, -4.0), "exact"),
]


def text_of(value):
    if math.isnan(value):
        return "nan"
    if math.isinf(value):
        return "inf" if value > 0 else "-inf"
    return repr(float(value))


def main():
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    path = os.path.join(top, "tests", "data", "calculator", "expressions.tsv")
    with open(path, "w", encoding="ascii", newline="\n") as out:
        for text, value, mode in ROWS:
            out.write(f"{text}\t{text_of(value)}\t{mode}\n")
    print(f"{len(ROWS)} rows written to {path}")


if __name__ == "__main__":
    main()
