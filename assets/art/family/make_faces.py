#!/usr/bin/env python3
"""Writes the family's face parts: eyes (open, closed, happy, wide) and mouths
(neutral, smile, chew, surprised, closed) per person, as pictures of their own
that sit on every posture picture, and faces.json with where each part sits on
each posture picture (points in pixels from the picture's pivot, y up, and the
turn of the head in degrees, counter-clockwise).

Each posture also gets its chest picture: the posture picture again from the
torso's bottom up, drawn over it, which breathes and shifts the weight while
the picture itself (and all that reads its size) stays still.

The posture pictures keep the head, ears, nose, brows and cheeks; their eyes
and mouth are the parts written here, and the script takes them out of a
posture picture that still has them. Run by hand after a head changes, then
assets/templates/make_family.py:

    python3 assets/art/family/make_faces.py
"""
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUTLINE = "#4a3a35"
MOUTH = "#c4574f"
TONGUE = "#ef8f86"

# who: head width (half, pixels), eye centre (x, y below the head centre),
# eye size (half width, half height), mouth line (y below the head centre)
PEOPLE = {
    "dad": {"head": 60, "eye": (21.6, 3.6), "eye_size": (6.8, 9.1), "mouth": 28.2},
    "mom": {"head": 57, "eye": (20.5, 3.4), "eye_size": (6.8, 9.1), "mouth": 26.8},
    "teen": {"head": 56, "eye": (20.2, 3.4), "eye_size": (6.7, 9.0), "mouth": 26.3},
    "kid": {"head": 55, "eye": (19.8, 3.3), "eye_size": (7.4, 9.9), "mouth": 25.8},
    "baby": {"head": 52, "eye": (18.7, 3.1), "eye_size": (7.5, 10.0), "mouth": 24.4},
}
POSTURES = ["stand", "sit", "sleep"]
# Sitting, the head turns a little towards the right: the face moves across it.
TURNED_EYES, TURNED_MOUTH = 0.18, 0.157  # shares of the head's half width
WAIST_MARGIN = 24  # pixels of the chest picture below the line it turns about


def f(v):
    return f"{round(v, 2):g}"


def svg(w, h, comment, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{f(w)}" height="{f(h)}" '
            f'viewBox="0 0 {f(w)} {f(h)}" data-pivot="0.5 0.5">\n  <!-- {comment} -->\n'
            f'  <g stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round" stroke-linecap="round" '
            f'transform="translate({f(w / 2)} {f(h / 2)})">\n' + "".join(f"    {line}\n" for line in body) +
            "  </g>\n</svg>\n")


def eyes(p):
    """Both eyes, centred between them."""
    k = p["head"] / 60
    ex, rx, ry = p["eye"][0], *p["eye_size"]
    w, h = 2 * (ex + rx * 1.5) + 12, 2 * ry * 1.5 + 16
    looks = {}
    open_ = []
    wide = []
    closed = []
    happy = []
    for s in (-1, 1):
        x = s * ex
        open_ += [f'<ellipse cx="{f(x)}" cy="0" rx="{f(rx)}" ry="{f(ry)}" fill="{OUTLINE}" stroke="none"/>',
                  f'<circle cx="{f(x + 2.4 * k)}" cy="{f(-3.6 * k)}" r="{f(2.9 * k)}" fill="#ffffff" stroke="none"/>',
                  f'<circle cx="{f(x - 2.4 * k)}" cy="{f(4.1 * k)}" r="{f(1.4 * k)}" fill="#ffffff" stroke="none"/>']
        # surprised: round white eyes with the pupils in the middle
        wide += [f'<circle cx="{f(x)}" cy="{f(-1 * k)}" r="{f(ry * 1.25)}" fill="#ffffff" stroke-width="4"/>',
                 f'<ellipse cx="{f(x)}" cy="{f(-1 * k)}" rx="{f(rx * 0.9)}" ry="{f(ry * 0.9)}" fill="{OUTLINE}" stroke="none"/>',
                 f'<circle cx="{f(x + 2 * k)}" cy="{f(-4 * k)}" r="{f(2.6 * k)}" fill="#ffffff" stroke="none"/>']
        # shut lids curve down; happy eyes are upside-down ones
        half = rx * 1.18
        closed.append(f'<path d="M{f(x - half)},0 Q{f(x)},{f(8.8 * k)} {f(x + half)},0" fill="none"/>')
        happy.append(f'<path d="M{f(x - half)},{f(3 * k)} Q{f(x)},{f(-9 * k)} {f(x + half)},{f(3 * k)}" fill="none"/>')
    looks["eyes_open"] = open_
    looks["eyes_wide"] = wide
    looks["eyes_closed"] = closed
    looks["eyes_happy"] = happy
    return w, h, looks


