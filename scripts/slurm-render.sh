#!/usr/bin/env bash
# Renders a shot on a Slurm cluster: one array job whose tasks each render a chunk of the frames
# with `smeartrace render --frames CHUNK`, then a check job (after every task, failed or not) that
# finds each frame's file and prints the frames to render again with the command that does it.
#
#   scripts/slurm-render.sh [--chunk N] [--log-dir DIR] [--sbatch "OPTIONS"] FRAMES -- RENDER-ARGS...
#
#   FRAMES        the shot's frames as --frames takes them: 1001-1048, 1001-1100x4, 1005,1010
#   --chunk N     frames per task (default 8)
#   --log-dir D   where each task's and the check's log go (default slurm-logs)
#   --sbatch O    more sbatch options for both jobs, such as "--partition=render --cpus-per-task=4"
#   RENDER-ARGS   the arguments of `smeartrace render` but --frames: INPUT -o OUTPUT --path ...
#
# The program is $SMEARTRACE (default: smeartrace on the PATH). Paths are taken from the folder
# the script is run in, which is where the tasks run. The jobs' ids are printed as
# "array job ID" and "check job ID" on standard output.
set -euo pipefail

usage() {
  echo "usage: scripts/slurm-render.sh [--chunk N] [--log-dir DIR] [--sbatch \"OPTIONS\"] FRAMES -- RENDER-ARGS..." >&2
  exit 2
}

