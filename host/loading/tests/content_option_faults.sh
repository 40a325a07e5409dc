#!/usr/bin/env bash
# Content that the build's packer refuses is refused by --content with the same lines: each case
# spoils one file of a copy of the shipped content (or takes the packer test's refused_content),
# then runs the packer (status 1) and the show executable with --content (status 2, nothing
# run) and compares what they print. The other program's shipped content gets a last line that
# names that program, and no other case does.
# Usage: content_option_faults.sh PACK_SCROLLSHOW ZOOMSHOW_PACKER SCROLLSHOW ZOOMSHOW SOURCE_DIR WORK
set -uo pipefail
declare -A packer=([scrollshow]=$1 [zoomshow]=$2) show=([scrollshow]=$3 [zoomshow]=$4)
source_dir=$5 work=$6
rm -rf "$work" && mkdir -p "$work"
failed=0

# name | show | file | how it is spoilt [| a line both must print]
cases=(
  "font_a_fifo|scrollshow|font.png|fifo|font.png: is a pipe, not a file"
  "font_links_to_zero|scrollshow|font.png|link /dev/zero|font.png: is a device, not a file"
  "sample_a_directory|zoomshow|sample.wav|mkdir|sample.wav: is a directory, not a file"
  "slide_in_step|scrollshow|show.txt|sed s/slide_in_step = 1/slide_in_step = 3/"
  "nul_in_a_number|scrollshow|show.txt|nul initial_speed = 1"
  "glyph_past_the_edge|scrollshow|show.txt|sed s/^'Z' 'z' at .*/'Z' 'z' at 315 0/"
  "legend_twice|scrollshow|end_screen_attributes.txt|prepend W = 0F\nW = 70"
  "end_screen_gone|scrollshow|end_screen.txt|remove"
  "font_cut|scrollshow|font.png|cut 900"
  "picture_not_png|scrollshow|picture.png|replace GIF89a"
  "two_files_at_fault|scrollshow|show.txt|sed s/glyph_width = 9/glyph_width = 0/;remove font.png"
  "stamp_third_number|zoomshow|stamp-places.txt|append 10 61 7"
  "stamp_garbage|zoomshow|stamp-places.txt|append 10 61 garbage"
  "credits_gone|zoomshow|credits.txt|remove"
  "sample_cut|zoomshow|sample.wav|cut 1000"
  "frame_not_png|zoomshow|frame2.png|replace not a picture"
  "no_directory|zoomshow|.|rmdir"
  "refused_content|scrollshow|.|refused"
  "scrollshow_content|zoomshow|.|other scrollshow"
  "zoomshow_content|scrollshow|.|other zoomshow"
  "among_scrollshow_files|zoomshow|credits.txt|remove;mix scrollshow"
  "nearly_empty|zoomshow|stamp.png|remove;remove stamp-places.txt;remove first-zoom.png;remove second-zoom.png;remove rising.png;remove frame1.png;remove frame2.png;remove frame3.png;remove sample.wav;remove credits.txt"
)

spoil() {  # DIR FILE HOW...
  local dir=$1 file=$2 how=$3 rest=${4:-}
  case $how in
    sed) sed -i "$rest" "$dir/$file" ;;
    nul) sed -i "s/^$rest\$/$rest\\x00/" "$dir/$file" ;;
    prepend) { printf '%b\n' "$rest"; cat "$dir/$file"; } >"$dir/x" && mv "$dir/x" "$dir/$file" ;;
    append) printf '%s\n' "$rest" >>"$dir/$file" ;;
    remove) rm "$dir/$file" ;;
    cut) truncate -s "$rest" "$dir/$file" ;;
    replace) printf '%s' "$rest" >"$dir/$file" ;;
    rmdir) rm -r "$dir" ;;
    refused) rm -r "$dir" && cp -r "$source_dir/tools/scrollshow/tests/refused_content" "$dir" ;;
    other) rm -r "$dir" && cp -r "$source_dir/content/$rest" "$dir" ;;
    mix) cp "$source_dir/content/$rest"/* "$dir" ;;
    fifo) rm "$dir/$file" && mkfifo "$dir/$file" ;;
    link) rm "$dir/$file" && ln -s "$rest" "$dir/$file" ;;
    mkdir) rm "$dir/$file" && mkdir "$dir/$file" ;;
  esac
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name kind file how expected <<<"$entry"
  dir=$work/$name
  cp -r "$source_dir/content/$kind" "$dir"
  # One or more spoilings, split at ";": "VERB ARGUMENT", a later one naming its own file.
  IFS=';' read -r -a steps <<<"$how"
  hint=
  for step in "${steps[@]}"; do
    verb=${step%% *} argument=${step#* }
    [ "$argument" = "$step" ] && argument=
    [ "$verb" = other ] && hint="$kind content: $dir: looks like $argument content: run it with $argument"
    if [ "$verb" = remove ] && [ -n "$argument" ]; then spoil "$dir" "$argument" remove
    else spoil "$dir" "$file" "$verb" "$argument"; fi
  done
  # A bound that fails the case, for content that would hold the reader up.
  timeout -k 5 60 "${packer[$kind]}" "$dir" "$work/$name.cpp" "$kind" 2>"$work/$name.packer"
  packer_status=$?
  timeout -k 5 60 "${show[$kind]}" --headless --max-time 1s --content "$dir" --text-dump=none \
    >"$work/$name.stdout" 2>"$work/$name.show"
  show_status=$?
  if [ $packer_status -ne 1 ] || [ $show_status -ne 2 ] || [ -s "$work/$name.stdout" ]; then
    echo "FAIL $name: packer status $packer_status (want 1), --content status $show_status" \
         "(want 2, nothing printed on stdout)" >&2
    cat "$work/$name.show" >&2
    failed=1
  elif ! grep -q "^$kind content: $dir" "$work/$name.packer"; then
    echo "FAIL $name: the packer did not name the content:" >&2
    cat "$work/$name.packer" >&2
    failed=1
  elif ! cmp -s "$work/$name.packer" "$work/$name.show"; then
    echo "FAIL $name: --content prints other lines than the packer:" >&2
    diff "$work/$name.packer" "$work/$name.show" >&2
    failed=1
  elif [ -n "${expected:-}" ] && ! grep -qF "$dir/$expected" "$work/$name.packer"; then
    echo "FAIL $name: no line \"$dir/$expected\":" >&2
    cat "$work/$name.packer" >&2
    failed=1
  elif [ -n "$hint" ] && [ "$(tail -n 1 "$work/$name.packer")" != "$hint" ]; then
    echo "FAIL $name: the last line is not \"$hint\":" >&2
    cat "$work/$name.packer" >&2
    failed=1
  elif [ -z "$hint" ] && grep -q "looks like" "$work/$name.packer"; then
    echo "FAIL $name: a hint for content that is not the other program's:" >&2
    cat "$work/$name.packer" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && rm -rf "$work"
exit $failed
