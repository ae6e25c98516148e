# shellcheck shell=bash
# Sourced by the scripts that fetch from Debian's archive for a cross-build.
# private_apt DIR TYPE SUITE... : an apt configuration of its own in DIR
# (its sources, lists, cache, state and an empty status: nothing counts as
# installed), for TYPE ("deb" or "deb-src") lines of SUITE's main component
# on the mirror the system already uses for Debian, else Debian's own;
# APT_EXTRA_CONF adds lines to its apt.conf. Exports APT_CONFIG, so that
# apt-get update, source and download leave the system's apt lists and
# dpkg's database alone.
private_apt() {
  local dir=$1 type=$2 suite
  shift 2
  local mirror
  mirror=$(grep -rhoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d \
    2>/dev/null | grep -v security | head -n1 | tr -d ' ' || true)
  mirror=${mirror:-http://deb.debian.org/debian}
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mkdir -p "$dir"/{lists/partial,cache/archives/partial,state,sources.list.d,preferences.d}
  : >"$dir/status"
  for suite; do
    echo "$type [signed-by=$keyring] ${mirror%/} $suite main"
  done >"$dir/sources.list"
  cat >"$dir/apt.conf" <<CONF
${APT_EXTRA_CONF:-}
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::Etc::Preferences "$dir/preferences";
Dir::Etc::PreferencesParts "$dir/preferences.d";
Dir::State "$dir/state";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
APT::Sandbox::User "$(id -un)";
CONF
  export APT_CONFIG=$dir/apt.conf
}
