#!/bin/bash
# Seeds the corpora from the test fixtures and runs the fuzz targets of a
# build-fuzz tree side by side in the background, at most JOBS at once, each
# for FUZZ_SECONDS with at most 2 GB of memory.
#   fuzz/run-fuzzers.sh [target ...]      (default: every target)
# Environment: BUILD (build-fuzz), FUZZ_SECONDS (600), JOBS (6), CORPUS
# (/tmp/fuzz-corpus), LOGS (/tmp/fuzz-logs), FINDINGS (/tmp/fuzz-findings).
# Each target's log is LOGS/<target>.log; a crash, leak or time-out leaves
# its input in FINDINGS/<target>/ and the run's exit status in the log.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build-fuzz}
seconds=${FUZZ_SECONDS:-600}
jobs=${JOBS:-6}
corpus=${CORPUS:-/tmp/fuzz-corpus}
logs=${LOGS:-/tmp/fuzz-logs}
findings=${FINDINGS:-/tmp/fuzz-findings}
all="adifreader adifimport logopen countryloader dbf delimitedtext inifile messagebus qztable volgastream volgafilter"
targets=${*:-$all}

# seed <target> <files...>: copies the fixtures that exist into the corpus.
seed() {
  target=$1
  shift
  mkdir -p "$corpus/$target"
  for file in "$@"; do
    if [ -f "$file" ]; then
      cp "$file" "$corpus/$target/seed-$(basename "$file")"
    fi
  done
}

# The text import reads its options from the first byte; "\0" is ";" with
# no header and no patterns, "\4" the same with a header.
seed_delimited() {
  mkdir -p "$corpus/delimitedtext"
  printf '\004Call;Name;N;F;D;B\r\nDL1ABC;"Smith, ""J"";\r\n next";-7;0.3;45351;-1\r\n' \
    >"$corpus/delimitedtext/seed-header.csv"
  printf '\000K1ABC;Bob;1;2.5;;0\r\n"x;y";;;;;\r\n' >"$corpus/delimitedtext/seed-plain.csv"
}

# A small log database as the open path meets it: the log Log1 with a few
# QSOs, an index, and the rows of an old statistic.
seed_logopen() {
  mkdir -p "$corpus/logopen"
  rm -f "$corpus/logopen/seed-log.qzd2"
  sqlite3 "$corpus/logopen/seed-log.qzd2" \
    "CREATE TABLE Log1 (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT COLLATE NOCASE, DateQSO REAL,
       TimeQSO REAL, Mode TEXT, BandADIF TEXT, Address TEXT);
     CREATE INDEX Log1_Call ON Log1 (Call);
     INSERT INTO Log1 (Call, DateQSO, TimeQSO, Mode, BandADIF) VALUES
       ('DL1ABC', 45000, 0.5, 'CW', '20M'), ('K1ABC', 45001, 0.25, 'SSB', '40M'), ('JA1X', 45002, 0, 'FT8', '20M');
     INSERT INTO Log1 (Call, Address) VALUES ('DupeQSOList', 'x');"
}

t=$repo/tests
seed adifreader "$t"/data/adif/*.adi
seed adifimport "$t"/data/adif/*.adi
seed_logopen
seed countryloader "$t"/refdata/fixtures/country/*.dat "$t"/refdata/fixtures/country/*/*.dat
seed dbf "$t"/tables/dbf/*.dbf
seed_delimited
seed inifile "$t"/Utils/data/*.ini "$t"/ui/fixtures/OldLayout/*.ini "$t"/ui/fixtures/OldLayout/*/*.ini
seed messagebus
seed qztable "$t"/tables/fixtures/qzd/*
seed volgastream "$t"/tables/fixtures/volga/*
seed volgafilter "$t"/tables/fixtures/fuzz-filter/*

mkdir -p "$logs"
running=0
for target in $targets; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  mkdir -p "$findings/$target"
  (
    status=0
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=16384 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$findings/$target/" "$corpus/$target" >"$logs/$target.log" 2>&1 ||
      status=$?
    echo "exit status $status" >>"$logs/$target.log"
  ) &
  running=$((running + 1))
done
wait
