#!/usr/bin/env python3
"""Writes the family's clothes as SVG files into clothes/ next to this script:
for every piece, one picture per posture of its wearer (drawn over the
person's own picture, so it sits exactly on the body) and its pictures as a
thing in the house: lying folded, hanging on a hanger and held open.

The worn pictures are the parts of the person's picture that the piece
covers (the sections "arms", "neck and body", "hands" for a top, "legs",
"shorts", "hips" for pants), recoloured: a colour of the person's own
clothes, or a darker shade of it (the far arm, the far leg), takes the
piece's colour in the same shade. Run it by hand after the people's
pictures change; the build bakes the SVG files.

    python3 assets/art/family/make_clothes.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "clothes")
INK = "#4a3a35"
POSTURES = ["stand", "sit", "sleep"]

TOP_SECTIONS = ("hood", "arms", "neck and body", "hands")
PANTS_SECTIONS = ("legs", "shorts")
# (piece, kind, shape, colour map from the person's own colours, whether worn at the start)
# Kinds: "shirt" is any top (a dress and a onesie too), "pants" anything on the legs.
PIECES = {
    "dad": [
        ("Shirt_Blue", "shirt", "shirt", {"#5f9fd0": "#5f9fd0", "#87b7dc": "#87b7dc"}, True),
        ("Shirt_Green", "shirt", "shirt", {"#5f9fd0": "#7fb069", "#87b7dc": "#b3d49f", "#fbf6ec": "#fbf6ec"}, False),
        ("Pants_Navy", "pants", "trousers", {"#4f5b7a": "#4f5b7a"}, True),
        ("Pants_Brown", "pants", "trousers", {"#4f5b7a": "#9a7250"}, False),
    ],
    "mom": [
        ("Dress_Pink", "shirt", "dress", {"#e8707a": "#e8707a", "#f2b0b6": "#f2b0b6", "#ef9ba2": "#ef9ba2"}, True),
        ("Dress_Blue", "shirt", "dress",
         {"#e8707a": "#6fa8dc", "#f2b0b6": "#cfe3f5", "#ef9ba2": "#a9cbeb", "#e8b74a": "#f5d76e"}, False),
        ("Pants_Green", "pants", "leggings", {"#f3c9a5": "#7fb069"}, False),
        ("Pants_Purple", "pants", "leggings", {"#f3c9a5": "#9a7ac4"}, False),
    ],
    "teen": [
        ("Hoodie_Purple", "shirt", "hoodie", {"#9a7ac4": "#9a7ac4"}, True),
        ("Hoodie_Orange", "shirt", "hoodie", {"#9a7ac4": "#f0a04b", "#8469a9": "#cf8a40"}, False),
        ("Jeans_Blue", "pants", "trousers", {"#4f6fa8": "#4f6fa8"}, True),
        ("Jeans_Grey", "pants", "trousers", {"#4f6fa8": "#7d8590"}, False),
    ],
    "kid": [
        ("Shirt_Yellow", "shirt", "shirt", {"#f8d66d": "#f8d66d", "#ef6f7f": "#ef6f7f"}, True),
        ("Shirt_Red", "shirt", "shirt", {"#f8d66d": "#e0606a", "#ef6f7f": "#fbf6ec"}, False),
        ("Shorts_Green", "pants", "shorts", {"#8fae80": "#8fae80"}, True),
        ("Pants_Blue", "pants", "trousers", {"#8fae80": "#5b7fc0", "#a86a45": "#5b7fc0"}, False),
    ],
    "baby": [
        ("Onesie_Mint", "shirt", "onesie", {"#a8dcc4": "#a8dcc4", "#f8d66d": "#f8d66d"}, True),
        ("Onesie_Yellow", "shirt", "onesie", {"#a8dcc4": "#f8d66d", "#f8d66d": "#ef8fa8"}, False),
        ("Pants_Mint", "pants", "leggings", {"#a8dcc4": "#a8dcc4"}, True),
        ("Pants_Pink", "pants", "leggings", {"#a8dcc4": "#f2a7bd"}, False),
    ],
}
# How big a piece is as a thing in the house, by wearer.
SIZE = {"dad": 150, "mom": 140, "teen": 134, "kid": 112, "baby": 92}


def rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def hexof(c):
    return "#" + "".join(f"{max(0, min(255, round(v))):02x}" for v in c)


def shade_of(colour, base):
    """The factor k with colour == base * k (a darker shade), or None."""
    c, b = rgb(colour), rgb(base)
    if min(b) == 0:
        return None
    ks = [c[i] / b[i] for i in range(3)]
    k = sum(ks) / 3
    if not 0.55 <= k <= 1.0 or any(abs(c[i] - b[i] * k) > 2.5 for i in range(3)):
        return None
    return k


def recolour(colour, mapping):
    colour = colour.lower()
    if colour in mapping:
        return mapping[colour], True
    for base, new in mapping.items():
        k = shade_of(colour, base)
        if k is not None:
            return hexof(tuple(v * k for v in rgb(new))), True
    return colour, False


def colours(line):
    return re.findall(r'(?:fill|stroke)="(#[0-9a-fA-F]{6})"', line)


def path_d(line):
    m = re.search(r' d="([^"]*)"', line)
    return m.group(1) if m else None


def parse(picture):
    """The picture's header lines, its sections [(name, lines)], the head
    section's transform and the closing lines."""
    with open(os.path.join(HERE, picture + ".svg")) as f:
        lines = f.read().splitlines()
    # The header runs to the last group opened before the first section.
    first = next(i for i, line in enumerate(lines)
                 if re.match(r"\s*<!-- .* -->$", line) and any("<g" in l for l in lines[:i]))
    head, sections, tail = lines[:first], [], []
    current = None
    depth = 0
    for i in range(first, len(lines)):
        line = lines[i]
        s = line.strip()
        m = re.match(r"<!-- (.*) -->$", s)
        if m and depth == 0:
            current = (m.group(1), [])
            sections.append(current)
            continue
        if s.startswith("</g>") and depth == 0:
            tail = lines[i:]
            break
        current[1].append(line)
        depth += s.count("<g") - s.count("</g>")
    return head, sections, tail


