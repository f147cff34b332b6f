#!/usr/bin/env python3
"""Independent calculation of the inputs and expected results of the session tests.

Builds exact geometry (a Moon at a known geocentric place, two observers on the
ellipsoid, pictures made by projecting sky positions), writes the angle texts and
pixel positions that the answer files type, and the numbers that the expected reports
must show. The circle intersection of method 4 and the closest approach of method 3
are solved here in other ways than the program does (a basis A, B, A x B; a 2 x 2
linear system), so that agreement means something.

Run: python3 reference_numbers.py
"""
import math

DEG = math.pi / 180.0


def jd_ut(day, month, year, hours):
    d = day + hours / 24.0
    key = year * 10000 + month * 100 + d
    y, m = year + 4712, month + 1
    if m <= 3:
        y, m = y - 1, m + 12
    b = -63.5
    if key >= 15821015:
        a = math.trunc((y + 88) / 100)
        b = math.trunc(a / 4) - 25.5 - a
    return math.trunc(365.25 * y) + math.trunc(30.6001 * m) + d + b


def sidereal(day, month, year, hours, lon):
    th = (jd_ut(day, month, year, 0.0) - 2445700.5) * 0.0657098242 + 6.656306 + lon * 12 / math.pi
    th = (th + 1.0027379093 * hours) % 24.0
    return th / 12 * math.pi


def observer(date, hours, lat, lon):
    e = 0.08181922
    c = math.sqrt(1 - (e * math.sin(lat)) ** 2)
    x = math.cos(lat) / c
    y = (1 - e * e) * math.sin(lat) / c
    rho, phi = math.hypot(x, y), math.atan2(y, x)
    th = sidereal(*date, hours, lon)
    return (rho * math.cos(phi) * math.cos(th), rho * math.cos(phi) * math.sin(th), rho * math.sin(phi))


def unit(ra, dec):
    return (math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec))


def sub(a, b): return tuple(x - y for x, y in zip(a, b))
def add(a, b): return tuple(x + y for x, y in zip(a, b))
def mul(a, s): return tuple(x * s for x in a)
def dot(a, b): return sum(x * y for x, y in zip(a, b))
def norm(a): return math.sqrt(dot(a, a))
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def angle(a, b):
    return math.atan2(norm(cross(a, b)), dot(a, b))


def radec(v):
    return math.atan2(v[1], v[0]) % (2 * math.pi), math.atan2(v[2], math.hypot(v[0], v[1]))


def method3(p1, e1, p2, e2):
    # Closest points: minimise |p1 + t1 e1 - p2 - t2 e2| by the normal equations.
    d = sub(p2, p1)
    c = dot(e1, e2)
    det = 1 - c * c
    t1 = (dot(d, e1) - c * dot(d, e2)) / det
    t2 = (c * dot(d, e1) - dot(d, e2)) / det
    q1, q2 = add(p1, mul(e1, t1)), add(p2, mul(e2, t2))
    gap = norm(sub(q1, q2)) * (1 if t1 >= 0 else -1)
    return norm(q1), gap, angle(e1, e2)


def approximate_distance(p1, p2, sight, parallax):
    b = sub(p1, p2)
    bp = norm(b) * math.sin(angle(b, sight))
    return 0.5 * bp / math.sin(0.5 * parallax) + math.sqrt(1 - (0.5 * norm(b)) ** 2)


def hms(ra):
    h = ra / DEG / 15
    m = (h - int(h)) * 60
    s = (m - int(m)) * 60
    return "%dh%02dm%09.6fs" % (int(h), int(m), s)


def dms(dec):
    sign = "-" if dec < 0 else ""
    d = abs(dec) / DEG
    m = (d - int(d)) * 60
    s = (m - int(m)) * 60
    return "%s%dd%02dm%09.6f" % (sign, int(d), int(m), s)


def hours_text(ra):
    h = ra / DEG / 15
    m = (h - int(h)) * 60
    s = (m - int(m)) * 60
    return "%3dh%02dmin%06.3fs" % (int(h), int(m), s)


def degrees_text(dec):
    sign = "-" if dec < 0 else ""
    d = abs(dec) / DEG
    m = (d - int(d)) * 60
    s = (m - int(m)) * 60
    return "%s%3d\u00b0%02d'%02d\".%03d" % (sign, int(d), int(m), int(s), round((s - int(s)) * 1000))


