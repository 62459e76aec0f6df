#!/usr/bin/env bash
# The readability ratchet: clang-tidy with .clang-tidy (cognitive complexity at most 40,
# functions of at most 150 lines) on the product .cpp files changed against the merge base
# with main (against HEAD~ on main itself).  A function above a limit fails the check when
# any line of it is new, changed or has lines deleted inside it, from the line where its
# definition begins (template header, return type) to the closing brace of its body; so
# nothing new joins the functions that were above the limits before the ratchet came
# (those are split as their turn comes), and a function above them cannot be rewritten
# without being split.
#
# clang-tidy reports only where a function's name stands.  Its extent comes from clang
# itself: scripts/function_extent.py has clang-check parse the file with its compile
# command and reads the definition's source range from the AST dump, so braces in strings,
# comments, character literals, default arguments, member initialisers or macros cannot
# mislead it.  Where clang gives no range (a function made by a macro), the reported line
# alone decides.  The changes are those of `git diff -U0` against the base, working tree
# included: a hunk of new lines counts where its lines fall inside the extent, a hunk of
# deleted lines only (count 0, after new line L) where L lies from the first line to the
# line before the closing brace.
#   bash scripts/tidy.sh [build dir with compile_commands.json]   default build/test
#   bash scripts/tidy.sh --all [build dir]   every function above the limits, listed only
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
if [[ ${1:-} == --all ]]; then all=1; shift; fi
build=${1:-build/test}
# By hand a missing tool or build skips the check; the test command, which installs the
# tools and builds first, sets EYEWALL_TIDY_REQUIRED=1, and there it fails instead.
skip() {
  if [[ ${EYEWALL_TIDY_REQUIRED:-0} == 1 ]]; then
    echo "tidy.sh: $1: the readability check cannot run"
    exit 1
  fi
  echo "tidy.sh: $1: readability check skipped"
  exit 0
}
for tool in clang-tidy clang-check python3 git; do
  if ! command -v $tool >/dev/null; then
    skip "$tool is not installed (scripts/install.sh installs clang-tidy, clang-tools, python3 and git)"
  fi
done
if [[ ! -f $build/compile_commands.json ]]; then
  skip "no $build/compile_commands.json"
fi

product() { grep -E '\.cpp$' | grep -Ev '(^|/)(tests|bench|fuzz)/|^test_support/|^build/' || true; }
base=""
if ((all)); then
  mapfile -t files < <(git ls-files '*.cpp' | product)
else
  base=$(git merge-base HEAD main 2>/dev/null || true)
  if [[ -z $base || $base == "$(git rev-parse HEAD)" ]]; then
    base=$(git rev-parse -q --verify HEAD~ 2>/dev/null || true)
  fi
  if [[ -z $base ]]; then echo "tidy.sh: no commit to compare with: readability check skipped"; exit 0; fi
  mapfile -t files < <({ git diff --name-only --diff-filter=AMR "$base" --;
                          git ls-files --others --exclude-standard; } | product | sort -u)
fi
if ((${#files[@]} == 0)); then echo "tidy.sh: no product file changed"; exit 0; fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# A file clang-tidy cannot analyse (it does not compile, or its compile command cannot be
# run) is named, not passed over: its functions would go unjudged.
printf '%s\n' "${files[@]}" |
  xargs -P "${TIDY_JOBS:-4}" -n 1 sh -c \
    'clang-tidy -p "$0" --quiet "$1" 2>/dev/null || echo "tidy.sh: clang-tidy could not analyse $1"' \
    "$build" >"$out" || true
mapfile -t unanalysed < <(grep -E "^tidy.sh: clang-tidy could not analyse " "$out" | sort)
# "<file>:<line>:<col>: warning: function '<name>' has cognitive complexity of 52 ..." and
# "... warning: function '<name>' exceeds recommended size/complexity thresholds"
mapfile -t found < <(grep -E "^[^:]+:[0-9]+:[0-9]+: warning: function '" "$out" |
                     sed "s|^$PWD/||" | sort -u)
if ((all)); then
  if ((${#found[@]} + ${#unanalysed[@]} == 0)); then
    echo "tidy.sh: no function above the limits in ${#files[@]} product files"
  else
    printf '%s\n' "${found[@]}" "${unanalysed[@]}"
  fi
  exit 0
fi

# The hunks of each file since the base, "start count" on the new side (count 0: lines
# deleted after line start).
hunks() { git diff -U0 "$base" -- "$1" | sed -nE 's/^@@ -[0-9,]+ \+([0-9]+)(,([0-9]+))? @@.*/\1 \3/p'; }
# touches <first> <last>: whether a hunk on standard input falls inside lines first..last.
touches() {
  local start count
  while read -r start count; do
    count=${count:-1}
    if ((count == 0)); then
      if ((start >= $1 && start < $2)); then return 0; fi
    elif ((start <= $2 && start + count - 1 >= $1)); then
      return 0
    fi
  done
  return 1
}
bad=()
declare -A extent=() parsed=()
for w in "${found[@]}"; do
  file=${w%%:*}
  if ! git ls-files --error-unmatch "$file" >/dev/null 2>&1; then bad+=("$w"); continue; fi
  changes=$(hunks "$file")
  [[ -n $changes ]] || continue
  rest=${w#*:}
  line=${rest%%:*}
  rest=${rest#*:}
  col=${rest%%:*}
  name=$(sed -E "s/^[^']*'([^']*)'.*/\1/" <<<"$w")
  if [[ -z ${parsed[$file]:-} ]]; then
    # One parse per file and name: every function of the file above a limit at once.
    parsed[$file]=1
    mapfile -t places < <(printf '%s\n' "${found[@]}" | awk -F: -v f="$file" '$1 == f' |
      sed -nE "s/^[^:]+:([0-9]+):([0-9]+): warning: function '([^']*)'.*/\1:\2:\3/p" | sort -u)
    while read -r at first last; do
      extent[$file:$at]="$first $last"
    done < <(python3 scripts/function_extent.py "$build" "$file" "${places[@]}")
  fi
  read -r first last <<<"${extent[$file:$line:$col]:-- -}"
  if [[ $first == - ]]; then
    echo "tidy.sh: no definition of '$name' found at $file:$line:$col; judged by that line alone"
    first=$line last=$line
  fi
  ((first <= line)) || first=$line
  ((last >= line)) || last=$line
  if touches "$first" "$last" <<<"$changes"; then bad+=("$w"); fi
done
echo "tidy.sh: ${#files[@]} changed product files checked"
if ((${#unanalysed[@]} > 0)); then
  printf '%s\n' "${unanalysed[@]}"
  status=1
fi
if ((${#bad[@]} > 0)); then
  echo "tidy.sh: new or changed functions above the readability limits of .clang-tidy (split them):"
  printf '  %s\n' "${bad[@]}"
  status=1
fi
exit "${status:-0}"