def head_clip(sections):
    """A clip that keeps everything but the head (for the hood behind it)."""
    for name, lines in sections:
        if name != "head":
            continue
        m = re.search(r'transform="([^"]*)"', lines[0])
        for line in lines:
            e = re.search(r'<ellipse cx="0" cy="0" rx="([\d.]+)" ry="([\d.]+)"', line)
            if m and e:
                rx, ry = float(e.group(1)) + 3, float(e.group(2)) + 3
                return (f'<clipPath id="nohead"><path clip-rule="evenodd" transform="{m.group(1)}" '
                        f'd="M-3000,-3000 H3000 V3000 H-3000 Z M{-rx},0 a{rx},{ry} 0 1,0 {2 * rx},0 '
                        f'a{rx},{ry} 0 1,0 {-2 * rx},0 Z"/></clipPath>')
    return None


def worn(who, posture, kind, mapping):
    picture = f"{who}_{posture}"
    head, sections, tail = parse(picture)
    keep = TOP_SECTIONS if kind == "shirt" else PANTS_SECTIONS
    body = []
    clip = None
    for name, lines in sections:
        whole = name.startswith(keep)
        if name == "hips":
            whole = False
        elif not whole:
            continue
        picked = []
        seen_mapped = False
        for i, line in enumerate(lines):
            # The neck stands under the head: not part of the piece.
            if name == "neck and body" and not seen_mapped and line.strip().startswith("<rect") and \
                    not any(recolour(c, mapping)[1] for c in colours(line)):
                continue
            new = line
            hit = False
            for c in colours(line):
                r, ok = recolour(c, mapping)
                if ok:
                    hit = True
                    new = new.replace(f'"{c}"', f'"{r}"')
            seen_mapped = seen_mapped or hit
            if whole or hit:
                # A coloured stroke's dark outline is the line before it, on the same path.
                if not whole and i > 0 and path_d(lines[i - 1]) == path_d(line) and not colours(lines[i - 1]):
                    picked.append(lines[i - 1])
                picked.append(new)
        if name.startswith("hood") and picked:
            clip = head_clip(sections)
            if clip:
                indent = re.match(r"\s*", picked[0]).group(0)
                picked = [f'{indent}<g clip-path="url(#nohead)">'] + picked + [f"{indent}</g>"]
        if picked:
            body.append(re.match(r"\s*", lines[0] if lines else "    ").group(0) + f"<!-- {name} -->")
            body += picked
    out = [head[0]]
    out.append(f"  <!-- {who}'s piece over the {posture} picture; same size and pivot -->")
    if clip:
        out.append(f"  <defs>{clip}</defs>")
    out += [line for line in head[1:] if not line.strip().startswith("<!--")]
    return "\n".join(out + body + tail) + "\n"


