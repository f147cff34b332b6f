#!/usr/bin/env python3
"""Writes the term tables of the analytical series into astro/SunToJupiterSeries.cpp and
astro/SaturnToMoonSeries.cpp from the coefficient CSV files (one file per series).

Usage: tools/make-series-tables.py [SERIES_DIR]   (default: tools/series)

Each table is a constexpr array of rows, one row a line, columns aligned, the
numbers written exactly as in the CSV, in the CSV's order. The part of each source
file between the two marker lines is replaced; the rest is left alone.
"""
import csv
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BEGIN = "// ---- Term tables (written by tools/make-series-tables.py) ----"
END = "// ---- End of term tables ----"

# series name, C++ prefix, notes per block (what the block holds besides perturbations)
PLANET_FILES = {
    "SunToJupiterSeries.cpp": [
        ("sun", "Sun", {"venus": "with the Earth's Keplerian terms (q = 0)"}),
        ("mercury", "Mercury", {"venus": "with Mercury's Keplerian terms (q = 0)"}),
        ("venus", "Venus", {"earth": "with Venus's Keplerian terms (q = 0)"}),
        ("mars", "Mars", {"earth": "with Mars's Keplerian terms (q = 0)"}),
        ("jupiter", "Jupiter", {"saturn": "with Jupiter's Keplerian terms (q = 0)"}),
    ],
    "SaturnToMoonSeries.cpp": [
        ("saturn", "Saturn", {"jupiter": "with Saturn's Keplerian terms (q = 0), perturber index +1 used"}),
        ("uranus", "Uranus", {"neptune": "with Uranus's Keplerian terms (q = 0)",
                              "jupiter_saturn": "entry q stands for 2*M5 + q*M6"}),
        ("neptune", "Neptune", {"uranus": "with Neptune's Keplerian terms (q = 0)"}),
    ],
}


def camel(name):
    return "".join(part.capitalize() for part in name.split("_"))


def read(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def aligned(rows, header):
    widths = [max(len(h), *(len(r[i]) for r in rows)) for i, h in enumerate(header)]
    widths[0] = max(widths[0], 3)  # room for the comment marker above
    body = ["    {" + ", ".join(v.rjust(w) for v, w in zip(r, widths)) + "}," for r in rows]
    # the column names end where the values of their column end
    head = "    //"
    end = 5
    for h, w in zip(header, widths):
        end += w
        head += " " * max(1, end - len(head) - len(h)) + h.upper()
        end += 2
    return [head] + body


def blocks_of(rows):
    order = []
    for r in rows:
        if not order or order[-1][0] != r[0]:
            order.append((r[0], []))
        order[-1][1].append(r[1:])
    return order


def planet_tables(series_dir, name, prefix, notes, struct):
    header, rows = read(series_dir / f"{name}.csv")
    out = []
    for block, brows in blocks_of(rows):
        label = " and ".join(part.capitalize() for part in block.split("_"))
        title = f"{prefix}: {label} block, {len(brows)} row{'s' if len(brows) != 1 else ''}"
        if block in notes:
            title += f", {notes[block]}"
        out.append(f"// {title}")
        out.append(f"constexpr {struct} {prefix}{camel(block)}Terms[] = {{")
        out += aligned(brows, header[1:])
        out.append("};")
        out.append("")
    return out


def moon_tables(series_dir):
    header, rows = read(series_dir / "moon_solar.csv")
    out = ["// Moon: solar perturbations, 104 rows stored as three consecutive groups"]
    out.append("constexpr MoonSolarTerm MoonSolarTermTable[] = {")
    for group, grows in blocks_of(rows):
        out.append(f"    // group {group}, {len(grows)} rows")
        out += aligned(grows, header[1:])
    out.append("};")
    out.append("")
    return out


def replace_region(path, lines):
    text = path.read_text()
    start = text.index(BEGIN) + len(BEGIN)
    stop = text.index(END)
    path.write_text(text[:start] + "\n\n" + "\n".join(lines) + "\n" + text[stop:])


def main():
    series_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "tools" / "series")
    for file, series in PLANET_FILES.items():
        lines = []
        for name, prefix, notes in series:
            lines += planet_tables(series_dir, name, prefix, notes, "PlanetTerm")
        if file == "SaturnToMoonSeries.cpp":
            lines += planet_tables(series_dir, "pluto", "Pluto", {"jupiter": "with Pluto's Keplerian terms (q = 0)"}, "PlutoTerm")
            lines += moon_tables(series_dir)
        replace_region(ROOT / "astro" / file, lines)


if __name__ == "__main__":
    main()
