#!/usr/bin/env python3
"""Writes the family's character templates (Dad.json ... Baby.json) and the
furniture they sit and sleep on (Sofa.json, Bed.json, ...) from the anchor
points the pictures come with.

Run by hand after the pictures or their anchors change; the output is
committed:

    python3 assets/templates/make_family.py

anchors.json gives, per picture, points in pixels from the picture's pivot
with y up ("LeftHand", "RightHand", "Mouth", "Legs", "Heart", and for
furniture "Seat", "Seat1".."Seat3" or "Mattress") and its "size". Baked
pixels are world units, so the points are used as they stand. faces.json,
written by assets/art/family/make_faces.py, gives in the same way where each
posture picture's face parts and chest sit.
"""
import argparse
import json
import os
import runpy
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)

# who, template name, age, touch sounds, standing order
PEOPLE = [
    ("dad", "Dad", "Grownup", ["touch_1", "touch_2"]),
    ("mom", "Mom", "Grownup", ["touch_1", "touch_2"]),
    ("teen", "Teen", "Teen", ["touch_1", "touch_2"]),
    ("kid", "Kid", "Kid", ["touch_2", "giggle"]),
    ("baby", "Baby", "Baby", ["giggle"]),
]
POSTURES = [("Standing", "stand"), ("Sitting", "sit"), ("Sleeping", "sleep")]
PARTS = ["LeftHand", "RightHand", "Mouth", "Heart"]
RESTING_ORDER = 120  # the carry step replaces it as soon as the person is moved

NOT_BABY = ["Grownup", "Teen", "Kid"]
# picture, template name, posture, places (anchor names), who may use it, sound
FURNITURE = [
    ("sofa", "Sofa", "Sitting", ["Seat1", "Seat2", "Seat3"], None, "cushion"),
    ("armchair", "Armchair", "Sitting", ["Seat"], None, "cushion"),
    ("bed", "Bed", "Sleeping", ["Mattress"], None, "snooze"),
    ("crib", "Crib", "Sleeping", ["Mattress"], ["Baby"], "snooze"),
    ("high_chair", "HighChair", "Sitting", ["Seat"], ["Baby"], "tock"),
    ("bar_stool", "BarStool", "Sitting", ["Seat"], NOT_BABY, "tock"),
    ("chair", "KitchenChair", "Sitting", ["Seat"], None, "tock", "kitchen"),
]
ROCK_DEGREES = 4  # how far the rocking chair tips each way

# What a bed does beyond its sleeping place: who sleeps in it, its blanket
# (picture, position of its bottom-left corner, order above the bed) and the
# places on its edge for further people, [x, y, z] with z an offset in sort
# order (a higher z sits further behind).
BEDS = {
    "Bed": {"ages": NOT_BABY, "blanket": ("furniture/blanket", [-72, 142]),
            "edges": [[150, 196, 0], [265, 196, -1]]},
    "Crib": {"ages": ["Baby"], "blanket": ("furniture/crib_blanket", [-40, 126]),
             "edges": [[90, 150, 0]]},
}
BLANKET_ABOVE = 2  # the sleeper lies at the bed's order + 1, the blanket over them
CHAIRS = ["KitchenChair"]


class AnchorError(Exception):
    pass


# The face parts on each posture picture, written with their places by
# assets/art/family/make_faces.py; Liveliness swaps their pictures.
FACE_LOOKS = ["eyes_open", "eyes_closed", "eyes_happy", "eyes_wide",
              "mouth_neutral", "mouth_smile", "mouth_chew", "mouth_surprised", "mouth_closed"]
FACE_DEPTH = -1  # just in front of the posture picture, at the same sort order
CHEST_DEPTH = -0.3  # the breathing upper body: over the pants, under a worn top and the face


