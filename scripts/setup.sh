#!/usr/bin/env bash
# Installs every package listed in scripts/packages.txt (one a line) with apt-get.
# Safe to run again: packages already present are skipped quickly.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="$here/packages.txt"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$list" | awk '{print $1}')
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# /tmp is Debian's 1777 (open to every user, sticky); a machine that came up with it closed (0700)
# gets that default back, since the programs of other users (daemons, desktop sessions) write
# there. The tests do not rely on it: their servers show their test accounts a /tmp of their own.
tmp_mode="$(stat -c '%a %U' /tmp)"
if [ ! -L /tmp ] && [ "$tmp_mode" != "1777 root" ]; then
  echo "setup: /tmp had mode and owner $tmp_mode; setting Debian's 1777 root"
  "${sudo_cmd[@]}" chown root:root /tmp
  "${sudo_cmd[@]}" chmod 1777 /tmp
fi