# Every frame of a --frames list, one per line.
expand_frames() {
  local item first last step f
  local IFS=,
  for item in $1; do
    item=${item// /}
    if [[ $item =~ ^(-?[0-9]+)(-(-?[0-9]+)(x([0-9]+))?)?$ ]]; then
      first=${BASH_REMATCH[1]}
      last=${BASH_REMATCH[3]:-$first}
      step=${BASH_REMATCH[5]:-1}
      ((step > 0 && last >= first)) || { echo "slurm-render: bad frames \"$1\"" >&2; return 2; }
      for ((f = first; f <= last; f += step)); do echo "$f"; done
    else
      echo "slurm-render: bad frames \"$1\"" >&2
      return 2
    fi
  done
}

# Frames (arguments) back as a --frames list, consecutive runs as FIRST-LAST.
frame_list() {
  local out="" first="" prev="" f
  for f in "$@" end; do
    if [[ -n $first && $f != end && $f -eq $((prev + 1)) ]]; then
      prev=$f
      continue
    fi
    if [[ -n $first ]]; then
      out+="${out:+,}$first"
      if [[ $prev != "$first" ]]; then out+="-$prev"; fi
    fi
    first=$f prev=$f
  done
  echo "$out"
}

# The file a frame pattern names for one frame: %d, %0Nd, %%, runs of # and @ (a digit each, a
# lone # four) and $F or $FN, as the renderer reads them.
frame_file() {
  local pattern=$1 frame=$2 out="" i=0 c run width
  while ((i < ${#pattern})); do
    c=${pattern:i:1}
    if [[ $c == "#" || $c == "@" ]]; then
      run=0
      while [[ ${pattern:i+run:1} == "#" || ${pattern:i+run:1} == "@" ]]; do ((++run)); done
      width=$run
      [[ $run -eq 1 && $c == "#" ]] && width=4
      out+=$(printf "%0${width}d" "$frame")
      ((i += run))
    elif [[ $c == "$" && ${pattern:i+1:1} == "F" ]]; then
      if [[ ${pattern:i+2:1} =~ [1-9] ]]; then
        out+=$(printf "%0${pattern:i+2:1}d" "$frame")
        ((i += 3))
      else
        out+=$frame
        ((i += 2))
      fi
    elif [[ $c == "%" && ${pattern:i} =~ ^%(0([0-9]+))?d ]]; then
      out+=$(printf "%0${BASH_REMATCH[2]:-0}d" "$frame")
      ((i += ${#BASH_REMATCH[0]}))
    elif [[ $c == "%" && ${pattern:i+1:1} == "%" ]]; then
      out+=%
      ((i += 2))
    else
      out+=$c
      ((++i))
    fi
  done
  echo "$out"
}

# The value of -o/--output among the render arguments.
output_pattern() {
  local previous="" arg
  for arg in "$@"; do
    case $previous in -o | --output) echo "$arg"; return ;; esac
    case $arg in --output=*) echo "${arg#--output=}"; return ;; esac
    previous=$arg
  done
  echo "slurm-render: the render arguments name no output (-o OUTPUT)" >&2
  return 2
}

# One task: its chunk of the frames, rendered by the program itself (exec, so a signal from the
# scheduler reaches the renderer and its exit status is the task's).
run_task() {
  local frames=$1 chunk=$2
  shift 2
  mapfile -t all < <(expand_frames "$frames")
  local first=$((SLURM_ARRAY_TASK_ID * chunk))
  local mine
  mine=$(frame_list "${all[@]:first:chunk}")
  [[ -n $mine ]] || exit 0
  echo "task $SLURM_ARRAY_TASK_ID on $(hostname): --frames $mine" >&2
  exec "${SMEARTRACE:-smeartrace}" render "$@" --frames "$mine"
}

# The check: every frame's file present and not empty; the others listed for a retry.
run_check() {
  local frames=$1 chunk=$2
  shift 2
  local pattern f file
  pattern=$(output_pattern "$@")
  local failed=()
  mapfile -t all < <(expand_frames "$frames")
  for f in "${all[@]}"; do
    file=$(frame_file "$pattern" "$f")
    [[ -s $file ]] || failed+=("$f")
  done
  if ((${#failed[@]} == 0)); then
    echo "all ${#all[@]} frames written ($(frame_list "${all[@]}"))"
    return 0
  fi
  local list
  list=$(frame_list "${failed[@]}")
  echo "${#failed[@]} of ${#all[@]} frames missing: $list"
  printf 'render them again with: scripts/slurm-render.sh --chunk %s %s --' "$chunk" "$list"
  printf ' %q' "$@"
  echo
  return 1
}

mode=submit chunk=8 log_dir=slurm-logs sbatch_options=""
case ${1:-} in
  --task) mode=task; shift ;;
  --check) mode=check; shift ;;
esac
if [[ $mode != submit ]]; then
  frames=$1 chunk=$2
  shift 3  # FRAMES CHUNK --
  "run_$mode" "$frames" "$chunk" "$@"
  exit
fi

while (($#)); do
  case $1 in
    --chunk) chunk=${2:?}; shift 2 ;;
    --log-dir) log_dir=${2:?}; shift 2 ;;
    --sbatch) sbatch_options=${2:?}; shift 2 ;;
    --) usage ;;
    -*) [[ $1 =~ ^-[0-9] ]] && break; usage ;;
    *) break ;;
  esac
done
(($# >= 2)) && [[ $2 == -- ]] || usage
[[ $chunk =~ ^[1-9][0-9]*$ ]] || usage
frames=$1
shift 2
output_pattern "$@" >/dev/null
count=$(expand_frames "$frames" | wc -l)
((count > 0)) || usage
tasks=$(((count + chunk - 1) / chunk))
mkdir -p "$log_dir"
script=$(readlink -f "$0")
read -r -a extra <<<"$sbatch_options"
# sbatch keeps a copy of the script and runs it with the arguments given here.
array_job=$(sbatch --parsable "${extra[@]}" --job-name=smeartrace --array="0-$((tasks - 1))" \
  --output="$log_dir/smeartrace-%A_%a.log" "$script" --task "$frames" "$chunk" -- "$@")
array_job=${array_job%%;*}
check_job=$(sbatch --parsable "${extra[@]}" --job-name=smeartrace-check --dependency="afterany:$array_job" \
  --output="$log_dir/smeartrace-check-%j.log" "$script" --check "$frames" "$chunk" -- "$@")
check_job=${check_job%%;*}
echo "array job $array_job ($tasks tasks of up to $chunk frames: $(frame_list $(expand_frames "$frames")))"
echo "check job $check_job (log: $log_dir/smeartrace-check-$check_job.log)"
