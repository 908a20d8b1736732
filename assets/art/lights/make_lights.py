#!/usr/bin/env python3
"""Writes the pictures of room lighting as SVG files next to this script: wall
switches, the ceiling lamp and its glow, the pull curtains' cloth, the lamp's
halo, the alarm clock, and the lamp-lit look of each room with a lamp. Run it by hand after
changing a picture here; the build bakes the SVG files.

The room-size looks are drawn at their own size, never scaled: a scaled
blend over the whole screen costs several times an unscaled one."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The rooms' own drawing helpers, so the lights keep the house's outline style.
sys.path.insert(0, os.path.dirname(HERE))
from make_rooms import INK, ink, svg  # noqa: E402

NIGHT = "#1b2040"   # the dark look's colour; the lamp look darkens with it too
NIGHT_ALPHA = 0.55
WARM = "#ffd27a"


def write(name, text):
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(text)


def switch(on):
    # the toggle sits up when the light is on, with a little warm dot beside it
    ty = 22 if on else 50
    dot = f'    <circle cx="32" cy="84" r="5" fill="{"#f7b733" if on else "#c9bfb2"}" stroke-width="3"/>\n'
    return svg(64, 96, ink(
        '    <rect x="4" y="4" width="56" height="88" rx="14" fill="#fbf6ec"/>\n'
        '    <rect x="18" y="16" width="28" height="60" rx="10" fill="#e8dccb"/>\n'
        f'    <rect x="20" y="{ty}" width="24" height="26" rx="8" fill="{"#f7d36b" if on else "#d8cbb8"}"/>\n' + dot, 4),
        pivot="0.5 0.5", note="wall light switch, " + ("on" if on else "off"))


def ceiling_lamp():
    return svg(160, 140, ink(
        '    <path d="M80,0 V64" fill="none"/>\n'
        '    <circle cx="80" cy="118" r="16" fill="#fff3c4"/>\n'
        '    <path d="M12,120 Q12,64 80,64 Q148,64 148,120 Z" fill="#f0a35e"/>\n'
        '    <path d="M40,86 Q60,74 80,74" fill="none" stroke="#f7c98e" stroke-width="6"/>\n'),
        pivot="0.5 1", note="a dome lamp hanging from the ceiling; pivot at the top of its cord")


def curtain(left):
    # White cloth with soft pleats; the room template tints it. The fixed end
    # is the pivot: a left curtain hangs from its left edge and is drawn right.
    w, h = 300, 480
    pleats = "".join(f"M{x},34 Q{x + (8 if i % 2 else -8)},{h * 0.5} {x},{h - 40} " for i, x in enumerate(range(50, 300, 60)))
    body = (f'    <path d="M4,20 H296 V{h - 30} ' + " ".join(
        f"Q{x - 15},{h - 6} {x - 30},{h - 30}" for x in range(296, 4, -30)) + ' Z" fill="#ffffff"/>\n')
    body += f'    <path d="{pleats}" fill="none" stroke="#d8cfc6" stroke-width="6"/>\n'
    body += '    <rect x="0" y="4" width="300" height="30" rx="12" fill="#efe6dc"/>\n'
    body += "".join(f'    <circle cx="{x}" cy="19" r="6" fill="#ffffff" stroke-width="3"/>\n' for x in range(30, 300, 60))
    if not left:
        body = f'  <g transform="translate({w},0) scale(-1,1)">\n{body}  </g>\n'
    return svg(w, h, ink(body, 5), pivot="0 1" if left else "1 1",
               note="pull curtain cloth, hanging from its " + ("left" if left else "right") + " end")


def lamp_halo():
    return svg(240, 240,
               '  <defs><radialGradient id="g"><stop offset="0" stop-color="#fff6d0" stop-opacity="0.9"/>'
               f'<stop offset="0.45" stop-color="{WARM}" stop-opacity="0.45"/>'
               f'<stop offset="1" stop-color="{WARM}" stop-opacity="0"/></radialGradient></defs>\n'
               '  <circle cx="120" cy="120" r="120" fill="url(#g)"/>\n',
               pivot="0.5 0.5", note="the warm glow around a lamp that is on")


def alarm_clock():
    return svg(150, 170, ink(
        # bells and hammer
        '    <path d="M22,52 Q18,18 52,20 Z" fill="#f7d36b"/>\n'
        '    <path d="M128,52 Q132,18 98,20 Z" fill="#f7d36b"/>\n'
        '    <path d="M75,26 V10 M62,8 H88" fill="none"/>\n'
        # feet
        '    <path d="M40,146 L26,166 M110,146 L124,166" fill="none" stroke-width="9"/>\n'
        # body and face
        '    <circle cx="75" cy="96" r="62" fill="#ef7f86"/>\n'
        '    <circle cx="75" cy="96" r="46" fill="#fbf6ec"/>\n'
        + "".join(f'    <circle cx="{75 + 36 * dx}" cy="{96 + 36 * dy}" r="3.5" fill="{INK}" stroke="none"/>\n'
                  for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)))
        + '    <path d="M75,96 V66 M75,96 L96,106" fill="none" stroke-width="6"/>\n'
        '    <circle cx="75" cy="96" r="5" fill="#e8b74a" stroke-width="3"/>\n'),
        note="alarm clock with two bells; pivot at its feet")


def ring_lines():
    return svg(240, 150, ink(
        '    <path d="M26,40 Q10,70 26,100 M8,26 Q-12,70 8,114" fill="none" stroke="#e8b74a" stroke-width="7"/>\n'
        '    <path d="M214,40 Q230,70 214,100 M232,26 Q252,70 232,114" fill="none" stroke="#e8b74a" stroke-width="7"/>\n', 0),
        pivot="0.5 0.5", note="ringing marks either side of the clock")


def room_point(x, y):
    """Room-local world point to the room-size look's picture point."""
    return x + 960, 540 - y


