#!/usr/bin/env bash
# Builds the project and runs its main job or its tests.
#   tools/build.sh run    release build, then the main job
#   tools/build.sh test   every test: the include and format checks, plain release build,
#                         the same built with clang, ASan + UBSan build, a bounded libFuzzer run (build/fuzz), and the
#                         threading tests under ThreadSanitizer
#   tools/build.sh deps   only install what the build needs
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
jobs=$(nproc 2>/dev/null || echo 4)

# Debian packages the build needs; installed only when missing.
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev libsndfile1-dev clang-format git locales libcairo2-dev
          fonts-dejavu-core libx11-dev x11proto-dev libxtst-dev xvfb xauth libplist-dev libplist-utils)

install_deps() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_build <dir> <build type> <sanitizer> [extra cmake args...]
configure_build() {
  local dir=$1 type=$2 san=$3
  shift 3
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DZVB_SANITIZE="$san" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_main_job() {
  configure_build build/release Release "" -DZVB_BUILD_BENCH=ON
  local out="$top/build/release/out"
  mkdir -p "$out"
  build/release/tools/reverb-render/reverb-render "$@" "$out/impulse-response.wav"
  echo "Rendered $out/impulse-response.wav"
  # The plug-in goes where VST 2.x hosts on Linux look for it, and the same render tool plays
  # an impulse through the installed module with the factory program "Hall 1" (program 14).
  local vst="$HOME/.vst"
  mkdir -p "$vst"
  install -m 0755 build/release/product/Q5TReverb.so "$vst/Q5TReverb.so"
  echo "Installed $vst/Q5TReverb.so"
  build/release/tools/reverb-render/reverb-render --plugin "$vst/Q5TReverb.so" --program 14 \
    "$out/plugin-hall1.wav"
  echo "Rendered $out/plugin-hall1.wav through the plug-in"
  # The editor as a host shows it, drawn headless with "Hall 1" while a -6 dBFS sine plays.
  build/release/tools/editor-render/editor-render --program 14 --sine -6 "$out/editor.png"
}

# Tests labelled x11 need a display: xvfb-run starts a private server for them. They
# fail, not skip, when no display is there.
run_x11_tests() {
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    ctest --test-dir "$1" -L x11 --output-on-failure --no-tests=error
}

run_tests() {
  local rc=0
  # Cheap checks first: includes against the README's dependency table, and formatting.
  tools/check-deps.sh || rc=1
  tools/check-format.sh || rc=1
  configure_build build/release Release "" -DZVB_BUILD_BENCH=ON
  ctest --test-dir build/release -j "$jobs" -LE x11 --output-on-failure || rc=1
  # Dialogs on a real X server: a private Xvfb, one test program at a time.
  run_x11_tests build/release || rc=1
  # The second compiler: the same tree built with clang must build warning-free and pass too.
  CC=clang CXX=clang++ configure_build build/clang Release "" || rc=1
  ctest --test-dir build/clang -j "$jobs" -LE x11 --output-on-failure || rc=1
  # Sanitizer trees: debug information and assertions, but optimised enough that the
  # end-to-end reverb tests run in minutes rather than tens of minutes.
  configure_build build/asan Debug address -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan -j "$jobs" -LE x11 --output-on-failure || rc=1
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_x11_tests build/asan || rc=1
  # Every parser of outside bytes and every sequence of host or editor calls has a fuzz
  # target; they run side by side for a bounded time each.
  tools/fuzz/run.sh "${ZVB_FUZZ_SECONDS:-60}" || rc=1
  # ThreadSanitizer runs only the threading tests, so only their programs (and what they
  # depend on) are built.
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZVB_SANITIZE=thread \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" >/dev/null
  local threading
  mapfile -t threading < <(ctest --test-dir build/tsan -N -L threading | sed -n 's/^ *Test *#[0-9]*: *//p')
  [ ${#threading[@]} -gt 0 ] || { echo "No threading tests found." >&2; rc=1; }
  cmake --build build/tsan -j "$jobs" --target "${threading[@]}" || rc=1
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build/tsan -j "$jobs" -L threading --output-on-failure --no-tests=error || rc=1
  [ $rc -eq 0 ] && echo "All tests passed." || echo "Some tests FAILED."
  return $rc
}

cmd=${1:-test}
shift || true
install_deps
case "$cmd" in
  run) run_main_job "$@" ;;
  test) run_tests ;;
  deps) ;;
  *) echo "usage: tools/build.sh run|test|deps" >&2; exit 2 ;;
esac
