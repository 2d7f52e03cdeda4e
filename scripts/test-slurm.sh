#!/usr/bin/env bash
# The renderer on a real scheduler: a one-machine Slurm cluster (munged, slurmctld and slurmd,
# started here with a generated configuration and stopped by their process ids), a 48-frame shot
# submitted by scripts/slurm-render.sh in 6 chunks, every frame compared byte for byte with one
# machine's `-j` render; then one task signalled mid-render, no partial file left, and the retry
# of the frames the check names finishing the shot.
#
#   scripts/test-slurm.sh [BUILD_DIR]    (default build/release; run as root, as test.sh --full does)
set -euo pipefail
# The daemons run as root, as Debian's packages set them up.
[[ $(id -u) -eq 0 ]] || exec sudo "$0" "$@"
cd "$(dirname "$0")/.."
repo=$(pwd)
build=$(readlink -f "${1:-build/release}")
smeartrace=$build/cli/smeartrace
[[ -x $smeartrace ]] || { echo "test-slurm: no renderer at $smeartrace (build the release preset first)" >&2; exit 1; }
for tool in munged mungekey slurmctld slurmd sbatch squeue sinfo scancel scontrol; do
  command -v "$tool" >/dev/null || { echo "test-slurm: $tool is missing (scripts/setup-deps.sh --full)" >&2; exit 1; }
done

