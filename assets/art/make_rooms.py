#!/usr/bin/env python3
"""Writes the pictures of the garden and the upper floor's rooms (walls,
floors, furniture), the stairs and the house interface buttons as SVG files
next to this script. The shapes share a few helpers (windows, curtains,
wallpaper, planks) so the rooms keep one look: flat, rounded, soft dark
outlines, a warm palette. Run it by hand after changing a picture here; the
build bakes the SVG files."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#4a3a35"


def svg(w, h, body, pivot="0.5 0", note=""):
    comment = f"  <!-- {note} -->\n" if note else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
            f'data-pivot="{pivot}">\n{comment}{body}</svg>\n')


def ink(body, width=5):
    return (f'  <g stroke="{INK}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round">\n'
            f'{body}  </g>\n')


def write(name, text):
    path = os.path.join(HERE, name + ".svg")
    with open(path, "w") as f:
        f.write(text)
    print(path)


# ---------------------------------------------------------------- walls

def wallpaper(base, motif, kind):
    """A repeating wallpaper pattern: dots, stars, stripes or hearts."""
    if kind == "stripes":
        cell = f'<rect width="120" height="120" fill="{base}"/><rect x="0" width="40" height="120" fill="{motif}"/>'
    elif kind == "stars":
        star = "M0,-14 L4,-4 L14,-4 L6,3 L9,13 L0,7 L-9,13 L-6,3 L-14,-4 L-4,-4 Z"
        cell = (f'<rect width="120" height="120" fill="{base}"/>'
                f'<path transform="translate(30,30)" d="{star}" fill="{motif}"/>'
                f'<path transform="translate(90,90) scale(0.7)" d="{star}" fill="{motif}"/>')
    elif kind == "hearts":
        heart = "M0,8 C-14,-2 -10,-14 0,-7 C10,-14 14,-2 0,8 Z"
        cell = (f'<rect width="120" height="120" fill="{base}"/>'
                f'<path transform="translate(30,34)" d="{heart}" fill="{motif}"/>'
                f'<path transform="translate(90,94)" d="{heart}" fill="{motif}"/>')
    else:
        cell = (f'<rect width="120" height="120" fill="{base}"/><circle cx="30" cy="30" r="9" fill="{motif}"/>'
                f'<circle cx="90" cy="90" r="9" fill="{motif}"/>')
    return f'<pattern id="paper" width="120" height="120" patternUnits="userSpaceOnUse">{cell}</pattern>'


def wall(base, motif, kind, board, board_line, rail, extras):
    defs = f'  <defs>\n    {wallpaper(base, motif, kind)}\n  </defs>\n'
    body = '  <rect width="1920" height="1080" fill="url(#paper)"/>\n'
    body += ink(f'    <rect x="-10" y="640" width="1940" height="150" fill="{board}"/>\n'
                f'    <path d="' + " ".join(f"M{x},652 V782" for x in range(64, 1920, 128)) +
                f'" stroke="{board_line}" stroke-width="4"/>\n'
                f'    <rect x="-10" y="622" width="1940" height="24" rx="8" fill="{rail}"/>\n')
    # the wall edge where the room on the left ends
    body += ink('    <rect x="-10" y="-10" width="44" height="1100" fill="#efdcbd"/>\n'
                '    <path d="M14,-10 V1090" stroke="#f8ecd6" stroke-width="6"/>\n')
    return svg(1920, 1080, defs + body + extras, note="a room's back wall; the floor strip covers its lowest 300")


def window(x, y, w, h, curtain, fold, view="day"):
    """A window with a view and two gathered curtains; (x, y) its top-left."""
    sky = "#bfe3ef" if view == "day" else "#44507a"
    s = f'    <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="18" fill="#fbf6ec"/>\n'
    s += f'    <rect x="{x+22}" y="{y+22}" width="{w-44}" height="{h-44}" rx="8" fill="{sky}"/>\n'
    if view == "day":
        s += (f'    <path d="M{x+22},{y+h-90} Q{x+w*0.4},{y+h-150} {x+w*0.6},{y+h-110} Q{x+w*0.8},{y+h-80} {x+w-22},{y+h-120} '
              f'V{y+h-22} H{x+22} Z" fill="#a9c29a" stroke="#7f9c72"/>\n')
        s += f'    <circle cx="{x+w-90}" cy="{y+80}" r="30" fill="#f7d36b" stroke="#e0b04a"/>\n'
    else:
        s += f'    <circle cx="{x+w-90}" cy="{y+80}" r="28" fill="#fbf1c7" stroke="#e8d79a"/>\n'
        for dx, dy in ((60, 70), (150, 130), (110, 200)):
            s += f'    <circle cx="{x+dx}" cy="{y+dy}" r="5" fill="#fbf1c7" stroke="none"/>\n'
    s += f'    <path d="M{x+w/2},{y+22} V{y+h-22} M{x+22},{y+h/2} H{x+w-22}" stroke="#fbf6ec" stroke-width="14"/>\n'
    s += f'    <rect x="{x+22}" y="{y+22}" width="{w-44}" height="{h-44}" rx="8" fill="none"/>\n'
    s += f'    <rect x="{x-24}" y="{y+h-10}" width="{w+48}" height="28" rx="10" fill="#f3ead8"/>\n'
    s += f'    <rect x="{x-60}" y="{y-30}" width="{w+120}" height="18" rx="9" fill="#8d5b3c"/>\n'
    s += f'    <circle cx="{x-60}" cy="{y-21}" r="14" fill="#e8b74a"/><circle cx="{x+w+60}" cy="{y-21}" r="14" fill="#e8b74a"/>\n'
    cw = w * 0.32
    for left in (True, False):
        ox = x - 44 if left else x + w + 44
        sgn = 1 if left else -1
        a, b = ox, ox + sgn * cw
        mid = ox + sgn * cw * 0.55
        s += (f'    <path d="M{a},{y-14} H{b} Q{b - sgn*10},{y+h*0.35} {mid},{y+h*0.55} Q{b - sgn*6},{y+h*0.8} {b},{y+h+30} '
              f'Q{(a+b)/2},{y+h+42} {a},{y+h+30} Z" fill="{curtain}"/>\n')
        s += f'    <path d="M{(a*2+b)/3},{y} Q{(a*2+b)/3 + sgn*6},{y+h*0.3} {(a*2+b)/3},{y+h*0.5}" fill="none" stroke="{fold}" stroke-width="4"/>\n'
        s += f'    <rect x="{min(a, mid)-4}" y="{y+h*0.52}" width="{abs(mid-a)+8}" height="22" rx="10" fill="#e8b74a"/>\n'
    return s


def frame(x, y, w, h, inner):
    return (f'    <path d="M{x+w/2},{y-40} L{x+14},{y} M{x+w/2},{y-40} L{x+w-14},{y}" fill="none"/>\n'
            f'    <circle cx="{x+w/2}" cy="{y-40}" r="7" fill="#e8b74a"/>\n'
            f'    <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="10" fill="#e8b74a"/>\n'
            f'    <rect x="{x+14}" y="{y+14}" width="{w-28}" height="{h-28}" rx="6" fill="#fbf6ec"/>\n' + inner)


def wall_lamp(x, y, shade):
    return (f'    <rect x="{x-8}" y="{y}" width="16" height="40" rx="6" fill="#8d5b3c"/>\n'
            f'    <path d="M{x-46},{y+90} L{x-28},{y+30} H{x+28} L{x+46},{y+90} Z" fill="{shade}"/>\n')


def planks(light, dark, line):
    rows = [(0, 46, light), (46, 56, dark), (102, 66, light), (168, 80, dark)]
    s = "".join(f'    <rect x="0" y="{y}" width="1920" height="{h}" fill="{c}" stroke="none"/>\n' for y, h, c in rows)
    s += '    <path d="M0,46 H1920 M0,102 H1920 M0,168 H1920"/>\n'
    for (y, h, _), off in zip(rows, (150, 360, 90, 300)):
        s += '    <path d="' + " ".join(f"M{x},{y} V{y+h}" for x in range(off, 1920, 450)) + '"/>\n'
    return s


def floor(inner, line, edge="#8d5b3c"):
    body = f'  <g stroke="{line}" stroke-width="4" stroke-linecap="round">\n{inner}  </g>\n'
    body += '  <rect x="0" y="0" width="1920" height="10" fill="#000000" opacity="0.12"/>\n'
    body += ink(f'    <rect x="-10" y="248" width="1940" height="60" fill="{edge}"/>\n')
    return svg(1920, 300, body, note="the room's floor, nearer at the bottom")


def carpet(base, motif):
    s = f'    <rect x="0" y="0" width="1920" height="248" fill="{base}" stroke="none"/>\n'
    for y in (40, 120, 200):
        s += '    <path d="' + " ".join(f"M{x},{y} q20,-10 40,0" for x in range(30 + (y % 80), 1920, 160)) + f'" stroke="{motif}" fill="none"/>\n'
    return s


# ---------------------------------------------------------------- the garden

def garden():
    sky = '  <rect width="1920" height="1080" fill="#bfe4ee"/>\n'
    sky += ink('    <circle cx="240" cy="170" r="70" fill="#f7d36b" stroke="#e0b04a"/>\n'
               '    <path d="M560,230 a34,34 0 0 1 56,-22 a44,44 0 0 1 80,10 a28,28 0 0 1 22,44 h-144 a24,24 0 0 1 -14,-32 z" fill="#ffffff" stroke="#9cc6d6"/>\n'
               '    <path d="M1140,150 a30,30 0 0 1 50,-20 a40,40 0 0 1 72,8 a26,26 0 0 1 20,40 h-130 a22,22 0 0 1 -12,-28 z" fill="#ffffff" stroke="#9cc6d6"/>\n'
               '    <path d="M-10,560 Q300,440 640,520 Q1000,600 1320,500 Q1560,430 1930,520 V800 H-10 Z" fill="#a9c99a" stroke="#7f9c72"/>\n'
               # a big tree on the left
               '    <rect x="330" y="330" width="60" height="330" rx="16" fill="#a96f47"/>\n'
               '    <circle cx="360" cy="300" r="150" fill="#8fbf7a"/>\n'
               '    <circle cx="270" cy="360" r="90" fill="#8fbf7a"/><circle cx="460" cy="350" r="100" fill="#8fbf7a"/>\n'
               '    <circle cx="310" cy="280" r="14" fill="#ef7f86"/><circle cx="420" cy="330" r="14" fill="#ef7f86"/><circle cx="360" cy="390" r="14" fill="#ef7f86"/>\n')
    pickets = "".join(f'    <path d="M{x},800 V600 Q{x+26},566 {x+52},600 V800 Z" fill="#fbf3e4"/>\n' for x in range(-20, 1640, 76))
    fence = ink('    <rect x="-10" y="640" width="1660" height="22" rx="8" fill="#efe3cc"/>\n'
                '    <rect x="-10" y="730" width="1660" height="22" rx="8" fill="#efe3cc"/>\n' + pickets)
    # the back of the house with the door into the kitchen and the garden tap
    bricks = "".join(f'    <path d="M1640,{y} H1930" stroke="#c98b7a" stroke-width="4"/>\n' for y in range(80, 800, 60))
    house = ink('    <rect x="1620" y="-10" width="320" height="820" fill="#e8a993"/>\n' + bricks +
                '    <rect x="1700" y="380" width="180" height="420" rx="20" fill="#8fc1b5"/>\n'
                '    <rect x="1724" y="406" width="132" height="150" rx="12" fill="#bfe3ef"/>\n'
                '    <rect x="1724" y="586" width="132" height="190" rx="12" fill="#7fb0a4"/>\n'
                '    <circle cx="1852" cy="620" r="11" fill="#e8b74a"/>\n'
                '    <rect x="1680" y="360" width="220" height="26" rx="10" fill="#f3ead8"/>\n'
                '    <rect x="1640" y="560" width="40" height="22" rx="8" fill="#b9c4c9"/>\n'
                '    <path d="M1660,582 V620" stroke-width="12"/><path d="M1660,582 V620" stroke="#b9c4c9" stroke-width="5"/>\n'
                '    <circle cx="1660" cy="548" r="14" fill="#e07a5f"/>\n')
    write("garden/wall", svg(1920, 1080, sky + fence + house, note="the garden: sky, hills, a tree, the fence and the back door"))
    grass = '    <rect x="0" y="0" width="1920" height="248" fill="#9fcf84" stroke="none"/>\n'
    grass += '    <rect x="0" y="120" width="1920" height="128" fill="#93c579" stroke="none"/>\n'
    grass += '    <path d="' + " ".join(f"M{x},{y} l6,-16 l6,16" for y in (50, 110, 180, 230) for x in range(20 + y % 70, 1920, 140)) + '" fill="none"/>\n'
    grass += '    <path d="M1700,0 Q1720,120 1640,248 H1880 Q1820,120 1840,0 Z" fill="#e7d3b0" stroke="#c9b08a"/>\n'
    write("garden/floor", floor(grass, "#6f9f5e", edge="#8a6a4a"))

    write("garden/bench", svg(420, 230, ink(
        '    <rect x="40" y="130" width="22" height="96" rx="6" fill="#8d5b3c"/><rect x="358" y="130" width="22" height="96" rx="6" fill="#8d5b3c"/>\n'
        '    <rect x="20" y="10" width="380" height="40" rx="14" fill="#e0a16a"/>\n'
        '    <rect x="20" y="60" width="380" height="40" rx="14" fill="#e0a16a"/>\n'
        '    <rect x="40" y="40" width="18" height="90" fill="#c98b5a"/><rect x="362" y="40" width="18" height="90" fill="#c98b5a"/>\n'
        '    <rect x="6" y="112" width="408" height="36" rx="14" fill="#d79559"/>\n'
        '    <path d="M30,124 H390" stroke="#eab989" stroke-width="4"/>\n'), note="garden bench; seat top 118 above the ground"))

    steps = "".join(f'    <path d="M{60 + i*0},{470 - i*60} H{120}" stroke-width="6"/>\n' for i in range(7))
    write("garden/slide", svg(560, 520, ink(
        '    <rect x="50" y="60" width="20" height="456" rx="8" fill="#7fb8c9"/><rect x="120" y="60" width="20" height="456" rx="8" fill="#7fb8c9"/>\n'
        + steps +
        '    <rect x="40" y="60" width="170" height="30" rx="12" fill="#f0a35e"/>\n'
        '    <path d="M40,60 Q40,14 80,14 H170 Q210,14 210,60" fill="#ef7f86"/>\n'
        '    <path d="M190,76 Q300,110 380,300 Q440,460 550,480 V516 H500 Q400,500 350,330 Q290,150 190,120 Z" fill="#f7d36b"/>\n'
        '    <path d="M214,92 Q310,130 370,300" fill="none" stroke="#fff3c0" stroke-width="6"/>\n'
        '    <rect x="470" y="470" width="20" height="46" rx="6" fill="#7fb8c9"/>\n'), note="garden slide; ladder on the left, its top 440 above the ground"))

    write("garden/trampoline", svg(440, 200, ink(
        '    <path d="M60,90 L30,196 M380,90 L410,196 M150,100 L140,196 M290,100 L300,196" stroke-width="14"/>\n'
        '    <path d="M60,90 L30,196 M380,90 L410,196 M150,100 L140,196 M290,100 L300,196" stroke="#7fb8c9" stroke-width="6"/>\n'
        '    <ellipse cx="220" cy="80" rx="210" ry="44" fill="#5a9ac0"/>\n'
        '    <ellipse cx="220" cy="78" rx="176" ry="30" fill="#3e4e6e"/>\n'
        '    <path d="M70,68 Q220,40 370,68" fill="none" stroke="#6f80a6" stroke-width="4"/>\n'), note="garden trampoline; the mat 80 above the ground"))

    flowers = ""
    for i, (x, c) in enumerate(((60, "#ef7f86"), (130, "#f7d36b"), (200, "#c9a0dc"), (270, "#ef7f86"), (340, "#f0a35e"))):
        h = 80 + (i % 2) * 26
        flowers += f'    <path d="M{x},150 V{150-h}" stroke="#6f9f5e" stroke-width="8"/>\n'
        flowers += f'    <ellipse cx="{x+16}" cy="{150-h/2}" rx="14" ry="7" fill="#8fbf7a"/>\n'
        flowers += "".join(f'    <circle cx="{x+dx}" cy="{150-h+dy}" r="13" fill="{c}"/>\n' for dx, dy in ((-13, 0), (13, 0), (0, -13), (0, 13)))
        flowers += f'    <circle cx="{x}" cy="{150-h}" r="9" fill="#fff3c0"/>\n'
    write("garden/flower_bed", svg(400, 210, ink(flowers +
        '    <path d="M10,150 Q200,120 390,150 V190 Q200,210 10,190 Z" fill="#a0704a"/>\n'
        '    <path d="M10,150 Q200,130 390,150" fill="none" stroke="#7f5a3e"/>\n'), note="flower bed"))
    write("garden/flower_pot", svg(150, 190, ink(
        '    <path d="M75,100 V40" stroke="#6f9f5e" stroke-width="8"/>\n'
        '    <ellipse cx="48" cy="80" rx="26" ry="12" fill="#8fbf7a"/><ellipse cx="102" cy="70" rx="26" ry="12" fill="#8fbf7a"/>\n'
        + "".join(f'    <circle cx="{75+dx}" cy="{36+dy}" r="16" fill="#f0a35e"/>\n' for dx, dy in ((-16, 0), (16, 0), (0, -16), (0, 16))) +
        '    <circle cx="75" cy="36" r="11" fill="#fff3c0"/>\n'
        '    <path d="M20,100 H130 L116,186 H34 Z" fill="#e07a5f"/>\n'
        '    <rect x="12" y="96" width="126" height="28" rx="10" fill="#ef9277"/>\n'), note="flower pot"))


# ---------------------------------------------------------------- upstairs rooms

def nursery():
    extras = ink(window(1000, 150, 420, 380, "#f6b3bf", "#e08d9c") +
                 frame(90, 150, 200, 150, '    <path d="M140,270 Q190,190 240,270 Z" fill="#f6b3bf"/><circle cx="190" cy="210" r="16" fill="#f7d36b"/>\n') +
                 # a mobile of stars hanging from the ceiling over the crib
                 '    <path d="M400,0 V120 M320,120 H480" fill="none"/>\n'
                 '    <path d="M320,120 V170 M400,120 V200 M480,120 V160" fill="none" stroke-width="3"/>\n'
                 '    <circle cx="320" cy="186" r="16" fill="#f7d36b"/><circle cx="400" cy="216" r="16" fill="#9fd3c7"/><circle cx="480" cy="176" r="16" fill="#f6b3bf"/>\n'
                 + wall_lamp(700, 380, "#f7d36b"))
    write("nursery/wall", wall("#fde8ea", "#f8d2d8", "hearts", "#f9f1e4", "#e8d6bd", "#e8a6b2", extras))
    write("nursery/floor", floor(carpet("#e9d8c4", "#d6c0a6"), "#c9b08a"))
    write("nursery/changing_table", svg(380, 330, ink(
        '    <rect x="20" y="100" width="340" height="226" rx="16" fill="#f9f1e4"/>\n'
        '    <rect x="44" y="130" width="136" height="80" rx="10" fill="#f6b3bf"/><rect x="200" y="130" width="136" height="80" rx="10" fill="#9fd3c7"/>\n'
        '    <rect x="44" y="228" width="292" height="80" rx="10" fill="#f7d36b"/>\n'
        '    <circle cx="112" cy="170" r="8" fill="#fff"/><circle cx="268" cy="170" r="8" fill="#fff"/><circle cx="190" cy="268" r="8" fill="#fff"/>\n'
        '    <rect x="10" y="66" width="360" height="40" rx="16" fill="#9fd3c7"/>\n'
        '    <path d="M24,66 Q24,20 70,20 H310 Q356,20 356,66" fill="none" stroke-width="8"/>\n'
        '    <path d="M24,66 Q24,20 70,20 H310 Q356,20 356,66" fill="none" stroke="#f6b3bf" stroke-width="4"/>\n'), note="changing table; top 230 above the floor"))
    write("nursery/toy_shelf", svg(360, 44, ink(
        '    <rect x="6" y="6" width="348" height="26" rx="10" fill="#f9f1e4"/>\n'
        '    <path d="M40,32 Q40,44 60,40 M300,32 Q300,44 320,40" fill="none"/>\n'), pivot="0.5 0.6", note="wall shelf"))


def bedroom():
    extras = ink(window(220, 150, 420, 380, "#9fb7de", "#7f97c2", view="night") +
                 frame(760, 170, 300, 220, '    <path d="M780,370 Q860,260 930,330 Q980,280 1040,370 Z" fill="#a9c99a"/><circle cx="980" cy="240" r="22" fill="#f7d36b"/>\n') +
                 # ceiling light
                 '    <path d="M1360,0 V60" fill="none"/>\n'
                 '    <path d="M1290,120 Q1290,60 1360,60 Q1430,60 1430,120 Z" fill="#f7d36b"/>\n')
    write("bedroom/wall", wall("#e3e3f2", "#d3d3ea", "stars", "#f4efe4", "#ddd2bd", "#9c84b8", extras))
    write("bedroom/floor", floor(planks("#c98f63", "#bd8459", "#9c6a3e"), "#9c6a3e"))
    write("bedroom/closet", svg(420, 640, ink(
        '    <rect x="20" y="40" width="380" height="570" rx="16" fill="#c98b5a"/>\n'
        '    <rect x="6" y="10" width="408" height="40" rx="14" fill="#b07649"/>\n'
        '    <rect x="44" y="70" width="156" height="520" rx="10" fill="#e0a16a"/><rect x="220" y="70" width="156" height="520" rx="10" fill="#e0a16a"/>\n'
        '    <rect x="70" y="110" width="104" height="200" rx="10" fill="#eab989" stroke-width="4"/><rect x="246" y="110" width="104" height="200" rx="10" fill="#eab989" stroke-width="4"/>\n'
        '    <circle cx="184" cy="350" r="10" fill="#e8b74a"/><circle cx="236" cy="350" r="10" fill="#e8b74a"/>\n'
        '    <rect x="40" y="606" width="30" height="30" rx="6" fill="#8d5b3c"/><rect x="350" y="606" width="30" height="30" rx="6" fill="#8d5b3c"/>\n'), note="wardrobe with two doors"))
    write("bedroom/chest", svg(300, 240, ink(
        '    <rect x="14" y="30" width="272" height="190" rx="14" fill="#9fd3c7"/>\n'
        '    <rect x="4" y="14" width="292" height="28" rx="12" fill="#7fb8a8"/>\n'
        + "".join(f'    <rect x="34" y="{56 + i*54}" width="232" height="44" rx="10" fill="#bfe6dc"/><circle cx="150" cy="{78 + i*54}" r="8" fill="#e8b74a"/>\n' for i in range(3)) +
        '    <rect x="30" y="216" width="24" height="22" rx="6" fill="#8d5b3c"/><rect x="246" y="216" width="24" height="22" rx="6" fill="#8d5b3c"/>\n'), note="chest of drawers; top 226 above the floor"))
    write("bedroom/nightstand", svg(180, 190, ink(
        '    <rect x="14" y="30" width="152" height="140" rx="12" fill="#e0a16a"/>\n'
        '    <rect x="4" y="16" width="172" height="26" rx="10" fill="#c98b5a"/>\n'
        '    <rect x="34" y="60" width="112" height="44" rx="8" fill="#eab989"/><circle cx="90" cy="82" r="7" fill="#e8b74a"/>\n'
        '    <rect x="26" y="168" width="20" height="20" rx="5" fill="#8d5b3c"/><rect x="134" y="168" width="20" height="20" rx="5" fill="#8d5b3c"/>\n'), note="bedside table; top 174 above the floor"))
    write("bedroom/lamp", svg(150, 230, ink(
        '    <rect x="66" y="110" width="18" height="100" rx="6" fill="#8d5b3c"/>\n'
        '    <ellipse cx="75" cy="214" rx="44" ry="12" fill="#c98b5a"/>\n'
        '    <path d="M20,116 L44,14 H106 L130,116 Z" fill="#f7d36b"/>\n'
        '    <path d="M34,96 H116" fill="none" stroke="#e8b74a" stroke-width="4"/>\n'), note="bedside lamp"))


def kids():
    extras = ink(window(980, 150, 400, 360, "#f0a35e", "#d0843e") +
                 frame(1560, 260, 220, 170, '    <path d="M1590,400 L1670,300 L1750,400 Z" fill="#7fb8c9"/><path d="M1640,400 V350 H1700 V400" fill="#ef7f86"/>\n') +
                 # pennant garland
                 '    <path d="M1460,130 Q1680,210 1900,130" fill="none" stroke-width="4"/>\n'
                 + "".join(f'    <path d="M{x},{y} l40,0 l-20,50 z" fill="{c}" stroke-width="3"/>\n'
                           for x, y, c in ((1490, 142, "#ef7f86"), (1560, 160, "#f7d36b"), (1630, 168, "#9fd3c7"), (1700, 168, "#f0a35e"), (1770, 160, "#c9a0dc"), (1840, 142, "#ef7f86"))))
    write("kids/wall", wall("#e6f3e9", "#cfe8d6", "dots", "#f6efe0", "#dfd0b6", "#7fb8a8", extras))
    write("kids/floor", floor(planks("#dcb07c", "#d2a471", "#ad7c4e"), "#ad7c4e"))
    write("kids/bunk_bed", svg(500, 660, ink(
        '    <rect x="10" y="10" width="36" height="646" rx="12" fill="#7fb8c9"/><rect x="454" y="10" width="36" height="646" rx="12" fill="#7fb8c9"/>\n'
        # upper bunk
        '    <rect x="40" y="210" width="420" height="60" rx="14" fill="#c98b5a"/>\n'
        '    <rect x="46" y="170" width="408" height="44" rx="14" fill="#fbf6ec"/>\n'
        '    <rect x="60" y="150" width="110" height="40" rx="16" fill="#bfe3ef"/>\n'
        '    <path d="M160,170 H454 V214 H160 Z" fill="#f0a35e"/>\n'
        '    <path d="M40,110 H300 M40,140 H300" fill="none" stroke-width="12"/><path d="M40,110 H300 M40,140 H300" fill="none" stroke="#7fb8c9" stroke-width="5"/>\n'
        # lower bunk
        '    <rect x="40" y="540" width="420" height="70" rx="14" fill="#c98b5a"/>\n'
        '    <rect x="46" y="500" width="408" height="44" rx="14" fill="#fbf6ec"/>\n'
        '    <rect x="60" y="480" width="110" height="40" rx="16" fill="#f6b3bf"/>\n'
        '    <path d="M160,500 H454 V544 H160 Z" fill="#9fd3c7"/>\n'
        # ladder
        '    <path d="M380,270 V500 M440,270 V500" fill="none" stroke-width="12"/><path d="M380,270 V500 M440,270 V500" fill="none" stroke="#e0a16a" stroke-width="5"/>\n'
        '    <path d="M380,330 H440 M380,390 H440 M380,450 H440" fill="none" stroke-width="8"/>\n'), note="bunk bed; the mattresses 450 and 120 above the floor"))
    write("kids/desk", svg(420, 260, ink(
        '    <rect x="30" y="40" width="30" height="216" rx="8" fill="#8d5b3c"/>\n'
        '    <rect x="250" y="40" width="150" height="216" rx="12" fill="#f0a35e"/>\n'
        '    <rect x="266" y="70" width="118" height="64" rx="8" fill="#f5b877"/><rect x="266" y="152" width="118" height="64" rx="8" fill="#f5b877"/>\n'
        '    <circle cx="325" cy="102" r="7" fill="#fbf6ec"/><circle cx="325" cy="184" r="7" fill="#fbf6ec"/>\n'
        '    <rect x="6" y="14" width="408" height="32" rx="12" fill="#7fb8c9"/>\n'), note="desk; top 246 above the floor"))
    write("kids/desk_chair", svg(200, 300, ink(
        '    <rect x="40" y="10" width="120" height="110" rx="30" fill="#ef7f86"/>\n'
        '    <rect x="90" y="110" width="20" height="60" fill="#8d5b3c"/>\n'
        '    <rect x="20" y="160" width="160" height="34" rx="14" fill="#ef7f86"/>\n'
        '    <path d="M40,194 L30,296 M160,194 L170,296" fill="none" stroke-width="14"/><path d="M40,194 L30,296 M160,194 L170,296" fill="none" stroke="#8d5b3c" stroke-width="6"/>\n'), note="desk chair; seat top 120 above the floor"))


def playroom():
    extras = ink(window(1160, 150, 400, 360, "#9fd3c7", "#7fb8a8") +
                 # a big painted rainbow and a shelf line of toy letters
                 '    <path d="M200,560 A260,260 0 0 1 720,560" fill="none" stroke-width="60"/>\n'
                 '    <path d="M200,560 A260,260 0 0 1 720,560" fill="none" stroke="#ef7f86" stroke-width="50"/>\n'
                 '    <path d="M250,560 A210,210 0 0 1 670,560" fill="none" stroke="#f7d36b" stroke-width="50"/>\n'
                 '    <path d="M300,560 A160,160 0 0 1 620,560" fill="none" stroke="#9fd3c7" stroke-width="50"/>\n'
                 '    <circle cx="200" cy="560" r="40" fill="#ffffff"/><circle cx="720" cy="560" r="40" fill="#ffffff"/>\n'
                 '    <path d="M980,0 V60" fill="none"/><path d="M920,110 Q920,60 980,60 Q1040,60 1040,110 Z" fill="#f0a35e"/>\n'
                 '    <rect x="1740" y="300" width="56" height="84" rx="12" fill="#fbf6ec"/><rect x="1758" y="318" width="20" height="30" rx="6" fill="#e8b74a"/>\n')
    write("playroom/wall", wall("#fff1d6", "#fbe2b3", "stripes", "#f9f1e4", "#e8d6bd", "#f0a35e", extras))
    write("playroom/floor", floor(carpet("#cfe3ef", "#b4cfdf"), "#9cbcd0", edge="#7e9fb3"))
    write("playroom/rug", svg(700, 110, ink(
        '    <ellipse cx="350" cy="55" rx="340" ry="50" fill="#f7d36b"/>\n'
        '    <ellipse cx="350" cy="55" rx="270" ry="34" fill="#ef7f86"/>\n'
        '    <ellipse cx="350" cy="55" rx="190" ry="20" fill="#9fd3c7"/>\n'), pivot="0.5 0.5", note="round rug"))
    write("playroom/toy_box", svg(340, 250, ink(
        '    <rect x="20" y="60" width="300" height="186" rx="18" fill="#7fb8c9"/>\n'
        '    <rect x="6" y="30" width="328" height="44" rx="16" fill="#5a9ac0"/>\n'
        '    <path d="M60,120 h40 v40 h-40 z" fill="#f7d36b"/><circle cx="170" cy="150" r="24" fill="#ef7f86"/>\n'
        '    <path d="M240,170 l24,-44 l24,44 z" fill="#9fd3c7"/>\n'
        '    <text x="170" y="232" font-family="sans-serif" font-size="34" font-weight="bold" text-anchor="middle" fill="#fbf6ec" stroke="none">TOYS</text>\n'), note="toy box; lid top 220 above the floor"))
    write("playroom/play_table", svg(380, 200, ink(
        '    <rect x="40" y="40" width="26" height="156" rx="8" fill="#f0a35e"/><rect x="314" y="40" width="26" height="156" rx="8" fill="#f0a35e"/>\n'
        '    <rect x="6" y="14" width="368" height="34" rx="14" fill="#9fd3c7"/>\n'
        '    <path d="M30,30 H350" fill="none" stroke="#c6ebe2" stroke-width="5"/>\n'), note="low play table; top 186 above the floor"))
    write("playroom/bean_bag", svg(260, 200, ink(
        '    <path d="M20,190 Q0,90 70,50 Q130,10 190,50 Q260,90 240,190 Z" fill="#c9a0dc"/>\n'
        '    <path d="M60,120 Q130,90 200,120" fill="none" stroke="#a880bd" stroke-width="5"/>\n'), note="bean bag; seat 100 above the floor"))
    write("playroom/blocks", svg(240, 200, ink(
        '    <rect x="10" y="120" width="76" height="76" rx="10" fill="#ef7f86"/><rect x="90" y="120" width="76" height="76" rx="10" fill="#7fb8c9"/>\n'
        '    <rect x="50" y="40" width="76" height="76" rx="10" fill="#f7d36b"/><path d="M170,196 l30,-60 l30,60 z" fill="#9fd3c7"/>\n'
        '    <text x="48" y="172" font-family="sans-serif" font-size="40" font-weight="bold" text-anchor="middle" fill="#fbf6ec" stroke="none">A</text>\n'
        '    <text x="128" y="172" font-family="sans-serif" font-size="40" font-weight="bold" text-anchor="middle" fill="#fbf6ec" stroke="none">B</text>\n'
        '    <text x="88" y="92" font-family="sans-serif" font-size="40" font-weight="bold" text-anchor="middle" fill="#fbf6ec" stroke="none">C</text>\n'), note="a stack of letter blocks"))

    write("playroom/ball", svg(120, 120, ink(
        '    <circle cx="60" cy="60" r="54" fill="#ef7f86"/>\n'
        '    <path d="M10,50 Q60,70 110,50 M14,80 Q60,98 106,80" fill="none" stroke="#fbf6ec" stroke-width="12"/>\n'
        '    <circle cx="60" cy="60" r="54" fill="none"/>\n'
        '    <path d="M30,30 A36,36 0 0 1 56,16" fill="none" stroke="#fbf6ec" stroke-width="7" opacity="0.8"/>\n'), note="a striped ball"))
    write("playroom/teddy", svg(190, 230, ink(
        '    <circle cx="45" cy="40" r="26" fill="#c98b5a"/><circle cx="145" cy="40" r="26" fill="#c98b5a"/>\n'
        '    <circle cx="45" cy="40" r="12" fill="#eab989"/><circle cx="145" cy="40" r="12" fill="#eab989"/>\n'
        '    <ellipse cx="95" cy="170" rx="62" ry="56" fill="#c98b5a"/>\n'
        '    <ellipse cx="95" cy="178" rx="32" ry="30" fill="#eab989"/>\n'
        '    <ellipse cx="36" cy="206" rx="26" ry="20" fill="#c98b5a"/><ellipse cx="154" cy="206" rx="26" ry="20" fill="#c98b5a"/>\n'
        '    <circle cx="95" cy="78" r="56" fill="#c98b5a"/>\n'
        '    <ellipse cx="95" cy="96" rx="24" ry="18" fill="#eab989"/>\n'
        '    <ellipse cx="95" cy="88" rx="9" ry="7" fill="#4a3a35"/>\n'
        '    <path d="M86,104 Q95,112 104,104" fill="none" stroke-width="4"/>\n'
        '    <circle cx="74" cy="66" r="6" fill="#4a3a35"/><circle cx="116" cy="66" r="6" fill="#4a3a35"/>\n'
        '    <path d="M70,132 L95,146 L120,132 L120,152 L95,140 L70,152 Z" fill="#ef7f86" stroke-width="4"/>\n'), note="a teddy bear sitting"))

# ---------------------------------------------------------------- stairs and the slab between floors

def stairs():
    # Going up to the right: steps on a wooden stringer, a rail, and an arrow.
    n = 9
    w, h = 380, 820
    step_w, step_h = 40, 80
    path = f"M10,{h-4} "
    for i in range(n):
        x = 10 + i * step_w
        y = h - 4 - (i + 1) * step_h
        path += f"V{y} H{x + step_w} "
    path += f"V{h-4} Z"

    def rail(x):
        return round(h - 4 - (x - 10) / step_w * step_h - 130)
    up = ink(f'    <path d="{path}" fill="#c98b5a"/>\n'
             + "".join(f'    <path d="M{10 + i*step_w},{h-4-(i+1)*step_h} H{10+(i+1)*step_w}" stroke="#e0a877" stroke-width="8"/>\n' for i in range(n)) +
             f'    <path d="M30,{rail(30)} L{w-30},{rail(w-30)}" fill="none" stroke-width="16"/>\n'
             f'    <path d="M30,{rail(30)} L{w-30},{rail(w-30)}" fill="none" stroke="#e8b74a" stroke-width="8"/>\n'
             + "".join(f'    <path d="M{x},{rail(x)} V{h-4-(int((x-10)/step_w)+1)*step_h}" stroke-width="6"/>\n' for x in (30, 110, 190, 270, 350)) +
             '    <circle cx="260" cy="620" r="56" fill="#fbf6ec"/>\n'
             '    <path d="M260,588 L292,630 H272 V656 H248 V630 H228 Z" fill="#e07a5f" stroke-width="4"/>\n')
    write("living/stairs_up", svg(w, h, up, note="stairs up to the kids' room; tap them or carry someone onto them"))
    down = up.replace('M260,588 L292,630 H272 V656 H248 V630 H228 Z', 'M260,656 L292,614 H272 V588 H248 V614 H228 Z')
    # The same stairs seen from above: the top steps and a hole in the floor, mirrored so they lead left.
    write("kids/stairs_down", svg(w, h, f'  <g transform="translate({w},0) scale(-1,1)">\n{down}  </g>\n',
                                  note="stairs down to the living room; tap them or carry someone onto them"))
    beam = ink('    <rect x="-10" y="6" width="1940" height="108" fill="#8d5b3c"/>\n'
               '    <path d="M-10,30 H1930" stroke="#a8734e" stroke-width="6"/>\n'
               + "".join(f'    <circle cx="{x}" cy="70" r="8" fill="#6f4630" stroke="none"/>\n' for x in range(80, 1920, 240)))
    write("common/slab", svg(1920, 120, beam, note="the ceiling and floor between two storeys"))


# ---------------------------------------------------------------- the interface

def round_button(name, inner, face="#f0a35e", rim="#c8664a", light="#f5b877", note=""):
    body = (f'  <circle cx="80" cy="86" r="70" fill="{rim}"/>\n'
            f'  <circle cx="80" cy="80" r="70" fill="{face}" stroke="{INK}" stroke-width="6"/>\n'
            f'  <circle cx="80" cy="80" r="54" fill="{light}"/>\n' + inner)
    write(name, svg(160, 160, body, pivot="0.5 0.5", note=note))


def interface():
    round_button("ui/button_menu", ink(
        '    <path d="M50,56 H110 M50,80 H110 M50,104 H110" fill="none" stroke-width="18"/>\n', 0) +
        '  <path d="M50,56 H110 M50,80 H110 M50,104 H110" fill="none" stroke="#fffaf0" stroke-width="10" stroke-linecap="round"/>\n',
        note="opens the in-game menu")
    round_button("ui/button_family", ink(
        '    <circle cx="60" cy="66" r="18" fill="#f2c6a0"/><circle cx="102" cy="72" r="14" fill="#c98b6a"/>\n'
        '    <path d="M30,118 Q30,88 60,88 Q90,88 90,118 Z" fill="#7fb8c9"/><path d="M80,118 Q80,94 102,94 Q124,94 124,118 Z" fill="#ef7f86"/>\n', 4),
        face="#9fd3c7", rim="#5a9a90", light="#bfe6dc", note="slides the family panel in and out")
    round_button("ui/button_home", ink(
        '    <path d="M40,84 L80,44 L120,84 V118 H40 Z" fill="#fffaf0"/>\n'
        '    <rect x="68" y="90" width="24" height="28" rx="4" fill="#e07a5f"/>\n', 5),
        note="back to the main menu")
    round_button("ui/button_back", ink(
        '    <path d="M62,46 L116,80 L62,114 Z" fill="#fffaf0"/>\n', 5),
        face="#8fbf7a", rim="#5e8f4c", light="#a9d196", note="back to the house")
    round_button("ui/button_reset", ink(
        '    <path d="M112,80 A32,32 0 1 1 100,55" fill="none" stroke-width="18"/>\n', 0) +
        '  <path d="M112,80 A32,32 0 1 1 100,55" fill="none" stroke="#fffaf0" stroke-width="10" stroke-linecap="round"/>\n'
        + ink('    <path d="M92,36 L120,48 L100,70 Z" fill="#fffaf0"/>\n', 5),
        face="#7fb8c9", rim="#4f8aa0", light="#9fcfdf", note="puts every thing and person back at home")
    write("ui/menu_backdrop", svg(1920, 1080,
        '  <rect width="1920" height="1080" fill="#fbe7c6"/>\n'
        + "".join(f'  <circle cx="{x}" cy="{y}" r="{r}" fill="#f6d7a8"/>\n' for x, y, r in ((200, 180, 120), (1700, 240, 160), (420, 900, 180), (1500, 880, 140), (960, 120, 80))) +
        '  <g transform="translate(384,-110) scale(0.6)">\n' + ink('    <path d="M660,700 L960,420 L1260,700 Z" fill="#e07a5f"/>\n'
            '    <rect x="720" y="690" width="480" height="300" rx="12" fill="#f9f1e4"/>\n'
            '    <rect x="780" y="740" width="120" height="110" rx="10" fill="#bfe3ef"/><rect x="1020" y="740" width="120" height="110" rx="10" fill="#bfe3ef"/>\n'
            '    <rect x="910" y="860" width="100" height="130" rx="10" fill="#8fc1b5"/>\n'
            '    <path d="M660,990 H1260" stroke-width="12"/>\n', 8) + '  </g>\n', pivot="0.5 0.5", note="the in-game menu's backdrop: a little house over the buttons"))


def main():
    garden()
    nursery()
    bedroom()
    kids()
    playroom()
    stairs()
    interface()


if __name__ == "__main__":
    main()
