# Installing what the project needs: Debian packages through apt, and Verovio
# (the ground-truth tool's engraver) from npm. Sourced by scripts/setup,
# scripts/test and scripts/groundtruth; defines functions only.

QV_ROOT=${QV_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
VEROVIO_VERSION=6.3.0

# How long to wait for another apt or dpkg (an unattended upgrade on a machine
# that has just started, another set-up) to release the package locks.
QV_APT_LOCK_WAIT=${QV_APT_LOCK_WAIT:-900}

qv_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# apt-get, waiting for the package locks. apt-get waits for dpkg's lock by
# itself (DPkg::Lock::Timeout) but not for the lock of the package lists or of
# the download folder, so a failure on one of those is retried until the wait
# runs out.
qv_apt_get() {
    local deadline=$((SECONDS + QV_APT_LOCK_WAIT)) log status waiting=""
    log=$(mktemp)
    while true; do
        status=0
        qv_as_root env DEBIAN_FRONTEND=noninteractive \
            apt-get -q -o DPkg::Lock::Timeout="$QV_APT_LOCK_WAIT" "$@" 2>"$log" || status=$?
        if [ $status -eq 0 ] || ! grep -q 'Could not get lock' "$log" || [ $SECONDS -ge $deadline ]; then
            cat "$log" >&2
            rm -f "$log"
            return $status
        fi
        if [ -z "$waiting" ]; then
            echo "Waiting for another package manager: $(grep -m1 'Could not get lock' "$log")" >&2
            waiting=1
        fi
        sleep 2
    done
}

# Installs those of the given Debian packages that are not installed.
qv_install_debian_packages() {
    local pkg missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    # A new machine may have no package lists at all, or lists that do not
    # know a package yet: read them first then.
    if ! apt-get install -s -q "${missing[@]}" >/dev/null 2>&1; then
        qv_apt_get update || return
    fi
    # Lists that are old name files the archive no longer has: read them anew
    # and try once more.
    qv_apt_get install -y --no-install-recommends "${missing[@]}" && return
    qv_apt_get update || return
    qv_apt_get install -y --no-install-recommends "${missing[@]}"
}

# The Debian packages listed in scripts/packages.txt, without those marked
# "tool:" (only the development tools that use them install them).
qv_listed_packages() {
    sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' -e '/^tool:/d' \
        "$QV_ROOT/scripts/packages.txt"
}

# The packages of scripts/packages.txt marked "tool: NAME" for the tool.
qv_install_tool_packages() {
    local tool=$1
    mapfile -t wanted < <(sed -n -e "s/^tool:[[:space:]]*$tool[[:space:]]\+//p" "$QV_ROOT/scripts/packages.txt")
    [ ${#wanted[@]} -eq 0 ] || qv_install_debian_packages "${wanted[@]}"
}

# Verovio from npm into tools/groundtruth/node_modules, unless that version is
# there already. Node.js may come from elsewhere than Debian; npm is installed
# from Debian only where no npm exists.
qv_install_verovio() {
    local tool=$QV_ROOT/tools/groundtruth installed=""
    command -v node >/dev/null 2>&1 || qv_install_debian_packages nodejs
    command -v npm >/dev/null 2>&1 || qv_install_debian_packages npm
    if [ -f "$tool/node_modules/verovio/package.json" ]; then
        installed=$(node -p "require(process.argv[1]).version" \
                    "$tool/node_modules/verovio/package.json" 2>/dev/null || true)
    fi
    [ "$installed" = "$VEROVIO_VERSION" ] && return 0
    echo "Installing verovio $VEROVIO_VERSION into $tool/node_modules"
    (cd "$tool" && npm install --no-save --no-audit --no-fund --prefix "$tool" "verovio@$VEROVIO_VERSION")
}
