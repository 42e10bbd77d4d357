#!/usr/bin/env bash
# Set-up's package installation (scripts/packages.sh), against a package
# archive, package lists and dpkg database of its own in a scratch folder, with
# a stand-in for dpkg that only records what it was asked to do: the machine's
# packages are left alone.
set -uo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
    # Anyone else runs apt-get through sudo, which resets the environment that
    # points apt at the scratch folder: this would reach the machine's packages.
    echo "skipped: runs as root only (as set-up does in CI)"
    exit 77
fi

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
chmod 755 "$SCRATCH"  # apt reads the archive as its own unprivileged user

new_machine() {  # an archive with one package; no package lists read yet
    rm -rf "$SCRATCH/machine"
    local m=$SCRATCH/machine deb
    mkdir -p "$m/probe/DEBIAN" "$m/archive" "$m/lists/partial" "$m/cache/archives/partial" \
             "$m/sources.list.d" "$m/apt.conf.d" "$m/dpkg/updates" "$m/dpkg/info" "$m/log"
    touch "$m/dpkg/status"
    printf 'Package: qv-probe\nVersion: 1.0\nArchitecture: all\nMaintainer: Quavermill tests\nDescription: probe\n' \
        > "$m/probe/DEBIAN/control"
    deb=$m/archive/qv-probe_1.0_all.deb
    dpkg-deb --build "$m/probe" "$deb" >/dev/null
    { cat "$m/probe/DEBIAN/control"
      echo "Filename: ./$(basename "$deb")"
      echo "Size: $(stat -c %s "$deb")"
      echo "SHA256: $(sha256sum "$deb" | cut -d' ' -f1)"; } > "$m/archive/Packages"
    echo "deb [trusted=yes] file:$m/archive ./" > "$m/sources.list"
    printf '#!/bin/sh\necho "dpkg $*" >> "%s"\n' "$m/dpkg.log" > "$m/dpkg-stand-in"
    chmod +x "$m/dpkg-stand-in"
    cat > "$m/apt.conf" <<CONF
Dir::Etc::sourcelist "$m/sources.list";
Dir::Etc::sourceparts "$m/sources.list.d";
Dir::Etc::parts "$m/apt.conf.d";
Dir::State::Lists "$m/lists";
Dir::State::status "$m/dpkg/status";
Dir::Cache "$m/cache";
Dir::Log "$m/log";
Dir::Bin::dpkg "$m/dpkg-stand-in";
CONF
    chmod -R a+rX "$m"
    export APT_CONFIG=$m/apt.conf
}

hold_lock() {  # another apt holding lock file $1 (lists or dpkg) for $2 seconds
    /usr/bin/python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[3], "w").close()
time.sleep(float(sys.argv[2]))' "$SCRATCH/machine/$1" "$2" "$SCRATCH/held" >/dev/null 2>&1 &
    HOLDER=$!
    while [ ! -e "$SCRATCH/held" ]; do sleep 0.1; done
    rm -f "$SCRATCH/held"
}

installed_probe() {
    grep -q -- "--unpack .*qv-probe_1.0_all.deb" "$SCRATCH/machine/dpkg.log"
}

install_probe() {
    (. "$ROOT/scripts/packages.sh" && qv_install_debian_packages qv-probe) >"$SCRATCH/out" 2>&1
}

checks_passed=0
failures=0
check() {  # check DESCRIPTION CONDITION...
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        checks_passed=$((checks_passed + 1))
    else
        echo "FAIL: $what"
        sed 's/^/    /' "$SCRATCH/out"
        failures=$((failures + 1))
    fi
}

# A new machine where another apt is reading the lists: set-up waits for it,
# reads the lists itself (it has none) and installs.
new_machine
hold_lock lists/lock 3
start=$SECONDS
install_probe
status=$?
check "set-up waits for the lists' lock, reads the lists and installs" [ $status -eq 0 ]
check "it said what it waited for" grep -q "Waiting for another package manager" "$SCRATCH/out"
check "dpkg was asked to install the package" installed_probe
check "after the lock was released" [ $((SECONDS - start)) -ge 2 ]
wait

# Another apt installing: set-up waits for dpkg's lock.
new_machine
hold_lock dpkg/lock-frontend 3
start=$SECONDS
install_probe
status=$?
check "set-up waits for dpkg's lock and installs" [ $status -eq 0 ]
check "dpkg was asked to install the package once the lock was free" installed_probe
check "after the lock was released" [ $((SECONDS - start)) -ge 2 ]
wait

# A lock that is not released within the wait fails set-up with apt's error.
new_machine
hold_lock lists/lock 20
start=$SECONDS
QV_APT_LOCK_WAIT=1 install_probe
status=$?
check "a lock held past the wait fails set-up" [ $status -ne 0 ]
check "with apt's own message" grep -q "Could not get lock" "$SCRATCH/out"
check "once the wait has run out" [ $((SECONDS - start)) -lt 15 ]
kill $HOLDER
wait

echo "$checks_passed passed, $failures failed"
[ $failures -eq 0 ]
