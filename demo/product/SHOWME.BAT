# The demo product's main program. A batch file runs as a POSIX shell
# script: it says where it runs, what it was given and what it found.
echo
echo "  SHOWME.BAT, the demo product's main program"
echo
echo "  My directory:   $(pwd)"
echo "  My parameters:  $*"
echo "  My PATH:        $PATH"
echo
runs=$(cat RUNS.TXT 2>/dev/null || echo 0)
runs=$((runs + 1))
echo "$runs" > RUNS.TXT
echo "  Run number $runs: RUNS.TXT is packed back with the product."
echo "  The files I see:"
ls -R | sed 's/^/    /'
echo
echo "  Press a key to go back to QEL."
