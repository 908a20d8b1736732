#!/usr/bin/env python3
"""Writes the pictures of the doors that open (the bedroom closet's two and
a kitchen cupboard's), the closet's inside with its pole, the cupboard's
inside, and the bathroom's towels and rails, as SVG files in the room
folders next to this script. A door has four pictures, closed to open: it
swings towards the child around its hinge, narrowing, turning edge-on and
showing its inner face beside the hinge, its free edge growing a little as
it comes nearer. Run it by hand after changing a picture here; the build
bakes the SVG files."""

from make_rooms import INK, ink, svg, write

FRAMES = 4
# free edge, as a share of the door's width from the hinge, and how much taller it looks
SWING = [(1.0, 0.0), (0.55, 0.05), (0.1, 0.09), (-0.6, 0.12)]
MARGIN = 8


def door_canvas(w, h):
    """Canvas size and the hinge's bottom point (SVG pixels) of a left-hinged door."""
    open_w = 0.6 * w
    cw = round(open_w + w + 2 * MARGIN)
    ch = round(h * 1.12 + 2 * MARGIN)
    return cw, ch, MARGIN + open_w, ch - MARGIN - 0.06 * h


def door_frame(w, h, k, face, panel, knob, inner, mirror):
    cw, ch, hx, bottom = door_canvas(w, h)
    edge, grow = SWING[k]
    top = bottom - h
    d = grow * h / 2
    fx = hx + edge * w

    def X(x):
        return round(cw - x, 1) if mirror else round(x, 1)

    if k == 0:
        x0 = min(X(hx), X(fx))
        body = (f'    <rect x="{x0}" y="{top}" width="{w}" height="{h}" rx="10" fill="{face}"/>\n'
                f'    <rect x="{x0 + w * 0.17:.1f}" y="{top + h * 0.08:.1f}" width="{w * 0.66:.1f}" height="{h * 0.4:.1f}" '
                f'rx="10" fill="{panel}" stroke-width="4"/>\n'
                f'    <circle cx="{X(hx + w - 16)}" cy="{top + h * 0.54:.1f}" r="10" fill="{knob}"/>\n')
    else:
        colour = inner if edge < 0 else face
        pts = [(hx, top), (fx, top - d), (fx, bottom + d), (hx, bottom)]
        body = '    <path d="M' + " L".join(f"{X(x)},{y:.1f}" for x, y in pts) + f' Z" fill="{colour}"/>\n'
        # the panel, squeezed with the door
        px0, px1 = hx + edge * w * 0.17, hx + edge * w * 0.83
        if abs(edge) > 0.3:
            t0, t1 = top + h * 0.08, top + h * 0.48

            def lift(x, y):
                share = (x - hx) / (edge * w)
                return y - d * share if y < top + h / 2 else y + d * share

            quad = [(px0, lift(px0, t0)), (px1, lift(px1, t0)), (px1, lift(px1, t1)), (px0, lift(px0, t1))]
            body += ('    <path d="M' + " L".join(f"{X(x)},{y:.1f}" for x, y in quad) +
                     f' Z" fill="{panel}" stroke-width="4"/>\n')
        if edge > 0.3:
            body += f'    <circle cx="{X(hx + edge * w - 12)}" cy="{top + h * 0.54:.1f}" r="8" fill="{knob}"/>\n'
    pivot_x = (cw - hx) / cw if mirror else hx / cw
    return svg(cw, ch, ink(body), pivot=f"{pivot_x:.4f} {(ch - bottom) / ch:.4f}",
               note=f"door, picture {k + 1} of {FRAMES} (closed to open); pivot at the hinge's foot")


def doors(name, w, h, face, panel, knob, inner, mirror=False):
    for k in range(FRAMES):
        write(f"{name}_{k}", door_frame(w, h, k, face, panel, knob, inner, mirror))