def ceiling_glow():
    # Drawn at its own size over the lamp: a lit room looks as it always does,
    # with its lamp glowing, and a small picture keeps the lit frame cheap.
    return svg(480, 400,
               '  <defs><radialGradient id="pool" cx="240" cy="150" r="240" gradientUnits="userSpaceOnUse">'
               f'<stop offset="0" stop-color="{WARM}" stop-opacity="0.3"/>'
               f'<stop offset="1" stop-color="{WARM}" stop-opacity="0"/></radialGradient>'
               '<radialGradient id="bulb" cx="240" cy="150" r="90" gradientUnits="userSpaceOnUse">'
               '<stop offset="0" stop-color="#fff6d0" stop-opacity="0.95"/>'
               f'<stop offset="1" stop-color="{WARM}" stop-opacity="0"/></radialGradient></defs>\n'
               '  <rect width="480" height="400" fill="url(#pool)"/>\n'
               '  <circle cx="240" cy="150" r="90" fill="url(#bulb)"/>\n',
               pivot="0.5 0.625", note="the glow of a ceiling lamp that is on; pivot at the bulb")


def dark_look():
    return svg(1920, 1080, f'  <rect width="1920" height="1080" fill="{NIGHT}" fill-opacity="{NIGHT_ALPHA}"/>\n',
               pivot="0.5 0.5", note="a room with no light on")


def lamp_look(lamp):
    cx, cy = room_point(*lamp)
    return svg(1920, 1080,
               f'  <defs><radialGradient id="dark" cx="{cx}" cy="{cy + 40}" r="600" gradientUnits="userSpaceOnUse">'
               f'<stop offset="0" stop-color="{WARM}" stop-opacity="0.16"/>'
               f'<stop offset="0.35" stop-color="{NIGHT}" stop-opacity="0.12"/>'
               f'<stop offset="1" stop-color="{NIGHT}" stop-opacity="{NIGHT_ALPHA}"/></radialGradient></defs>\n'
               '  <rect width="1920" height="1080" fill="url(#dark)"/>\n',
               pivot="0.5 0.5", note="a dark room lit by its lamp alone")


def shade():
    return svg(1920, 1080, '  <rect width="1920" height="1080" fill="#ffffff"/>\n', pivot="0.5 0.5",
               note="the curtains' darkening mask over a room, tinted black by how far they are drawn")


# Where each room's lamp shade stands, in room-local world units.
LAMP = {"living": (-820, 190), "bedroom": (-530, 40), "nursery": (-260, 110), "kids": (330, 96)}

if __name__ == "__main__":
    write("switch_on", switch(True))
    write("switch_off", switch(False))
    write("ceiling_lamp", ceiling_lamp())
    write("curtain_l", curtain(True))
    write("curtain_r", curtain(False))
    write("lamp_halo", lamp_halo())
    write("alarm_clock", alarm_clock())
    write("ring_lines", ring_lines())
    write("ceiling_glow", ceiling_glow())
    write("dark", dark_look())
    write("shade", shade())
    for room, at in LAMP.items():
        write(room + "_lamp", lamp_look(at))
