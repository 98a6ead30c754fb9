#!/usr/bin/env bash
# Makes the demo site's sound files: the thirteen event sounds (short synthesised chimes)
# and the spoken Thai number words used to speak an accepted weight. The files are kept
# in site/sounds; run this again only to change them.
# Needs: apt-get install -y espeak-ng sox
set -euo pipefail
cd "$(dirname "$0")/sounds"
rate=16000
chime() {  # chime FILE FREQ... : one short tone per frequency, with a soft fade
    local out=$1; shift
    local parts=()
    for f in "$@"; do
        sox -n -r $rate -b 16 -c 1 "/tmp/chime-$f.wav" synth 0.14 sine "$f" fade q 0.01 0.14 0.05 vol 0.5
        parts+=("/tmp/chime-$f.wav")
    done
    sox "${parts[@]}" "$out"
    rm -f "${parts[@]}"
}
chime TSound01.wav 660 880            # log-in dialog
chime TSound02.wav 523 659 784        # main window
chime TSound03.wav 784 988            # weighing screen
chime TSound04.wav 698 880            # report dialog
chime TSound05.wav 587 740            # index rebuild
chime TSound06.wav 440                # (unused event)
chime TSound07.wav 659 523            # settings editor
chime TSound08.wav 880 660            # a question that needs care
chime TSound09.wav 784 659 523        # goodbye
chime TSound10.wav 523 784 1047       # weighing saved
chime TSound11.wav 392 330            # entry cancelled
chime TSound12.wav 988 988            # weight reading
chime TSound13.wav 659 784 659        # recorded tare recalled
chime loop1.wav 523 659               # after a log-in

say() {  # say FILE TEXT
    espeak-ng -v th -s 150 -w /tmp/say.wav "$2"
    sox /tmp/say.wav -r $rate -b 16 -c 1 "$1" silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
    rm -f /tmp/say.wav
}
words=(ศูนย์ หนึ่ง สอง สาม สี่ ห้า หก เจ็ด แปด เก้า สิบ ร้อย พัน หมื่น แสน ล้าน เอ็ด)
for i in "${!words[@]}"; do say "$(printf 'Number%02d.wav' "$i")" "${words[$i]}"; done
say Number21.wav กิโลกรัม
say Number22.wav ยี่
