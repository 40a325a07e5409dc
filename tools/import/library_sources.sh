#!/usr/bin/env bash
# Unpacks into DIR the Debian sources of the libraries that the import's pictures and samples are
# made with (libimagequant, libsoxr, zlib), at the versions installed for the native build, for
# the web build's import module: compiled from the source of the very libraries that show-import
# links, the page makes the same files. DIR/NAME links to each; a version unpacked before is
# kept. Uses the system's Debian archives, as source archives, with apt's state kept in DIR.
#   tools/import/library_sources.sh DIR
set -euo pipefail
dir=$(realpath -m "$1")
mkdir -p "$dir/apt/lists/partial" "$dir/apt/sources.list.d"
# binary package : source package : link name
libraries=(libimagequant0:libimagequant:libimagequant libsoxr0:libsoxr:soxr zlib1g:zlib:zlib)

wanted=()
for entry in "${libraries[@]}"; do
  IFS=: read -r binary source link <<<"$entry"
  version=$(dpkg-query -W -f='${source:Version}' "$binary")
  [ -f "$dir/$link.version" ] && [ "$(cat "$dir/$link.version")" = "$version" ] && [ -d "$dir/$link/" ] &&
    continue
  wanted+=("$entry|$version")
done
((${#wanted[@]})) || exit 0

# The archives of the system's own lists, each as a source archive.
: >"$dir/apt/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$list" >>"$dir/apt/sources.list"
done
for list in /etc/apt/sources.list.d/*.sources; do
  [ -f "$list" ] && sed 's/^Types: .*$/Types: deb-src/' "$list" >"$dir/apt/sources.list.d/$(basename "$list")"
done
apt_options=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o "Dir::Etc::SourceParts=$dir/apt/sources.list.d"
             -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
for entry in "${wanted[@]}"; do
  version=${entry#*|}
  IFS=: read -r binary source link <<<"${entry%%|*}"
  work=$dir/$source-unpack
  rm -rf "$work" "${dir:?}/$link"
  mkdir -p "$work"
  if ! (cd "$work" && apt-get "${apt_options[@]}" -qq source "$source=$version" >/dev/null); then
    # The archive keeps the newest version only: the page may then differ from show-import
    # until the installed library is updated too.
    echo "library_sources.sh: $source $version is no longer in the archive; its newest source instead" >&2
    rm -rf "$work" && mkdir -p "$work"
    (cd "$work" && apt-get "${apt_options[@]}" -qq source "$source" >/dev/null)
  fi
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
  ln -sfn "$unpacked" "$dir/$link"
  echo "$version" >"$dir/$link.version"
  echo "library_sources.sh: $source $version in $unpacked"
done
