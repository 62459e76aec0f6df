#!/usr/bin/env bash
# The readability ratchet (scripts/tidy.sh) on a scratch repository of its own: a file with
# two functions above the limits of .clang-tidy (one too long, one too tangled) and two
# small ones is committed on main, then each case commits one edit on a branch and runs
# the ratchet against main.  An edit anywhere in a function above a limit, from the line
# where its definition begins to its closing brace, deleted lines included, must fail the
# check and name the function; edits elsewhere, or in a function under the limits, pass; a
# file clang cannot parse fails it, named.
#   bash scripts/tests/tidy_ratchet_test.sh <scratch folder>
# Exits 77 (skipped) where clang-tidy, clang-check or python3 is missing, but fails there
# under the test command (EYEWALL_TIDY_REQUIRED=1), which installs them.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:?usage: tidy_ratchet_test.sh <scratch folder>}
for tool in clang-tidy clang-check python3 git; do
  if ! command -v $tool >/dev/null; then
    if [[ ${EYEWALL_TIDY_REQUIRED:-0} == 1 ]]; then
      echo "tidy_ratchet_test: $tool is not installed, and the test command requires it"
      exit 1
    fi
    echo "tidy_ratchet_test: $tool is not installed: skipped"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work/scripts" "$work/lib" "$work/build"
cd "$work"
cp "$source_dir/scripts/tidy.sh" "$source_dir/scripts/function_extent.py" scripts/
cp "$source_dir/.clang-tidy" .
git() { command git -c user.name=ratchet -c user.email=ratchet@test.local -c commit.gpgsign=false "$@"; }

# lib/ratchet.cpp; "@name" comments mark the lines the cases edit.
{
  echo '// Functions for the ratchet to judge.'
  echo 'static int'
  echo 'long_one(int x) {  // @long-name'
  for ((q = 1; q <= 160; ++q)); do
    if ((q == 80)); then echo "    x += $q;  // @long-delete"; else echo "    x += $q;"; fi
  done
  echo '    return x;  // @long-last'
  echo '}'
  echo '// between @between'
  echo ''
  echo 'int tangled(int a) {  // @tangled-name'
  echo '    const char* close = "}}";  // "}": braces in strings and comments are no ends'
  echo "    int r = close[0] + '}';"
  for ((q = 1; q <= 9; ++q)); do printf '%*sif (a > %d) {\n' $((4 * q)) '' "$q"; done
  echo '                                        r += a;  // @tangled-body'
  for ((q = 9; q >= 1; --q)); do printf '%*s}\n' $((4 * q)) ''; done
  echo '    return r;'
  echo '}  // @tangled-close'
  echo '// after tangled @after-tangled'
  echo 'int small(int a) {'
  echo '    return a + 1;  // @small-body'
  echo '}'
  echo 'int use(int a) { return long_one(a) + tangled(a) + small(a); }'
} >lib/ratchet.cpp
printf '[{"directory": "%s", "file": "%s/lib/ratchet.cpp", "command": "clang++ -std=c++20 -c lib/ratchet.cpp -o /dev/null"}]\n' \
  "$work" "$work" >build/compile_commands.json
echo build/ >.gitignore
git init -q -b main .
git add -A
git commit -q -m "the functions"

# Each case: name | edit (a sed script on lib/ratchet.cpp) | expected status | what the
# output must hold (for a failure, the only function it names).
cases=(
  "a line of the long body changed|/@long-delete/s/\$/ \/\/ edited/|1|function 'long_one'"
  "a line of the long body deleted|/@long-delete/d|1|function 'long_one'"
  "a line inserted into the long body|/@long-delete/a\\    x += 1000;|1|function 'long_one'"
  "the line before the closing brace changed|/@long-last/s/\$/ \/\/ edited/|1|function 'long_one'"
  "the return type's line changed|2s/\$/  \/\/ edited/|1|function 'long_one'"
  "the line of the name changed|/@long-name/s/\$/ edited/|1|function 'long_one'"
  "a line after braces in strings and comments|/@tangled-body/s/\$/ \/\/ edited/|1|function 'tangled'"
  "the closing brace's line changed|/@tangled-close/s/\$/ edited/|1|function 'tangled'"
  "functions above the limits unchanged, a line between them changed|/@between/s/\$/ edited/|0|"
  "the line after a closing brace deleted|/@after-tangled/d|0|"
  "a function under the limits changed|/@small-body/s/a + 1/a + 2/|0|"
  "a file clang cannot parse|/@small-body/s/a + 1/a +/|1|clang-tidy could not analyse lib/ratchet.cpp"
)
failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r title edit expect holds <<<"$c"
  git checkout -q -B edit main
  sed -i "$edit" lib/ratchet.cpp
  if git diff --quiet; then
    echo "FAIL: $title: the edit changed nothing"
    failures=$((failures + 1))
    continue
  fi
  git commit -q -am "$title"
  status=0
  out=$(bash scripts/tidy.sh build 2>&1) || status=$?
  if [[ $status != "$expect" ]]; then
    echo "FAIL: $title: status $status, expected $expect"
    failures=$((failures + 1))
  elif [[ -n $holds ]] && ! grep -qF -- "$holds" <<<"$out"; then
    echo "FAIL: $title: no \"$holds\" in the output"
    failures=$((failures + 1))
  elif [[ $expect == 1 ]] && grep "warning: function '" <<<"$out" | grep -qvF -- "$holds"; then
    echo "FAIL: $title: another function holds"
    failures=$((failures + 1))
  else
    echo "ok: $title"
    continue
  fi
  printf '%s\n' "$out" | sed 's/^/    /'
done
if ((failures > 0)); then
  echo "tidy_ratchet_test: $failures case(s) failed"
  exit 1
fi
echo "tidy_ratchet_test: every case as expected"
