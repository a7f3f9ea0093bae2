#!/bin/bash
# Makes the work folder of `make run` when it does not exist yet: its settings select the
# demonstration signal source ("KT9demo.txt") on every board, so that Start on the analyser
# page shows a live spectrum without a measuring board. The program fills a data folder from
# its shipped "work" folder only on a first start without settings, and these settings are
# written here: so the shipped files are copied here, as that fill would have copied them.
# A work folder that exists is left as it is.
set -euo pipefail
work="${1:?usage: new-work-folder.sh WORK_FOLDER}"
[ -e "$work" ] && exit 0
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work/data"
# The demonstration signal (the board's profile and the two extra ones, of which the second
# sounds in the ultrasound band) and the machine model the waveform animation animates.
cp -R "$here/../data/work/." "$work/data/"
# The ZEP page imports every model ("*.zep") of the data volume's "KT9zep" folder on entry:
# the shipped frame waits there, so a new user finds a project to open.
mkdir -p "$work/PX6_DISC/KT9zep"
cp "$here/../data/work/models/Frame.model" "$work/PX6_DISC/KT9zep/Frame.zep"
settings=""
for board in 0 1; do
  settings+="[SIGNAL SOURCE $board]\r\ntype=2\r\nname=KT9demo.txt\r\n"
done
# The settings file as the program writes it: UTF-16 with its byte order mark.
{ printf '\xff\xfe'; printf "$settings" | iconv -f UTF-8 -t UTF-16LE; } > "$work/data/KT9.cfg.tmp"
mv "$work/data/KT9.cfg.tmp" "$work/data/KT9.cfg"
echo "New work folder $work: signal source KT9demo.txt (MENU > Signal Source chooses the board)"
