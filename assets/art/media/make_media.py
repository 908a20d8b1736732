#!/usr/bin/env python3
"""Writes the pictures of the media corner as SVG files next to this script:
the television on its stand with the disc player, the discs and the pieces of
their programmes (a fish in the sea, the sun over flowers, a car on a road),
the little television on the shelf and its bouncing-ball channel, the remote
in small and large, the toy helicopter, and the kids' room radio with its
notes. Run it by hand after changing a picture here; the build bakes the SVG
files.

A programme's pieces are drawn to fit inside the television's screen
(212 x 142 units), so nothing of a programme shows past the glass."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The rooms' own drawing helpers, so the media corner keeps the house's outline style.
sys.path.insert(0, os.path.dirname(HERE))
from make_rooms import INK, ink, svg  # noqa: E402

WOOD = "#c98b5a"
WOOD_DARK = "#a96f47"
WOOD_LIGHT = "#e0a877"
SCREEN_DARK = "#3d4b5c"
SCREEN_W, SCREEN_H = 212, 142


def write(name, text):
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(text)


# ---------------------------------------------------------------- television corner

def tv_stand():
    # a low cabinet with an open shelf where the disc player sits, on stubby feet
    return svg(340, 130, ink(
        '    <rect x="40" y="110" width="26" height="16" rx="6" fill="#8d5b3c"/>\n'
        '    <rect x="274" y="110" width="26" height="16" rx="6" fill="#8d5b3c"/>\n'
        f'    <rect x="6" y="14" width="328" height="100" rx="16" fill="{WOOD}"/>\n'
        f'    <rect x="2" y="4" width="336" height="22" rx="10" fill="{WOOD_LIGHT}"/>\n'
        '    <rect x="24" y="38" width="200" height="62" rx="10" fill="#7a4d33"/>\n'
        f'    <rect x="240" y="38" width="76" height="62" rx="10" fill="{WOOD_DARK}"/>\n'
        '    <circle cx="252" cy="69" r="5" fill="#f7d36b" stroke-width="3"/>\n'),
        pivot="0.5 0", note="a low wooden television cabinet; the disc player sits in its open shelf")


def disc_player():
    return svg(184, 46, ink(
        '    <rect x="4" y="4" width="176" height="38" rx="10" fill="#5c6b7a"/>\n'
        '    <rect x="26" y="16" width="96" height="8" rx="4" fill="#2e3742" stroke-width="3"/>\n'
        '    <circle cx="146" cy="22" r="6" fill="#8ee07a" stroke-width="3"/>\n'
        '    <circle cx="166" cy="22" r="6" fill="#ef7f86" stroke-width="3"/>\n'),
        pivot="0.5 0", note="the disc player: a slim box with a disc slot and two round buttons")


def television():
    # a friendly rounded set on two little feet; the screen is dark while off
    return svg(260, 200, ink(
        '    <rect x="50" y="178" width="40" height="18" rx="7" fill="#5c6b7a"/>\n'
        '    <rect x="170" y="178" width="40" height="18" rx="7" fill="#5c6b7a"/>\n'
        '    <rect x="4" y="4" width="252" height="178" rx="24" fill="#7d8fa3"/>\n'
        f'    <rect x="20" y="16" width="{SCREEN_W + 8}" height="{SCREEN_H + 8}" rx="16" fill="{SCREEN_DARK}"/>\n'
        '    <path d="M40,36 Q60,26 84,28" fill="none" stroke="#5a6b7e" stroke-width="6"/>\n'
        '    <circle cx="130" cy="172" r="4" fill="#8ee07a" stroke-width="2.5"/>\n'),
        pivot="0.5 0", note="the television, switched off; its screen's middle is 109 units above its foot line")


def tv_glow():
    return svg(SCREEN_W, SCREEN_H, ink(
        f'    <rect x="2" y="2" width="{SCREEN_W - 4}" height="{SCREEN_H - 4}" rx="14" fill="#eaf6fb" stroke="none"/>\n'),
        pivot="0.5 0.5", note="the lit screen shown while the television is on")


# ---------------------------------------------------------------- programmes

def frame(fill_body):
    # a programme's backdrop: the screen's rounded shape filled with its scene
    return svg(SCREEN_W, SCREEN_H,
               '  <defs><clipPath id="glass"><rect x="3" y="3" width="206" height="136" rx="14"/></clipPath></defs>\n'
               f'  <g clip-path="url(#glass)">\n{fill_body}  </g>\n', pivot="0.5 0.5")


def sea():
    return frame(
        '    <rect width="212" height="142" fill="#7ccbe0"/>\n'
        '    <rect width="212" height="40" fill="#a5dcea"/>\n'
        '    <path d="M0,112 Q50,100 106,108 T212,104 V142 H0 Z" fill="#f3d89a"/>\n'
        f'    <g stroke="{INK}" stroke-width="4" stroke-linecap="round" fill="none">\n'
        '      <path d="M30,118 C20,96 40,84 28,62" stroke="#6fae5c" stroke-width="8"/>\n'
        '      <path d="M178,114 C188,92 170,80 182,58" stroke="#6fae5c" stroke-width="8"/>\n'
        '    </g>\n'
        f'    <circle cx="150" cy="122" r="9" fill="#ef7f86" stroke="{INK}" stroke-width="3"/>\n')


def fish():
    return svg(70, 48, ink(
        '    <path d="M50,24 L68,8 L68,40 Z" fill="#f59a4a"/>\n'
        '    <ellipse cx="30" cy="24" rx="27" ry="19" fill="#f7b24f"/>\n'
        '    <path d="M26,8 Q34,0 42,9" fill="#f59a4a"/>\n'
        f'    <circle cx="17" cy="20" r="5" fill="{INK}" stroke="none"/>\n'
        '    <circle cx="15.5" cy="18.5" r="1.6" fill="#fff" stroke="none"/>\n'
        '    <path d="M8,30 Q13,34 18,31" fill="none" stroke-width="3"/>\n'
        '    <path d="M34,16 Q40,24 34,32" fill="none" stroke="#f59a4a" stroke-width="4"/>\n', 3.5),
        pivot="0.5 0.5", note="a little orange fish looking left; turned by flipping its x scale")


def bubble():
    return svg(18, 18, '  <circle cx="9" cy="9" r="6.5" fill="#eaf8fc" fill-opacity="0.6" stroke="#ffffff" stroke-width="3"/>\n',
               pivot="0.5 0.5", note="a bubble rising in the sea programme")


def meadow():
    return frame(
        '    <rect width="212" height="142" fill="#bfe6f5"/>\n'
        '    <path d="M0,104 Q60,86 120,98 T212,92 V142 H0 Z" fill="#9fd17e"/>\n'
        '    <path d="M0,122 Q70,110 140,120 T212,116 V142 H0 Z" fill="#86bf66"/>\n'
        '    <g fill="#ffffff"><ellipse cx="44" cy="30" rx="20" ry="9"/><ellipse cx="58" cy="24" rx="12" ry="9"/></g>\n')


def sun():
    rays = "".join(
        f'    <rect x="33" y="2" width="8" height="14" rx="4" fill="#f7b733" transform="rotate({a} 37 37)"/>\n'
        for a in range(0, 360, 45))
    return svg(74, 74, ink(rays + '    <circle cx="37" cy="37" r="21" fill="#ffd45c"/>\n'
                               f'    <circle cx="30" cy="34" r="3" fill="{INK}" stroke="none"/>\n'
                               f'    <circle cx="44" cy="34" r="3" fill="{INK}" stroke="none"/>\n'
                               '    <path d="M29,43 Q37,50 45,43" fill="none" stroke-width="3"/>\n', 3.5),
               pivot="0.5 0.5", note="a smiling sun with rays; it turns slowly")


def flower(petal, centre):
    petals = "".join(
        f'    <ellipse cx="20" cy="9" rx="7" ry="9" fill="{petal}" transform="rotate({a} 20 20)"/>\n'
        for a in range(0, 360, 60))
    return svg(40, 74, ink(
        '    <path d="M20,36 V72" fill="none" stroke="#5d9c4e" stroke-width="5"/>\n'
        '    <path d="M20,58 Q30,48 36,54 Q30,62 20,60 Z" fill="#7cc06a" stroke-width="3"/>\n'
        + petals + f'    <circle cx="20" cy="20" r="7" fill="{centre}"/>\n', 3.5),
        pivot="0.5 0", note="a flower on its stem; it sways about its foot")


def road():
    return frame(
        '    <rect width="212" height="142" fill="#cdeaf7"/>\n'
        '    <path d="M0,92 Q40,58 86,84 Q130,54 176,80 Q196,70 212,76 V142 H0 Z" fill="#a8d88a"/>\n'
        '    <rect y="100" width="212" height="42" fill="#8b8e99"/>\n'
        '    <path d="M8,121 H36 M60,121 H88 M112,121 H140 M164,121 H192" stroke="#fbf1dc" stroke-width="5" stroke-linecap="round"/>\n'
        f'    <path d="M0,100 H212" stroke="{INK}" stroke-width="4"/>\n')


def car():
    return svg(96, 52, ink(
        '    <path d="M8,38 V26 Q8,20 16,19 L28,18 L38,4 H66 L78,18 Q92,20 92,30 V38 Q92,42 86,42 H14 Q8,42 8,38 Z" fill="#ef6b5e"/>\n'
        '    <path d="M42,9 H52 V18 H34 Z M57,9 H64 L72,18 H57 Z" fill="#cfeefa" stroke-width="3"/>\n'
        '    <circle cx="88" cy="28" r="3.5" fill="#ffe38a" stroke-width="2.5"/>\n', 3.5),
        pivot="0.5 0", note="a little red car facing right, without its wheels (they turn on their own)")


def wheel():
    return svg(24, 24, ink(
        '    <circle cx="12" cy="12" r="9.5" fill="#3d4048"/>\n'
        '    <circle cx="12" cy="12" r="3.5" fill="#d8d8de" stroke-width="2.5"/>\n'
        '    <path d="M12,4.5 V8" stroke="#d8d8de" stroke-width="2.5"/>\n', 3),
        pivot="0.5 0.5", note="a car wheel with a hub spot so its turning shows")


def cloud():
    return svg(56, 30, '  <g fill="#ffffff" stroke="#c9dce6" stroke-width="3">'
                       '<ellipse cx="20" cy="18" rx="16" ry="10"/><ellipse cx="34" cy="14" rx="14" ry="11"/>'
                       '<ellipse cx="44" cy="20" rx="10" ry="7"/></g>\n',
               pivot="0.5 0.5", note="a small cloud drifting over the road programme")


# ---------------------------------------------------------------- the little television on the shelf

SMALL_W, SMALL_H = 118, 80


def small_tv():
    return svg(170, 170, ink(
        '    <path d="M85,50 L52,8 M85,50 L122,12" fill="none" stroke-width="4"/>\n'
        '    <circle cx="52" cy="8" r="5" fill="#ef7f86" stroke-width="3"/>\n'
        '    <circle cx="122" cy="12" r="5" fill="#ef7f86" stroke-width="3"/>\n'
        '    <rect x="30" y="150" width="24" height="16" rx="6" fill="#8d5b3c"/>\n'
        '    <rect x="116" y="150" width="24" height="16" rx="6" fill="#8d5b3c"/>\n'
        '    <rect x="6" y="46" width="158" height="108" rx="20" fill="#f0a35e"/>\n'
        f'    <rect x="16" y="56" width="{SMALL_W + 6}" height="{SMALL_H + 8}" rx="14" fill="{SCREEN_DARK}"/>\n'
        '    <circle cx="150" cy="76" r="6" fill="#fbf1dc" stroke-width="3"/>\n'
        '    <circle cx="150" cy="100" r="6" fill="#fbf1dc" stroke-width="3"/>\n'
        '    <path d="M144,120 H156 M144,130 H156" stroke-width="3"/>\n'),
        pivot="0.5 0", note="a little orange television with rabbit-ear aerials; tap it to switch it on")


def rainbow_channel():
    return svg(SMALL_W, SMALL_H,
               '  <defs><clipPath id="glass"><rect x="2" y="2" width="114" height="76" rx="11"/></clipPath></defs>\n'
               '  <g clip-path="url(#glass)">\n'
               '    <rect width="118" height="80" fill="#d9f0fb"/>\n'
               '    <g fill="none" stroke-width="9">'
               '<path d="M14,80 A45,45 0 0 1 104,80" stroke="#ef7f86"/>'
               '<path d="M23,80 A36,36 0 0 1 95,80" stroke="#f7b733"/>'
               '<path d="M32,80 A27,27 0 0 1 86,80" stroke="#8ccf6e"/>'
               '<path d="M41,80 A18,18 0 0 1 77,80" stroke="#7fb8e0"/></g>\n'
               '    <rect y="70" width="118" height="10" fill="#9fd17e"/>\n'
               '  </g>\n', pivot="0.5 0.5", note="the little television's channel: a rainbow over a meadow")


def ball():
    return svg(30, 30, ink(
        '    <circle cx="15" cy="15" r="12" fill="#ef7f86"/>\n'
        '    <path d="M4,13 Q15,20 26,13" fill="none" stroke="#fbf1dc" stroke-width="4"/>\n', 3),
        pivot="0.5 0", note="a bouncing ball on the little television")


# ---------------------------------------------------------------- discs

def disc(label, icon):
    return svg(84, 84, ink(
        '    <circle cx="42" cy="42" r="38" fill="#e3e8f0"/>\n'
        '    <path d="M18,26 A30,30 0 0 1 40,12" fill="none" stroke="#ffffff" stroke-width="5"/>\n'
        '    <path d="M66,58 A30,30 0 0 1 46,72" fill="none" stroke="#c2cad8" stroke-width="5"/>\n'
        f'    <circle cx="42" cy="42" r="22" fill="{label}"/>\n'
        + icon +
        '    <circle cx="42" cy="42" r="4" fill="#fbf6ec" stroke-width="2.5"/>\n', 4),
        pivot="0.5 0", note="a shiny disc whose label shows its programme")


DISC_ICONS = {
    "disc_fish": ("#7ccbe0", '    <path d="M48,32 L56,26 L56,38 Z M26,32 Q34,22 48,32 Q34,42 26,32 Z" fill="#f7b24f" stroke-width="2.5"/>\n'),
    "disc_sun": ("#ffe38a", '    <circle cx="42" cy="30" r="7" fill="#f7b733" stroke-width="2.5"/>\n'
                             '    <path d="M30,56 Q42,48 54,56" fill="none" stroke="#6fae5c" stroke-width="4"/>\n'),
    "disc_car": ("#f5b4ae", '    <path d="M28,36 V30 L34,29 L38,23 H48 L52,29 Q57,30 57,34 V36 Z" fill="#ef6b5e" stroke-width="2.5"/>\n'
                             '    <circle cx="34" cy="37" r="3" fill="#3d4048" stroke-width="2"/>\n'
                             '    <circle cx="51" cy="37" r="3" fill="#3d4048" stroke-width="2"/>\n'),
}


# ---------------------------------------------------------------- remote and helicopter

def remote_small():
    return svg(116, 44, ink(
        '    <rect x="4" y="8" width="108" height="32" rx="14" fill="#5c6b7a"/>\n'
        '    <circle cx="24" cy="24" r="6" fill="#ef7f86" stroke-width="3"/>\n'
        '    <path d="M44,24 H56 M50,18 V30" stroke="#fbf1dc" stroke-width="4"/>\n'
        '    <circle cx="74" cy="24" r="4" fill="#f7d36b" stroke-width="2.5"/>\n'
        '    <circle cx="90" cy="24" r="4" fill="#8ee07a" stroke-width="2.5"/>\n'),
        pivot="0.5 0", note="the helicopter's remote lying on the cabinet; a tap brings up the big one")


def remote_big():
    return svg(300, 420, ink(
        '    <rect x="8" y="8" width="284" height="404" rx="56" fill="#6c7c8d"/>\n'
        '    <rect x="30" y="30" width="240" height="44" rx="22" fill="#55636f"/>\n'
        '    <circle cx="62" cy="52" r="12" fill="#ef7f86" stroke-width="3.5"/>\n'
        '    <path d="M110,52 H240" stroke="#8ee07a" stroke-width="6"/>\n'
        '    <circle cx="150" cy="236" r="126" fill="#55636f"/>\n'
        '    <circle cx="150" cy="236" r="36" fill="#f7d36b"/>\n'
        '    <path d="M128,226 H172 M150,226 V236" fill="none" stroke-width="5"/>\n'
        '    <ellipse cx="150" cy="246" rx="14" ry="10" fill="#f0a35e" stroke-width="4"/>\n'),
        pivot="1 0", note="the big remote shown in the screen's corner; its arrow buttons lie over the round pad")


def remote_arrow():
    return svg(96, 96, ink(
        '    <circle cx="48" cy="48" r="42" fill="#fbf6ec"/>\n'
        '    <path d="M48,22 L72,54 H58 V72 H38 V54 H24 Z" fill="#f0a35e"/>\n'),
        pivot="0.5 0.5", note="an arrow button of the big remote, pointing up; turned for the other ways")


def helicopter():
    return svg(170, 100, ink(
        '    <path d="M84,16 V30" fill="none" stroke-width="5"/>\n'
        '    <path d="M40,94 H124 M56,80 L50,94 M108,80 L114,94" fill="none" stroke-width="5"/>\n'
        '    <path d="M100,52 H154 L162,40 Q166,36 166,44 L160,64 H104 Z" fill="#f7b733"/>\n'
        '    <path d="M24,54 Q24,28 66,28 H92 Q120,28 120,58 Q120,82 90,82 H54 Q24,82 24,54 Z" fill="#f7b733"/>\n'
        '    <path d="M32,54 Q32,38 58,36 H70 V62 H34 Q32,60 32,54 Z" fill="#cfeefa" stroke-width="4"/>\n'
        '    <circle cx="90" cy="56" r="6" fill="#ef7f86" stroke-width="3"/>\n'
        '    <circle cx="160" cy="52" r="7" fill="#fbf1dc" stroke-width="3"/>\n', 4.5),
        pivot="0.5 0", note="a yellow toy helicopter on its skids; the main rotor is a piece of its own")


def rotor():
    return svg(160, 20, ink(
        '    <rect x="4" y="5" width="152" height="10" rx="5" fill="#8d9aa8"/>\n'
        '    <circle cx="80" cy="10" r="7" fill="#ef7f86" stroke-width="3"/>\n', 3.5),
        pivot="0.5 0.5", note="the helicopter's main rotor blade, seen from the side; it spins by its x scale")


# ---------------------------------------------------------------- radio

def radio():
    return svg(190, 150, ink(
        '    <path d="M40,40 Q40,8 95,8 Q150,8 150,40" fill="none" stroke-width="7"/>\n'
        '    <rect x="30" y="136" width="24" height="12" rx="5" fill="#8d5b3c"/>\n'
        '    <rect x="136" y="136" width="24" height="12" rx="5" fill="#8d5b3c"/>\n'
        '    <rect x="6" y="36" width="178" height="104" rx="22" fill="#8ccfb8"/>\n'
        '    <circle cx="58" cy="88" r="34" fill="#fbf1dc"/>\n'
        '    <circle cx="58" cy="88" r="20" fill="#e8dccb" stroke-width="3.5"/>\n'
        '    <circle cx="58" cy="88" r="7" fill="#c9bfb2" stroke-width="3"/>\n'
        '    <rect x="106" y="56" width="62" height="26" rx="9" fill="#fbf6ec" stroke-width="3.5"/>\n'
        '    <path d="M116,69 H158 M126,62 V76" stroke="#ef7f86" stroke-width="3"/>\n'
        '    <circle cx="120" cy="110" r="10" fill="#f7d36b" stroke-width="3.5"/>\n'
        '    <circle cx="152" cy="110" r="10" fill="#f0a35e" stroke-width="3.5"/>\n'),
        pivot="0.5 0", note="a round-cornered radio with a big speaker, a tuning window and two knobs")


def notes():
    return svg(100, 80, ink(
        '    <path d="M22,62 V22 L44,16 V54" fill="none" stroke-width="5"/>\n'
        '    <ellipse cx="16" cy="62" rx="10" ry="8" fill="#ef7f86"/>\n'
        '    <ellipse cx="38" cy="56" rx="10" ry="8" fill="#ef7f86"/>\n'
        '    <path d="M78,50 V14 Q86,20 92,28" fill="none" stroke-width="5"/>\n'
        '    <ellipse cx="72" cy="52" rx="10" ry="8" fill="#7fb8e0"/>\n', 4),
        pivot="0.5 0", note="music notes that dance over the radio while it plays")


def main():
    pictures = {
        "tv_stand": tv_stand(), "disc_player": disc_player(), "television": television(), "tv_glow": tv_glow(),
        "prog_sea": sea(), "prog_fish": fish(), "prog_bubble": bubble(),
        "prog_meadow": meadow(), "prog_sun": sun(),
        "prog_flower_pink": flower("#f59ab0", "#ffd45c"), "prog_flower_yellow": flower("#ffd45c", "#f0a35e"),
        "prog_road": road(), "prog_car": car(), "prog_wheel": wheel(), "prog_cloud": cloud(),
        "small_tv": small_tv(), "prog_rainbow": rainbow_channel(), "prog_ball": ball(),
        "remote": remote_small(), "remote_big": remote_big(), "remote_arrow": remote_arrow(),
        "helicopter": helicopter(), "helicopter_rotor": rotor(),
        "radio": radio(), "radio_notes": notes(),
    }
    for name, (label, icon) in DISC_ICONS.items():
        pictures[name] = disc(label, icon)
    for name, text in pictures.items():
        write(name, text)


if __name__ == "__main__":
    main()