def mouths(p):
    """Each mouth centred on the mouth line."""
    k = p["head"] / 60

    def s(v):
        return f(v * k)

    w = h = 48 * k
    return w, h, {
        "mouth_neutral": [f'<path d="M{s(-10.2)},0 Q0,{s(13.8)} {s(10.2)},0 Z" fill="{MOUTH}" stroke-width="3.5"/>',
                          f'<path d="M{s(-4.6)},{s(5.1)} Q0,{s(3.1)} {s(4.6)},{s(5.1)} Q0,{s(7.3)} {s(-4.6)},{s(5.1)} Z" '
                          f'fill="{TONGUE}" stroke="none"/>'],
        "mouth_smile": [f'<path d="M{s(-15)},{s(-2)} Q0,{s(3)} {s(15)},{s(-2)} Q{s(13)},{s(19)} 0,{s(19)} '
                        f'Q{s(-13)},{s(19)} {s(-15)},{s(-2)} Z" fill="{MOUTH}" stroke-width="3.5"/>',
                        f'<path d="M{s(-7)},{s(13)} Q0,{s(8)} {s(7)},{s(13)} Q0,{s(17)} {s(-7)},{s(13)} Z" '
                        f'fill="{TONGUE}" stroke="none"/>'],
        "mouth_chew": [f'<path d="M{s(-10)},{s(3)} Q{s(-5)},{s(-2)} 0,{s(3)} Q{s(5)},{s(8)} {s(10)},{s(3)}" '
                       f'fill="none" stroke-width="4.5"/>'],
        "mouth_surprised": [f'<ellipse cx="0" cy="{s(5)}" rx="{s(6.5)}" ry="{s(8)}" fill="{MOUTH}" stroke-width="3.5"/>',
                            f'<ellipse cx="0" cy="{s(9)}" rx="{s(3.5)}" ry="{s(2.5)}" fill="{TONGUE}" stroke="none"/>'],
        "mouth_closed": [f'<path d="M{s(-8.2)},0 Q0,{s(7.1)} {s(8.2)},0" fill="none" stroke-width="4"/>'],
    }


def attr(text, name):
    m = re.search(rf'\b{name}="([^"]*)"', text)
    return m.group(1) if m else None


def numbers(text):
    return [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", text)]


def rotate(x, y, degrees):
    a = math.radians(degrees)
    return x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)


def head_place(text, picture):
    """Head centre in pixels from the pivot (y up) and its turn (SVG degrees, clockwise)."""
    w, h = float(attr(text, "width")), float(attr(text, "height"))
    px, py = numbers(attr(text, "data-pivot") or "0.5 0")
    outer = re.search(r'<g [^>]*transform="translate\(([^)]*)\)"', text)
    if not outer:
        raise SystemExit(f"make_faces: {picture}: no outer translate")
    ox, oy = numbers(outer.group(1))
    turned = re.search(r'<g transform="rotate\(([^)]*)\)">', text)
    body_turn = numbers(turned.group(1))[0] if turned else 0
    head = re.search(r'<!-- head -->\s*<g transform="translate\(([^)]*)\)(?: rotate\(([^)]*)\))?">', text)
    if not head:
        raise SystemExit(f"make_faces: {picture}: no head group")
    hx, hy = numbers(head.group(1))
    head_turn = numbers(head.group(2))[0] if head.group(2) else 0
    rx, ry = rotate(hx, hy, body_turn)
    sx, sy = ox + rx, oy + ry
    return (sx - px * w, (1 - py) * h - sy), body_turn + head_turn


