#!/usr/bin/env bash
# Builds the game's Debian source package and builds it as Debian's archive does, in minimal
# roots of a Debian release, then checks it as a packager would:
#
#   tools/debian-package.sh RELEASE [OUT]
#
# RELEASE is bookworm (Debian 12) or trixie (Debian 13), or its number; OUT the folder for the
# packages and the logs (build-debian/RELEASE by default).
#   1. the source: the files git tracks (but debian/) as glimmet_VERSION.orig.tar.xz, and the
#      source package made from it and debian/ (dpkg-source -b);
#   2. in a fresh root as tools/debian-root.sh makes it, with build-essential and the
#      Build-Depends only, the network off (unshare --net): dpkg-buildpackage with the whole test
#      suite in dh_auto_test (build A: as root, umask 022, UTC, the C locale); then the same
#      source again with the suite, in another folder, as an ordinary user, with umask 002,
#      another time zone and cs_CZ.UTF-8 (build B): the two must give the same bytes. The
#      CMake build's own package (cpack -G DEB) is made twice likewise, without the tests, and
#      must agree too; diffoscope shows where two builds differ. All take SOURCE_DATE_EPOCH
#      from the last commit;
#   3. lintian --pedantic -I -E on the .dsc, the .changes and the .deb (and on the CMake build's
#      .deb): no error, and no warning but the one a first upload has for the bug it closes;
#   4. hardening-check on every ELF file of both packages;
#   5. in another fresh root, autopkgtest (its null runner) on the package: the installed game
#      played to a record by a user of its own (debian/tests).
# OUT ends with the packages, SHA256SUMS, and a log of each step (build-a.log, lintian.log,
# hardening.log, autopkgtest.log, ...). Needs root, as tools/debian-root.sh does. The builds run
# on as many cores as there are, up to eight.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

# --- Inside a root: the steps that run there (tools/debian-root.sh bare ...) -----------------

# The time zone and the user of build B differ from A's; so do its folder, umask and locale.
builder=builder
export DEBIAN_FRONTEND=noninteractive
apt_install() { apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "$@"; }
jobs() { local n; n=$(nproc); echo $(( n < 8 ? n : 8 )); }

