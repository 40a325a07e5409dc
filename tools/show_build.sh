# What build-dos.sh and build-web.sh share, sourced after tools/setup.sh (in the repository's
# top directory): where the native build they take their tools from is, and the content each
# show packs. The content is given on every run, the shipped content unless the command line
# names other: CMake would otherwise keep the last run's choice in its cache, so that a plain
# run built the user's show again, or failed on a bad path until the cache was cleared.
host_tools_dir=$(realpath -m "${BUILD_DIR:-build}")
shipped_content=(-DSCROLLSHOW_CONTENT_DIR="$PWD/content/scrollshow"
                 -DSCROLLSHOW_DEMO_CONTENT_DIR="$PWD/content/scrollshow-demo"
                 -DZOOMSHOW_CONTENT_DIR="$PWD/content/zoomshow")

# BUILD_DIR: prints the content directory that each show of the build packs.
say_content() {
  cmake -N -L "$1" 2>/dev/null |
    sed -n 's/^\(SCROLLSHOW\|SCROLLSHOW_DEMO\|ZOOMSHOW\)_CONTENT_DIR:PATH=\(.*\)$/\1 \2/p' |
    while read -r variable dir; do
      echo "$(tr 'A-Z_' 'a-z-' <<<"$variable"): content from $(realpath -m --relative-base="$PWD" "$dir")"
    done
}
