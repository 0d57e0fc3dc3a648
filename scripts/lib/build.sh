# Build trees of every kind, configured one way (sourced, not run). Each script that builds
# calls ff_configure and ff_build instead of writing CMake's arguments itself, so the kinds
# and the environment mean the same everywhere:
#   FF_WERROR=1 (CI sets CI=1, which does the same)  warnings are errors
#   FF_UNITY=1 (CI)   merged translation units: a clean build in about a third less time
#   FF_JOBS=N         compile jobs (default: the machine's cores)
# Kinds, each in build/<kind>:
#   release  optimised with debug information (the tests, the benchmarks, the programs)
#   debug    unoptimised
#   asan     unoptimised with AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz     clang, -O1, the libFuzzer targets; everything instrumented and sanitized; no
#            windowed program or benchmarks
#   arm64    64-bit ARM with Debian's cross compiler; no windowed program or benchmarks
# Usage: ff_configure KIND [CMAKE ARGUMENTS...]   ff_build KIND [TARGET...]

ff_build_kinds="release debug asan fuzz arm64"

ff_build_dir() { echo "build/$1"; }

ff_jobs() { echo "${FF_JOBS:-$(nproc)}"; }

ff_configure() {
  local kind="$1"; shift
  local args=() env=()
  case "$kind" in
    release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    debug)   args=(-DCMAKE_BUILD_TYPE=Debug) ;;
    asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DFF_SANITIZE=ON) ;;
    fuzz)    env=(CC=clang CXX=clang++)
             args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" -DFF_FUZZ=ON
                   -DFF_BUILD_APP=OFF -DFF_BUILD_BENCH=OFF) ;;
    arm64)   args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/aarch64-linux-gnu.cmake"
                   -DFF_BUILD_APP=OFF -DFF_BUILD_BENCH=OFF) ;;
    *) echo "unknown build kind '$kind' ($ff_build_kinds)" >&2; return 2 ;;
  esac
  args+=(-DFF_WERROR="$([ -n "${CI:-}" ] || [ -n "${FF_WERROR:-}" ] && echo ON || echo OFF)")
  args+=(-DFF_UNITY="$([ -n "${FF_UNITY:-}" ] && echo ON || echo OFF)")
  env "${env[@]}" cmake -S . -B "$(ff_build_dir "$kind")" -G Ninja "${args[@]}" "$@" >/dev/null
}

ff_build() {
  local kind="$1"; shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$(ff_build_dir "$kind")" -j "$(ff_jobs)" "${targets[@]}"
}

# The sanitizers' settings for running what an asan or fuzz tree built: leaks are findings,
# the first fault stops the program with its stack. --fuzz: an allocation the fuzzer's limit
# refuses returns null rather than aborting (libFuzzer reports it as a finding itself).
ff_sanitizer_env() {
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${1:+:allocator_may_return_null=1}"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

# "== NAME == (at N s)": a long script's stage, with how long the script had run when it
# began, so slow stages show in a log.
ff_stage() { echo "== $1 == (at ${SECONDS} s)"; }
