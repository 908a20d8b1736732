#!/usr/bin/env bash
# Renders the game's sound effects with sox into the folder given as $1.
# Every sound is short, soft and rounded: 44.1 kHz, 16-bit mono, faded in and
# out, low-passed so nothing is shrill, and normalised to a -6 dBFS peak so a
# pile of them playing at once never clips.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTPUT_DIR" >&2
  exit 2
fi
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# -R: repeatable noise, so a rebuild gives the same files.
SOX=(sox -R -q)
FMT=(-r 44100 -b 16 -c 1 -e signed-integer)
# Pieces are kept as float so layering them never clips before the last step.
TMPFMT=(-r 44100 -b 32 -c 1 -e floating-point)
PEAK_DB=-6

# finish IN NAME [extra effects...]: soften, normalise and write NAME.wav.
finish() {
  local in=$1 name=$2; shift 2
  "${SOX[@]}" "$in" "${FMT[@]}" "$out/$name.wav" "$@" lowpass 7000 gain -n "$PEAK_DB"
  check "$name"
}

check() {
  local f="$out/$1.wav" dur peak
  dur=$(soxi -D "$f")
  peak=$(sox "$f" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')
  if ! awk -v d="$dur" 'BEGIN { exit !(d > 0) }'; then
    echo "make_sounds: $1 rendered empty" >&2; exit 1
  fi
  if ! awk -v p="$peak" 'BEGIN { exit !(p <= -5.0) }'; then
    echo "make_sounds: $1 peaks at ${peak} dBFS" >&2; exit 1
  fi
}

# tone FILE SECONDS synth-args... : one raw mono piece in the temp folder.
tone() {
  local f=$1 d=$2; shift 2
  "${SOX[@]}" -n "${TMPFMT[@]}" "$tmp/$f.wav" synth "$d" "$@" vol 0.5
}

# at FILE SECONDS: a copy of FILE delayed by SECONDS (for layering notes).
at() {
  "${SOX[@]}" "$tmp/$1.wav" "$tmp/$1@$2.wav" pad "$2"
  echo "$tmp/$1@$2.wav"
}

# mix OUT FILES...: layers pieces (sox -m); the sum is re-normalised later.
mix() {
  local o=$1; shift
  if [[ $# -eq 1 ]]; then cp "$1" "$tmp/$o.wav"; else "${SOX[@]}" -m "$@" "$tmp/$o.wav"; fi
}

# bell NAME FREQ SECONDS: a soft sine bell with a faint octave and a decay.
bell() {
  local n=$1 f=$2 d=$3
  tone "$n.f" "$d" sine "$f"
  tone "$n.o" "$d" sine "$(awk -v f="$f" 'BEGIN{print f*2}')"
  "${SOX[@]}" -m -v 0.8 "$tmp/$n.f.wav" -v 0.2 "$tmp/$n.o.wav" "$tmp/$n.wav" \
    fade q 0.004 "$d" "$(awk -v d="$d" 'BEGIN{print d*0.9}')"
}

# ---------------------------------------------------------------- pick / drop
# Picking up: a soft upward pop.
for i in 1 2 3; do
  lo=$((420 + i * 60)); hi=$((820 + i * 90))
  tone p$i 0.11 sine "$lo-$hi"
  finish "$tmp/p$i.wav" "pick_$i" fade q 0.005 0.11 0.07
done

# Dropping: a soft bloop that falls in pitch, with a muffled thump under it.
for i in 1 2 3; do
  hi=$((300 + i * 40)); lo=$((110 + i * 15))
  tone d$i.a 0.18 sine "$hi-$lo"
  tone d$i.b 0.08 brownnoise
  "${SOX[@]}" "$tmp/d$i.b.wav" "$tmp/d$i.c.wav" lowpass 350 fade q 0.002 0 0.06
  mix d$i "$tmp/d$i.a.wav" "$tmp/d$i.c.wav"
  finish "$tmp/d$i.wav" "drop_$i" fade q 0.004 0.18 0.12
done

# ---------------------------------------------------------------- liquids
# Pouring: band-passed noise with a wobble, plus little bubbles.
tone pour.n 0.8 pinknoise
"${SOX[@]}" "$tmp/pour.n.wav" "$tmp/pour.a.wav" bandpass 650 1.5q tremolo 9 65
tone pour.b 0.8 sine 380 synth 0.8 sine amod 13
"${SOX[@]}" "$tmp/pour.b.wav" "$tmp/pour.c.wav" bend 0.1,300,0.2 0.2,-200,0.2 vol 0.35
mix pour "$tmp/pour.a.wav" "$tmp/pour.c.wav"
finish "$tmp/pour.wav" pour lowpass 3000 fade h 0.1 0 0.3

# Cup full: two bright little notes.
bell fd1 1046.5 0.35
bell fd2 1568.0 0.45
mix fill_done "$tmp/fd1.wav" "$(at fd2 0.09)"
finish "$tmp/fill_done.wav" fill_done fade q 0.003 0 0.15

# ---------------------------------------------------------------- eating
# Bites: a short crunchy crackle.
for i in 1 2; do
  tone b$i 0.14 pinknoise
  "${SOX[@]}" "$tmp/b$i.wav" "$tmp/b$i.a.wav" bandpass $((1400 + i * 400)) 1q lowpass 4500 \
    tremolo $((38 + i * 6)) 90
  finish "$tmp/b$i.a.wav" "bite_$i" fade q 0.003 0.14 0.08
done

# Sips: a small slurpy blip rising in pitch.
for i in 1 2; do
  tone s$i.a 0.2 sine "$((320 + i * 50))-$((700 + i * 80))"
  "${SOX[@]}" "$tmp/s$i.a.wav" "$tmp/s$i.b.wav" tremolo 28 45
  tone s$i.n 0.2 pinknoise
  "${SOX[@]}" "$tmp/s$i.n.wav" "$tmp/s$i.m.wav" bandpass 1200 2q lowpass 2500 vol 0.3
  mix s$i "$tmp/s$i.b.wav" "$tmp/s$i.m.wav"
  finish "$tmp/s$i.wav" "sip_$i" fade q 0.01 0.2 0.09
done

# Chewing: three muffled munches.
tone chew.n 0.3 brownnoise
"${SOX[@]}" "$tmp/chew.n.wav" "$tmp/chew.a.wav" bandpass 550 1q tremolo 10 100
finish "$tmp/chew.a.wav" chew fade q 0.01 0.3 0.05

# Swallow: a round gulp.
tone sw.a 0.22 sine 520-170
tone sw.b 0.1 sine 240-320
"${SOX[@]}" "$tmp/sw.a.wav" "$tmp/sw.c.wav" fade q 0.008 0 0.03
"${SOX[@]}" "$tmp/sw.b.wav" "$tmp/sw.d.wav" fade q 0.02 0 0.05
"${SOX[@]}" "$tmp/sw.c.wav" "$tmp/sw.d.wav" "$tmp/sw.wav"
finish "$tmp/sw.wav" swallow fade q 0.008 0.32 0.08

# ---------------------------------------------------------------- rewards
# Heart sparkle: a rising arpeggio.
notes=(1046.5 1318.5 1568.0 2093.0)
parts=()
for k in 0 1 2 3; do
  bell ch$k "${notes[$k]}" 0.45
  parts+=("$(at ch$k "$(awk -v k=$k 'BEGIN{print k*0.085}')")")
done
mix chime "${parts[@]}"
finish "$tmp/chime.wav" chime fade q 0.003 0 0.2

# Something appears: a quick round pop.
tone pop.a 0.08 sine 280-1150
finish "$tmp/pop.a.wav" pop fade q 0.003 0.08 0.05

# Fruit back in the bowl: a soft descending-then-up sparkle.
notes=(1568.0 1318.5 1760.0 2093.0 1975.5)
parts=()
for k in 0 1 2 3 4; do
  bell fb$k "${notes[$k]}" 0.3
  parts+=("$(at fb$k "$(awk -v k=$k 'BEGIN{print k*0.06}')")")
done
mix fruit_back "${parts[@]}"
finish "$tmp/fruit_back.wav" fruit_back fade q 0.003 0 0.15

# ---------------------------------------------------------------- dishes
for i in 1 2; do
  f1=$((2100 + i * 250)); f2=$((f1 * 3 / 2 + 110))
  tone cl$i.a 0.28 sine $f1
  tone cl$i.b 0.28 sine $f2
  "${SOX[@]}" -m -v 0.7 "$tmp/cl$i.a.wav" -v 0.3 "$tmp/cl$i.b.wav" "$tmp/cl$i.wav"
  finish "$tmp/cl$i.wav" "clink_$i" fade l 0.002 0 0.27
done

# ---------------------------------------------------------------- ui
tone wh.n 0.5 pinknoise
"${SOX[@]}" "$tmp/wh.n.wav" "$tmp/wh.a.wav" highpass 250 lowpass 1400
finish "$tmp/wh.a.wav" whoosh fade h 0.22 0.5 0.26

tone cli 0.045 sine 900-650
finish "$tmp/cli.wav" click fade q 0.002 0 0.03

# Giggle: bouncy blips that go up and down.
notes=(700 920 780 1020 860 1120)
parts=()
for k in 0 1 2 3 4 5; do
  tone gg$k 0.07 sine "${notes[$k]}-$(( notes[k] + 120 ))"
  "${SOX[@]}" "$tmp/gg$k.wav" "$tmp/gg$k.f.wav" fade q 0.008 0.07 0.03 pad 0 0.02
  parts+=("$tmp/gg$k.f.wav")
done
"${SOX[@]}" "${parts[@]}" "$tmp/giggle.wav"
finish "$tmp/giggle.wav" giggle fade q 0.005 0 0.04

# ---------------------------------------------------------------- characters
# Touched: a cute boing (a springy upward sweep with a wobble on it).
for i in 1 2; do
  tone to$i 0.4 sine "$((300 + i * 50)):$((600 + i * 90))" synth 0.4 sine fmod $((9 + i * 2))
  finish "$tmp/to$i.wav" "touch_$i" fade q 0.005 0 0.18
done

# Landing: a low plop.
tone pl.a 0.2 sine 260-90
tone pl.b 0.06 brownnoise
"${SOX[@]}" "$tmp/pl.b.wav" "$tmp/pl.c.wav" lowpass 300 fade q 0.002 0 0.04 vol 0.6
mix pl "$tmp/pl.a.wav" "$tmp/pl.c.wav"
finish "$tmp/pl.wav" plop fade q 0.003 0.2 0.12

# Rocking chair: a slow, gentle wooden creak.
tone rk 0.7 square 32-48
"${SOX[@]}" "$tmp/rk.wav" "$tmp/rk.a.wav" bandpass 700 5q lowpass 1600 tremolo 2 40
finish "$tmp/rk.a.wav" rock fade h 0.2 0.7 0.3

# Treat jar: a lid clunk, then a little pop.
tone tj.a 0.12 sine 200-120
tone tj.n 0.06 brownnoise
"${SOX[@]}" "$tmp/tj.n.wav" "$tmp/tj.m.wav" lowpass 500 fade q 0.002 0 0.04
mix tj.c "$tmp/tj.a.wav" "$tmp/tj.m.wav"
"${SOX[@]}" "$tmp/tj.c.wav" "$tmp/tj.d.wav" fade q 0.002 0.12 0.08 pad 0 0.06
tone tj.p 0.08 sine 420-1100
"${SOX[@]}" "$tmp/tj.p.wav" "$tmp/tj.q.wav" fade q 0.003 0.08 0.05 vol 0.8
"${SOX[@]}" "$tmp/tj.d.wav" "$tmp/tj.q.wav" "$tmp/tj.wav"
finish "$tmp/tj.wav" treat_jar fade q 0.002 0 0.03

# ---------------------------------------------------------------- places
# Sitting down on something soft: a muffled cushion puff.
tone cu.n 0.35 pinknoise
"${SOX[@]}" "$tmp/cu.n.wav" "$tmp/cu.a.wav" lowpass 600 highpass 90
tone cu.b 0.2 sine 180-110
mix cu "$tmp/cu.a.wav" "$tmp/cu.b.wav"
finish "$tmp/cu.wav" cushion fade h 0.02 0.35 0.22

# Sitting down on wood: a small round tock.
tone tk.a 0.12 sine 620-480
tone tk.b 0.12 sine 930-760
"${SOX[@]}" -m -v 0.7 "$tmp/tk.a.wav" -v 0.3 "$tmp/tk.b.wav" "$tmp/tk.wav"
finish "$tmp/tk.wav" tock fade q 0.002 0.12 0.1

# Lying down to sleep: a slow, soft falling hum.
bell sn1 659.3 0.5
bell sn2 523.3 0.5
bell sn3 392.0 0.8
mix snooze "$tmp/sn1.wav" "$(at sn2 0.22)" "$(at sn3 0.44)"
finish "$tmp/snooze.wav" snooze lowpass 2500 fade q 0.01 0 0.4

# ---------------------------------------------------------------- kitchen
# Scooping ice cream: a soft scrape, then a round little plop.
tone sc.n 0.22 pinknoise
"${SOX[@]}" "$tmp/sc.n.wav" "$tmp/sc.a.wav" bandpass 900 1.2q fade q 0.02 0.22 0.1 vol 0.5
tone sc.p 0.12 sine 520-260
"${SOX[@]}" "$tmp/sc.p.wav" "$tmp/sc.b.wav" fade q 0.004 0.12 0.08
mix scoop "$tmp/sc.a.wav" "$(at sc.b 0.16)"
finish "$tmp/scoop.wav" scoop fade q 0.005 0 0.05

# A ball lands on the cone: a soft, squashy boop.
tone bo 0.16 sine 330-440
finish "$tmp/bo.wav" ball_plop fade q 0.005 0.16 0.1

# Cutting cake: a short soft swish down through it.
tone ct.n 0.3 pinknoise
"${SOX[@]}" "$tmp/ct.n.wav" "$tmp/ct.wav" bandpass 2200 0.8q fade h 0.05 0.3 0.15 bend 0,-500,0.25
finish "$tmp/ct.wav" cake_cut lowpass 4000

# Turning a stove knob: a clicky tick, then the burner's soft whoomp.
tone kn.a 0.03 square 1800
"${SOX[@]}" "$tmp/kn.a.wav" "$tmp/kn.b.wav" fade q 0.001 0.03 0.02 vol 0.4
tone kn.w 0.35 brownnoise
"${SOX[@]}" "$tmp/kn.w.wav" "$tmp/kn.c.wav" lowpass 500 fade q 0.08 0.35 0.2
mix knob "$tmp/kn.b.wav" "$(at kn.c 0.05)"
finish "$tmp/knob.wav" knob

# A kettle on the boil: bubbling under a gentle, rounded whistle (loops).
tone kb.n 2 brownnoise
"${SOX[@]}" "$tmp/kb.n.wav" "$tmp/kb.a.wav" lowpass 700 tremolo 11 80 vol 0.6
tone kb.w 2 sine 1250 synth 2 sine fmod 5
"${SOX[@]}" "$tmp/kb.w.wav" "$tmp/kb.b.wav" tremolo 0.5 40 vol 0.25
mix kb "$tmp/kb.a.wav" "$tmp/kb.b.wav"
finish "$tmp/kb.wav" kettle_boil lowpass 3000 fade q 0.05 2 0.05

# Coffee brewing: a warm gurgle with a little drip at the end.
tone cf.n 1.1 brownnoise
"${SOX[@]}" "$tmp/cf.n.wav" "$tmp/cf.a.wav" lowpass 900 tremolo 7 90 fade q 0.1 1.1 0.3
bell cf.d 880 0.25
mix cf "$tmp/cf.a.wav" "$(at cf.d 0.95)"
finish "$tmp/cf.wav" coffee_brew

# Shaking salt or pepper: a tiny dry rattle (loops while shaken).
tone sh.n 0.5 whitenoise
"${SOX[@]}" "$tmp/sh.n.wav" "$tmp/sh.a.wav" highpass 2500 tremolo 16 100 vol 0.5
finish "$tmp/sh.a.wav" shake lowpass 6500 fade q 0.01 0.5 0.01
# ---------------------------------------------------------------- bathroom
# Flushing: a rushing swirl that gurgles down and away.
tone fl.n 1.6 pinknoise
"${SOX[@]}" "$tmp/fl.n.wav" "$tmp/fl.a.wav" bandpass 900 0.8q tremolo 6 35
tone fl.g 1.6 sine 520-140 synth 1.6 sine amod 11
"${SOX[@]}" "$tmp/fl.g.wav" "$tmp/fl.b.wav" vol 0.4
mix fl "$tmp/fl.a.wav" "$tmp/fl.b.wav"
finish "$tmp/fl.wav" flush lowpass 3200 fade h 0.08 1.6 0.8
# A silly little toot: a low buzzy wobble that trails off.
tone ft.a 0.45 sawtooth 150-95 synth 0.45 sine fmod 28
"${SOX[@]}" "$tmp/ft.a.wav" "$tmp/ft.b.wav" lowpass 700 tremolo 22 60
finish "$tmp/ft.b.wav" toot fade q 0.02 0.45 0.2
# The toilet lid: a round plastic clack, higher going up than coming down.
for pair in "lid_open 700-560" "lid_close 520-380"; do
  set -- $pair
  tone "$1.a" 0.09 sine "$2"
  tone "$1.n" 0.05 brownnoise
  "${SOX[@]}" "$tmp/$1.n.wav" "$tmp/$1.m.wav" lowpass 900 fade q 0.002 0 0.04 vol 0.5
  mix "$1" "$tmp/$1.a.wav" "$tmp/$1.m.wav"
  finish "$tmp/$1.wav" "$1" fade q 0.002 0.09 0.07
done
# Tearing a piece of paper off the roll: a short soft rip.
tone tr.n 0.28 whitenoise
"${SOX[@]}" "$tmp/tr.n.wav" "$tmp/tr.a.wav" bandpass 2600 1.2q tremolo 55 80 lowpass 5000
finish "$tmp/tr.a.wav" tear fade q 0.01 0.28 0.12
# Running water, for the shower and the taps: a gentle hiss that loops.
tone sh.n 2 pinknoise
"${SOX[@]}" "$tmp/sh.n.wav" "$tmp/sh.a.wav" bandpass 1500 0.7q tremolo 3 12
finish "$tmp/sh.a.wav" shower lowpass 4500 fade h 0.05 2 0.05
tone tap.n 1.5 pinknoise
"${SOX[@]}" "$tmp/tap.n.wav" "$tmp/tap.a.wav" bandpass 1100 1.2q tremolo 7 20
finish "$tmp/tap.a.wav" tap_run lowpass 3800 fade h 0.05 1.5 0.05
# Shampoo lathering: soft bubbly squelches.
notes=(420 560 480 640 520)
parts=()
for k in 0 1 2 3 4; do
  tone sq$k 0.16 sine "${notes[$k]}-$(( notes[k] + 260 ))"
  "${SOX[@]}" "$tmp/sq$k.wav" "$tmp/sq$k.f.wav" tremolo 30 50 fade q 0.01 0.16 0.08 pad 0 0.06
  parts+=("$tmp/sq$k.f.wav")
done
"${SOX[@]}" "${parts[@]}" "$tmp/sq.wav"
finish "$tmp/sq.wav" lather fade q 0.01 0 0.1
# Brushing teeth: a quick scrub-scrub.
tone br.n 0.5 pinknoise
"${SOX[@]}" "$tmp/br.n.wav" "$tmp/br.a.wav" bandpass 3000 1.5q tremolo 8 95 lowpass 6000
finish "$tmp/br.a.wav" brush fade q 0.02 0.5 0.08
# Snoring while asleep: a slow breath in, a soft rumble out, then a rest (loops).
tone sr.n 0.9 brownnoise
"${SOX[@]}" "$tmp/sr.n.wav" "$tmp/sr.a.wav" lowpass 420 highpass 60 fade h 0.35 0.9 0.4 vol 0.7
tone sr.b 0.9 sine 95-80 synth 0.9 sine amod 22
"${SOX[@]}" "$tmp/sr.b.wav" "$tmp/sr.c.wav" fade h 0.3 0.9 0.45 vol 0.5
mix sr.d "$tmp/sr.a.wav" "$tmp/sr.c.wav"
"${SOX[@]}" "$tmp/sr.d.wav" "$tmp/sr.wav" pad 0 0.9
finish "$tmp/sr.wav" snore
# Down the slide: a happy whistle falling from high to low.
tone sl.a 0.9 sine 1300-520 synth 0.9 sine fmod 7
tone sl.n 0.9 pinknoise
"${SOX[@]}" "$tmp/sl.n.wav" "$tmp/sl.c.wav" highpass 400 lowpass 1800 vol 0.25
mix sl "$tmp/sl.a.wav" "$tmp/sl.c.wav"
finish "$tmp/sl.wav" slide fade q 0.02 0.9 0.3
# A trampoline bounce: a springy sweep up with a little wobble.
tone bo 0.3 sine 160:420 synth 0.3 sine fmod 14
finish "$tmp/bo.wav" boing fade q 0.004 0.3 0.16

# ---------------------------------------------------------------- menu
# Rewind: a quick tape-spool warble sweeping down, for putting the house back.
tone rw.a 0.7 sine 1400-300 synth 0.7 sine fmod 18
tone rw.b 0.7 pinknoise
"${SOX[@]}" "$tmp/rw.b.wav" "$tmp/rw.c.wav" bandpass 1800 2q vol 0.3
mix rw "$tmp/rw.a.wav" "$tmp/rw.c.wav"
finish "$tmp/rw.wav" rewind fade q 0.01 0.7 0.2

# The in-game menu's music: a soft music-box tune that loops (8 notes, 3.2 s).
parts=()
k=0
for f in 523.3 659.3 784.0 659.3 587.3 698.5 880.0 698.5; do
  bell mm$k "$f" 0.4
  parts+=("$tmp/mm$k.wav")
  k=$((k + 1))
done
"${SOX[@]}" "${parts[@]}" "$tmp/mm.wav"
finish "$tmp/mm.wav" menu_music lowpass 3000

# ---------------------------------------------------------------- television, remote, radio
# The television coming on: a soft rising bloop over a short warm hum.
tone tvo.a 0.28 sine 320-760
tone tvo.b 0.28 sine 120
"${SOX[@]}" "$tmp/tvo.b.wav" "$tmp/tvo.c.wav" vol 0.4
mix tv_on "$tmp/tvo.a.wav" "$tmp/tvo.c.wav"
finish "$tmp/tv_on.wav" tv_on fade q 0.005 0.28 0.12

# A disc sliding into the player: a little whirr, then two bright notes.
tone dsc.n 0.45 brownnoise
"${SOX[@]}" "$tmp/dsc.n.wav" "$tmp/dsc.a.wav" bandpass 700 1.5q tremolo 30 70 fade q 0.05 0.45 0.15
bell dsc1 880.0 0.3
bell dsc2 1318.5 0.4
mix disc_in "$tmp/dsc.a.wav" "$(at dsc1 0.35)" "$(at dsc2 0.45)"
finish "$tmp/disc_in.wav" disc_in fade q 0.005 0 0.15

# The toy helicopter's rotor: a soft whup-whup that loops while it flies.
tone hf.n 2 brownnoise
"${SOX[@]}" "$tmp/hf.n.wav" "$tmp/hf.a.wav" lowpass 900 tremolo 12 90
tone hf.b 2 sine 140 synth 2 sine amod 12
"${SOX[@]}" "$tmp/hf.b.wav" "$tmp/hf.c.wav" vol 0.5
mix heli_fly "$tmp/hf.a.wav" "$tmp/hf.c.wav"
finish "$tmp/heli_fly.wav" heli_fly lowpass 2500 fade q 0.02 2 0.02

# Take-off: a whistle swooping up; landing: a swoop down and a soft plop.
tone hto 0.6 sine 260-900 synth 0.6 sine fmod 9
finish "$tmp/hto.wav" heli_takeoff fade q 0.02 0.6 0.2
tone hla.a 0.5 sine 800-240 synth 0.5 sine fmod 9
tone hla.b 0.16 sine 260-120
"${SOX[@]}" "$tmp/hla.a.wav" "$tmp/hla.b.wav" "$tmp/hla.wav"
finish "$tmp/hla.wav" heli_land fade q 0.01 0.66 0.1

# The radio switching on: a knob click and a moment of gentle tuning hiss.
tone ro.c 0.03 sine 900-500
tone ro.n 0.9 pinknoise
"${SOX[@]}" "$tmp/ro.n.wav" "$tmp/ro.a.wav" bandpass 2200 1q vol 0.35 fade h 0.1 0.9 0.4
tone ro.w 0.9 sine 600-1500
"${SOX[@]}" "$tmp/ro.w.wav" "$tmp/ro.b.wav" vol 0.25 fade h 0.2 0.9 0.4
mix ro "$tmp/ro.c.wav" "$(at ro.a 0.04)" "$(at ro.b 0.04)"
finish "$tmp/ro.wav" radio_on lowpass 4000

# The radio's three stations, each a tune of its own that loops:
# a bright music-box waltz, a bouncy plucked march and a slow humming lullaby.
parts=()
k=0
for f in 784.0 987.8 1174.7 987.8 880.0 1046.5 1318.5 1046.5 987.8 1174.7 1568.0 1174.7 1046.5 880.0 784.0 784.0; do
  bell r1n$k "$f" 0.3
  parts+=("$tmp/r1n$k.wav")
  k=$((k + 1))
done
"${SOX[@]}" "${parts[@]}" "$tmp/r1.wav"
finish "$tmp/r1.wav" radio_station_1 lowpass 3500

parts=()
k=0
for f in 392.0 523.3 392.0 659.3 440.0 587.3 440.0 698.5 392.0 523.3 659.3 784.0 698.5 587.3 493.9 523.3; do
  "${SOX[@]}" -n "${TMPFMT[@]}" "$tmp/r2n$k.a.wav" synth 0.25 pluck "$f" vol 0.5
  "${SOX[@]}" -n "${TMPFMT[@]}" "$tmp/r2n$k.b.wav" synth 0.25 sine "$(awk -v f="$f" 'BEGIN{print f/2}')" vol 0.25
  "${SOX[@]}" -m "$tmp/r2n$k.a.wav" "$tmp/r2n$k.b.wav" "$tmp/r2n$k.wav" fade q 0.005 0.25 0.08
  parts+=("$tmp/r2n$k.wav")
  k=$((k + 1))
done
"${SOX[@]}" "${parts[@]}" "$tmp/r2.wav"
finish "$tmp/r2.wav" radio_station_2 lowpass 3000

parts=()
k=0
for f in 329.6 392.0 440.0 392.0 329.6 293.7 261.6 293.7; do
  "${SOX[@]}" -n "${TMPFMT[@]}" "$tmp/r3n$k.wav" synth 0.7 triangle "$f" synth 0.7 sine amod 5 vol 0.5 fade q 0.08 0.7 0.25
  parts+=("$tmp/r3n$k.wav")
  k=$((k + 1))
done
"${SOX[@]}" "${parts[@]}" "$tmp/r3.wav"
finish "$tmp/r3.wav" radio_station_3 lowpass 2000

# ---------------------------------------------------------------- lights, curtains, clock
# Light switch: a small two-part snap, up for on and down for off.
tone sw_on 0.05 sine 700-1100
finish "$tmp/sw_on.wav" switch_on fade q 0.002 0 0.035
tone sw_off 0.05 sine 900-560
finish "$tmp/sw_off.wav" switch_off fade q 0.002 0 0.035

# Curtain: a soft cloth swish, band-passed noise that swells and fades.
tone cu.n 0.45 brownnoise
"${SOX[@]}" "$tmp/cu.n.wav" "$tmp/cu.a.wav" highpass 300 lowpass 1800
finish "$tmp/cu.a.wav" curtain fade h 0.15 0.45 0.25

# Alarm clock: a quick, friendly trill of two little bells, twice over.
parts=()
for k in $(seq 0 15); do
  if (( k % 2 == 0 )); then f=1760; else f=1975.5; fi
  bell al$k "$f" 0.12
  parts+=("$(at al$k "$(awk -v k=$k 'BEGIN{print (k < 8 ? k : k + 3) * 0.07}')")")
done
mix alarm_ring "${parts[@]}"
finish "$tmp/alarm_ring.wav" alarm_ring fade q 0.003 0 0.12

# ---------------------------------------------------------------- toys and garden
# Toy drum: a round, low boom that drops in pitch, with a soft skin slap on top.
tone dr.a 0.35 sine 150-70
tone dr.b 0.05 brownnoise
mix dr "$tmp/dr.a.wav" "$tmp/dr.b.wav"
finish "$tmp/dr.wav" drum fade q 0.002 0.35 0.25

# Bubble machine: a soft fan hum with little pops rising out of it (loops).
tone bu.h 1.6 brownnoise
"${SOX[@]}" "$tmp/bu.h.wav" "$tmp/bu.hl.wav" lowpass 400 vol 0.35
parts=("$tmp/bu.hl.wav")
k=0
for t in 0.1 0.42 0.63 0.95 1.2 1.41; do
  tone bu$k 0.05 sine "$(awk -v k=$k 'BEGIN{print 600 + 90*k}')"-"$(awk -v k=$k 'BEGIN{print 1300 + 90*k}')"
  "${SOX[@]}" "$tmp/bu$k.wav" "$tmp/bu$k.f.wav" fade q 0.003 0.05 0.03
  parts+=("$(at bu$k.f "$t")")
  k=$((k + 1))
done
mix bu "${parts[@]}"
finish "$tmp/bu.wav" bubbles trim 0 1.6

# Bin: the lid's soft clunk as something drops in.
tone bn.a 0.12 sine 320-180
tone bn.b 0.06 pinknoise
mix bn "$tmp/bn.a.wav" "$tmp/bn.b.wav"
finish "$tmp/bn.wav" bin_lid fade q 0.002 0.12 0.08