# What of a face a posture picture may still hold: pupils and their lights,
# the open mouth with its tongue, and shut eyes and mouth of a sleeper.
FACE_LINE = re.compile(
    r'[ \t]*<(?:ellipse|circle)[^>]*fill="(?:#4a3a35|#ffffff)" stroke="none"/>\n'
    r'|[ \t]*<path d="[^"]*" fill="(?:#c4574f|#ef8f86)"[^>]*/>\n'
    r'|[ \t]*<path d="M-?[\d.]+,[\d.]+ Q-?[\d.]+,[\d.]+ -?[\d.]+,[\d.]+" fill="none" stroke-width="[45]"/>\n')


def strip_face(text):
    start = text.index("<!-- head -->")
    end = text.index("</g>", start)
    return text[:start] + FACE_LINE.sub("", text[start:end]) + text[end:]


def torso_bottom(text, picture):
    """How far down the torso reaches, in the picture's pixels from its top."""
    oy = numbers(re.search(r'<g [^>]*transform="translate\(([^)]*)\)"', text).group(1))[1]
    body = re.search(r'<!-- neck and body -->(.*?)<!--', text, re.S)
    if not body:
        raise SystemExit(f"make_faces: {picture}: no neck and body")
    torso = max(re.findall(r'<path d="([^"]*)" fill="#', body.group(1)), key=len)
    ys = [float(y) for _, y in re.findall(r"(-?[\d.]+),(-?[\d.]+)", torso)]
    return oy + max(ys)


def chest(text, picture, sleeping):
    """The posture picture again, from the torso's bottom up, turning about
    that line: Liveliness stretches it to breathe and tips it to shift the
    weight. A sleeper's whole picture breathes about its back."""
    w, h = float(attr(text, "width")), float(attr(text, "height"))
    px, py = numbers(attr(text, "data-pivot") or "0.5 0")
    start = text.index(">", text.index("<svg")) + 1
    end = text.rindex("</svg>")
    inner = text[start:end]
    if sleeping:
        return text[:start] + inner + text[end:], [0.0, 0.0]
    bottom = torso_bottom(text, picture)
    head = text[:start].replace(f'data-pivot="{attr(text, "data-pivot")}"', f'data-pivot="{px:g} {round(1 - bottom / h, 6):g}"')
    # Down a little past the waist, so hands hanging there are whole.
    clip = (f'\n  <defs><clipPath id="above-waist"><rect x="0" y="0" width="{f(w)}" height="{f(min(h, bottom + WAIST_MARGIN))}"/></clipPath></defs>'
            f'\n  <g clip-path="url(#above-waist)">{inner}</g>\n')
    return head + clip + text[end:], [0.0, round((1 - py) * h - bottom, 1)]


def main():
    places = {}
    for who, p in PEOPLE.items():
        for part in (eyes(p), mouths(p)):
            w, h, looks = part
            for look, body in looks.items():
                with open(os.path.join(HERE, f"{who}_{look}.svg"), "w") as out:
                    out.write(svg(w, h, f"{who}: {look.replace('_', ' ')}, a face part", body))
        for posture in POSTURES:
            picture = f"{who}_{posture}"
            path = os.path.join(HERE, picture + ".svg")
            with open(path) as src:
                text = src.read()
            stripped = strip_face(text)
            if stripped != text:
                with open(path, "w") as out:
                    out.write(stripped)
            (cx, cy), turn = head_place(text, picture)
            drawn, at = chest(stripped, picture, posture == "sleep")
            with open(os.path.join(HERE, f"{picture}_chest.svg"), "w") as out:
                out.write(drawn)
            ex = TURNED_EYES * p["head"] if posture == "sit" else 0
            mx = TURNED_MOUTH * p["head"] if posture == "sit" else 0
            # head frame: x right, y down; picture frame: y up, turned by the head
            e = rotate(ex, p["eye"][1], turn)
            m = rotate(mx, p["mouth"], turn)
            places[picture] = {"Eyes": [round(cx + e[0], 1), round(cy - e[1], 1)],
                               "Lips": [round(cx + m[0], 1), round(cy - m[1], 1)],
                               "Chest": at, "rotation": round(-turn, 1)}
    with open(os.path.join(HERE, "faces.json"), "w") as out:
        out.write("{\n" + ",\n".join(f'  "{k}": {json.dumps(v)}' for k, v in places.items()) + "\n}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