def face_parts(faces, art, who, picture, sleeping):
    """The chest, eyes and mouth of one posture picture, as children of its anchor."""
    entry = faces.get(picture)
    if entry is None:
        raise AnchorError(f"faces.json: no entry for \"{picture}\"")
    eyes, mouth = ("eyes_closed", "mouth_closed") if sleeping else ("eyes_open", "mouth_neutral")
    x, y = point(entry, "Chest", picture)
    parts = [{"name": "Chest", "position": [x, y, CHEST_DEPTH],
              "components": [{"type": "SpriteRenderer", "sprite": f"{art}/{picture}_chest", "sortingOrder": RESTING_ORDER}]}]
    for name, look in (("Eyes", eyes), ("Lips", mouth)):
        x, y = point(entry, name, picture)
        part = {"name": name, "position": [x, y, FACE_DEPTH],
                "components": [{"type": "SpriteRenderer", "sprite": f"{art}/{who}_{look}", "sortingOrder": RESTING_ORDER}]}
        if entry.get("rotation"):
            part["rotation"] = entry["rotation"]
        parts.append(part)
    return parts


def liveliness(art, who):
    """What makes the person blink, breathe and pull faces."""
    looks = {look: f"{art}/{who}_{look}" for look in FACE_LOOKS}
    return {"type": "Liveliness", "eyesOpen": looks["eyes_open"], "eyesClosed": looks["eyes_closed"],
            "eyesHappy": looks["eyes_happy"], "eyesWide": looks["eyes_wide"],
            "mouthNeutral": looks["mouth_neutral"], "mouthSmile": looks["mouth_smile"],
            "mouthChew": looks["mouth_chew"], "mouthSurprised": looks["mouth_surprised"],
            "mouthClosed": looks["mouth_closed"]}


def point(entry, key, picture):
    if key not in entry:
        raise AnchorError(f"anchors.json: {picture}: missing \"{key}\"")
    v = entry[key]
    if isinstance(v, dict):
        v = [v.get("x"), v.get("y")]
    if not (isinstance(v, list) and len(v) >= 2 and all(isinstance(c, (int, float)) for c in v[:2])):
        raise AnchorError(f"anchors.json: {picture}: \"{key}\" is not [x, y]")
    return [round(float(v[0]), 1), round(float(v[1]), 1)]


def lookup(anchors, folder, name):
    for key in (f"{folder}/{name}", name, f"{name}.svg", f"{folder}/{name}.svg"):
        if key in anchors:
            return anchors[key]
    for key, entry in anchors.items():  # keyed by another folder path
        if os.path.splitext(key.rsplit("/", 1)[-1])[0] == name:
            return entry
    raise AnchorError(f"anchors.json: no entry for \"{folder}/{name}\"")


def sound(name, clips):
    if len(clips) == 1:
        return {"name": name, "components": [{"type": "AudioSource", "clip": clips[0], "volume": 0.8}]}
    return {"name": name, "children": [
        {"name": c, "components": [{"type": "AudioSource", "clip": c, "volume": 0.8}]} for c in clips]}


