#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the same dip charts as PDF with two builds of pegulon and compares
# them: byte for byte but for the creation time (with Qt's hash seed fixed,
# which otherwise orders the embedded fonts at random), and where the bytes
# differ, their text (pdftotext) and their pages rendered at 150 dpi
# (pdftoppm). For a change to the chart's pages that must not change them.
# Usage: bench/chart_pdf_bytes.sh OLD_PEGULON NEW_PEGULON
set -euo pipefail
old=$1
new=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'Höhe;Liter\n0;0\n50;800\n100;2400\n150;4000\n200;4800\n' >"$scratch/hersteller.csv"
export QT_HASH_SEED=0

cases=(
  "--peiltabelle 2 6,25 --schritt 0,1"
  "--peiltabelle 2 6,25"
  "--peiltabelle 1,6 3,75 --boden kloepper --stellen 3"
  "--punkt --peiltabelle 2.5 10 --schritt 0.5"
  "--peiltabelle 30 10"
  "--form kugel --peiltabelle 3 --schritt 0,25"
  "--form stehend --peiltabelle 1,2 2 --boden korbbogen --stellen 0"
  "--tabelle $scratch/hersteller.csv --peiltabelle --schritt 0,5"
  "--peiltabelle 0,001 1 --schritt 0,0001"
  "--peiltabelle 2 6,25 --anzahl 20 --stellen 10"
)
failed=0
for case in "${cases[@]}"; do
  read -ra arguments <<<"$case"
  for which in old new; do
    program=$old
    [[ $which == new ]] && program=$new
    "$program" "${arguments[@]}" --pdf "$scratch/$which.pdf"
    LC_ALL=C sed 's/\/CreationDate (D:[0-9Z+-]*)/\/CreationDate ()/' "$scratch/$which.pdf" >"$scratch/$which.masked"
  done
  pages=$(pdfinfo "$scratch/new.pdf" | awk '/^Pages:/ {print $2}')
  if cmp -s "$scratch/old.masked" "$scratch/new.masked"; then
    echo "same bytes: ${arguments[*]} ($pages pages)"
    continue
  fi
  pdftotext -layout "$scratch/old.pdf" "$scratch/old.txt"
  pdftotext -layout "$scratch/new.pdf" "$scratch/new.txt"
  rm -f "$scratch"/*.png
  pdftoppm -r 150 -png "$scratch/old.pdf" "$scratch/old"
  pdftoppm -r 150 -png "$scratch/new.pdf" "$scratch/new"
  same=1
  cmp -s "$scratch/old.txt" "$scratch/new.txt" || same=0
  for page in "$scratch"/old-*.png; do
    cmp -s "$page" "${page/old-/new-}" || same=0
  done
  [[ $(find "$scratch" -name 'new-*.png' | wc -l) -eq $(find "$scratch" -name 'old-*.png' | wc -l) ]] || same=0
  if ((same)); then
    echo "same text and pages: ${arguments[*]} ($pages pages)"
  else
    echo "DIFFERENT: ${arguments[*]}"
    failed=1
  fi
done
exit $failed