in_build_root() {
  local share=/share sde version orig dsc
  sde=$(cat "$share/SOURCE_DATE_EPOCH")
  orig=$(cd "$share" && ls glimmet_*.orig.tar.xz)
  version=${orig#glimmet_}
  version=${version%.orig.tar.xz}
  echo "== Debian $(cat /etc/debian_version): build-essential and the Build-Depends"
  apt-get update -qq
  apt_install build-essential >"$share/build-depends.log"
  mkdir -p /build
  tar -C /build -xJf "$share/$orig"
  tar -C "/build/glimmet-$version" -xf "$share/debian.tar"
  cp "$share/$orig" /build/
  (cd "/build/glimmet-$version" && dpkg-source -b .) >"$share/dpkg-source.log"
  dsc=$(cd /build && ls glimmet_*.dsc)
  apt-get -o DPkg::Lock::Timeout=900 build-dep -y -qq --no-install-recommends "/build/$dsc" \
    >>"$share/build-depends.log"
  dpkg-query -W -f='${binary:Package} ${Version}\n' | sort >"$share/build-root-packages.txt"
  echo "   $(wc -l <"$share/build-root-packages.txt") packages in the root"

  # Build B's locale, made from the locale sources the test suite needs anyway (locales).
  mkdir -p /build/locale
  localedef -i cs_CZ -f UTF-8 /build/locale/cs_CZ.UTF-8
  useradd --create-home --shell /bin/bash "$builder"

  # Build A: as root, in /build/a, umask 022, UTC, the C locale, the whole suite.
  local a=/build/a b=/home/$builder/work/deeper/glimmet-build
  mkdir -p "$a"
  cp "/build/$orig" "$a/"
  dpkg-source -x "/build/$dsc" "$a/glimmet-$version" >/dev/null
  echo "== build A: dpkg-buildpackage in $a with the test suite, as root, umask 022, UTC, C"
  local t0=$SECONDS
  (cd "$a/glimmet-$version" && umask 022 &&
   unshare --net env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TZ=UTC LANG=C LC_ALL=C \
     SOURCE_DATE_EPOCH="$sde" DEB_BUILD_OPTIONS="parallel=$(jobs)" GLIMMET_WERROR=ON \
     dpkg-buildpackage -us -uc) >"$share/build-a.log" 2>&1 ||
    { tail -n 150 "$share/build-a.log"; echo "build A failed ($share/build-a.log)" >&2; return 1; }
  echo "   $(( SECONDS - t0 )) s; $(grep -E 'tests passed|tests failed' "$share/build-a.log" | tail -n 1)"

  # Build B: as the user builder, in a deeper folder, umask 002, another zone, Czech; the suite
  # runs again, as an ordinary user and in another language's locale.
  mkdir -p "$b"
  cp "/build/$orig" "$b/"
  dpkg-source -x "/build/$dsc" "$b/glimmet-$version" >/dev/null
  chown -R "$builder:$builder" "/home/$builder/work"
  echo "== build B: dpkg-buildpackage in $b with the test suite, as $builder, umask 002, Asia/Tokyo, cs_CZ.UTF-8"
  t0=$SECONDS
  (cd "$b/glimmet-$version" &&
   unshare --net setpriv --reuid="$builder" --regid="$builder" --init-groups -- \
     env -i PATH=/usr/bin:/bin HOME="/home/$builder" TZ=Asia/Tokyo LANG=cs_CZ.UTF-8 \
     LOCPATH=/build/locale SOURCE_DATE_EPOCH="$sde" DEB_BUILD_OPTIONS="parallel=$(jobs)" \
     sh -c 'umask 002 && exec dpkg-buildpackage -us -uc -b') >"$share/build-b.log" 2>&1 ||
    { tail -n 150 "$share/build-b.log"; echo "build B failed ($share/build-b.log)" >&2; return 1; }
  echo "   $(( SECONDS - t0 )) s; $(grep -E 'tests passed|tests failed' "$share/build-b.log" | tail -n 1)"

  # The CMake build's own package, twice, the same ways (no tests: the suite ran in build A).
  local ca=/build/cpack-a cb=/home/$builder/work/cpack/elsewhere/glimmet
  mkdir -p "$ca" "$cb"
  dpkg-source -x "/build/$dsc" "$ca/glimmet-$version" >/dev/null
  dpkg-source -x "/build/$dsc" "$cb/glimmet-$version" >/dev/null
  chown -R "$builder:$builder" "/home/$builder/work"
  echo "== CMake's package (cpack -G DEB) twice: as A and as B"
  local cpack_build='cmake -S . -B build -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
    cmake --build build -j"$JOBS" && cd build && cpack -G DEB'
  t0=$SECONDS
  (cd "$ca/glimmet-$version" && umask 022 &&
   unshare --net env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TZ=UTC LANG=C LC_ALL=C \
     SOURCE_DATE_EPOCH="$sde" JOBS="$(jobs)" sh -c "$cpack_build") >"$share/cpack-a.log" 2>&1 ||
    { tail -n 80 "$share/cpack-a.log"; echo "CPack build A failed" >&2; return 1; }
  (cd "$cb/glimmet-$version" &&
   unshare --net setpriv --reuid="$builder" --regid="$builder" --init-groups -- \
     env -i PATH=/usr/bin:/bin HOME="/home/$builder" TZ=Asia/Tokyo LANG=cs_CZ.UTF-8 \
     LOCPATH=/build/locale SOURCE_DATE_EPOCH="$sde" JOBS="$(jobs)" \
     sh -c "umask 002 && $cpack_build") >"$share/cpack-b.log" 2>&1 ||
    { tail -n 80 "$share/cpack-b.log"; echo "CPack build B failed" >&2; return 1; }
  echo "   $(( SECONDS - t0 )) s"

  # What was made, side by side.
  mkdir -p "$share/dh-a" "$share/dh-b" "$share/cpack-a" "$share/cpack-b"
  cp "$a"/glimmet_* "$a"/glimmet-dbgsym_* "$share/dh-a/" 2>/dev/null || cp "$a"/glimmet_* "$share/dh-a/"
  cp "$b"/*.deb "$b"/*.ddeb "$share/dh-b/" 2>/dev/null || cp "$b"/*.deb "$share/dh-b/"
  cp "$ca/glimmet-$version/build/"*.deb "$share/cpack-a/"
  cp "$cb/glimmet-$version/build/"*.deb "$share/cpack-b/"
  (cd "$share" && sha256sum dh-a/*.*deb dh-b/*.*deb cpack-a/*.deb cpack-b/*.deb) >"$share/SHA256SUMS"

  # The packages must agree, build for build; diffoscope says where they do not.
  local same=yes pair one two
  for pair in "dh-a dh-b" "cpack-a cpack-b"; do
    read -r one two <<<"$pair"
    for file in "$share/$one"/*.*deb; do
      if ! cmp -s "$file" "$share/$two/${file##*/}"; then
        same=no
        echo "   ${file##*/}: $one and $two differ; diffoscope:"
        command -v diffoscope >/dev/null || apt_install diffoscope-minimal >/dev/null
        diffoscope --text - "$file" "$share/$two/${file##*/}" | tee -a "$share/diffoscope.txt" |
          head -n 200 || true
      fi
    done
  done
  sed 's/^/   /' "$share/SHA256SUMS"
  [[ $same == yes ]] || { echo "the builds are not reproducible" >&2; return 1; }
  echo "   build A and build B made the same bytes, for dpkg-buildpackage and for cpack"

  echo "== lintian --pedantic -I -E, as $builder"
  apt_install lintian >/dev/null
  local status=0 target
  : >"$share/lintian.log"
  for target in "$share"/dh-a/glimmet_*.dsc "$share"/dh-a/glimmet_*_amd64.changes \
                "$share"/dh-a/glimmet_*_amd64.deb "$share"/cpack-a/glimmet_*.deb; do
    echo "-- lintian ${target#"$share"/}" >>"$share/lintian.log"
    setpriv --reuid="$builder" --regid="$builder" --init-groups -- env HOME="/home/$builder" \
      lintian --pedantic -I -E --tag-display-limit 0 "$target" >>"$share/lintian.log" 2>&1 || true
  done
  sed 's/^/   /' "$share/lintian.log"
  # A first upload closes the bug that announced it (an ITP): the one warning it may have, by its
  # Debian 12 and Debian 13 names.
  if grep -E '^[EW]: ' "$share/lintian.log" |
     grep -v -E ': (new-package-should-close-itp-bug|initial-upload-closes-no-bugs)( |$)'; then
    echo "lintian found errors or warnings ($share/lintian.log)" >&2
    status=1
  fi

  # PIE, the stack protector, fortified libc calls, read-only relocations and immediate binding,
  # for each ELF file of both packages. hardening-check also asks on Debian 13 for control-flow
  # protection's property note, which no program linked on Debian 13 carries (its C library's
  # start files lack it: /usr/bin/ls fails the same way), and for branch protection, an ARM64
  # feature: both are left out of the verdict. For a module whose libc calls all write into
  # buffers of sizes unknown when compiling (read, memcpy into a QByteArray), "only unprotected
  # functions found" is the false alarm hardening-check's manual describes: it is accepted for
  # the modules only, which are compiled with the same -D_FORTIFY_SOURCE as the executable.
  echo "== hardening-check on every ELF file of both packages"
  apt_install devscripts >/dev/null
  : >"$share/hardening.log"
  local deb dir elf report verdict
  for deb in "$share"/dh-a/glimmet_*_amd64.deb "$share"/cpack-a/glimmet_*.deb; do
    dir=$(mktemp -d)
    dpkg-deb -x "$deb" "$dir"
    echo "-- ${deb#"$share"/}" >>"$share/hardening.log"
    while IFS= read -r elf; do
      report=$(cd "$dir" && hardening-check --verbose "${elf#"$dir"/}" 2>&1 || true)
      echo "$report" >>"$share/hardening.log"
      verdict=ok
      grep -qE '^ Position Independent Executable: (yes|no, regular shared library \(ignored\))' \
        <<<"$report" || verdict=no
      [[ $(grep -cE '^ (Stack protected|Read-only relocations|Immediate binding): yes' \
           <<<"$report") -eq 3 ]] || verdict=no
      if ! grep -qE '^ Fortify Source functions: yes' <<<"$report"; then
        [[ $elf == *.so ]] &&
          grep -qE '^ Fortify Source functions: no, only unprotected functions found' \
            <<<"$report" || verdict=no
      fi
      echo "   ${deb#"$share"/} ${elf#"$dir"/}: $verdict"
      [[ $verdict == ok ]] || status=1
    done < <(find "$dir" -type f -exec sh -c 'head -c 4 "$1" | grep -q "^.ELF"' _ {} \; -print |
             sort)
    rm -rf "$dir"
  done
  echo "-- for comparison, Debian's own /usr/bin/ls" >>"$share/hardening.log"
  hardening-check /usr/bin/ls >>"$share/hardening.log" 2>&1 || true
  return $status
}