def project(ra, dec, centre, scale_arcsec, turn):
    """Gnomonic picture: north up and east left before turning by turn (radians)."""
    c = unit(*centre)
    east = (-math.sin(centre[0]), math.cos(centre[0]), 0.0)
    north = cross(c, east)
    v = unit(ra, dec)
    s = dot(v, c)
    xi, eta = dot(v, east) / s, dot(v, north) / s  # tangent plane, radians
    px, py = -xi, -eta  # picture axes: x right = west, y down = south
    rx = px * math.cos(turn) - py * math.sin(turn)
    ry = px * math.sin(turn) + py * math.cos(turn)
    k = 1 / (scale_arcsec / 3600 * DEG)
    return round(2000 + rx * k), round(1500 + ry * k)


def derive(ref1, ref2, pixels):
    """Moon from pixels: chord distances as the program takes them; basis A, B, A x B."""
    r1, r2, m = pixels
    a, b = unit(*ref1), unit(*ref2)
    scale = angle(a, b) / math.dist(r1, r2)
    c1 = 1 - (scale * math.dist(m, r1)) ** 2 / 2
    c2 = 1 - (scale * math.dist(m, r2)) ** 2 / 2
    g = dot(a, b)
    al = (c1 - g * c2) / (1 - g * g)
    be = (c2 - g * c1) / (1 - g * g)
    n = cross(a, b)
    base = add(mul(a, al), mul(b, be))
    gamma = math.sqrt((1 - dot(base, base)) / dot(n, n))
    side = (r2[0] - r1[0]) * (m[1] - r1[1]) - (r2[1] - r1[1]) * (m[0] - r1[0])
    x = add(base, mul(n, gamma if side > 0 else -gamma))
    return radec(x)


def parse_texts(lat_deg, lon_deg):
    return lat_deg * DEG, lon_deg * DEG


DATE = (3, 5, 2009)
HOURS = 20.0
REF1 = (166.9832 * DEG, 7.9741 * DEG)
REF2 = (152.1025 * DEG, 11.9632 * DEG)


def session_method3_then_2():
    print("== method 3, then method 2 on the kept answers")
    lat1, lon1 = (54 + 19 / 60 + 30 / 3600) * DEG, 10.1333 * DEG  # "54d19m30", "10,1333"
    lat2, lon2 = -26.648 * DEG, 15.154 * DEG                      # "-26.648", "15d9m14.4"
    p1, p2 = observer(DATE, HOURS, lat1, lon1), observer(DATE, HOURS, lat2, lon2)
    moon = mul(unit(162.5 * DEG, 9.0 * DEG), 59.5)
    e1, e2 = [mul(sub(moon, p), 1 / norm(sub(moon, p))) for p in (p1, p2)]
    (a1, d1), (a2, d2) = radec(e1), radec(e2)
    t = ["%.10f" % (a1 / DEG), "%.10f" % (d1 / DEG), hms(a2), dms(d2)]
    print("typed moon positions:", t)
    # The values that the typed texts stand for.
    a1, d1 = float(t[0]) * DEG, float(t[1]) * DEG
    h, rest = t[2].split("h"); mi, s = rest.split("m"); a2 = (int(h) + int(mi) / 60 + float(s[:-1]) / 3600) * 15 * DEG
    dg, rest = t[3].split("d"); mi, s = rest.split("m"); d2 = -(abs(int(dg)) + int(mi) / 60 + float(s) / 3600) * DEG if dg.startswith("-") else (int(dg) + int(mi) / 60 + float(s) / 3600) * DEG
    e1, e2 = unit(a1, d1), unit(a2, d2)
    dist, gap, par = method3(p1, e1, p2, e2)
    print("method 3: rMoon = %.6f  gap = %.6f  parallax = %.6f'" % (dist, gap, par / DEG * 60))
    print("method 2: rMoon = %.6f  parallax = %.6f'" % (approximate_distance(p1, p2, e1, par), par / DEG * 60))


