# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Sourced by the scripts that need a sound server of their own (tests, benchmarks).
#
#   own_sound_server KIND FOLDER
#
# Starts a private sound server of KIND in FOLDER, playing into a null sink: "pulseaudio", or
# "pipewire" (pipewire, wireplumber and pipewire-pulse on a D-Bus of their own, as current
# desktops run it). Sets sound_address to the PULSE_SERVER value that reaches it, sound_server
# to the pid of the process that serves the game's connections (pulseaudio, pipewire-pulse) and
# sound_pids to every process it started; returns 1 when the server does not come up (its logs
# are in FOLDER). The caller ends them (kill "${sound_pids[@]}"). sound_missing KIND names the
# first program KIND needs that is not installed.
sound_missing() {
  local program
  case $1 in
    pipewire) for program in pipewire wireplumber pipewire-pulse dbus-daemon pactl; do
                command -v "$program" >/dev/null || { echo "$program"; return 0; }
              done ;;
    *) command -v pulseaudio >/dev/null || echo pulseaudio ;;
  esac
}

own_sound_server() {
  local kind=$1 folder=$2 socket _
  sound_pids=()
  sound_server=
  mkdir -p "$folder/run"
  chmod 700 "$folder/run"
  if [[ $kind == pipewire ]]; then
    socket=$folder/run/pulse/native
    (
      export HOME=$folder XDG_RUNTIME_DIR=$folder/run DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/bus
      unset PULSE_SERVER PULSE_RUNTIME_PATH
      exec dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
    ) >"$folder/dbus.log" 2>&1 &
    sound_pids+=($!)
    disown $!
    for _ in $(seq 100); do [[ -S $folder/bus ]] && break; sleep 0.05; done
    local program
    for program in pipewire wireplumber pipewire-pulse; do
      (
        export HOME=$folder XDG_RUNTIME_DIR=$folder/run DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/bus
        unset PULSE_SERVER PULSE_RUNTIME_PATH
        exec "$program"
      ) >"$folder/$program.log" 2>&1 &
      sound_pids+=($!)
      disown $!
      [[ $program == pipewire ]] && for _ in $(seq 100); do
        [[ -S $folder/run/pipewire-0 ]] && break
        sleep 0.05
      done
    done
  else
    socket=$folder/native
    HOME=$folder PULSE_RUNTIME_PATH=$folder/run pulseaudio -n --daemonize=no \
      --exit-idle-time=-1 --use-pid-file=no -F /dev/null \
      --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
      --load="module-null-sink sink_name=glimmet" >"$folder/pulseaudio.log" 2>&1 &
    sound_pids+=($!)
    disown $!
  fi
  sound_server=${sound_pids[-1]}
  sound_address=unix:$socket
  for _ in $(seq 200); do
    [[ -S $socket ]] && break
    sleep 0.05
  done
  [[ -S $socket ]] || return 1
  # No sound card: a sink to play into, as PulseAudio's null sink.
  if [[ $kind == pipewire ]]; then
    PULSE_SERVER=$sound_address pactl load-module module-null-sink sink_name=glimmet >/dev/null ||
      return 1
  fi
  return 0
}