def person(anchors, art, who, title, age, touch, faces):
    stand = lookup(anchors, art, f"{who}_stand")
    w, h = point(stand, "size", f"{who}_stand")
    legs = point(stand, "Legs", f"{who}_stand")
    postures = []
    for anchor_name, suffix in POSTURES:
        picture = f"{who}_{suffix}"
        entry = lookup(anchors, art, picture)
        marks = [{"name": p, "position": point(entry, p, picture)} for p in PARTS]
        marks += face_parts(faces, art, who, picture, anchor_name == "Sleeping")
        obj = {"name": anchor_name,
               "components": [{"type": "SpriteRenderer", "sprite": f"{art}/{picture}", "sortingOrder": RESTING_ORDER}],
               "children": marks}
        if anchor_name != "Standing":
            obj["active"] = False
        postures.append(obj)
    hand_radius = round(max(26.0, w * 0.17), 1)

    def hand(name):
        x, y = point(stand, name, f"{who}_stand")
        # A touch nearer than the body, so the hand is found before it.
        return {"name": name, "tag": "Interactable", "layer": "Characters", "position": [x, y, -1],
                "components": [
                    {"type": "SpriteRenderer", "sprite": "common/region", "sortingOrder": RESTING_ORDER},
                    {"type": "CircleCollider2D", "radius": hand_radius},
                    {"type": "Hands"}]}

    mx, my = point(stand, "Mouth", f"{who}_stand")
    hx, hy = point(stand, "Heart", f"{who}_stand")
    return {
        "name": title,
        "layer": "Characters",
        "components": [
            # An invisible point at the feet: whether it is in view says
            # whether the person is on screen.
            {"type": "SpriteRenderer", "sprite": "common/region", "sortingOrder": RESTING_ORDER},
            {"type": "BoxCollider2D", "size": [round(w * 0.8, 1), round(h * 0.96, 1)],
             "offset": [0, round(h * 0.48, 1)]},
            {"type": "Character", "Standing": "./Standing", "Sitting": "./Sitting", "Sleeping": "./Sleeping",
             "Legs": "./Legs", "age": age, "TouchSound": "./Touch Sound", "DropSound": "./Drop Sound"},
            liveliness(art, who),
        ],
        "children": postures + [
            {"name": "Legs", "position": legs},
            hand("LeftHand"),
            hand("RightHand"),
            {"name": "Mouth", "layer": "Characters", "position": [mx, my],
             "components": [
                 {"type": "CircleCollider2D", "radius": round(max(24.0, w * 0.16), 1), "isTrigger": True},
                 {"type": "Mouth", "eatSound": "./Eat Sound", "drinkSound": "./Drink Sound"}],
             "children": [
                 {"name": "Eat Sound", "components": [{"type": "AudioSource", "clip": "chew", "volume": 0.8}]},
                 {"name": "Drink Sound", "components": [{"type": "AudioSource", "clip": "sip_1", "volume": 0.8}]}]},
            {"name": "Heart", "active": False, "layer": "Characters", "position": [hx, hy, -50],
             "components": [
                 {"type": "SpriteRenderer", "sprite": "ui/heart", "sortingOrder": RESTING_ORDER},
                 {"type": "CircleCollider2D", "radius": 36},
                 {"type": "HeartOnCharacter", "clickSound": "./Click Sound"}],
             "children": [sound("Click Sound", ["chime"])]},
            sound("Touch Sound", touch),
            sound("Drop Sound", ["plop"]),
        ],
    }


def clothes_pieces():
    """The pieces each person can wear, as art/family/make_clothes.py draws them."""
    return runpy.run_path(os.path.join(ASSETS, "art", "family", "make_clothes.py"))["pieces"]()


CLOTH_DEPTH = {"shirt": -0.4, "pants": -0.2}  # nearer than the posture's picture; a top over the pants


def dressed(doc, who, title, art):
    """Adds the person's "Clothes": one set per piece they can wear, its
    pictures for standing, sitting and sleeping; the pieces worn at the
    start show their standing picture."""
    sets = []
    for owner, name, kind, _shape, _colours, start in clothes_pieces():
        if owner != who:
            continue
        images = []
        for anchor_name, suffix in POSTURES:
            image = {"name": anchor_name, "position": [0, 0, CLOTH_DEPTH[kind]],
                     "components": [{"type": "SpriteRenderer", "sprite": f"{art}/clothes/{who}_{name.lower()}_{suffix}",
                                     "sortingOrder": RESTING_ORDER}]}
            if not (start and anchor_name == "Standing"):
                image["active"] = False
            images.append(image)
        sets.append({"name": f"{title}_{name}", "children": images})
    doc["children"].append({"name": "Clothes", "children": sets})
    return doc


def furniture(anchors, art, picture, title, posture, places, ages, clip, folder=None):
    art = folder or art
    entry = lookup(anchors, art, picture)
    w, h = point(entry, "size", picture)
    seats = []
    for p in places:
        seat = {"name": p, "position": point(entry, p, picture),
                "components": [
                    {"type": "SpriteRenderer", "sprite": "common/region", "sortingOrder": 0},
                    {"type": "CharacterInteractable", "interaction": posture, "Sound": "../Sound"}]}
        if ages is not None:
            seat["components"][1]["SupportedAges"] = ages
        seats.append(seat)
    doc = {
        "name": title,
        "layer": "Furniture",
        "components": [
            {"type": "SpriteRenderer", "sprite": f"{art}/{picture}", "sortingOrder": 0},
        ],
        "children": seats + [sound("Sound", [clip])],
    }
    doc["children"].insert(0, area(w, h))
    if title in BEDS:
        bed_parts(doc, BEDS[title], places[0])
    if title in CHAIRS:
        doc["components"].append({"type": "Chair", "collider2d": "./Area", "target": f"./{places[0]}"})
    return doc


