#!/usr/bin/env bash
# Content that the program only guards is taken by --content as the packer takes it: each case
# gives a copy of the shipped content another script, then the packer (status 0) and the show
# executable with --content print the same warning lines on stderr, the case's own, and nothing
# else; the run goes on to the end screen the shipped content's run ends on, status 0, and
# --export-dos with that content writes its file after the same lines.
# Usage: content_option_warnings.sh SCROLLSHOW_PACKER SCROLLSHOW SOURCE_DIR WORK
set -uo pipefail
packer=$1 show=$2 source_dir=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
failed=0
run=(--headless --keys 4000:esc --max-time 12s --text-dump plain)

# name | the script (printf %b: \n is a new line; its first line is line 88) | the warning
# lines, "@" for the case's show.txt, ";" between lines
cases=(
  "cycles_dropped|{cycle 1 9 0}{copy 0 16 240}{repeat 266} {end}\n{drop}{restart}|"
  "a_21st_cycle|{repeat 21}{cycle 1 2 0}{end}{repeat 266} {end}\n{repeat 20}{drop}{end}{restart}|@:88: {cycle}: a 21st cycle at once, which the program does not add"
  "cycle_left_running|{cycle 1 2 0}{repeat 266} {end}\n{restart}|@:88: {cycle}: a 21st cycle at once, which the program does not add"
  "cycle_ending_below_its_start|{repeat 266} {end}\n\n{cycle 9 3 0}{restart}|@:90: {cycle}: the end colour is not above the first, so the program does not add the cycle"
  "copy_past_255|{repeat 266} {end}{copy 0 16 250}{restart}|@:88: {copy}: the copy reaches past colour 255, where the program cuts it"
  "copy_of_nothing|{copy 16 16 0}{repeat 266} {end}{restart}|@:88: {copy}: the end colour is not above the first, so nothing is copied"
  "drops_on_an_empty_table|{drop}{repeat 266} {end}\n{drop-restore}{restart}|@:88: {drop}: no cycle is running, so the program does nothing;@:89: {drop}: no cycle is running, so the program does nothing"
)

shipped=$source_dir/content/scrollshow
"$show" "${run[@]}" --content "$shipped" >"$work/shipped.stdout" 2>"$work/shipped.stderr"
if [ $? -ne 0 ] || [ -s "$work/shipped.stderr" ] || [ ! -s "$work/shipped.stdout" ]; then
  echo "FAIL: the shipped content's run (want status 0, its end screen, nothing on stderr):" >&2
  cat "$work/shipped.stderr" >&2
  exit 1
fi

for entry in "${cases[@]}"; do
  IFS='|' read -r name script lines <<<"$entry"
  dir=$work/$name
  cp -r "$shipped" "$dir"
  # The script is the file's last section.
  sed -i '/^\[script\]$/q' "$dir/show.txt"
  printf '%b\n' "$script" >>"$dir/show.txt"
  expected=$work/$name.expected
  : >"$expected"
  if [ -n "$lines" ]; then
    IFS=';' read -r -a told <<<"$lines"
    for line in "${told[@]}"; do
      echo "scrollshow content: warning: ${line/#@/$dir/show.txt}" >>"$expected"
    done
  fi

  timeout -k 5 60 "$packer" "$dir" "$work/$name.cpp" scrollshow 2>"$work/$name.packer"
  packer_status=$?
  timeout -k 5 60 "$show" "${run[@]}" --content "$dir" >"$work/$name.stdout" 2>"$work/$name.show"
  show_status=$?
  exe=$work/$name.dos/SHOW.EXE  # a DOS name, which --export-dos takes without a word
  mkdir "$work/$name.dos"
  timeout -k 5 60 "$show" --content "$dir" --export-dos "$exe" 2>"$work/$name.export"
  export_status=$?
  if [ $packer_status -ne 0 ] || ! cmp -s "$work/$name.packer" "$expected"; then
    echo "FAIL $name: packer status $packer_status (want 0), its lines against the case's:" >&2
    diff "$expected" "$work/$name.packer" >&2
    failed=1
  elif [ $show_status -ne 0 ] || ! cmp -s "$work/$name.show" "$expected"; then
    echo "FAIL $name: --content status $show_status (want 0), its stderr against the case's:" >&2
    diff "$expected" "$work/$name.show" >&2
    failed=1
  elif ! cmp -s "$work/$name.stdout" "$work/shipped.stdout"; then
    echo "FAIL $name: the run did not end on the shipped content's end screen:" >&2
    cat "$work/$name.stdout" >&2
    failed=1
  elif [ $export_status -ne 0 ] || [ ! -s "$exe" ] ||
       ! cmp -s <(head -n -1 "$work/$name.export") "$expected" ||
       [[ $(tail -n 1 "$work/$name.export") != "scrollshow: wrote $exe "* ]]; then
    echo "FAIL $name: --export-dos status $export_status (want 0 and the file), its stderr:" >&2
    cat "$work/$name.export" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && rm -rf "$work"
exit $failed