# ---------------------------------------------------------------- the piece as a thing

def darker(c, k=0.82):
    return hexof(tuple(v * k for v in rgb(c)))


def svg(w, h, body, note):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
            f'data-pivot="0.5 0">\n  <!-- {note} -->\n'
            f'  <g stroke="{INK}" stroke-width="5" stroke-linejoin="round" stroke-linecap="round">\n'
            f'{body}  </g>\n</svg>\n')


def main_colour(mapping):
    return next(iter(mapping.values()))


def accent(mapping):
    vals = list(mapping.values())
    return vals[1] if len(vals) > 1 else "#fbf6ec"


def flat_shape(shape, s, x0, y0, col, acc):
    """The piece spread out, its top-left at (x0, y0), s wide."""
    def P(pts):
        return " ".join(f"{x0 + x * s:.1f},{y0 + y * s:.1f}" for x, y in pts)
    if shape in ("shirt", "hoodie", "onesie"):
        pts = [(0.34, 0), (0.66, 0), (0.98, 0.16), (0.9, 0.38), (0.78, 0.33), (0.78, 1.0 if shape != "onesie" else 0.86),
               (0.22, 1.0 if shape != "onesie" else 0.86), (0.22, 0.33), (0.1, 0.38), (0.02, 0.16)]
        b = f'    <path d="M{P(pts[:1])} L{P(pts[1:])} Z" fill="{col}"/>\n'
        b += f'    <path d="M{P([(0.38, 0.01)])} Q{P([(0.5, 0.14)])} {P([(0.62, 0.01)])}" fill="{darker(col)}" stroke-width="4"/>\n'
        if shape == "hoodie":
            b += f'    <rect x="{x0 + 0.34 * s:.1f}" y="{y0 + 0.62 * s:.1f}" width="{0.32 * s:.1f}" height="{0.2 * s:.1f}" rx="8" fill="{darker(col)}" stroke-width="4"/>\n'
        elif shape == "onesie":
            b += f'    <path d="M{P([(0.22, 0.86)])} Q{P([(0.5, 1.02)])} {P([(0.78, 0.86)])}" fill="{col}"/>\n'
            for dx in (0.42, 0.58):
                b += f'    <circle cx="{x0 + dx * s:.1f}" cy="{y0 + 0.9 * s:.1f}" r="{0.025 * s:.1f}" fill="#fbf6ec" stroke-width="2.5"/>\n'
        else:
            b += f'    <circle cx="{x0 + 0.5 * s:.1f}" cy="{y0 + 0.55 * s:.1f}" r="{0.08 * s:.1f}" fill="{acc}" stroke-width="4"/>\n'
        return b
    if shape == "dress":
        pts = [(0.36, 0), (0.64, 0), (0.78, 0.1), (0.7, 0.26), (0.66, 0.42), (0.92, 1.0), (0.08, 1.0), (0.34, 0.42), (0.3, 0.26), (0.22, 0.1)]
        b = f'    <path d="M{P(pts[:1])} L{P(pts[1:])} Z" fill="{col}"/>\n'
        b += f'    <rect x="{x0 + 0.32 * s:.1f}" y="{y0 + 0.38 * s:.1f}" width="{0.36 * s:.1f}" height="{0.07 * s:.1f}" rx="5" fill="{acc}" stroke-width="4"/>\n'
        b += f'    <path d="M{P([(0.4, 0.01)])} Q{P([(0.5, 0.12)])} {P([(0.6, 0.01)])}" fill="{darker(col)}" stroke-width="4"/>\n'
        return b
    # trousers, shorts, leggings
    leg = {"shorts": 0.55, "trousers": 1.0, "leggings": 1.0}[shape]
    pts = [(0.2, 0), (0.8, 0), (0.86, leg), (0.54, leg), (0.5, 0.24), (0.46, leg), (0.14, leg)]
    b = f'    <path d="M{P(pts[:1])} L{P(pts[1:])} Z" fill="{col}"/>\n'
    b += f'    <path d="M{P([(0.21, 0.1)])} L{P([(0.79, 0.1)])}" fill="none" stroke="{darker(col)}" stroke-width="5"/>\n'
    return b


