#!/usr/bin/env python3
"""Writes tests/astro/data/ephemeris_reference.csv: geometric positions of the Sun,
the Moon and the planets from the Swiss Ephemeris (swetest, ephemeris files built
from JPL's DE431), for 400 instants spread over 1900-2100.

Each instant is a civil date with a UT clock value in hh.mm; its Julian date is
handed to swetest as Terrestrial Time, since the library applies no Delta T. Per
instant and body two rows are written:
  j2000  geocentric right ascension, declination (degrees) and distance (AU),
         mean equator and equinox of J2000.0 (no light time, aberration, deflection
         or nutation);
  date   the series' own frame, mean ecliptic and equinox of date: heliocentric
         longitude, latitude, distance for the planets, geocentric for Sun and Moon.

Usage: tools/make-ephemeris-reference.py [OUTPUT]   (needs swetest and swe-basic-data)
"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
EPHE = "/usr/share/libswe/ephe"
COUNT = 400
FIRST_JD = 2415020.5   # 1900-01-01 0h
LAST_JD = 2488069.5    # 2101-01-01 0h
# swetest body letters for the library's body numbers 0..9
SWE_BODY = {0: "1", 1: "2", 2: "3", 3: "0", 4: "4", 5: "5", 6: "6", 7: "7", 8: "8", 9: "9"}
FLAGS = ["-true", "-noaberr", "-nodefl", "-nonut", "-head", "-ep", "-g,"]


def calendar(jd):
    """Gregorian date and minute of day of a Julian date (after 1582)."""
    z = int(jd + 0.5)
    minutes = round((jd + 0.5 - z) * 1440)
    if minutes == 1440:
        z, minutes = z + 1, 0
    a = int((z - 1867216.25) / 36524.25)
    a = z + 1 + a - a // 4
    b = a + 1524
    c = int((b - 122.1) / 365.25)
    d = int(365.25 * c)
    e = int((b - d) / 30.6001)
    day = b - d - int(30.6001 * e)
    month = e - 1 if e < 14 else e - 13
    year = c - 4716 if month > 2 else c - 4715
    return year, month, day, minutes


def julian_date(year, month, day, minutes):
    y, m = (year - 1, month + 12) if month <= 2 else (year, month)
    a = y // 100
    b = 2 - a + a // 4
    return int(365.25 * (y + 4716)) + int(30.6001 * (m + 1)) + day + b - 1524.5 + minutes / 1440


def swetest(jd, bodies, *frame):
    out = subprocess.run(
        ["swetest", f"-edir{EPHE}", "-eswe", f"-bj{jd:.10f}", f"-p{bodies}", *frame, *FLAGS],
        check=True, capture_output=True, text=True).stdout
    rows = [line.split(",") for line in out.splitlines() if line.strip()]
    if len(rows) != len(bodies):
        raise SystemExit(f"swetest gave {len(rows)} rows for {len(bodies)} bodies at JD {jd}:\n{out}")
    return [tuple(float(v) for v in r[1:4]) for r in rows]


def main():
    out_path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "tests/astro/data/ephemeris_reference.csv"
    lines = ["# Swiss Ephemeris (swetest -eswe, DE431 files), made by tools/make-ephemeris-reference.py",
             "year,month,day,clock,jd,body,frame,lon_deg,lat_deg,dist_au"]
    step = (LAST_JD - FIRST_JD) / COUNT
    for i in range(COUNT):
        # spread evenly, with a quasi-random offset inside each step and a clock minute
        jd_guess = FIRST_JD + (i + (i * 0.6180339887) % 1.0) * step
        year, month, day, minutes = calendar(jd_guess)
        jd = julian_date(year, month, day, minutes)
        clock = f"{minutes // 60}.{minutes % 60:02d}"
        numbers = list(range(10))
        geo = swetest(jd, "".join(SWE_BODY[b] for b in numbers), "-j2000", "-fPadR")
        planets = [1, 2, 4, 5, 6, 7, 8, 9]
        hel = swetest(jd, "".join(SWE_BODY[b] for b in planets), "-hel", "-fPlbR")
        own = swetest(jd, SWE_BODY[0] + SWE_BODY[3], "-fPlbR")
        of_date = dict(zip(planets, hel)) | {0: own[0], 3: own[1]}
        for b in numbers:
            for frame, (lon, lat, dist) in (("j2000", geo[b]), ("date", of_date[b])):
                lines.append(f"{year},{month},{day},{clock},{jd:.8f},{b},{frame},{lon:.9f},{lat:.9f},{dist:.11f}")
    out_path.parent.mkdir(parents=True, exist_ok=True)
    out_path.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
