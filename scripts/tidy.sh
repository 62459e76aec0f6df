#!/usr/bin/env bash
# The readability ratchet: clang-tidy with .clang-tidy (cognitive complexity at most 40,
# functions of at most 150 lines) on the product .cpp files changed against the merge base
# with main (against HEAD~ on main itself).  A function above a limit fails the check when
# the line that opens it is new or changed, so nothing new joins the functions that were
# above the limits before the ratchet came (those are split as their turn comes).
#   bash scripts/tidy.sh [build dir with compile_commands.json]   default build/test
#   bash scripts/tidy.sh --all [build dir]   every function above the limits, listed only
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
if [[ ${1:-} == --all ]]; then all=1; shift; fi
build=${1:-build/test}
if ! command -v clang-tidy >/dev/null; then
  echo "tidy.sh: clang-tidy is not installed (scripts/install.sh installs it): readability check skipped"
  exit 0
fi
if [[ ! -f $build/compile_commands.json ]]; then
  echo "tidy.sh: no $build/compile_commands.json: readability check skipped"
  exit 0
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
printf '%s\n' "${files[@]}" |
  xargs -P "${TIDY_JOBS:-4}" -n 2 clang-tidy -p "$build" --quiet 2>/dev/null >"$out" || true
# "<file>:<line>:<col>: warning: function '<name>' has cognitive complexity of 52 ..." and
# "... warning: function '<name>' exceeds recommended size/complexity thresholds"
mapfile -t found < <(grep -E "^[^:]+:[0-9]+:[0-9]+: warning: function '" "$out" |
                     sed "s|^$PWD/||" | sort -u)
if ((all)); then printf '%s\n' "${found[@]}"; exit 0; fi

# The lines each file gained or changed since the base.
changed() { git diff -U0 "$base" -- "$1" | sed -nE 's/^@@ -[0-9,]+ \+([0-9]+)(,([0-9]+))? @@.*/\1 \3/p'; }
bad=()
for w in "${found[@]}"; do
  file=${w%%:*}
  rest=${w#*:}
  line=${rest%%:*}
  if ! git ls-files --error-unmatch "$file" >/dev/null 2>&1; then bad+=("$w"); continue; fi
  while read -r start count; do
    count=${count:-1}
    if ((line >= start && line < start + count)); then bad+=("$w"); break; fi
  done < <(changed "$file")
done
echo "tidy.sh: ${#files[@]} changed product files checked"
if ((${#bad[@]} > 0)); then
  echo "tidy.sh: new or changed functions above the readability limits of .clang-tidy (split them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