in_test_root() {
  local share=/share
  echo "== Debian $(cat /etc/debian_version), a fresh root: autopkgtest with the null runner"
  apt-get update -qq
  apt_install autopkgtest dpkg-dev >/dev/null
  local deb dsc status=0
  deb=$(ls "$share"/dh-a/glimmet_*_amd64.deb)
  dsc=$(ls "$share"/dh-a/glimmet_*.dsc)
  autopkgtest --output-dir /tmp/autopkgtest-out "$deb" "$dsc" -- null \
    >"$share/autopkgtest.log" 2>&1 || status=$?
  cp /tmp/autopkgtest-out/log "$share/autopkgtest-full.log" 2>/dev/null || true
  # The test's own lines and the summary; apt's and dpkg's stay in the log.
  awk '/^== Xvfb on/ { shown = 1 } shown && !/^(Get|Ign|Fetched|Reading)/' "$share/autopkgtest.log"
  echo "   autopkgtest ended with status $status"
  return $status
}

case ${1:-} in
  --in-build-root) in_build_root; exit ;;
  --in-test-root) in_test_root; exit ;;
esac

# --- On the machine: the source, then the two roots ----------------------------------------

cd "$(dirname "$0")/.."
case ${1:-} in
  bookworm|12) release=bookworm ;;
  trixie|13) release=trixie ;;
  *) sed -n '2,28p' "$0" >&2; exit 2 ;;
