#!/usr/bin/env bash
# Gives every file of the tree that can carry a comment its licence and copyright header, in
# the comment style of its kind, and checks the tree with `reuse lint`:
#
#   tools/spdx-headers.sh [DIR]          adds the headers in DIR (default: this checkout)
#   tools/spdx-headers.sh --lint [DIR]   reuse lint on DIR
#
# The header is two lines,
#   SPDX-FileCopyrightText: 2026 Glimmet developers
#   SPDX-License-Identifier: GPL-2.0-or-later
# in // comments (C++), # comments (CMake, shell, Python, sanitizer suppressions, .gitignore, the
# menu entry), .\" comments (manual pages) or <!-- --> (XML). It goes at the top of the file,
# with an empty line after it; in a script that starts with #!, after the #! line and the
# comment lines that follow it (the script's usage, which a script may print from its own lines
# by number), so the #! line stays first and no line a script numbers moves. A file that has a
# licence identifier line already is left as it is: running the script again changes nothing.
# Files that cannot carry a comment (pictures, data, JSON, the rules texts, the forms and
# translations other tools write, Markdown) are covered by REUSE.toml; the script lists the files
# it leaves alone for that reason.
#
# The files are those git tracks or would track (untracked, not ignored) in a checkout, and
# otherwise every file but the build folders, .git and .cache. Debian 12's reuse (1.x) reads no
# REUSE.toml: --lint then checks a copy of those files with REUSE.toml written out as the
# .reuse/dep5 that version reads.
# Exit 0 when done (--lint: when the tree is compliant), 1 otherwise, 77 when reuse is missing.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

lint=0
if [[ ${1:-} == --lint ]]; then
  lint=1
  shift
fi
dir=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# The tree's files, NUL-separated, relative to it.
tree_files() {
  if git -C "$dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
     [[ $(git -C "$dir" rev-parse --show-toplevel) == "$dir" ]]; then
    git -C "$dir" ls-files -z --cached --others --exclude-standard |
      (cd "$dir" && xargs -0 -r sh -c 'for f; do if [ -f "$f" ]; then printf "%s\0" "$f"; fi; done' sh)
  else
    (cd "$dir" && find . \( -path './build*' -o -path ./.git -o -path ./.cache \) -prune -o \
       -type f -printf '%P\0')
  fi
}

if (( lint )); then
  command -v reuse >/dev/null || { echo "SKIP: reuse is missing (tools/deps.sh installs it)"; exit 77; }
  # A copy of the tree's files: reuse sees the same files with or without git (a build folder
  # in a tree without .git is not among them).
  copy=$(mktemp -d /tmp/glimmet-reuse.XXXXXX)
  trap 'rm -rf "$copy"' EXIT
  tree_files | (cd "$dir" && xargs -0 -r cp --parents -t "$copy")
  version=$(reuse --version | grep -oE '[0-9]+\.[0-9]+' | head -n 1)
  if (( ${version%%.*} < 4 )); then
    echo "reuse $version reads no REUSE.toml: it is given the same as .reuse/dep5"
    mkdir -p "$copy/.reuse"
    # REUSE.toml's paths use only ** (any characters) and literal names, besides * below a
    # folder named in full: as dep5 patterns, where * stands for any characters, / too, they
    # match the same files of this tree.
    python3 - "$dir/REUSE.toml" >"$copy/.reuse/dep5" <<'EOF'
import sys, tomllib
with open(sys.argv[1], "rb") as f:
    toml = tomllib.load(f)
def listed(value):
    return value if isinstance(value, list) else [value]
print("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
print("Upstream-Name:", toml["SPDX-PackageName"])
print("Upstream-Contact:", toml["SPDX-PackageSupplier"])
print("Source:", toml["SPDX-PackageDownloadLocation"])
for note in toml["annotations"]:
    print()
    print("Files:", " ".join(p.replace("**", "*") for p in listed(note["path"])))
    print("Copyright:", "\n ".join(listed(note["SPDX-FileCopyrightText"])))
    print("License:", note["SPDX-License-Identifier"])
EOF
  fi
  status=0
  reuse --root "$copy" lint || status=$?
  exit $status
fi

# The tags are spelt in two pieces here, so that reuse does not take them for this file's own.
copyright_tag=SPDX"-FileCopyrightText:"
licence_tag=SPDX"-License-Identifier:"
header_lines() {  # $1: the comment's start, $2: its end
  printf '%s %s 2026 Glimmet developers%s\n' "$1" "$copyright_tag" "$2"
  printf '%s %s GPL-2.0-or-later%s\n' "$1" "$licence_tag" "$2"
}

added=0
kept=0
left=()
while IFS= read -r -d '' file; do
  path=$dir/$file
  name=${file##*/}
  first=$(head -n 1 "$path" | tr -d '\000')
  case $file in
    LICENSES/*|REUSE.toml) continue ;;
  esac
  case $name in
    *.cpp|*.h|*.cpp.in|*.h.in) style=slashes ;;
    CMakeLists.txt|*.cmake|*.sh|*.py|*.supp|.gitignore|*.desktop|*.toml) style=hash ;;
    *.[1-9]|*.[1-9].in) style=roff ;;
    *.xml|*.xml.in) style=xml ;;
    *)
      # Scripts without an extension (.ci/run) by their #! line.
      if [[ $first == '#!'* ]]; then style=hash; else left+=("$file"); continue; fi
      ;;
  esac
  if grep -qE '^[[:space:]]*(#|//|\.\\"|<!--)[[:space:]]*'"$licence_tag" "$path"; then
    kept=$(( kept + 1 ))
    continue
  fi
  case $style in
    slashes) header=$(header_lines '//' '') ;;
    hash) header=$(header_lines '#' '') ;;
    roff) header=$(header_lines '.\"' '') ;;
    xml) header=$(header_lines '<!--' ' -->') ;;
  esac
  new=$(mktemp)
  if [[ $style == hash && $first == '#!'* ]]; then
    # After the #! line and the comment block right below it; a block that does not end in an
    # empty comment line gets one before the header.
    awk -v header="$header" '
      NR == 1 { print; next }
      !done && /^#/ { block = 1; last = $0; print; next }
      !done {
        if (block && last != "#") print "#"
        print header
        done = 1
      }
      { print }
      END {
        if (!done) {
          if (block && last != "#") print "#"
          print header
        }
      }' "$path" >"$new"
  elif [[ $style == xml && $first == '<?xml'* ]]; then
    # After the XML declaration, which must come first.
    { head -n 1 "$path"; echo "$header"; tail -n +2 "$path"; } >"$new"
  else
    { echo "$header"; [[ -n $first ]] && echo; cat "$path"; } >"$new"
  fi
  # Written over the file, which keeps its mode and owner.
  cat "$new" >"$path"
  rm -f "$new"
  echo "  $style  $file"
  added=$(( added + 1 ))
done < <(tree_files)

echo "headers added to $added files; $kept had one already"
if (( ${#left[@]} )); then
  echo "left to REUSE.toml (no comment of their own): ${#left[@]} files"
  printf '  %s\n' "${left[@]}" | sed -E 's|/[^/]+$|/...|' | sort | uniq -c
fi