def flat(shape, s, col, acc, note):
    h = round(s * (1.05 if shape not in ("shorts",) else 0.62))
    return svg(s + 12, h + 12, flat_shape(shape, s, 6, 6, col, acc), note)


def hanging(shape, s, col, acc, note):
    hook = round(s * 0.3)
    h = round(s * (1.05 if shape != "shorts" else 0.62))
    body = (f'    <path d="M{s / 2 + 6:.1f},{hook * 0.55:.1f} Q{s / 2 + 6:.1f},6 {s / 2 + 18:.1f},8 '
            f'Q{s / 2 + 28:.1f},14 {s / 2 + 20:.1f},{hook * 0.35:.1f}" fill="none" stroke="#8d6e5a" stroke-width="6"/>\n')
    body += (f'    <path d="M{s / 2 + 6:.1f},{hook * 0.55:.1f} L{s * 0.1 + 6:.1f},{hook + 4:.1f} H{s * 0.9 + 6:.1f} Z" '
             f'fill="none" stroke="#8d6e5a" stroke-width="7"/>\n')
    body += flat_shape(shape, s, 6, hook, col, acc)
    return svg(s + 12, h + hook + 8, body, note)


def folded(shape, s, col, acc, note):
    w = round(s * 0.78)
    h = round(s * (0.32 if shape not in ("trousers", "leggings", "shorts") else 0.26))
    b = f'    <rect x="6" y="6" width="{w}" height="{h}" rx="{h * 0.3:.1f}" fill="{col}"/>\n'
    b += f'    <path d="M{6 + w * 0.12:.1f},{6 + h * 0.5:.1f} H{6 + w * 0.88:.1f}" fill="none" stroke="{darker(col)}" stroke-width="4"/>\n'
    if shape in ("shirt", "hoodie", "onesie", "dress"):
        b += (f'    <path d="M{6 + w * 0.36:.1f},7 Q{6 + w * 0.5:.1f},{6 + h * 0.42:.1f} {6 + w * 0.64:.1f},7" '
              f'fill="{darker(col)}" stroke-width="4"/>\n')
        b += f'    <circle cx="{6 + w * 0.78:.1f}" cy="{6 + h * 0.72:.1f}" r="{h * 0.12:.1f}" fill="{acc}" stroke-width="3"/>\n'
    return svg(w + 12, h + 12, b, note)


def write(name, text):
    path = os.path.join(OUT, name + ".svg")
    with open(path, "w") as f:
        f.write(text)
    return path


def pieces():
    """(who, piece name, kind, shape, mapping, worn at start) for every piece."""
    for who, rows in PIECES.items():
        for name, kind, shape, mapping, start in rows:
            yield who, name, kind, shape, mapping, start


def main():
    os.makedirs(OUT, exist_ok=True)
    for who, name, kind, shape, mapping, _ in pieces():
        low = name.lower()
        for posture in POSTURES:
            write(f"{who}_{low}_{posture}", worn(who, posture, kind, mapping))
        col, acc = main_colour(mapping), accent(mapping)
        s = SIZE[who]
        write(f"{who}_{low}_flat", flat(shape, s, col, acc, f"{who}'s {low}, held open"))
        write(f"{who}_{low}_hang", hanging(shape, s, col, acc, f"{who}'s {low} on a hanger; pivot under it"))
        write(f"{who}_{low}_folded", folded(shape, s, col, acc, f"{who}'s {low}, folded"))
    print(OUT)


if __name__ == "__main__":
    main()