esac
out=$(mkdir -p "${2:-build-debian/$release}" && cd "${2:-build-debian/$release}" && pwd)
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "tools/debian-package.sh needs a git checkout (the source is the tracked files)" >&2; exit 1; }
find "$out" -mindepth 1 -delete
start=$SECONDS

version=$(sed -n '1s/^glimmet (\([^)-]*\)-[^)]*).*/\1/p' debian/changelog)
[[ -n $version ]] || { echo "debian/changelog: no version" >&2; exit 1; }
sde=$(git log -1 --format=%ct)
echo "$sde" >"$out/SOURCE_DATE_EPOCH"
echo "== the source: the $(git ls-files | grep -vc '^debian/') tracked files out of debian/ as glimmet_$version.orig.tar.xz" \
     "(SOURCE_DATE_EPOCH $sde, $(date -u -d "@$sde" +%FT%TZ))"
# debian/ is the source package's own: it comes in its debian.tar.xz, not in the orig tarball.
git ls-files -z | grep -z -v '^debian/' | tar --null --no-recursion --sort=name --mtime="@$sde" --owner=0 --group=0 \
  --numeric-owner --transform "s,^,glimmet-$version/," -cJf "$out/glimmet_$version.orig.tar.xz" -T -

git ls-files -z debian | tar --null --no-recursion --sort=name --mtime="@$sde" --owner=0 --group=0 \
  --numeric-owner -cf "$out/debian.tar" -T -

GLIMMET_ROOT_SHARE=$out tools/debian-root.sh "$release" bare bash tools/debian-package.sh --in-build-root
echo "== at $(( SECONDS - start )) s"
GLIMMET_ROOT_SHARE=$out tools/debian-root.sh "$release" bare bash tools/debian-package.sh --in-test-root
echo "== done in $(( SECONDS - start )) s: the packages and the logs in $out"
