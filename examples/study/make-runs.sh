#!/usr/bin/env bash
# Writes runs.csv, the example study of 1,000 rooms: ten floor areas from
# 40 to 130 m2, ten wall resistances from 0.2 to 0.65 m2.K/W and ten default
# outdoor temperatures from 258 to 285 K. Each run starts from the heat of
# its room's air at 290 K, since the FMU takes its starting state from
# storedHeat: 1210 J/(m3.K) x floor area x 2.5 m x 290 K.
set -euo pipefail
cd "$(dirname "$0")"
awk 'BEGIN {
  print "run,floorArea,wallFactorR,outdoorTemperatureDefault,storedHeat"
  for (a = 0; a < 10; ++a)
    for (r = 0; r < 10; ++r)
      for (t = 0; t < 10; ++t) {
        area = 40 + 10 * a
        printf "room-%03d,%d,%.2f,%d,%d\n", 100 * a + 10 * r + t, area, 0.2 + 0.05 * r, 258 + 3 * t, 1210 * area * 2.5 * 290
      }
}' >runs.csv
