#!/usr/bin/env bash
# Builds the two Debian packages, checks them with lintian, and tries them on a clean
# Debian 12 root made with debootstrap from the archive apt uses on this machine:
# installed there with apt (their dependencies from the archive, not from this
# machine), the program started by an ordinary user (a first start, a check over a
# local test site, the window under Xvfb), the update server asked for updates, then
# both removed and purged. Needs root (debootstrap, chroot, mounts) and the package
# archive, and takes several minutes; not part of ctest.
#
#   sudo scripts/package-test.sh
#
# BW_PACKAGE_ROOT_CACHE  the debootstrapped root, as a tarball, and the packages
#                        downloaded into it, kept between runs
#                        (default: ~/.cache/brambleworx/package-root)
# BW_PACKAGE_TEST_DIR    this run's root, logs and packages (default: build/package-test)
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
source_dir=$PWD
build_dir=$source_dir/build
suite=bookworm
cache=${BW_PACKAGE_ROOT_CACHE:-$HOME/.cache/brambleworx/package-root}
work=${BW_PACKAGE_TEST_DIR:-$build_dir/package-test}
root=$work/root
logs=$work/logs
packages=$work/packages
base_tarball=$cache/debian-$suite-minbase.tar
user=bwtest
title="Café Notes"
test_site_data=$source_dir/tests/search/verdict-pages

if [ "$(id -u)" -ne 0 ]; then
  echo "package-test.sh needs root (debootstrap, chroot, mounts): sudo $0" >&2
  exit 2
fi

# ---------------------------------------------------------------------------------
# Steps: each runs as a process of its own (this script with --step), so that errexit
# holds in it whatever list the step is called from, with its output in a log, and
# prints one line. After a failed step the steps that need it are skipped.

step_names=()
step_results=()
step_times=()
failed=0