def session_method4_then_1():
    print("== method 4 from projected pictures, then method 1 on the kept answers")
    lat1, lon1 = 54.325 * DEG, 10.1333 * DEG     # "54.325", "10.1333"
    lat2, lon2 = -22.57 * DEG, 17.0836 * DEG     # "-22.57", "17.0836"
    p1, p2 = observer(DATE, HOURS, lat1, lon1), observer(DATE, HOURS, lat2, lon2)
    moon = mul(unit(160.3 * DEG, 10.2 * DEG), 60.2)
    pictures = []
    for k, (p, scale, turn) in enumerate(((p1, 3.0, 0.0), (p2, 2.5, 30 * DEG))):
        topo = radec(sub(moon, p))
        centre = (159.5 * DEG, 10.0 * DEG)
        px = [project(*o, centre, scale, turn) for o in (REF1, REF2, topo)]
        pictures.append(px)
        print("observer %d pixels:" % (k + 1), px, " true topocentric:", topo[0] / DEG, topo[1] / DEG)
    derived = [derive(REF1, REF2, px) for px in pictures]
    for k, (a, d) in enumerate(derived):
        print("observer %d derived: %.6f %.6f  -> %s  %s" % (k + 1, a / DEG, d / DEG, hours_text(a), degrees_text(d)))
    e = [unit(*x) for x in derived]
    dist, gap, par = method3(p1, e[0], p2, e[1])
    print("method 4: rMoon = %.6f  gap = %.6f  parallax = %.6f'" % (dist, gap, par / DEG * 60))
    # Method 1: Moon relative to reference 1 in a frame with x towards reference 2.
    ref_distance = 15.18 * DEG
    frame = []
    for (r1, r2, m) in pictures:
        s = ref_distance / math.dist(r1, r2)
        th = math.atan2(r1[1] - r2[1], r2[0] - r1[0])
        x, y = (m[0] - r1[0]) * s, (r1[1] - m[1]) * s
        frame.append((x * math.cos(th) + y * math.sin(th), -x * math.sin(th) + y * math.cos(th)))
    par1 = math.dist(*frame)
    print("method 1: rMoon = %.6f  parallax = %.6f'" % (approximate_distance(p1, p2, unit(*REF1), par1), par1 / DEG * 60))
    return pictures


def session_wrong_answers():
    print("== wrong answers, method 1 (7 typed)")
    # Method 1 with ref 1 at "11h07m56s"/"7d58m27", distance "15,18", date 4/5/2009 21.30.
    date, hours = (4, 5, 2009), 21.5
    lat1, lon1 = 48.5 * DEG, 9.0 * DEG
    lat2, lon2 = 40.0 * DEG, -3.7 * DEG
    p1, p2 = observer(date, hours, lat1, lon1), observer(date, hours, lat2, lon2)
    ref1 = ((11 + 7 / 60 + 56 / 3600) * 15 * DEG, (7 + 58 / 60 + 27 / 3600) * DEG)
    pictures = [((100, 200), (1100, 200), (300, 500)), ((0, 0), (0, 1000), (-310, 195))]
    ref_distance = 15.18 * DEG
    frame = []
    for (r1, r2, m) in pictures:
        s = ref_distance / math.dist(r1, r2)
        th = math.atan2(r1[1] - r2[1], r2[0] - r1[0])
        x, y = (m[0] - r1[0]) * s, (r1[1] - m[1]) * s
        frame.append((x * math.cos(th) + y * math.sin(th), -x * math.sin(th) + y * math.cos(th)))
    par1 = math.dist(*frame)
    print("method 1: rMoon = %.6f  parallax = %.6f'" % (approximate_distance(p1, p2, unit(*ref1), par1), par1 / DEG * 60))


def example():
    print("== examples/dualsight: method 4 with references 2.7 degrees apart")
    ref1, ref2 = (161.2 * DEG, 10.9 * DEG), (159.1 * DEG, 9.2 * DEG)  # "10h44m48s" "10d54m", "10h36m24s" "9d12m"
    p1 = observer(DATE, HOURS, 54.325 * DEG, 10.1333 * DEG)
    p2 = observer(DATE, HOURS, -22.57 * DEG, 17.0836 * DEG)
    moon = mul(unit(160.3 * DEG, 10.2 * DEG), 60.2)
    pictures = []
    for p, scale, turn in ((p1, 1.5, 0.0), (p2, 1.2, 25 * DEG)):
        topo = radec(sub(moon, p))
        pictures.append([project(*o, (160.2 * DEG, 10.1 * DEG), scale, turn) for o in (ref1, ref2, topo)])
        print("pixels:", pictures[-1])
    derived = [derive(ref1, ref2, px) for px in pictures]
    for a, d in derived:
        print("derived: %s  %s" % (hours_text(a), degrees_text(d)))
    dist, gap, par = method3(p1, unit(*derived[0]), p2, unit(*derived[1]))
    print("method 4: rMoon = %.6f  gap = %.6f  parallax = %.6f'" % (dist, gap, par / DEG * 60))


if __name__ == "__main__":
    example()
    session_method3_then_2()
    session_method4_then_1()
    session_wrong_answers()
