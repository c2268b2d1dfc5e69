# SPDX-License-Identifier: MIT
# What the plot scripts share: how they write a picture. Loaded by each script from its
# own folder after it has set NAME, the script's name for its messages ("plot_trace").
# gnuplot itself neither says why it cannot open a file (at best "system error: ...")
# nor notices a picture that could not be written whole (a full disk, a file size limit):
# it goes on and exits with status 0. So each picture is drawn into a temporary file of
# the system's temporary folder, checked to be a whole PNG, copied beside the file asked
# for and only then renamed into place: a failure leaves nothing in the user's folder and
# keeps an older picture of that name as it was (a script stopped by gnuplot itself
# leaves its temporary file in the temporary folder only).
#   part = output_open(OUT)     "!" and the cause when OUT cannot be written; else the
#                               temporary file to draw into after its one-letter kind
#   set output part[2:]         ... plot ...
#   set output                  closes the picture: pngcairo writes it now
#   cause = output_place(part, OUT)   "" once OUT is the picture; else the cause
#   output_whole(part)          "" for a whole picture; else the cause
#   output_drop(part)           removes a temporary file that is not to be placed
# A name that exists and is neither a file nor a folder (a device like /dev/stdout, a
# pipe) is not replaced: the picture is copied into it. A link is followed: the file it
# names is replaced. The shell gets every name quoted: every ' written as '\'', so that
# no name can change what a command does.
shell_quoted(s) = "'" . quote_rest(s) . "'"
quote_rest(s) = (strstrt(s, "'") == 0) ? s : \
  s[1 : strstrt(s, "'") - 1] . "'\\''" . quote_rest(s[strstrt(s, "'") + 1 :])

# The message of a picture that could not be written.
cannot_write(out, cause) = sprintf("%s: cannot write the picture %s: %s; nothing written", \
                                   NAME, out, cause)

# The cause that a failed command gives is the end of its message, after the last ": "
# ("mktemp: failed to create file via template '...': Permission denied"). A new file
# beside OUT is tried at once, and removed: the folder must take one.
output_open(out) = system("out=" . shell_quoted(out) . "; " . \
  "if [ -d \"$out\" ]; then echo '!it is a folder'; exit; fi; " . \
  "if [ -e \"$out\" ] && [ ! -f \"$out\" ]; then kind=s; else kind=f; " . \
  "  target=$(readlink -f -- \"$out\" 2>/dev/null); [ -n \"$target\" ] || target=$out; " . \
  "  if [ -e \"$target\" ] && [ ! -w \"$target\" ]; then echo '!Permission denied'; exit; fi; " . \
  "  probe=$(mktemp -- \"$(dirname -- \"$target\")/.plot_XXXXXX\" 2>&1) || " . \
  "    { echo \"!${probe##*: }\"; exit; }; " . \
  "  rm -f -- \"$probe\"; " . \
  "fi; " . \
  "tmp=$(mktemp -t balldrop_plot.XXXXXX 2>&1) || { echo \"!${tmp##*: }\"; exit; }; " . \
  "echo \"$kind$tmp\"")

# A whole PNG ends in its IEND chunk: no data, the type, and the type's CRC.
png_cut(part) = "[ \"$(tail -c 12 -- " . shell_quoted(part) . " 2>/dev/null | od -An -tx1 | " . \
  "tr -d ' \\n')\" != 0000000049454e44ae426082 ]"
cut_short = "the picture came out cut short (a full disk, or a file size limit)"
output_whole(part) = system(png_cut(part[2:]) . " && echo '" . cut_short . "'")
output_drop(part) = system("rm -f -- " . shell_quoted(part[2:]))

# A new file gets the mode the user's umask gives a new file, a replaced one keeps its own.
output_place(part, out) = system("part=" . shell_quoted(part[2:]) . "; out=" . \
  shell_quoted(out) . "; " . \
  "if " . png_cut(part[2:]) . "; then rm -f -- \"$part\"; echo '" . cut_short . "'; exit; fi; " . \
  "if [ " . shell_quoted(part[1:1]) . " = s ]; then " . \
  "  err=$( (cat -- \"$part\" > \"$out\") 2>&1); st=$?; rm -f -- \"$part\"; " . \
  "  [ $st = 0 ] || echo \"${err##*: }\"; exit; " . \
  "fi; " . \
  "target=$(readlink -f -- \"$out\" 2>/dev/null); [ -n \"$target\" ] || target=$out; " . \
  "fail() { rm -f -- \"$part\" ${new:+\"$new\"}; echo \"${err##*: }\"; exit; }; " . \
  "new=; new=$(mktemp -- \"$(dirname -- \"$target\")/.plot_XXXXXX\" 2>&1) || { err=$new; new=; fail; }; " . \
  "err=$( (cat -- \"$part\" > \"$new\") 2>&1) || fail; " . \
  "if [ -e \"$target\" ]; then chmod --reference=\"$target\" -- \"$new\"; " . \
  "else chmod \"$(umask -S)\" -- \"$new\" && chmod a-x -- \"$new\"; fi; " . \
  "err=$(mv -f -- \"$new\" \"$target\" 2>&1) || fail; " . \
  "rm -f -- \"$part\"")