run_step() {
  local name=$1 begin=$SECONDS status=0 log
  shift
  log=$(printf '%s/%02d-%s.log' "$logs" $((${#step_names[@]} + 1)) "$name")
  printf '%-14s ' "$name"
  "$self" --step "$@" >"$log" 2>&1 </dev/null || status=$?
  step_names+=("$name")
  step_times+=($((SECONDS - begin)))
  if [ "$status" -eq 0 ]; then
    step_results+=(ok)
    printf 'ok      %4d s  %s\n' $((SECONDS - begin)) "$(tail -n 1 "$log")"
  else
    step_results+=(failed)
    failed=1
    printf 'FAILED  %4d s  (%s)\n' $((SECONDS - begin)) "$log"
    tail -n 15 "$log" | sed 's/^/    | /'
  fi
  return "$status"
}

skip_step() {
  step_names+=("$1")
  step_results+=(skipped)
  step_times+=(0)
  printf '%-14s skipped (a step it needs failed)\n' "$1"
}

summary() {
  local i deb
  echo
  echo "Summary"
  for i in "${!step_names[@]}"; do
    printf '  %-14s %-8s %4d s\n' "${step_names[$i]}" "${step_results[$i]}" "${step_times[$i]}"
  done
  printf '  %-14s %-8s %4d s\n' total "" $((SECONDS - started))
  for deb in "$packages"/*.deb; do
    [ -e "$deb" ] || continue
    printf '  %s: %s KiB, %s KiB installed\n' "$(basename "$deb")" $(( $(stat -c %s "$deb") / 1024 )) \
      "$(dpkg-deb -f "$deb" Installed-Size)"
  done
  echo "  logs: $logs"
}

# ---------------------------------------------------------------------------------
# The root and what runs in it.

# Everything mounted below a folder, deepest first.
mounts_below() {
  awk -v folder="$1" '$5 == folder || index($5, folder "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# Unmounts what the run mounted in the root; the root of a run that passed goes too,
# that of one that failed stays to be looked into.
cleanup() {
  local mount
  for mount in $(mounts_below "$root"); do
    umount -l "$mount" || true
  done
  if [ "$failed" -eq 0 ] && [ -z "$(mounts_below "$root")" ]; then
    rm -rf --one-file-system "$root"
  fi
  summary
}

# A command in the root as root.
in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# The ordinary user's environment, with a runtime folder as a session would give it.
# The browser engine's sandbox is left on: the kernel refuses a user namespace to a
# process in a chroot (EPERM), so the engine goes without that layer of it, but keeps
# its seccomp filter (its renderers run with Seccomp: 2), and works. Only root has to
# turn the sandbox off (QTWEBENGINE_DISABLE_SANDBOX=1), which this user never does.
user_environment() {
  echo PATH=/usr/bin:/bin HOME="/home/$user" USER="$user" LC_ALL=C.UTF-8 \
    XDG_RUNTIME_DIR="/run/user/$(chroot "$root" id -u "$user")"
}

# A command in the root as the ordinary user.
as_user() {
  chroot "$root" runuser -u "$user" -- env -i $(user_environment) "$@"
}

# A command in a network namespace of its own, with only the loopback interface:
# fixed ports and X display numbers are free there whatever runs on this machine,
# and nothing reaches further than 127.0.0.1.
offline() {
  unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
}

# The URI of the package archive apt uses here for the suite: the first deb source
# in sources.list.d/*.sources or sources.list that has it, else Debian's own.
archive_uri() {
  local files=() uri=
  shopt -s nullglob
  files=(/etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  if [ ${#files[@]} -gt 0 ]; then
    uri=$(awk -v suite="$suite" '
      function take() {
        if (!found && types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && uris != "") { split(uris, u, " "); print u[1]; found = 1 }
        types = suites = uris = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { take(); next }
      tolower($1) == "types:" { $1 = ""; types = $0 }
      tolower($1) == "suites:" { $1 = ""; suites = $0 }
      tolower($1) == "uris:" { $1 = ""; uris = $0 }
      END { take() }' "${files[@]}")
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(sed -e 's/\[[^]]*\]//' /etc/apt/sources.list | awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }')
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# ---------------------------------------------------------------------------------
# The steps.

host_tools() {
  scripts/install-deps.sh
  local missing=() package
  for package in debootstrap lintian dpkg-dev python3; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
  echo "debootstrap, lintian, dpkg-shlibdeps and python3 are here"
}

build() {
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    local launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
  fi
  cmake --build "$build_dir" -j2
  echo "built in $build_dir"
}

make_packages() {
  rm -rf "$packages"
  (cd "$build_dir" && cpack -G DEB -B "$packages")
  ls "$packages"/brambleworx_*.deb "$packages"/brambleworx-update-server_*.deb
  local deb
  for deb in "$packages"/*.deb; do
    echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
  done
}

run_lintian() {
  # As a user of no rights: lintian unpacks what it checks.
  runuser -u nobody -- lintian --fail-on error --tag-display-limit 0 "$packages"/*.deb | tee "$work/lintian.txt"
  echo "lintian: $(grep -c '^E:' "$work/lintian.txt" || true) errors, $(grep -c '^W:' "$work/lintian.txt" || true) warnings"
}

base_root() {
  if [ -f "$base_tarball" ]; then
    echo "cached: $base_tarball"
    return
  fi
  local uri fresh=$cache/debootstrap.partial
  uri=$(archive_uri)
  # An interrupted debootstrap may have left its mounts there.
  [ -z "$(mounts_below "$fresh")" ]
  rm -rf --one-file-system "$fresh"
  mkdir -p "$fresh"
  debootstrap --variant=minbase "$suite" "$fresh" "$uri"
  tar --numeric-owner -C "$fresh" -cf "$base_tarball.partial" .
  mv "$base_tarball.partial" "$base_tarball"
  rm -rf "$fresh"
  echo "debootstrapped from $uri into $base_tarball"
}

fresh_root() {
  # Never through a mount: /dev, or the cache of packages.
  [ -z "$(mounts_below "$root")" ]
  rm -rf --one-file-system "$root"
  mkdir -p "$root" "$cache/archives"
  tar --numeric-owner -C "$root" -xf "$base_tarball"
  # apt as set up here: its sources (and their keys), the settings that let it read
  # the archive's indexes, such as Check-Valid-Until, and the indexes it leaves out.
  rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*
  cp /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list "$root/etc/apt/sources.list.d/" 2>/dev/null || true
  [ ! -f /etc/apt/sources.list ] || cp /etc/apt/sources.list "$root/etc/apt/"
  local key setting
  for key in $(sed -n 's/^Signed-By: *\(\/.*\)/\1/p' "$root"/etc/apt/sources.list.d/*.sources 2>/dev/null); do
    [ -e "$root$key" ] || { mkdir -p "$(dirname "$root$key")"; cp "$key" "$root$key"; }
  done
  for setting in $(grep -l -E 'Check-Valid-Until|Check-Date|::Proxy|Acquire::Languages' /etc/apt/apt.conf.d/* 2>/dev/null); do
    cp "$setting" "$root/etc/apt/apt.conf.d/"
  done
  cp /etc/resolv.conf /etc/hosts "$root/etc/"
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  # The packages downloaded into the root are kept for the next run.
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
  echo "root ready in $root"
}

install_packages() {
  mkdir -p "$root/tmp/packages"
  cp "$packages"/*.deb "$root/tmp/packages/"
  in_root apt-get update
  # The update server alone brings neither the program nor a window or browser engine.
  in_root sh -c 'cd /tmp/packages && apt-get install -s --no-install-recommends ./brambleworx-update-server_*.deb' \
    | awk '$1 == "Inst" { print $2 }' >"$work/update-server-alone.txt"
  if grep -E '^(brambleworx|libqt6webengine.*|libqt6gui6|libqt6widgets6)$' "$work/update-server-alone.txt"; then exit 1; fi
  echo "the update server alone installs $(wc -l <"$work/update-server-alone.txt") packages"
  # Without the recommended packages, so that the Depends alone are shown to be enough.
  in_root sh -c 'cd /tmp/packages && apt-get install -y --no-install-recommends ./brambleworx_*.deb ./brambleworx-update-server_*.deb'
  in_root dpkg -L brambleworx brambleworx-update-server | awk 'NF' >"$work/package-files.txt"
  in_root dpkg-query -W -f='${Conffiles}\n' brambleworx brambleworx-update-server | awk 'NF { print $1 }' >"$work/conffiles.txt"
  # What libcurl verifies https servers with, in no library's dependencies.
  [ -s "$root/etc/ssl/certs/ca-certificates.crt" ]
  echo "installed with $(in_root dpkg-query -W | wc -l) packages in the root"
}

version_and_help() {
  local version expected
  expected=$(dpkg-deb -f "$packages"/brambleworx_*.deb Version)
  version=$(in_root brambleworx --version)
  echo "$version"
  grep -q "$expected" <<<"$version"
  in_root brambleworx --help | tee "$work/help.txt"
  grep -q -- "--check" "$work/help.txt"
  echo "brambleworx --version says $expected, --help lists the options"
}

first_start() {
  in_root useradd --create-home --shell /bin/bash "$user"
  local uid status=0 data=$root/home/$user/.local/share/brambleworx
  uid=$(in_root id -u "$user")
  install -d -m 700 -o "$uid" -g "$uid" "$root/run/user/$uid"
  # The first start copies the default catalogue into the user's data folder and
  # reads its sites, of which none is the user's own yet.
  as_user brambleworx --check "$title" --sites mine 2>"$work/first-start.err" || status=$?
  cat "$work/first-start.err"
  [ "$status" -eq 2 ]
  grep -q "no sites to check" "$work/first-start.err"
  cmp "$root/usr/share/brambleworx/cSearch.vqd" "$data/cSearch.vqd"
  [ "$(stat -c '%u %a' "$data/cSearch.vqd")" = "$uid 600" ]
  echo "the default catalogue was copied to ~/.local/share/brambleworx and read"
}

# The test sites: one lists the title, one has no results for it (in German, which
# only the verdict phrases know).
write_test_sites() {
  local site=$1 data=$2 port=$3
  mkdir -p "$site/listing" "$site/keine" "$data"
  cp "$test_site_data/repository-list.html" "$site/listing/search.html"
  cp "$test_site_data/keine-treffer.html" "$site/keine/search.html"
  cp "$source_dir"/data/schema.sql "$source_dir"/data/images.tsv "$source_dir"/data/*.gif "$data/"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
    SearchID SearchName SearchURL SearchType PostData ActionURL LastUpdate \
    1 "Listing site" "127.0.0.1" 1 "" "http://127.0.0.1:$port/listing/search.html?q=NAKITA" "2026-01-01 00:00:00" \
    2 "No results site" "127.0.0.1" 1 "" "http://127.0.0.1:$port/keine/search.html?q=NAKITA" "2026-01-01 00:00:00" \
    >"$data/sites.tsv"
}

# SearchID, Verdict and Reason of each line of a check's CSV.
verdicts() {
  python3 -c 'import csv, sys
for row in sorted(csv.DictReader(open(sys.argv[1], encoding="utf-8")), key=lambda r: int(r["SearchID"])):
    print(row["SearchID"], row["Verdict"], row["Reason"], sep=",")' "$1"
}

check_over_test_site() {
  local site=$work/site data=$work/test-catalogue port server status=0 host_home uid
  rm -rf "$site" "$data"
  mkdir -p "$site"
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$site" >"$work/site.log" 2>&1 &
  server=$!
  trap "kill $server 2>/dev/null || true" EXIT
  for _ in $(seq 50); do
    port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/site.log")
    [ -z "$port" ] || break
    sleep 0.1
  done
  [ -n "$port" ]
  write_test_sites "$site" "$data" "$port"
  "$build_dir/tools/bw_catalogue_builder" "$data" "$work/test-catalogue.vqd"

  uid=$(in_root id -u "$user")
  install -m 600 -o "$uid" -g "$uid" "$work/test-catalogue.vqd" "$root/home/$user/.local/share/brambleworx/cSearch.vqd"
  as_user brambleworx --check "$title" --sites all --csv "/home/$user/check.csv" || status=$?
  cat "$root/home/$user/check.csv"
  echo "exit status $status"
  [ "$status" -eq 0 ]
  head -n 1 "$root/home/$user/check.csv" | grep -q '^SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence'
  verdicts "$root/home/$user/check.csv" | tee "$work/verdicts-installed.txt"
  grep -q '^1,listed,' "$work/verdicts-installed.txt"
  grep -q '^2,not listed,' "$work/verdicts-installed.txt"

  # The same check from the build tree, on this machine, as root: so without the sandbox.
  host_home=$work/host-check
  rm -rf "$host_home"
  mkdir -p -m 700 "$host_home/runtime"
  cp "$work/test-catalogue.vqd" "$host_home/cSearch.vqd"
  env BRAMBLEWORX_HOME="$host_home" BRAMBLEWORX_CONFIG="$host_home/settings.json" XDG_RUNTIME_DIR="$host_home/runtime" \
    QTWEBENGINE_DISABLE_SANDBOX=1 "$build_dir/brambleworx" --check "$title" --sites all --csv "$host_home/check.csv"
  verdicts "$host_home/check.csv" >"$work/verdicts-build.txt"
  diff "$work/verdicts-build.txt" "$work/verdicts-installed.txt"
  echo "verdicts as from the build tree: $(tr '\n' ' ' <"$work/verdicts-installed.txt")"
}

test_tools_in_root() {
  in_root apt-get install -y --no-install-recommends xvfb xdotool x11-utils curl
  echo "Xvfb, xdotool, xwininfo and curl are in the root"
}

window() {
  cat >"$root/tmp/window-test.sh" <<'EOF'
set -eu
export DISPLAY=:99
Xvfb :99 -screen 0 1280x1024x24 -nolisten tcp -fbdir /tmp >/tmp/xvfb.log 2>&1 &
xvfb=$!
program=
# The screen, as an XWD picture (convert xwd:window.xwd window.png), when the window
# is found or else when the test ends.
snapshot() { cp /tmp/Xvfb_screen0 /tmp/window.xwd; }
trap '[ -e /tmp/window.xwd ] || snapshot; kill $program $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# The desktop's browser, which this root has not: it notes what it is asked to open.
mkdir -p /tmp/desktop
printf '#!/bin/sh\necho "$@" >>/tmp/desktop/opened\n' >/tmp/desktop/xdg-open
chmod +x /tmp/desktop/xdg-open
PATH=/tmp/desktop:$PATH brambleworx >/tmp/window.log 2>&1 &
program=$!
# A window shown by the program, found by its title.
visible() {
  for _ in $(seq 120); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -z "$found" ] || { echo "$found"; return; }
    kill -0 $program || { cat /tmp/window.log >&2; return 1; }
    sleep 0.5
  done
  echo "no window $1" >&2
  return 1
}
# The main window, titled after the start page shipped with the program.
main=$(visible 'Welcome to Brambleworx')
xwininfo -id "$main" | grep -E 'xwininfo|Width|Height|Map State'
# A first start asks whether to look for updates: no.
question=$(visible '^Brambleworx$')
xdotool windowfocus --sync "$question" key Escape
sleep 1
snapshot
# F1 opens the help document shipped with the program in the desktop's browser.
xdotool windowfocus --sync "$main" key F1
for _ in $(seq 50); do [ -s /tmp/desktop/opened ] && break; sleep 0.2; done
cat /tmp/desktop/opened
[ "$(cat /tmp/desktop/opened)" = file:///usr/share/brambleworx/help/brambleworx.html ]
# File > Exit.
xdotool windowfocus --sync "$main" key alt+f
sleep 1
xdotool key x
for _ in $(seq 100); do kill -0 $program 2>/dev/null || break; sleep 0.2; done
wait $program
program=
EOF
  local status=0
  install -d -m 1777 "$root/tmp/.X11-unix"
  offline chroot "$root" runuser -u "$user" -- env -i $(user_environment) sh /tmp/window-test.sh || status=$?
  cp "$root/tmp/window.xwd" "$work/window.xwd" || true
  [ "$status" -eq 0 ]
  echo "the main window showed the start page, F1 the help, and File > Exit ended it (screen: $work/window.xwd)"
}

update_server() {
  local catalogue=$root/var/lib/brambleworx-update-server
  # A small catalogue in the unit's folder, readable by all as the README there asks.
  trap "find '$catalogue' -mindepth 1 ! -name README -delete" EXIT
  mkdir -p "$catalogue/pictures"
  printf '[program]\nversion=9.0.0\ndownload=https://www.thornvale.example/brambleworx/download.html\n[addresses]\nchanged=2026-01-01 00:00:00\n' \
    >"$catalogue/server.ini"
  printf 'SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n%s\n%s\n' \
    $'5\tAlpha\talpha.example\t1\t\thttps://alpha.example/?q=NAKITA\t2026-03-01 10:00:00' \
    $'6\tBeta\tbeta.example\t1\t\thttps://beta.example/?q=NAKITA\t2026-03-02 10:00:00' >"$catalogue/sites.tsv"
  printf 'SearchID\tDeletedAt\n9\t2026-03-05 08:15:20\n' >"$catalogue/deleted.tsv"
  printf 'IMGID\tImageName\tFile\tImageLink\tLastUpdate\n1\tBanner\tbanner.gif\thttps://www.thornvale.example/\t2026-03-03 00:00:00\n' \
    >"$catalogue/images.tsv"
  cp "$source_dir/data/Banner.gif" "$catalogue/pictures/banner.gif"
  chmod -R a+rX "$catalogue"

  cat >"$root/tmp/update-server-test.sh" <<'EOF'
set -eu
# As the unit starts it: its ExecStart with the options of its default file, as a
# user of no rights.
. /etc/default/brambleworx-update-server
start=$(sed -n 's/^ExecStart=//p' /lib/systemd/system/brambleworx-update-server.service)
eval "exec setpriv --reuid=nobody --regid=nogroup --clear-groups $start" >/tmp/update-server.out 2>/tmp/update-server.err &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q Listening /tmp/update-server.out && break; sleep 0.1; done
cat /tmp/update-server.out /tmp/update-server.err
url=$(sed -n 's/^Listening on //p' /tmp/update-server.out)
[ "$url" = http://127.0.0.1:8080 ]
# An older program is told of the new version and its page.
curl -sS --fail -X POST "$url/brambleworx2/update_urls.asp?MO=1&DA=1&YE=2000&HO=0&MI=0&VER=1.0.0" >/tmp/version.txt
cat /tmp/version.txt; echo
grep -q 'https://www.thornvale.example/brambleworx/download.html' /tmp/version.txt
# A full update: every site and deletion since the beginning.
curl -sS --fail -X POST "$url/brambleworx2/update_db.asp?MO1=1&DA1=1&YE1=1900&HO1=0&MI1=0&MO2=1&DA2=1&YE2=1900&HO2=0&MI2=0" >/tmp/full.txt
cat /tmp/full.txt; echo
grep -q alpha.example /tmp/full.txt
grep -q beta.example /tmp/full.txt
curl -sS --fail "$url/pictures/banner.gif" | cmp - /var/lib/brambleworx-update-server/pictures/banner.gif
kill -TERM $server
wait $server
EOF
  offline chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 sh /tmp/update-server-test.sh
  echo "the update server answered the version request, a full update and a picture"
}

# The paths of the packages' files that are still there, but for directories that an
# installed package owns too and the conffiles.
leftovers() {
  local path
  while read -r path; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || continue
    grep -qxF "$path" "$work/conffiles.txt" && continue
    if [ -d "$root$path" ] && [ ! -L "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1; then
      continue
    fi
    echo "$path"
  done <"$work/package-files.txt"
}

remove_packages() {
  in_root apt-get remove -y brambleworx brambleworx-update-server
  leftovers >"$work/leftovers-after-remove.txt"
  cat "$work/leftovers-after-remove.txt"
  [ ! -s "$work/leftovers-after-remove.txt" ]
  # The conffile stays until purge.
  while read -r conffile; do [ -f "$root$conffile" ]; done <"$work/conffiles.txt"
  echo "remove left nothing but $(wc -l <"$work/conffiles.txt") conffile"
}

purge_packages() {
  # The program has no conffile, so remove took all of it already.
  if in_root dpkg-query -W brambleworx; then exit 1; fi
  in_root apt-get purge -y brambleworx-update-server
  while read -r conffile; do [ ! -e "$root$conffile" ]; done <"$work/conffiles.txt"
  if in_root dpkg-query -W brambleworx brambleworx-update-server 2>/dev/null; then exit 1; fi
  find "$root/etc" "$root/var/lib" -name '*brambleworx*' | tee "$work/leftovers-after-purge.txt"
  [ ! -s "$work/leftovers-after-purge.txt" ]
  echo "purge removed the conffile; nothing of the packages is left"
}

# ---------------------------------------------------------------------------------

if [ "${1:-}" = --step ]; then
  "$2"
  exit
fi

started=$SECONDS
mkdir -p "$cache" "$work"
for mount in $(mounts_below "$root"); do umount -l "$mount"; done
rm -rf "$logs"
mkdir -p "$logs"
trap cleanup EXIT
trap 'failed=1; exit 130' INT TERM

run_step host-tools host_tools &&
  run_step build build &&
  run_step packages make_packages || true
if [ "$failed" -eq 0 ]; then run_step lintian run_lintian || true; fi
ready=0
if [ "$failed" -eq 0 ]; then
  run_step base-root base_root && run_step fresh-root fresh_root && run_step install install_packages && ready=1 || true
fi
if [ "$ready" -eq 1 ]; then
  run_step version-help version_and_help || true
  user_ready=0
  run_step first-start first_start && user_ready=1 || true
  if [ "$user_ready" -eq 1 ]; then run_step check check_over_test_site || true; else skip_step check; fi
  if run_step test-tools test_tools_in_root; then
    if [ "$user_ready" -eq 1 ]; then run_step window window || true; else skip_step window; fi
    run_step update-server update_server || true
  else
    skip_step window
    skip_step update-server
  fi
  run_step remove remove_packages && run_step purge purge_packages || true
fi
exit "$failed"