# munged refuses a socket folder that not everyone can enter: the top folder is 755, the key
# sits in a 700 folder of its own.
tmp=$(mktemp -d /tmp/smeartrace-slurm.XXXXXX)
chmod 755 "$tmp"
mkdir -p "$tmp/munge-key" "$tmp/munge" "$tmp/state" "$tmp/spool" "$tmp/log" "$tmp/shot"
chmod 700 "$tmp/munge-key"
pids=()
stop_daemons() {
  local pid jobs
  # Jobs still running (a failed check) are cancelled first: slurmd ends their step daemons,
  # which a kill of slurmd alone would leave behind.
  if jobs=$(squeue -h -o %A 2>/dev/null) && [[ -n $jobs ]]; then
    scancel $jobs 2>/dev/null || true
    for ((i = 0; i < 100; ++i)); do [[ -z $(squeue -h 2>/dev/null) ]] && break; sleep 0.1; done
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap stop_daemons EXIT
fail() {
  echo "test-slurm: FAILED: $*" >&2
  for log in "$tmp"/log/*.log "$tmp"/shot/logs/*.log; do [[ -f $log ]] && { echo "== $log" >&2; tail -20 "$log" >&2; }; done
  exit 1
}

echo "== slurm: starting munged, slurmctld and slurmd in $tmp" >&2
mungekey --create --keyfile="$tmp/munge-key/munge.key"
munged --foreground --key-file="$tmp/munge-key/munge.key" --socket="$tmp/munge/munge.socket" \
  --pid-file="$tmp/munge/munged.pid" --log-file="$tmp/log/munged.log" --seed-file="$tmp/munge/seed" \
  >>"$tmp/log/munged.out" 2>&1 &
pids+=($!)

# The node as slurmd sees this machine (its first line, named localhost).
node=$(slurmd -C | head -1 | sed 's/^NodeName=[^ ]*/NodeName=localhost/')
cpus=$(sed -n 's/.* CPUs=\([0-9]*\).*/\1/p' <<<"$node")
export SLURM_CONF=$tmp/slurm.conf
# cred_expire and the intervals of 1 s: a task to run again starts in seconds, not minutes.
cat >"$SLURM_CONF" <<EOF
ClusterName=smeartrace-test
SlurmctldHost=localhost
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge/munge.socket,cred_expire=10
SchedulerParameters=bf_interval=1,sched_interval=1
SelectType=select/cons_tres
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
ReturnToService=2
MailProg=/bin/true
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/log/slurmctld.log
SlurmdLogFile=$tmp/log/slurmd.log
SlurmctldPort=16817
SlurmdPort=16818
$node
PartitionName=shots Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
for ((i = 0; i < 50; ++i)); do [[ -S $tmp/munge/munge.socket ]] && break; sleep 0.1; done
slurmctld -D -i -f "$SLURM_CONF" >>"$tmp/log/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N localhost -f "$SLURM_CONF" >>"$tmp/log/slurmd.out" 2>&1 &
pids+=($!)
for ((i = 0;; ++i)); do
  [[ $(sinfo -h -N -o %T 2>/dev/null) == idle ]] && break
  ((i < 300)) || fail "the node did not come up"
  sleep 0.1
done

# Until no job is pending or running (squeue must answer, and answer nothing).
wait_for_jobs() {
  local out
  for ((i = 0;; ++i)); do
    if out=$(squeue -h -r 2>/dev/null) && [[ -z $out ]]; then return 0; fi
    ((i < 1800)) || fail "jobs still queued after 180 s: $out"
    sleep 0.1
  done
}

# The shot: the demo picture, smeared over 48 frames with keyed controls, so each frame differs.
cd "$tmp/shot"
"$smeartrace" demo -q -o demo
shot_args=(demo/before.png --path "M 40 300 C 220 -40 420 400 600 60" --blur-amount "2@1001,14@1048"
  --samples 48 --angle-offset "0@1001,90@1048")
"$smeartrace" render --help | grep -q -- --angle-offset || shot_args=("${shot_args[@]:0:5}" --samples 48)
frames=1001-1048

echo "== slurm: one machine's render (-j $cpus)" >&2
"$smeartrace" render "${shot_args[@]}" -o reference/f.%04d.png --frames "$frames" -j "$cpus" -q

echo "== slurm: the shot as 6 array tasks of 8 frames" >&2
export SMEARTRACE=$smeartrace
"$repo/scripts/slurm-render.sh" --chunk 8 --log-dir logs "$frames" -- "${shot_args[@]}" -o farm/f.%04d.png
wait_for_jobs
grep -q "^all 48 frames written (1001-1048)$" logs/smeartrace-check-*.log || fail "the check did not find all 48 frames"
for ((f = 1001; f <= 1048; ++f)); do
  cmp -s "farm/f.$f.png" "reference/f.$f.png" || fail "frame $f differs from the one-machine render"
done
echo "   48 frames equal to the one-machine render" >&2

echo "== slurm: a task signalled mid-render, then the retry" >&2
rm -rf retry logs
mkdir retry
# One task at a time, so the signalled task is the only one writing into retry/.
"$repo/scripts/slurm-render.sh" --chunk 8 --log-dir logs --sbatch "--cpus-per-task=$cpus" "$frames" -- \
  "${shot_args[@]}" -o retry/f.%04d.png -j 1 --threads 1 >submitted.txt
array_job=$(sed -n 's/^array job \([0-9]*\).*/\1/p' submitted.txt)
# Task 3 renders 1025-1032: signalled once its first frame is in place, while the next is written.
for ((i = 0;; ++i)); do
  [[ -s retry/f.1025.png ]] && break
  ((i < 1800)) || fail "task 3 did not start"
  sleep 0.05
done
# scancel asks again when the controller answers "try again later", and fails if the task has
# ended meanwhile: the task's own log says whether the signal reached it.
scancel --batch --signal=TERM "${array_job}_3" 2>/dev/null || true
wait_for_jobs
leftovers=$(find retry -name '.*.tmp')
[[ -z $leftovers ]] || fail "partial files left after the signal: $leftovers"
grep -q "interrupted by SIGTERM" logs/smeartrace-"${array_job}"_3.log || fail "task 3's log does not say it was interrupted"
check_log=$(ls logs/smeartrace-check-*.log)
missing=$(sed -n 's/^[0-9]* of 48 frames missing: \(.*\)$/\1/p' "$check_log")
[[ -n $missing ]] || fail "the check found no missing frame after the signal"
finished=$(sed -n 's/.*frames finished (\(.*\));.*/\1/p' logs/smeartrace-"${array_job}"_3.log)
echo "   task 3 interrupted with frames $finished finished; the check lists $missing to render again" >&2
rm -rf logs
"$repo/scripts/slurm-render.sh" --chunk 8 --log-dir logs "$missing" -- "${shot_args[@]}" -o retry/f.%04d.png >/dev/null
wait_for_jobs
grep -q "^all " logs/smeartrace-check-*.log || fail "the retry's check found frames missing"
for ((f = 1001; f <= 1048; ++f)); do
  cmp -s "retry/f.$f.png" "reference/f.$f.png" || fail "frame $f differs after the retry"
done
[[ -z $(find retry -name '.*.tmp') ]] || fail "partial files after the retry"
echo "   the retry finished the shot: 48 frames equal to the one-machine render" >&2
cd "$repo"
echo "== slurm: passed" >&2
