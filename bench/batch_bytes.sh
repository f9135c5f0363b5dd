#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs two builds of pegulon over the same large, varied batch (good lines,
# bad ones, blanks, carriage returns, numbers in every form, a line of more
# than 4096 bytes) with every option that changes an answer, and compares
# standard output, standard error and the exit status byte for byte. For a
# change to the batch that must not change what it prints.
# Usage: bench/batch_bytes.sh OLD_PEGULON NEW_PEGULON [LINES]   (default 100000)
set -euo pipefail
old=$1
new=$2
lines=${3:-100000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 - "$scratch" "$lines" <<'EOF'
import random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(40)

def number(point):
    kind = rng.randrange(14)
    sep = '.' if point else ','
    other = ',' if point else '.'
    if kind == 0:
        return str(rng.randrange(0, 400))
    if kind == 1:
        return '%d%s%0*d' % (rng.randrange(0, 300), sep, rng.randrange(1, 6), rng.randrange(0, 99999))
    if kind == 2:
        return '%d%s%d' % (rng.randrange(0, 300), other, rng.randrange(0, 99))
    if kind == 3:
        return rng.choice(['+', '-']) + str(rng.randrange(0, 50))
    if kind == 4:
        return '%d%s%dE%s%02d' % (rng.randrange(1, 10), sep, rng.randrange(0, 99), rng.choice(['+', '-', '']),
                                  rng.randrange(0, 4))
    if kind == 5:
        return rng.choice(['0', '-0', '0' + sep + '0', sep + '5', '5' + sep, '1E+400', '1E-400', '4,9E-324',
                           '1E+308', 'nan', 'inf', '-', '+', sep, 'E5', '1E', '1e+', '1' + sep + '2' + sep + '3',
                           '0x1A', '١٢', 'zwölf', '\xff\xfe', '1 000', "'80'"])
    if kind == 6:
        return '0' * rng.randrange(100, 300) + '8' + sep + '5'
    if kind == 7:
        return '%.17g' % rng.uniform(0, 250)
    return '%d%s%02d' % (rng.randrange(0, 200), sep, rng.randrange(0, 100))

def measure(point, small):
    sep = '.' if point else ','
    if rng.randrange(20) == 0:
        return number(point)
    if small:
        return rng.choice(['2', '1' + sep + '6', '2' + sep + '5', '3'])
    return rng.choice(['6' + sep + '25', '3' + sep + '75', '10', '2' + sep + '5'])

def line(point):
    kind = rng.randrange(40)
    if kind == 0:
        return ''
    if kind == 1:
        return rng.choice([' ', '\t', ' \t '])
    if kind < 6:  # the height alone: for a maker's chart, or D and L given once
        return number(point)
    if kind < 10:  # for a sphere
        return number(point) + ' ' + measure(point, True)
    if kind == 10:
        return ' '.join(number(point) for _ in range(rng.randrange(4, 7)))
    if kind == 11:
        return '1' * 5000
    gap = lambda: rng.choice([' ', ' ', '  ', '\t', ' \t'])
    text = number(point) + gap() + measure(point, True) + gap() + measure(point, False)
    if rng.randrange(10) == 0:
        text = gap() + text + gap()
    if rng.randrange(15) == 0:
        text += '\r'
    return text

for point in (False, True):
    with open('%s/%s.txt' % (folder, 'punkt' if point else 'komma'), 'w', encoding='utf-8',
              errors='surrogateescape') as out:
        for _ in range(count):
            out.write(line(point) + '\n')
        out.write(number(point) + ' 2 6' + ('.25' if point else ',25'))  # no line break at the end
with open('%s/hersteller.csv' % folder, 'w') as out:
    out.write('Höhe;Liter\n0;0\n50;800\n100;2400\n150;4000\n200;4800\n')
EOF

chart=$scratch/hersteller.csv
cases=(
  "--liter -"
  "--hoehe -"
  "--liter - --json"
  "--hoehe - --json"
  "--liter - 2 6,25"
  "--liter - --boden kloepper"
  "--liter - --form stehend --boden korbbogen"
  "--liter - --form kugel"
  "--hoehe - --form kugel --json"
  "--liter - --von-oben"
  "--liter - --versatz 5"
  "--liter - --begrenzen"
  "--hoehe - --von-oben --versatz -2,5"
  "--liter - --anzahl 3"
  "--liter - --tabelle $chart"
  "--hoehe - --tabelle $chart --json"
)
failed=0
for form in komma punkt; do
  for case in "${cases[@]}"; do
    read -ra arguments <<<"$case"
    if [[ $form == punkt ]]; then
      arguments+=(--punkt)
      arguments=("${arguments[@]/#6,25/6.25}")
      arguments=("${arguments[@]/#-2,5/-2.5}")
    fi
    for which in old new; do
      program=$old
      [[ $which == new ]] && program=$new
      status=0
      "$program" "${arguments[@]}" <"$scratch/$form.txt" >"$scratch/$which.out" 2>"$scratch/$which.err" || status=$?
      echo "$status" >"$scratch/$which.status"
    done
    if cmp -s "$scratch/old.out" "$scratch/new.out" && cmp -s "$scratch/old.err" "$scratch/new.err" &&
      cmp -s "$scratch/old.status" "$scratch/new.status"; then
      echo "same: $form ${arguments[*]} ($(wc -l <"$scratch/new.out") lines, $(wc -l <"$scratch/new.err") messages, exit $(cat "$scratch/new.status"))"
    else
      echo "DIFFERENT: $form ${arguments[*]}"
      diff <(cat "$scratch/old.status" "$scratch/old.out") <(cat "$scratch/new.status" "$scratch/new.out") | head -5 || true
      diff "$scratch/old.err" "$scratch/new.err" | head -5 || true
      failed=1
    fi
  done
done
exit $failed
