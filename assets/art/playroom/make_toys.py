#!/usr/bin/env python3
"""Writes the pictures of the toys and the garden's props as SVG files: the
letter blocks, the open toy box, the rocking horse and the drum, the kitchen
bin, the kids' book, the bubble machine with its bottles, bubbles and foam,
single flowers, the bare flower bed and the empty pot. Run it by hand after
changing a picture here; the build bakes the SVG files."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The rooms' own drawing helpers, so the toys keep the house's outline style.
sys.path.insert(0, os.path.dirname(HERE))
from make_rooms import INK, ink, svg, write  # noqa: E402

CREAM = "#fbf6ec"
BLOCKS = (("red", "#ef7f86", "A"), ("blue", "#7fb8c9", "B"), ("yellow", "#f7d36b", "C"),
          ("green", "#9fcf84", "D"), ("purple", "#c9a0dc", "E"))
FLOWERS = (("red", "#ef7f86"), ("yellow", "#f7d36b"), ("purple", "#c9a0dc"))


def letter(x, y, text, size=56, fill=CREAM):
    return (f'    <text x="{x}" y="{y}" font-family="sans-serif" font-size="{size}" font-weight="bold" '
            f'text-anchor="middle" fill="{fill}" stroke="none">{text}</text>\n')


def blocks():
    for name, colour, text in BLOCKS:
        write(f"playroom/block_{name}", svg(110, 110, ink(
            f'    <rect x="4" y="4" width="102" height="102" rx="14" fill="{colour}"/>\n'
            f'    <rect x="16" y="16" width="78" height="78" rx="10" fill="none" stroke="{CREAM}" stroke-width="5"/>\n'
            + letter(55, 76, text)), note=f"a {name} letter block; a block stacked on it rests 106 above its foot"))


def toy_box():
    # Open: the lid leans back on its hinge, drawn behind the blocks inside,
    # which peek out over the rim of the box's front.
    write("playroom/toy_box_open", svg(360, 230, ink(
        '    <rect x="30" y="40" width="300" height="186" rx="18" fill="#7fb8c9"/>\n'
        '    <rect x="18" y="8" width="324" height="40" rx="14" fill="#9fd3c7"/>\n'
        '    <path d="M70,100 h40 v40 h-40 z" fill="#f7d36b"/><circle cx="180" cy="122" r="24" fill="#ef7f86"/>\n'
        '    <path d="M250,144 l24,-44 l24,44 z" fill="#f0a35e"/>\n'
        + letter(180, 206, "TOYS", 34)), note="the open toy box's front; its rim 222 above the floor"))
    write("playroom/toy_box_lid", svg(360, 130, ink(
        '    <rect x="30" y="100" width="300" height="30" fill="#3e6e90"/>\n'
        '    <path d="M40,112 L14,14 Q12,4 22,4 L330,4 Q340,4 338,14 L318,112 Z" fill="#5a9ac0"/>\n'
        '    <path d="M60,96 L42,26 H310 L296,96" fill="none" stroke="#7fb8c9" stroke-width="6"/>\n'),
        note="the toy box's lid, leaning back open, and the dark inside"))


def tap_toys():
    write("playroom/rocking_horse", svg(260, 230, ink(
        '    <path d="M10,200 Q130,250 250,200" fill="none" stroke-width="18"/>\n'
        '    <path d="M10,200 Q130,250 250,200" fill="none" stroke="#c98b5a" stroke-width="10"/>\n'
        '    <path d="M70,120 L50,212 M190,120 L210,212" stroke-width="16"/>\n'
        '    <path d="M70,120 L50,212 M190,120 L210,212" stroke="#e0a16a" stroke-width="8"/>\n'
        '    <ellipse cx="130" cy="118" rx="84" ry="40" fill="#f0a35e"/>\n'
        '    <path d="M180,96 Q190,30 214,22 Q250,18 254,50 Q256,70 230,70 L206,104 Z" fill="#f0a35e"/>\n'
        '    <path d="M196,40 Q176,50 174,90 L188,96 Q190,60 206,46 Z" fill="#8d5b3c"/>\n'
        '    <circle cx="226" cy="40" r="6" fill="#4a3a35"/>\n'
        '    <path d="M48,110 Q20,120 24,160 Q40,140 54,130 Z" fill="#8d5b3c"/>\n'
        '    <path d="M100,96 Q130,110 160,96 L156,130 Q130,140 104,130 Z" fill="#ef7f86"/>\n'),
        pivot="0.5 0", note="a rocking horse; tapped, it rocks"))
    write("playroom/drum", svg(170, 150, ink(
        '    <path d="M14,40 V118 Q85,150 156,118 V40" fill="#ef7f86"/>\n'
        '    <path d="M14,56 L50,122 L85,58 L120,122 L156,56" fill="none" stroke="#fbf6ec" stroke-width="6"/>\n'
        '    <ellipse cx="85" cy="40" rx="71" ry="24" fill="#fbf6ec"/>\n'
        '    <path d="M30,2 L70,34 M140,2 L100,34" stroke-width="8"/>\n'
        '    <circle cx="30" cy="4" r="10" fill="#f7d36b"/><circle cx="140" cy="4" r="10" fill="#f7d36b"/>\n'),
        note="a toy drum with two sticks; tapped, it booms"))


def bin_():
    write("kitchen/bin", svg(140, 190, ink(
        '    <path d="M18,52 L30,184 H110 L122,52 Z" fill="#9fd3c7"/>\n'
        '    <path d="M48,70 L54,168 M70,70 V168 M92,70 L86,168" fill="none" stroke="#7fb8a8" stroke-width="6"/>\n'
        '    <rect x="8" y="30" width="124" height="26" rx="10" fill="#7fb8a8"/>\n'
        '    <path d="M54,30 Q54,10 70,10 Q86,10 86,30" fill="none" stroke-width="8"/>\n'
        '    <rect x="52" y="176" width="36" height="12" rx="5" fill="#5a9ac0"/>\n'),
        pivot="0.5 0.85", note="the kitchen bin; things let go on it sink in at its opening"))


def book():
    star = "M0,-16 L5,-5 L17,-5 L7,3 L11,15 L0,8 L-11,15 L-7,3 L-17,-5 L-5,-5 Z"
    write("kids/book_closed", svg(100, 120, ink(
        '    <rect x="8" y="6" width="86" height="108" rx="10" fill="#5a9ac0"/>\n'
        '    <rect x="8" y="6" width="16" height="108" rx="6" fill="#3e6e90"/>\n'
        f'    <path transform="translate(58,58)" d="{star}" fill="#f7d36b"/>\n'), note="a picture book, closed"))
    write("kids/book_open", svg(180, 110, ink(
        '    <path d="M90,20 Q50,0 8,14 V100 Q50,88 90,104 Q130,88 172,100 V14 Q130,0 90,20 Z" fill="#5a9ac0"/>\n'
        '    <path d="M90,26 Q52,8 16,20 V92 Q52,82 90,96 Z" fill="#fbf6ec"/>\n'
        '    <path d="M90,26 Q128,8 164,20 V92 Q128,82 90,96 Z" fill="#fbf6ec"/>\n'
        '    <circle cx="54" cy="50" r="16" fill="#f7d36b"/><path d="M28,82 Q54,62 78,80" fill="none" stroke="#9fcf84" stroke-width="7"/>\n'
        '    <path d="M108,44 H148 M108,58 H150 M108,72 H140" fill="none" stroke="#c9b08a" stroke-width="5"/>\n'
        '    <path d="M90,26 V96" fill="none"/>\n'), pivot="0.5 0.5", note="the picture book, open"))


def bubble_machine():
    write("garden/bubble_machine", svg(240, 200, ink(
        '    <rect x="20" y="60" width="170" height="130" rx="22" fill="#f0a35e"/>\n'
        '    <circle cx="60" cy="190" r="14" fill="#5a9ac0"/><circle cx="150" cy="190" r="14" fill="#5a9ac0"/>\n'
        '    <rect x="150" y="80" width="80" height="56" rx="14" fill="#f7d36b"/>\n'
        '    <circle cx="218" cy="108" r="24" fill="#fbf6ec"/><circle cx="218" cy="108" r="12" fill="#bfe4ee"/>\n'
        '    <path d="M50,100 Q100,80 130,100" fill="none" stroke="#fbc48e" stroke-width="7"/>\n'
        '    <circle cx="70" cy="140" r="12" fill="#ef7f86"/><circle cx="110" cy="140" r="12" fill="#9fcf84"/>\n'
        '    <rect x="64" y="40" width="64" height="28" rx="10" fill="#c8664a"/>\n'),
        pivot="0.5 0", note="the bubble machine; a bottle stands in the slot on top, bubbles come out of the round blower"))
    for name, colour in (("pink", "#f5a3c7"), ("blue", "#8fc8f0")):
        write(f"garden/bubble_liquid_{name}", svg(64, 110, ink(
            '    <rect x="22" y="4" width="20" height="20" rx="6" fill="#c8664a"/>\n'
            f'    <path d="M16,30 Q16,22 24,22 H40 Q48,22 48,30 V40 Q60,48 60,62 V98 Q60,106 52,106 H12 Q4,106 4,98 V62 Q4,48 16,40 Z" fill="{colour}"/>\n'
            '    <circle cx="24" cy="74" r="9" fill="none" stroke="#fbf6ec" stroke-width="4"/>\n'
            '    <circle cx="40" cy="88" r="6" fill="none" stroke="#fbf6ec" stroke-width="4"/>\n'),
            note=f"a bottle of {name} bubble liquid"))
    write("garden/bubble", svg(48, 48,
        '  <circle cx="24" cy="24" r="21" fill="#ffffff" fill-opacity="0.55" stroke="#ffffff" stroke-width="4"/>\n'
        '  <circle cx="24" cy="24" r="23" fill="none" stroke="#4a3a35" stroke-opacity="0.35" stroke-width="2"/>\n'
        '  <path d="M12,18 A13,13 0 0 1 22,9" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>\n',
        pivot="0.5 0.5", note="one soap bubble, tinted by its effect"))
    write("garden/foam", svg(150, 60, ink(
        '    <path d="M12,52 Q0,30 20,24 Q24,4 46,10 Q60,-4 80,8 Q100,-2 114,12 Q140,8 138,30 Q152,44 136,54 Z" fill="#ffffff" stroke="#9cc6d6"/>\n'
        '    <circle cx="40" cy="32" r="7" fill="#e6f3f8" stroke="none"/><circle cx="96" cy="28" r="9" fill="#e6f3f8" stroke="none"/>\n'),
        pivot="0.5 0", note="foam on the blower while the machine runs"))


def flowers():
    for name, colour in FLOWERS:
        petals = "".join(f'    <circle cx="{40+dx}" cy="{34+dy}" r="15" fill="{colour}"/>\n'
                         for dx, dy in ((-15, 0), (15, 0), (0, -15), (0, 15)))
        write(f"garden/flower_{name}", svg(80, 150, ink(
            '    <path d="M40,148 V40" stroke="#6f9f5e" stroke-width="8"/>\n'
            '    <ellipse cx="58" cy="100" rx="16" ry="8" fill="#8fbf7a"/><ellipse cx="22" cy="116" rx="16" ry="8" fill="#8fbf7a"/>\n'
            + petals + '    <circle cx="40" cy="34" r="10" fill="#fff3c0"/>\n'), note=f"a {name} flower"))
    write("garden/flower_bed_soil", svg(420, 90, ink(
        '    <path d="M10,40 Q210,6 410,40 V66 Q210,92 10,66 Z" fill="#a0704a"/>\n'
        '    <path d="M10,40 Q210,16 410,40" fill="none" stroke="#7f5a3e"/>\n'
        '    <path d="M40,64 Q210,84 380,64" fill="none" stroke="#8d5b3c" stroke-width="4"/>\n'),
        pivot="0.5 0", note="the flower bed's soil; its flowers stand in it at 40"))
    write("garden/flower_pot_empty", svg(150, 120, ink(
        '    <path d="M20,30 H130 L116,116 H34 Z" fill="#e07a5f"/>\n'
        '    <rect x="12" y="26" width="126" height="28" rx="10" fill="#ef9277"/>\n'
        '    <ellipse cx="75" cy="30" rx="56" ry="6" fill="#7f5a3e" stroke="none"/>\n'),
        note="a flower pot; flowers stand in it 90 above its foot"))


def main():
    blocks()
    toy_box()
    tap_toys()
    bin_()
    book()
    bubble_machine()
    flowers()


if __name__ == "__main__":
    main()