def closet_inside():
    # Same outline as the closed closet, so it stands where the closet stood.
    write("bedroom/closet_inside", svg(420, 640, ink(
        '    <rect x="20" y="40" width="380" height="570" rx="16" fill="#c98b5a"/>\n'
        '    <rect x="6" y="10" width="408" height="40" rx="14" fill="#b07649"/>\n'
        '    <rect x="44" y="70" width="332" height="520" rx="10" fill="#8d5b3c"/>\n'
        '    <path d="M60,84 V576 M360,84 V576" stroke="#7a4e33" stroke-width="6"/>\n'
        # the shelf for folded clothes and the pole for hangers
        '    <rect x="44" y="488" width="332" height="20" rx="6" fill="#e0a16a"/>\n'
        '    <rect x="50" y="112" width="320" height="16" rx="8" fill="#d9d4cc"/>\n'
        '    <circle cx="56" cy="120" r="10" fill="#b07649"/><circle cx="364" cy="120" r="10" fill="#b07649"/>\n'
        '    <rect x="40" y="606" width="30" height="30" rx="6" fill="#8d5b3c"/><rect x="350" y="606" width="30" height="30" rx="6" fill="#8d5b3c"/>\n'),
        note="the closet with its doors taken off: pole 520 and shelf 142 above the floor"))


def cupboard_inside():
    write("kitchen/cupboard_inside", svg(194, 156, ink(
        '    <rect x="3" y="3" width="188" height="150" rx="10" fill="#7a5a44"/>\n'
        '    <rect x="3" y="82" width="188" height="14" rx="5" fill="#c98b5a"/>\n'
        '    <path d="M16,16 V140 M178,16 V140" stroke="#664a37" stroke-width="5"/>\n'),
        note="inside a kitchen cupboard; its shelf 64 above the bottom"))


def towels():
    for colour, stripe, name in (("#7fb6e0", "#fbf6ec", "blue"), ("#f2a7bd", "#fbf6ec", "pink")):
        dark = {"blue": "#5f9bc9", "pink": "#d98aa1"}[name]
        write(f"bathroom/towel_{name}_open", svg(160, 200, ink(
            f'    <rect x="6" y="6" width="148" height="188" rx="14" fill="{colour}"/>\n'
            f'    <path d="M10,40 H150 M10,160 H150" stroke="{stripe}" stroke-width="10"/>\n'
            f'    <path d="M20,194 v-6 M40,194 v-6 M60,194 v-6 M80,194 v-6 M100,194 v-6 M120,194 v-6 M140,194 v-6" '
            f'stroke="{dark}" stroke-width="4"/>\n'), note=f"{name} towel held open"))
        write(f"bathroom/towel_{name}_folded", svg(130, 56, ink(
            f'    <rect x="6" y="6" width="118" height="44" rx="12" fill="{colour}"/>\n'
            f'    <path d="M14,28 H116" stroke="{dark}" stroke-width="4"/>\n'
            f'    <path d="M90,8 V48" stroke="{stripe}" stroke-width="8"/>\n'), note=f"{name} towel folded"))
        write(f"bathroom/towel_{name}_hang", svg(130, 180, ink(
            f'    <rect x="6" y="24" width="118" height="150" rx="12" fill="{colour}"/>\n'
            f'    <path d="M10,140 H120" stroke="{stripe}" stroke-width="10"/>\n'
            f'    <rect x="2" y="6" width="126" height="40" rx="14" fill="{dark}"/>\n'),
            note=f"{name} towel over a rail; its top folds over the bar"))
    write("bathroom/towel_rail", svg(220, 44, ink(
        '    <rect x="6" y="8" width="26" height="30" rx="8" fill="#e8b74a"/><rect x="188" y="8" width="26" height="30" rx="8" fill="#e8b74a"/>\n'
        '    <rect x="14" y="14" width="192" height="14" rx="7" fill="#f3d27a"/>\n'), pivot="0.5 0.5",
        note="towel rail; pivot on the bar"))


def main():
    doors("bedroom/closet_door_left", 166, 520, "#e0a16a", "#eab989", "#e8b74a", "#eab989")
    doors("bedroom/closet_door_right", 166, 520, "#e0a16a", "#eab989", "#e8b74a", "#eab989", mirror=True)
    doors("kitchen/cupboard_door", 194, 156, "#a9c79d", "#bfd6b4", "#e8b74a", "#c7dcbd")
    closet_inside()
    cupboard_inside()
    towels()


if __name__ == "__main__":
    main()
