#!/bin/sh
# The test suites again, in a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer (plus float-cast-overflow, which g++ leaves out
# of "undefined"). Any report, in a test or in a process it starts (the
# platform server, child runs), fails the run.
# SAN_BUILD_DIR picks the build folder (default build-sanitize);
# KV_SAN_SUITES="tst_a tst_b" builds and runs only those suites; arguments
# are passed to ctest.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR="${SAN_BUILD_DIR:-build-sanitize}"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
SAN="-fsanitize=address,undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 and line tables only: the checks need no more, and the build is
# twice as fast as with full optimisation and debug info.
cmake -S . -B "$BUILD_DIR" -G Ninja $LAUNCHER \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS=$SAN" "-DCMAKE_C_FLAGS=$SAN" \
  "-DCMAKE_EXE_LINKER_FLAGS=$SAN" "-DCMAKE_SHARED_LINKER_FLAGS=$SAN" "-DCMAKE_MODULE_LINKER_FLAGS=$SAN" >/dev/null
# The suites and what they start; the benchmarks are not run here.
if [ -n "$KV_SAN_SUITES" ]; then
  TARGETS="$KV_SAN_SUITES"
  set -- -R "^($(echo $KV_SAN_SUITES | tr ' ' '|'))\$" "$@"
else
  TARGETS=$(cd "$BUILD_DIR" && ctest -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *//p')
fi
cmake --build "$BUILD_DIR" --target $TARGETS

REPORTS="$BUILD_DIR/sanitizer-reports"
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
# Address and leak reports go to files, so one in a child process (the
# platform server, a child run) is not lost; undefined behaviour aborts the
# process with its report on stderr (UBSan writes no file beside ASan).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_odr_violation=2:detect_stack_use_after_return=0:log_path=$REPORTS/asan"
export LSAN_OPTIONS="suppressions=$ROOT/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$REPORTS/ubsan"
status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j2 "$@") || status=$?
if [ -n "$(ls -A "$REPORTS")" ]; then
  echo "sanitizers: reports written:" >&2
  for f in "$REPORTS"/*; do
    echo "==== $f" >&2
    cat "$f" >&2
  done
  status=1
fi
[ "$status" -eq 0 ] && echo "sanitizers: no reports"
exit $status
