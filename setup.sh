#!/usr/bin/env bash
# Installs what the game needs, builds it and runs it, its tests or its benchmarks.
#   ./setup.sh run [ARGS...]   build and open the game (ARGS go to build/playhouse)
#   ./setup.sh test            build and run every test, normal and sanitizer builds,
#                              then each fuzz target for 30 seconds on its corpus
#   ./setup.sh fuzz [SECONDS]  build the fuzz targets and run each for SECONDS (600)
#   ./setup.sh bench           build and run the benchmarks
#   ./setup.sh                 only install the packages
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  librsvg2-bin libgtest-dev googletest libbenchmark-dev nlohmann-json3-dev
  libsqlite3-dev zlib1g-dev fonts-dejavu-core fonts-wqy-microhei sox python3
  clang libclang-rt-14-dev
  libpugixml-dev libcurl4-openssl-dev
)

install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    # dpkg -s also succeeds for removed-but-configured packages, so check the status line.
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "setup: installing ${missing[*]}"
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

ncpu() { nproc 2>/dev/null || echo 2; }

# build DIR CMAKE_ARGS...: configure and build one tree. Each step checks its
# own status because `set -e` does not apply inside an `if` condition.
build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" || return 1
  cmake --build "$dir" -j"$(ncpu)" || return 1
  if [[ ! -x "$dir/playhouse" ]]; then
    echo "setup: $dir/playhouse was not built" >&2
    return 1
  fi
}

run_tests() {
  local dir=$1
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$(ncpu)"
}

# The family's templates are written by a script from the pictures' anchor
# points; the committed ones must be what the script writes today.
check_family_templates() {
  local out rc=0 f
  out=$(mktemp -d)
  if ! python3 assets/templates/make_family.py --out "$out" >/dev/null; then
    echo "setup: assets/templates/make_family.py failed" >&2
    rm -rf "$out"
    return 1
  fi
  for f in "$out"/*.json; do
    if ! cmp -s "$f" "assets/templates/$(basename "$f")"; then
      echo "setup: assets/templates/$(basename "$f") differs from what make_family.py writes; run it and commit" >&2
      rc=1
    fi
  done
  rm -rf "$out"
  return "$rc"
}

# ---------------------------------------------------------------- fuzzing
# The targets are fuzz/<name>.cpp (words to try in fuzz/<name>.dict), built in
# build-fuzz with clang; each runs on tests/fuzz/<name>/ (the kept corpus)
# plus build-fuzz/corpus/<name>/ (what runs found, kept between runs). Crashing inputs land in
# build-fuzz/artifacts/<name>/; inputs that crash in code being mended
# elsewhere wait in tests/fuzz/known/<name>/ and are only reported.
fuzz_targets() {
  local f
  for f in fuzz/*.cpp; do basename "$f" .cpp; done
}

build_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLAYHOUSE_FUZZ=ON || return 1
  cmake --build build-fuzz -j"$(ncpu)" --target playhouse_fuzzers || return 1
}

# run_fuzzers SECONDS MODE: every target at once for SECONDS. MODE "check"
# stops a target at its first crash and fails; "explore" goes on past crashes
# and timeouts, keeping each as an artifact.
run_fuzzers() {
  local seconds=$1 mode=$2 name status=0
  local -A pids=()
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  for name in $(fuzz_targets); do
    local bin=build-fuzz/fuzz_$name log=build-fuzz/logs/$name.log
    mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts/$name" build-fuzz/logs "tests/fuzz/$name"
    local args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1
                -artifact_prefix="build-fuzz/artifacts/$name/")
    # A target's words (its format's keys and the game's names) speed the search.
    [[ -f fuzz/$name.dict ]] && args+=(-dict="fuzz/$name.dict")
    [[ $mode == explore ]] && args+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    "$bin" "${args[@]}" "build-fuzz/corpus/$name" "tests/fuzz/$name" >"$log" 2>&1 &
    pids[$name]=$!
  done
  for name in "${!pids[@]}"; do
    local log=build-fuzz/logs/$name.log
    if wait "${pids[$name]}"; then
      echo "fuzz $name: $(grep -aE '^#[0-9]+' "$log" | tail -1)"
    else
      echo "fuzz $name: FAILED (log: $log)" >&2
      grep -aE 'ERROR|SUMMARY|fuzz:|Test unit written' "$log" | head -20 >&2
      status=1
    fi
    if [[ $mode == explore ]] && compgen -G "build-fuzz/artifacts/$name/*" >/dev/null; then
      echo "fuzz $name: inputs that crashed or hung are in build-fuzz/artifacts/$name/" >&2
      status=1
    fi
  done
  local known
  for known in tests/fuzz/known/*/*; do
    [[ -f $known ]] || continue
    name=$(basename "$(dirname "$known")")
    # In a subshell, so a crash is not also reported by this shell.
    if (build-fuzz/fuzz_"$name" -timeout=10 "$known") >/dev/null 2>&1; then
      echo "fuzz $name: $known no longer fails; move it into tests/fuzz/$name/"
    else
      echo "fuzz $name: $known still fails (a known fault mended elsewhere)"
    fi
  done
  return "$status"
}

install_packages

case "${1:-}" in
  "")
    ;;
  run)
    shift
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec build/playhouse "$@"
    ;;
  test)
    status=0
    check_family_templates || status=1
    if build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLAYHOUSE_WERROR=ON; then
      run_tests build || status=1
    else
      status=1
    fi
    export ASAN_OPTIONS=detect_leaks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    if build build-asan -DCMAKE_BUILD_TYPE=Debug -DPLAYHOUSE_SANITIZE=ON; then
      run_tests build-asan || status=1
    else
      status=1
    fi
    if build_fuzz; then
      run_fuzzers 30 check || status=1
    else
      status=1
    fi
    if [[ $status -ne 0 ]]; then
      echo "setup: tests FAILED" >&2
    fi
    exit "$status"
    ;;
  bench)
    shift
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [[ ! -x build/playhouse_bench ]]; then
      echo "setup: build/playhouse_bench was not built (no bench/*.cpp?)" >&2
      exit 1
    fi
    exec build/playhouse_bench "$@"
    ;;
  fuzz)
    seconds=${2:-600}
    build_fuzz
    run_fuzzers "$seconds" explore
    ;;
  *)
    echo "usage: $0 [run [ARGS...] | test | bench | fuzz [SECONDS]]" >&2
    exit 2
    ;;
esac