def area(w, h):
    """The area in which a person let go counts as put on the furniture. It
    sits on the drop layer, which the hit test skips, so presses reach what
    stands in front of the furniture and the background pans across it."""
    return {"name": "Area", "layer": "Drop", "components": [
        {"type": "BoxCollider2D", "size": [w, h], "offset": [0, round(h / 2, 1)]}]}


def bed_parts(doc, bed, spot):
    """The bed's own behaviour: sleeper under the blanket, further people on the edge."""
    picture, corner = bed["blanket"]
    edges = [f"Edge {i + 1}" for i in range(len(bed["edges"]))]
    doc["components"].append(
        {"type": "Bed", "target": f"./{spot}", "blanked": "./Blanket", "bedCollider": "./Area",
         "sound": "./Sound", "SnoringSound": "./Snoring", "sittingPositions": [f"./{e}" for e in edges],
         "SupportedAges": bed["ages"]})
    doc["children"] += [
        {"name": "Blanket", "active": False, "position": corner,
         "components": [{"type": "SpriteRenderer", "sprite": picture, "sortingOrder": BLANKET_ABOVE}]},
        {"name": "Snoring", "components": [{"type": "AudioSource", "clip": "snore", "volume": 0.5, "loop": True}]},
    ] + [{"name": e, "position": p} for e, p in zip(edges, bed["edges"])]


def rocking_chair(anchors):
    """The rocking chair rocks while someone rests on its seat (InteractiveObject)."""
    entry = lookup(anchors, "kitchen", "rocking_chair")
    w, h = point(entry, "size", "rocking_chair")
    d = ROCK_DEGREES
    return {
        "name": "Rocking Chair",
        "layer": "Furniture",
        "children": [
            {"name": "Rocker", "layer": "Furniture",
             "components": [
                 {"type": "SpriteRenderer", "sprite": "kitchen/rocking_chair", "sortingOrder": 0},
                 {"type": "Animator", "defaultState": "Still", "states": [
                     {"name": "Rocking", "length": 2.4, "loop": True, "tracks": [
                         {"path": "", "property": "rotation",
                          "keys": [[0, 0], [0.6, d], [1.8, -d], [2.4, 0]]}]},
                     {"name": "Still", "length": 0.5, "tracks": [
                         {"path": "", "property": "rotation", "keys": [[0, 0]]}]}]}],
             "children": [
                 area(w, h),
                 {"name": "Seat", "position": point(entry, "Seat", "rocking_chair"),
                  "components": [
                      {"type": "SpriteRenderer", "sprite": "common/region", "sortingOrder": 0},
                      {"type": "CharacterInteractable", "interaction": "Sitting", "Sound": "~/Sound"},
                      {"type": "InteractiveObject", "AnimationTransform": "..", "ActiveAnimationName": "Rocking",
                       "UnactiveAnimationName": "Still", "Center": "."}]}]},
            sound("Sound", ["rock"]),
        ],
    }


def read_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, json.JSONDecodeError) as e:
        raise AnchorError(f"cannot read {path}: {e}") from e


def write(name, doc, out):
    path = os.path.join(out, name + ".json")
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")
    return path


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--anchors", default=os.path.join(ASSETS, "art", "family", "anchors.json"))
    ap.add_argument("--faces", default=os.path.join(ASSETS, "art", "family", "faces.json"))
    ap.add_argument("--family-art", default="family", help="picture folder of the people")
    ap.add_argument("--furniture-art", default="furniture", help="picture folder of the furniture")
    ap.add_argument("--out", default=HERE)
    a = ap.parse_args(argv)
    try:
        anchors, faces = read_json(a.anchors), read_json(a.faces)
        for who, title, age, touch in PEOPLE:
            doc = dressed(person(anchors, a.family_art, who, title, age, touch, faces), who, title, a.family_art)
            print(write(title, doc, a.out))
        for row in FURNITURE:
            print(write(row[1], furniture(anchors, a.furniture_art, *row), a.out))
        print(write("RockingChair", rocking_chair(anchors), a.out))
    except AnchorError as e:
        print(f"make_family: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
