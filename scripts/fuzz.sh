#!/usr/bin/env bash
# Builds the libFuzzer target of the Oracle dialect with clang in build-fuzz and runs a bounded pass
# over the seed corpus. Exits non-zero when the fuzzer finds a crash, a hang or a leak; skips (exit 0)
# with a message when clang or libFuzzer is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEN_FUZZ_BUILD_DIR:-$root/build-fuzz}
# The whole script (build included) stays near two minutes unless ORVEN_FUZZ_SECONDS says otherwise.
budget=110
started=$SECONDS

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz: clang not found, skipping the fuzz pass"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz: libFuzzer not available (install libclang-rt-dev), skipping the fuzz pass"
  exit 0
fi

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DORVEN_FUZZ=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target fuzz_dialect translate_corpus -j2

# New inputs go to a working corpus in the build tree; the committed seeds stay as they are.
work="$build/corpus/dialect"
artifacts="$build/artifacts/"
mkdir -p "$work" "$artifacts"
seconds=$((budget - (SECONDS - started)))
if [ "$seconds" -lt 20 ]; then seconds=20; fi
seconds=${ORVEN_FUZZ_SECONDS:-$seconds}
echo "fuzz: running fuzz_dialect for ${seconds}s"
"$build/fuzz/fuzz_dialect" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=4096 \
  -artifact_prefix="$artifacts" -print_final_stats=1 "$work" "$root/fuzz/corpus/dialect"

# Both compilers must translate every input of the corpus alike: an expression whose order of
# evaluation the language leaves open shows up here as a difference (GCC and clang choose differently).
main_build=${ORVEN_BUILD_DIR:-$root/build}
if [ ! -f "$main_build/CMakeCache.txt" ]; then
  echo "fuzz: no main build in $main_build, skipping the comparison of translations"
  exit 0
fi
if ! cmake --build "$main_build" --target translate_corpus -j2 >"$build/translate-main.log" 2>&1; then
  echo "fuzz: the main build has no translate_corpus (tests off?), skipping the comparison of translations"
  exit 0
fi
"$main_build/tests/plantdb/dialect/translate_corpus" "$root/fuzz/corpus/dialect" "$work" >"$build/translations-main.txt"
"$build/fuzz/translate_corpus" "$root/fuzz/corpus/dialect" "$work" >"$build/translations-clang.txt"
if ! cmp -s "$build/translations-main.txt" "$build/translations-clang.txt"; then
  echo "fuzz: the main build and the clang build translate differently:"
  diff "$build/translations-main.txt" "$build/translations-clang.txt" | head -40
  exit 1
fi
echo "fuzz: main and clang builds translate all $(grep -c '^== ' "$build/translations-main.txt") inputs alike"
