# SPDX-License-Identifier: Zlib
"""The measuring half of bench/python/run, under the X server that it
started: runs every program of $out/programs ("label|window command|render
command") once a round, column by column, and prints the Markdown table of
median rates and ratios, then the cost of one call (call_cost.py).
"""
import os
import re
import statistics
import subprocess
import sys

out, rounds, seconds = os.environ["out"], int(os.environ["rounds"]), os.environ["seconds"]
programs = [line.split("|") for line in open(os.path.join(out, "programs")).read().splitlines()]
rates = {}  # (label, column) -> {round: frames per second}
for r in range(1, rounds + 1):
    for column in (1, 2):
        for fields in programs:
            command = fields[column]
            if command == "-":
                continue
            try:
                done = subprocess.run(command.split() + [seconds], capture_output=True, text=True,
                                      timeout=float(seconds) * 4 + 30)
                found = re.findall(r": ([0-9.]+) frames per second", done.stdout)
            except subprocess.TimeoutExpired:
                found = []
            if found:
                rates.setdefault((fields[0], column), {})[r] = float(found[-1])
            else:
                print(f"{fields[0]}: no rate ({command})", file=sys.stderr)
    print(f"round {r} of {rounds} done", file=sys.stderr)

ours = programs[0][0]
print("| program | windowed 640 x 480, FPS | zelv's blits / it | drawing only, FPS | "
      "zelv's blits / it |")
print("|---|---:|---:|---:|---:|")
for fields in programs:
    row = f"| {fields[0]} "
    for column in (1, 2):
        got = rates.get((fields[0], column))
        if not got:
            row += "| - | - "
            continue
        values = sorted(got.values())
        base = rates.get((ours, column), {})
        ratios = [base[r] / got[r] for r in got if r in base]
        ratio = f"{statistics.median(ratios):.2f}x" if ratios else "-"
        row += f"| {statistics.median(values):.0f} ({values[0]:.0f}-{values[-1]:.0f}) | {ratio} "
    print(row + "|")
print(f"\nMedian FPS (slowest-fastest run) of {rounds} interleaved rounds of {seconds} s runs; "
      f"zelv's blits / it is the median of the rounds' ratios (the first row's rate over "
      f"the row's).\n")
here = os.path.dirname(os.path.abspath(__file__))
cost = subprocess.run([sys.executable, os.path.join(here, "call_cost.py"), str(max(rounds, 5))],
                      capture_output=True, text=True, check=True).stdout
print("| one call (an empty rectangle) | ns, median |")
print("|---|---:|")
for line in cost.splitlines():
    name, value = line.split("|")
    print(f"| {name} | {value} |")
